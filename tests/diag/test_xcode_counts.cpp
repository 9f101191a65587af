/*
 * Checks the tally of received codes, the texts of the figures of a running test, and the box that
 * shows them. ReceptionTest::hook_xcode works out kind and row of a code, and each code then
 * counts twice in XcodeCounts, once for its kind and once for its row. The figure functions turn a
 * test object into a list of texts in the same order as their captions, which FiguresBox then
 * shows. Clock and elapsed time are passed in as functions, so expected times are exact.
 */
#include "diag/endurance_test.h"
#include "diag/live_figures.h"
#include "diag/ui/figures_box.h"
#include "diag/xcode_counts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>

namespace {

// Takes plain ints so that hex values from a table need no cast at each call; empfangen keeps the
// value the record starts with.
T_tele_xcode xcode(int c0, int c1, int c2) {
    T_tele_xcode r;
    r.Data = {static_cast<std::uint8_t>(c0), static_cast<std::uint8_t>(c1),
              static_cast<std::uint8_t>(c2)};
    return r;
}

// Reads through the model's display role, so the tests compare the text a view would get.
QString cell(const XcodeCounts& model, int line, int column) {
    return model.data(model.index(line, column), Qt::DisplayRole).toString();
}

}  // namespace

TEST(XcodeCountsTable, FixedSequenceOfCodes) {
    QTemporaryDir dir;
    int clock_calls = 0;
    ReceptionTest test(
        [] {}, [](const QString&) {}, [](const QString&) {},
        [&] {
            // Each call moves the time on by one second, so the n-th code carries second n. The
            // expected times hold only if the clock is asked exactly once per code and not at all
            // by start.
            ++clock_calls;
            return Timestamp{QStringLiteral("15.12.2026"),
                             QStringLiteral("10:00:%1").arg(clock_calls, 2, 10, QLatin1Char('0'))};
        });
    sensor_codes_t codes;
    codes[0] = QStringLiteral("010056");   // NO
    codes[7] = QStringLiteral("0A0B35");   // SM
    codes[12] = QStringLiteral("0A0B31");  // RE: same first five digits as SM, so RE wins
    test.start(dir.filePath(QStringLiteral("x.csv")));

    // c0, c1, c2 in order of arrival, with the kind and row each must get.
    struct Arrival {
        int c0, c1, c2;
        const char* kind;
        const char* row;
    };
    // The bytes stand lowest first: 0x56, 0x00, 0x01 is 010056, whose last digit 6 means Wind
    // stark and whose first five digits match codes[0], Nord Oben.
    const Arrival sequence[] = {
        {0x56, 0x00, 0x01, "Wind stark", "Nord Oben"},
        {0x55, 0x00, 0x01, "Sonne hell", "Nord Oben"},
        {0x39, 0x0B, 0x0A, "Regen", "Regen extra"},
        {0x33, 0x0B, 0x0A, "Service", "Regen extra"},
        {0x50, 0x00, 0x01, "", "Nord Oben"},
        {0x17, 0x22, 0x03, "Wind schwach", "unbekannt"},
        {0x5D, 0x00, 0x01, "Kein Regen", "Nord Oben"},
        {0x56, 0x00, 0x01, "Wind stark", "Nord Oben"},
        {0xF1, 0xFF, 0xFF, "Sonne dunkel", "unbekannt"},
    };
    for (const Arrival& a : sequence) {
        SCOPED_TRACE(a.c0);
        const auto shown = test.hook_xcode(xcode(a.c0, a.c1, a.c2), codes);
        // The result is optional and is dereferenced below, hence the ASSERT.
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->kind, QString::fromUtf8(a.kind));
        EXPECT_EQ(shown->row_name, QString::fromUtf8(a.row));
    }

    const XcodeCounts& model = test.counts();
    // The lines are eight kinds, with andere for codes without a kind, followed by fourteen rows,
    // with unbekannt last.
    ASSERT_EQ(model.rowCount(), 22);
    ASSERT_EQ(model.columnCount(), 4);
    // name -> count, time of the last
    const std::map<QString, std::pair<QString, QString>> expected = {
        {QStringLiteral("Service"), {"1", "15.12.2026 10:00:04"}},
        {QStringLiteral("Sonne hell"), {"1", "15.12.2026 10:00:02"}},
        {QStringLiteral("Sonne dunkel"), {"1", "15.12.2026 10:00:09"}},
        {QStringLiteral("Regen"), {"1", "15.12.2026 10:00:03"}},
        {QStringLiteral("Kein Regen"), {"1", "15.12.2026 10:00:07"}},
        {QStringLiteral("Wind schwach"), {"1", "15.12.2026 10:00:06"}},
        {QStringLiteral("Wind stark"), {"2", "15.12.2026 10:00:08"}},
        {QStringLiteral("andere"), {"1", "15.12.2026 10:00:05"}},
        {QStringLiteral("Nord Oben"), {"5", "15.12.2026 10:00:08"}},
        {QStringLiteral("Regen extra"), {"2", "15.12.2026 10:00:04"}},
        {QStringLiteral("unbekannt"), {"2", "15.12.2026 10:00:09"}},
    };
    for (int line = 0; line < model.rowCount(); ++line) {
        const QString name = cell(model, line, XcodeCounts::NAME);
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(cell(model, line, XcodeCounts::GROUP), line < XcodeCounts::kKinds
                                                             ? QStringLiteral("Befehlsart")
                                                             : QStringLiteral("Zeile"));
        const auto it = expected.find(name);
        // A line missing from the map must show count 0 and no time, so the loop also proves that
        // no code was counted in a wrong line.
        const auto want = it != expected.end() ? it->second : std::pair<QString, QString>{"0", ""};
        EXPECT_EQ(cell(model, line, XcodeCounts::COUNT), want.first);
        EXPECT_EQ(cell(model, line, XcodeCounts::LAST), want.second);
    }
    EXPECT_EQ(cell(model, XcodeCounts::kKinds + 7, XcodeCounts::NAME), QStringLiteral("Süd Mitte"));
    EXPECT_EQ(cell(model, 21, XcodeCounts::NAME), QStringLiteral("unbekannt"));
    EXPECT_EQ(test.codes_received(), 9u);
    EXPECT_EQ(test.rows_written(), 9u);
}

