/*
 * Turns the CSV file of an endurance test into figures, periods, gaps and, for sensor runs, a
 * chart. RunReader cuts the incoming pieces into lines, and Reader checks each line and stores it
 * as a Row that refers to its date by number. Only when all the lines are in can finish() decide
 * how the dates are read, give each row its time and hand the rows to the sensor or the reception
 * walk. All stages write into the same RunFile, where lines that could not be read fully are
 * counted and the first of them named.
 */
#include "diag/run_file.h"

#include "diag/run_date_order.h"
#include "diag/sensor_status.h"
#include "diag/xcode.h"
#include "files/text_file.h"

#include <QTimeZone>

#include <algorithm>
#include <map>
#include <optional>

namespace {

// A sensor row has the wind direction in field 0, the wind in 1, the sun in 2 to 13 (four facades,
// three fields each), the five reports in 14 to 18, the date in 19 and the time in 20.
constexpr int kSensorFields = 21;
// A reception row has the code, its kind, its known name, the date and the time, in this order.
constexpr int kReceptionFields = 5;
constexpr std::int64_t kDaySeconds = 86'400;
// Longer than any row either test writes; a file without line breaks
// (not a CSV file at all) is not kept in memory line by line.
constexpr qsizetype kMaxLine = qsizetype{64} * 1024;

using Bytes = QByteArrayView;

QString text_of(Bytes b) {
    return from_windows1252(b.toByteArray());
}

Bytes trimmed(Bytes b) {
    while (!b.isEmpty() && (b.front() == ' ' || b.front() == '\t')) b = b.sliced(1);
    while (!b.isEmpty() && (b.back() == ' ' || b.back() == '\t')) b.chop(1);
    return b;
}

// A byte value as the decoder wrote it: digits only, 0 to 255.
std::optional<int> byte_value(Bytes b) {
    b = trimmed(b);
    // Three digits at most keep the sum small enough for an int; 007 is accepted as 7, and 256
    // fails the range check below.
    if (b.isEmpty() || b.size() > 3) return std::nullopt;
    int v = 0;
    for (char c : b) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v > 255) return std::nullopt;
    return v;
}

// "hh:mm:ss" as seconds of the day.
std::optional<int> time_of_day(Bytes b) {
    b = trimmed(b);
    const auto two = [&](qsizetype at) -> int {
        if (at + 2 > b.size()) return -1;
        const char a = b[at], c = b[at + 1];
        if (a < '0' || a > '9' || c < '0' || c > '9') return -1;
        return (a - '0') * 10 + (c - '0');
    };
    // Exactly eight characters are required, so 7:05:00 is refused; 01:02:03 gives 3600 + 120 + 3
    // = 3723.
    if (b.size() != 8 || b[2] != ':' || b[5] != ':') return std::nullopt;
    const int h = two(0), m = two(3), s = two(6);
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return std::nullopt;
    return h * 3600 + m * 60 + s;
}

// One row as read, before its date is known.
struct Row {
    std::int64_t line = 0;
    std::uint32_t date = 0;
    std::int32_t second = 0;
    // Sensor: wind, sun N, O, S, W; reception: kind line, row line.
    std::array<std::uint8_t, 5> value{};
    // Bit l belongs to value[l]. A value whose bit is clear was not readable and stays out of the
    // figures.
    std::uint8_t valid = 0;  // one bit per value
    std::uint8_t report = 0;
    std::uint8_t reports_valid = 0;
    std::uint8_t direction = 9;
};

const std::array<QByteArray, 9>& direction_bytes(bool utf8) {
    static const auto make = [](bool u) {
        std::array<QByteArray, 9> out;
        for (int c = 0; c < 9; ++c) {
            const QString name = wind_direction_name(c);
            out[static_cast<std::size_t>(c)] = u ? name.toUtf8() : to_windows1252(name);
        }
        return out;
    };
    static const std::array<QByteArray, 9> latin = make(false), utf = make(true);
    return utf8 ? utf : latin;
}

