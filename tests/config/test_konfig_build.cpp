/*
 * Drives the build of the 96-byte configuration block from the values of the page. Apart from the
 * start-up page, the tests change a page that passes and look at the result: no value on success,
 * a German message for the first check that fails, or an EConvertError when a text is no number.
 * The checks run in a fixed order: some row is active, storm is not below wind, then the ranges of
 * sun, wind, storm, sun delays and wind delay. Two tables of cases feed parameterised tests, and
 * others look at the stored bytes.
 */
#include "config/konfig_build.h"
#include "config/str_to_int.h"
#include "example_block.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Every switch ticked, every edit enabled with a valid number.
KonfigPageValues valid_values() {
    // The numbers leave room for single changes: storm 50 lies above wind 40, and each value is
    // inside its range. Outputs are not set here, so their defaults must pack to the row codes of
    // the example block.
    KonfigPageValues v;
    v.row_active.fill(true);
    for (auto& zone : v.zones) {
        zone.SW.text = QStringLiteral("50");
        zone.CB_Sonne = true;
        zone.VZ_OUT.text = QStringLiteral("5");
        zone.VZ_IN.text = QStringLiteral("10");
        zone.SW_WI.text = QStringLiteral("40");
        zone.CB_WI = true;
    }
    v.SW_Sturm.text = QStringLiteral("50");
    v.CB_Sturm = true;
    v.VZ_Wind = QStringLiteral("5");
    v.CB_ETNET = true;
    return v;
}

konfig_block_t expected_valid_block() {
    return example_block();
}

// Discards the block, for tests that look only at the message; a conversion error still passes
// through to the caller.
std::optional<QString> build(const KonfigPageValues& v) {
    konfig_block_t block{};
    return build_konfig_block(v, block);
}

TEST(KonfigBuild, ValidPageGivesItsNinetySixBytes) {
    konfig_block_t block;
    block.fill(77);  // the build clears first
    EXPECT_EQ(build_konfig_block(valid_values(), block), std::nullopt);
    EXPECT_EQ(block, expected_valid_block());
}

TEST(KonfigBuild, DisabledEditsAreStoredAsZeroAndNotChecked) {
    KonfigPageValues v = valid_values();
    // These texts would not pass if they were read: 999 is out of range, and the empty text and
    // abc would raise a conversion error. Zone 3 lands in bytes 41 + 3, 70 + 6 and 71 + 6, zone 7
    // in byte 55 + 7.
    v.zones[3].SW = {QStringLiteral("999"), false};
    v.zones[3].VZ_OUT = {QStringLiteral(""), false};
    v.zones[3].VZ_IN = {QStringLiteral("abc"), false};
    v.zones[7].SW_WI = {QStringLiteral("0"), false};
    v.SW_Sturm = {QStringLiteral("0"), false};
    // The storm comparison reads disabled edits too, so with the box ticked a storm text of 0
    // would fail against wind 40.
    v.CB_Sturm = false;
    konfig_block_t block{};
    ASSERT_EQ(build_konfig_block(v, block), std::nullopt);
    konfig_block_t expected = expected_valid_block();
    expected[44] = 0;
    expected[76] = 0;
    expected[77] = 0;
    expected[62] = 0;
    expected[67] = 0;
    expected[69] = 240;  // CB_Sturm clear
    EXPECT_EQ(block, expected);
}

TEST(KonfigBuild, OutputsAndFlagsAreReadWhateverTheirState) {
    KonfigPageValues v = valid_values();
    // Items 0 1 2 3 0 1 become codes 3 2 0 1 3 2, hence 154, 135, 3, while the rain row with
    // nothing selected packs as all +.
    v.outputs[0] = {0, 1, 2, 3, 0, 1};
    v.outputs[kRowRe] = {-1, -1, -1, -1, -1, -1};
    v.row_active.fill(false);
    v.row_active[kRowRe] = true;  // only the rain row passes the first check
    v.CB_ETNET = false;
    konfig_block_t block{};
    ASSERT_EQ(build_konfig_block(v, block), std::nullopt);
    EXPECT_EQ(block[0], 154);
    EXPECT_EQ(block[1], 135);
    EXPECT_EQ(block[2], 3);
    EXPECT_EQ(block[36], 218);
    EXPECT_EQ(block[37], 255);
    EXPECT_EQ(block[38], 3);
    // No zone is active, so the row flags hold only the rain row's bit 3: 0 and 8.
    EXPECT_EQ(block[39], 0);
    EXPECT_EQ(block[40], 8);
    EXPECT_EQ(block[95], 0);
}

