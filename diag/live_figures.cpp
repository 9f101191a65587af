/*
 * Turns the state of the endurance tests into text for display. Durations all pass through
 * ticks_as_duration(). Figures and captions are separate lists matched by position only, so a
 * change to one needs the same change at the same place in the other.
 */
#include "diag/live_figures.h"

#include "link/timers.h"

#include <QDir>

#include <algorithm>

QString ticks_as_duration(std::uint64_t ticks) {
    // Parts of a second are dropped. At 20 ticks a second, 19240 ticks are 962 s, shown as
    // 00:16:02. The width of 2 is a minimum, so 100 hours keep their three digits.
    const std::uint64_t s = ticks / kTicksPerSecond;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString running_time_text(std::int64_t ms) {
    // A negative time becomes 0 before the cast, which would otherwise make a huge unsigned number
    // of it.
    return ticks_as_duration(static_cast<std::uint64_t>(std::max<std::int64_t>(0, ms) / kTickMs));
}

QString running_tests_text(const SensorTest& sensor, const ReceptionTest& reception) {
    QStringList running;
    if (sensor.running())
        running << QStringLiteral("Dauertest ") + running_time_text(sensor.running_ms());
    if (reception.running())
        running << QStringLiteral("Empfangsdauertest ") + running_time_text(reception.running_ms());
    // The separator appears only when both tests run; with none running the result is empty.
    return running.join(QStringLiteral(" · "));
}

QStringList sensor_figures(const SensorTest& test) {
    const auto n = [](std::uint64_t v) { return QString::number(v); };
    // Same order as sensor_figure_captions().
    return {running_time_text(test.running_ms()),
            n(test.requests_sent()),
            n(test.answers_in_time()),
            n(test.answers_late()),
            n(test.answers_missed()),
            n(test.requests_not_sent()),
            n(test.rows_written()),
            n(test.rows().not_written()),
            QDir::toNativeSeparators(test.log_file())};
}

QStringList sensor_figure_captions() {
    return {QStringLiteral("Laufzeit"),
            QStringLiteral("Anfragen gesendet"),
            QStringLiteral("Antworten rechtzeitig"),
            QStringLiteral("Antworten verspätet"),
            QStringLiteral("Antworten ausgeblieben"),
            QStringLiteral("Anfragen nicht gesendet"),
            QStringLiteral("Zeilen geschrieben"),
            QStringLiteral("Zeilen nicht geschrieben"),
            QStringLiteral("Datei")};
}

QStringList empfang_figures(const ReceptionTest& test) {
    // The order differs from the sensor list: rows written come before missed answers here, so the
    // two caption lists cannot be swapped.
    return {running_time_text(test.running_ms()),       QString::number(test.codes_received()),
            QString::number(test.rows_written()),       QString::number(test.answers_missed()),
            QString::number(test.rows().not_written()), QDir::toNativeSeparators(test.log_file())};
}

QStringList empfang_figure_captions() {
    return {QStringLiteral("Laufzeit"),
            QStringLiteral("Codes empfangen"),
            QStringLiteral("Zeilen geschrieben"),
            QStringLiteral("Antworten ausgeblieben"),
            QStringLiteral("Zeilen nicht geschrieben"),
            QStringLiteral("Datei")};
}
