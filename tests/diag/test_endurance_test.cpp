/*
 * Checks the sensor and reception endurance tests against real files in a temporary folder:
 * pacing, the exact bytes of the logs, failures and the figures of a run. Two rigs stand in for
 * the window: they count requests, collect the pane lines and move a clock of their own with each
 * tick, so no test waits for real time. A run begins with start(), which writes the header if the
 * file is new and sends the first request; after that ticks drive the pace, and answers or codes
 * are handed in by the test. Date and time are fixed, so whole files can be compared.
 */
#include "diag/endurance_test.h"

#include "files/file_errors.h"
#include "files/text_file.h"
#include "support/full_disk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <vector>

namespace {

const Timestamp kWhen{QStringLiteral("15.12.2026"), QStringLiteral("10:11:12")};
const Clock kClock = [] { return kWhen; };

// The logs are Latin-1, hence the single bytes E4 and FC. The literal is split after \xFC because
// the d that follows is a hex digit and would be read as part of the escape.
const QByteArray kSensorHeader =
    "Windrichtung;Windst\xE4rke [km/h];"
    "Wert Sonne NO [klx];Wert Sonne NM [klx];Wert Sonne NU [klx];"
    "Wert Sonne OO [klx];Wert Sonne OM [klx];Wert Sonne OU [klx];"
    "Wert Sonne SO [klx];Wert Sonne SM [klx];Wert Sonne SU [klx];"
    "Wert Sonne WO [klx];Wert Sonne WM [klx];Wert Sonne WU [klx];"
    "Regenmeldung;Servicemeldung Nord;Servicemeldung Ost;Servicemeldung S\xFC"
    "d;"
    "Servicemeldung West;Datum;Uhrzeit\r\n";
// The row for sample_view(): direction 5 is Süd, the speed is 12, and each of the four sun values
// 40, 3, 0 and 17 fills three columns. The last byte, 144 (128 + 16), has two bits set, and the
// row has two Ja.
const QByteArray kSensorRow =
    "S\xFC"
    "d;12;40;40;40;3;3;3;0;0;0;17;17;17;Ja;Nein;Nein;Ja;Nein;15.12.2026;10:11:12\r\n";
const QByteArray kXcodeHeader = "Empfangener Code;Befehlsart;Bekannter Code;Datum;Uhrzeit\r\n";

// Text that is no number gives 0, as toInt() does, and the cast keeps only the low eight bits.
std::uint8_t byte(const char* decimal) {
    return static_cast<std::uint8_t>(QString::fromLatin1(decimal).toInt());
}

// Only the direction can be changed; the other bytes stay those that kSensorRow expects.
SensorView sample_view(const char* wind = "5") {
    T_tele_get_sensorstatus r;
    r.Data = {byte(wind), 12, 40, 3, 0, 17, 144};
    return make_sensor_view(r);
}

T_tele_xcode xcode(const char* c0, const char* c1, const char* c2) {
    T_tele_xcode r;
    r.Data = {byte(c0), byte(c1), byte(c2)};
    return r;
}

// The callbacks hold this, so a rig has to stay where it was made: a copy would still count into
// the first one.
struct SensorRig {
    int requests = 0;
    std::int64_t now_ms = 0;  // the run times' clock, 50 ms a tick
    std::vector<QString> senden, empfang;
    SensorTest test{[this] { ++requests; }, [this](const QString& s) { senden.push_back(s); },
                    [this](const QString& s) { empfang.push_back(s); }, kClock,
                    [this] { return now_ms; }};

