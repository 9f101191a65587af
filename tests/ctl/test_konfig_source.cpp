// A configuration file loaded without a window gives the block the window
// sends, and the window's refusals with zk3ctl's exit status.

#include "ctl/ctl_options.h"
#include "ctl/konfig_source.h"
#include "files/konfig_file.h"
#include "files/text_file.h"
#include "sim/controller_model.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Checks load_konfig_source, which turns the path of a configuration file into either a
// KonfigSource with the block to send or a CtlFailure with message and exit status. The first test
// writes the model's default block with save_konfig_file and expects the same block back. The
// second spoils one thing in each file and expects the matching refusal. The files are
// semicolon-separated lines of 96 numbers, and an index in the block is one less than the field
// number in a message.
TEST(KonfigSource, AFileIsLoadedCheckedAndBuiltAsTheWindowSendsIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("anlage.txt"));
    const sim_konfig_t model = ControllerModel::default_konfig();
    konfig_block_t block{};
    std::copy(model.begin(), model.end(), block.begin());
    save_konfig_file(path, block);

    const auto loaded = load_konfig_source(path);
    // The streamed text is evaluated only when the assertion fails. On success std::get would
    // throw, since the variant then holds no CtlFailure.
    ASSERT_TRUE(std::holds_alternative<KonfigSource>(loaded))
        << std::get<CtlFailure>(loaded).message.toStdString();
    EXPECT_EQ(std::get<KonfigSource>(loaded).block, block);
}

TEST(KonfigSource, BadFilesAreRefusedWithTheWindowsMessages) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Returns the path it wrote to, so a case can create its file right inside the table.
    const auto write = [&](const char* name, const QString& line) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        create_text_file(path, line);
        return path;
    };
    // Joins the first count values; 95 instead of 96 gives a line that is one field short.
    const auto fields = [](const sim_konfig_t& block, int count) {
        QStringList out;
        for (int i = 0; i < count; ++i) out << QString::number(block[static_cast<std::size_t>(i)]);
        return out.join(u';');
    };
    sim_konfig_t no_rows = ControllerModel::default_konfig();
    // With both of these values at zero no sensor is enabled, which the loader refuses although
    // each field is a valid number.
    no_rows[39] = 0;
    no_rows[40] = 0;
    sim_konfig_t hot = ControllerModel::default_konfig();
    // Index 41 is SW_NO, and 200 is beyond its limit. The number parses, so this reaches the range
    // check.
    hot[41] = 200;
    const sim_konfig_t good = ControllerModel::default_konfig();
    QStringList lettered = fields(good, 96).split(u';');
    // Index 3 is reported as "Feld 4", since messages count fields from 1.
    lettered[3] = QStringLiteral("abc");

    // Kept in a variable because the expected message contains the path. With 95 values the first
    // one missing is field 96, and that is the field named.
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
        // Some cases give just the telling part of the message, so it is searched for and not
        // compared whole.
        EXPECT_TRUE(failure.message.contains(c.message)) << failure.message.toStdString();
    }
}