TEST(XcodeCountsTable, ClearSignalsAResetAndEmptiesEveryLine) {
    XcodeCounts model;
    // Added before the signals are connected, so the counter below sees only the second add while
    // the count reaches 2.
    model.add({QStringLiteral("u"), QStringLiteral("Regen"), QStringLiteral("Ost Mitte")},
              {QStringLiteral("d"), QStringLiteral("t")});
    int changed = 0, resets = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changed; });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    model.add({QStringLiteral("u"), QStringLiteral("Regen"), QStringLiteral("Ost Mitte")},
              {QStringLiteral("d"), QStringLiteral("t")});
    EXPECT_EQ(changed, 2);  // the kind's line and the row's line
    EXPECT_EQ(model.count(XcodeCounts::row_line(QStringLiteral("Ost Mitte"))), 2u);
    // Clearing is announced as one model reset, not as a change of each line.
    model.clear();
    EXPECT_EQ(resets, 1);
    for (int line = 0; line < model.rowCount(); ++line) {
        EXPECT_EQ(model.count(line), 0u);
        EXPECT_EQ(model.last(line), QString());
    }
}

TEST(RunFigureTexts, RunningTime) {
    // Milliseconds are cut off, not rounded: 999 is still 00:00:00. Hours do not wrap at a day and
    // may take three digits, so 123 hours and 61 seconds give 123:01:01. A negative time shows as
    // zero.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "00:00:00"},
        {999, "00:00:00"},
        {1000, "00:00:01"},
        {1000 * 3599, "00:59:59"},
        {1000 * 3600, "01:00:00"},
        {1000 * 86400, "24:00:00"},
        {1000ll * 3600 * 123 + 1000 * 61, "123:01:01"},
        {-50, "00:00:00"},
    };
    for (const auto& [ms, text] : cases) {
        SCOPED_TRACE(ms);
        EXPECT_EQ(running_time_text(ms), QString::fromLatin1(text));
    }
}