    // An answer to a request of its own, as the controller gives one.
    bool answer(const SensorView& view) {
        // Counted first, so that a test can log more answers than start() and the ticks have sent
        // requests, with each answer still having one of its own.
        test.count_request();
        return test.log_answer(view);
    }
    // One main tick as the window runs it.
    void tick() {
        // The clock moves before the step, so the step already sees the time at the end of its
        // tick.
        now_ms += kTickMs;
        test.tick_step();
    }
    // The ticks (counted from 1) in which a request went out.
    std::vector<int> request_ticks(int ticks) {
        std::vector<int> at;
        for (int t = 1; t <= ticks; ++t) {
            const int before = requests;
            tick();
            if (requests != before) at.push_back(t);
        }
        return at;
    }
};

struct EmpfangRig {
    int requests = 0;
    std::int64_t now_ms = 0;
    std::vector<QString> senden, empfang;
    // Takes the same kinds of callbacks as the sensor rig; the empty braces are only there to
    // reach the time source behind them.
    ReceptionTest test{[this] { ++requests; },
                       [this](const QString& s) { senden.push_back(s); },
                       [this](const QString& s) { empfang.push_back(s); },
                       kClock,
                       {},
                       [this] { return now_ms; }};
    void tick() {
        now_ms += kTickMs;
        test.tick_step();
    }
};

// Each test gets a new fixture and so an empty folder of its own, which is why the same file names
// can be used throughout.
class DauertestFiles : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

}  // namespace

// --- Interval ---

TEST(SensorDauertestInterval, AcceptsZeroTo3276) {
    // An empty result means the text is accepted. The upper limit fits sixteen bits: 3276 seconds
    // at 20 ticks each are 65520, while 3277 would be 65540, beyond 65535.
    for (const char* text : {"0", "1", "30", "3276"})
        EXPECT_FALSE(SensorTest::check_interval(QString::fromLatin1(text))) << text;
}

TEST(SensorDauertestInterval, RefusesWithMessage) {
    // Covers empty text, letters, the first value past the limit, a negative one, one too large
    // for 32 bits, a fraction and a number with a unit.
    for (const char* text : {"", "abc", "3277", "-1", "99999999999", "3.5", "30s"}) {
        const auto message = SensorTest::check_interval(QString::fromLatin1(text));
        ASSERT_TRUE(message) << text;
        EXPECT_EQ(*message, QStringLiteral("Das Abfrageintervall muss eine ganze Zahl von 0 bis "
                                           "3276 Sekunden sein!!"));
    }
}

// The interval is checked again by start(), before anything else happens: a refused value leaves
// no file and sends no request. It throws std::invalid_argument, not the EInOutError of a file
// failure.
TEST_F(DauertestFiles, StartRefusesIntervalOutsideTimer) {
    SensorRig rig;
    EXPECT_THROW(rig.test.start(path("a.csv"), 3277), std::invalid_argument);
    EXPECT_THROW(rig.test.start(path("a.csv"), -1), std::invalid_argument);
    EXPECT_FALSE(rig.test.running());
    EXPECT_FALSE(file_exists(path("a.csv")));
    EXPECT_EQ(rig.requests, 0);
}

// --- Pacing ---

TEST_F(DauertestFiles, Interval30RequestsEvery600Ticks) {
    SensorRig rig;
    rig.test.start(path("a.csv"), 30);
    // The first request goes out within start(), and the countdown to the next begins there: 30
    // seconds at 20 ticks are 600. After 1800 ticks that makes 1 + 3 requests, each with its pane
    // line.
    EXPECT_EQ(rig.requests, 1);
    EXPECT_EQ(rig.test.pace_ticks(), 600);
    ASSERT_EQ(rig.senden.size(), 1u);
    EXPECT_EQ(rig.senden[0],
              QStringLiteral("Sende Get Sensorstatus: 15.12.2026: Uhrzeit = 10:11:12"));
    EXPECT_EQ(rig.request_ticks(1800), (std::vector<int>{600, 1200, 1800}));
    EXPECT_EQ(rig.senden.size(), 4u);
    EXPECT_EQ(rig.senden.back(), rig.senden.front());
}

// An interval of 0 leaves no ticks to count down, so each tick sends a request, on top of the one
// from start().
TEST_F(DauertestFiles, Interval0RequestsEveryTick) {
    SensorRig rig;
    rig.test.start(path("a.csv"), 0);
    EXPECT_EQ(rig.requests, 1);
    EXPECT_EQ(rig.request_ticks(5), (std::vector<int>{1, 2, 3, 4, 5}));
}

// The longest interval must come round a second time too: 65520 and then 131040, with no wrap on
// reload.
TEST_F(DauertestFiles, Interval3276FillsTimer) {
    SensorRig rig;
    rig.test.start(path("a.csv"), 3276);
    EXPECT_EQ(rig.test.pace_ticks(), 65520);
    EXPECT_EQ(rig.request_ticks(65520 * 2), (std::vector<int>{65520, 131040}));
}

