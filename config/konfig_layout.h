#pragma once
// The 96-byte configuration block: rows, output codes, row codes, flag words,
// the byte offset of every field and the names of the page's controls that
// show them. Nothing here needs a widget.

#include "link/telegramme.h"

#include <QString>

#include <array>
#include <cstdint>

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

// --- The page's controls ---

// The check boxes and edits of the page, by kind; the index is the row or zone.
enum class KonfigBox { Row, Sonne, Wind, Sturm, Etnet };  // Row covers RE_CB as row 12
enum class KonfigEdit { SW, SW_WI, SW_Sturm, VZ_OUT, VZ_IN, VZ_Wind };

// objectName of a control; index is the row or zone (ignored for the single controls).
QString konfig_box_name(KonfigBox box, int index);
QString konfig_edit_name(KonfigEdit edit, int index);
QString konfig_output_name(int row, int output);  // output 0..5 for A1..A6
