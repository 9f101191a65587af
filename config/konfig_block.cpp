/*
 * Turns the values of a configuration page into a 96-byte block, and a block's 96 texts back into
 * writes to a sink. Building runs a fixed chain of checks that fills the block step by step and
 * stops at the first refusal; konfig_edit_refusal puts the same questions to one edit alone.
 * Reading goes through one walker, walk_konfig_fields, and the sink handed to it decides whether a
 * walk tests, names or writes. Both directions share the offsets and the order of the rows table,
 * so a change of the layout must be made in both.
 */
#include "config/konfig_block.h"

#include "config/str_to_int.h"
#include "link/konvert.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace {

// Both texts are held as UTF-8 bytes, so readers go through QString::fromUtf8; the umlaut in "Süd"
// depends on it.
struct RowInfo {
    const char* abbreviation;
    const char* caption;
};

// The index is also the row number in the block and, from 0 to 11, the zone number. Reordering the
// entries would give controls and messages the name of another row; the rain row must stay at 12,
// which is kRowRe.
constexpr std::array<RowInfo, kKonfigRows> rows = {{
    {"NO", "Nord Oben"},
    {"NM", "Nord Mitte"},
    {"NU", "Nord Unten"},
    {"OO", "Ost Oben"},
    {"OM", "Ost Mitte"},
    {"OU", "Ost Unten"},
    {"SO", "Süd Oben"},
    {"SM", "Süd Mitte"},
    {"SU", "Süd Unten"},
    {"WO", "West Oben"},
    {"WM", "West Mitte"},
    {"WU", "West Unten"},
    {"RE", "Regen Extra"},
}};

// The positions are the item indices that item_to_code and code_to_item translate, so the order is
// tied to both switches: "0" is item 1 and has code 2.
constexpr std::array<const char*, kOutputItemCount> output_items = {"+", "0", "-", "u"};

// What the controller takes: sun thresholds in klx, wind thresholds in km/h,
// delays in minutes, the wind delay in seconds, each from 1 up. One row per
// KonfigEdit: the range, the refusal's words and the page's words for it.
struct EditLimit {
    // The highest accepted value. The lowest is 1 for each edit and is not kept here but tested in
    // range_refusal.
    int max;
    const char* refusal;  // followed by the edit's name, unless it names itself
    const char* page_words;
};

// The limits are function statics, so the returned reference stays valid after the call. VZ_Wind
// leaves the switch and takes the return at the end.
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
    // Both ends are accepted: a sun threshold of 1 or 130 passes, 0 and 131 are refused.
    if (value <= limit.max && value > 0) return std::nullopt;
    // There is only one wind delay and its refusal text already says so, hence the empty name. A
    // sun threshold gives "Schwellwert Sonne SW_NO liegt ausserhalb der Grenzwerte!!!!".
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
    // A null pointer is allowed and makes both methods do nothing. Otherwise each call overwrites
    // the name before it, so the string ends with the control that was looked at last.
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
    // Leading blanks, one sign and digits qualify. A text such as "12a" does not, and so keeps its
    // ordinary conversion error.
    static const QRegularExpression digits(QStringLiteral("^ *[+-]?[0-9]+$"));
    if (!digits.match(text).hasMatch()) return false;
    try {
        // The number is dropped; what counts is whether the conversion throws. "130" converts and
        // gives false, "99999999999" does not fit an int and gives true.
        StrToInt(text);
    } catch (const EConvertError&) {
        return true;
    }
    return false;
}

// The edit's text as a number; one too large to convert reads as the
// largest, which no range holds.
int edit_number(const QString& text) {
    // A huge negative number becomes the largest int as well. The sign is lost but not the
    // outcome, since range_refusal turns down both. Text that is no number at all still throws
    // from StrToInt.
    return oversized(text) ? std::numeric_limits<int>::max() : StrToInt(text);
}

// Converts an edit's text and checks its range; the number, or the message.
std::optional<QString> checked(KonfigEdit edit, int index, const QString& text, int& value,
                               const Naming& naming) {
    // The name is noted before the conversion, because StrToInt may throw and the caller then
    // still learns which edit it was.
    naming.edit(edit, index);
    value = edit_number(text);
    return range_refusal(edit, index, value);
}

}  // namespace

