// The window's history of configurations: what is read back and what is
// sent, each file byte for byte the block on the line, with the session's
// site and file beside it; "Verlauf…" with entries that cannot be read; and
// a folder that cannot be written said once while sending goes on.

#include "app/konfig_control.h"
#include "app/window_texts.h"
#include "config/konfig_build.h"
#include "config/ui/konfig_history_dialog.h"
#include "files/konfig_file.h"
#include "files/konfig_history.h"
#include "files/text_file.h"
#include "form_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

// Drives the connected form through its own buttons and compares three things: the bytes that
// crossed the line, the files in a temporary folder and what the widgets show. The fixture
// collects the configuration frames coming from the model, while last_sent digs the window's own
// frame out of the device's byte log. Tests that look at stored entries point the form at the
// folder with use_history before the first click, since entries made earlier would not land there.
// After a read request, run must be called before anything is checked, so that the answer can
// arrive.
class KonfigHistoryForm : public ConnectedFormTest {
  protected:
    QTemporaryDir dir;
    std::vector<std::vector<std::uint8_t>> konfig_frames;  // type 18 as the model sent them

    void SetUp() override {
        ConnectedFormTest::SetUp();
        // A frame is 101 bytes: 3 in front, 96 of payload and 2 behind. The whole frame is kept,
        // so a test has to skip 3 bytes to reach the payload. Checking the size before f[1] also
        // keeps short frames from being indexed.
        model.on_send = [this](const std::vector<std::uint8_t>& f, bool) {
            if (f.size() == 101 && f[1] == 18) konfig_frames.push_back(f);
        };
    }
    KonfigPage& kp() { return *peer(form).konfig_page(); }
    // Builds the expected file from raw payload bytes through konfig_line, so a comparison covers
    // the separators and the closing CR LF as well as the values. The caller must pass at least 96
    // readable bytes.
    static QByteArray file_of(const std::uint8_t* payload) {
        konfig_block_t block{};
        std::copy(payload, payload + 96, block.begin());
        return konfig_line(block).toLatin1() + "\r\n";
    }
    // The payload of the last 0x96 frame the window wrote.
    std::vector<std::uint8_t> last_sent() const {
        const auto& bytes = device->from_pc;
        // Searches from the end, so the latest frame wins when several were sent. The length test
        // demands all 101 bytes before anything is copied; a start near the end of the log is
        // passed over. With no match the result is empty, which is why callers check for a size of
        // 96.
        for (std::size_t i = bytes.size(); i-- > 0;)
            if (bytes[i] == 0xA5 && i + 101 <= bytes.size() && bytes[i + 1] == 0x96)
                return {bytes.begin() + static_cast<long>(i) + 3,
                        bytes.begin() + static_cast<long>(i) + 99};
        return {};
    }
};

TEST_F(KonfigHistoryForm, ReadBackAndSendAreKeptByteForByte) {
    peer(form).konfig().use_history(KonfigHistory(dir.path()));
    kp().bt_get_KonfigZK3->click();
    run(10);
    ASSERT_EQ(konfig_frames.size(), 1u);

    fill_example_page(kp());
    kp().bt_konfig_senden->click();
    run(10);
    const std::vector<std::uint8_t> sent = last_sent();
    ASSERT_EQ(sent.size(), 96u);

    // A fresh KonfigHistory on the same folder reads the entries back from disk, independent of
    // the object the form holds. The newest comes first, so the send is at 0 and the earlier
    // read-back at 1.
    const std::vector<KonfigHistoryEntry> list = KonfigHistory(dir.path()).list();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(list[0].sent);
    EXPECT_FALSE(list[1].sent);
    EXPECT_TRUE(QFileInfo(list[0].path).fileName().contains(QStringLiteral("_gesendet")));
    EXPECT_TRUE(QFileInfo(list[1].path).fileName().contains(QStringLiteral("_empfangen")));
    EXPECT_EQ(read_file_bytes(list[0].path), file_of(sent.data()));
    // The captured frame still has its 3 leading bytes; the block starts behind them.
    EXPECT_EQ(read_file_bytes(list[1].path), file_of(konfig_frames[0].data() + 3));
    EXPECT_TRUE(form->statusBar()->currentMessage().isEmpty());
}

