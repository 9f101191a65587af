#include "diag/run_file.h"

#include "diag/sensor_status.h"
#include "diag/xcode.h"
#include "files/text_file.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <map>
#include <optional>

namespace {

constexpr int kSensorFields = 21;
constexpr int kReceptionFields = 5;
constexpr std::int64_t kDaySeconds = 86'400;
// Longer than any row either test writes; a file without line breaks
// (not a CSV file at all) is not kept in memory line by line.
constexpr qsizetype kMaxLine = 64 * 1024;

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
    if (b.size() != 8 || b[2] != ':' || b[5] != ':') return std::nullopt;
    const int h = two(0), m = two(3), s = two(6);
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return std::nullopt;
    return h * 3600 + m * 60 + s;
}

// A short date as three numbers with what stands between them: the form
// tells the locale apart, the numbers their order.
struct DateParts {
    std::array<int, 3> n{};
    std::array<int, 3> digits{};
    QByteArray shape;  // separators and where the four-digit year stands
};

std::optional<DateParts> date_parts(Bytes b) {
    b = trimmed(b);
    DateParts p;
    qsizetype i = 0;
    for (int g = 0; g < 3; ++g) {
        const qsizetype from = i;
        while (i < b.size() && b[i] >= '0' && b[i] <= '9' && i - from < 4)
            p.n[g] = p.n[g] * 10 + (b[i++] - '0');
        p.digits[g] = static_cast<int>(i - from);
        if (p.digits[g] == 0) return std::nullopt;
        if (g == 2) break;
        const qsizetype sep = i;
        while (i < b.size() && (b[i] < '0' || b[i] > '9') && i - sep < 2) ++i;
        if (i == sep) return std::nullopt;
        p.shape += b.sliced(sep, i - sep).toByteArray();
        p.shape += '|';
    }
    // Anything after the year that is not a digit is the locale's (an era, a dot).
    if (i < b.size() && b[i] >= '0' && b[i] <= '9') return std::nullopt;
    p.shape += p.digits[0] == 4 ? "Y" : "y";
    return p;
}

enum class DateOrder { YMD, DMY, MDY };

std::optional<std::int64_t> day_number(const DateParts& p, DateOrder order) {
    int y = 0, m = 0, d = 0;
    switch (order) {
        case DateOrder::YMD:
            y = p.n[0], m = p.n[1], d = p.n[2];
            break;
        case DateOrder::DMY:
            d = p.n[0], m = p.n[1], y = p.n[2];
            break;
        case DateOrder::MDY:
            m = p.n[0], d = p.n[1], y = p.n[2];
            break;
    }
    const int year_digits = order == DateOrder::YMD ? p.digits[0] : p.digits[2];
    if (year_digits <= 2) y += 2000;
    const QDate date(y, m, d);
    if (!date.isValid()) return std::nullopt;
    return date.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
}

QString order_text(const DateParts& p, DateOrder order) {
    const QList<QByteArray> seps = p.shape.split('|');
    const QString year = QString(order == DateOrder::YMD ? p.digits[0] : p.digits[2], u'J');
    QStringList parts;
    switch (order) {
        case DateOrder::YMD:
            parts = {year, QStringLiteral("MM"), QStringLiteral("TT")};
            break;
        case DateOrder::DMY:
            parts = {QStringLiteral("TT"), QStringLiteral("MM"), year};
            break;
        case DateOrder::MDY:
            parts = {QStringLiteral("MM"), QStringLiteral("TT"), year};
            break;
    }
    return parts[0] + text_of(seps.value(0)) + parts[1] + text_of(seps.value(1)) + parts[2];
}

// The order of day and month in this system's short date.
DateOrder system_order() {
    const QString f = QLocale::system().dateFormat(QLocale::ShortFormat);
    const qsizetype d = f.indexOf(u'd'), m = f.indexOf(u'M'), y = f.indexOf(u'y');
    if (y >= 0 && y < m && y < d) return DateOrder::YMD;
    return m >= 0 && d >= 0 && m < d ? DateOrder::MDY : DateOrder::DMY;
}