// A port opened by the search lets the test ask in the next tick; a held
// request goes out one tick later; the pace goes on from either.
TEST_F(DauertestFiles, PaceRestartedOrHeld) {
    SensorRig rig;
    rig.test.start(path("a.csv"), 1);
    // At 1 second the next request is due in tick 20, so five ticks bring none. After
    // restart_pace() the very next tick sends it.
    EXPECT_EQ(rig.request_ticks(5), std::vector<int>{});
    rig.test.restart_pace();
    EXPECT_EQ(rig.request_ticks(20), (std::vector<int>{1}));
    // The last request went out in the first of 20 ticks, so 19 have been counted and the coming
    // tick is the due one. Holding moves the request from that tick to the one after.
    rig.test.hold_due_request();
    EXPECT_EQ(rig.request_ticks(2), (std::vector<int>{2}));
    // The held request loads the full pace again, so the delay of one tick is not made up later.
    EXPECT_EQ(rig.test.pace_ticks(), 20);
    rig.test.hold_due_request();  // not due: nothing held
    EXPECT_EQ(rig.request_ticks(20), (std::vector<int>{20}));
}

// Stopping ends the requests but not the countdown: of 20 ticks, 5 pass after the stop and 15
// remain.
TEST_F(DauertestFiles, PaceCountsOnAfterTheStop) {
    SensorRig rig;
    rig.test.start(path("a.csv"), 1);
    rig.test.stop();
    EXPECT_TRUE(rig.request_ticks(5).empty());
    EXPECT_EQ(rig.test.pace_ticks(), 15);
}

// Uses interval 0, where a single tick would already show a request that slipped through. The late
// answer must not reach the file either, so only the header is in it.
TEST_F(DauertestFiles, StopEndsRequests) {
    SensorRig rig;
    rig.test.start(path("a.csv"), 0);
    rig.test.stop();
    EXPECT_FALSE(rig.test.running());
    EXPECT_TRUE(rig.request_ticks(10).empty());
    rig.test.log_answer(sample_view());  // an answer after the stop is not the test's
    EXPECT_EQ(read_file_bytes(path("a.csv")), kSensorHeader);
}

// --- Sensor CSV ---

TEST_F(DauertestFiles, SensorFileByteForByte) {
    SensorRig rig;
    rig.test.start(path("a.csv"), 30);
    EXPECT_EQ(read_file_bytes(path("a.csv")), kSensorHeader);  // before any answer
    rig.answer(sample_view());
    // Direction 9 has no name: its column stays empty and the rest of the row is unchanged.
    rig.answer(sample_view("9"));
    EXPECT_EQ(read_file_bytes(path("a.csv")),
              kSensorHeader + kSensorRow +
                  ";12;40;40;40;3;3;3;0;0;0;17;17;17;Ja;Nein;Nein;Ja;Nein;15.12.2026;10:11:12\r\n");
    EXPECT_EQ(rig.empfang,
              (std::vector<QString>(2, QStringLiteral("tele_send_sensorstatus empfangen: "
                                                      "15.12.2026: Uhrzeit = 10:11:12"))));
}

// The header depends on whether the file exists, not on the run: a second start on the same file
// goes on below the rows already there.
TEST_F(DauertestFiles, SensorExistingFileGetsNoSecondHeader) {
    SensorRig rig;
    rig.test.start(path("a.csv"), 30);
    rig.test.log_answer(sample_view());
    rig.test.stop();
    rig.test.start(path("a.csv"), 30);
    rig.test.log_answer(sample_view());
    EXPECT_EQ(read_file_bytes(path("a.csv")), kSensorHeader + kSensorRow + kSensorRow);
}

// Changing the file between runs must redirect the rows completely; the first file keeps its
// single row.
TEST_F(DauertestFiles, SensorTwoRunsWriteOnlyTheirOwnFiles) {
    SensorRig rig;
    rig.test.start(path("a.csv"), 30);
    rig.answer(sample_view());
    rig.test.stop();
    rig.test.start(path("b.csv"), 30);
    EXPECT_EQ(rig.test.log_file(), path("b.csv"));
    rig.answer(sample_view());
    rig.answer(sample_view());
    EXPECT_EQ(read_file_bytes(path("a.csv")), kSensorHeader + kSensorRow);
    EXPECT_EQ(read_file_bytes(path("b.csv")), kSensorHeader + kSensorRow + kSensorRow);
}

