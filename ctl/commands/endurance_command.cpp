/*
 * Runs an endurance test from the check of its target file to the closing figures, with one base
 * class for the flow and a subclass for each test. prepare may turn the command away before
 * anything starts; begin then replaces the file if asked to and starts the session's test. While
 * the test runs, the subclasses print what it reports, and summary prints the figures. No count is
 * kept here: figures and running time are read from the session's test object whenever they are
 * needed.
 */
#include "ctl/commands/endurance_command.h"

#include "ctl/ctl_json.h"
#include "diag/live_figures.h"
#include "diag/xcode.h"
#include "files/file_errors.h"
#include "files/file_io.h"
#include "files/text_file.h"

#include <utility>

namespace {

// QJsonValue takes signed integers but has no constructor for an unsigned 64-bit number, so a bare
// counter would be an ambiguous argument. The cast settles it.
qint64 n(std::uint64_t v) {
    return static_cast<qint64>(v);
}

}  // namespace

// prepare compares an existing file with this line and begin writes it, so both must get it from
// here to agree.
QString EnduranceCommand::header() const {
    return sensor() ? sensor_csv_header() : xcode_csv_header();
}

// Paired by index with figures(): both lists need the same order, and figures() at least as many
// entries, since the loops below run to the size of this one.
QStringList EnduranceCommand::captions() const {
    return sensor() ? sensor_figure_captions() : empfang_figure_captions();
}

std::optional<int> EnduranceCommand::prepare() {
    const CtlOptions& o = host_.options();
    const QString& file = o.file;
    if (const auto refused = refused_target(
            file, o.append || o.force,
            QStringLiteral("Die Datei gibt es schon; --append hängt an, --force ersetzt sie.")))
        return host_.refuse(ctl_exit::kFile, *refused);
    // Only --append alone on an existing file needs the look at its first line. --force alone
    // replaces the file in begin, both together append whatever the first line is, and a missing
    // file has no line to disagree.
    if (!o.append || o.force || !file_exists(file)) return std::nullopt;
    try {
        // An empty first line passes. A file begun by the other test fails the comparison and is
        // refused here, before the session has been told to start.
        const QString head = read_first_line(file);
        if (!head.isEmpty() && head != header())
            return host_.refuse(ctl_exit::kFile,
                                file + QStringLiteral(": Die erste Zeile ist nicht die Kopfzeile "
                                                      "von %1; --append --force hängt trotzdem an.")
                                           .arg(sensor() ? QStringLiteral("sensor-test")
                                                         : QStringLiteral("reception-test")));
    } catch (const EInOutError& e) {
        return host_.refuse(ctl_exit::kFile, file_failure_text(file, e));
    }
    return std::nullopt;
}

// Cannot return an exit status as prepare does, so a file error from the replacement or from the
// start of the test ends the command through finish.
void EnduranceCommand::begin() {
    const CtlOptions& o = host_.options();
    try {
        // Replaced in place: a link stays, and nothing but a file is touched.
        if (o.force && !o.append) replace_text_file(o.file, header());
        // Has to follow the replacement: in the other order the file would be replaced under a
        // test already started on it.
        start_test();
    } catch (const EInOutError& e) {
        host_.finish(ctl_exit::kFile, file_failure_text(o.file, e));
    }
}

QString EnduranceCommand::progress_text() const {
    const QStringList c = captions();
    const QStringList f = figures();
    QStringList parts;
    // Stops one short of the end because the last figure is the file, which does not change during
    // a run. With four captions i takes 0, 1 and 2; with none the loop does not run.
    for (qsizetype i = 0; i + 1 < c.size(); ++i) parts << c[i] + u' ' + f[i];
    return parts.join(QStringLiteral("  "));
}