// The distinct date texts of a file and the day each stands for.
class DateTable {
  public:
    std::uint32_t index(Bytes text) {
        const auto it = index_.constFind(text.toByteArray());
        if (it != index_.constEnd()) return *it;
        const auto i = static_cast<std::uint32_t>(texts_.size());
        index_.insert(text.toByteArray(), i);
        texts_.push_back(text.toByteArray());
        return i;
    }
    // Row order of the dates, a date repeated only after another.
    void saw(std::uint32_t i) {
        if (sequence_.empty() || sequence_.back() != i) sequence_.push_back(i);
    }

    // Decides every form's order; dates that no order reads stay unread.
    void decide(QString& order, QString& reason) {
        days_.assign(texts_.size(), std::nullopt);
        Parts parts(texts_.size());
        std::map<QByteArray, std::vector<std::uint32_t>> by_shape;
        for (std::uint32_t i = 0; i < texts_.size(); ++i) {
            parts[i] = date_parts(texts_[i]);
            if (parts[i]) by_shape[parts[i]->shape].push_back(i);
        }
        QStringList orders, reasons;
        for (const auto& [shape, members] : by_shape) {
            const auto choice = choose(parts, shape, members);
            if (!choice) continue;
            const auto& [chosen, why] = *choice;
            for (std::uint32_t i : members) days_[i] = day_number(*parts[i], chosen);
            orders << order_text(*parts[members.front()], chosen);
            reasons << why;
        }
        order = orders.join(QStringLiteral(", "));
        reason = reasons.join(QStringLiteral(", "));
    }

    std::optional<std::int64_t> day(std::uint32_t i) const { return days_[i]; }
    QString text(std::uint32_t i) const { return text_of(texts_[i]); }

  private:
    using Parts = std::vector<std::optional<DateParts>>;

    // The order of one form and why; nothing when no order reads all its dates.
    std::optional<std::pair<DateOrder, QString>> choose(
        const Parts& parts, const QByteArray& shape,
        const std::vector<std::uint32_t>& members) const {
        std::vector<DateOrder> candidates;
        if (shape.endsWith('Y'))
            candidates = {DateOrder::YMD};
        else
            candidates = {DateOrder::DMY, DateOrder::MDY};
        std::vector<DateOrder> readable;
        for (DateOrder o : candidates) {
            const bool all = std::all_of(members.begin(), members.end(), [&](std::uint32_t i) {
                return day_number(*parts[i], o).has_value();
            });
            if (all) readable.push_back(o);
        }
        if (readable.empty()) return std::nullopt;
        if (candidates.size() == 1) return {{readable.front(), QStringLiteral("Jahr vorn")}};
        if (readable.size() == 1)
            return {{readable.front(), QStringLiteral("ein Wert über 12 ist der Tag")}};
        const std::int64_t dmy = steps_cost(parts, shape, DateOrder::DMY);
        const std::int64_t mdy = steps_cost(parts, shape, DateOrder::MDY);
        if (dmy != mdy)
            return {{dmy < mdy ? DateOrder::DMY : DateOrder::MDY,
                     QStringLiteral("aus der Folge der Tage")}};
        return {{system_order() == DateOrder::MDY ? DateOrder::MDY : DateOrder::DMY,
                 QStringLiteral("nicht eindeutig, wie auf diesem System")}};
    }

    // How far the dates of one form stray from one day after the other.
    std::int64_t steps_cost(const Parts& parts, const QByteArray& shape, DateOrder order) const {
        std::int64_t cost = 0;
        for (std::size_t k = 1; k < sequence_.size(); ++k) {
            const auto& a = parts[sequence_[k - 1]];
            const auto& b = parts[sequence_[k]];
            if (!a || !b || a->shape != shape || b->shape != shape) continue;
            const auto da = day_number(*a, order), db = day_number(*b, order);
            if (!da || !db) continue;
            cost += std::min<std::int64_t>(std::abs(*db - *da - 1), 400);
        }
        return cost;
    }