TEST_F(KonfigHistoryForm, AFolderThatCannotBeWrittenIsSaidOnceAndSendingGoesOn) {
    const QString blocked = dir.filePath(QStringLiteral("Verlauf"));
    // The callback returns true on its first call and false from then on, so one chunk is
    // supplied. The result is an ordinary file at the path where the history wants a folder, which
    // makes writing there fail.
    write_file(blocked, [done = false](QByteArray& p) mutable {
        p = "x";
        return !std::exchange(done, true);
    });
    peer(form).konfig().use_history(KonfigHistory(blocked));
    fill_example_page(kp());
    kp().bt_konfig_senden->click();
    EXPECT_EQ(last_sent().size(), 96u);
    const QString said = form->statusBar()->currentMessage();
    EXPECT_TRUE(said.startsWith(
        QStringLiteral("Der Verlauf der Konfigurationen kann nicht geschrieben werden (")))
        << said.toStdString();

    // Clearing both the message and the byte log makes the second half meaningful: a repeated
    // warning would show up again, and last_sent cannot find the frame of the first send.
    form->statusBar()->clearMessage();
    device->from_pc.clear();
    kp().bt_get_KonfigZK3->click();
    run(10);
    kp().bt_konfig_senden->click();
    EXPECT_EQ(last_sent().size(), 96u);
    EXPECT_EQ(konfig_frames.size(), 1u);
    EXPECT_TRUE(form->statusBar()->currentMessage().isEmpty());
}

TEST_F(KonfigHistoryForm, VerlaufListsNewestFirstWithTheDifferencesAndLoadsOntoThePage) {
    peer(form).konfig().use_history(KonfigHistory(dir.path()));
    kp().bt_get_KonfigZK3->click();
    run(10);
    const QString controllers = kp().SW_xx[0]->text();
    // Changes one field after the read-back, so the two entries differ in exactly this value: the
    // sent one holds 61, the received one the model's value.
    kp().SW_xx[0]->setText(QStringLiteral("61"));
    kp().bt_konfig_senden->click();
    run(10);

    kp().open_history->click();
    KonfigHistoryDialog* dialog = peer(form).konfig().history_dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(dialog->list->count(), 2);
    EXPECT_TRUE(dialog->list->item(0)->text().contains(QStringLiteral("gesendet")));
    EXPECT_TRUE(dialog->list->item(1)->text().contains(QStringLiteral("empfangen")));
    EXPECT_EQ(dialog->summary->text(), QStringLiteral("Keine Unterschiede."));  // what was sent
    EXPECT_EQ(dialog->limit->value(), 500);

    // The received entry differs from the page in the one changed field. Column 2 holds the page's
    // value, 61, and column 3 the entry's.
    dialog->list->setCurrentRow(1);
    EXPECT_EQ(dialog->summary->text(), QStringLiteral("1 Unterschied zur Seite:"));
    ASSERT_EQ(dialog->table->rowCount(), 1);
    EXPECT_EQ(dialog->table->item(0, 0)->text(), QStringLiteral("SW_NO"));
    EXPECT_EQ(dialog->table->item(0, 2)->text(), QStringLiteral("61"));
    EXPECT_EQ(dialog->table->item(0, 3)->text(), controllers);

    const std::size_t boxes = dialogs.shown.size();
    dialog->load->click();
    EXPECT_EQ(kp().SW_xx[0]->text(), controllers);
    ASSERT_EQ(dialogs.shown.size(), boxes + 1);
    EXPECT_EQ(dialogs.messages().back(), kGeladen);
    // Seite zurück: as before the load from the history.
    kp().page_undo->click();
    EXPECT_EQ(kp().SW_xx[0]->text(), QStringLiteral("61"));
    // The load was the one step to take back; after it the button has nothing left to undo.
    EXPECT_FALSE(kp().page_undo->isEnabled());

    // Two entries exist and the next send adds a third. With the limit at 1, the older ones must
    // be gone once that send is stored.
    dialog->limit->setValue(1);
    fill_example_page(kp());
    kp().bt_konfig_senden->click();
    EXPECT_EQ(KonfigHistory(dir.path()).list().size(), 1u);
}