TEST(RunFigureTexts, FiguresOfBothTests) {
    QTemporaryDir dir;
    const Clock clock = [] { return Timestamp{}; };
    // The test object gets a function that reads this variable by reference, so raising it below
    // is what lets time pass.
    std::int64_t now_ms = 0;
    SensorTest sensor([] {}, [](const QString&) {}, [](const QString&) {}, clock,
                      [&now_ms] { return now_ms; });
    const QString file = dir.filePath(QStringLiteral("s.csv"));
    // Starting sends the first request; each of the 25 ticks below sends one more, which makes the
    // 26 expected.
    sensor.start(file, 0);
    for (int i = 0; i < 25; ++i) {
        // Time is moved on before the step, so the step sees the new value. The expected running
        // time of one second needs 25 ticks to last at least 1000 and less than 2000 ms.
        now_ms += kTickMs;
        sensor.tick_step();
    }
    sensor.log_answer(SensorView{});
    // 25 requests after the first had no answer: each missed when the next
    // went out; the answer is the last one's, in time.
    EXPECT_EQ(sensor_figures(sensor), (QStringList{"00:00:01", "26", "1", "0", "25", "0", "1", "0",
                                                   QDir::toNativeSeparators(file)}));
    // The captions name the figures by position: 26 sent, 1 in time, 0 late, 25 missed, 0 not
    // sent, 1 row written, 0 not written. In time, late and missed together make up the 26 sent.
    EXPECT_EQ(
        sensor_figure_captions(),
        (QStringList{"Laufzeit", "Anfragen gesendet", "Antworten rechtzeitig",
                     "Antworten verspätet", "Antworten ausgeblieben", "Anfragen nicht gesendet",
                     "Zeilen geschrieben", "Zeilen nicht geschrieben", "Datei"}));

    ReceptionTest empfang([] {}, [](const QString&) {}, [](const QString&) {}, clock);
    // A test that was never started has a running time of zero and an empty file name, not missing
    // entries.
    EXPECT_EQ(empfang_figures(empfang), (QStringList{"00:00:00", "0", "0", "0", "0", ""}));
    // One caption for each of the six figures above.
    EXPECT_EQ(empfang_figure_captions().size(), 6);
}

TEST(FiguresBoxWidget, ShowsFiguresAndAsksToOpenTheFolder) {
    // The first argument names the box and also prefixes its labels, which are numbered from 0;
    // the last one names the button and may be left out.
    FiguresBox box(QStringLiteral("DT_Figures"), QStringLiteral("Lauf"), sensor_figure_captions(),
                   QStringLiteral("DT_OpenFolder"));
    ASSERT_NE(box.open_folder, nullptr);
    EXPECT_EQ(box.objectName(), QStringLiteral("DT_Figures"));
    EXPECT_EQ(box.findChild<QPushButton*>(QStringLiteral("DT_OpenFolder")), box.open_folder);
    EXPECT_FALSE(box.open_folder->isEnabled());  // no file yet

    std::vector<QUrl> asked;
    QObject::connect(&box, &FiguresBox::open_folder_requested,
                     [&](const QUrl& url) { asked.push_back(url); });
    // The last figure is the file. The test does not create it: the path in the list is what
    // enables the button.
    box.show_figures(
        {"01:02:03", "7", "5", "1", "1", "0", "6", "0", QStringLiteral("/tmp/logs/s.csv")});
    EXPECT_EQ(box.values()[0]->text(), QStringLiteral("01:02:03"));
    // Number 4 is the fifth figure. Its neighbour, number 3, also reads 1, so the accessible name
    // checked next is what tells the two apart.
    EXPECT_EQ(box.findChild<QLabel*>(QStringLiteral("DT_Figures_4"))->text(), QStringLiteral("1"));
    EXPECT_EQ(box.findChild<QLabel*>(QStringLiteral("DT_Figures_4"))->accessibleName(),
              QStringLiteral("Antworten ausgeblieben"));
    // Clicking a disabled button does nothing, so the checks after the click would mean little if
    // this failed.
    ASSERT_TRUE(box.open_folder->isEnabled());
    box.open_folder->click();
    // The folder as the system names it: on Windows with the current drive.
    const QString folder = QFileInfo(QStringLiteral("/tmp/logs/s.csv")).absolutePath();
    // Exactly one request is expected, and it names the folder, not the file.
    EXPECT_EQ(asked, (std::vector<QUrl>{QUrl::fromLocalFile(folder)}));

    // Without a button name the box makes no button, and open_folder stays null.
    FiguresBox plain(QStringLiteral("EM_Figures"), QStringLiteral("Lauf"),
                     empfang_figure_captions());
    EXPECT_EQ(plain.open_folder, nullptr);
    EXPECT_EQ(plain.values().size(), 6u);
}
