/*
 * Checks the values of a configuration page and packs them into the 96-byte block.
 * build_konfig_block takes the steps in a fixed order on one shared block: an active row, storm
 * against wind, then rows, thresholds and delays, with each number checked just before its byte is
 * stored. The first refusal ends the run with its message, and Naming keeps track of the control
 * concerned, also when a conversion throws. konfig_edit_refusal applies the same limits to a
 * single edit without building anything.
 */
#include "config/konfig_build.h"

#include "config/str_to_int.h"

#include <QRegularExpression>

#include <limits>

namespace {

// What the controller takes: sun thresholds in klx, wind thresholds in km/h,
// delays in minutes, the wind delay in seconds, each from 1 up. One row per
// KonfigEdit: the range, the refusal's words and the page's words for it.
struct EditLimit {
    // Inclusive upper bound; it must stay below 256, because put_checked stores an accepted number
    // in one byte of the block.
    int max;
    const char* refusal;  // followed by the edit's name, unless it names itself
    const char* page_words;
};

// A new KonfigEdit needs its own case: a value without one would fall through to the limits of the
// wind delay.
const EditLimit& edit_limit(KonfigEdit edit) {
    static const EditLimit sun{130, "Schwellwert Sonne ", "SW [klx] Sonnensensor"};
    static const EditLimit wind{60, "Schwellwert Wind ", "SW [km/h] Windsensor"};
    static const EditLimit storm{60, "Schwellwert Wind ", "SW Sturm Alle Fassaden [km/h]"};
    static const EditLimit out{60, "Die Verzögerungszeit Sonne ", "VZ OUT[Min]"};
    static const EditLimit in{60, "Die Verzögerungszeit Sonne ", "VZ IN[Min]"};
    static const EditLimit wind_delay{60, "Die Verzögerungszeit Wind", "VZ Wind [s]"};
    switch (edit) {
        case KonfigEdit::SW:
            return sun;
        case KonfigEdit::SW_WI:
            return wind;
        case KonfigEdit::SW_Sturm:
            return storm;
        case KonfigEdit::VZ_OUT:
            return out;
        case KonfigEdit::VZ_IN:
            return in;
        case KonfigEdit::VZ_Wind:
            break;
    }
    return wind_delay;
}

// The message of a number outside its edit's range, or nothing.
std::optional<QString> range_refusal(KonfigEdit edit, int index, int value) {
    const EditLimit& limit = edit_limit(edit);
    // Zero is refused like a negative number, so a 0 in a threshold byte of a finished block comes
    // from a disabled edit.
    if (value <= limit.max && value > 0) return std::nullopt;
    // The refusal text of the wind delay ends without a blank and takes no name; the other texts
    // end with a blank because the name follows.
    const QString name = edit == KonfigEdit::VZ_Wind ? QString() : konfig_edit_name(edit, index);
    return QString::fromUtf8(limit.refusal) + name +
           QStringLiteral(" liegt ausserhalb der Grenzwerte!!!!");
}

QString storm_below_wind(int zone) {
    return QStringLiteral("Der Schwellwert Sturm ist kleiner als der SW %1!! Fehler!!")
        .arg(row_abbreviation(zone));
}

// Notes which control a check is about, for the caller of build_konfig_block.
class Naming {
  public:
    // The string belongs to the caller and must outlive this object; null means that no name is
    // wanted.
    explicit Naming(QString* named) : named_(named) {}
    void edit(KonfigEdit edit, int index) const {
        if (named_) *named_ = konfig_edit_name(edit, index);
    }
    void box(KonfigBox box, int index) const {
        if (named_) *named_ = konfig_box_name(box, index);
    }

  private:
    QString* named_;
};

// Digits too many for a whole number: out of every range, not a conversion
// error, so that its refusal names the field.
bool oversized(const QString& text) {
    // The pattern separates "too large" from "not a number": "99999999999" matches and then fails
    // to convert, "abc" does not match and is left to the ordinary conversion error.
    static const QRegularExpression digits(QStringLiteral("^ *[+-]?[0-9]+$"));
    if (!digits.match(text).hasMatch()) return false;
    try {
        StrToInt(text);
    } catch (const EConvertError&) {
        return true;
    }
    return false;
}

// The edit's text as a number; one too large to convert reads as the
// largest, which no range holds.
int edit_number(const QString& text) {
    // The replacement value lies above each limit, so range_refusal answers with a message that
    // names the edit instead of an exception.
    return oversized(text) ? std::numeric_limits<int>::max() : StrToInt(text);
}

// Converts an edit's text and checks its range; the number, or the message.
std::optional<QString> checked(KonfigEdit edit, int index, const QString& text, int& value,
                               const Naming& naming) {
    // This must come before the conversion, or after an exception the caller would be told the
    // control of the step before.
    naming.edit(edit, index);
    value = edit_number(text);
    return range_refusal(edit, index, value);
}

}  // namespace

