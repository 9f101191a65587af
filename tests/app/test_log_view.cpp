// The log panes: the compact store, the rows with times, hex and filter,
// saving, and the view that follows the newest line.

#include "app/log_model.h"
#include "app/log_store.h"
#include "app/log_view.h"
#include "files/file_errors.h"
#include "files/text_file.h"
#include "support/frames.h"
#include "support/full_disk.h"
#include "support/qt_print.h"
#include "support/special_files.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace {

// 10:11:12.345 local time on a fixed day, plus ms.
qint64 at(qint64 ms = 0) {
    // The date and time are read in the machine's local zone, so the clock times expected below,
    // such as 10:11:12.345, hold under any zone setting.
    return QDateTime(QDate(2026, 12, 15), QTime(10, 11, 12, 345)).toMSecsSinceEpoch() + ms;
}

// Its bytes come back as the hex row "  A5 02 00 1D 0F" wherever a test turns hex on.
const Bytes kAck{0xA5, 0x02, 0x00, 0x1D, 0x0F};
// The characters Z, K and 3 are the bytes 5A 4B 33 of the hex row, which is what the filter "5a
// 4b" finds although no line's text contains it.
const Bytes kVersion{0xA5, 0x05, 0x03, 'Z', 'K', '3', 0x12, 0xAB};

// --- Store ---

TEST(LogStore, KeepsTextTimeAndFrameOfEveryLine) {
    struct Case {
        const char* name;
        QString text;
        Bytes frame;
    };
    const std::vector<Case> cases = {
        {"plain", QStringLiteral("ACK-Telegramm empfangen."), kAck},
        {"empty text, no frame", QString(), {}},
        {"umlauts and euro", QStringLiteral("Sende Konfiguration: Größe 5 €"), {}},
        {"longest frame", QStringLiteral("tele_send_konfig_ZK3 empfangen "), Bytes(260, 0xA5)},
        {"line longer than a block", QString(70000, u'x'), Bytes(3, 1)},
    };
    // Room for 100 lines, far more than the cases, so nothing is dropped and line i of the store
    // is case i.
    LogStore store(100);
    // Everything is appended before anything is read, so a long line or frame that damaged its
    // neighbours would show. Each line gets its own millisecond, which makes a mixed-up time
    // visible too.
    for (std::size_t i = 0; i < cases.size(); ++i)
        store.append(at(static_cast<qint64>(i)), cases[i].text, cases[i].frame);
    ASSERT_EQ(store.size(), static_cast<qsizetype>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const auto n = static_cast<qsizetype>(i);
        EXPECT_EQ(store.text(n), cases[i].text);
        EXPECT_EQ(store.time_ms(n), at(n));
        const QByteArray frame = store.frame(n);
        EXPECT_EQ(Bytes(frame.begin(), frame.end()), cases[i].frame);
        // A line logged without a frame must say so, since an empty frame gets no hex row in the
        // model.
        EXPECT_EQ(store.has_frame(n), !cases[i].frame.empty());
    }
}

// Appends twenty times what the store holds, then checks both ends of what is left, the memory,
// and that a cleared store can be used again.
TEST(LogStore, KeepsTheNewestLinesAndGivesBackTheMemoryOfTheOldest) {
    LogStore store(1000);
    std::size_t full_memory = 0;
    for (int i = 0; i < 20000; ++i) {
        const qsizetype dropped =
            store.append(at(i), QStringLiteral("Sende Get Sensorstatus: %1").arg(i), kAck);
        EXPECT_EQ(dropped, i < 1000 ? 0 : 1) << i;
        if (i == 1999) full_memory = store.memory_bytes();
    }
    ASSERT_EQ(store.size(), 1000);
    // The serial goes on counting while positions start again at 0: 20000 lines appended less 1000
    // kept makes 19000 the serial of the line now at position 0.
    EXPECT_EQ(store.first_serial(), 19000u);
    EXPECT_EQ(store.text(0), QStringLiteral("Sende Get Sensorstatus: 19000"));
    EXPECT_EQ(store.text(999), QStringLiteral("Sende Get Sensorstatus: 19999"));
    EXPECT_EQ(store.time_ms(999), at(19999));
    // Full at 2000 lines and after 20 000: no growth beyond one block.
    EXPECT_LE(store.memory_bytes(), full_memory + 64 * 1024);
    store.clear();
    EXPECT_EQ(store.size(), 0);
    // Clearing gives back the last block as well, so the append that follows has to start from no
    // memory at all.
    EXPECT_EQ(store.memory_bytes(), 0u);
    store.append(at(), QStringLiteral("nach Clear"));
    EXPECT_EQ(store.text(0), QStringLiteral("nach Clear"));
}