TEST_F(DauertestFiles, FileDeletedWhileRunningComesBackWithHeader) {
    SensorRig sensor;
    EmpfangRig empfang;
    sensor.test.start(path("a.csv"), 30);
    empfang.test.start(path("x.csv"));
    sensor.answer(sample_view());
    empfang.test.hook_xcode(xcode("86", "0", "1"), {});
    // Deleted between two rows, each file is made again by the next row, header first. The row
    // from before is gone from the disk but still counts, hence 3 written sensor rows with 2 in
    // the file, and 2 codes with 1.
    ASSERT_TRUE(QFile::remove(path("a.csv")));
    ASSERT_TRUE(QFile::remove(path("x.csv")));
    sensor.answer(sample_view());
    sensor.answer(sample_view());
    empfang.test.hook_xcode(xcode("86", "0", "1"), {});
    const QByteArray xrow = "|u----uuuo|;Wind stark;unbekannt;15.12.2026;10:11:12\r\n";
    EXPECT_EQ(read_file_bytes(path("a.csv")), kSensorHeader + kSensorRow + kSensorRow);
    EXPECT_EQ(read_file_bytes(path("x.csv")), kXcodeHeader + xrow);
    EXPECT_EQ(sensor.test.rows_written(), 3u);
    EXPECT_EQ(empfang.test.rows_written(), 2u);
}

TEST_F(DauertestFiles, FolderInPlaceOfDeletedFileLosesRowWithoutHeader) {
    SensorRig rig;
    rig.test.start(path("a.csv"), 30);
    ASSERT_TRUE(QFile::remove(path("a.csv")));
    // A folder under the file's name makes the write fail for every user, which a missing write
    // permission would not do for root. The row is lost and counted as not written.
    ASSERT_TRUE(QDir().mkdir(path("a.csv")));
    EXPECT_THROW(rig.test.log_answer(sample_view()), EInOutError);
    EXPECT_TRUE(QFileInfo(path("a.csv")).isDir());
    EXPECT_EQ(rig.test.rows_written(), 0u);
}

// A full disk shows one failure, not one per row, until a row is written
// again; every row lost is counted.
TEST_F(DauertestFiles, ARunOfFailedRowsRaisesOnceAndIsCounted) {
    SensorRig sensor;
    EmpfangRig empfang;
    sensor.test.start(path("a.csv"), 30);
    empfang.test.start(path("x.csv"));
    // Swaps each log for a folder of the same name, or removes that folder again. After unblocking
    // there is no file at all, so the next row also brings a new header.
    const auto block = [&](bool blocked) {
        for (const char* name : {"a.csv", "x.csv"}) {
            QFile::remove(path(name));
            if (blocked)
                ASSERT_TRUE(QDir().mkdir(path(name)));
            else
                QDir(path(name)).removeRecursively();
        }
    };
    // Gives each test one row and returns how many of the two raised, 0 to 2. Each has its own
    // try, so a failure of the sensor log does not keep the code from the other.
    const auto rows = [&] {
        int raised = 0;
        try {
            sensor.answer(sample_view());
        } catch (const EInOutError&) {
            ++raised;
        }
        try {
            empfang.test.hook_xcode(xcode("86", "0", "1"), {});
        } catch (const EInOutError&) {
            ++raised;
        }
        return raised;
    };

    block(true);
    EXPECT_EQ(rows(), 2);  // one box for each test's file
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(sensor.test.rows().failing());
    // Counts the silent losses as well: one row that raised and two that did not.
    EXPECT_EQ(sensor.test.rows().not_written(), 3u);
    EXPECT_EQ(empfang.test.rows().not_written(), 3u);
    EXPECT_TRUE(sensor.empfang.empty());  // no pane line for a row not written
    EXPECT_EQ(empfang.test.codes_received(), 3u);

    block(false);
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(sensor.test.rows().failing());
    // The successful row ends the run of failures, and the count of written rows starts from it.
    // The lost rows stay counted.
    EXPECT_EQ(sensor.test.rows_written(), 1u);
    EXPECT_EQ(read_file_bytes(path("a.csv")), kSensorHeader + kSensorRow);

    block(true);
    EXPECT_EQ(rows(), 2);  // failing again after a row was written
    // Three losses from before and this one: a written row in between rearms the message but does
    // not clear the count.
    EXPECT_EQ(sensor.test.rows().not_written(), 4u);

    // A new run counts from zero.
    block(false);
    sensor.test.stop();
    sensor.test.start(path("a.csv"), 30);
    EXPECT_EQ(sensor.test.rows().not_written(), 0u);
    EXPECT_FALSE(sensor.test.rows().failing());
}

