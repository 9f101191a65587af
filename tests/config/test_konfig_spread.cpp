/*
 * Hands spread_konfig_fields 96 field texts and a sink that records what would be written to the
 * controls. The texts come from a base block that a test alters in a few places, or from
 * build_konfig_block, whose numbers are turned back into decimal texts. Recorded calls are
 * compared by position where the order matters and by presence elsewhere. The later tests hold the
 * failure rule: a field that has to be a number and is not raises EConvertError before the sink is
 * called at all.
 */
#include "config/konfig_build.h"
#include "config/konfig_spread.h"
#include "config/str_to_int.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Records every write as "name=value" in the order made.
class RecordingSink : public KonfigSink {
  public:
    // Keeps order and repeats, so a control written twice or out of turn changes the comparison.
    QStringList calls;

    void set_output(int row, int output, int code) override {
        calls << konfig_output_name(row, output) + u'=' + QString::number(code);
    }
    void set_box(KonfigBox box, int index, int bit) override {
        calls << konfig_box_name(box, index) + u'=' + QString::number(bit);
    }
    void set_edit(KonfigEdit edit, int index, const QString& text) override {
        calls << konfig_edit_name(edit, index) + u'=' + text;
    }
};

std::array<QString, 96> texts_of(const konfig_block_t& block) {
    std::array<QString, 96> texts;
    for (int i = 0; i < 96; ++i) texts[i] = QString::number(block[i]);
    return texts;
}

std::array<QString, 96> all_zero() {
    std::array<QString, 96> texts;
    texts.fill(QStringLiteral("0"));
    // 26 = 0b00011010 has bits 7-6 clear, and those carry output A6, so the row still reads as six
    // codes of 0.
    for (int r = 0; r < kKonfigRows; ++r) texts[3 * r] = QStringLiteral("26");
    return texts;
}

QStringList names(const QStringList& calls) {
    QStringList out;
    for (const QString& call : calls) out << call.section(u'=', 0, 0);
    return out;
}

// The order in which the controls are written, built from the layout.
QStringList expected_names() {
    QStringList out;
    // Outputs run downwards, index 5 (A6) first and index 0 (A1) last, so row r starts at call 6 *
    // r.
    for (int r = 0; r < kKonfigRows; ++r)
        for (int i = 5; i >= 0; --i) out << konfig_output_name(r, i);
    for (int r = 0; r < kKonfigRows; ++r) out << konfig_box_name(KonfigBox::Row, r);
    for (int z = 0; z < kKonfigZones; ++z) out << konfig_edit_name(KonfigEdit::SW, z);
    for (int z = 0; z < kKonfigZones; ++z) out << konfig_box_name(KonfigBox::Sonne, z);
    for (int z = 0; z < kKonfigZones; ++z) out << konfig_edit_name(KonfigEdit::SW_WI, z);
    out << QStringLiteral("SW_Sturm");
    for (int z = 0; z < kKonfigZones; ++z) out << konfig_box_name(KonfigBox::Wind, z);
    out << QStringLiteral("CB_Sturm");
    // The two delays alternate within a zone instead of finishing one kind before the next.
    for (int z = 0; z < kKonfigZones; ++z)
        out << konfig_edit_name(KonfigEdit::VZ_OUT, z) << konfig_edit_name(KonfigEdit::VZ_IN, z);
    out << QStringLiteral("VZ_Wind") << QStringLiteral("CB_ETNET");
    return out;
}

TEST(KonfigSpread, WritesEveryControlOnceInBlockOrder) {
    RecordingSink sink;
    spread_konfig_fields(all_zero(), sink);
    EXPECT_EQ(names(sink.calls), expected_names());
    // Plain numbers pin the layout's size: expected_names uses kKonfigRows and kKonfigZones
    // itself, so a changed constant could pass the comparison above. 78 is 13 rows of 6 outputs.
    EXPECT_EQ(sink.calls.size(), 78 + 13 + 12 + 12 + 12 + 1 + 12 + 1 + 24 + 1 + 1);
    EXPECT_EQ(sink.calls.front(), QStringLiteral("NO_A6=0"));
    EXPECT_EQ(sink.calls[6], QStringLiteral("NM_A6=0"));
}

