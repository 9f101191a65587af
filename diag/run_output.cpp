/*
 * Turns the figures of an analysed run into German captioned lines, into JSON, and into the table
 * of counts. The lines and the JSON are built in parallel: both stop early at a refusal, then
 * branch on the kind of test, and both end with the rows that could not be taken. The plain texts
 * are made from the captioned lines, so they follow any change to them, while the JSON has to be
 * changed separately. The functions keep no state and only read the RunFile. Its arrays carry no
 * names, so the caption and key lists here must stay in the order of their indices.
 */
#include "diag/run_output.h"

#include "diag/sensor_status.h"

#include <QDateTime>
#include <QJsonArray>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <cstdlib>

namespace {

QString value_text(double v) {
    return QLocale(QLocale::German).toString(v, 'f', 1);
}

// The first line holds the number of periods and their summed length, then comes one line per
// period. Both figures cover the periods beyond the shown ones too: of 25 periods, 20 are listed
// and "… und 5 weitere" follows.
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

// Serves gaps and backsteps alike. The absolute value is taken because run_duration_text needs a
// length that isn't negative; gaps_json passes the sign on as stored.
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

// Formats in UTC because a RunTime is a wall clock time without a zone; local time could shift it
// by an hour or more. The text has no "Z" or offset, so it claims no zone.
QString iso(RunTime t) {
    return QDateTime::fromSecsSinceEpoch(t, QTimeZone::utc())
        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// Indices below kKinds are kinds and the rest are rows; the loops over the counts split them at
// that border.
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

// Directions that never occurred are left out. Slot 9 has no name of its own, so
// wind_direction_name is asked only for codes 0 to 8.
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
    // Same order as run.values; a swapped name would put a facade's figures under the wrong
    // caption.
    const QString names[SensorSeries::kLines] = {
        QStringLiteral("Wind [km/h]"), QStringLiteral("Sonne N [klx]"),
        QStringLiteral("Sonne O [klx]"), QStringLiteral("Sonne S [klx]"),
        QStringLiteral("Sonne W [klx]")};
    for (std::size_t l = 0; l < SensorSeries::kLines; ++l) {
        const RunValueFigures& v = run.values[l];
        // Without a reading, min, max and mean are still 0 and would look like measured values, so
        // the count decides.
        out.push_back({names[l], v.count == 0 ? QStringLiteral("keine Werte")
                                              : QStringLiteral("min %1, max %2, Mittel %3")
                                                    .arg(v.min)
                                                    .arg(v.max)
                                                    .arg(value_text(v.mean))});
    }
    out.push_back({QStringLiteral("Windrichtungen"), directions_text(run)});
    // Same order as run.reports: rain first, then the four facades.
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
        // A line that was never counted has no last time to show, so it is skipped. The JSON lists
        // it with 0 instead.
        if (n == 0) continue;
        out.push_back({(line < XcodeCounts::kKinds ? QStringLiteral("Befehlsart ")
                                                   : QStringLiteral("Zeile ")) +
                           XcodeCounts::line_name(line),
                       QStringLiteral("%1, zuletzt %2")
                           .arg(n)
                           .arg(run_time_text(run.counts_last[static_cast<std::size_t>(line)]))});
    }
}

// Only the first problems are kept, while malformed counts them all. With 1200 malformed rows and
// 1000 kept, the text starts with "1200" and ends with "… und 200 weitere".
QString problems_text(const RunFile& run) {
    QString problems = QString::number(run.malformed);
    // The reason is filled in last, so a "%1" inside it stays as it is and isn't taken for a
    // placeholder.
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
    // The casts to qint64 are needed where std::int64_t is long: QJsonValue has no constructor for
    // that type and the call would be ambiguous.
    o[QStringLiteral("span_seconds")] = static_cast<qint64>(run.last - run.first);
    o[QStringLiteral("date_order")] = run.date_order;
    o[QStringLiteral("date_reason")] = run.date_reason;
    o[QStringLiteral("date_ambiguous")] = run.dates_ambiguous();
    QJsonArray forms;
    for (const RunDateForm& f : run.date_forms)
        forms.append(QJsonObject{{QStringLiteral("order"), f.order},
                                 {QStringLiteral("reason"), f.reason},
                                 {QStringLiteral("ambiguous"), f.ambiguous},
                                 {QStringLiteral("others"), QJsonArray::fromStringList(f.others)},
                                 {QStringLiteral("rows"), static_cast<qint64>(f.rows)}});
    o[QStringLiteral("date_forms")] = forms;
}

QJsonObject value_json(const RunValueFigures& v) {
    // The count is always written, the other figures only when there are readings. A reader of the
    // JSON must therefore check the count before asking for min, max or mean.
    QJsonObject vo{{QStringLiteral("count"), static_cast<qint64>(v.count)}};
    if (v.count > 0) {
        vo[QStringLiteral("min")] = v.min;
        vo[QStringLiteral("max")] = v.max;
        vo[QStringLiteral("mean")] = v.mean;
    }
    return vo;
}