struct MessageCase {
    const char* what;
    std::function<void(KonfigPageValues&)> change;
    const char* message;  // nullptr: passes
};

class KonfigBuildMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(KonfigBuildMessages, FirstFailedCheckGivesItsMessage) {
    KonfigPageValues v = valid_values();
    GetParam().change(v);
    const auto result = build(v);
    if (GetParam().message == nullptr) {
        EXPECT_EQ(result, std::nullopt);
    } else {
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, QString::fromUtf8(GetParam().message));
    }
}

QString n(int value) {
    return QString::number(value);
}

// The accepted ranges are 1 to 130 for sun and 1 to 60 for wind, storm and the delays. The rows
// with two faults fix the order of the checks: swapping two checks changes which message comes
// back. A wind threshold above the storm value runs into the comparison before its own range
// check, so a case aimed at the upper wind limit has to raise the storm value as well.
const MessageCase message_cases[] = {
    {"no active row", [](auto& v) { v.row_active.fill(false); },
     "Kein Sensor ist aktiviert!! Fehler!!"},
    {"only RE active passes",
     [](auto& v) {
         v.row_active.fill(false);
         v.row_active[kRowRe] = true;
     },
     nullptr},
    {"only WU active passes",
     [](auto& v) {
         v.row_active.fill(false);
         v.row_active[11] = true;
     },
     nullptr},
    {"storm below wind NO", [](auto& v) { v.zones[0].SW_WI.text = n(51); },
     "Der Schwellwert Sturm ist kleiner als der SW NO!! Fehler!!"},
    {"storm below wind WU", [](auto& v) { v.zones[11].SW_WI.text = n(51); },
     "Der Schwellwert Sturm ist kleiner als der SW WU!! Fehler!!"},
    {"storm below a disabled wind edit",
     [](auto& v) {
         // Neither the disabled edit, the cleared wind box nor the inactive row takes zone 3 out
         // of the comparison: 40 is below 45, so it fails.
         v.SW_Sturm.text = n(40);
         v.zones[3].SW_WI = {n(45), false};
         v.zones[3].CB_WI = false;
         v.row_active[3] = false;
     },
     "Der Schwellwert Sturm ist kleiner als der SW OO!! Fehler!!"},
    {"storm equal to wind passes",
     [](auto& v) {
         v.SW_Sturm.text = n(40);
         v.zones[3].SW_WI.text = n(40);
     },
     nullptr},
    {"storm compared before range: both out of range, storm bigger",
     [](auto& v) {
         // 100 is not below 90, so the comparison passes; both values exceed 60, and the wind
         // range is checked first.
         v.SW_Sturm.text = n(100);
         v.zones[0].SW_WI.text = n(90);
     },
     "Schwellwert Wind SW_WI_NO liegt ausserhalb der Grenzwerte!!!!"},
    {"out-of-range numbers are compared as they are",
     [](auto& v) {
         v.SW_Sturm.text = n(100);
         v.zones[0].SW_WI.text = n(120);
     },
     "Der Schwellwert Sturm ist kleiner als der SW NO!! Fehler!!"},
    {"no comparison with CB_Sturm clear",
     [](auto& v) {
         // 60 would lose against storm 50 with the box ticked; with it clear nothing is compared,
         // and 60 is still inside the wind range.
         v.CB_Sturm = false;
         v.SW_Sturm.enabled = false;
         v.zones[0].SW_WI.text = n(60);
     },
     nullptr},
    {"sun NO 0", [](auto& v) { v.zones[0].SW.text = n(0); },
     "Schwellwert Sonne SW_NO liegt ausserhalb der Grenzwerte!!!!"},
    {"sun NO 131", [](auto& v) { v.zones[0].SW.text = n(131); },
     "Schwellwert Sonne SW_NO liegt ausserhalb der Grenzwerte!!!!"},
    {"sun NO 130 passes", [](auto& v) { v.zones[0].SW.text = n(130); }, nullptr},
    {"sun NO 1 passes", [](auto& v) { v.zones[0].SW.text = n(1); }, nullptr},
    {"sun NO -5", [](auto& v) { v.zones[0].SW.text = QStringLiteral("-5"); },
     "Schwellwert Sonne SW_NO liegt ausserhalb der Grenzwerte!!!!"},
    {"sun SU", [](auto& v) { v.zones[8].SW.text = n(200); },
     "Schwellwert Sonne SW_SU liegt ausserhalb der Grenzwerte!!!!"},
    {"wind NM 61", [](auto& v) { v.zones[1].SW_WI.text = n(61); },
     "Der Schwellwert Sturm ist kleiner als der SW NM!! Fehler!!"},
    {"wind NM 61 with storm 61",
     [](auto& v) {
         // Storm has to rise too: 61 against 50 would stop at the comparison, as in the case
         // above.
         v.SW_Sturm.text = n(61);
         v.zones[1].SW_WI.text = n(61);
     },
     "Schwellwert Wind SW_WI_NM liegt ausserhalb der Grenzwerte!!!!"},
    {"wind WM 0", [](auto& v) { v.zones[10].SW_WI.text = n(0); },
     "Schwellwert Wind SW_WI_WM liegt ausserhalb der Grenzwerte!!!!"},
    {"wind 60 with storm 60 passes",
     [](auto& v) {
         v.SW_Sturm.text = n(60);
         v.zones[1].SW_WI.text = n(60);
     },
     nullptr},
    {"wind 1 passes", [](auto& v) { v.zones[1].SW_WI.text = n(1); }, nullptr},
    {"storm 61", [](auto& v) { v.SW_Sturm.text = n(61); },
     "Schwellwert Wind SW_Sturm liegt ausserhalb der Grenzwerte!!!!"},
    {"storm 0 without comparison",
     [](auto& v) {
         // Clearing the box switches off the comparison, not the range check, which depends on the
         // edit being enabled. With the box ticked, 0 would fail against wind 40 first.
         v.CB_Sturm = false;
         v.SW_Sturm.text = n(0);
     },
     "Schwellwert Wind SW_Sturm liegt ausserhalb der Grenzwerte!!!!"},
    {"storm 60 passes", [](auto& v) { v.SW_Sturm.text = n(60); }, nullptr},
    {"VZ_OUT OO 61", [](auto& v) { v.zones[3].VZ_OUT.text = n(61); },
     "Die Verzögerungszeit Sonne VZ_OUT_OO liegt ausserhalb der Grenzwerte!!!!"},
    {"VZ_OUT OO 0", [](auto& v) { v.zones[3].VZ_OUT.text = n(0); },
     "Die Verzögerungszeit Sonne VZ_OUT_OO liegt ausserhalb der Grenzwerte!!!!"},
    {"VZ_IN OM 61", [](auto& v) { v.zones[4].VZ_IN.text = n(61); },
     "Die Verzögerungszeit Sonne VZ_IN_OM liegt ausserhalb der Grenzwerte!!!!"},
    {"VZ_OUT 60 and VZ_IN 1 pass",
     [](auto& v) {
         v.zones[4].VZ_OUT.text = n(60);
         v.zones[4].VZ_IN.text = n(1);
     },
     nullptr},
    {"OUT before IN of the same zone",
     [](auto& v) {
         v.zones[5].VZ_IN.text = n(0);
         v.zones[5].VZ_OUT.text = n(0);
     },
     "Die Verzögerungszeit Sonne VZ_OUT_OU liegt ausserhalb der Grenzwerte!!!!"},
    {"IN of an earlier zone before OUT of a later one",
     [](auto& v) {
         // Delays are checked zone by zone, OUT then IN, and not all OUT before all IN, so zone 2
         // answers before zone 6.
         v.zones[2].VZ_IN.text = n(0);
         v.zones[6].VZ_OUT.text = n(0);
     },
     "Die Verzögerungszeit Sonne VZ_IN_NU liegt ausserhalb der Grenzwerte!!!!"},
    {"wind delay 61", [](auto& v) { v.VZ_Wind = n(61); },
     "Die Verzögerungszeit Wind liegt ausserhalb der Grenzwerte!!!!"},
    {"wind delay 0", [](auto& v) { v.VZ_Wind = n(0); },
     "Die Verzögerungszeit Wind liegt ausserhalb der Grenzwerte!!!!"},
    {"wind delay 60 passes", [](auto& v) { v.VZ_Wind = n(60); }, nullptr},
    {"wind delay 1 passes", [](auto& v) { v.VZ_Wind = n(1); }, nullptr},
    {"two faults: sun NM before wind delay",
     [](auto& v) {
         v.zones[1].SW.text = n(0);
         v.VZ_Wind = n(99);
     },
     "Schwellwert Sonne SW_NM liegt ausserhalb der Grenzwerte!!!!"},
    {"two faults: no row before storm comparison",
     [](auto& v) {
         v.row_active.fill(false);
         v.zones[0].SW_WI.text = n(59);
     },
     "Kein Sensor ist aktiviert!! Fehler!!"},
    {"two faults: storm comparison before sun range",
     [](auto& v) {
         // The comparison runs through the zones before the first range is checked, so zone 9 with
         // 51 against 50 wins over the sun value of zone 0.
         v.zones[0].SW.text = n(0);
         v.zones[9].SW_WI.text = n(51);
     },
     "Der Schwellwert Sturm ist kleiner als der SW WO!! Fehler!!"},
    {"two faults: wind threshold before storm range",
     [](auto& v) {
         v.CB_Sturm = false;
         v.SW_Sturm.text = n(0);
         v.zones[2].SW_WI.text = n(0);
     },
     "Schwellwert Wind SW_WI_NU liegt ausserhalb der Grenzwerte!!!!"},
    {"two faults: storm range before sun delay",
     [](auto& v) {
         // The storm threshold lies at byte 67, ahead of the sun delays from byte 70, and the
         // checks follow that order.
         v.CB_Sturm = false;
         v.SW_Sturm.text = n(0);
         v.zones[0].VZ_OUT.text = n(0);
     },
     "Schwellwert Wind SW_Sturm liegt ausserhalb der Grenzwerte!!!!"},
    // A number too large for 32 bits is out of range and named, not a conversion error.
    {"delay beyond 32 bits", [](auto& v) { v.zones[0].VZ_IN.text = QStringLiteral("99999999999"); },
     "Die Verzögerungszeit Sonne VZ_IN_NO liegt ausserhalb der Grenzwerte!!!!"},
    {"threshold beyond 32 bits",
     [](auto& v) { v.zones[0].SW.text = QStringLiteral("99999999999"); },
     "Schwellwert Sonne SW_NO liegt ausserhalb der Grenzwerte!!!!"},
    {"wind threshold beyond 32 bits in the storm comparison",
     [](auto& v) { v.zones[3].SW_WI.text = QStringLiteral("-99999999999"); },
     "Schwellwert Wind SW_WI_OO liegt ausserhalb der Grenzwerte!!!!"},
    {"storm threshold beyond 32 bits",
     [](auto& v) { v.SW_Sturm.text = QStringLiteral("99999999999"); },
     "Schwellwert Wind SW_Sturm liegt ausserhalb der Grenzwerte!!!!"},
    {"two faults: sun delay before wind delay",
     [](auto& v) {
         v.zones[11].VZ_IN.text = n(0);
         v.VZ_Wind = n(0);
     },
     "Die Verzögerungszeit Sonne VZ_IN_WU liegt ausserhalb der Grenzwerte!!!!"},
};

