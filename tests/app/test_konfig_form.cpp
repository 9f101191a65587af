// The configuration page in the window: sending, reading back, files.

#include "config/konfig_check.h"
#include "config/ui/konfig_page.h"
#include "diag/ui/reception_page.h"
#include "files/text_file.h"
#include "form_fixture.h"
#include "support/not_carried.h"
#include "support/special_files.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>

#include <functional>

namespace {

const QString kGeladen = QStringLiteral("Daten erfolgreich geladen!");

// Every zone in use with valid numbers, and a few outputs that differ from "-".
void fill_valid_page(KonfigPage& p) {
    // The numbers differ from zone to zone, so a value that lands in the wrong zone shows up: zone
    // 0 gets 10, 1, 60 and 20, zone 11 gets 21, 12, 49 and 31.
    for (int z = 0; z < 12; ++z) {
        p.SW_xx[z]->setText(QString::number(10 + z));
        p.VZ_OUT_xx[z]->setText(QString::number(1 + z));
        p.VZ_IN_xx[z]->setText(QString::number(60 - z));
        p.SW_WI_xx[z]->setText(QString::number(20 + z));
    }
    p.SW_Sturm->setText("50");
    p.VZ_Wind->setText("7");
    p.xx_A[0][0]->setCurrentIndex(0);
    p.xx_A[4][3]->setCurrentIndex(3);
    p.xx_A[12][5]->setCurrentIndex(1);
}

// A snapshot of what the user can see and change on the page. Two snapshots are equal when
// selections, ticks, texts and enabled states all match, which lets a test claim that nothing on
// the page changed.
struct PageState {
    std::vector<int> combos;
    std::vector<bool> checks;
    std::vector<bool> enabled;
    QStringList texts;
    bool operator==(const PageState&) const = default;
};

// Values are stored without names, in the order findChildren returns the controls. Snapshots can
// therefore be compared between two windows too, as long as both build the page in the same order.
PageState page_state(const KonfigPage& p) {
    PageState s;
    for (auto* c : p.findChildren<QComboBox*>()) {
        s.combos.push_back(c->currentIndex());
        s.enabled.push_back(c->isEnabled());
    }
    for (auto* c : p.findChildren<QCheckBox*>()) {
        s.checks.push_back(c->isChecked());
        s.enabled.push_back(c->isEnabled());
    }
    for (auto* e : p.findChildren<QLineEdit*>()) {
        // An editable combo box has a line edit of its own as a child. It is skipped here, since
        // the combo box is already recorded by its index.
        if (e->parent() && qobject_cast<QComboBox*>(e->parent())) continue;
        s.texts << e->text();
        s.enabled.push_back(e->isEnabled());
    }
    return s;
}

TEST_F(FormTest, StartUpTicksEveryBoxAndEnablesEveryControl) {
    start();
    EXPECT_FALSE(peer(form).konfig_page()->CB_Pruefen->isChecked());  // an option, off at start
    for (auto* box : peer(form).konfig_page()->findChildren<QCheckBox*>()) {
        if (box == peer(form).konfig_page()->CB_Pruefen) continue;
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
        EXPECT_TRUE(box->isEnabled()) << box->objectName().toStdString();
    }
    for (auto* w : peer(form).konfig_page()->findChildren<QLineEdit*>())
        EXPECT_TRUE(w->isEnabled());
}

// The start-up page has 0 as the threshold of NO, which is out of range. The check stops at this
// first fault, so one box appears although other thresholds may be just as wrong.
TEST_F(ConnectedFormTest, FirstSendAfterStartUpStopsAtTheSunThresholdOfNO) {
    peer(form).konfig_page()->bt_konfig_senden->click();
    EXPECT_EQ(dialogs.messages(),
              std::vector<QString>{"Schwellwert Sonne SW_NO liegt ausserhalb der Grenzwerte!!!!"});
    EXPECT_TRUE(device->from_pc.empty());
    EXPECT_TRUE(senden().isEmpty());
}

TEST_F(ConnectedFormTest, AnEmptyEditShowsTheConversionErrorAndSendsNothing) {
    fill_valid_page(*peer(form).konfig_page());
    // The rest of the page is valid, so the empty edit alone stops the send. It fails on
    // conversion to a number, which is reported as an error, not as a message about limits.
    peer(form).konfig_page()->VZ_Wind->setText("");
    peer(form).konfig_page()->bt_konfig_senden->click();
    EXPECT_EQ(dialogs.errors(), std::vector<QString>{"'' ist kein gültiger Integerwert."});
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_TRUE(device->from_pc.empty());
    EXPECT_TRUE(senden().isEmpty());
}

TEST_F(ConnectedFormTest, ASuccessfulSendWritesOneFrameAndOneLine) {
    fill_valid_page(*peer(form).konfig_page());
    peer(form).konfig_page()->bt_konfig_senden->click();
    EXPECT_TRUE(dialogs.shown.empty());
    // Three leading bytes (0xA5, the type 0x96 and the length 96), 96 bytes of payload and two
    // closing bytes make 101.
    ASSERT_EQ(device->from_pc.size(), 101u);
    EXPECT_EQ(device->from_pc[0], 0xA5);
    EXPECT_EQ(device->from_pc[1], 0x96);
    EXPECT_EQ(device->from_pc[2], 96);
    std::vector<std::uint8_t> payload(device->from_pc.begin() + 3, device->from_pc.begin() + 99);
    // Building the frame again from its payload also checks the two closing bytes, which the
    // assertions above leave out.
    EXPECT_EQ(make_frame(0x96, payload), device->from_pc);
    for (int i = 0; i < 96; ++i) EXPECT_EQ(payload[i], peer(form).konfig_block()[i]) << i;
    EXPECT_EQ(senden(), QStringList({"Sende Konfiguration an ZK3"}));
    run(2);
    EXPECT_EQ(empfang(), QStringList({"ACK-Telegramm empfangen."}));
    // The simulator stores what it received, so this compares the far end of the line with the
    // payload, not just the bytes written.
    for (int i = 0; i < 96; ++i) EXPECT_EQ(model.konfig()[i], payload[i]) << i;
}

TEST_F(ConnectedFormTest, APageSentAndReadBackComesBackAsItWas) {
    KonfigPage& p = *peer(form).konfig_page();
    fill_valid_page(p);
    p.CB_Sonne_xx[3]->setChecked(false);  // OO: sun off, its edits are not sent
    p.xx_CB[7]->setChecked(false);        // SM: row off
    p.CB_ETNET->setChecked(false);
    peer(form).konfig_page()->bt_konfig_senden->click();
    run(2);
    // Taken after the send and its acknowledgement, with the three boxes already unticked, so it
    // also records which edits those boxes disable.
    PageState sent = page_state(p);

    // Change the page, then ask the controller for what it holds.
    p.xx_A[0][0]->setCurrentIndex(2);
    // The page has to differ from what was sent before the read-back, or a read-back that fills
    // nothing would pass as well.
    p.SW_xx[0]->setText("99");
    p.CB_Sonne_xx[3]->setChecked(true);
    p.xx_CB[7]->setChecked(true);
    peer(form).konfig_page()->bt_get_KonfigZK3->click();
    EXPECT_EQ(senden().last(), "Sende Get Konfig ZK3");
    run(2);

    EXPECT_EQ(empfang(),
              QStringList({"ACK-Telegramm empfangen.", "tele_send_konfig_ZK3 empfangen "}));
    EXPECT_EQ(dialogs.messages(), std::vector<QString>{kGeladen});
    // Fields that were disabled (zone OO's sun, the whole row SM) were sent
    // as 0 and come back as "0"; the rest comes back as it was.
    for (auto* e : {p.SW_xx[3], p.VZ_OUT_xx[3], p.VZ_IN_xx[3], p.SW_xx[7], p.VZ_OUT_xx[7],
                    p.VZ_IN_xx[7], p.SW_WI_xx[7]}) {
        EXPECT_EQ(e->text(), "0") << e->objectName().toStdString();
    }
    // The zeros are replaced by the numbers fill_valid_page had typed, so that the whole page can
    // be compared with the snapshot. Zone 3 gets 13, 4 and 57 again, zone 7 gets 17, 8 and 53.
    for (int z : {3, 7}) {
        p.SW_xx[z]->setText(QString::number(10 + z));
        p.VZ_OUT_xx[z]->setText(QString::number(1 + z));
        p.VZ_IN_xx[z]->setText(QString::number(60 - z));
    }
    // Row SM also lost its wind threshold, 20 + 7. Zone OO had just its sun switched off, so its
    // wind threshold came back unchanged and needs no repair.
    p.SW_WI_xx[7]->setText("27");
    EXPECT_EQ(page_state(p), sent);
    // The code has the bytes of a row in reverse order: it ends in 1A, which is the 26 that begins
    // a row in the file, and starts with 03 for the output set to "+".
    EXPECT_EQ(peer(form).sensor_codes()[0], "03001A");
}

TEST_F(ConnectedFormTest, ReadBackWhileTheReceptionTestRunsShowsNoBox) {
    QTemporaryDir dir;
    // This names the file of the reception test, which asks for it when started. The test then
    // fetches the configuration itself, without a click on the read-back button.
    dialogs.answers.push_back(dir.filePath("empfang.csv"));
    peer(form).reception_page()->reception_test_button->click();
    run(2);
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(empfang(), QStringList({"tele_send_konfig_ZK3 empfangen "}));
    // The row code is written as six upper-case hexadecimal digits with leading zeros, so the
    // expected text is padded in the same way before the comparison.
    EXPECT_EQ(peer(form).sensor_codes()[12],
              QString("%1").arg(model.row_code(12), 6, 16, QChar('0')).toUpper());
}

// --- Files ---

class KonfigFileTest : public FormTest {
  protected:
    // A new directory for the test, removed with the fixture. It starts empty, so a test can prove
    // that nothing was written by finding it still empty.
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

// The file that fill_example_page has to produce: one line of 96 fields. In order they are 13 rows
// of three bytes, two bytes of row boxes, 12 sun thresholds, two bytes of sun boxes, 12 wind
// thresholds and the storm threshold, two bytes of wind and storm boxes, 12 pairs of delays, the
// wind delay and the ETNET byte.
QByteArray example_file() {
    QStringList f;
    for (int r = 0; r < 13; ++r)
        f << "26"
          << "0"
          << "0";
    f << "255"
      << "248";
    for (int z = 0; z < 12; ++z) f << "50";
    // Boxes fill their bytes from the highest bit down: 12 sun boxes give 255 for the first eight
    // and 240 for the other four. Where there are 13 boxes, as for the rows, the second byte is
    // 248.
    f << "255"
      << "240";
    for (int z = 0; z < 12; ++z) f << "40";
    f << "50"
      << "255"
      << "248";
    for (int z = 0; z < 12; ++z)
        f << "5"
          << "10";
    f << "5"
      << "128";
    return f.join(';').toLatin1() + "\r\n";
}

TEST_F(KonfigFileTest, SavesTheExampleByteForByteAndLoadsItBack) {
    start();
    fill_example_page(*peer(form).konfig_page());
    // The scripted dialog returns this as the chosen name when the save button asks for one.
    dialogs.answers.push_back(path("anlage.txt"));
    peer(form).konfig_page()->Button_SP_KONFIG->click();
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].default_ext, "txt");
    EXPECT_EQ(dialogs.asked[0].filter, "Text - Dateien (*.txt)");
    EXPECT_EQ(dialogs.messages(), std::vector<QString>{"Es wurde erfolgreich in " +
                                                       path("anlage.txt") + " gespeichert!"});
    const QByteArray bytes = read_file_bytes(path("anlage.txt"));
    EXPECT_EQ(bytes, example_file());
    // The 96 fields have 160 characters, the 95 semicolons and the two bytes of the line end bring
    // them to 257.
    EXPECT_EQ(bytes.size(), 257);

