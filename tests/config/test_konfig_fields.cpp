/*
 * Tests the check that a line of a configuration file passes before its values are used, and the
 * texts that report a fault. A line is held as 96 strings plus the number of fields it really had,
 * so that a missing field can be told from an empty one. The check gives back nothing or one
 * fault, with a field index counted from 0 and a reason; the message then adds file, line and the
 * names of the controls that the field feeds.
 */
#include "config/konfig_fields.h"
#include "config/konfig_layout.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The fields of a saved example file.
std::array<QString, 96> good_fields() {
    std::array<QString, 96> f;
    // Flags, thresholds and delays keep this "5"; the loop then overwrites fields 0 to 38, three
    // for each row.
    f.fill(QStringLiteral("5"));
    for (int r = 0; r < kKonfigRows; ++r) {
        f[3 * r] = QStringLiteral("26");
        f[3 * r + 1] = f[3 * r + 2] = QStringLiteral("0");
    }
    return f;
}

TEST(KonfigFieldControls, NamesTheControlsOfEachField) {
    // A field can feed several controls: the second of a row holds four outputs, a flag field up
    // to eight boxes. The delays alternate between out and in, so zone 11 ends at 70 + 2 * 11 + 1
    // = 93.
    const std::pair<int, const char*> cases[] = {
        {0, "NO_A6"},
        {1, "NO_A5, NO_A4, NO_A3, NO_A2"},
        {2, "NO_A1"},
        {38, "RE_A1"},
        {39, "NO_CB, NM_CB, NU_CB, OO_CB, OM_CB, OU_CB, SO_CB, SM_CB"},
        {40, "SU_CB, WO_CB, WM_CB, WU_CB, RE_CB"},
        {41, "SW_NO"},
        {54, "CB_Sonne_SU, CB_Sonne_WO, CB_Sonne_WM, CB_Sonne_WU"},
        {66, "SW_WI_WU"},
        {67, "SW_Sturm"},
        {69, "CB_WI_SU, CB_WI_WO, CB_WI_WM, CB_WI_WU, CB_Sturm"},
        {70, "VZ_OUT_NO"},
        {93, "VZ_IN_WU"},
        {94, "VZ_Wind"},
        {95, "CB_ETNET"},
    };
    for (const auto& [field, names] : cases) {
        SCOPED_TRACE(field);
        EXPECT_EQ(konfig_field_controls(field), QString::fromUtf8(names));
    }
}

TEST(KonfigFieldCheck, FaultsOfAFileLine) {
    struct Case {
        const char* name;
        int field_count;
        int field;         // -1: the line is good
        const char* text;  // put into field, unless null
        const char* reason;
    };
    // On a short line the fault's index equals the field count, since with 41 fields index 41 is
    // the first one absent; a bad field before that is reported instead. Row codes and flags must
    // convert to a 32-bit integer, thresholds and delays need digits alone. Ranges are not judged
    // here, so "200" passes as a threshold.
    const Case cases[] = {
        {"good", 96, -1, nullptr, ""},
        {"more than 96 fields", 120, -1, nullptr, ""},
        {"empty file", 0, 0, nullptr, "fehlt, die Datei enthält keine Daten"},
        {"41 fields", 41, 41, nullptr, "fehlt, die Zeile hat nur 41 von 96 Feldern"},
        {"95 fields", 95, 95, nullptr, "fehlt, die Zeile hat nur 95 von 96 Feldern"},
        {"letters in a row code", 96, 4, "ab", "'ab' ist kein gültiger Integerwert"},
        {"letters in a threshold", 96, 41, "abc",
         "'abc' ist keine Zahl, das Feld nimmt nur Ziffern"},
        {"blank after a delay", 96, 70, "5 ", "'5 ' ist keine Zahl, das Feld nimmt nur Ziffern"},
        {"sign in the wind delay", 96, 94, "-5", "'-5' ist keine Zahl, das Feld nimmt nur Ziffern"},
        {"beyond 32 bits in a flag", 96, 39, "4294967296",
         "'4294967296' ist kein gültiger Integerwert"},
        {"bad field before the end of a short line", 41, 3, "x",
         "'x' ist kein gültiger Integerwert"},
        // What loads today loads the same.
        {"empty threshold", 96, -1, "", ""},
        {"threshold out of range", 96, -1, "200", ""},
        {"long digits in a threshold", 96, -1, "99999999999", ""},
        {"flag above 255", 96, -1, "300", ""},
        // A huge field is quoted by its first 40 characters only.
        {"huge field in a row code", 96, 4,
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy",
         "'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx…' ist kein gültiger Integerwert"},
        {"huge field in a threshold", 96, 41, "1234567890123456789012345678901234567890z",
         "'1234567890123456789012345678901234567890…' ist keine Zahl, das Feld nimmt nur "
         "Ziffern"},
        {"40 characters are quoted whole", 96, 41, "123456789012345678901234567890123456789z",
         "'123456789012345678901234567890123456789z' ist keine Zahl, das Feld nimmt nur Ziffern"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto fields = good_fields();
        for (int i = std::max(c.field_count, 0); i < 96; ++i) fields[i].clear();
        if (c.text) {
            // The good cases put their text into a threshold, or a flag for "300".
            const int at = c.field >= 0 ? c.field : (QByteArray(c.text) == "300" ? 39 : 42);
            fields[at] = QString::fromUtf8(c.text);
        }
        const auto fault = check_konfig_fields(fields, c.field_count);
        if (c.field < 0) {
            // The streamed part is evaluated only on failure, when there is a fault to read.
            EXPECT_FALSE(fault.has_value()) << fault->field << fault->reason.toStdString();
            continue;
        }
        ASSERT_TRUE(fault.has_value());
        EXPECT_EQ(fault->field, c.field);
        EXPECT_EQ(fault->reason, QString::fromUtf8(c.reason));
    }
}

TEST(KonfigFieldCheck, MessageNamesFileLineFieldAndControls) {
    // The path contains "%1" on purpose: filling in the later values must not replace it. Index 41
    // is shown as "Feld 42", while the line number is taken as given.
    EXPECT_EQ(konfig_load_fault_message(QStringLiteral("/daten/%1 anlage.txt"), 3,
                                        {41, QStringLiteral("'abc' ist keine Zahl")}),
              QStringLiteral("Die Konfiguration wurde nicht geladen, keine Einstellung wurde "
                             "geändert.\nDatei /daten/%1 anlage.txt, Zeile 3, Feld 42 (SW_NO): "
                             "'abc' ist keine Zahl"));
}

}  // namespace
