// The log panes in the window: times, raw frames, filters, saving, and the
// trace file of a conversation with the controller model.

#include "config/ui/konfig_page.h"
#include "diag/endurance_test.h"
#include "diag/ui/sensor_page.h"
#include "files/frame_trace.h"
#include "files/text_file.h"
#include "form_fixture.h"
#include "support/full_disk.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <optional>

namespace {

// Without a zone QDateTime takes the time as local, so the panes show 10:11:12 wherever the test
// runs. at(1100) is shown as 10:11:13.100.
qint64 at(qint64 ms) {
    return QDateTime(QDate(2026, 12, 15), QTime(10, 11, 12)).toMSecsSinceEpoch() + ms;
}

// Upper-case pairs with a space between them, as the panes and the trace write a frame, for
// instance A5 81 00 35 A6.
QString hex(const Bytes& bytes) {
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                          static_cast<qsizetype>(bytes.size()))
                                   .toHex(' ')
                                   .toUpper());
}

// What the panes hold after talk() with all options off. The error answer is one frame but gives
// two lines, the code and its meaning.
const QStringList kSenden{"Sende Get Programmversion", "Sende Get Fehlerspeicher"};
const QStringList kEmpfang{"Programmversion-Telegramm empfangen: ZK3 V1.07",
                           "Fehlermeldung-Telegramm empfangen: Code =   2", "Windfahnen Fehler"};

class LogPanesTest : public ConnectedFormTest {
  protected:
    // The panes' clock reads this member whenever it is asked, so a test sets the time of the next
    // line by assigning it.
    qint64 now = at(0);