    // A second save to the same name writes a numbered sibling.
    dialogs.answers.push_back(path("anlage.txt"));
    peer(form).konfig_page()->Button_SP_KONFIG->click();
    EXPECT_EQ(dialogs.messages().back(),
              "Es wurde erfolgreich in " + path("anlage(1).txt") + " gespeichert!");
    EXPECT_EQ(read_file_bytes(path("anlage(1).txt")), example_file());

    // Loaded on a freshly started page, the file gives back the same page.
    const PageState saved = page_state(*peer(form).konfig_page());
    // Starting again gives a page in its start-up state, so a match with the saved snapshot can
    // come from the file alone.
    start();
    dialogs.shown.clear();
    dialogs.answers.push_back(path("anlage.txt"));
    peer(form).konfig_page()->Button_LADE_KONFIG->click();
    EXPECT_EQ(dialogs.messages(), std::vector<QString>{kGeladen});
    EXPECT_EQ(page_state(*peer(form).konfig_page()), saved);
    // Loading a file is no traffic with the controller, so both panes stay empty.
    EXPECT_TRUE(empfang().isEmpty());
    EXPECT_TRUE(senden().isEmpty());
}

// A row switched off with its values kept and a bit without a control: the
// page loads as ever, and what sending will not carry is told without a box.
TEST_F(KonfigFileTest, LoadingTellsWhatSendingWillNotCarry) {
    QByteArray file = example_file();
    // This text occurs once, where the last row meets the box bytes. 127 clears the highest bit
    // and switches row NO off, 249 sets the lowest bit, which has no control, and 77 is the
    // threshold that row NO keeps although it is off.
    file.replace("26;0;0;255;248;50;", "26;0;0;127;249;77;");
    // Guards the replacement: if the example ever changed so that the text no longer occurs, the
    // file would stay as it was and the test would check nothing.
    ASSERT_NE(file, example_file());
    write_file_bytes(path("f.txt"), file);
    start();
    auto* bar = form->findChild<QStatusBar*>(QStringLiteral("LinkStatus"));
    ASSERT_NE(bar, nullptr);
    dialogs.answers.push_back(path("f.txt"));
    peer(form).konfig_page()->Button_LADE_KONFIG->click();
    EXPECT_EQ(dialogs.messages(), std::vector<QString>{kGeladen});
    EXPECT_EQ(peer(form).konfig_page()->SW_xx[0]->text(), "77");
    const QStringList list = not_carried_example_lines();
    EXPECT_EQ(empfang(), list);
    // The status bar shows the same list on one line: the heading, a space, then the remaining
    // lines joined by semicolons.
    EXPECT_EQ(bar->currentMessage(), list[0] + " " + list.mid(1).join("; "));

    // A file the block carries whole says nothing more.
    write_file_bytes(path("g.txt"), example_file());
    start();
    dialogs.answers.push_back(path("g.txt"));
    peer(form).konfig_page()->Button_LADE_KONFIG->click();
    EXPECT_TRUE(empfang().isEmpty());
}