// --- Rows ---

class LogModelTest : public testing::Test {
  protected:
    // Holds 100 lines, more than the tests on this fixture log into it, so no row disappears
    // because of the limit.
    LogModel model{100};

    // The time comes last here so that it can be left out; a line logged without one is stamped
    // 10:11:12.345, even after later ones.
    void log(const QString& text, const Bytes& frame = {}, qint64 ms = 0) {
        model.append(at(ms), text, frame);
    }
    // Reads the rows one by one as the view would show them, after filter, times and hex have been
    // applied, so a frame's hex row is an entry of its own.
    QStringList rows() const {
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r) out.append(model.row_text(r));
        return out;
    }
    // Three lines: one without a frame, then two with. The offsets 0, 1 and 1002 ms give 12.345,
    // 12.346 and 13.347 seconds, so the last one also carries into the next second.
    void fill() {
        log(QStringLiteral("Sende Get Programmversion"), {}, 0);
        log(QStringLiteral("ACK-Telegramm empfangen."), kAck, 1);
        log(QStringLiteral("Programmversion-Telegramm empfangen: ZK3"), kVersion, 1002);
    }
};

TEST_F(LogModelTest, WithTheOptionsOffTheRowsAreTheLinesAsLogged) {
    fill();
    EXPECT_EQ(rows(), QStringList({"Sende Get Programmversion", "ACK-Telegramm empfangen.",
                                   "Programmversion-Telegramm empfangen: ZK3"}));
    // The text a Qt view asks for through data() has to be the same as row_text() gives.
    EXPECT_EQ(model.data(model.index(1), Qt::DisplayRole).toString(), "ACK-Telegramm empfangen.");
}

TEST_F(LogModelTest, TimesAndHexAddExactlyWhatTheyPromise) {
    fill();
    model.set_show_times(true);
    EXPECT_EQ(rows(), QStringList({"10:11:12.345 Sende Get Programmversion",
                                   "10:11:12.346 ACK-Telegramm empfangen.",
                                   "10:11:13.347 Programmversion-Telegramm empfangen: ZK3"}));
    // A hex row stands directly under its line and repeats that line's time. The first line has no
    // frame and so gets no second row.
    model.set_show_hex(true);
    EXPECT_EQ(rows(),
              QStringList({"10:11:12.345 Sende Get Programmversion",
                           "10:11:12.346 ACK-Telegramm empfangen.", "10:11:12.346   A5 02 00 1D 0F",
                           "10:11:13.347 Programmversion-Telegramm empfangen: ZK3",
                           "10:11:13.347   A5 05 03 5A 4B 33 12 AB"}));
    // Without times the hex row keeps its indent of two blanks, which sets it apart from a logged
    // line.
    model.set_show_times(false);
    EXPECT_EQ(rows(), QStringList({"Sende Get Programmversion", "ACK-Telegramm empfangen.",
                                   "  A5 02 00 1D 0F", "Programmversion-Telegramm empfangen: ZK3",
                                   "  A5 05 03 5A 4B 33 12 AB"}));
    // Lines logged while hex is on get theirs at once.
    log(QStringLiteral("NAK-Telegramm empfangen."), {0xA5, 0x01, 0x00, 0x2D, 0x2E});
    // Three lines and two hex rows are already there, so the new line begins at row 5.
    EXPECT_EQ(rows().mid(5), QStringList({"NAK-Telegramm empfangen.", "  A5 01 00 2D 2E"}));
    model.set_show_hex(false);
    // Only the hex rows go; the four logged lines stay, including the one added while hex was on.
    EXPECT_EQ(model.rowCount(), 4);
}