    void SetUp() override {
        // The base class comes first: it provides the window whose panes are given the clock.
        ConnectedFormTest::SetUp();
        for (LogView* pane : {peer(form).MemoSenden(), peer(form).MemoEmpfang()})
            pane->set_clock([this] { return now; });
    }
    template <typename T>
    T* control(const char* name) const {
        T* c = form->findChild<T*>(QString::fromLatin1(name));
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns a pointer.
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // The version asked for and answered at 0 and 100 ms, then the error
    // memory (code 2) at 1000 and 1100 ms.
    void talk() {
        model.error_code = 2;
        now = at(0);
        peer(form).sensor_page()->bt_get_prg_version->click();
        // Moved on between the click and the ticks: the click logs the request at 0 ms, and the
        // answer read in run() is logged at 100 ms.
        now = at(100);
        run(3);
        now = at(1000);
        peer(form).sensor_page()->error_memory_button->click();
        now = at(1100);
        run(3);
    }
};

TEST_F(LogPanesTest, WithTheOptionsOffThePanesShowTheDocumentedTexts) {
    for (const char* name : {"LogTimes", "LogHex"})
        EXPECT_FALSE(control<QCheckBox>(name)->isChecked()) << name;
    for (const char* name : {"FilterSenden", "FilterEmpfang"})
        EXPECT_TRUE(control<QLineEdit>(name)->text().isEmpty()) << name;
    talk();
    EXPECT_EQ(senden(), kSenden);
    EXPECT_EQ(empfang(), kEmpfang);
}

TEST_F(LogPanesTest, TimesAndHexAddExactlyWhatTheyPromise) {
    talk();
    // Switched on after the conversation: the lines already logged must gain their bytes, so a
    // pane keeps the frames even while it does not show them.
    control<QCheckBox>("LogHex")->setChecked(true);
    // The first frame is written out, so the test does not rest on the helper frame() alone.
    EXPECT_EQ(senden(), QStringList({kSenden[0], "  A5 81 00 35 A6", kSenden[1],
                                     "  " + hex(frame(TeleType::GetFehlerspeicher))}));
    // Received frames as the model sent them, start byte to CRC; two lines
    // from one frame show its bytes once, under the first.
    EXPECT_EQ(empfang(), QStringList({kEmpfang[0], "  " + hex(frame(5, latin1("ZK3 V1.07"))),
                                      kEmpfang[1], "  " + hex(frame(6, {2})), kEmpfang[2]}));

    // Bytes off before times on, so each option is seen by itself and switching one off is shown
    // to leave nothing behind.
    control<QCheckBox>("LogHex")->setChecked(false);
    control<QCheckBox>("LogTimes")->setChecked(true);
    // The requests went out at 0 and 1000 ms, hence 12.000 and 13.000; the answers follow 100 ms
    // after each.
    EXPECT_EQ(senden(), QStringList({"10:11:12.000 " + kSenden[0], "10:11:13.000 " + kSenden[1]}));
    EXPECT_EQ(empfang(), QStringList({"10:11:12.100 " + kEmpfang[0], "10:11:13.100 " + kEmpfang[1],
                                      "10:11:13.100 " + kEmpfang[2]}));
}

TEST_F(LogPanesTest, EachFilterShowsOnlyTheLinesOfItsPaneThatContainIt) {
    talk();
    // Capitals find both "Fehlermeldung" and "Windfahnen Fehler", so case does not matter; the
    // version line drops out.
    control<QLineEdit>("FilterEmpfang")->setText("FEHLER");
    EXPECT_EQ(empfang(), kEmpfang.mid(1));
    EXPECT_EQ(senden(), kSenden);
    control<QLineEdit>("FilterSenden")->setText("version");
    EXPECT_EQ(senden(), QStringList({kSenden[0]}));
    // Lines logged while filtered join only when they match.
    peer(form).sensor_page()->bt_get_prg_version->click();
    // No tick is run after the click, so the sent pane gains its line while the received pane
    // still holds its three lines for the check below.
    EXPECT_EQ(senden(), QStringList({kSenden[0], kSenden[0]}));
    control<QLineEdit>("FilterEmpfang")->clear();
    EXPECT_EQ(empfang(), kEmpfang);
}

TEST_F(LogPanesTest, SaveWritesEveryLineOfItsPaneWithItsTime) {
    QTemporaryDir dir;
    talk();
    // Leaves one of three lines in view. All three must still be in the file, and with date and
    // time although the times are switched off in the pane.
    control<QLineEdit>("FilterEmpfang")->setText("Windfahnen");
    const QString path = dir.filePath("empfang.txt");
    dialogs.answers.push_back(path);
    control<QPushButton>("SaveEmpfang")->click();
    EXPECT_EQ(
        read_file_bytes(path),
        QByteArray("2026-12-15T10:11:12.100 Programmversion-Telegramm empfangen: ZK3 V1.07\r\n"
                   "2026-12-15T10:11:13.100 Fehlermeldung-Telegramm empfangen: Code =   2\r\n"
                   "2026-12-15T10:11:13.100 Windfahnen Fehler\r\n"));
    EXPECT_TRUE(dialogs.shown.back().kind == ScriptedDialogs::Kind::Save);
    EXPECT_TRUE(dialogs.errors().empty());
}

// The dialog asks before a file is replaced; a save that fails leaves the
// old file as it was.
TEST_F(LogPanesTest, ASaveThatFailsIsShownAsAFileErrorAndACancelSavesNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("senden.txt");
    // The line end is added by the writer, so the file holds "alt" and CRLF, which is what must be
    // found again after the failed save.
    create_text_file(path, QStringLiteral("alt"));
    talk();
    dialogs.answers.push_back(path);
    {
        // Writing fails as long as this object lives; the braces end it before the second save.
        const FullDisk full;
        control<QPushButton>("SaveSenden")->click();
    }
    EXPECT_TRUE(dialogs.asked.back().confirm_overwrite);
    EXPECT_EQ(dialogs.errors(), std::vector<QString>{"Disk voll."});
    EXPECT_EQ(read_file_bytes(path), QByteArray("alt\r\n"));
    // No file name stands for a cancelled dialog. The error count stays at the 1 from the full
    // disk.
    dialogs.answers.push_back(std::nullopt);
    control<QPushButton>("SaveSenden")->click();
    EXPECT_EQ(dialogs.errors().size(), 1u);
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(LogPanesTest, TheTraceHoldsEveryFrameOfTheConversationInOrder) {
    QTemporaryDir dir;
    const QString path = dir.filePath("trace.txt");
    QStringList requests;
    QStringList answers;
    // The model notes what it receives and sends by itself. The trace is compared with these
    // lists, not with what the window believes.
    model.on_request = [&](const Bytes& f) { requests.append(hex(f)); };
    model.on_send = [&](const Bytes& f, bool) { answers.append(hex(f)); };
    // At 200 ms the X-codes fall between the answers, so the order in the trace is tested on mixed
    // traffic.
    model.set_xcode_interval_ms(200);
    form->set_trace(std::make_unique<FrameTrace>(path));
    talk();
    peer(form).konfig_page()->bt_get_KonfigZK3->click();
    peer(form).sensor_page()->Bt_get_sensordaten->click();
    run(10);
    // Nothing may be left in the model, and two more ticks let the window read the last frame;
    // otherwise the trace could lack a frame the model has already noted.
    ASSERT_FALSE(model.output_pending());
    run(2);

    QStringList sent;
    QStringList received;
    QDateTime last;
    // Lines end in CRLF: splitting at the line feed leaves the carriage return for trimmed() to
    // remove, and an empty piece after the last line.
    for (const QByteArray& line : read_file_bytes(path).split('\n')) {
        if (line.isEmpty()) continue;
        const QString text = QString::fromUtf8(line).trimmed();
        // A line is time, direction and bytes, parted by spaces. Part 0 is the time, part 1 is TX
        // for sent frames, and all from part 2 on is the frame.
        const QDateTime when = QDateTime::fromString(text.section(u' ', 0, 0), Qt::ISODateWithMs);
        ASSERT_TRUE(when.isValid()) << text.toStdString();
        EXPECT_GE(when, last);
        last = when;
        (text.section(u' ', 1, 1) == "TX" ? sent : received).append(text.section(u' ', 2));
    }
    EXPECT_EQ(sent, requests);
    EXPECT_EQ(received, answers);
    // Two requests from talk(), then the configuration and the sensor data.
    EXPECT_EQ(sent.size(), 4);
    EXPECT_GT(received.size(), 4);  // the answers and the X-codes between them
    EXPECT_TRUE(dialogs.errors().empty());
}

TEST_F(LogPanesTest, ATraceThatCannotBeWrittenIsShownOnce) {
    QTemporaryDir dir;
    // Created while the disk still has room; the optional below then lets the test fill the disk
    // and free it again in the middle of the conversation.
    form->set_trace(std::make_unique<FrameTrace>(dir.filePath("trace.txt")));
    std::optional<FullDisk> full(std::in_place);
    // Several frames fail to be written here, yet the list of errors at the end holds one entry.
    talk();
    full.reset();
    // Written again: the received pane says how many lines are missing.
    peer(form).sensor_page()->Bt_get_sensordaten->click();
    run(2);
    // value(0) gives an empty string if no line matches, so a missing notice fails the check
    // without an access out of range.
    EXPECT_TRUE(empfang()
                    .filter(QStringLiteral("Trace-Datei:"))
                    .value(0)
                    .contains(QStringLiteral(" Zeilen nicht geschrieben")));
    EXPECT_EQ(dialogs.errors(), std::vector<QString>{"Trace-Datei: Disk voll."});
}

// Nothing the window saves goes into its trace file, however the name is spelled.
TEST_F(LogPanesTest, NothingIsSavedIntoTheTraceFile) {
    QTemporaryDir dir;
    const QString trace = dir.filePath("trace.txt");
    form->set_trace(std::make_unique<FrameTrace>(trace));
    talk();
    const QByteArray before = read_file_bytes(trace);
    // The same file under another text: comparing the names as strings would not find the match.
    const QString spelled = dir.path() + "/./trace.txt";
    dialogs.answers.push_back(spelled);
    peer(form).sensor_page()->bt_ZK3_DT->click();
    // The refusal comes before the run begins, so no rows are under way to a file that was turned
    // down.
    EXPECT_FALSE(peer(form).sensor_test()->running());
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_EQ(dialogs.errors()[0], QDir::toNativeSeparators(spelled) +
                                       ": Das ist die Trace-Datei dieses Laufs; sie nimmt nichts "
                                       "anderes auf.");
    // Equal to the last byte: neither a header was added nor the trace emptied.
    EXPECT_EQ(read_file_bytes(trace), before);
}

}  // namespace