KonfigPageValues::KonfigPageValues() {
    // Each output starts at "-", as the members' defaults alone would leave the array without
    // defined values.
    for (auto& row : outputs) row.fill(kOutputStartItem);
}

namespace {

// 1. At least one active row.
std::optional<QString> refuse_no_active_row(const KonfigPageValues& values, const Naming& naming) {
    for (const bool active : values.row_active)
        if (active) return std::nullopt;
    naming.box(KonfigBox::Row, 0);
    return QStringLiteral("Kein Sensor ist aktiviert!! Fehler!!");
}

// 2. Storm threshold against every wind threshold, enabled or not.
std::optional<QString> refuse_storm_below_wind(const KonfigPageValues& values,
                                               const Naming& naming) {
    // With the storm box unticked no text is converted here, and a disabled wind edit may then
    // hold anything.
    if (!values.CB_Sturm) return std::nullopt;
    for (int z = 0; z < kKonfigZones; ++z) {
        // Set again in each round, since the storm edit's name has replaced it by the end of the
        // previous one.
        naming.edit(KonfigEdit::SW_WI, z);
        if (oversized(values.zones[z].SW_WI.text))
            return range_refusal(KonfigEdit::SW_WI, z, std::numeric_limits<int>::max());
        const int wind = StrToInt(values.zones[z].SW_WI.text);
        naming.edit(KonfigEdit::SW_Sturm, 0);
        if (oversized(values.SW_Sturm.text))
            return range_refusal(KonfigEdit::SW_Sturm, 0, std::numeric_limits<int>::max());
        const int storm = StrToInt(values.SW_Sturm.text);
        // Wind 40 with storm 40 passes, 41 with 40 is refused. Ranges are not looked at yet,
        // except for numbers too large to convert.
        if (wind > storm) return storm_below_wind(z);
    }
    return std::nullopt;
}

// 3. Clear. 4. Row codes. 5. Row flags.
void build_rows(const KonfigPageValues& values, konfig_block_t& block) {
    using namespace konfig_offset;
    // From here on the caller's old content is gone; a refusal in a later step leaves a partly
    // filled block.
    block.fill(0);
    for (int r = 0; r < kKonfigRows; ++r) {
        std::array<int, kKonfigOutputs> codes{};
        for (int i = 0; i < kKonfigOutputs; ++i) codes[i] = item_to_code(values.outputs[r][i]);
        const auto bytes = row_code_bytes(pack_row_code(codes));
        // The low byte goes first. Row 1 with all outputs at "-" puts 26, 0, 0 into bytes 3 to 5,
        // the 26 coming from the fixed codes of A7 to A9.
        for (int b = 0; b < 3; ++b) block[row_code(r) + b] = bytes[b];
    }
    std::array<bool, kKonfigZones> flags{};
    for (int z = 0; z < kKonfigZones; ++z) flags[z] = values.row_active[z];
    store_flag_word(block, kRowFlags, pack_flag_word(flags, values.row_active[kRowRe]));
}

// An enabled edit's number into its byte, once its range is checked; a
// disabled edit's byte stays 0.
std::optional<QString> put_checked(KonfigEdit kind, int index, const KonfigEditValue& edit,
                                   int offset, konfig_block_t& block, const Naming& naming) {
    // Returning without a write is enough, because build_rows has cleared the block before.
    if (!edit.enabled) return std::nullopt;
    int value = 0;
    if (auto refused = checked(kind, index, edit.text, value, naming)) return refused;
    block[offset] = value;
    return std::nullopt;
}

// 6. Sun thresholds. 7. Sun flags. 8. Wind thresholds. 9. Storm threshold.
// 10. Wind flags.
std::optional<QString> build_thresholds(const KonfigPageValues& values, konfig_block_t& block,
                                        const Naming& naming) {
    using namespace konfig_offset;
    const auto& zones = values.zones;
    for (int z = 0; z < kKonfigZones; ++z)
        if (auto refused =
                put_checked(KonfigEdit::SW, z, zones[z].SW, sun_threshold(z), block, naming))
            return refused;
    std::array<bool, kKonfigZones> flags{};
    // The sun word has no extra box, so pack_flag_word is called without its second argument and
    // bit 3 stays clear.
    for (int z = 0; z < kKonfigZones; ++z) flags[z] = zones[z].CB_Sonne;
    store_flag_word(block, kSunFlags, pack_flag_word(flags));
    for (int z = 0; z < kKonfigZones; ++z)
        if (auto refused =
                put_checked(KonfigEdit::SW_WI, z, zones[z].SW_WI, wind_threshold(z), block, naming))
            return refused;
    if (auto refused =
            put_checked(KonfigEdit::SW_Sturm, 0, values.SW_Sturm, kStormThreshold, block, naming))
        return refused;
    for (int z = 0; z < kKonfigZones; ++z) flags[z] = zones[z].CB_WI;
    // Bit 3 carries the storm box. With only that box ticked, the two bytes are 0 and 8.
    store_flag_word(block, kWindFlags, pack_flag_word(flags, values.CB_Sturm));
    return std::nullopt;
}

// 11. Sun delays, OUT before IN. 12. Wind delay, always. 13. Further flags.
std::optional<QString> build_delays(const KonfigPageValues& values, konfig_block_t& block,
                                    const Naming& naming) {
    using namespace konfig_offset;
    // The two delays of a zone are neighbours in the block: zone 0 uses bytes 70 and 71, zone 11
    // bytes 92 and 93.
    for (int z = 0; z < kKonfigZones; ++z) {
        const auto& zone = values.zones[z];
        if (auto refused =
                put_checked(KonfigEdit::VZ_OUT, z, zone.VZ_OUT, vz_out(z), block, naming))
            return refused;
        if (auto refused = put_checked(KonfigEdit::VZ_IN, z, zone.VZ_IN, vz_in(z), block, naming))
            return refused;
    }
    // Passing true for enabled makes this check unconditional, so an empty or zero delay is not
    // skipped.
    if (auto refused = put_checked(KonfigEdit::VZ_Wind, 0, KonfigEditValue{values.VZ_Wind, true},
                                   kWindDelay, block, naming))
        return refused;
    block[kFurtherFlags] = (values.CB_ETNET ? 1 : 0) << kEtnetBit;
    return std::nullopt;
}

}  // namespace

