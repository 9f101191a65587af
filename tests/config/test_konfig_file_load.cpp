// A configuration file onto the model, as the window and zk3ctl both load it.

#include "config/konfig_file_load.h"
#include "config/konfig_model.h"
#include "files/csv_reader.h"
#include "files/string_grid.h"
#include "files/text_file.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A block the checks accept: every row, sun and wind box on, storm 60.
konfig_block_t valid_block() {
    konfig_block_t block{};
    for (int r = 0; r < kKonfigRows; ++r) block[3 * r] = 26;
    // Bit 7 of the first byte is row or zone 0. Thirteen rows need 0xFF and 0xF8, twelve sun zones
    // 0xFF and 0xF0; the wind's second byte is 0xF8 because bit 3 there is the storm box.
    const std::pair<int, int> flags[] = {{39, 0xFF}, {40, 0xF8}, {53, 0xFF}, {54, 0xF0},
                                         {68, 0xFF}, {69, 0xF8}, {95, 0x80}};
    for (const auto& [at, value] : flags) block[static_cast<std::size_t>(at)] = value;
    // Each value lies within its limits, and the wind's 40 stays below the storm's 60, which the
    // checks compare as well.
    for (int z = 0; z < kKonfigZones; ++z) {
        block[41 + z] = 50;
        block[55 + z] = 40;
        block[70 + 2 * z] = 5;
        block[71 + 2 * z] = 10;
    }
    block[67] = 60;
    block[94] = 5;
    return block;
}

QString line_of(const konfig_block_t& block) {
    QStringList fields;
    for (const int b : block) fields << QString::number(b);
    return fields.join(u';');
}

// Writes a line to a file in its own temporary directory and loads it onto a model whose boxes are
// all ticked. The result is either the loaded configuration or the message that says why nothing
// was loaded.
struct Loading {
    QTemporaryDir dir;
    StringGrid grid;
    TCSVReader reader{nullptr};
    KonfigModel model;
    Loading() { model.tick_start_boxes(); }
    std::variant<KonfigFileLoaded, QString> load(const QString& line) {
        const QString path = dir.filePath(QStringLiteral("anlage.txt"));
        create_text_file(path, line);
        return load_konfig_file_onto(model, reader, grid, path);
    }
};

TEST(KonfigFileLoad, TheFileGoesOntoTheModelAndGivesTheBlockSendingBuilds) {
    Loading l;
    konfig_block_t block = valid_block();
    block[53] = 0x7F;  // CB_Sonne_NO off: its threshold and delays are not sent
    block[41] = 77;
    const auto result = l.load(line_of(block));
    // The message is fetched only on failure; std::get would throw while the result holds the
    // other type.
    ASSERT_TRUE(std::holds_alternative<KonfigFileLoaded>(result))
        << std::get<QString>(result).toStdString();
    const KonfigFileLoaded& loaded = std::get<KonfigFileLoaded>(result);
    EXPECT_EQ(loaded.refused, std::nullopt);
    EXPECT_EQ(l.model.edit_text(KonfigEdit::SW, 0), QStringLiteral("77"));
    EXPECT_FALSE(l.model.edit_enabled(KonfigEdit::SW, 0));
    // The edits of a zone whose sun is off are disabled and go out as 0, so 77, 5 and 10 from the
    // file are lost on the way and listed in not_carried, in the order of their bytes.
    konfig_block_t sent = block;
    sent[41] = sent[70] = sent[71] = 0;
    EXPECT_EQ(loaded.block, sent);
    QStringList dropped;
    for (const KonfigDifference& d : loaded.not_carried) dropped << d.control;
    EXPECT_EQ(dropped, (QStringList{"SW_NO", "VZ_OUT_NO", "VZ_IN_NO"}));
    EXPECT_EQ(loaded.line.fields[41], QStringLiteral("77"));
}

TEST(KonfigFileLoad, ABadFieldLeavesTheModelAsItWas) {
    Loading l;
    // Gives the snapshot a typed value that differs from the start state, so that a reset would
    // show too.
    l.model.type_edit(KonfigEdit::SW, 3, QStringLiteral("12"));
    const KonfigModel::Snapshot before = l.model.snapshot();
    QStringList fields = line_of(valid_block()).split(u';');
    // The wind thresholds start at index 55, so index 60 is zone 5, OU, and is reported as field
    // 61.
    fields[60] = QStringLiteral("4x");
    const auto result = l.load(fields.join(u';'));
    ASSERT_TRUE(std::holds_alternative<QString>(result));
    EXPECT_TRUE(std::get<QString>(result).startsWith(
        QStringLiteral("Die Konfiguration wurde nicht geladen, keine Einstellung wurde geändert.\n"
                       "Datei ")));
    EXPECT_TRUE(std::get<QString>(result).endsWith(
        QStringLiteral(", Zeile 1, Feld 61 (SW_WI_OU): '4x' ist keine Zahl, das Feld nimmt nur "
                       "Ziffern")))
        << std::get<QString>(result).toStdString();
    EXPECT_EQ(l.model.snapshot(), before);
}

TEST(KonfigFileLoad, TheChecksRefusalIsGivenWithTheLoadedModel) {
    // Both texts get past the field check but not the checks before sending. The load still counts
    // as done: the model holds the file's values and the refusal is returned beside them, without
    // a list of dropped values.
    const struct {
        const char* name;
        int field;
        const char* text;
        const char* refused;
    } cases[] = {
        {"out of range", 41, "200", "Schwellwert Sonne SW_NO liegt ausserhalb der Grenzwerte!!!!"},
        {"empty wind delay", 94, "", "'' ist kein gültiger Integerwert."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Loading l;
        QStringList fields = line_of(valid_block()).split(u';');
        fields[c.field] = QString::fromUtf8(c.text);
        const auto result = l.load(fields.join(u';'));
        ASSERT_TRUE(std::holds_alternative<KonfigFileLoaded>(result));
        const KonfigFileLoaded& loaded = std::get<KonfigFileLoaded>(result);
        EXPECT_EQ(loaded.refused, QString::fromUtf8(c.refused));
        EXPECT_TRUE(loaded.not_carried.empty());
        EXPECT_EQ(l.model.values().zones[0].SW.text, fields[41]);
    }
}

}  // namespace
