#pragma once
// The dates of a run's rows as they were written: the short date of whatever
// system wrote the file. Every short date form of Qt's locales is known
// (C's "4 Jan 2027" among them), besides yyyy-MM-dd; a date that none of
// them reads is read as three numbers. Each form of date
// in a file (what stands between its numbers) gets one order of year, month
// and day, chosen from the dates that can be read, and says which and why.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

enum class DateOrder : std::uint8_t { YMD, DMY, MDY };

// How the dates of one form were read.
struct RunDateForm {
    QString order;   // "TT.MM.JJ"
    QString reason;  // "durch die Form eindeutig", "mehrdeutig, auch …"
    bool ambiguous = false;
    QStringList others;     // the orders that would have read every date as well
    std::int64_t rows = 0;  // the rows read in this form
};

class RunDates {
  public:
    // Where nothing in the file decides, the order of here's short date does.
    explicit RunDates(const QLocale& here);

    // The number of a (trimmed) date text; one call per row, in row order.
    // Nothing when the text cannot be a date: three numbers, or two and a
    // month's name.
    std::optional<std::uint32_t> saw(QByteArrayView text);

    // Decides every form's order; dates that no order reads stay unread.
    void decide();

    // Days since 1970-01-01; nothing when the date was not read.
    std::optional<std::int64_t> day(std::uint32_t i) const { return dates_[i].day; }
    // Why a date that was not read was not ("Datum nicht lesbar: '32.01.27'").
    QString why_unread(std::uint32_t i) const;
    const std::vector<RunDateForm>& forms() const { return forms_; }

  private:
    struct Reading {
        DateOrder order;
        std::int64_t day;
    };
    struct Date {
        QByteArray text;
        std::int64_t rows = 0;
        std::vector<Reading> readings;  // every order that reads it
        std::uint8_t fitting = 0;       // the orders whose forms it fits, valid or not
        bool plain = false;             // of no known form: read as its numbers stand
        std::optional<std::int64_t> day;
        QString taken;  // the order of its form, when that did not read it
    };

    void decide_form(const std::vector<std::uint32_t>& members);
    std::int64_t steps_cost(const std::vector<std::uint32_t>& members, DateOrder order) const;

    std::optional<DateOrder> here_;
    QHash<QByteArray, std::uint32_t> index_;
    std::vector<Date> dates_;
    std::vector<std::uint32_t> sequence_;  // a date repeated only after another
    std::uint32_t last_ = 0;
    std::vector<RunDateForm> forms_;
};