std::optional<QString> build_konfig_block(const KonfigPageValues& values, konfig_block_t& block,
                                          QString* named) {
    const Naming naming(named);
    // The two checks that need no block come first, so a refusal by them changes nothing in it.
    if (auto refused = refuse_no_active_row(values, naming)) return refused;
    if (auto refused = refuse_storm_below_wind(values, naming)) return refused;
    build_rows(values, block);
    if (auto refused = build_thresholds(values, block, naming)) return refused;
    return build_delays(values, block, naming);
}

namespace {

// The result is a copy, and the wind delay is given the enabled state that it lacks on the page.
KonfigEditValue edit_value(const KonfigPageValues& values, KonfigEdit edit, int index) {
    switch (edit) {
        case KonfigEdit::SW:
            return values.zones.at(index).SW;
        case KonfigEdit::SW_WI:
            return values.zones.at(index).SW_WI;
        case KonfigEdit::SW_Sturm:
            return values.SW_Sturm;
        case KonfigEdit::VZ_OUT:
            return values.zones.at(index).VZ_OUT;
        case KonfigEdit::VZ_IN:
            return values.zones.at(index).VZ_IN;
        case KonfigEdit::VZ_Wind:
            break;
    }
    return {values.VZ_Wind, true};
}

// Whole number or nothing.
std::optional<int> number(const QString& text) {
    try {
        return StrToInt(text);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<QString> konfig_edit_refusal(const KonfigPageValues& values, KonfigEdit edit,
                                           int index) {
    const KonfigEditValue own = edit_value(values, edit, index);
    const std::optional<int> value = number(own.text);
    // Mirrors the second check of the build, which converts these texts even when their edits are
    // disabled.
    const bool compared =
        values.CB_Sturm && (edit == KonfigEdit::SW_WI || edit == KonfigEdit::SW_Sturm);
    // Asked before the missing number below, since an oversized text has no number either but must
    // get the range message.
    if (oversized(own.text) && (own.enabled || compared))
        return range_refusal(edit, index, std::numeric_limits<int>::max());
    if (!value && (own.enabled || compared)) return EConvertError(own.text).message();
    if (compared) {
        const std::optional<int> storm = number(values.SW_Sturm.text);
        // For the storm edit all zones are tried in order; for a wind edit only its own counts, so
        // a conflict in another zone is not blamed on it.
        for (int z = 0; z < kKonfigZones && storm; ++z) {
            if (edit == KonfigEdit::SW_WI && z != index) continue;
            const std::optional<int> wind = number(values.zones[z].SW_WI.text);
            if (wind && *wind > *storm) return storm_below_wind(z);
        }
    }
    // A disabled edit may still have been refused above by the comparison, but its range does not
    // matter.
    if (!own.enabled) return std::nullopt;
    return range_refusal(edit, index, *value);
}

QString konfig_edit_range_text(KonfigEdit edit) {
    const EditLimit& limit = edit_limit(edit);
    // For the wind delay this gives "VZ Wind [s]: 1 bis 60 erlaubt".
    return QString::fromUtf8(limit.page_words) +
           QStringLiteral(": 1 bis %1 erlaubt").arg(limit.max);
}