INSTANTIATE_TEST_SUITE_P(Table, KonfigBuildMessages, ::testing::ValuesIn(message_cases));

TEST(KonfigBuild, EveryZoneNamesItselfInEveryZoneMessage) {
    for (int z = 0; z < kKonfigZones; ++z) {
        const QString xx = row_abbreviation(z);
        struct Case {
            std::function<void(KonfigPageValues&)> change;
            QString message;
        };
        // A wind value of 0 passes the storm comparison, because 50 is not below 0, and so reaches
        // the wind range, while 51 stops at the comparison. The lambdas copy z, so each case
        // carries its own zone number.
        const Case cases[] = {
            {[z](auto& v) { v.zones[z].SW_WI.text = n(51); },
             QStringLiteral("Der Schwellwert Sturm ist kleiner als der SW %1!! Fehler!!").arg(xx)},
            {[z](auto& v) { v.zones[z].SW.text = n(0); },
             QStringLiteral("Schwellwert Sonne SW_%1 liegt ausserhalb der Grenzwerte!!!!").arg(xx)},
            {[z](auto& v) { v.zones[z].SW_WI.text = n(0); },
             QStringLiteral("Schwellwert Wind SW_WI_%1 liegt ausserhalb der Grenzwerte!!!!")
                 .arg(xx)},
            {[z](auto& v) { v.zones[z].VZ_OUT.text = n(0); },
             QStringLiteral(
                 "Die Verzögerungszeit Sonne VZ_OUT_%1 liegt ausserhalb der Grenzwerte!!!!")
                 .arg(xx)},
            {[z](auto& v) { v.zones[z].VZ_IN.text = n(0); },
             QStringLiteral(
                 "Die Verzögerungszeit Sonne VZ_IN_%1 liegt ausserhalb der Grenzwerte!!!!")
                 .arg(xx)},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.message.toStdString());
            KonfigPageValues v = valid_values();
            c.change(v);
            // An empty optional does not equal a string, so a build that passes also fails this
            // test.
            EXPECT_EQ(build(v), c.message);
        }
    }
}