    QHash<QByteArray, std::uint32_t> index_;
    std::vector<QByteArray> texts_;
    std::vector<std::uint32_t> sequence_;
    std::vector<std::optional<std::int64_t>> days_;
};

// One row as read, before its date is known.
struct Row {
    std::int64_t line = 0;
    std::uint32_t date = 0;
    std::int32_t second = 0;
    // Sensor: wind, sun N, O, S, W; reception: kind line, row line.
    std::array<std::uint8_t, 5> value{};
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
        if ((row.valid & bit) == 0) {
            row.value[static_cast<std::size_t>(slot)] = static_cast<std::uint8_t>(*v);
            row.valid |= bit;
        }
    }
}

// The five reports, "Ja" or "Nein".
void read_reports(const SensorFields& f, Row& row, QStringList& bad) {
    for (int r = 0; r < 5; ++r) {
        const Bytes t = trimmed(f[static_cast<std::size_t>(14 + r)]);
        const auto bit = static_cast<std::uint8_t>(SENSOR_REPORT_BITS[static_cast<std::size_t>(r)]);
        if (t == "Ja")
            row.report |= bit;
        else if (t != "Nein") {
            bad << QStringLiteral("%1 weder Ja noch Nein: '%2'")
                       .arg(field_caption(14 + r), text_of(t));
            continue;
        }
        row.reports_valid |= bit;
    }
}

class Reader {
  public:
    Reader(RunFile& run) : run_(run) {}

    void line(Bytes b, std::int64_t number) {
        if (b.endsWith('\r')) b.chop(1);
        if (trimmed(b).isEmpty()) return;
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
    DateTable dates;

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
        ++run_.malformed;
        if (run_.problems.size() < RunFile::kProblemsKept) run_.problems.push_back({line, why});
    }

    // Splits into at most `expected` + 1 fields; false when the count is wrong.
    bool split(Bytes b, int expected, std::int64_t number, std::array<Bytes, 21>& fields) {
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
        const auto second = time_of_day(time);
        if (!second) {
            problem(number, QStringLiteral("Uhrzeit nicht lesbar: '%1'").arg(text_of(time)));
            return false;
        }
        if (!date_parts(date)) {
            problem(number, QStringLiteral("Datum nicht lesbar: '%1'").arg(text_of(date)));
            return false;
        }
        row.line = number;
        row.second = *second;
        row.date = dates.index(trimmed(date));
        dates.saw(row.date);
        return true;
    }

    void sensor_row(Bytes b, std::int64_t number) {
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
        rows.push_back(row);
    }

    void reception_row(Bytes b, std::int64_t number) {
        std::array<Bytes, 21> f;
        if (!split(b, kReceptionFields, number, f)) return;
        const Bytes code = trimmed(f[0]);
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
        const std::int64_t s = t - before;
        if (s < 0) {
            run_.backsteps.push_back({before, s});
            end_stretch();
            return true;
        }
        if (s == 0) return false;
        all_.add(s);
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
    void finish() {
        end_stretch();
        std::sort(run_.gaps.begin(), run_.gaps.end(),
                  [](const RunGap& a, const RunGap& b) { return a.start < b.start; });
        run_.interval_seconds = all_.most_common();
    }

  private:
    void end_stretch() {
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
        const std::int64_t at = since * kTicksPerSecond;
        if (at > std::int64_t{UINT32_MAX}) {
            full_ = true;
            return;
        }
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

    void row(const Row& r, std::optional<RunTime> before, RunTime t) {
        // A gap ends every report that lasts: nothing says what it did meanwhile.
        if (before && gaps_.step(*before, t))
            for (std::size_t m = 0; m < open_.size(); ++m) end_report(m);
        count_values(r);
        ++run_.directions[std::min<std::size_t>(r.direction, 9)];
        follow_reports(r, t);
        chart_.add(r, t);
    }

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
    SensorWalk walk(run, chart, times.front());
    for (std::size_t i = 0; i < rows.size(); ++i)
        walk.row(rows[i], i > 0 ? std::optional<RunTime>(times[i - 1]) : std::nullopt, times[i]);
    walk.finish();
}

void walk_reception(RunFile& run, const std::vector<Row>& rows, const std::vector<RunTime>& times) {
    GapFinder gaps(run);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) gaps.step(times[i - 1], times[i]);
        for (std::size_t v = 0; v < 2; ++v) {
            const std::size_t line = rows[i].value[v];
            ++run.counts[line];
            run.counts_last[line] = times[i];
        }
    }
    gaps.finish();
    // Codes come when they come: their steps are no interval, so no gaps.
    run.gaps.clear();
    run.interval_seconds = 0;
}

