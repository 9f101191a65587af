#pragma once
// The 96-byte configuration block: rows, output codes, row codes, flag words
// and the byte offset of every field. Also the checks that build a block from
// the editor's values and the spreading of a block's 96 texts back over it.
// Nothing here needs a widget.

#include "config/str_to_int.h"
#include "link/telegramme.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// --- Rows ---

constexpr int kKonfigRows = 13;   // twelve facade zones and the rain row
constexpr int kKonfigZones = 12;  // zone index z equals row index
constexpr int kRowRe = 12;
constexpr int kKonfigOutputs = 6;  // A1 to A6 have controls; A7 to A9 are fixed

QString row_abbreviation(int row);  // "NO" ... "WU", "RE"
QString row_caption(int row);       // "Nord Oben" ... "Regen Extra"

// --- Output codes ---

// The combo box items "+", "0", "-", "u" in this order.
constexpr int kOutputItemCount = 4;
QString output_item_text(int item);
constexpr int kOutputStartItem = 2;  // "-"

// Item index to output code: "+" 3, "0" 2, "-" 0, "u" 1; no item or any other index 3.
int item_to_code(int item);
// Output code to item index: 0 "-", 1 "u", 2 "0", 3 "+"; any other value "+".
int code_to_item(int code);

// --- Row codes ---

// A7, A8, A9 as the program always inserts them ("u", "0", "0").
constexpr int kRowCodeA7 = 1;
constexpr int kRowCodeA8 = 2;
constexpr int kRowCodeA9 = 2;

// The 18-bit row code of the output codes A1..A6 (A1 most significant) with
// A7 to A9 appended.
int pack_row_code(const std::array<int, kKonfigOutputs>& codes);
// Low, middle, high byte of a row code, in block order.
std::array<int, 3> row_code_bytes(int row_code);
// Output codes A1..A6 from the row's three bytes in block order (low, middle,
// high). A7 to A9 and bits 7-2 of the high byte are ignored.
std::array<int, kKonfigOutputs> unpack_row_codes(const std::array<int, 3>& row_bytes);

// --- Flag words ---

// Bit 15-k for zone k, bit 3 for the extra box (RE_CB, CB_Sturm), bits 2-0 clear.
std::uint16_t pack_flag_word(const std::array<bool, kKonfigZones>& zones, bool bit3 = false);
// Stores a flag word high byte first at offset and offset+1.
void store_flag_word(konfig_block_t& block, int offset, std::uint16_t word);

// Where a flag of a flag word lies in the block: k = 0..11 for the zones,
// k = kFlagBit3 for the extra box.
constexpr int kFlagBit3 = 12;
struct FlagPosition {
    int byte;
    int bit;
};
FlagPosition flag_position(int word_offset, int k);

// --- Layout ---

namespace konfig_offset {
constexpr int row_code(int row) {
    return 3 * row;
}  // low, middle, high
constexpr int kRowFlags = 39;
constexpr int sun_threshold(int zone) {
    return 41 + zone;
}
constexpr int kSunFlags = 53;
constexpr int wind_threshold(int zone) {
    return 55 + zone;
}
constexpr int kStormThreshold = 67;
constexpr int kWindFlags = 68;
constexpr int vz_out(int zone) {
    return 70 + 2 * zone;
}
constexpr int vz_in(int zone) {
    return 71 + 2 * zone;
}
constexpr int kWindDelay = 94;
constexpr int kFurtherFlags = 95;
constexpr int kEtnetBit = 7;
constexpr int kSize = 96;
}  // namespace konfig_offset

// --- Row codes as the reception endurance test names them ---

// Bytes 3r+2, 3r+1, 3r as two upper-case hexadecimal digits each; row_bytes
// in block order (low, middle, high).
QString sensor_code_text(const std::array<int, 3>& row_bytes);
// The 13 entries of sensor_codes from a received block.
std::array<QString, kKonfigRows> build_sensor_codes(const konfig_block_t& block);

// --- Building the block from the editor ---

struct KonfigEditValue {
    QString text = QStringLiteral("0");
    bool enabled = true;
};

struct KonfigZoneValues {
    KonfigEditValue SW;  // sun threshold, klx
    bool CB_Sonne = false;
    KonfigEditValue VZ_OUT;  // minutes
    KonfigEditValue VZ_IN;   // minutes
    KonfigEditValue SW_WI;   // wind threshold, km/h
    bool CB_WI = false;
};