std::optional<std::uint8_t> direction_code(Bytes b) {
    b = trimmed(b);
    if (b.isEmpty()) return 9;
    // The file may be in either encoding, so the names are compared in Windows-1252 first and then
    // in UTF-8. The place of the name is the code; 9 stands for an empty field.
    for (bool utf8 : {false, true}) {
        const auto& names = direction_bytes(utf8);
        for (std::size_t c = 0; c < names.size(); ++c)
            if (b == names[c]) return static_cast<std::uint8_t>(c);
    }
    return std::nullopt;
}

QString field_caption(int field) {
    static const QStringList captions = sensor_csv_header().split(u';');
    return captions.value(field);
}

using SensorFields = std::array<Bytes, 21>;

// Wind and the sun of each facade; what is not a value is named in bad.
void read_values(const SensorFields& f, Row& row, QStringList& bad) {
    for (int field = 1; field <= 13; ++field) {
        const auto v = byte_value(f[static_cast<std::size_t>(field)]);
        if (!v) {
            bad << QStringLiteral("%1 %2").arg(
                field_caption(field), trimmed(f[static_cast<std::size_t>(field)]).isEmpty()
                                          ? QStringLiteral("leer")
                                          : QStringLiteral("keine Zahl von 0 bis 255: '%1'")
                                                .arg(text_of(f[static_cast<std::size_t>(field)])));
            continue;
        }
        // The facade's one value stands in its three fields; the first counts.
        const int slot = field == 1 ? 0 : 1 + (field - 2) / 3;
        const auto bit = static_cast<std::uint8_t>(1u << slot);
        // Fields 2 to 4 give slot 1, 5 to 7 slot 2, 8 to 10 slot 3 and 11 to 13 slot 4. The first
        // readable field of a slot sets it: if field 2 is broken, field 3 supplies the value and
        // field 2 is still named.
        if ((row.valid & bit) == 0) {
            row.value[static_cast<std::size_t>(slot)] = static_cast<std::uint8_t>(*v);
            row.valid |= bit;
        }
    }
}

// The five reports, "Ja" or "Nein".
void read_reports(const SensorFields& f, Row& row, QStringList& bad) {
    for (std::size_t r = 0; r < 5; ++r) {
        const Bytes t = trimmed(f[14 + r]);
        const auto bit = static_cast<std::uint8_t>(SENSOR_REPORT_BITS[r]);
        if (t == "Ja")
            row.report |= bit;
        else if (t != "Nein") {
            bad << QStringLiteral("%1 weder Ja noch Nein: '%2'")
                       .arg(field_caption(static_cast<int>(14 + r)), text_of(t));
            continue;
        }
        // Set for "Ja" and "Nein" alike. Without it follow_reports() passes the report over, so an
        // unreadable field neither begins nor ends a period.
        row.reports_valid |= bit;
    }
}

// Sorts lines into rows. The first header, or the first line with 21 or 5 fields, fixes the kind
// of the run, and later lines are measured against that kind. The rows keep line order, on which
// the date sequence and the steps between rows depend.
class Reader {
  public:
    Reader(RunFile& run, const QLocale& here) : dates(here), run_(run) {}

    void line(Bytes b, std::int64_t number) {
        if (b.endsWith('\r')) b.chop(1);
        if (trimmed(b).isEmpty()) return;
        // Headers are skipped wherever they stand, not just at the top, and do not count as
        // malformed.
        if (is_header(b)) return;
        if (run_.kind == RunFile::Kind::Unknown) {
            const auto n = b.count(';') + 1;
            if (n == kSensorFields)
                run_.kind = RunFile::Kind::Sensor;
            else if (n == kReceptionFields)
                run_.kind = RunFile::Kind::Reception;
            else {
                // A few broken lines before the first good one are named; more
                // mean that this is no test's file.
                if (++unknown_lines_ <= kUnknownLines) {
                    problem(number, QStringLiteral("%1 Felder, weder 21 noch 5").arg(n));
                    return;
                }
                // The eleventh line of unknown form ends the reading. The kind is still unknown
                // then and no row has been stored, so finish() has nothing to walk.
                run_.refusal = QStringLiteral(
                                   "Keine CSV-Datei eines Dauertests: die ersten %1 Zeilen haben "
                                   "weder 21 (Sensoren) noch 5 Felder (Empfang).")
                                   .arg(kUnknownLines + 1);
                stopped_ = true;
                return;
            }
        }
        if (run_.kind == RunFile::Kind::Sensor)
            sensor_row(b, number);
        else
            reception_row(b, number);
    }
    void too_long(std::int64_t number) {
        problem(number, QStringLiteral("Zeile länger als %1 Zeichen").arg(kMaxLine));
    }
    bool stopped() const { return stopped_; }