// --- Figures of a run ---

TEST_F(DauertestFiles, SensorFiguresCountTimeRequestsAndRows) {
    SensorRig rig;
    rig.test.start(path("a.csv"), 1);
    // At 20 ticks a second, requests follow in ticks 20, 40, 60, 80 and 100. The 100 ticks of 50
    // ms give the 5000 ms expected below.
    rig.request_ticks(100);  // 5 s: the request of the start and 5 more
    rig.test.log_answer(sample_view());
    rig.test.log_answer(sample_view());
    EXPECT_EQ(rig.test.running_ms(), 5000);
    EXPECT_EQ(rig.test.requests_sent(), 6u);
    EXPECT_EQ(rig.test.rows_written(), 2u);

    // Stopped: the figures stay as they were; the next run starts at 0.
    rig.test.stop();
    // The rig's clock runs on for another two seconds here, which must not show in the figures of
    // the stopped run.
    rig.request_ticks(40);
    EXPECT_EQ(rig.test.running_ms(), 5000);
    EXPECT_EQ(rig.test.requests_sent(), 6u);
    rig.test.start(path("b.csv"), 30);
    EXPECT_EQ(rig.test.running_ms(), 0);
    EXPECT_EQ(rig.test.requests_sent(), 1u);
    EXPECT_EQ(rig.test.rows_written(), 0u);
}

TEST_F(DauertestFiles, LostRowsAreNotCountedAsWritten) {
    SensorRig sensor;
    EmpfangRig empfang;
    sensor.test.start(path("a.csv"), 0);
    empfang.test.start(path("x.csv"));
    // Set up only after both starts, because their headers still have to be written; from here on
    // the rows fail.
    const FullDisk full;
    EXPECT_THROW(sensor.test.log_answer(sample_view()), EInOutError);
    EXPECT_THROW(empfang.test.hook_xcode(xcode("86", "0", "1"), {}), EInOutError);
    EXPECT_EQ(sensor.test.rows_written(), 0u);
    EXPECT_EQ(empfang.test.rows_written(), 0u);
    // The code arrived all the same.
    EXPECT_EQ(empfang.test.codes_received(), 1u);
    EXPECT_EQ(empfang.test.counts().count(XcodeCounts::kind_line(QStringLiteral("Wind stark"))),
              1u);
}

// Ticks and codes before the start and after the stop must leave no mark. The 30 ticks between
// them make 1500 ms, and a new start on the same file clears the counts by kind too.
TEST_F(DauertestFiles, EmpfangFiguresCountRunningCodesOnly) {
    EmpfangRig rig;
    rig.test.tick_step();
    rig.test.hook_xcode(xcode("86", "0", "1"), {});
    rig.test.start(path("x.csv"));
    for (int i = 0; i < 30; ++i) rig.tick();
    rig.test.hook_xcode(xcode("86", "0", "1"), {});
    rig.test.hook_xcode(xcode("85", "0", "1"), {});
    EXPECT_EQ(rig.test.running_ms(), 1500);
    EXPECT_EQ(rig.test.codes_received(), 2u);
    EXPECT_EQ(rig.test.rows_written(), 2u);

    rig.test.stop();
    rig.tick();
    rig.test.hook_xcode(xcode("86", "0", "1"), {});
    EXPECT_EQ(rig.test.running_ms(), 1500);
    EXPECT_EQ(rig.test.codes_received(), 2u);
    rig.test.start(path("x.csv"));
    EXPECT_EQ(rig.test.codes_received(), 0u);
    EXPECT_EQ(rig.test.counts().count(XcodeCounts::kind_line(QStringLiteral("Wind stark"))), 0u);
}