QString row_abbreviation(int row) {
    // A row outside 0 to 12 makes at throw std::out_of_range, so every name built from an
    // abbreviation needs a valid index.
    return QString::fromUtf8(rows.at(row).abbreviation);
}

QString row_caption(int row) {
    return QString::fromUtf8(rows.at(row).caption);
}

QString output_item_text(int item) {
    return QString::fromUtf8(output_items.at(item));
}

// This switch and code_to_item must stay inverses, or a block written and read back would select
// other items: item 3 gives code 1, and code 1 gives item 3 again. Item 0 has no case of its own
// and shares the default with -1.
int item_to_code(int item) {
    switch (item) {
        case 1:
            return 2;
        case 2:
            return 0;
        case 3:
            return 1;
        default:
            return 3;
    }
}

int code_to_item(int code) {
    switch (code) {
        case 0:
            return 2;
        case 1:
            return 3;
        case 2:
            return 1;
        default:
            return 0;
    }
}

int pack_row_code(const std::array<int, kKonfigOutputs>& codes) {
    int value = 0;
    // Each round adds a code and shifts the sum left by two bits to make room for the next. A code
    // must lie in 0 to 3, or it would spill into its neighbour. With A1 = 3, A6 = 2 and the rest 0
    // the loop ends at 12296.
    for (const int code : codes) value = (value + code) * 4;
    value = (value + kRowCodeA7) * 4;
    value = (value + kRowCodeA8) * 4;
    // A9 fills the lowest two bits, so no shift follows. The fixed codes add 1 * 16 + 2 * 4 + 2 =
    // 26, and the example above comes to 196762.
    return value + kRowCodeA9;
}

std::array<int, 3> row_code_bytes(int row_code) {
    // The example 196762 is hexadecimal 3009A and splits into 154, 0 and 3. A packed code has 18
    // bits, so its high byte is at most 3.
    return {row_code & 0xFF, (row_code >> 8) & 0xFF, (row_code >> 16) & 0xFF};
}

std::array<int, kKonfigOutputs> unpack_row_codes(const std::array<int, 3>& row_bytes) {
    const int low = row_bytes[0];
    const int middle = row_bytes[1];
    const int high = row_bytes[2];
    // A1 comes from the high byte, A2 to A5 from the middle byte from the top down, A6 from the
    // top two bits of the low byte. The bytes 154, 0, 3 give 3, 0, 0, 0, 0, 2 again.
    // walk_konfig_fields picks the same positions by its own shifts, so the two must agree.
    return {high & 3,          (middle >> 6) & 3, (middle >> 4) & 3,
            (middle >> 2) & 3, middle & 3,        (low >> 6) & 3};
}

std::uint16_t pack_flag_word(const std::array<bool, kKonfigZones>& zones, bool bit3) {
    unsigned word = 0;
    // Zone 0 takes bit 15 and zone 11 bit 4, which leaves bit 3 free for the extra box. Zones 0
    // and 11 together with bit3 give hexadecimal 8018.
    for (int k = 0; k < kKonfigZones; ++k)
        if (zones[k]) word |= 1u << (15 - k);
    if (bit3) word |= 1u << 3;
    return static_cast<std::uint16_t>(word);
}

void store_flag_word(konfig_block_t& block, int offset, std::uint16_t word) {
    // The byte order is the opposite of that of the row codes: hexadecimal 8018 is stored as 128,
    // then 24. walk_flag_word relies on this.
    block[offset] = (word >> 8) & 0xFF;
    block[offset + 1] = word & 0xFF;
}

FlagPosition flag_position(int word_offset, int k) {
    const int word_bit = k == kFlagBit3 ? 3 : 15 - k;
    // The word's upper half lies in the first byte. Zone 7 has word bit 8 and so bit 0 of the
    // first byte; zone 8 has word bit 7 and so bit 7 of the second.
    if (word_bit >= 8) return {word_offset, word_bit - 8};
    return {word_offset + 1, word_bit};
}