TEST(KonfigSpread, ValuesOfOneBlock) {
    auto texts = all_zero();
    // Three fields hold a row, two bits an output. 154 = 0b10011010 gives A6 = 2 from bits 7-6;
    // 135 = 0b10000111 gives, from bit 0 upwards, A5 = 3, A4 = 1, A3 = 0, A2 = 2; the third field
    // gives A1 = 3 from bits 1-0.
    texts[0] = QStringLiteral("154");  // row NO: + 0 - u + 0
    texts[1] = QStringLiteral("135");
    texts[2] = QStringLiteral("3");
    texts[36] = QStringLiteral("0");  // RE: low byte without A7-A9, high byte above 3
    texts[37] = QStringLiteral("255");
    // Only bits 1-0 count here: 254 & 3 = 2, the code expected for RE_A1.
    texts[38] = QStringLiteral("254");
    // Rows fill the byte from bit 7 down: 160 = 0b10100000 sets the first and third row. The
    // ninth, SU, starts again at bit 7 of the next field.
    texts[39] = QStringLiteral("160");   // NO and NU
    texts[40] = QStringLiteral("31");    // WU and RE, bits 2-0 ignored
    texts[41] = QStringLiteral("0042");  // texts go in unchanged
    texts[53] = QStringLiteral("1");     // SM
    texts[54] = QStringLiteral("143");   // SU, bits 3-0 ignored
    texts[67] = QStringLiteral("200");
    texts[68] = QStringLiteral("300");  // above 255: only bits 7-0 count
    // Bit 3, the one below WU's, so the storm box shares this field with the last four zones.
    texts[69] = QStringLiteral("8");    // CB_Sturm
    texts[94] = QStringLiteral("");
    texts[95] = QStringLiteral("127");  // ETNET clear
    RecordingSink sink;
    spread_konfig_fields(texts, sink);
    const QStringList& c = sink.calls;
    const QStringList no_row = {"NO_A6=2", "NO_A5=3", "NO_A4=1", "NO_A3=0", "NO_A2=2", "NO_A1=3"};
    EXPECT_EQ(c.mid(0, 6), no_row);
    const QStringList re_row = {"RE_A6=0", "RE_A5=3", "RE_A4=3", "RE_A3=3", "RE_A2=3", "RE_A1=2"};
    EXPECT_EQ(c.mid(72, 6), re_row);
    const QStringList row_boxes = {"NO_CB=1", "NM_CB=0", "NU_CB=1", "OO_CB=0", "OM_CB=0",
                                   "OU_CB=0", "SO_CB=0", "SM_CB=0", "SU_CB=0", "WO_CB=0",
                                   "WM_CB=0", "WU_CB=1", "RE_CB=1"};
    EXPECT_EQ(c.mid(78, 13), row_boxes);
    EXPECT_EQ(c[91], QStringLiteral("SW_NO=0042"));
    EXPECT_TRUE(c.contains(QStringLiteral("CB_Sonne_SM=1")));
    EXPECT_TRUE(c.contains(QStringLiteral("CB_Sonne_SU=1")));
    EXPECT_TRUE(c.contains(QStringLiteral("CB_Sonne_WO=0")));
    EXPECT_TRUE(c.contains(QStringLiteral("SW_Sturm=200")));
    // 300 = 0b1'0010'1100: bits 5, 3, 2 of the high byte -> NU, OM, OU.
    EXPECT_TRUE(c.contains(QStringLiteral("CB_WI_NO=0")));
    EXPECT_TRUE(c.contains(QStringLiteral("CB_WI_NU=1")));
    EXPECT_TRUE(c.contains(QStringLiteral("CB_WI_OM=1")));
    EXPECT_TRUE(c.contains(QStringLiteral("CB_WI_OU=1")));
    EXPECT_TRUE(c.contains(QStringLiteral("CB_WI_SO=0")));
    EXPECT_TRUE(c.contains(QStringLiteral("CB_WI_WU=0")));
    EXPECT_TRUE(c.contains(QStringLiteral("CB_Sturm=1")));
    EXPECT_TRUE(c.contains(QStringLiteral("VZ_Wind=")));
    EXPECT_EQ(c.back(), QStringLiteral("CB_ETNET=0"));
}

TEST(KonfigSpread, EtnetFromBitSeven) {
    auto texts = all_zero();
    // Bit 7 alone; the 127 in the test above is the opposite, all lower bits set and the box still
    // clear.
    texts[95] = QStringLiteral("128");
    RecordingSink sink;
    spread_konfig_fields(texts, sink);
    EXPECT_EQ(sink.calls.back(), QStringLiteral("CB_ETNET=1"));
}