// The header comes before everything else in start(). If it fails, nothing has begun: no file name
// is kept, no request or pane line goes out, and the pace stays at 0.
TEST_F(DauertestFiles, SensorHeaderFailureLeavesTestOff) {
    SensorRig rig;
    const QString missing = path("missing/a.csv");
    try {
        rig.test.start(missing, 30);
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Pfad nicht gefunden"));
    }
    EXPECT_FALSE(rig.test.running());
    EXPECT_EQ(rig.test.log_file(), QString());
    EXPECT_EQ(rig.requests, 0);
    EXPECT_TRUE(rig.senden.empty());
    EXPECT_EQ(rig.test.pace_ticks(), 0);
    EXPECT_TRUE(rig.request_ticks(3).empty());
}

TEST_F(DauertestFiles, SensorRowFailureKeepsTestRunning) {
    SensorRig rig;
    rig.test.start(path("full.csv"), 0);
    ASSERT_TRUE(rig.test.running());
    {
        // The inner block ends the full disk before the later starts, which must be able to write
        // again.
        const FullDisk full;
        try {
            rig.test.log_answer(sample_view());
            FAIL() << "no error";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Disk voll"));
        }
    }
    // The sensor test shows its pane line only for a row that was written, unlike the reception
    // test, which shows the code in any case.
    EXPECT_TRUE(rig.empfang.empty());
    EXPECT_TRUE(rig.test.running());
    // At interval 0 both ticks still send, so the failed row has not disturbed the pace.
    EXPECT_EQ(rig.request_ticks(2), (std::vector<int>{1, 2}));

    rig.test.stop();
    rig.test.start(path("a.csv"), 0);
    rig.test.log_answer(sample_view());
    EXPECT_EQ(read_file_bytes(path("a.csv")), kSensorHeader + kSensorRow);
    EXPECT_EQ(rig.empfang.size(), 1u);
}

// --- Reception endurance test ---

TEST_F(DauertestFiles, EmpfangStartSendsConfigRequest) {
    // Starting the reception test asks for the configuration once, and its pane line carries no
    // date or time.
    EmpfangRig rig;
    rig.test.start(path("x.csv"));
    EXPECT_TRUE(rig.test.running());
    EXPECT_EQ(rig.requests, 1);
    EXPECT_EQ(rig.senden, (std::vector<QString>{QStringLiteral("Sende Get Konfig ZK3")}));
    EXPECT_EQ(read_file_bytes(path("x.csv")), kXcodeHeader);
}

TEST_F(DauertestFiles, EmpfangFileByteForByte) {
    EmpfangRig rig;
    sensor_codes_t codes;
    // The stored text has the code's bytes in reverse order, as 0F0003 for 3, 0, 15 shows further
    // down. Its last byte here is 5A while the code brings 86, which is 56 in hex, so a row is
    // found without that byte agreeing in full.
    codes[0] = QStringLiteral("01005A");
    rig.test.start(path("x.csv"));
    const auto shown = rig.test.hook_xcode(xcode("86", "0", "1"), codes);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->letters, QStringLiteral("u----uuuo"));
    EXPECT_EQ(shown->kind, QStringLiteral("Wind stark"));
    EXPECT_EQ(shown->row_name, QStringLiteral("Nord Oben"));
    // A code of zeros has neither letters nor a kind, yet it still gets its row. The file puts the
    // kind before the name and the pane the name before the kind, so the empty field sits in
    // different places.
    rig.test.hook_xcode(xcode("0", "0", "0"), codes);
    EXPECT_EQ(read_file_bytes(path("x.csv")),
              kXcodeHeader + "|u----uuuo|;Wind stark;Nord Oben;15.12.2026;10:11:12\r\n" +
                  "|---------|;;unbekannt;15.12.2026;10:11:12\r\n");
    EXPECT_EQ(rig.empfang,
              (std::vector<QString>{
                  QStringLiteral("Protkoll empfangen: |u----uuuo| ,Nord Oben,Wind stark,"
                                 "15.12.2026: Uhrzeit = 10:11:12"),
                  QStringLiteral("Protkoll empfangen: |---------| ,unbekannt,,"
                                 "15.12.2026: Uhrzeit = 10:11:12")}));
}