QString sensor_code_text(const std::array<int, 3>& row_bytes) {
    // The bytes are turned round against block order, so that the text reads as one hexadecimal
    // number: 26, 0, 0 becomes "00001A".
    return hex2(row_bytes[2]) + hex2(row_bytes[1]) + hex2(row_bytes[0]);
}

std::array<QString, kKonfigRows> build_sensor_codes(const konfig_block_t& block) {
    std::array<QString, kKonfigRows> codes;
    for (int r = 0; r < kKonfigRows; ++r) {
        const auto at = static_cast<std::size_t>(konfig_offset::row_code(r));
        codes[r] = sensor_code_text({block[at], block[at + 1], block[at + 2]});
    }
    return codes;
}

KonfigPageValues::KonfigPageValues() {
    // The class gives outputs no initial value, so without this fill the items would be
    // indeterminate. The start item packs to code 0.
    for (auto& row : outputs) row.fill(kOutputStartItem);
}

namespace {

// 1. At least one active row.
std::optional<QString> refuse_no_active_row(const KonfigPageValues& values, const Naming& naming) {
    for (const bool active : values.row_active)
        if (active) return std::nullopt;
    // No single row is to blame when none is ticked, so the box of the first row stands for all of
    // them.
    naming.box(KonfigBox::Row, 0);
    return QStringLiteral("Kein Sensor ist aktiviert!! Fehler!!");
}

// 2. Storm threshold against every wind threshold, enabled or not.
std::optional<QString> refuse_storm_below_wind(const KonfigPageValues& values,
                                               const Naming& naming) {
    if (!values.CB_Sturm) return std::nullopt;
    for (int z = 0; z < kKonfigZones; ++z) {
        // The name moves along with the conversions, wind first and then storm, so an exception is
        // tied to the text that caused it. When the comparison refuses, the name is that of the
        // storm edit, while the message names the zone.
        naming.edit(KonfigEdit::SW_WI, z);
        if (oversized(values.zones[z].SW_WI.text))
            return range_refusal(KonfigEdit::SW_WI, z, std::numeric_limits<int>::max());
        const int wind = StrToInt(values.zones[z].SW_WI.text);
        naming.edit(KonfigEdit::SW_Sturm, 0);
        if (oversized(values.SW_Sturm.text))
            return range_refusal(KonfigEdit::SW_Sturm, 0, std::numeric_limits<int>::max());
        const int storm = StrToInt(values.SW_Sturm.text);
        // Equal thresholds pass. The comparison comes before the range checks, so wind 70 with
        // storm 50 is refused here and not for being above 60.
        if (wind > storm) return storm_below_wind(z);
    }
    return std::nullopt;
}

// 3. Clear. 4. Row codes. 5. Row flags.
void build_rows(const KonfigPageValues& values, konfig_block_t& block) {
    using namespace konfig_offset;
    // The block is cleared only after the first two checks, so a refusal by them leaves the
    // caller's block untouched. The zeros are needed later, since put_checked writes nothing for a
    // disabled edit.
    block.fill(0);
    for (int r = 0; r < kKonfigRows; ++r) {
        std::array<int, kKonfigOutputs> codes{};
        for (int i = 0; i < kKonfigOutputs; ++i) codes[i] = item_to_code(values.outputs[r][i]);
        const auto bytes = row_code_bytes(pack_row_code(codes));
        for (int b = 0; b < 3; ++b) block[row_code(r) + b] = bytes[b];
    }
    std::array<bool, kKonfigZones> flags{};
    // Only the twelve zones go through the array; the rain row is handed over separately and lands
    // in bit 3.
    for (int z = 0; z < kKonfigZones; ++z) flags[z] = values.row_active[z];
    store_flag_word(block, kRowFlags, pack_flag_word(flags, values.row_active[kRowRe]));
}

// An enabled edit's number into its byte, once its range is checked; a
// disabled edit's byte stays 0.
std::optional<QString> put_checked(KonfigEdit kind, int index, const KonfigEditValue& edit,
                                   int offset, konfig_block_t& block, const Naming& naming) {
    // The text of a disabled edit is not converted here, so it can neither throw nor be refused at
    // this step.
    if (!edit.enabled) return std::nullopt;
    int value = 0;
    if (auto refused = checked(kind, index, edit.text, value, naming)) return refused;
    // The number is stored only after its check. The highest limit is 130, so it fits into one
    // byte.
    block[offset] = value;
    return std::nullopt;
}

// 6. Sun thresholds. 7. Sun flags. 8. Wind thresholds. 9. Storm threshold.
// 10. Wind flags.
std::optional<QString> build_thresholds(const KonfigPageValues& values, konfig_block_t& block,
                                        const Naming& naming) {
    using namespace konfig_offset;
    const auto& zones = values.zones;
    // The order of the loops decides which message comes first: with a bad sun threshold and a bad
    // wind threshold, this step reports the sun threshold.
    for (int z = 0; z < kKonfigZones; ++z)
        if (auto refused =
                put_checked(KonfigEdit::SW, z, zones[z].SW, sun_threshold(z), block, naming))
            return refused;
    std::array<bool, kKonfigZones> flags{};
    // The flags follow the boxes alone, whether or not the threshold edits are enabled.
    for (int z = 0; z < kKonfigZones; ++z) flags[z] = zones[z].CB_Sonne;
    store_flag_word(block, kSunFlags, pack_flag_word(flags));
    for (int z = 0; z < kKonfigZones; ++z)
        if (auto refused =
                put_checked(KonfigEdit::SW_WI, z, zones[z].SW_WI, wind_threshold(z), block, naming))
            return refused;
    if (auto refused =
            put_checked(KonfigEdit::SW_Sturm, 0, values.SW_Sturm, kStormThreshold, block, naming))
        return refused;
    // The loop overwrites all twelve entries, so nothing of the sun flags remains in the wind
    // word. The storm box takes bit 3.
    for (int z = 0; z < kKonfigZones; ++z) flags[z] = zones[z].CB_WI;
    store_flag_word(block, kWindFlags, pack_flag_word(flags, values.CB_Sturm));
    return std::nullopt;
}

// 11. Sun delays, OUT before IN. 12. Wind delay, always. 13. Further flags.
std::optional<QString> build_delays(const KonfigPageValues& values, konfig_block_t& block,
                                    const Naming& naming) {
    using namespace konfig_offset;
    for (int z = 0; z < kKonfigZones; ++z) {
        const auto& zone = values.zones[z];
        if (auto refused =
                put_checked(KonfigEdit::VZ_OUT, z, zone.VZ_OUT, vz_out(z), block, naming))
            return refused;
        if (auto refused = put_checked(KonfigEdit::VZ_IN, z, zone.VZ_IN, vz_in(z), block, naming))
            return refused;
    }
    // The wind delay has no enabled state on the page, so it is wrapped as an enabled edit to go
    // through the common check. It must be valid even when no wind box is ticked.
    if (auto refused = put_checked(KonfigEdit::VZ_Wind, 0, KonfigEditValue{values.VZ_Wind, true},
                                   kWindDelay, block, naming))
        return refused;
    // A ticked box gives 1 << 7 = 128, an unticked one 0; the other seven bits stay clear.
    block[kFurtherFlags] = (values.CB_ETNET ? 1 : 0) << kEtnetBit;
    return std::nullopt;
}

}  // namespace