void finish(RunFile& run, Reader& reader, SensorSeries* chart) {
    reader.dates.decide(run.date_order, run.date_reason);
    std::vector<Row> rows;
    std::vector<RunTime> times;
    rows.reserve(reader.rows.size());
    times.reserve(reader.rows.size());
    std::vector<RunProblem> undated;
    for (const Row& r : reader.rows) {
        const auto day = reader.dates.day(r.date);
        if (!day) {
            undated.push_back(
                {r.line,
                 QStringLiteral("Datum nicht lesbar: '%1'").arg(reader.dates.text(r.date))});
            continue;
        }
        rows.push_back(r);
        times.push_back(*day * kDaySeconds + r.second);
    }
    std::vector<Row>().swap(reader.rows);
    if (!undated.empty()) {
        run.malformed += static_cast<std::int64_t>(undated.size());
        run.problems.insert(run.problems.end(), undated.begin(), undated.end());
        std::stable_sort(run.problems.begin(), run.problems.end(),
                         [](const RunProblem& a, const RunProblem& b) { return a.line < b.line; });
        if (run.problems.size() > RunFile::kProblemsKept)
            run.problems.resize(RunFile::kProblemsKept);
    }
    run.rows = static_cast<std::int64_t>(rows.size());
    if (rows.empty()) return;
    run.first = *std::min_element(times.begin(), times.end());
    run.last = *std::max_element(times.begin(), times.end());
    if (run.kind == RunFile::Kind::Sensor)
        walk_sensor(run, rows, times, chart);
    else
        walk_reception(run, rows, times);
}

// Lines from pieces of the file as they come.
class RunReader {
  public:
    explicit RunReader(RunFile& run) : run_(run), reader_(run) {}