// Rows 2 and 9 hold the same code, and the name comes from the later one, row 9.
TEST_F(DauertestFiles, EmpfangRowNameUsesLaterRow) {
    EmpfangRig rig;
    sensor_codes_t codes;
    codes[2] = QStringLiteral("0F0003");
    codes[9] = QStringLiteral("0F0003");
    rig.test.start(path("x.csv"));
    EXPECT_EQ(rig.test.hook_xcode(xcode("3", "0", "15"), codes)->row_name,
              QStringLiteral("West Oben"));
}

// Without a run the hook returns nothing, both before the first start and after a stop, and writes
// neither a row nor a pane line.
TEST_F(DauertestFiles, EmpfangOffDoesNothing) {
    EmpfangRig rig;
    EXPECT_FALSE(rig.test.hook_xcode(xcode("86", "0", "1"), {}));
    rig.test.start(path("x.csv"));
    rig.test.stop();
    EXPECT_FALSE(rig.test.hook_xcode(xcode("86", "0", "1"), {}));
    EXPECT_TRUE(rig.empfang.empty());
    EXPECT_EQ(read_file_bytes(path("x.csv")), kXcodeHeader);
}

TEST_F(DauertestFiles, EmpfangExistingFileAndSecondFile) {
    EmpfangRig rig;
    const QByteArray row = "|u----uuuo|;Wind stark;unbekannt;15.12.2026;10:11:12\r\n";
    // Three runs over two files: the second run adds to the first file without another header, and
    // the third begins a new file with one.
    rig.test.start(path("x.csv"));
    rig.test.hook_xcode(xcode("86", "0", "1"), {});
    rig.test.stop();
    rig.test.start(path("x.csv"));
    rig.test.hook_xcode(xcode("86", "0", "1"), {});
    rig.test.stop();
    rig.test.start(path("y.csv"));
    rig.test.hook_xcode(xcode("86", "0", "1"), {});
    EXPECT_EQ(read_file_bytes(path("x.csv")), kXcodeHeader + row + row);
    EXPECT_EQ(read_file_bytes(path("y.csv")), kXcodeHeader + row);
}

// As with the sensor test, a failed header leaves the test off, so a code arriving afterwards is
// ignored.
TEST_F(DauertestFiles, EmpfangHeaderFailureLeavesTestOff) {
    EmpfangRig rig;
    EXPECT_THROW(rig.test.start(path("missing/x.csv")), EInOutError);
    EXPECT_FALSE(rig.test.running());
    EXPECT_EQ(rig.requests, 0);
    EXPECT_TRUE(rig.senden.empty());
    EXPECT_FALSE(rig.test.hook_xcode(xcode("86", "0", "1"), {}));
}

TEST_F(DauertestFiles, EmpfangRowFailureLogsCodeAndKeepsRunning) {
    EmpfangRig rig;
    rig.test.start(path("full.csv"));
    {
        const FullDisk full;
        try {
            // The pane line is given out even though the row raises, so the reception test does
            // not depend on its file to show a code.
            rig.test.hook_xcode(xcode("86", "0", "1"), {});
            FAIL() << "no error";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Disk voll"));
        }
    }
    // The code is not lost: its line is in the pane.
    EXPECT_EQ(rig.empfang, (std::vector<QString>{QStringLiteral(
                               "Protkoll empfangen: |u----uuuo| ,unbekannt,Wind stark,"
                               "15.12.2026: Uhrzeit = 10:11:12")}));
    EXPECT_TRUE(rig.test.running());

    rig.test.stop();
    rig.test.start(path("x.csv"));
    EXPECT_TRUE(rig.test.hook_xcode(xcode("86", "0", "1"), {}));
    EXPECT_EQ(read_file_bytes(path("x.csv")),
              kXcodeHeader + "|u----uuuo|;Wind stark;unbekannt;15.12.2026;10:11:12\r\n");
}

