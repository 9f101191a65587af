#pragma once
// A past test run read back from its CSV file: the figures of a sensor test
// (21 fields) or of a reception test (5 fields), with every row that could
// not be taken named by its line and why. The window's "Lauf öffnen…" and
// `zk3ctl analyze` show the same figures (diag/run_output.h).

#include "diag/run_date_order.h"
#include "diag/sensor_series.h"
#include "diag/xcode_counts.h"
#include "files/file_errors.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// A time of a row as written, without a time zone: seconds since 1970-01-01.
using RunTime = std::int64_t;

struct RunProblem {
    std::int64_t line = 0;  // counted from 1
    QString why;
};

struct RunGap {
    RunTime start = 0;  // the last row before it
    std::int64_t seconds = 0;
};

struct RunPeriod {
    RunTime start = 0;
    RunTime end = 0;
};

struct RunValueFigures {
    int min = 0;
    int max = 0;
    double mean = 0;
    std::int64_t count = 0;
};

struct RunFile {
    enum class Kind { Unknown, Sensor, Reception };
    static constexpr std::size_t kProblemsKept = 1000;

    QString path;
    Kind kind = Kind::Unknown;
    // Why the file holds no run of either test; empty when it does.
    QString refusal;
    std::int64_t rows = 0;  // rows with a readable date and time
    std::int64_t malformed = 0;
    std::vector<RunProblem> problems;  // the first kProblemsKept of them
    RunTime first = 0;
    RunTime last = 0;
    // How the dates were read, each form of them: its order ("TT.MM.JJ") and
    // why; date_order and date_reason join them.
    std::vector<RunDateForm> date_forms;
    QString date_order;
    QString date_reason;
    std::int64_t interval_seconds = 0;  // the most common step between rows
    std::vector<RunGap> gaps;           // steps longer than three intervals
    std::vector<RunGap> backsteps;      // times earlier than the row before

    // Sensor test: wind, then the sun of N, O, S, W.
    std::array<RunValueFigures, SensorSeries::kLines> values{};
    // Codes 0 to 8, then an empty direction (9 and above).
    std::array<std::int64_t, 10> directions{};
    // Rain, then service N, O, S, W.
    std::array<std::vector<RunPeriod>, SensorSeries::kMarks> reports;

    // Reception test: kinds and rows as XcodeCounts orders them.
    std::array<std::int64_t, XcodeCounts::kKinds + XcodeCounts::kRows> counts{};
    std::array<RunTime, XcodeCounts::kKinds + XcodeCounts::kRows> counts_last{};

    // Some form of date fits more than one order: the one taken is a guess.
    bool dates_ambiguous() const;
    // The file has rows of a test, and not one of them could be read.
    bool nothing_readable() const { return refusal.isEmpty() && rows == 0 && malformed > 0; }
    // The first and the last row's date and time as written (no time zone is
    // known: they stand in UTC, so that no zone's rule moves them); invalid
    // when no row was read.
    QDateTime start_time() const;
    QDateTime end_time() const;
};

// Reads the file; a file that cannot be read raises EInOutError. The
// readings of a sensor run go into chart when given, their time counted from
// the first row. Where nothing in the file tells day and month apart, here's
// short date does.
RunFile analyze_run_file(const QString& path, SensorSeries* chart = nullptr,
                         const QLocale& here = QLocale::system());
// The same from bytes, for tests; path only names them.
RunFile analyze_run_bytes(const QByteArray& bytes, const QString& path,
                          SensorSeries* chart = nullptr, const QLocale& here = QLocale::system());