    std::vector<Row> rows;
    RunDates dates;

  private:
    bool is_header(Bytes b) {
        const bool sensor = b.startsWith("Windrichtung;");
        const bool reception = b.startsWith("Empfangener Code;");
        if (!sensor && !reception) return false;
        if (run_.kind == RunFile::Kind::Unknown)
            run_.kind = sensor ? RunFile::Kind::Sensor : RunFile::Kind::Reception;
        return true;
    }

    void problem(std::int64_t line, const QString& why) {
        // The count goes on after the list is full, so malformed can be greater than the number of
        // problems kept.
        ++run_.malformed;
        if (run_.problems.size() < RunFile::kProblemsKept) run_.problems.push_back({line, why});
    }

    // Splits into at most `expected` + 1 fields; false when the count is wrong.
    bool split(Bytes b, int expected, std::int64_t number, std::array<Bytes, 21>& fields) {
        // With the count checked first, the loop finds a separator after each field but the last,
        // which runs to the end of the line. A reception row fills five entries and leaves the
        // others empty.
        const qsizetype n = b.count(';') + 1;
        if (n != expected) {
            problem(
                number,
                n < expected
                    ? QStringLiteral("nur %1 von %2 Feldern, abgeschnitten").arg(n).arg(expected)
                    : QStringLiteral("%1 statt %2 Felder").arg(n).arg(expected));
            return false;
        }
        qsizetype at = 0;
        for (int f = 0; f < expected; ++f) {
            qsizetype end = b.indexOf(';', at);
            if (end < 0) end = b.size();
            fields[static_cast<std::size_t>(f)] = b.sliced(at, end - at);
            at = end + 1;
        }
        return true;
    }

    // Date and time; false (and the row named) when either cannot be read.
    bool stamp(Bytes date, Bytes time, std::int64_t number, Row& row) {
        // The time is checked before saw() is called, because saw() counts the row and extends the
        // sequence of days; a row without a readable time must not influence the order of the
        // dates.
        const auto second = time_of_day(time);
        if (!second) {
            problem(number, QStringLiteral("Uhrzeit nicht lesbar: '%1'").arg(text_of(time)));
            return false;
        }
        const auto day = dates.saw(trimmed(date));
        if (!day) {
            problem(number, QStringLiteral("Datum nicht lesbar: '%1'").arg(text_of(date)));
            return false;
        }
        row.line = number;
        row.second = *second;
        // Not a day yet but the number of the date text; the day itself is known after
        // RunDates::decide().
        row.date = *day;
        return true;
    }

    void sensor_row(Bytes b, std::int64_t number) {
        // Views into the line, valid for this call alone; what a Row keeps is copied into numbers.
        std::array<Bytes, 21> f;
        if (!split(b, kSensorFields, number, f)) return;
        Row row;
        if (!stamp(f[19], f[20], number, row)) return;
        QStringList bad;
        if (const auto code = direction_code(f[0]))
            row.direction = *code;
        else
            bad << QStringLiteral("Windrichtung unbekannt: '%1'").arg(text_of(f[0]));
        read_values(f, row, bad);
        read_reports(f, row, bad);
        if (!bad.isEmpty())
            problem(number, bad.join(QStringLiteral("; ")) +
                                QStringLiteral(" (die übrigen Werte gezählt)"));
        // Reached with bad fields too: such a row counts in malformed and among the rows, and only
        // its unreadable values are left out.
        rows.push_back(row);
    }

