// A configuration file loaded without a window gives the page's values and
// block: the same as the window's page after start-up, and the same refusals.

#include "config/konfig_page.h"
#include "ctl/ctl_options.h"
#include "ctl/konfig_source.h"
#include "files/konfig_file.h"
#include "files/text_file.h"
#include "sim/controller_model.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks that a configuration loaded without a window ends up like one loaded into the window's
// page. One test feeds the same 96 texts to konfig_values_from_fields and to a KonfigPage and
// compares both results through dump; the others go through load_konfig_source, which returns
// either a KonfigSource with the block or a CtlFailure with status and message. texts_of makes the
// decimal texts that a file would hold, so the first test needs no file.
std::array<QString, 96> texts_of(const sim_konfig_t& block) {
    std::array<QString, 96> texts;
    for (std::size_t i = 0; i < 96; ++i) texts[i] = QString::number(block[i]);
    return texts;
}

// Everything values() holds, one line, so that a difference shows where.
QString dump(const KonfigPageValues& v) {
    QStringList out;
    const auto edit = [](const KonfigEditValue& e) {
        // The sign adds whether the field is enabled, so equal texts with different states still
        // differ: 50+ against 50-.
        return e.text + (e.enabled ? QStringLiteral("+") : QStringLiteral("-"));
    };
    for (int r = 0; r < kKonfigRows; ++r) {
        QString row = QStringLiteral("r%1:").arg(r);
        for (const int item : v.outputs[r]) row += QString::number(item);
        // An active row at index 3 with outputs 1, 0, 2 becomes r3:102+.
        out << row + (v.row_active[r] ? u'+' : u'-');
    }
    // Capital S and W stand for ticked boxes, small ones for empty: an enabled SW of 50 with the
    // sun ticked begins 50+S.
    for (const KonfigZoneValues& z : v.zones)
        out << edit(z.SW) + (z.CB_Sonne ? u'S' : u's') + edit(z.VZ_OUT) + edit(z.VZ_IN) +
                   edit(z.SW_WI) + (z.CB_WI ? u'W' : u'w');
    out << edit(v.SW_Sturm) << QString::number(v.CB_Sturm) << v.VZ_Wind
        << QString::number(v.CB_ETNET);
    return out.join(u' ');
}

}  // namespace

TEST(KonfigSource, ValuesAreThoseOfTheWindowsPageAfterStartUp) {
    // Flag words high byte first: rows 39/40, sun 53/54, wind 68/69 (bit 3: storm).
    const struct {
        const char* name;
        // Position and value of seven bytes. The first case sets 39 and 40 to 0xFF and 0xF8, the
        // word 0xFFF8: the upper twelve bits and bit 3. The case "only rain row" keeps just bit 3,
        // 0x0008.
        std::array<std::pair<int, int>, 7> bytes;
    } cases[] = {
        {"all on",
         {{{39, 0xFF}, {40, 0xF8}, {53, 0xFF}, {54, 0xF0}, {68, 0xFF}, {69, 0xF8}, {95, 0x80}}}},
        {"rows off",
         {{{39, 0x0F}, {40, 0x30}, {53, 0xFF}, {54, 0xF0}, {68, 0xFF}, {69, 0xF8}, {95, 0}}}},
        {"sun and wind off",
         {{{39, 0xFF}, {40, 0xF0}, {53, 0xA5}, {54, 0x50}, {68, 0x3C}, {69, 0x80}, {95, 0x80}}}},
        {"mixed",
         {{{39, 0x96}, {40, 0xA8}, {53, 0x5A}, {54, 0xC0}, {68, 0x69}, {69, 0x30}, {95, 0}}}},
        {"only rain row", {{{39, 0}, {40, 0x08}, {53, 0}, {54, 0}, {68, 0}, {69, 0x08}, {95, 0}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim_konfig_t block = ControllerModel::default_konfig();
        for (const auto& [at, value] : c.bytes)
            block[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(value);
        const std::array<QString, 96> texts = texts_of(block);

        KonfigPage page;
        // The boxes are set before the fields are loaded, the order of the window's start-up that
        // the test compares with.
        page.tick_start_boxes();
        page.load_fields(texts);
        EXPECT_EQ(dump(konfig_values_from_fields(texts)), dump(page.values()));
    }
}

TEST(KonfigSource, AFileIsLoadedCheckedAndBuiltAsTheWindowSendsIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("anlage.txt"));
    const sim_konfig_t model = ControllerModel::default_konfig();
    konfig_block_t block{};
    std::copy(model.begin(), model.end(), block.begin());
    save_konfig_file(path, block);

    const auto loaded = load_konfig_source(path);
    // The message is evaluated only when the assertion fails, and then the variant does hold a
    // CtlFailure, so std::get cannot throw on the good path.
    ASSERT_TRUE(std::holds_alternative<KonfigSource>(loaded))
        << std::get<CtlFailure>(loaded).message.toStdString();
    EXPECT_EQ(std::get<KonfigSource>(loaded).block, block);
}

TEST(KonfigSource, BadFilesAreRefusedWithTheWindowsMessages) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&](const char* name, const QString& line) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        create_text_file(path, line);
        return path;
    };
    const auto fields = [](const sim_konfig_t& block, int count) {
        QStringList out;
        for (int i = 0; i < count; ++i) out << QString::number(block[static_cast<std::size_t>(i)]);
        return out.join(u';');
    };
    sim_konfig_t no_rows = ControllerModel::default_konfig();
    // Both bytes of the row flags at 0: no row is active, which the loader refuses.
    no_rows[39] = 0;
    no_rows[40] = 0;
    sim_konfig_t hot = ControllerModel::default_konfig();
    // Fits in a byte but lies beyond the limit for SW_NO.
    hot[41] = 200;
    const sim_konfig_t good = ControllerModel::default_konfig();
    QStringList lettered = fields(good, 96).split(u';');
    // Index 3 is field 4 in the message, which counts from 1.
    lettered[3] = QStringLiteral("abc");

    // One field short: 95 are there, so the message names field 96, the first one missing. Written
    // ahead of the table because the path is part of the expected text as well.
    const QString short_path = write("kurz.txt", fields(good, 95));
    const struct {
        QString path;
        QString message;
    } cases[] = {
        {dir.filePath(QStringLiteral("fehlt.txt")),
         dir.filePath(QStringLiteral("fehlt.txt")) + QStringLiteral(": Datei nicht gefunden.")},
        {short_path, QStringLiteral("Die Konfiguration wurde nicht geladen, keine Einstellung "
                                    "wurde geändert.\nDatei ") +
                         short_path + QStringLiteral(", Zeile 1, Feld 96")},
        {write("buchstaben.txt", lettered.join(u';')),
         QStringLiteral("Feld 4 (NM_A6): 'abc' ist kein gültiger Integerwert")},
        {write("keine_zeile.txt", fields(no_rows, 96)),
         QStringLiteral(": Kein Sensor ist aktiviert!! Fehler!!")},
        {write("zu_hell.txt", fields(hot, 96)),
         QStringLiteral(": Schwellwert Sonne SW_NO liegt ausserhalb der Grenzwerte!!!!")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto loaded = load_konfig_source(c.path);
        ASSERT_TRUE(std::holds_alternative<CtlFailure>(loaded));
        const CtlFailure& failure = std::get<CtlFailure>(loaded);
        EXPECT_EQ(failure.exit_code, ctl_exit::kFile);
        EXPECT_TRUE(failure.message.contains(c.message)) << failure.message.toStdString();
    }
}