TEST(KonfigSpread, RoundTripOfABuiltBlock) {
    KonfigPageValues v;
    // Page values differ from the codes that come back: 0, 1, 2, 3 return as 3, 2, 0, 1. The list
    // starts at A1, while the sink hears A6 first.
    v.outputs[4] = {0, 1, 2, 3, 3, 2};
    v.row_active[4] = true;
    v.zones[4].SW.text = QStringLiteral("130");
    v.zones[4].CB_Sonne = true;
    v.zones[4].VZ_OUT.text = QStringLiteral("07");
    v.zones[4].VZ_IN.text = QStringLiteral("60");
    v.zones[4].SW_WI.text = QStringLiteral("33");
    v.zones[4].CB_WI = true;
    v.SW_Sturm.text = QStringLiteral("33");
    v.CB_Sturm = true;
    for (int z = 0; z < kKonfigZones; ++z) {
        if (z == 4) continue;
        // These zones are given no texts; with their fields disabled the block still builds, and
        // they return as 0.
        v.zones[z].SW.enabled = v.zones[z].VZ_OUT.enabled = v.zones[z].VZ_IN.enabled = false;
        v.zones[z].SW_WI.enabled = false;
    }
    konfig_block_t block{};
    ASSERT_EQ(build_konfig_block(v, block), std::nullopt);
    RecordingSink sink;
    spread_konfig_fields(texts_of(block), sink);
    const QStringList& c = sink.calls;
    const QStringList om = {"OM_A6=0", "OM_A5=1", "OM_A4=1", "OM_A3=0", "OM_A2=2", "OM_A1=3"};
    EXPECT_EQ(c.mid(24, 6), om);
    EXPECT_TRUE(c.contains(QStringLiteral("OM_CB=1")));
    EXPECT_TRUE(c.contains(QStringLiteral("NO_CB=0")));
    EXPECT_TRUE(c.contains(QStringLiteral("SW_OM=130")));
    EXPECT_TRUE(c.contains(QStringLiteral("VZ_OUT_OM=7")));  // no leading zero
    EXPECT_TRUE(c.contains(QStringLiteral("VZ_IN_OM=60")));
    EXPECT_TRUE(c.contains(QStringLiteral("SW_WI_OM=33")));
    EXPECT_TRUE(c.contains(QStringLiteral("SW_NO=0")));  // disabled: comes back as 0
    EXPECT_TRUE(c.contains(QStringLiteral("SW_Sturm=33")));
    EXPECT_TRUE(c.contains(QStringLiteral("CB_Sturm=1")));
    // This test never sets the value; the 5 comes from KonfigPageValues or build_konfig_block.
    EXPECT_TRUE(c.contains(QStringLiteral("VZ_Wind=5")));
}

// Every number is converted before the first control is written: a line
// that stops after 41 fields used to leave outputs, row switches and emptied
// sun thresholds behind.
TEST(KonfigSpread, FileWithFortyOneFieldsWritesNothing) {
    auto texts = all_zero();
    for (int i = 41; i < 96; ++i) texts[i].clear();
    texts[39] = QStringLiteral("255");
    // 255 and 248 = 0b11111000 switch on all 13 rows, so a write made too early would be visible.
    texts[40] = QStringLiteral("248");
    RecordingSink sink;
    try {
        spread_konfig_fields(texts, sink);
        FAIL() << "no conversion error";
    } catch (const EConvertError& e) {
        // The quoted text is empty because the failure comes from a cleared numeric field such as
        // 53; the thresholds from 41 on are not converted.
        EXPECT_EQ(e.message(), QStringLiteral("'' ist kein gültiger Integerwert"));
    }
    EXPECT_TRUE(sink.calls.isEmpty());
}

TEST(KonfigSpread, BadFieldAnywhereWritesNothing) {
    struct Case {
        int field;
        const char* text;
    };
    // Covers output fields, both bytes of the row, sun and wind bits, and ETNET. 4294967296 is
    // 2^32, which would pass as 0 if it wrapped to 32 bits.
    const Case cases[] = {
        {0, ""},  {1, "x"},  {2, "3 "}, {3, "a"},  {38, "-"}, {39, ""},           {40, "1.5"},
        {53, ""}, {54, "$"}, {68, ""},  {69, "z"}, {95, ""},  {95, "4294967296"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        auto texts = all_zero();
        texts[c.field] = QString::fromUtf8(c.text);
        RecordingSink sink;
        EXPECT_THROW(spread_konfig_fields(texts, sink), EConvertError);
        EXPECT_TRUE(sink.calls.isEmpty());
    }
}

TEST(KonfigSpread, ThresholdAndDelayTextsAreNeverConverted) {
    auto texts = all_zero();
    // First and last field of each text range: 41-52, 55-66 and 70-93, with 67 and 94 standing
    // alone.
    for (const int i : {41, 52, 55, 66, 67, 70, 93, 94}) texts[i] = QStringLiteral("abc");
    RecordingSink sink;
    EXPECT_NO_THROW(spread_konfig_fields(texts, sink));
    EXPECT_TRUE(sink.calls.contains(QStringLiteral("SW_WU=abc")));
    EXPECT_TRUE(sink.calls.contains(QStringLiteral("VZ_IN_WU=abc")));
    EXPECT_TRUE(sink.calls.contains(QStringLiteral("VZ_Wind=abc")));
}

}  // namespace
