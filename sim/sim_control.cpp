/*
 * Turns one text line into a held or released weather reading of the controller model. The line is
 * trimmed, lower-cased and split at spaces; its first word and the number of words choose the
 * branch. A refused line leaves the model as it was, because a value is stored only after it has
 * been checked. The result carries the trimmed line in its original case, alone on success and
 * followed by the reason on refusal.
 */
#include "sim/sim_control.h"

#include <QStringList>

namespace {

// A reading 0..255 or "auto" (nothing held).
bool parse_value(const QString& text, std::optional<int>& value) {
    if (text == QLatin1String("auto")) {
        value.reset();
        return true;
    }
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < 0 || v > 255) return false;
    value = v;
    return true;
}

ControlResult refused(const QString& line, const QString& why) {
    return {false, line + QStringLiteral(": ") + why};
}

}  // namespace

ControlResult apply_control_line(ControllerModel& model, const QString& line) {
    const QString clean = line.trimmed();
    if (clean.isEmpty() || clean.startsWith(u'#')) return {};
    // Splits at spaces only, so a tab between words leaves them joined and the line is refused.
    // The trimmed line is not empty here, which makes w[0] valid.
    const QStringList w = clean.toLower().split(u' ', Qt::SkipEmptyParts);
    const QString& what = w[0];
    ControllerModel::HeldWeather& held = model.held;
    const QString value_0_255 = QStringLiteral("the value is 0 to 255 or auto");
    if ((what == QLatin1String("wind") || what == QLatin1String("direction")) && w.size() == 2) {
        std::optional<int>& slot = what == QLatin1String("wind") ? held.wind_speed : held.direction;
        std::optional<int> v = slot;
        if (!parse_value(w[1], v)) return refused(clean, value_0_255);
        slot = v;
        return {true, clean};
    }
    if (what == QLatin1String("rain") && w.size() == 2) {
        if (w[1] == QLatin1String("auto"))
            held.rain.reset();
        else if (w[1] == QLatin1String("0") || w[1] == QLatin1String("1"))
            held.rain = w[1] == QLatin1String("1");
        else
            return refused(clean, QStringLiteral("rain is 0, 1 or auto"));
        return {true, clean};
    }
    if (what == QLatin1String("sun") && w.size() == 3) {
        static const QString facades = QStringLiteral("nosw");
        // The position in "nosw" is the index into held.sun: "sun s 40" finds 2 and sets
        // held.sun[2].
        const qsizetype f = w[1].size() == 1 ? facades.indexOf(w[1][0]) : -1;
        if (f < 0) return refused(clean, QStringLiteral("the facade is N, O, S or W"));
        std::optional<int> v = held.sun[static_cast<std::size_t>(f)];
        if (!parse_value(w[2], v)) return refused(clean, value_0_255);
        held.sun[static_cast<std::size_t>(f)] = v;
        return {true, clean};
    }
    return refused(clean, QStringLiteral("expected wind N, direction N, rain 0|1, sun F N"));
}
