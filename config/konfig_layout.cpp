/*
 * Translates between what the page shows and the bytes of the block: items to output codes, six
 * codes to a row's three bytes, flags to a 16-bit word, and indices to control names. Row codes
 * lie low byte first but flag words high byte first, so the two orders must not be mixed. The
 * functions keep no state; store_flag_word alone writes, into the caller's block.
 */
#include "config/konfig_layout.h"

#include "link/konvert.h"

namespace {

struct RowInfo {
    const char* abbreviation;
    const char* caption;
};

// The position is the row index used for byte offsets and control names, so the order must stay:
// the zones 0 to 11, then rain at kRowRe.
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

constexpr std::array<const char*, kOutputItemCount> output_items = {"+", "0", "-", "u"};

}  // namespace

QString row_abbreviation(int row) {
    return QString::fromUtf8(rows.at(row).abbreviation);
}

QString row_caption(int row) {
    return QString::fromUtf8(rows.at(row).caption);
}

QString output_item_text(int item) {
    return QString::fromUtf8(output_items.at(item));
}

// Inverse of code_to_item for 0 to 3. The default takes both item 0 and -1, the index of a text
// that matches no item.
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

// Each step adds a two-bit code and shifts it up, so A1 ends in bits 17-16 and A9 in bits 1-0.
// Codes must be 0 to 3 or they carry into their neighbour. Six zeros give 4, then 24, then 26
// (0x1A).
int pack_row_code(const std::array<int, kKonfigOutputs>& codes) {
    int value = 0;
    for (const int code : codes) value = (value + code) * 4;
    value = (value + kRowCodeA7) * 4;
    value = (value + kRowCodeA8) * 4;
    return value + kRowCodeA9;
}

std::array<int, 3> row_code_bytes(int row_code) {
    return {row_code & 0xFF, (row_code >> 8) & 0xFF, (row_code >> 16) & 0xFF};
}

std::array<int, kKonfigOutputs> unpack_row_codes(const std::array<int, 3>& row_bytes) {
    const int low = row_bytes[0];
    const int middle = row_bytes[1];
    const int high = row_bytes[2];
    // A1 sits alone in the high byte, A2 to A5 fill the middle one, and A6 is the top pair of the
    // low byte.
    return {high & 3,          (middle >> 6) & 3, (middle >> 4) & 3,
            (middle >> 2) & 3, middle & 3,        (low >> 6) & 3};
}

// Zone 0 sets 0x8000 and zone 11 sets 0x0010; all twelve with bit3 give 0xFFF8.
std::uint16_t pack_flag_word(const std::array<bool, kKonfigZones>& zones, bool bit3) {
    unsigned word = 0;
    for (int k = 0; k < kKonfigZones; ++k)
        if (zones[k]) word |= 1u << (15 - k);
    if (bit3) word |= 1u << 3;
    return static_cast<std::uint16_t>(word);
}

void store_flag_word(konfig_block_t& block, int offset, std::uint16_t word) {
    block[offset] = (word >> 8) & 0xFF;
    block[offset + 1] = word & 0xFF;
}

FlagPosition flag_position(int word_offset, int k) {
    const int word_bit = k == kFlagBit3 ? 3 : 15 - k;
    // Follows the byte order of store_flag_word: k = 3 is word bit 12, so bit 4 of the first byte;
    // k = 9 is word bit 6, so bit 6 of the second.
    if (word_bit >= 8) return {word_offset, word_bit - 8};
    return {word_offset + 1, word_bit};
}

QString sensor_code_text(const std::array<int, 3>& row_bytes) {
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

// A row or zone index outside the table makes rows.at throw; the single boxes never look at it.
QString konfig_box_name(KonfigBox box, int index) {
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
    return QStringLiteral("%1_A%2").arg(row_abbreviation(row)).arg(output + 1);
}