TEST(KonfigBuild, StartUpPageStopsAtTheFirstSunThreshold) {
    // Every box ticked, every threshold and delay "0": 0 is not above 0.
    KonfigPageValues v;
    // An active row is needed to get past the first check. The storm comparison then passes, since
    // 0 is not below 0, which leaves the sun range as the first check to fail.
    v.row_active.fill(true);
    for (auto& zone : v.zones) {
        zone.CB_Sonne = true;
        zone.CB_WI = true;
    }
    v.CB_Sturm = true;
    v.CB_ETNET = true;
    EXPECT_EQ(build(v),
              QStringLiteral("Schwellwert Sonne SW_NO liegt ausserhalb der Grenzwerte!!!!"));
}

struct ConversionCase {
    const char* what;
    std::function<void(KonfigPageValues&)> change;
    const char* text;  // the text the error names
};

class KonfigBuildConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(KonfigBuildConversion, TextThatIsNoNumberEndsTheBuild) {
    KonfigPageValues v = valid_values();
    GetParam().change(v);
    konfig_block_t block{};
    try {
        build_konfig_block(v, block);
        // FAIL records the failure and returns from the test. Reaching it means the build came
        // back normally, with or without a message, where the exception was required.
        FAIL() << "no conversion error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("'%1' ist kein gültiger Integerwert").arg(GetParam().text));
    }
}