TEST_F(KonfigHistoryForm, CtrlZAfterAReadBackThatOverwroteATypedValueRestoresIt) {
    kp().bt_get_KonfigZK3->click();  // nothing typed: no notice
    run(10);
    EXPECT_TRUE(form->statusBar()->currentMessage().isEmpty());
    const QString controllers = kp().SW_xx[0]->text();
    // If the model already held 250, the read-back would replace nothing visible and the checks
    // below would prove nothing.
    ASSERT_NE(controllers, QStringLiteral("250"));

    kp().SW_xx[0]->setText(QStringLiteral("250"));
    // Qt emits textEdited for input by the user but not for setText, so the signal is sent by hand
    // to make the value count as typed.
    emit kp().SW_xx[0]->textEdited(QStringLiteral("250"));
    kp().bt_get_KonfigZK3->click();
    run(10);
    EXPECT_EQ(kp().SW_xx[0]->text(), controllers);
    EXPECT_EQ(form->statusBar()->currentMessage(),
              QStringLiteral("Die Konfiguration vom ZK3 hat getippte, nicht gesendete Werte "
                             "ersetzt (SW_NO: 250 → %1). Ctrl+Z („Seite zurück“) holt sie "
                             "zurück.")
                  .arg(controllers));

    auto* undo = form->findChild<QShortcut*>(QStringLiteral("Shortcut_PageUndo"));
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->key(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Fires the shortcut's signal directly, so the test does not depend on keyboard focus or an
    // active window.
    emit undo->activated();
    EXPECT_EQ(kp().SW_xx[0]->text(), QStringLiteral("250"));
    EXPECT_EQ(peer(form).pages()->currentIndex(), 1);

    // Typed and then sent: a read-back replaces nothing unsent, and says nothing.
    form->statusBar()->clearMessage();
    kp().SW_xx[0]->setText(QStringLiteral("55"));
    emit kp().SW_xx[0]->textEdited(QStringLiteral("55"));
    kp().bt_konfig_senden->click();
    run(10);
    kp().bt_get_KonfigZK3->click();
    run(10);
    // The model answers with the configuration it was just sent, so the field keeps 55.
    EXPECT_EQ(kp().SW_xx[0]->text(), QStringLiteral("55"));
    EXPECT_TRUE(form->statusBar()->currentMessage().isEmpty())
        << form->statusBar()->currentMessage().toStdString();
}

}  // namespace

// An entry cut off or spoilt is listed with its reason, never shown as a
// box; the count says how many there are, and a load shows the difference
// anew.
TEST_F(KonfigHistoryForm, VerlaufListsEntriesThatCannotBeReadWithTheirReasonsAndNoBox) {
    peer(form).konfig().use_history(KonfigHistory(dir.path()));
    kp().bt_get_KonfigZK3->click();
    run(10);
    const QString controllers = kp().SW_xx[0]->text();
    // Newer in the order written than the read-back: an empty one, a binary
    // one, one cut off after 41 fields.
    const QByteArray spoilt[] = {
        QByteArray("1;2;\0\0\x01\xff;3\r\n", 12),
        "26;0;0;26;0;0;26;0;0;26;0;0;26;0;0;26;0;0;26;0;0;26;0;0;26;0;0;26;"
        "0;0;26;0;0;26;0;0;26;0;0;255;248\r\n",
        ""};
    // The notes number the files 2, 3 and 4 in array order, and the list shows the highest first.
    // So the empty file, written last, is row 0, the one with 41 fields row 1, the binary one row
    // 2, and the genuine read-back row 3. The seconds in the name keep the three paths distinct.
    for (int i = 0; i < 3; ++i) {
        const QString path = dir.filePath(
            KonfigHistory::file_name(false, {}, QDateTime(QDate(2026, 12, 1), QTime(8, 0, i))));
        write_file_bytes(path, spoilt[i]);
        write_file_bytes(
            KonfigHistory::note_path(path),
            KonfigHistory::note_bytes({static_cast<std::uint64_t>(2 + i), {}, {}, {}}));
    }
    // Makes the page differ from the readable entry in one field, which the last part of the test
    // relies on.
    kp().SW_xx[0]->setText(QStringLiteral("61"));
    const std::size_t boxes = dialogs.shown.size();
    kp().open_history->click();
    KonfigHistoryDialog* dialog = peer(form).konfig().history_dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialogs.shown.size(), boxes);
    EXPECT_EQ(dialog->count->text(), QStringLiteral("4 Einträge, 3 davon nicht lesbar"));
    ASSERT_EQ(dialog->list->count(), 4);
    const QString reasons[] = {QStringLiteral("Die Datei ist leer."),
                               QStringLiteral("Die Zeile hat 41 statt 96 Felder."),
                               QStringLiteral("Die Datei ist keine Textdatei.")};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(dialog->list->item(row)->text().endsWith(QStringLiteral("\nnicht lesbar: ") +
                                                             reasons[row]))
            << dialog->list->item(row)->text().toStdString();
        dialog->list->setCurrentRow(row);
        EXPECT_EQ(dialog->summary->text(), QStringLiteral("Nicht lesbar: ") + reasons[row]);
        // isVisibleTo asks whether the table itself is hidden within the dialog, whatever the
        // state of the dialog's own window.
        EXPECT_FALSE(dialog->table->isVisibleTo(dialog));
        EXPECT_FALSE(dialog->load->isEnabled());
    }
    // A read-back without a site or file: one line.
    EXPECT_TRUE(dialog->list->item(3)->text().endsWith(QStringLiteral("  empfangen  ZK3 V1.07")));
    EXPECT_FALSE(dialog->list->item(3)->text().contains(u'\n'));

    dialog->list->setCurrentRow(3);
    EXPECT_EQ(dialog->summary->text(), QStringLiteral("1 Unterschied zur Seite:"));
    ASSERT_TRUE(dialog->load->isEnabled());
    dialog->load->click();
    EXPECT_EQ(kp().SW_xx[0]->text(), controllers);
    // The load made page and entry equal, so the summary must be worked out again without a new
    // selection.
    EXPECT_EQ(dialog->summary->text(), QStringLiteral("Keine Unterschiede."));
    EXPECT_EQ(dialogs.shown.size(), boxes + 1);  // "Daten erfolgreich geladen!" alone
}