    void reception_row(Bytes b, std::int64_t number) {
        std::array<Bytes, 21> f;
        if (!split(b, kReceptionFields, number, f)) return;
        const Bytes code = trimmed(f[0]);
        // Nine signs between two bars, as in |+ou-+ou-+|, make the length 11. The size is tested
        // first, so the ends and the range between them exist.
        const bool letters_ok = code.size() == 11 && code.front() == '|' && code.back() == '|' &&
                                std::all_of(code.begin() + 1, code.end() - 1, [](char c) {
                                    return c == '+' || c == 'o' || c == 'u' || c == '-';
                                });
        if (!letters_ok) {
            problem(number,
                    QStringLiteral("Empfangener Code nicht lesbar: '%1'").arg(text_of(code)));
            return;
        }
        Row row;
        if (!stamp(f[3], f[4], number, row)) return;
        const QString kind = text_of(trimmed(f[1]));
        const QString name = text_of(trimmed(f[2]));
        const int kind_line = XcodeCounts::kind_line(kind);
        const int row_line = XcodeCounts::row_line(name);
        QStringList bad;
        // The last line of the kinds and the last of the rows take whatever is not recognised. An
        // empty kind and the name "unbekannt" are legitimate there and not reported.
        if (kind_line == XcodeCounts::kKinds - 1 && !kind.isEmpty())
            bad << QStringLiteral("Befehlsart unbekannt: '%1'").arg(kind);
        if (row_line == XcodeCounts::kKinds + XcodeCounts::kRows - 1 &&
            name != QStringLiteral("unbekannt"))
            bad << QStringLiteral("Bekannter Code unbekannt: '%1'").arg(name);
        if (!bad.isEmpty())
            problem(number, bad.join(QStringLiteral("; ")) +
                                QStringLiteral(" (gezählt unter andere/unbekannt)"));
        row.value[0] = static_cast<std::uint8_t>(kind_line);
        row.value[1] = static_cast<std::uint8_t>(row_line);
        rows.push_back(row);
    }

    static constexpr int kUnknownLines = 10;
    RunFile& run_;
    bool stopped_ = false;
    int unknown_lines_ = 0;
};

// The step between rows that a run of them keeps most often; ties go to the shorter.
class StepCount {
  public:
    // The best step is kept up to date with each addition, as counts only grow. After 60, 61 it is
    // 60, the shorter of two equals; another 61 makes it 61.
    void add(std::int64_t step) {
        const std::int64_t n = ++counts_[step];
        if (n > best_count_ || (n == best_count_ && step < best_)) best_ = step, best_count_ = n;
        ++taken_;
    }
    std::int64_t most_common() const { return best_; }
    std::int64_t taken() const { return taken_; }

  private:
    std::map<std::int64_t, std::int64_t> counts_;
    std::int64_t best_ = 0;
    std::int64_t best_count_ = 0;
    std::int64_t taken_ = 0;
};

// Steps of the rows: a gap is a step longer than three times the interval of
// the stretch it falls in. The interval is known after a few steps; the
// first steps of a stretch are judged when it ends.
class GapFinder {
  public:
    static constexpr std::int64_t kKnownAfter = 3;

    explicit GapFinder(RunFile& run) : run_(run) {}

    // True when the step before the row at t is a gap.
    bool step(RunTime before, RunTime t) {
        // A clock set back is recorded apart, counts towards no interval and begins a new stretch.
        // Rows of the same second, with a step of 0, change nothing.
        const std::int64_t s = t - before;
        if (s < 0) {
            run_.backsteps.push_back({before, s});
            end_stretch();
            return true;
        }
        if (s == 0) return false;
        all_.add(s);
        // A gap ends the stretch, so the rows after it may settle on another interval. With a
        // factor of three and an interval of 60 seconds, a step of 180 still belongs to the
        // stretch and 181 is a gap. all_ has taken the step in either case.
        if (stretch_.taken() >= kKnownAfter &&
            s > std::int64_t{SensorSeries::kGapIntervals} * stretch_.most_common()) {
            end_stretch();
            run_.gaps.push_back({before, s});
            return true;
        }
        if (stretch_.taken() < kKnownAfter) early_.push_back({before, s});
        stretch_.add(s);
        return false;
    }
    // Needed after the last row, since the early steps of the last stretch have not been judged
    // yet. Gaps found that way are appended late, hence the sorting by start.
    void finish() {
        end_stretch();
        std::sort(run_.gaps.begin(), run_.gaps.end(),
                  [](const RunGap& a, const RunGap& b) { return a.start < b.start; });
        run_.interval_seconds = all_.most_common();
    }