// Only text that is no number at all raises this error; a number too large for 32 bits is a range
// error instead, as the message table shows.
const ConversionCase conversion_cases[] = {
    {"empty VZ_Wind", [](auto& v) { v.VZ_Wind.clear(); }, ""},
    {"empty enabled sun threshold", [](auto& v) { v.zones[4].SW.text.clear(); }, ""},
    {"empty disabled wind edit reached by the storm comparison",
     [](auto& v) {
         // Being disabled does not help here: the ticked storm box makes the comparison convert
         // this text as well.
         v.zones[6].SW_WI = {QString(), false};
     },
     ""},
    {"empty storm edit", [](auto& v) { v.SW_Sturm.text.clear(); }, ""},
    {"letters", [](auto& v) { v.zones[0].VZ_OUT.text = QStringLiteral("5a"); }, "5a"},
};

INSTANTIATE_TEST_SUITE_P(Table, KonfigBuildConversion, ::testing::ValuesIn(conversion_cases));

TEST(KonfigBuild, EmptyDisabledEditPassesWithoutStormComparison) {
    KonfigPageValues v = valid_values();
    // The counterpart of the conversion case for zone 6: with the storm box clear, nothing
    // converts the disabled wind text, so an empty string passes.
    v.CB_Sturm = false;
    v.SW_Sturm.enabled = false;
    v.zones[6].SW_WI = {QString(), false};
    v.zones[6].SW = {QString(), false};
    EXPECT_EQ(build(v), std::nullopt);
}

TEST(KonfigBuild, FailedCheckLeavesWhatWasBuiltSoFar) {
    KonfigPageValues v = valid_values();
    // The wind threshold of zone 2 belongs at byte 55 + 2 = 57. The bytes below it are already
    // stored when the range check fails; the rest is 0 and not 77, because the block is cleared
    // before it is filled. A caller must therefore not use the block when a message comes back.
    v.zones[2].SW_WI.text = n(0);
    konfig_block_t block;
    block.fill(77);
    ASSERT_TRUE(build_konfig_block(v, block).has_value());
    const konfig_block_t expected = expected_valid_block();
    for (int i = 0; i <= 56; ++i) EXPECT_EQ(block[i], expected[i]) << i;
    for (int i = 57; i < 96; ++i) EXPECT_EQ(block[i], 0) << i;
}

TEST(KonfigBuild, FailureBeforeClearingLeavesTheBlockUntouched) {
    KonfigPageValues v = valid_values();
    // The check for an active row runs before the clear, so the previous content survives this
    // failure, unlike a failed range check.
    v.row_active.fill(false);
    konfig_block_t block;
    block.fill(77);
    ASSERT_TRUE(build_konfig_block(v, block).has_value());
    for (const auto b : block) EXPECT_EQ(b, 77);
}

}  // namespace