// What the page holds, as the checks need it. The defaults are the page as
// created (before the start-up ticking).
struct KonfigPageValues {
    // Item index of xx_A1..xx_A6 per row; -1 when no item is selected.
    std::array<std::array<int, kKonfigOutputs>, kKonfigRows> outputs;
    std::array<bool, kKonfigRows> row_active{};  // xx_CB, RE_CB
    std::array<KonfigZoneValues, kKonfigZones> zones{};
    KonfigEditValue SW_Sturm;
    bool CB_Sturm = false;
    QString VZ_Wind = QStringLiteral("5");
    bool CB_ETNET = false;

    KonfigPageValues();
};

// Checks the values in their fixed order and builds the block while checking.
// Returns the message of the first failed check, or nothing when the block is
// complete. A text that is not a whole number throws EConvertError where it is
// converted. After a failure the block holds whatever was built up to then.
// named, when given, receives the objectName of the control the failed check
// (or the failed conversion) is about.
std::optional<QString> build_konfig_block(const KonfigPageValues& values, konfig_block_t& block,
                                          QString* named = nullptr);

// --- Spreading a block's texts over the editor ---

// The controls that a spread writes.
enum class KonfigBox { Row, Sonne, Wind, Sturm, Etnet };  // Row covers RE_CB as row 12
enum class KonfigEdit { SW, SW_WI, SW_Sturm, VZ_OUT, VZ_IN, VZ_Wind };

// --- One edit as the checks see it ---

// What the checks of build_konfig_block would say about this one edit on a
// page with these values: its range, the storm threshold against the wind
// thresholds, or a text that is no whole number. Nothing when they would
// accept it (a disabled edit that no check converts is accepted).
std::optional<QString> konfig_edit_refusal(const KonfigPageValues& values, KonfigEdit edit,
                                           int index);
// The range the checks accept, in the page's words ("SW [klx]: 1 bis 130").
QString konfig_edit_range_text(KonfigEdit edit);

// objectName of a control; index is the row or zone (ignored for the single controls).
QString konfig_box_name(KonfigBox box, int index);
QString konfig_edit_name(KonfigEdit edit, int index);
QString konfig_output_name(int row, int output);  // output 0..5 for A1..A6

class KonfigSink {
  public:
    virtual ~KonfigSink() = default;
    // Field 0..95 whose writes follow.
    virtual void at_field(int /*field*/) {}
    // Selects the item of the output code (code_to_combo).
    virtual void set_output(int row, int output, int code) = 0;
    // Ticks the box for bit 1, clears it otherwise (bit_to_checkbox).
    virtual void set_box(KonfigBox box, int index, int bit) = 0;
    virtual void set_edit(KonfigEdit edit, int index, const QString& text) = 0;
};

// Walks the 96 texts in block order: row codes (A6 down to A1 per row), row
// flags, sun thresholds, sun flags, wind thresholds and storm threshold, wind
// flags, delays, further flags. Every row code and flag text is converted
// before the sink hears anything: one that is not a whole number throws
// EConvertError and nothing is written. Threshold and delay texts go in
// unchanged.
void spread_konfig_fields(const std::array<QString, 96>& fields, KonfigSink& sink);

// The controls that field 0..95 feeds, in the order written ("NO_A6",
// "NO_CB, NM_CB, ..."); for the fixed bits of a row code only its output.
QString konfig_field_controls(int field);

// Why a file's line cannot be loaded. field counts from 0.
struct KonfigFieldFault {
    int field;
    QString reason;  // "'abc' ist kein gültiger Integerwert", ...
};

// Checks a file's fields before anything is loaded: the line must have 96
// fields (field_count counts those of the line, 0 for a file without data),
// row code and flag fields must be whole numbers, and a threshold or delay
// field may hold digits only, as its edit does. Nothing when all is well.
std::optional<KonfigFieldFault> check_konfig_fields(const std::array<QString, 96>& fields,
                                                    int field_count);

// "Die Konfiguration wurde nicht geladen: ..." naming file, line (from 1),
// field (from 1) and its controls.
QString konfig_load_fault_message(const QString& path, int line, const KonfigFieldFault& fault);