  private:
    void end_stretch() {
        // Judges the steps that came before the interval was known. With 600, 10, 10, 10 the most
        // common step is 10, and 600 becomes a gap after all. A stretch of three steps or fewer
        // gives too little to go by and adds none.
        for (const RunGap& g : early_)
            if (stretch_.taken() > kKnownAfter &&
                g.seconds > std::int64_t{SensorSeries::kGapIntervals} * stretch_.most_common())
                run_.gaps.push_back(g);
        early_.clear();
        stretch_ = StepCount();
    }

    RunFile& run_;
    StepCount all_;
    StepCount stretch_;
    std::vector<RunGap> early_;
};

// The readings of a sensor run into the chart, their time counted from the
// first row; a run too long for the chart's clock fills it up to there.
class ChartFeed {
  public:
    ChartFeed(SensorSeries* chart, RunTime start) : chart_(chart), start_(start) {}

    void add(const Row& r, RunTime t) {
        if (chart_ == nullptr || full_) return;
        // Earlier times (a clock set back) are drawn where the row before stands.
        const std::int64_t since = std::max<std::int64_t>(t - start_, 0);
        // Counted in 64 bits, so that a run beyond the chart's 32-bit clock is noticed rather than
        // wrapped. From that row on full_ keeps all further rows out of the chart, while the
        // figures go on.
        const std::int64_t at = since * kTicksPerSecond;
        if (at > std::int64_t{UINT32_MAX}) {
            full_ = true;
            return;
        }
        // The tick never falls, even where the rows go back in time; skip() gets the distance from
        // the chart's clock, not the time itself.
        tick_ = std::max(tick_, static_cast<std::uint32_t>(at));
        SensorReading reading;
        reading.wind = r.value[0];
        for (std::size_t f = 0; f < 4; ++f) reading.sun[f] = r.value[f + 1];
        reading.report = r.report;
        chart_->skip(tick_ - chart_->now());
        chart_->add(reading);
    }

    void set_interval(std::int64_t seconds) {
        if (chart_ != nullptr && seconds > 0)
            chart_->set_interval(static_cast<std::uint32_t>(
                std::min<std::int64_t>(seconds * kTicksPerSecond, UINT32_MAX)));
    }

  private:
    SensorSeries* chart_;
    RunTime start_;
    std::uint32_t tick_ = 0;
    bool full_ = false;
};

// A sensor run row by row: the values' figures, the directions, the
// periods of each report, the gaps.
class SensorWalk {
  public:
    SensorWalk(RunFile& run, SensorSeries* chart, RunTime start)
        : run_(run), gaps_(run), chart_(chart, start) {}

    // Takes the rows in file order. Open reports are ended before this row's reports are followed;
    // the other way round a period would reach across the gap.
    void row(const Row& r, std::optional<RunTime> before, RunTime t) {
        // A gap ends every report that lasts: nothing says what it did meanwhile.
        if (before && gaps_.step(*before, t))
            for (std::size_t m = 0; m < open_.size(); ++m) end_report(m);
        count_values(r);
        ++run_.directions[std::min<std::size_t>(r.direction, 9)];
        follow_reports(r, t);
        chart_.add(r, t);
    }

    // Periods still open end at their last "Ja". The gaps must be finished before the chart gets
    // its interval, because that is where interval_seconds is set.
    void finish() {
        for (std::size_t m = 0; m < open_.size(); ++m) end_report(m);
        gaps_.finish();
        for (std::size_t l = 0; l < SensorSeries::kLines; ++l)
            if (run_.values[l].count > 0)
                run_.values[l].mean =
                    static_cast<double>(sums_[l]) / static_cast<double>(run_.values[l].count);
        chart_.set_interval(run_.interval_seconds);
    }

  private:
    void count_values(const Row& r) {
        for (std::size_t l = 0; l < SensorSeries::kLines; ++l) {
            if ((r.valid & (1u << l)) == 0) continue;
            RunValueFigures& v = run_.values[l];
            const int x = r.value[l];
            if (v.count == 0 || x < v.min) v.min = x;
            if (v.count == 0 || x > v.max) v.max = x;
            ++v.count;
            sums_[l] += x;
        }
    }