// Directions with no rows have no key, so a missing key means 0. Slot 9 stands under an empty key.
QJsonObject directions_json(const RunFile& run) {
    QJsonObject dirs;
    for (int c = 0; c < 10; ++c)
        if (run.directions[static_cast<std::size_t>(c)] > 0)
            dirs[c < 9 ? wind_direction_name(c) : QString()] =
                static_cast<qint64>(run.directions[static_cast<std::size_t>(c)]);
    return dirs;
}

// Lists every period, without the limit of the text form.
QJsonArray periods_json(const std::vector<RunPeriod>& periods) {
    QJsonArray a;
    for (const RunPeriod& p : periods)
        a.append(QJsonObject{{QStringLiteral("start"), iso(p.start)},
                             {QStringLiteral("end"), iso(p.end)},
                             {QStringLiteral("seconds"), static_cast<qint64>(p.end - p.start)}});
    return a;
}

// Also called for a run without a read row, unlike add_sensor_lines. The keys are then still
// there, with counts of 0 and empty lists.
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

// For four-digit years the text is 19 characters long, with the date in the first ten; fill_counts
// cuts it at these places, so a change of format must be made there too.
QString run_time_text(RunTime t) {
    return QDateTime::fromSecsSinceEpoch(t, QTimeZone::utc())
        .toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

// Hours are not wrapped into days and grow past two digits when needed: 90061 seconds give
// "25:01:01". The length must not be negative, or the minutes and seconds would each carry a minus
// sign.
QString run_duration_text(std::int64_t seconds) {
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

std::vector<RunFigureLine> run_figure_lines(const RunFile& run) {
    std::vector<RunFigureLine> out;
    out.push_back({QStringLiteral("Datei"), run.path});
    // A refused file has no figures worth showing, so the lines end after the path and the reason.
    // This comes before the kind is looked at, because any kind but Sensor is treated as a
    // reception test below.
    if (!run.refusal.isEmpty()) {
        out.push_back({QStringLiteral("Fehler"), run.refusal});
        return out;
    }
    const bool sensor = run.kind == RunFile::Kind::Sensor;
    out.push_back({QStringLiteral("Art"), sensor ? QStringLiteral("Dauertest Sensoren")
                                                 : QStringLiteral("Empfangsdauertest")});
    out.push_back({QStringLiteral("Zeilen"), QString::number(run.rows)});
    // With no row read, the span and the sensor figures would be made of default zeros. The line
    // of malformed rows further down still appears and tells why.
    if (run.rows > 0) add_span_lines(run, out);
    if (sensor && run.rows > 0) add_sensor_lines(run, out);
    if (!sensor) add_reception_lines(run, out);
    // The line appears only when the time did jump back, so the text for an empty list is never
    // used here.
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
    // Done before joining, so that only line breaks inside a figure are indented and each caption
    // stays at the left edge.
    for (QString& line : lines) line.replace(u'\n', QStringLiteral("\n  "));
    return lines.join(u'\n');
}

// "error" can come in two shapes: beside "file" alone for a refused file, or beside all the other
// keys when the file has rows but none was readable. Its presence doesn't mean that the rest is
// missing.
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
    if (run.nothing_readable()) o[QStringLiteral("error")] = run_unreadable_text(run);
    return o;
}

// One file can hold several forms of date, each with its own order, so each ambiguous one adds a
// part, separated by semicolons.
QString run_date_warning(const RunFile& run) {
    QStringList guesses;
    for (const RunDateForm& f : run.date_forms)
        if (f.ambiguous)
            guesses << QStringLiteral("als %1 gelesen, auch %2 möglich")
                           .arg(f.order, f.others.join(QStringLiteral(" oder ")));
    if (guesses.isEmpty()) return {};
    return QStringLiteral("Datum mehrdeutig: ") + guesses.join(QStringLiteral("; ")) + u'.';
}

// Meant for a run where nothing_readable() holds; malformed is then at least 1, and one row gets
// its own sentence in the singular. The bracket with line and reason is dropped when no problem
// was kept.
QString run_unreadable_text(const RunFile& run) {
    const QString first = run.problems.empty() ? QString()
                                               : QStringLiteral(" (Zeile %1: %2)")
                                                     .arg(run.problems.front().line)
                                                     .arg(run.problems.front().why);
    if (run.malformed == 1)
        return QStringLiteral("Die Zeile des Laufs ist nicht lesbar%1.").arg(first);
    return QStringLiteral("Keine der %1 Zeilen des Laufs ist lesbar%2.")
        .arg(run.malformed)
        .arg(first);
}

void fill_counts(const RunFile& run, XcodeCounts& counts) {
    // Lines with a count of 0 are skipped below, so without clearing first they would keep what an
    // earlier run left in the table.
    counts.clear();
    for (int line = 0; line < kCountLines; ++line) {
        const auto i = static_cast<std::size_t>(line);
        if (run.counts[i] == 0) continue;
        const QString when = run_time_text(run.counts_last[i]);
        counts.set_line(line, static_cast<std::uint64_t>(run.counts[i]),
                        Timestamp{when.left(10), when.mid(11)});
    }
}