std::optional<QString> build_konfig_block(const KonfigPageValues& values, konfig_block_t& block,
                                          QString* named) {
    // A name is left behind on success too: the wind delay is checked last, so the string then
    // reads "VZ_Wind". It means something only after a refusal or an exception.
    const Naming naming(named);
    if (auto refused = refuse_no_active_row(values, naming)) return refused;
    if (auto refused = refuse_storm_below_wind(values, naming)) return refused;
    build_rows(values, block);
    if (auto refused = build_thresholds(values, block, naming)) return refused;
    return build_delays(values, block, naming);
}

namespace {

// A zone edit needs an index from 0 to 11, otherwise at throws std::out_of_range; the two single
// edits ignore it.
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
        // A number too large for an int also ends as nothing, so konfig_edit_refusal has to ask
        // oversized to tell it from other text.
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
    // With the storm box ticked the build converts wind and storm texts even from disabled edits,
    // so these two kinds are judged here whatever their enabled state.
    const bool compared =
        values.CB_Sturm && (edit == KonfigEdit::SW_WI || edit == KonfigEdit::SW_Sturm);
    if (oversized(own.text) && (own.enabled || compared))
        return range_refusal(edit, index, std::numeric_limits<int>::max());
    // The exception object is made only for its message and is not thrown.
    if (!value && (own.enabled || compared)) return EConvertError(own.text).message();
    if (compared) {
        const std::optional<int> storm = number(values.SW_Sturm.text);
        // Without a usable storm number there is nothing to compare, and the loop does not start.
        // A wind edit is compared for its own zone only, the storm edit with all zones, and the
        // first higher wind threshold is reported.
        for (int z = 0; z < kKonfigZones && storm; ++z) {
            if (edit == KonfigEdit::SW_WI && z != index) continue;
            // A wind text that does not convert is passed over here; it is refused when its own
            // edit is asked about.
            const std::optional<int> wind = number(values.zones[z].SW_WI.text);
            if (wind && *wind > *storm) return storm_below_wind(z);
        }
    }
    if (!own.enabled) return std::nullopt;
    // value holds a number at this point, because an enabled edit whose text did not convert has
    // already returned above.
    return range_refusal(edit, index, *value);
}