    // "Ja" at 10:00 and 10:01 and "Nein" at 10:02 make one period from 10:00 to 10:02. If a gap
    // follows 10:01 instead, the period ends at 10:01.
    void follow_reports(const Row& r, RunTime t) {
        for (std::size_t m = 0; m < open_.size(); ++m) {
            const auto bit = SENSOR_REPORT_BITS[m];
            if ((r.reports_valid & bit) == 0) continue;
            if ((r.report & bit) != 0) {
                if (!open_[m]) open_[m] = RunPeriod{t, t};
                open_[m]->end = t;
            } else if (open_[m]) {
                open_[m]->end = t;  // it ended when this row said "Nein"
                end_report(m);
            }
        }
    }

    void end_report(std::size_t m) {
        if (!open_[m]) return;
        run_.reports[m].push_back(*open_[m]);
        open_[m].reset();
    }

    RunFile& run_;
    GapFinder gaps_;
    ChartFeed chart_;
    std::array<std::int64_t, SensorSeries::kLines> sums_{};
    std::array<std::optional<RunPeriod>, SensorSeries::kMarks> open_;
};

void walk_sensor(RunFile& run, const std::vector<Row>& rows, const std::vector<RunTime>& times,
                 SensorSeries* chart) {
    // rows must not be empty, which finish() makes sure of; times[i] belongs to rows[i].
    SensorWalk walk(run, chart, times.front());
    for (std::size_t i = 0; i < rows.size(); ++i)
        walk.row(rows[i], i > 0 ? std::optional<RunTime>(times[i - 1]) : std::nullopt, times[i]);
    walk.finish();
}

void walk_reception(RunFile& run, const std::vector<Row>& rows, const std::vector<RunTime>& times) {
    GapFinder gaps(run);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) gaps.step(times[i - 1], times[i]);
        // Each row counts twice, once on the line of its kind and once on that of its known code;
        // both are indices into the same counts. counts_last holds the last row in file order, not
        // the latest time.
        for (std::size_t v = 0; v < 2; ++v) {
            const std::size_t line = rows[i].value[v];
            ++run.counts[line];
            run.counts_last[line] = times[i];
        }
    }
    gaps.finish();
    // Codes come when they come: their steps are no interval, so no gaps.
    run.gaps.clear();
    // What remains of the GapFinder's work is the list of steps back in time.
    run.interval_seconds = 0;
}

void take_date_forms(RunFile& run, const RunDates& dates) {
    run.date_forms = dates.forms();
    QStringList orders, reasons;
    for (const RunDateForm& f : run.date_forms) {
        orders << f.order;
        reasons << f.reason;
    }
    run.date_order = orders.join(QStringLiteral(", "));
    run.date_reason = reasons.join(QStringLiteral(", "));
}

void finish(RunFile& run, Reader& reader, SensorSeries* chart) {
    // Has to come first: the forms, the days and the reasons asked for below are all results of
    // this call.
    reader.dates.decide();
    take_date_forms(run, reader.dates);
    // The rows whose date was read stay, in place: a month of rows is not held twice.
    std::vector<Row> rows = std::move(reader.rows);
    std::vector<RunTime> times;
    times.reserve(rows.size());
    std::vector<RunProblem> undated;
    std::int64_t unread = 0;
    std::size_t kept = 0;
    // kept never overtakes the row being read, so rows move forward within the same vector. times
    // grows with each row kept, and the two stay parallel.
    for (const Row& r : rows) {
        const auto day = reader.dates.day(r.date);
        if (!day) {
            if (++unread <= static_cast<std::int64_t>(RunFile::kProblemsKept))
                undated.push_back({r.line, reader.dates.why_unread(r.date)});
            continue;
        }
        times.push_back(*day * kDaySeconds + r.second);
        rows[kept++] = r;
    }
    rows.resize(kept);
    if (unread > 0) {
        run.malformed += unread;
        // The dates are judged after all lines were read, so their problems come late and are
        // merged by line. Each list holds the first of its own sort, hence the cut leaves the
        // first problems of the whole file.
        run.problems.insert(run.problems.end(), undated.begin(), undated.end());
        std::stable_sort(run.problems.begin(), run.problems.end(),
                         [](const RunProblem& a, const RunProblem& b) { return a.line < b.line; });
        if (run.problems.size() > RunFile::kProblemsKept)
            run.problems.resize(RunFile::kProblemsKept);
    }
    run.rows = static_cast<std::int64_t>(rows.size());
    if (rows.empty()) return;
    // Not simply the first and last rows, as the clock may have been set back during the run.
    run.first = *std::min_element(times.begin(), times.end());
    run.last = *std::max_element(times.begin(), times.end());
    // Rows are stored only once the kind is known, so whatever is not a sensor run here is a
    // reception run.
    if (run.kind == RunFile::Kind::Sensor)
        walk_sensor(run, rows, times, chart);
    else
        walk_reception(run, rows, times);
}