TEST_F(KonfigFileTest, CancelledDialogsAndFailedChecksWriteNothing) {
    start();
    peer(form).konfig_page()->Button_SP_KONFIG->click();  // start-up page: SW_NO is 0
    EXPECT_EQ(dialogs.messages(),
              std::vector<QString>{"Schwellwert Sonne SW_NO liegt ausserhalb der Grenzwerte!!!!"});
    // The page is checked before a name is asked for, so a page that fails the check does not
    // bring up the file dialog.
    EXPECT_TRUE(dialogs.asked.empty());

    fill_example_page(*peer(form).konfig_page());
    // An empty optional stands for a cancelled dialog. Saving and loading have messages of their
    // own for it, and both are messages, not errors.
    dialogs.answers.push_back(std::nullopt);
    peer(form).konfig_page()->Button_SP_KONFIG->click();
    EXPECT_EQ(dialogs.messages().back(), "Das Speichern wurde abgebrochen!!");
    dialogs.answers.push_back(std::nullopt);
    peer(form).konfig_page()->Button_LADE_KONFIG->click();
    EXPECT_EQ(dialogs.messages().back(), "Das Laden wurde abgebrochen!!");
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// A name with bytes that are no text comes from the dialog with U+FFFD in
// their place: it is refused, never written or read under that other name.
TEST_F(KonfigFileTest, ANameThatIsNoTextIsRefusedNotChanged) {
    start();
    fill_example_page(*peer(form).konfig_page());
    const QString shown = path("bad") + QChar(QChar::ReplacementCharacter) + "name.txt";
    const QString refusal = QStringLiteral(
                                "Der Name „%1“ ist kein gültiger Text in der Kodierung "
                                "des Systems; unter ihm wird nichts gelesen oder "
                                "geschrieben.")
                                .arg(shown);
    // The same name goes through saving and then loading. Both have to refuse it with the same
    // error, and the empty directory below proves that saving created no file under the altered
    // name.
    dialogs.answers.push_back(shown);
    peer(form).konfig_page()->Button_SP_KONFIG->click();
    dialogs.answers.push_back(shown);
    peer(form).konfig_page()->Button_LADE_KONFIG->click();
    EXPECT_EQ(dialogs.errors(), (std::vector<QString>{refusal, refusal}));
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(KonfigFileTest, AllNinetyNineNumberedNamesTakenWritesNothing) {
    start();
    fill_example_page(*peer(form).konfig_page());
    // The plain name and the numbers 1 to 99 make 100 files, which uses up the range that saving
    // searches.
    QStringList taken{path("anlage.txt")};
    for (int k = 1; k <= 99; ++k) taken << path("anlage(%1).txt").arg(k);
    for (const QString& name : taken) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The chosen name already carries a number. If saving appended a second one, anlage(7)(1).txt
    // would be free and would be written, so the count of 100 below shows that numbering starts
    // from the plain name.
    dialogs.answers.push_back(path("anlage(7).txt"));
    peer(form).konfig_page()->Button_SP_KONFIG->click();
    EXPECT_EQ(dialogs.messages(),
              std::vector<QString>{"Es konnte kein freier Dateiname gefunden werden, die "
                                   "Konfiguration wurde nicht gespeichert!! Bitte einen anderen "
                                   "Namen wählen."});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 100);
    // The files were created empty. A size other than 0 would mean that saving had overwritten one
    // of them.
    for (const QString& name : taken) EXPECT_EQ(QFileInfo(name).size(), 0);
}

TEST_F(KonfigFileTest, FilesThatCannotBeWrittenOrReadAreReported) {
    start();
    fill_example_page(*peer(form).konfig_page());
    // The folder is missing here, not just the file, which gives an error about the path. Loading
    // a missing file from an existing folder gives the other text below.
    dialogs.answers.push_back(path("fehlt/anlage.txt"));
    peer(form).konfig_page()->Button_SP_KONFIG->click();
    EXPECT_EQ(dialogs.errors(), std::vector<QString>{"Pfad nicht gefunden."});
    EXPECT_TRUE(dialogs.messages().empty());

    dialogs.answers.push_back(path("gibtsnicht.txt"));
    const PageState before = page_state(*peer(form).konfig_page());
    peer(form).konfig_page()->Button_LADE_KONFIG->click();
    EXPECT_EQ(dialogs.errors().back(), "Datei nicht gefunden.");
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(page_state(*peer(form).konfig_page()), before);
}

// Builds the full error text from the file and the place of the fault, so the cases below state
// just the place. The first sentence promises that no setting changed, which the tests check with
// a snapshot.
QString load_fault(const QString& file, const QString& where) {
    return QStringLiteral(
               "Die Konfiguration wurde nicht geladen, keine Einstellung wurde "
               "geändert.\nDatei ") +
           file + QStringLiteral(", ") + where + u'.';
}

// Replaces one field of the example. The index counts from 0 while the messages count from 1, so
// with_field(41, "abc") is reported as field 42. The line end is taken off before splitting, or it
// would become part of the last field.
QByteArray with_field(int field, const QByteArray& text) {
    QList<QByteArray> fields = example_file().trimmed().split(';');
    fields[field] = text;
    return fields.join(';') + "\r\n";
}

// The whole file is checked before any control changes. A file that failed
// at a field used to leave every control before that field changed.
TEST_F(KonfigFileTest, AFaultyFileChangesNoControlAndNamesLineAndField) {
    const QByteArray line = example_file();
    qsizetype cut = 0;
    // After 41 rounds cut points just past the 41st semicolon, at the start of field 42. The first
    // cut - 1 characters are therefore 41 complete fields without a semicolon at the end.
    for (int i = 0; i < 41; ++i) cut = line.indexOf(';', cut) + 1;
    struct Case {
        const char* name;
        QByteArray content;
        const char* where;
    } cases[] = {
        {"leer.txt", "", "Zeile 1, Feld 1 (NO_A6): fehlt, die Datei enthält keine Daten"},
        {"blank.txt", "  \r\n\t\r\n",
         "Zeile 1, Feld 1 (NO_A6): fehlt, die Datei enthält keine Daten"},
        {"41.txt", line.left(cut - 1).replace("255;248", "127;248") + "\r\n",
         "Zeile 1, Feld 42 (SW_NO): fehlt, die Zeile hat nur 41 von 96 Feldern"},
        {"zeilencode.txt", "\r\n" + with_field(4, "ab"),
         "Zeile 2, Feld 5 (NM_A5, NM_A4, NM_A3, NM_A2): 'ab' ist kein gültiger Integerwert"},
        {"schwelle.txt", with_field(41, "abc"),
         "Zeile 1, Feld 42 (SW_NO): 'abc' ist keine Zahl, das Feld nimmt nur Ziffern"},
        {"32bit.txt", with_field(39, "4294967296"),
         "Zeile 1, Feld 40 (NO_CB, NM_CB, NU_CB, OO_CB, OM_CB, OU_CB, SO_CB, SM_CB): "
         "'4294967296' ist kein gültiger Integerwert"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        fill_valid_page(*peer(form).konfig_page());
        // One sun box is off, so the page has disabled edits too, and a load that enables them
        // again is noticed.
        peer(form).konfig_page()->CB_Sonne_xx[2]->setChecked(false);
        const PageState before = page_state(*peer(form).konfig_page());
        // The error list is compared as a whole, so boxes of the previous case have to go first.
        dialogs.shown.clear();
        QFile f(path(c.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        dialogs.answers.push_back(path(c.name));
        peer(form).konfig_page()->Button_LADE_KONFIG->click();
        EXPECT_EQ(dialogs.errors(), std::vector<QString>{load_fault(path(c.name), c.where)});
        EXPECT_TRUE(dialogs.messages().empty());
        EXPECT_EQ(page_state(*peer(form).konfig_page()), before);
    }
}

TEST_F(KonfigFileTest, AnEmptyFileAfterAGoodOneChangesNoControl) {
    start();
    QFile good(path("gut.txt"));
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    // The replacement applies to all 13 rows, so the good file leaves a page that differs from the
    // start-up page.
    good.write(QByteArray(example_file()).replace("26;0;0;", "90;0;0;"));
    good.close();
    QFile empty(path("leer.txt"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    dialogs.answers.push_back(path("gut.txt"));
    peer(form).konfig_page()->Button_LADE_KONFIG->click();
    // A change made by hand after the good load. If the empty file led to the fields of the
    // previous load being applied again, this output would go back to the file's value.
    peer(form).konfig_page()->xx_A[0][5]->setCurrentIndex(2);
    const PageState before = page_state(*peer(form).konfig_page());

    dialogs.answers.push_back(path("leer.txt"));
    peer(form).konfig_page()->Button_LADE_KONFIG->click();
    EXPECT_EQ(
        dialogs.errors(),
        std::vector<QString>{load_fault(
            path("leer.txt"), "Zeile 1, Feld 1 (NO_A6): fehlt, die Datei enthält keine Daten")});
    EXPECT_EQ(page_state(*peer(form).konfig_page()), before);
}

// Files no configuration can be: refused with a message naming them, before
// they are read, the page as it was and nothing blocking.
TEST_F(KonfigFileTest, AHugeFileOrAFifoIsRefusedUnreadAndTheHugeFieldQuotedShort) {
    start();
    fill_valid_page(*peer(form).konfig_page());
    const PageState before = page_state(*peer(form).konfig_page());
    QFile huge(path("gross.txt"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // Resizing gives the file its length without writing 100 MiB of data. It is over the limit of
    // 1 MiB, so the size alone has to be enough for the refusal.
    ASSERT_TRUE(huge.resize(100 * 1024 * 1024));
    huge.close();
    QFile field(path("feld.txt"));
    ASSERT_TRUE(field.open(QIODevice::WriteOnly));
    // At 500 KiB this file is under the limit and does get read, so it fails at its first field.
    // The message quotes 40 characters and an ellipsis in place of the whole field.
    field.write(QByteArray(500 * 1024, 'x') + "\r\n");
    field.close();
    struct Case {
        QString file;
        QString error;
    };
    std::vector<Case> cases = {
        {path("gross.txt"), "Zu groß für eine Konfigurationsdatei (mehr als 1 MiB): " +
                                QDir::toNativeSeparators(path("gross.txt")) + "."},
        {path("feld.txt"),
         load_fault(path("feld.txt"), "Zeile 1, Feld 1 (NO_A6): '" + QString(40, u'x') +
                                          "…' ist kein gültiger Integerwert")},
    };
    // The case is added where a FIFO could be created. Opening one for reading normally blocks
    // until a writer appears, and there is none here, so a load that opened it would hang the
    // test.
    if (make_fifo(path("fifo.txt")))
        cases.push_back({path("fifo.txt"), "Keine gewöhnliche Datei: " + path("fifo.txt") + "."});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        dialogs.shown.clear();
        dialogs.answers.push_back(c.file);
        peer(form).konfig_page()->Button_LADE_KONFIG->click();
        EXPECT_EQ(dialogs.errors(), std::vector<QString>{c.error});
        EXPECT_EQ(page_state(*peer(form).konfig_page()), before);
    }
}

TEST_F(KonfigFileTest, LoadReadsTheFirstNonEmptyLineOnly) {
    start();
    QFile f(path("zeilen.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray second = example_file();
    // Makes the two data lines tell themselves apart: the first threshold is 50 in the first one
    // and 51 in the second.
    second.replace("50;50", "51;50");
    // Two empty lines come first and have to be skipped. The quotes around 90 and the spaces
    // before 85 have to be ignored when the fields are read.
    f.write("\r\n\r\n" + example_file().replace("26;0;0", "\"90\";  85;1") + second);
    f.close();
    dialogs.answers.push_back(path("zeilen.txt"));
    peer(form).konfig_page()->Button_LADE_KONFIG->click();
    EXPECT_EQ(dialogs.messages(), std::vector<QString>{kGeladen});
    // The third field of the row, here 1, holds output A1, and 1 stands for "u".
    EXPECT_EQ(peer(form).konfig_page()->xx_A[0][0]->currentText(), "u");
    EXPECT_EQ(peer(form).konfig_page()->SW_xx[0]->text(), "50");
}

// --- Comparing with the controller and checking after sending ---

class KonfigCheckFormTest : public ConnectedFormTest {
  protected:
    KonfigPage& page() { return *peer(form).konfig_page(); }
    // The example page sent and stored by the controller.
    void send_example() {
        // Afterwards page and controller hold the same block. Boxes, sent bytes and both panes are
        // cleared, so a test sees just what it causes itself.
        fill_example_page(page());
        page().bt_konfig_senden->click();
        run(2);
        dialogs.shown.clear();
        device->from_pc.clear();
        peer(form).MemoEmpfang()->clear();
        peer(form).MemoSenden()->clear();
    }
    // The control names of the latest comparison, in the order of the list. A comparison must have
    // shown a list before this is called, since back() on an empty list is undefined.
    QStringList shown_controls() const {
        QStringList out;
        for (const auto& d : dialogs.difference_lists.back()) out << d.control;
        return out;
    }
};

TEST_F(KonfigCheckFormTest, ComparingWithNoDifferenceChangesNothing) {
    send_example();
    const PageState before = page_state(page());
    page().bt_vergleich->click();
    // The comparison sends the same request as the read-back button; what differs is the use made
    // of the answer.
    EXPECT_EQ(senden(), QStringList({"Sende Get Konfig ZK3"}));
    run(2);
    EXPECT_EQ(dialogs.shown, (std::vector<ScriptedDialogs::Shown>{
                                 {ScriptedDialogs::Kind::Differences, "Keine Unterschiede."}}));
    EXPECT_EQ(empfang(), QStringList({"tele_send_konfig_ZK3 empfangen "}));
    EXPECT_EQ(page_state(page()), before);
    // Reading back fills these codes. They stay empty here, so the answer to a comparison does not
    // pass through the loading of the page.
    for (const QString& code : peer(form).sensor_codes()) EXPECT_TRUE(code.isEmpty());
}

// "Übertragen…" in the comparison sends as "Konfig an ZK3 übertragen" does,
// checks first: a value refused meanwhile sends nothing.
TEST_F(KonfigCheckFormTest, TransferFromTheComparisonIsTheSendWithItsChecks) {
    // Looks for the start of a configuration frame anywhere in the bytes sent, because the request
    // of the comparison comes before it in the same stream.
    const auto sent_konfig = [this] {
        const auto& bytes = device->from_pc;
        for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
            if (bytes[i] == 0xA5 && bytes[i + 1] == 0x96) return true;
        return false;
    };
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused meanwhile" : "as compared");
        send_example();
        // send_example has put 50 into the controller, also in the second round, so 60 gives one
        // difference and the comparison has something to transfer.
        page().SW_xx[0]->setText("60");
        dialogs.sends.push_back(true);
        // Runs while the list of differences is open. Emptying the edit at that point shows that
        // the transfer reads and checks the page afresh and does not send the block it had
        // compared.
        dialogs.while_open = [this, refused] {
            if (refused) page().SW_xx[0]->setText("");
        };
        page().bt_vergleich->click();
        run(2);
        // Removed before the next round, whose send_example must not run with the old hook in
        // place.
        dialogs.while_open = nullptr;
        ASSERT_EQ(dialogs.difference_lists.size(), 1U);
        dialogs.difference_lists.clear();
        EXPECT_EQ(sent_konfig(), !refused);
        EXPECT_EQ(senden().contains("Sende Konfiguration an ZK3"), !refused)
            << senden().join(" | ").toStdString();
        // An empty edit fails as a conversion error, so an error is expected exactly when the send
        // is refused.
        EXPECT_EQ(dialogs.errors().empty(), !refused);
        // Lets the acknowledgement of the transfer arrive before the next round starts and clears
        // the panes.
        run(2);
    }
}

TEST_F(KonfigCheckFormTest, OneChangeOnThePageInEachKindOfField) {
    send_example();
    struct Case {
        const char* kind;
        std::function<void(KonfigPage&, bool)> change;  // true: change, false: undo
        QStringList controls;
    };
    // Controls are listed in the order of their fields in the block. A box that disables edits
    // brings them along, since they are then sent as 0: the sun box of WU adds its threshold and
    // both delays, the wind box of OO just its threshold.
    const Case cases[] = {
        {"output",
         [](KonfigPage& p, bool on) { p.xx_A[0][2]->setCurrentIndex(on ? 0 : 2); },
         {"NO_A3"}},
        // A switched-off row sends its thresholds and delays as 0.
        {"row switch",
         [](KonfigPage& p, bool on) { p.xx_CB[1]->setChecked(!on); },
         {"NM_CB", "SW_NM", "SW_WI_NM", "VZ_OUT_NM", "VZ_IN_NM"}},
        {"sun box",
         [](KonfigPage& p, bool on) { p.CB_Sonne_xx[11]->setChecked(!on); },
         {"SW_WU", "CB_Sonne_WU", "VZ_OUT_WU", "VZ_IN_WU"}},
        {"threshold",
         [](KonfigPage& p, bool on) { p.SW_xx[0]->setText(on ? "60" : "50"); },
         {"SW_NO"}},
        {"delay",
         [](KonfigPage& p, bool on) { p.VZ_IN_xx[8]->setText(on ? "11" : "10"); },
         {"VZ_IN_SU"}},
        {"wind box",
         [](KonfigPage& p, bool on) { p.CB_WI_xx[3]->setChecked(!on); },
         {"SW_WI_OO", "CB_WI_OO"}},
        {"storm",
         [](KonfigPage& p, bool on) { p.CB_Sturm->setChecked(!on); },
         {"SW_Sturm", "CB_Sturm"}},
        {"ETNET", [](KonfigPage& p, bool on) { p.CB_ETNET->setChecked(!on); }, {"CB_ETNET"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        c.change(page(), true);
        // Taken after the change, so it shows that the comparison leaves the changed page alone
        // and does not load the controller's values into it.
        const PageState before = page_state(page());
        page().bt_vergleich->click();
        run(2);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].kind, ScriptedDialogs::Kind::Differences);
        EXPECT_EQ(shown_controls(), c.controls);
        EXPECT_EQ(page_state(page()), before);
        dialogs.shown.clear();
        // Undone before the next case. Otherwise its differences would add up with those of the
        // cases that follow.
        c.change(page(), false);
    }
    // The shown boxes are cleared after a case but the lists are kept, so the first index is the
    // number of the case and the second the place in its list. The page's value comes before the
    // controller's.
    const auto& output = dialogs.difference_lists[0][0];
    EXPECT_EQ(output, (KonfigDifference{"NO_A3", "Nord Oben, Ausgang A3", "+", "-"}));
    // The second entry of the row switch case. The edit still shows a number, but it is disabled
    // and sent as 0, and the list says so beside the value.
    const auto& disabled = dialogs.difference_lists[1][1];
    EXPECT_EQ(disabled, (KonfigDifference{"SW_NM", "Schwellwert Sonne Nord Mitte",
                                          "0 (Feld gesperrt)", "50"}));
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(KonfigCheckFormTest, APageThatCannotBeSentIsNotCompared) {
    send_example();
    // 0 is below the range. The page goes through the checks of a send before the request goes
    // out, so not a single byte is written.
    page().SW_xx[0]->setText("0");
    page().bt_vergleich->click();
    EXPECT_EQ(dialogs.messages(),
              std::vector<QString>{"Schwellwert Sonne SW_NO liegt ausserhalb der Grenzwerte!!!!"});
    EXPECT_TRUE(device->from_pc.empty());
}

TEST_F(KonfigCheckFormTest, ComparingWithoutAnAnswerSaysSoAfterTwoSeconds) {
    send_example();
    const PageState before = page_state(page());
    model.faults.silent = true;
    page().bt_vergleich->click();
    // One tick short of the limit nothing may be shown yet; the single tick after it brings the
    // message. Together they pin the limit to the exact tick.
    run(KonfigCheck::kAnswerTicks - 1);
    EXPECT_TRUE(dialogs.shown.empty());
    run(1);
    EXPECT_EQ(dialogs.messages(), std::vector<QString>{meldung_vergleich_ohne_antwort});
    EXPECT_EQ(page_state(page()), before);
}

// A configuration that comes broken is said to be broken, not missing.
TEST_F(KonfigCheckFormTest, ComparingWithABrokenAnswerSaysItCameBroken) {
    send_example();
    // The sink is stored in the model. A weak pointer keeps it from holding the device alive, and
    // it does nothing once the device is gone.
    std::weak_ptr<MemoryDevice> weak = device;
    model.sink = [weak](const std::vector<std::uint8_t>& bytes) {
        const auto d = weak.lock();
        if (!d) return;
        Bytes sent = bytes;
        // Flips the last byte of configuration frames alone, recognised by the type in their
        // second byte. Payload and length stay correct, so the frame arrives complete and fails at
        // its check value.
        if (sent.size() > 1 && sent[1] == type_code(TeleType::SendKonfig)) sent.back() ^= 0xFF;
        d->send_to_pc(sent);
    };
    page().bt_vergleich->click();
    // Runs for the full waiting time, so the single message below also proves that no second one
    // about a missing answer follows.
    run(KonfigCheck::kAnswerTicks);
    EXPECT_EQ(dialogs.messages(),
              std::vector<QString>{"Die Konfiguration des ZK3 kam beschädigt (CRC falsch) an. Es "
                                   "wurde nichts verglichen."});
}

TEST_F(KonfigCheckFormTest, CheckAfterSendingFindsTheSameBlock) {
    page().CB_Pruefen->setChecked(true);
    fill_example_page(page());
    const PageState before = page_state(page());
    page().bt_konfig_senden->click();
    // Both lines are there before a single tick has run: the click sends the configuration and the
    // request to read it back together.
    EXPECT_EQ(senden(), QStringList({"Sende Konfiguration an ZK3", "Sende Get Konfig ZK3"}));
    // The request has no payload, so its frame is three leading and two closing bytes. It follows
    // the 101 bytes of the configuration, which puts its type at index 102.
    ASSERT_EQ(device->from_pc.size(), 101u + 5u);
    EXPECT_EQ(device->from_pc[102], 0x97);
    run(3);
    EXPECT_EQ(dialogs.messages(), std::vector<QString>{"Konfiguration im ZK3 geprüft: identisch."});
    EXPECT_EQ(page_state(page()), before);
}

TEST_F(KonfigCheckFormTest, CheckAfterSendingListsWhatTheControllerHoldsElse) {
    // Alters the stored block when the read-back request comes in, after the configuration was
    // accepted. The controller then answers with a block that differs from the one sent.
    model.on_request = [this](const std::vector<std::uint8_t>& frame) {
        if (frame[1] != 0x97) return;
        sim_konfig_t stored = model.konfig();
        // The block is indexed from 0, so 41 is the field that the file messages call field 42.
        stored[41] = 99;  // SW_NO
        model.set_konfig(stored);
    };
    page().CB_Pruefen->setChecked(true);
    fill_example_page(page());
    page().bt_konfig_senden->click();
    run(3);
    ASSERT_EQ(dialogs.difference_lists.size(), 1u);
    EXPECT_EQ(
        dialogs.difference_lists[0],
        (std::vector<KonfigDifference>{{"SW_NO", "Schwellwert Sonne Nord Oben", "50", "99"}}));
    // The same difference as text. After a send the two columns are headed by what was sent and
    // what the controller holds.
    EXPECT_EQ(dialogs.shown[0].text, "SW_NO (Schwellwert Sonne Nord Oben): Gesendet 50, Im ZK3 99");
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(KonfigCheckFormTest, CheckAfterSendingWithoutAnAnswer) {
    // The controller answers neither the configuration nor the request, so there is no
    // acknowledgement to go by, and the check has to give up by itself.
    model.faults.silent = true;
    page().CB_Pruefen->setChecked(true);
    fill_example_page(page());
    page().bt_konfig_senden->click();
    run(KonfigCheck::kAnswerTicks);
    EXPECT_EQ(dialogs.messages(), std::vector<QString>{meldung_nicht_bestaetigt});
}

// The answer to a comparison or a check that gave up fills nothing, however
// late: what was typed since stays, and the status bar says why.
TEST_F(KonfigCheckFormTest, ALateAnswerAfterTheCheckGaveUpLeavesTheEdits) {
    // Runs the same course for the comparison (verify false) and for the check after sending
    // (verify true), which differ in the button pressed and in their texts.
    struct Case {
        const char* name;
        bool verify;
        QString gave_up;
        QString notice;
    };
    const Case cases[] = {
        {"Vergleichen", false, meldung_vergleich_ohne_antwort,
         "Konfiguration des ZK3 kam zu spät für den Vergleich und wurde nicht übernommen "
         "(10:11:12)"},
        {"Nach dem Senden prüfen", true, meldung_nicht_bestaetigt,
         "Konfiguration des ZK3 kam zu spät für die Prüfung nach dem Senden und wurde nicht "
         "übernommen (10:11:12)"},
    };
    auto* bar = form->findChild<QStatusBar*>(QStringLiteral("LinkStatus"));
    ASSERT_NE(bar, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        send_example();
        // The read-back at the end of the first round fills these codes. They are emptied here so
        // that the second round can test that they stay empty.
        peer(form).sensor_codes() = {};
        bar->clearMessage();
        // Longer than the time the check waits, so the answer comes after it has given up.
        model.faults.delay_ms = 5000;
        page().CB_Pruefen->setChecked(c.verify);
        (c.verify ? page().bt_konfig_senden : page().bt_vergleich)->click();
        run(KonfigCheck::kAnswerTicks);
        EXPECT_EQ(dialogs.messages(), std::vector<QString>{c.gave_up});
        // Typed after the check gave up. The late block holds 50 and 5 in these places, so loading
        // it would overwrite both edits.
        page().SW_xx[0]->setText("77");
        page().VZ_Wind->setText("9");
        const PageState edited = page_state(page());
        // Counted from the moment of giving up, five more seconds go well past the arrival of the
        // delayed answer.
        run(5 * kTicksPerSecond);
        EXPECT_EQ(page_state(page()), edited);
        EXPECT_EQ(page().SW_xx[0]->text(), "77");
        EXPECT_EQ(dialogs.messages(), std::vector<QString>{c.gave_up}) << "no box for it";
        // The late frame is still received and listed in the pane; it is just not used to fill the
        // page.
        EXPECT_TRUE(empfang().contains("tele_send_konfig_ZK3 empfangen "));
        EXPECT_EQ(bar->currentMessage(), c.notice);
        for (const QString& code : peer(form).sensor_codes()) EXPECT_TRUE(code.isEmpty());
        // The next read-back asked for is the page's again.
        model.faults.delay_ms = 0;
        dialogs.shown.clear();
        page().bt_get_KonfigZK3->click();
        run(2);
        // The typed 77 gives way to the controller's 50, so ignoring one late answer does not make
        // the page ignore the next one asked for.
        EXPECT_EQ(page().SW_xx[0]->text(), "50");
        EXPECT_EQ(dialogs.messages(), std::vector<QString>{kGeladen});
        dialogs.shown.clear();
        // Unticked again, so that send_example in the next round sends without starting a check of
        // its own.
        page().CB_Pruefen->setChecked(false);
    }
}

// A later read-back is the page's again, with its box.
TEST_F(KonfigCheckFormTest, ReadingBackAfterAComparisonLoadsThePage) {
    send_example();
    page().bt_vergleich->click();
    run(2);
    // Differs from the controller's 50, so the read-back has something to restore.
    page().SW_xx[0]->setText("77");
    page().bt_get_KonfigZK3->click();
    run(2);
    EXPECT_EQ(page().SW_xx[0]->text(), "50");
    EXPECT_EQ(dialogs.messages(), std::vector<QString>{kGeladen});
    // Filled again, unlike after a comparison, which shows that this answer took the ordinary way
    // of loading.
    EXPECT_FALSE(peer(form).sensor_codes()[0].isEmpty());
}

}  // namespace