TEST_F(DauertestFiles, BothTestsAtOnceKeepTheirFiles) {
    SensorRig sensor;
    EmpfangRig empfang;
    sensor.test.start(path("sensor.csv"), 0);
    empfang.test.start(path("xcode.csv"));
    // With interval 0 this tick sends a second request after the one from start(), one for each of
    // the two answers below.
    sensor.tick();
    sensor.test.log_answer(sample_view());
    empfang.test.hook_xcode(xcode("86", "0", "1"), {});
    sensor.test.log_answer(sample_view());
    EXPECT_EQ(read_file_bytes(path("sensor.csv")), kSensorHeader + kSensorRow + kSensorRow);
    EXPECT_EQ(read_file_bytes(path("xcode.csv")),
              kXcodeHeader + "|u----uuuo|;Wind stark;unbekannt;15.12.2026;10:11:12\r\n");
}

TEST(DauertestMisses, ASensorRequestUnansweredUntilTheNextOneIsMissed) {
    QTemporaryDir dir;
    SensorRig rig;
    rig.test.start(dir.filePath(QStringLiteral("d.csv")), 2);  // a request every 40 ticks
    // A request counts as missed in the 20th tick after it, one second at 50 ms a tick; 19 ticks
    // make only 950 ms.
    for (int i = 0; i < 19; ++i) rig.tick();
    EXPECT_EQ(rig.test.answers_missed(), 0u);
    rig.tick();
    EXPECT_EQ(rig.test.answers_missed(), 1u) << "a second without an answer";
    for (int i = 0; i < 20; ++i) rig.tick();  // the second request goes out
    rig.test.log_answer(sample_view());
    // The second request went out in tick 40 and was answered at once. These 39 ticks end at tick
    // 79, one short of the third request, so both counts must stand still.
    for (int i = 0; i < 39; ++i) rig.tick();
    EXPECT_EQ(rig.test.answers_missed(), 1u);
    EXPECT_EQ(rig.requests, 2);
    rig.test.start(dir.filePath(QStringLiteral("d.csv")), 2);
    EXPECT_EQ(rig.test.answers_missed(), 0u) << "each run counts its own";
}

TEST(DauertestMisses, TheReceptionTestsConfigurationRequest) {
    QTemporaryDir dir;
    for (const bool answered : {false, true}) {
        SCOPED_TRACE(answered ? "answered" : "not answered");
        // No time source is passed and the loop takes no real second, so the wait is measured in
        // ticks alone.
        ReceptionTest test([] {}, [](const QString&) {}, [](const QString&) {}, kClock);
        test.start(dir.filePath(QStringLiteral("e.csv")));
        for (int i = 0; i < 19; ++i) test.tick_step();
        // Answered after tick 19, the last moment before tick 20 would count the request as
        // missed.
        if (answered) test.konfig_received();
        test.tick_step();
        EXPECT_EQ(test.answers_missed(), answered ? 0u : 1u);
    }
}

namespace {

// The runs of a session, for the service report: each with its own figures.
TEST(DauertestRuns, EachRunIsKeptWithItsFiguresTheOneUnderWayLast) {
    QTemporaryDir dir;
    SensorRig rig;
    EXPECT_TRUE(rig.test.runs().empty());
    rig.test.start(dir.filePath(QStringLiteral("a.csv")), 1);
    // At 1 second requests go out in start() and in ticks 20 and 40. The first two find no answer
    // within their 20 ticks and are missed; the answer below belongs to the third.
    for (int i = 0; i < 40; ++i) rig.tick();  // three requests
    rig.test.log_answer(sample_view());
    rig.test.stop();
    rig.test.start(dir.filePath(QStringLiteral("b.csv")), 30);
    rig.tick();
    // Taken while the second run is still going: it is already listed, last, with the one tick and
    // one request it has so far.
    const std::vector<RunSummary> runs = rig.test.runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].test, "Dauertest");
    EXPECT_EQ(runs[0].file, dir.filePath(QStringLiteral("a.csv")));
    EXPECT_EQ(runs[0].started.time, "10:11:12");
    EXPECT_EQ(runs[0].ticks, 40u);
    EXPECT_EQ(runs[0].requests, 3u);
    EXPECT_EQ(runs[0].answers, 1u);
    EXPECT_EQ(runs[0].missed, 2u);
    EXPECT_EQ(runs[0].rows, 1u);
    EXPECT_EQ(runs[1].file, dir.filePath(QStringLiteral("b.csv")));
    EXPECT_EQ(runs[1].requests, 1u);
    EXPECT_EQ(runs[1].ticks, 1u);
}

}  // namespace