QString konfig_edit_range_text(KonfigEdit edit) {
    const EditLimit& limit = edit_limit(edit);
    // The 1 is fixed text and must agree with the lower bound in range_refusal. A sun threshold
    // reads "SW [klx] Sonnensensor: 1 bis 130 erlaubt".
    return QString::fromUtf8(limit.page_words) +
           QStringLiteral(": 1 bis %1 erlaubt").arg(limit.max);
}

QString konfig_box_name(KonfigBox box, int index) {
    // Row boxes carry the abbreviation in front, as in "NO_CB", zone boxes at the end, as in
    // "CB_WI_NO".
    switch (box) {
        case KonfigBox::Row:
            return row_abbreviation(index) + QStringLiteral("_CB");
        case KonfigBox::Sonne:
            return QStringLiteral("CB_Sonne_") + row_abbreviation(index);
        case KonfigBox::Wind:
            return QStringLiteral("CB_WI_") + row_abbreviation(index);
        case KonfigBox::Sturm:
            return QStringLiteral("CB_Sturm");
        case KonfigBox::Etnet:
            return QStringLiteral("CB_ETNET");
    }
    return {};
}

QString konfig_edit_name(KonfigEdit edit, int index) {
    switch (edit) {
        case KonfigEdit::SW:
            return QStringLiteral("SW_") + row_abbreviation(index);
        case KonfigEdit::SW_WI:
            return QStringLiteral("SW_WI_") + row_abbreviation(index);
        case KonfigEdit::SW_Sturm:
            return QStringLiteral("SW_Sturm");
        case KonfigEdit::VZ_OUT:
            return QStringLiteral("VZ_OUT_") + row_abbreviation(index);
        case KonfigEdit::VZ_IN:
            return QStringLiteral("VZ_IN_") + row_abbreviation(index);
        case KonfigEdit::VZ_Wind:
            return QStringLiteral("VZ_Wind");
    }
    return {};
}

QString konfig_output_name(int row, int output) {
    // Outputs count from 0 in the code and from 1 in the name: row 12 with output 5 is "RE_A6".
    return QStringLiteral("%1_A%2").arg(row_abbreviation(row)).arg(output + 1);
}