// The site typed in this session and the file the page came from stand
// beside every entry; a read-back onto the page belongs to no file.
TEST_F(KonfigHistoryForm, EachEntryNotesTheSessionsSiteAndThePagesFile) {
    peer(form).konfig().use_history(KonfigHistory(dir.path()));
    Zk3Session& session = peer(form).session();
    EXPECT_TRUE(session.site().isEmpty());
    session.set_site(QStringLiteral("Rathaus Süd\nMarktplatz 1"));
    fill_example_page(kp());
    const QString file = dir.filePath(QStringLiteral("anlage.txt"));
    konfig_block_t block{};
    // build_konfig_block yields something that tests false on success. The block comes from the
    // session's values, so the example page has to be filled first.
    ASSERT_FALSE(build_konfig_block(session.model().values(), block));
    save_konfig_file(file, block);
    // Ties the page to this file. The first send below notes it; the read-back then breaks the
    // tie, so the second send notes none.
    peer(form).konfig().load_konfig_path(file);
    kp().bt_konfig_senden->click();
    run(10);
    kp().bt_get_KonfigZK3->click();
    run(10);
    kp().bt_konfig_senden->click();
    run(10);

    const std::vector<KonfigHistoryEntry> list = KonfigHistory(dir.path()).list();
    ASSERT_EQ(list.size(), 3u);
    // Newest first puts the first send last, at index 2. The path is stored with the platform's
    // separators, so the expected one is converted too.
    EXPECT_EQ(list[2].note.konfig_file, QDir::toNativeSeparators(file));
    EXPECT_TRUE(list[1].note.konfig_file.isEmpty());  // the read-back
    EXPECT_TRUE(list[0].note.konfig_file.isEmpty());  // the page it left
    for (const KonfigHistoryEntry& e : list)
        EXPECT_EQ(e.note.site, QStringLiteral("Rathaus Süd\nMarktplatz 1"));

    kp().open_history->click();
    KonfigHistoryDialog* dialog = peer(form).konfig().history_dialog();
    ASSERT_EQ(dialog->list->count(), 3);
    EXPECT_TRUE(dialog->list->item(2)->text().endsWith(
        QStringLiteral("\nAnlage: Rathaus Süd …  Datei: anlage.txt")))
        << dialog->list->item(2)->text().toStdString();
    // The site has two lines; the list shows the first, followed by "…". Without a file the
    // "Datei:" part is left out altogether.
    EXPECT_TRUE(dialog->list->item(0)->text().endsWith(QStringLiteral("\nAnlage: Rathaus Süd …")));
    // The tooltip gives what the row shortens: both lines of the site, the full path of the file
    // and the path of the entry itself.
    EXPECT_EQ(dialog->list->item(2)->toolTip(),
              QStringLiteral("Anlage: Rathaus Süd\nMarktplatz 1\nDatei: ") +
                  QDir::toNativeSeparators(file) + QStringLiteral("\nIm Verlauf: ") +
                  QDir::toNativeSeparators(list[2].path));
    EXPECT_EQ(dialog->count->text(), QStringLiteral("3 Einträge"));
}
