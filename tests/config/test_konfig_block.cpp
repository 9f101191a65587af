/*
 * Pins the byte layout of the configuration block: where output choices, flags, thresholds and
 * delays sit in it, and how row codes read as hex text. An output choice goes from list item to
 * two-bit code, six codes are packed into one row word, and that word is split into three bytes,
 * lowest first; unpacking goes from the bytes back to the codes. Flags take another path, as a
 * 16-bit word stored high byte first, so the two byte orders must not be mixed up.
 */
#include "config/konfig_layout.h"
#include "config/str_to_int.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Items = std::array<int, kKonfigOutputs>;
using Bytes = std::array<int, 3>;

// Runs the whole forward path, so the packing table can state its input as list items. An item is
// an index into the list + 0 - u, not a code: item 2 is code 0.
Bytes pack_items(const Items& items) {
    std::array<int, kKonfigOutputs> codes{};
    for (int i = 0; i < kKonfigOutputs; ++i) codes[i] = item_to_code(items[i]);
    return row_code_bytes(pack_row_code(codes));
}

TEST(KonfigRows, AbbreviationsAndCaptionsInRowOrder) {
    const char* abbreviations[] = {"NO", "NM", "NU", "OO", "OM", "OU", "SO",
                                   "SM", "SU", "WO", "WM", "WU", "RE"};
    const char* captions[] = {"Nord Oben",  "Nord Mitte", "Nord Unten", "Ost Oben",  "Ost Mitte",
                              "Ost Unten",  "Süd Oben",   "Süd Mitte",  "Süd Unten", "West Oben",
                              "West Mitte", "West Unten", "Regen Extra"};
    for (int r = 0; r < kKonfigRows; ++r) {
        EXPECT_EQ(row_abbreviation(r), QString::fromUtf8(abbreviations[r]));
        EXPECT_EQ(row_caption(r), QString::fromUtf8(captions[r]));
    }
}