namespace {

// The box at bit 3 brings its own index, since it is row box 12 in one flag word and the single
// storm box in another.
struct BoxRef {
    KonfigBox box;
    int index;
};

// Drops every write, so that a walk with it does nothing but the conversions.
class NoSink : public KonfigSink {
  public:
    void set_output(int, int, int) override {}
    void set_box(KonfigBox, int, int) override {}
    void set_edit(KonfigEdit, int, const QString&) override {}
};

// The boxes of one flag word, high byte first, bit 7 first.
void walk_flag_word(const std::array<QString, 96>& fields, int offset, KonfigBox zone_box,
                    std::optional<BoxRef> bit3_box, KonfigSink& sink) {
    // The field is announced before its conversion, so a sink knows where the walk stood if
    // StrToInt throws.
    sink.at_field(offset);
    const int high = StrToInt(fields[offset]);
    for (int z = 0; z < 8; ++z) sink.set_box(zone_box, z, (high >> (7 - z)) & 1);
    sink.at_field(offset + 1);
    const int low = StrToInt(fields[offset + 1]);
    // Zones 8 to 11 use bits 7 to 4. A low byte of 24 sets zone 11 and the box at bit 3.
    for (int z = 8; z < kKonfigZones; ++z) sink.set_box(zone_box, z, (low >> (15 - z)) & 1);
    if (bit3_box) sink.set_box(bit3_box->box, bit3_box->index, (low >> 3) & 1);
}

void walk_edit(const std::array<QString, 96>& fields, int field, KonfigEdit edit, int index,
               KonfigSink& sink) {
    sink.at_field(field);
    // The text is passed on without a conversion; judging it is left to the sink.
    sink.set_edit(edit, index, fields[field]);
}

// Fields in ascending order, each converted when it is reached.
void walk_konfig_fields(const std::array<QString, 96>& fields, KonfigSink& sink) {
    using namespace konfig_offset;

    for (int r = 0; r < kKonfigRows; ++r) {
        const int at = row_code(r);
        sink.at_field(at);
        const int low = StrToInt(fields[at]);
        sink.set_output(r, 5, (low >> 6) & 3);
        sink.at_field(at + 1);
        const int middle = StrToInt(fields[at + 1]);
        // Index 4, which is A5, needs no shift, and index 1, which is A2, a shift of 6. A middle
        // byte of 192 gives A2 code 3 and the other three code 0.
        for (int i = 4; i >= 1; --i) sink.set_output(r, i, (middle >> (2 * (4 - i))) & 3);
        sink.at_field(at + 2);
        const int high = StrToInt(fields[at + 2]);
        sink.set_output(r, 0, high & 3);
    }

    walk_flag_word(fields, kRowFlags, KonfigBox::Row, BoxRef{KonfigBox::Row, kRowRe}, sink);

    for (int z = 0; z < kKonfigZones; ++z)
        walk_edit(fields, sun_threshold(z), KonfigEdit::SW, z, sink);

    walk_flag_word(fields, kSunFlags, KonfigBox::Sonne, std::nullopt, sink);

    for (int z = 0; z < kKonfigZones; ++z)
        walk_edit(fields, wind_threshold(z), KonfigEdit::SW_WI, z, sink);
    walk_edit(fields, kStormThreshold, KonfigEdit::SW_Sturm, 0, sink);

    walk_flag_word(fields, kWindFlags, KonfigBox::Wind, BoxRef{KonfigBox::Sturm, 0}, sink);

    for (int z = 0; z < kKonfigZones; ++z) {
        walk_edit(fields, vz_out(z), KonfigEdit::VZ_OUT, z, sink);
        walk_edit(fields, vz_in(z), KonfigEdit::VZ_IN, z, sink);
    }
    walk_edit(fields, kWindDelay, KonfigEdit::VZ_Wind, 0, sink);

    sink.at_field(kFurtherFlags);
    const int further = StrToInt(fields[kFurtherFlags]);
    sink.set_box(KonfigBox::Etnet, 0, (further >> kEtnetBit) & 1);
}

// Names the controls each field writes.
class NamingSink : public KonfigSink {
  public:
    std::array<QStringList, 96> names;
    void at_field(int field) override { field_ = field; }
    void set_output(int row, int output, int) override {
        names[field_] << konfig_output_name(row, output);
    }
    void set_box(KonfigBox box, int index, int) override {
        names[field_] << konfig_box_name(box, index);
    }
    void set_edit(KonfigEdit edit, int index, const QString&) override {
        names[field_] << konfig_edit_name(edit, index);
    }