// Lines from pieces of the file as they come.
class RunReader {
  public:
    RunReader(RunFile& run, const QLocale& here) : run_(run), reader_(run, here) {}

    // A piece may end anywhere, and pending_ carries the begun line over to the next call:
    // "ab\ncd" and then "e\n" give the lines "ab" and "cde". Nothing more is taken once the reader
    // has stopped.
    void take(const QByteArray& piece) {
        qsizetype at = 0;
        while (at < piece.size() && !reader_.stopped()) {
            const qsizetype nl = piece.indexOf('\n', at);
            const qsizetype end = nl < 0 ? piece.size() : nl;
            if (!skipping_) pending_.append(piece.constData() + at, end - at);
            at = end + 1;
            if (pending_.size() > kMaxLine && !skipping_) {
                // number_ moves on at the line's end, so the line under way is number_ + 1. It is
                // named once, and the rest of it is passed over up to the next line break, even
                // across pieces.
                reader_.too_long(number_ + 1);
                skipping_ = true;
                pending_.clear();
            }
            if (nl < 0) break;
            ++number_;
            if (!skipping_) {
                // A first line's byte-order mark is not part of its text.
                if (number_ == 1 && pending_.startsWith("\xEF\xBB\xBF")) pending_.remove(0, 3);
                reader_.line(pending_, number_);
            }
            skipping_ = false;
            pending_.clear();
        }
    }

    // To be called once, after the last piece. A last line that was cut off fails the checks and
    // is named; a complete one counts like any other.
    void end(SensorSeries* chart) {
        // The last line, without its line end: cut off, or not.
        if (!pending_.isEmpty() && !skipping_ && !reader_.stopped())
            reader_.line(pending_, ++number_);
        // A refusal already given is kept. A file with nothing but a header has its kind and is
        // not refused; it merely has no rows.
        if (run_.kind == RunFile::Kind::Unknown && run_.refusal.isEmpty())
            run_.refusal = QStringLiteral(
                "Keine CSV-Datei eines Dauertests: keine Zeile mit 21 (Sensoren) oder 5 Feldern "
                "(Empfang).");
        finish(run_, reader_, chart);
    }

  private:
    RunFile& run_;
    Reader reader_;
    QByteArray pending_;
    std::int64_t number_ = 0;
    bool skipping_ = false;  // the rest of a line that was too long
};

}  // namespace

RunFile analyze_run_file(const QString& path, SensorSeries* chart, const QLocale& here) {
    RunFile run;
    run.path = path;
    if (chart != nullptr) chart->clear();
    RunReader reader(run, here);
    read_file_pieces(path, [&reader](const QByteArray& piece) { reader.take(piece); });
    reader.end(chart);
    return run;
}

RunFile analyze_run_bytes(const QByteArray& bytes, const QString& path, SensorSeries* chart,
                          const QLocale& here) {
    RunFile run;
    run.path = path;
    if (chart != nullptr) chart->clear();
    RunReader reader(run, here);
    // The whole content goes in as a single piece, so both functions share the same way through
    // the reader.
    reader.take(bytes);
    reader.end(chart);
    return run;
}

bool RunFile::dates_ambiguous() const {
    return std::any_of(date_forms.begin(), date_forms.end(),
                       [](const RunDateForm& f) { return f.ambiguous; });
}

QDateTime RunFile::start_time() const {
    // The seconds were made from the date and time as written, with no time zone involved; reading
    // them back in UTC gives the same clock time. Without rows the result is an invalid QDateTime.
    return rows > 0 ? QDateTime::fromSecsSinceEpoch(first, QTimeZone::utc()) : QDateTime();
}

QDateTime RunFile::end_time() const {
    return rows > 0 ? QDateTime::fromSecsSinceEpoch(last, QTimeZone::utc()) : QDateTime();
}