// One filled model runs through all cases in order, so each case also tests the change from the
// settings before it. The two cases with "5a 4b" differ only in hex: switching it off must take
// the match away although the filter text stays the same.
TEST_F(LogModelTest, FilterShowsOnlyLinesContainingItInAnyCase) {
    fill();
    struct Case {
        const char* filter;
        bool hex;
        QStringList rows;
    };
    const std::vector<Case> cases = {
        {"ack", false, {"ACK-Telegramm empfangen."}},
        {"TELEGRAMM",
         false,
         {"ACK-Telegramm empfangen.", "Programmversion-Telegramm empfangen: ZK3"}},
        {"programmversion",
         false,
         {"Sende Get Programmversion", "Programmversion-Telegramm empfangen: ZK3"}},
        {"Windfahne", false, {}},
        // With hex shown, a line goes with its frame and the frame's bytes match too.
        {"ack", true, {"ACK-Telegramm empfangen.", "  A5 02 00 1D 0F"}},
        {"5a 4b", true, {"Programmversion-Telegramm empfangen: ZK3", "  A5 05 03 5A 4B 33 12 AB"}},
        {"5a 4b", false, {}},
        {"",
         false,
         {"Sende Get Programmversion", "ACK-Telegramm empfangen.",
          "Programmversion-Telegramm empfangen: ZK3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        model.set_show_hex(c.hex);
        // fromUtf8 turns the "" of the last case into an empty filter, which lets every line
        // through again.
        model.set_filter(QString::fromUtf8(c.filter));
        EXPECT_EQ(rows(), c.rows);
    }
}

TEST_F(LogModelTest, LinesLoggedWhileFilteredAppearOnlyWhenTheyMatch) {
    // Set before anything is logged, so each line is judged as it is appended and not by a later
    // pass over the store.
    model.set_filter(QStringLiteral("ack"));
    fill();
    log(QStringLiteral("NAK-Telegramm empfangen."));
    log(QStringLiteral("ACK-Telegramm empfangen."), kAck);
    EXPECT_EQ(rows(), QStringList({"ACK-Telegramm empfangen.", "ACK-Telegramm empfangen."}));
    // Lines hidden by the filter are still stored: the three from fill and the two logged after it
    // come back once it is cleared. "NAK" does not contain "ack", so that line was among the
    // hidden ones.
    model.set_filter(QString());
    EXPECT_EQ(model.rowCount(), 5);
}

TEST(LogModel, TheOldestLineLeavesWithItsHexRow) {
    // With room for three lines, a4 pushes out a1 and a5 pushes out b2. Each takes two rows with
    // it, the text and the hex row.
    LogModel model(3);
    model.set_show_hex(true);
    // With hex shown the filter also searches the frame, and "a" is found in its A5. So b2 has
    // rows as well, until it falls out as the second oldest line.
    model.set_filter(QStringLiteral("a"));
    for (const char* text : {"a1", "b2", "a3", "a4", "a5"}) model.append(at(), text, kAck);
    QStringList rows;
    for (int r = 0; r < model.rowCount(); ++r) rows.append(model.row_text(r));
    EXPECT_EQ(rows, QStringList({"a3", "  A5 02 00 1D 0F", "a4", "  A5 02 00 1D 0F", "a5",
                                 "  A5 02 00 1D 0F"}));
}

// --- Saving ---

class LogSaveTest : public LogModelTest {
  protected:
    // A fatal failure here keeps the test body from running, so nothing is saved to a path without
    // a folder behind it.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
};

TEST_F(LogSaveTest, WritesEveryLineWithItsTimeInUtf8WhateverTheFilter) {
    fill();
    log(QStringLiteral("Größe €"));
    // The filter leaves one row on screen, yet all four lines must be in the file: saving goes by
    // the store and not by the rows shown.
    model.set_filter(QStringLiteral("ack"));
    const QString path = dir.filePath("senden.txt");
    model.save(path);
    // The file has the full date, a T and CRLF line ends, unlike the rows. The last line was
    // logged without an offset and so carries the earliest time again; order is that of logging.
    // The e of "Größe" is written \x65 because a plain e after \x9F would be read as another hex
    // digit.
    EXPECT_EQ(read_file_bytes(path),
              QByteArray("2026-12-15T10:11:12.345 Sende Get Programmversion\r\n"
                         "2026-12-15T10:11:12.346 ACK-Telegramm empfangen.\r\n"
                         "2026-12-15T10:11:13.347 Programmversion-Telegramm empfangen: ZK3\r\n"
                         "2026-12-15T10:11:12.345 Gr\xC3\xB6\xC3\x9F\x65 \xE2\x82\xAC\r\n"));
    model.set_show_hex(true);
    // Saving to the same path replaces the file. Hex rows are written when they are shown, each
    // with the full time of its line.
    model.save(path);
    EXPECT_TRUE(
        read_file_bytes(path).contains("2026-12-15T10:11:12.346 ACK-Telegramm empfangen.\r\n"
                                       "2026-12-15T10:11:12.346   A5 02 00 1D 0F\r\n"));
}

TEST_F(LogSaveTest, AFullPaneIsWrittenWhole) {
    LogModel big(100000);
    for (int i = 0; i < 100000; ++i) big.append(at(i), QStringLiteral("Zeile %1").arg(i));
    const QString path = dir.filePath("gross.txt");
    big.save(path);
    // Splitting at the line feed leaves the carriage return at the end of each piece, which is why
    // the checks below end in \r.
    const QList<QByteArray> lines = read_file_bytes(path).split('\n');
    ASSERT_EQ(lines.size(), 100001);  // the last line ends too
    EXPECT_TRUE(lines[0].endsWith(" Zeile 0\r"));
    EXPECT_TRUE(lines[99999].endsWith(" Zeile 99999\r"));
}

TEST_F(LogSaveTest, FailuresAreRaisedAsFileErrorsAndTheOldFileStays) {
    fill();
    const QString old_file = dir.filePath("alt.txt");
    // This file must survive the failed save over it. It is stored with a line end, hence
    // "alt\r\n" in the check at the end.
    create_text_file(old_file, QStringLiteral("alt"));
    struct Case {
        const char* name;
        QString path;
        bool full;
        QString message;
    };
    const std::vector<Case> cases = {
        {"disk full", old_file, true, QStringLiteral("Disk voll")},
        {"missing folder", dir.filePath("fehlt/log.txt"), false,
         QStringLiteral("Pfad nicht gefunden")},
        {"a folder", dir.path(), false, QStringLiteral("Ist ein Ordner")},
        {"a device", null_device(), false,
         QStringLiteral("Keine gewöhnliche Datei: ") + null_device()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays empty if save raises nothing, so a failure that goes unreported shows up as a
        // wrong message.
        QString message;
        try {
            // Lives inside the try block, so the disk is full only during the save: when the
            // exception leaves the block, the object is destroyed before the handler runs.
            std::optional<FullDisk> full;
            if (c.full) full.emplace();
            model.save(c.path);
        } catch (const EInOutError& e) {
            message = e.message();
        }
        EXPECT_EQ(message, c.message);
    }
    EXPECT_EQ(read_file_bytes(old_file), QByteArray("alt\r\n"));
    // Hidden files are listed too, so a temporary file left behind by a failed save would be
    // found.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("alt.txt")});
}

// --- View ---

class LogViewTest : public testing::Test {
  protected:
    // Keeps 1000 lines; the scrolling test below goes past that limit on purpose.
    LogView view{nullptr, 1000};

    void SetUp() override {
        // A fixed clock gives every line the time 10:11:12.345, so copied text can be compared
        // literally.
        view.set_clock([] { return at(); });
        // Makes the viewport about ten text rows high, with frame and horizontal scroll bar added
        // on top. Five lines then fit without scrolling, while a hundred do not.
        view.resize(400, 10 * view.fontMetrics().height() + 2 * view.frameWidth() +
                             view.horizontalScrollBar()->sizeHint().height());
        view.show();
    }
    void log_lines(int from, int to) {
        for (int i = from; i < to; ++i) view.append(QStringLiteral("Zeile %1").arg(i));
    }
    int last_visible_row() const {
        // The division drops a row that is only partly visible. With ten rows in sight and row 90
        // at the top this gives 99.
        return view.first_visible_row() + view.viewport()->height() / view.fontMetrics().height() -
               1;
    }
};

TEST_F(LogViewTest, FollowsTheNewestLineUntilScrolledUp) {
    log_lines(0, 100);
    EXPECT_TRUE(view.following());
    EXPECT_EQ(last_visible_row(), 99);

    // The scroll bar counts in rows, so 20 puts row 20 at the top. Leaving the bottom is what ends
    // following; there is no separate switch.
    view.verticalScrollBar()->setValue(20);  // the user scrolls up
    EXPECT_FALSE(view.following());
    log_lines(100, 200);
    EXPECT_EQ(view.first_visible_row(), 20);

    // Reaching the bottom again, by whatever way the bar gets there, resumes following, and the
    // next lines pull the view along.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    EXPECT_TRUE(view.following());
    log_lines(200, 210);
    EXPECT_EQ(last_visible_row(), 209);
    EXPECT_EQ(view.lines().last(), "Zeile 209");
}

TEST_F(LogViewTest, ScrolledUpTheSameLinesStayInSightWhileTheOldestFallOut) {
    log_lines(0, 1000);
    view.verticalScrollBar()->setValue(500);
    log_lines(1000, 1300);
    EXPECT_EQ(view.model().row_text(view.first_visible_row()), "Zeile 500");
    // Scrolled to the very top, the top shows the oldest line kept.
    view.verticalScrollBar()->setValue(0);
    log_lines(1300, 1301);
    EXPECT_EQ(view.model().row_text(view.first_visible_row()), "Zeile 301");
}

TEST_F(LogViewTest, SelectedRowsAreCopied) {
    log_lines(0, 5);
    view.model().set_show_times(true);
    // Both ends are included: rows 1 to 3 are three lines. They are copied as shown, with times,
    // and joined by line feeds without one at the end.
    view.select_rows(1, 3);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(),
              "10:11:12.345 Zeile 1\n10:11:12.345 Zeile 2\n10:11:12.345 Zeile 3");
    // Shift+Down extends the selection.
    QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(view.selection_first(), 1);
    EXPECT_EQ(view.selection_last(), 4);
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    view.copy();
    // Five rows joined give four line feeds, so the count proves that Ctrl+A took all of them.
    EXPECT_EQ(QApplication::clipboard()->text().count(u'\n'), 4);
}

TEST_F(LogViewTest, AClickSelectsTheRowUnderTheMouse) {
    log_lines(0, 5);
    const int h = view.fontMetrics().height();
    // Positions are relative to the viewport, whose top row is 0 here. Half a row below 2 * h is
    // the middle of row 2, and one pixel below 3 * h is just inside row 3, which catches rounding
    // at the border.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(10, 2 * h + h / 2));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 3 * h + 1));
    EXPECT_EQ(view.selected_text(), "Zeile 2\nZeile 3");
}

TEST_F(LogViewTest, TheAccessibleListExposesTheRowsText) {
    log_lines(0, 3);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_EQ(list->childCount(), 3);
    QAccessibleInterface* row = list->child(2);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->role(), QAccessible::ListItem);
    EXPECT_EQ(row->text(QAccessible::Name), "Zeile 2");
    // child and indexOfChild must be inverses of each other, and a row must lead back to its list,
    // or a screen reader loses its place.
    EXPECT_EQ(list->indexOfChild(row), 2);
    EXPECT_EQ(row->parent(), list);
    view.clear();
    // The list's interface is asked again after clear and must report the present state, not the
    // rows it had when it was fetched. The row's interface is not used any more by then.
    EXPECT_EQ(list->childCount(), 0);
}

}  // namespace