TEST(KonfigOutputCodes, ItemToCodeAndBack) {
    struct Case {
        int item;
        const char* text;
        int code;
    };
    // No item equals its own code, so leaving out the conversion in either direction gives a wrong
    // output.
    const Case cases[] = {{0, "+", 3}, {1, "0", 2}, {2, "-", 0}, {3, "u", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(output_item_text(c.item), QString::fromUtf8(c.text));
        EXPECT_EQ(item_to_code(c.item), c.code);
        EXPECT_EQ(code_to_item(c.code), c.item);
    }
}

// Both fallbacks land on +: an unknown item, including -1 for no selection, packs as code 3, and
// an unknown code selects item 0.
TEST(KonfigOutputCodes, UnknownItemIsPlusAndUnknownCodeSelectsPlus) {
    for (const int item : {-1, 4, 99}) EXPECT_EQ(item_to_code(item), 3) << item;
    for (const int code : {-1, 4, 255}) EXPECT_EQ(code_to_item(code), 0) << code;
}

TEST(KonfigRowCode, PackingTable) {
    struct Case {
        const char* what;
        Items items;
        Bytes bytes;
    };
    // Worked through for + 0 - u + 0: the codes are 3 2 0 1 3 2. The high byte holds A1 as 3, the
    // middle byte A2 to A5 as binary 10 00 01 11, which is 135, and the low byte A6 as 10 above
    // the fixed 011010, giving 128 + 26 = 154.
    const Case cases[] = {
        {"all -", {2, 2, 2, 2, 2, 2}, {26, 0, 0}},
        {"all +", {0, 0, 0, 0, 0, 0}, {218, 255, 3}},
        {"all 0", {1, 1, 1, 1, 1, 1}, {154, 170, 2}},
        {"all u", {3, 3, 3, 3, 3, 3}, {90, 85, 1}},
        {"+ 0 - u + 0", {0, 1, 2, 3, 0, 1}, {154, 135, 3}},
        {"no item selected packs as +", {-1, -1, -1, -1, -1, -1}, {218, 255, 3}},
        {"A1 unselected, rest -", {-1, 2, 2, 2, 2, 2}, {26, 0, 3}},
    };
    for (const auto& c : cases) EXPECT_EQ(pack_items(c.items), c.bytes) << c.what;
}

TEST(KonfigRowCode, LowestSixBitsAreA7ToA9) {
    EXPECT_EQ(pack_row_code({0, 0, 0, 0, 0, 0}), 0x1A);
    EXPECT_EQ(pack_row_code({3, 3, 3, 3, 3, 3}) & 0x3F, 0x1A);
    EXPECT_EQ(pack_row_code({3, 3, 3, 3, 3, 3}), 0x3FFDA);
}

TEST(KonfigRowCode, UnpackingTable) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::array<int, kKonfigOutputs> codes;
    };
    // The bytes are given directly, so values that packing does not produce are covered too. Only
    // bits 1-0 of the high byte count: 0xFE ends in binary 10 and gives A1 code 2, while 4 ends in
    // 00 and gives 0.
    const Case cases[] = {
        {"all -", {26, 0, 0}, {0, 0, 0, 0, 0, 0}},
        {"all +", {218, 255, 3}, {3, 3, 3, 3, 3, 3}},
        {"mixed", {154, 135, 3}, {3, 2, 0, 1, 3, 2}},
        {"low byte 0 still gives A6 -", {0, 0, 0}, {0, 0, 0, 0, 0, 0}},
        {"A7 to A9 ignored", {0x3F, 0, 0}, {0, 0, 0, 0, 0, 0}},
        {"A6 from top bits only", {0xC0, 0, 0}, {0, 0, 0, 0, 0, 3}},
        {"high byte above 3 uses bits 1-0", {26, 0, 0xFE}, {2, 0, 0, 0, 0, 0}},
        {"high byte 4 gives A1 -", {26, 0, 4}, {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(unpack_row_codes(c.bytes), c.codes) << c.what;
}

TEST(KonfigRowCode, UnpackIsInverseOfPackForEveryCodeInEveryPlace) {
    for (int place = 0; place < kKonfigOutputs; ++place) {
        for (int code = 0; code < 4; ++code) {
            // The other places keep mixed codes while one place runs through 0 to 3, so a shift or
            // mask that reaches into a neighbouring output can show up.
            std::array<int, kKonfigOutputs> codes{1, 2, 0, 3, 2, 1};
            codes[place] = code;
            EXPECT_EQ(unpack_row_codes(row_code_bytes(pack_row_code(codes))), codes);
        }
    }
}

TEST(KonfigFlagWord, AllBoxesTicked) {
    std::array<bool, kKonfigZones> all{};
    all.fill(true);
    konfig_block_t block{};
    // Twelve zones fill bits 15 to 4, and the optional last argument adds bit 3: 0xFFF0 + 8 =
    // 0xFFF8, stored as 255 and 248. The sun word is packed without it, hence 240.
    store_flag_word(block, konfig_offset::kRowFlags, pack_flag_word(all, true));
    store_flag_word(block, konfig_offset::kSunFlags, pack_flag_word(all));
    store_flag_word(block, konfig_offset::kWindFlags, pack_flag_word(all, true));
    EXPECT_EQ(block[39], 255);
    EXPECT_EQ(block[40], 248);
    EXPECT_EQ(block[53], 255);
    EXPECT_EQ(block[54], 240);
    EXPECT_EQ(block[68], 255);
    EXPECT_EQ(block[69], 248);
}

TEST(KonfigFlagWord, EachZoneHasItsOwnBitHighByteFirst) {
    for (int k = 0; k < kKonfigZones; ++k) {
        std::array<bool, kKonfigZones> one{};
        one[k] = true;
        const std::uint16_t word = pack_flag_word(one);
        // Zone k sits at bit 15 - k: zone 0 is 128 in byte 39, zone 7 is 1 there, and zone 8 moves
        // on to 128 in byte 40.
        EXPECT_EQ(word, 1u << (15 - k));
        konfig_block_t block{};
        store_flag_word(block, 39, word);
        EXPECT_EQ(block[39], k < 8 ? 1 << (7 - k) : 0) << k;
        EXPECT_EQ(block[40], k < 8 ? 0 : 1 << (15 - k)) << k;
    }
    EXPECT_EQ(pack_flag_word({}, true), 8);
}

TEST(KonfigLayout, PerRowOffsetsAndFlagPositions) {
    // Row code bytes, row flag, SW, sun flag, SW_WI, wind flag, VZ_OUT, VZ_IN;
    // flags as byte * 10 + bit.
    struct Row {
        int code;
        int row_flag;
        int sw;
        int sun_flag;
        int sw_wi;
        int wind_flag;
        int vz_out;
        int vz_in;
    };
    // Row codes advance by 3 bytes per zone, the two thresholds by 1 and the delay pairs by 2, OUT
    // before IN. Between zones 7 and 8 the flags step from bit 0 of one byte to bit 7 of the next,
    // as in 390 to 407.
    const Row rows[] = {
        {0, 397, 41, 537, 55, 687, 70, 71},  {3, 396, 42, 536, 56, 686, 72, 73},
        {6, 395, 43, 535, 57, 685, 74, 75},  {9, 394, 44, 534, 58, 684, 76, 77},
        {12, 393, 45, 533, 59, 683, 78, 79}, {15, 392, 46, 532, 60, 682, 80, 81},
        {18, 391, 47, 531, 61, 681, 82, 83}, {21, 390, 48, 530, 62, 680, 84, 85},
        {24, 407, 49, 547, 63, 697, 86, 87}, {27, 406, 50, 546, 64, 696, 88, 89},
        {30, 405, 51, 545, 65, 695, 90, 91}, {33, 404, 52, 544, 66, 694, 92, 93},
    };
    const auto at = [](FlagPosition p) { return p.byte * 10 + p.bit; };
    for (int z = 0; z < kKonfigZones; ++z) {
        const Row& row = rows[z];
        EXPECT_EQ(konfig_offset::row_code(z), row.code);
        EXPECT_EQ(at(flag_position(konfig_offset::kRowFlags, z)), row.row_flag);
        EXPECT_EQ(konfig_offset::sun_threshold(z), row.sw);
        EXPECT_EQ(at(flag_position(konfig_offset::kSunFlags, z)), row.sun_flag);
        EXPECT_EQ(konfig_offset::wind_threshold(z), row.sw_wi);
        EXPECT_EQ(at(flag_position(konfig_offset::kWindFlags, z)), row.wind_flag);
        EXPECT_EQ(konfig_offset::vz_out(z), row.vz_out);
        EXPECT_EQ(konfig_offset::vz_in(z), row.vz_in);
    }
    // The rain row follows the twelve zones, at 3 * 12 = 36. Bit 3 of the second flag byte is its
    // switch in the row flags and the storm box in the wind flags.
    EXPECT_EQ(konfig_offset::row_code(kRowRe), 36);
    EXPECT_EQ(at(flag_position(konfig_offset::kRowFlags, kFlagBit3)), 403);
    EXPECT_EQ(at(flag_position(konfig_offset::kWindFlags, kFlagBit3)), 693);
    EXPECT_EQ(konfig_offset::kStormThreshold, 67);
    EXPECT_EQ(konfig_offset::kWindDelay, 94);
    EXPECT_EQ(konfig_offset::kFurtherFlags, 95);
    EXPECT_EQ(konfig_offset::kEtnetBit, 7);
}

TEST(KonfigSensorCodes, HighMiddleLowAsUpperCaseHex) {
    EXPECT_EQ(sensor_code_text({26, 0, 0}), QStringLiteral("00001A"));
    EXPECT_EQ(sensor_code_text({218, 255, 3}), QStringLiteral("03FFDA"));
    EXPECT_EQ(sensor_code_text({154, 135, 3}), QStringLiteral("03879A"));
    EXPECT_EQ(sensor_code_text({0, 0, 255}), QStringLiteral("FF0000"));
}

TEST(KonfigSensorCodes, BuiltFromTheBlockRowByRow) {
    konfig_block_t block{};
    // The bytes vary with the row, so a wrong row or swapped byte is visible: row 12 holds 26 + 12
    // = 38 = 0x26, then 12 = 0x0C, then 3, which reads 030C26 from high to low.
    for (std::size_t r = 0; r < kKonfigRows; ++r) {
        block[3 * r] = static_cast<int>(26 + r);
        block[3 * r + 1] = static_cast<int>(r);
        block[3 * r + 2] = 3;
    }
    const auto codes = build_sensor_codes(block);
    EXPECT_EQ(codes[0], QStringLiteral("03001A"));
    EXPECT_EQ(codes[5], QStringLiteral("03051F"));
    EXPECT_EQ(codes[12], QStringLiteral("030C26"));
}

}  // namespace