  private:
    int field_ = 0;
};

// Notes the first threshold or delay text that its digits-only edit would
// not take.
// A field in a message: at most its first 40 characters, so a file of one
// huge field gives a box that can be read.
QString field_quote(const QString& text) {
    constexpr qsizetype kShown = 40;
    // A text of up to 40 characters comes back unchanged, so comparing the result with the text
    // shows whether it was cut.
    return text.size() <= kShown ? text : text.left(kShown) + u'…';
}

class CheckingSink : public KonfigSink {
  public:
    // Read by check_konfig_fields after an exception, when it is the field whose conversion
    // failed.
    int field = 0;
    std::optional<KonfigFieldFault> not_digits;
    void at_field(int f) override { field = f; }
    void set_output(int, int, int) override {}
    void set_box(KonfigBox, int, int) override {}
    void set_edit(KonfigEdit, int, const QString& text) override {
        if (not_digits) return;
        // A sign or a blank counts as a fault just like a letter, so "-5" is reported here.
        for (const QChar c : text)
            if (c < u'0' || c > u'9') {
                not_digits = KonfigFieldFault{
                    field, QStringLiteral("'%1' ist keine Zahl, das Feld nimmt nur Ziffern")
                               .arg(field_quote(text))};
                return;
            }
    }
};

}  // namespace

void spread_konfig_fields(const std::array<QString, 96>& fields, KonfigSink& sink) {
    NoSink dry_run;
    // The second walk converts the same texts as this one, so once this one gets through, the real
    // sink is not left half written by a conversion error.
    walk_konfig_fields(fields, dry_run);
    walk_konfig_fields(fields, sink);
}

QString konfig_field_controls(int field) {
    // The list is built on the first call and kept. Field 1, the middle byte of the first row,
    // gives "NO_A5, NO_A4, NO_A3, NO_A2".
    static const std::array<QStringList, 96> names = [] {
        std::array<QString, 96> zeros;
        // Each converted text must be a number, or the walk would break off; NamingSink ignores
        // the values.
        zeros.fill(QStringLiteral("0"));
        NamingSink sink;
        walk_konfig_fields(zeros, sink);
        return sink.names;
    }();
    return names.at(static_cast<std::size_t>(field)).join(QStringLiteral(", "));
}

std::optional<KonfigFieldFault> check_konfig_fields(const std::array<QString, 96>& fields,
                                                    int field_count) {
    std::optional<KonfigFieldFault> fault;
    CheckingSink sink;
    try {
        // A conversion error ends the walk, while a text with other characters than digits is only
        // noted. Both can therefore be present, the noted one from an earlier field.
        walk_konfig_fields(fields, sink);
    } catch (const EConvertError& e) {
        const QString& text = fields[static_cast<std::size_t>(sink.field)];
        // A long text gets a new message made from its shortened form; otherwise the message of
        // the exception is kept.
        fault = KonfigFieldFault{sink.field, field_quote(text) == text
                                                 ? e.message()
                                                 : EConvertError(field_quote(text)).message()};
    }
    // The first fault in the order of the fields is the one reported.
    if (sink.not_digits && (!fault || sink.not_digits->field <= fault->field))
        fault = sink.not_digits;
    const int present = std::max(field_count, 0);
    // A fault within the fields present goes before the missing ones. With 90 fields and a letter
    // in field 50, field 50 is reported; without it, the report is field 90, the first one
    // missing.
    if (present < konfig_offset::kSize && (!fault || fault->field >= present)) {
        const QString why =
            present == 0
                ? QStringLiteral("fehlt, die Datei enthält keine Daten")
                : QStringLiteral("fehlt, die Zeile hat nur %1 von 96 Feldern").arg(present);
        fault = KonfigFieldFault{present, why};
    }
    return fault;
}

QString konfig_load_fault_message(const QString& path, int line, const KonfigFieldFault& fault) {
    // All texts go into one arg call, which fills the places in a single pass. In a chain of
    // calls, a "%2" inside the path would be taken for a place to fill.
    return QStringLiteral(
               "Die Konfiguration wurde nicht geladen, keine Einstellung wurde geändert.\n"
               "Datei %1, Zeile %2, Feld %3 (%4): %5")
        .arg(path, QString::number(line), QString::number(fault.field + 1),
             konfig_field_controls(fault.field), fault.reason);
}