void EnduranceCommand::summary() {
    const QStringList c = captions();
    const QStringList f = figures();
    if (!host_.json()) {
        for (qsizetype i = 0; i < c.size(); ++i) host_.out(c[i] + QStringLiteral(": ") + f[i]);
        return;
    }
    // Relies on the order of figures(): the first is the running time, the last the file. Seconds
    // are cut off, not rounded, so 61999 ms gives 61.
    QJsonObject o{{QStringLiteral("summary"), true},
                  {QStringLiteral("running_time"), f[0]},
                  {QStringLiteral("running_seconds"), static_cast<qint64>(running_ms() / 1000)},
                  {QStringLiteral("file"), f.last()}};
    // The subclass adds its own counters to the object before it goes out, so the summary stays a
    // single JSON object.
    insert_counts(o);
    host_.emit_json(o);
}

// --- sensor-test ---

void SensorTestCommand::start_test() {
    host_.session().start_sensor_test(host_.file(), host_.options().interval_seconds);
}

std::int64_t SensorTestCommand::running_ms() const {
    // Read through a const session, so that asking for the time cannot alter the test. The other
    // figures are read the same way.
    return std::as_const(host_.session()).sensor_test().running_ms();
}

// Holds the sensor request once the next tick would reach the duration. For 60000 ms that is from
// 60000 minus kTickMs on, the boundary included. A test that is not running is left alone.
void SensorTestCommand::near_duration(std::int64_t duration_ms) {
    if (!std::as_const(host_.session()).sensor_test().running() ||
        running_ms() + kTickMs < duration_ms)
        return;
    host_.session().hold_sensor_request();
}

void SensorTestCommand::test_row(const SensorView& view, const Timestamp& when) {
    if (host_.json())
        host_.emit_json(sensor_json(view, when));
    else
        host_.out(sensor_csv_row(view, when));
}

QStringList SensorTestCommand::figures() const {
    return sensor_figures(std::as_const(host_.session()).sensor_test());
}

// Rows written are counted by the test itself, rows that failed by its rows() object, so the two
// numbers come from different places.
void SensorTestCommand::insert_counts(QJsonObject& o) const {
    const SensorTest& t = std::as_const(host_.session()).sensor_test();
    o.insert(QStringLiteral("requests"), n(t.requests_sent()));
    o.insert(QStringLiteral("answers_in_time"), n(t.answers_in_time()));
    o.insert(QStringLiteral("answers_late"), n(t.answers_late()));
    o.insert(QStringLiteral("answers_missed"), n(t.answers_missed()));
    o.insert(QStringLiteral("requests_not_sent"), n(t.requests_not_sent()));
    o.insert(QStringLiteral("rows"), n(t.rows_written()));
    o.insert(QStringLiteral("rows_not_written"), n(t.rows().not_written()));
}

// --- reception-test ---

void ReceptionTestCommand::start_test() {
    host_.session().start_reception_test(host_.file());
}

std::int64_t ReceptionTestCommand::running_ms() const {
    return std::as_const(host_.session()).reception_test().running_ms();
}

// Gives output for JSON alone; in text mode the call returns without printing.
void ReceptionTestCommand::xcode_named(const XcodeShown& shown, const Timestamp& when) {
    if (!host_.json()) return;
    host_.emit_json({{QStringLiteral("date"), iso_date(when)},
                     {QStringLiteral("time"), when.time},
                     {QStringLiteral("outputs"), shown.letters},
                     {QStringLiteral("kind"), shown.kind},
                     {QStringLiteral("row_name"), shown.row_name}});
}

QStringList ReceptionTestCommand::figures() const {
    return empfang_figures(std::as_const(host_.session()).reception_test());
}

// Shares the keys answers_missed, rows and rows_not_written with the sensor test, so a reader of
// the JSON can treat these alike for both.
void ReceptionTestCommand::insert_counts(QJsonObject& o) const {
    const ReceptionTest& t = std::as_const(host_.session()).reception_test();
    o.insert(QStringLiteral("codes_received"), n(t.codes_received()));
    o.insert(QStringLiteral("answers_missed"), n(t.answers_missed()));
    o.insert(QStringLiteral("rows"), n(t.rows_written()));
    o.insert(QStringLiteral("rows_not_written"), n(t.rows().not_written()));
}