    void take(const QByteArray& piece) {
        qsizetype at = 0;
        while (at < piece.size() && !reader_.stopped()) {
            const qsizetype nl = piece.indexOf('\n', at);
            const qsizetype end = nl < 0 ? piece.size() : nl;
            if (!skipping_) pending_.append(piece.constData() + at, end - at);
            at = end + 1;
            if (pending_.size() > kMaxLine && !skipping_) {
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

    void end(SensorSeries* chart) {
        // The last line, without its line end: cut off, or not.
        if (!pending_.isEmpty() && !skipping_ && !reader_.stopped())
            reader_.line(pending_, ++number_);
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

QString value_text(double v) {
    return QLocale(QLocale::German).toString(v, 'f', 1);
}

QString periods_text(const std::vector<RunPeriod>& periods) {
    if (periods.empty()) return QStringLiteral("keine");
    std::int64_t total = 0;
    for (const RunPeriod& p : periods) total += p.end - p.start;
    QStringList parts;
    constexpr std::size_t kShown = 20;
    for (std::size_t i = 0; i < std::min(periods.size(), kShown); ++i)
        parts << QStringLiteral("%1 bis %2 (%3)")
                     .arg(run_time_text(periods[i].start), run_time_text(periods[i].end),
                          run_duration_text(periods[i].end - periods[i].start));
    if (periods.size() > kShown)
        parts << QStringLiteral("… und %1 weitere").arg(periods.size() - kShown);
    return QStringLiteral("%1, zusammen %2\n").arg(periods.size()).arg(run_duration_text(total)) +
           parts.join(u'\n');
}

QString gaps_text(const std::vector<RunGap>& gaps, const QString& none) {
    if (gaps.empty()) return none;
    QStringList parts;
    constexpr std::size_t kShown = 50;
    for (std::size_t i = 0; i < std::min(gaps.size(), kShown); ++i)
        parts << QStringLiteral("ab %1: %2")
                     .arg(run_time_text(gaps[i].start),
                          run_duration_text(std::abs(gaps[i].seconds)));
    if (gaps.size() > kShown) parts << QStringLiteral("… und %1 weitere").arg(gaps.size() - kShown);
    return QString::number(gaps.size()) + u'\n' + parts.join(u'\n');
}

QString iso(RunTime t) {
    return QDateTime::fromSecsSinceEpoch(t, QTimeZone::utc())
        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

constexpr int kCountLines = XcodeCounts::kKinds + XcodeCounts::kRows;

// The figures' lines, part by part.

void add_span_lines(const RunFile& run, std::vector<RunFigureLine>& out) {
    out.push_back(
        {QStringLiteral("Zeitraum"), QStringLiteral("%1 bis %2 (%3)")
                                         .arg(run_time_text(run.first), run_time_text(run.last),
                                              run_duration_text(run.last - run.first))});
    out.push_back({QStringLiteral("Datum gelesen als"),
                   QStringLiteral("%1 (%2)").arg(run.date_order, run.date_reason)});
}

QString directions_text(const RunFile& run) {
    QStringList seen;
    for (int c = 0; c < 10; ++c)
        if (run.directions[static_cast<std::size_t>(c)] > 0)
            seen << QStringLiteral("%1 %2")
                        .arg(c < 9 ? wind_direction_name(c) : QStringLiteral("ohne Angabe"))
                        .arg(run.directions[static_cast<std::size_t>(c)]);
    return seen.join(QStringLiteral(", "));
}

void add_sensor_lines(const RunFile& run, std::vector<RunFigureLine>& out) {
    out.push_back({QStringLiteral("Intervall"), QStringLiteral("%1 s").arg(run.interval_seconds)});
    const QString names[SensorSeries::kLines] = {
        QStringLiteral("Wind [km/h]"), QStringLiteral("Sonne N [klx]"),
        QStringLiteral("Sonne O [klx]"), QStringLiteral("Sonne S [klx]"),
        QStringLiteral("Sonne W [klx]")};
    for (std::size_t l = 0; l < SensorSeries::kLines; ++l) {
        const RunValueFigures& v = run.values[l];
        out.push_back({names[l], v.count == 0 ? QStringLiteral("keine Werte")
                                              : QStringLiteral("min %1, max %2, Mittel %3")
                                                    .arg(v.min)
                                                    .arg(v.max)
                                                    .arg(value_text(v.mean))});
    }
    out.push_back({QStringLiteral("Windrichtungen"), directions_text(run)});
    const QString reports[SensorSeries::kMarks] = {
        QStringLiteral("Regen"), QStringLiteral("Service Nord"), QStringLiteral("Service Ost"),
        QStringLiteral("Service Süd"), QStringLiteral("Service West")};
    for (std::size_t m = 0; m < SensorSeries::kMarks; ++m)
        out.push_back({reports[m], periods_text(run.reports[m])});
    out.push_back(
        {QStringLiteral("Lücken über 3 Intervalle"), gaps_text(run.gaps, QStringLiteral("keine"))});
}

void add_reception_lines(const RunFile& run, std::vector<RunFigureLine>& out) {
    for (int line = 0; line < kCountLines; ++line) {
        const std::int64_t n = run.counts[static_cast<std::size_t>(line)];
        if (n == 0) continue;
        out.push_back({(line < XcodeCounts::kKinds ? QStringLiteral("Befehlsart ")
                                                   : QStringLiteral("Zeile ")) +
                           XcodeCounts::line_name(line),
                       QStringLiteral("%1, zuletzt %2")
                           .arg(n)
                           .arg(run_time_text(run.counts_last[static_cast<std::size_t>(line)]))});
    }
}

QString problems_text(const RunFile& run) {
    QString problems = QString::number(run.malformed);
    for (const RunProblem& p : run.problems)
        problems += QStringLiteral("\nZeile %1: %2").arg(p.line).arg(p.why);
    if (run.malformed > static_cast<std::int64_t>(run.problems.size()))
        problems += QStringLiteral("\n… und %1 weitere")
                        .arg(run.malformed - static_cast<std::int64_t>(run.problems.size()));
    return problems;
}

// The JSON's parts.

QJsonArray gaps_json(const std::vector<RunGap>& gaps) {
    QJsonArray a;
    for (const RunGap& g : gaps)
        a.append(QJsonObject{{QStringLiteral("start"), iso(g.start)},
                             {QStringLiteral("seconds"), static_cast<qint64>(g.seconds)}});
    return a;
}

void add_span_json(const RunFile& run, QJsonObject& o) {
    o[QStringLiteral("first")] = iso(run.first);
    o[QStringLiteral("last")] = iso(run.last);
    o[QStringLiteral("span_seconds")] = static_cast<qint64>(run.last - run.first);
    o[QStringLiteral("date_order")] = run.date_order;
    o[QStringLiteral("date_reason")] = run.date_reason;
}

QJsonObject value_json(const RunValueFigures& v) {
    QJsonObject vo{{QStringLiteral("count"), static_cast<qint64>(v.count)}};
    if (v.count > 0) {
        vo[QStringLiteral("min")] = v.min;
        vo[QStringLiteral("max")] = v.max;
        vo[QStringLiteral("mean")] = v.mean;
    }
    return vo;
}

QJsonObject directions_json(const RunFile& run) {
    QJsonObject dirs;
    for (int c = 0; c < 10; ++c)
        if (run.directions[static_cast<std::size_t>(c)] > 0)
            dirs[c < 9 ? wind_direction_name(c) : QString()] =
                static_cast<qint64>(run.directions[static_cast<std::size_t>(c)]);
    return dirs;
}

QJsonArray periods_json(const std::vector<RunPeriod>& periods) {
    QJsonArray a;
    for (const RunPeriod& p : periods)
        a.append(QJsonObject{{QStringLiteral("start"), iso(p.start)},
                             {QStringLiteral("end"), iso(p.end)},
                             {QStringLiteral("seconds"), static_cast<qint64>(p.end - p.start)}});
    return a;
}

void add_sensor_json(const RunFile& run, QJsonObject& o) {
    o[QStringLiteral("interval_seconds")] = static_cast<qint64>(run.interval_seconds);
    const char* keys[SensorSeries::kLines] = {"wind", "sun_n", "sun_o", "sun_s", "sun_w"};
    for (std::size_t l = 0; l < SensorSeries::kLines; ++l)
        o[QLatin1String(keys[l])] = value_json(run.values[l]);
    o[QStringLiteral("directions")] = directions_json(run);
    const char* report_keys[SensorSeries::kMarks] = {"rain", "service_n", "service_o", "service_s",
                                                     "service_w"};
    for (std::size_t m = 0; m < SensorSeries::kMarks; ++m)
        o[QLatin1String(report_keys[m])] = periods_json(run.reports[m]);
    o[QStringLiteral("gaps")] = gaps_json(run.gaps);
}

void add_reception_json(const RunFile& run, QJsonObject& o) {
    QJsonObject kinds, rows;
    for (int line = 0; line < kCountLines; ++line) {
        const auto n = static_cast<qint64>(run.counts[static_cast<std::size_t>(line)]);
        (line < XcodeCounts::kKinds ? kinds : rows)[XcodeCounts::line_name(line)] = n;
    }
    o[QStringLiteral("kinds")] = kinds;
    o[QStringLiteral("row_names")] = rows;
}

QJsonArray problems_json(const RunFile& run) {
    QJsonArray problems;
    for (const RunProblem& p : run.problems)
        problems.append(QJsonObject{{QStringLiteral("line"), static_cast<qint64>(p.line)},
                                    {QStringLiteral("why"), p.why}});
    return problems;
}

}  // namespace

RunFile analyze_run_file(const QString& path, SensorSeries* chart) {
    RunFile run;
    run.path = path;
    if (chart != nullptr) chart->clear();
    RunReader reader(run);
    read_file_pieces(path, [&reader](const QByteArray& piece) { reader.take(piece); });
    reader.end(chart);
    return run;
}

RunFile analyze_run_bytes(const QByteArray& bytes, const QString& path, SensorSeries* chart) {
    RunFile run;
    run.path = path;
    if (chart != nullptr) chart->clear();
    RunReader reader(run);
    reader.take(bytes);
    reader.end(chart);
    return run;
}

QString run_time_text(RunTime t) {
    return QDateTime::fromSecsSinceEpoch(t, QTimeZone::utc())
        .toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

QString run_duration_text(std::int64_t seconds) {
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

std::vector<RunFigureLine> run_figure_lines(const RunFile& run) {
    std::vector<RunFigureLine> out;
    out.push_back({QStringLiteral("Datei"), run.path});
    if (!run.refusal.isEmpty()) {
        out.push_back({QStringLiteral("Fehler"), run.refusal});
        return out;
    }
    const bool sensor = run.kind == RunFile::Kind::Sensor;
    out.push_back({QStringLiteral("Art"), sensor ? QStringLiteral("Dauertest Sensoren")
                                                 : QStringLiteral("Empfangsdauertest")});
    out.push_back({QStringLiteral("Zeilen"), QString::number(run.rows)});
    if (run.rows > 0) add_span_lines(run, out);
    if (sensor && run.rows > 0) add_sensor_lines(run, out);
    if (!sensor) add_reception_lines(run, out);
    if (!run.backsteps.empty())
        out.push_back({QStringLiteral("Zeit zurückgesprungen"), gaps_text(run.backsteps, {})});
    out.push_back({QStringLiteral("Fehlerhafte Zeilen"), problems_text(run)});
    return out;
}

QStringList run_figure_texts(const RunFile& run) {
    QStringList out;
    for (const RunFigureLine& l : run_figure_lines(run))
        out << l.caption + QStringLiteral(": ") + l.value;
    return out;
}

QString run_figures_text(const RunFile& run) {
    QStringList lines = run_figure_texts(run);
    for (QString& line : lines) line.replace(u'\n', QStringLiteral("\n  "));
    return lines.join(u'\n');
}

QJsonObject run_figures_json(const RunFile& run) {
    QJsonObject o;
    o[QStringLiteral("file")] = run.path;
    if (!run.refusal.isEmpty()) {
        o[QStringLiteral("error")] = run.refusal;
        return o;
    }
    const bool sensor = run.kind == RunFile::Kind::Sensor;
    o[QStringLiteral("kind")] =
        sensor ? QStringLiteral("sensor-test") : QStringLiteral("reception-test");
    o[QStringLiteral("rows")] = static_cast<qint64>(run.rows);
    if (run.rows > 0) add_span_json(run, o);
    if (sensor)
        add_sensor_json(run, o);
    else
        add_reception_json(run, o);
    o[QStringLiteral("backsteps")] = gaps_json(run.backsteps);
    o[QStringLiteral("malformed")] = static_cast<qint64>(run.malformed);
    o[QStringLiteral("problems")] = problems_json(run);
    return o;
}

void fill_counts(const RunFile& run, XcodeCounts& counts) {
    counts.clear();
    for (int line = 0; line < kCountLines; ++line) {
        const auto i = static_cast<std::size_t>(line);
        if (run.counts[i] == 0) continue;
        const QString when = run_time_text(run.counts_last[i]);
        counts.set_line(line, static_cast<std::uint64_t>(run.counts[i]),
                        Timestamp{when.left(10), when.mid(11)});
    }
}
