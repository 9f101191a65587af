// The guided sensor check against the controller model, whose weather the
// test holds through zk3sim's control lines, as a technician's hands would.
// The answers travel as the line carries them: a state taken when it was
// asked, handed to the check some ticks later, without a sign of its request.

#include "diag/sensor_check.h"
#include "files/text_file.h"
#include "sim/controller_model.h"
#include "sim/sim_control.h"
#include "support/fixed_time.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <utility>

namespace {

class SensorCheckTest : public ::testing::Test {
  protected:
    ControllerModel model{3};
    int asked = 0;
    int now = 0;          // ticks since the test began
    int late_ticks = 0;   // how much later than the next tick an answer comes
    bool silent = false;  // the controller answers nothing
    std::deque<std::pair<int, T_tele_get_sensorstatus>> on_the_way;
    SensorCheck check{[this] { ask(); }, [] { return kFixedTime; }};
    std::vector<CheckStepResult> ended;
    int finished = 0;

    void SetUp() override {
        check.on_step_ended = [this](const CheckStepResult& r) { ended.push_back(r); };
        check.on_finished = [this] { ++finished; };
        // The weather as it stands before anyone touches a sensor.
        for (const char* line :
             {"wind 4", "direction 1", "rain 0", "sun N 40", "sun O 41", "sun S 90", "sun W 3"})
            control(line);
    }
    void control(const char* line) {
        const ControlResult r = apply_control_line(model, QString::fromLatin1(line));
        ASSERT_TRUE(r.ok) << r.text.toStdString();
    }
    void ask() {
        ++asked;
        if (silent) return;
        T_tele_get_sensorstatus record;
        const sim_sensorstatus_t s = model.sensor_status();
        for (std::size_t i = 0; i < s.size(); ++i) record.Data[i] = static_cast<std::uint8_t>(s[i]);
        on_the_way.emplace_back(now + 1 + late_ticks, record);
    }
    // As the main tick: the answers that have come, then the check's step.
    void tick() {
        ++now;
        while (!on_the_way.empty() && on_the_way.front().first <= now) {
            const T_tele_get_sensorstatus record = on_the_way.front().second;
            on_the_way.pop_front();
            check.reading(record);
        }
        check.tick();
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) tick();
    }
    CheckStep step() const { return check.results()[std::size_t(*check.current())].step; }
    const CheckStepResult& result(CheckStep s) const { return check.results()[std::size_t(s)]; }
    void skip_to(CheckStep s) {
        while (check.running() && step() != s) check.skip();
        ASSERT_TRUE(check.running());
    }
    // Ticks until the step under way has ended.
    void until_ended(CheckStep s, int max_ticks = 2000) {
        for (int i = 0; i < max_ticks && check.running() && step() == s; ++i) tick();
    }
};

TEST_F(SensorCheckTest, EveryStepPassesWhenTheTechnicianDoesIt) {
    check.start({});
    ASSERT_EQ(asked, 1);  // at once
    ticks(25);            // the start value: the first answer after a second
    // A change is seen within 21 ticks: the next request and its answer.
    EXPECT_EQ(result(CheckStep::Windrad).first_text(), "4 km/h");
    EXPECT_EQ(result(CheckStep::Windrad).target_text(check.settings()), "mind. 14 km/h");
    control("wind 13");
    ticks(21);
    EXPECT_EQ(step(), CheckStep::Windrad);
    control("wind 14");  // risen by the target: reached, not passed
    ticks(21);
    ASSERT_EQ(step(), CheckStep::Windfahne);
    ticks(25);
    for (const char* d : {"direction 2", "direction 3", "direction 4", "direction 5"}) {
        control(d);
        ticks(21);
        EXPECT_EQ(step(), CheckStep::Windfahne) << d;
    }
    control("direction 6");  // the sixth of the eight directions
    ticks(21);
    ASSERT_EQ(step(), CheckStep::Regen);
    ticks(25);
    control("rain 1");
    ticks(21);
    // North at 40 klx: half is 20.
    ASSERT_EQ(step(), CheckStep::SonneNord);
    ticks(25);
    control("sun N 21");
    ticks(21);
    EXPECT_EQ(step(), CheckStep::SonneNord);
    control("sun N 20");
    ticks(21);
    // East at 41: 20 still passes, the readings are whole kilolux.
    ASSERT_EQ(step(), CheckStep::SonneOst);
    ticks(25);
    control("sun O 20");
    ticks(21);
    ASSERT_EQ(step(), CheckStep::SonneSued);
    ticks(25);
    control("sun S 2");  // dark enough, far below half
    ticks(21);
    // West at 3 klx: half would be 1, the 2 klx rule lets 2 pass.
    ASSERT_EQ(step(), CheckStep::SonneWest);
    ticks(25);
    control("sun W 2");
    ticks(21);

    EXPECT_FALSE(check.running());
    EXPECT_TRUE(check.all_passed());
    EXPECT_FALSE(check.cut_short());
    EXPECT_EQ(finished, 1);
    ASSERT_EQ(ended.size(), 7u);
    const auto& r = check.results();
    EXPECT_EQ(r[0].reached_text(), "14 km/h");
    EXPECT_EQ(r[1].first_text(), "Nord");
    EXPECT_EQ(r[1].reached_text(), "6 von 8 Richtungen");
    EXPECT_EQ(r[2].first_text(), "Nein");
    EXPECT_EQ(r[2].reached_text(), "Ja");
    EXPECT_EQ(r[3].target_text(check.settings()), "höchstens 20 klx");
    EXPECT_EQ(r[6].target_text(check.settings()), "höchstens 2 klx");
    for (const CheckStepResult& s : r) {
        EXPECT_EQ(s.verdict, StepVerdict::Passed);
        EXPECT_EQ(s.reason, "");
    }
}

// A sensor that shows the same all along, whatever its value, is never
// passed: it failed, or it could not show the change at all.
TEST_F(SensorCheckTest, AStuckSensorIsNeverPassed) {
    struct Case {
        CheckStep step;
        const char* held;
        StepVerdict verdict;
        const char* reason;
        const char* start;
        const char* reached;
        int seconds;
    };
    const Case cases[] = {
        {CheckStep::Windrad, "wind 24", StepVerdict::Failed, "", "24 km/h", "24 km/h", 5},
        {CheckStep::Windrad, "wind 30", StepVerdict::Failed, "", "30 km/h", "30 km/h", 5},
        {CheckStep::Windrad, "wind 255", StepVerdict::NotTestable,
         "Startwert 255 km/h: mehr als 255 km/h meldet der Sensor nicht", "255 km/h", "255 km/h",
         1},
        {CheckStep::Windfahne, "direction 3", StepVerdict::Failed, "", "Ost", "1 von 8 Richtungen",
         5},
        {CheckStep::Windfahne, "direction 9", StepVerdict::Failed, "", "Code 9",
         "0 von 8 Richtungen", 5},
        {CheckStep::Windfahne, "direction 0", StepVerdict::Failed, "", "Fehler WF", "Fehler WF", 1},
        {CheckStep::Regen, "rain 0", StepVerdict::Failed, "", "Nein", "Nein", 5},
        {CheckStep::Regen, "rain 1", StepVerdict::NotTestable,
         "der Regensensor war zu Beginn schon nass und ist nicht getrocknet", "Ja", "Ja", 5},
        {CheckStep::SonneNord, "sun N 0", StepVerdict::NotTestable,
         "Startwert 0 klx: zu dunkel, um das Abdecken zu sehen", "0 klx", "0 klx", 1},
        {CheckStep::SonneOst, "sun O 1", StepVerdict::NotTestable,
         "Startwert 1 klx: zu dunkel, um das Abdecken zu sehen", "1 klx", "1 klx", 1},
        {CheckStep::SonneWest, "sun W 40", StepVerdict::Failed, "", "40 klx", "40 klx", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        control(c.held);
        ended.clear();
        check.start({.wind_kmh = 10, .step_seconds = 5});
        skip_to(c.step);
        until_ended(c.step);
        ASSERT_FALSE(ended.empty());
        const CheckStepResult& r = ended.back();
        EXPECT_EQ(r.step, c.step);
        EXPECT_EQ(r.verdict, c.verdict);
        EXPECT_EQ(r.reason, QString::fromUtf8(c.reason));
        EXPECT_EQ(r.first_text(), QString::fromUtf8(c.start));
        EXPECT_EQ(r.reached_text(), QString::fromUtf8(c.reached));
        EXPECT_EQ(r.seconds(), c.seconds);
        check.stop();
        SetUp();
    }
}

TEST_F(SensorCheckTest, AWetRainSensorPassesOnceItDriedAndIsWetAgain) {
    control("rain 1");
    check.start({});
    skip_to(CheckStep::Regen);
    ticks(25);
    EXPECT_EQ(result(CheckStep::Regen).first_text(), "Ja");
    EXPECT_EQ(result(CheckStep::Regen).target_text(check.settings()),
              "Regenmeldung erst Nein, dann Ja");
    ticks(40);
    EXPECT_EQ(step(), CheckStep::Regen);
    control("rain 0");
    ticks(20);
    EXPECT_EQ(step(), CheckStep::Regen);
    control("rain 1");
    ticks(20);
    EXPECT_EQ(result(CheckStep::Regen).verdict, StepVerdict::Passed);
}

// The controller stops answering 1.5 s into the first step: the line is at
// fault, not the anemometer. The next step runs on as usual once it answers.
TEST_F(SensorCheckTest, ASilentControllerInterruptsTheStepNotFailsIt) {
    check.start({});
    ticks(30);
    silent = true;
    ticks(49);
    EXPECT_EQ(step(), CheckStep::Windrad);  // last heard at tick 21
    ticks(1);
    ASSERT_EQ(step(), CheckStep::Windfahne);
    const CheckStepResult& windrad = result(CheckStep::Windrad);
    EXPECT_EQ(windrad.verdict, StepVerdict::Interrupted);
    EXPECT_EQ(windrad.reason, "ZK3 antwortet nicht: keine Antwort seit 3 s");
    EXPECT_EQ(windrad.first_text(), "4 km/h");
    silent = false;
    ticks(25);
    for (const char* d :
         {"direction 2", "direction 3", "direction 4", "direction 5", "direction 6"}) {
        control(d);
        ticks(20);
    }
    EXPECT_EQ(result(CheckStep::Windfahne).verdict, StepVerdict::Passed);
    EXPECT_TRUE(check.running());
    check.stop();
    EXPECT_TRUE(check.cut_short());
    EXPECT_FALSE(check.all_passed());
}

TEST_F(SensorCheckTest, ASilentControllerInterruptsEveryStepInThreeSeconds) {
    silent = true;
    check.start({.wind_kmh = 10, .step_seconds = 60});
    ticks(7 * 60);
    EXPECT_FALSE(check.running());
    EXPECT_EQ(finished, 1);
    for (const CheckStepResult& r : check.results()) {
        EXPECT_EQ(r.verdict, StepVerdict::Interrupted);
        EXPECT_EQ(r.seconds(), 3);
        EXPECT_EQ(r.readings, 0);
        EXPECT_EQ(r.first_text(), "");
        EXPECT_EQ(r.live_text(), "noch kein Wert");
    }
    EXPECT_TRUE(check.cut_short());
}

// Answers that come just before the next request, a short answer wait,
// then nothing: the third request left unanswered past the wait decides
// before 3 s without an answer have passed.
TEST_F(SensorCheckTest, ThreeAnswersMissedInARowAreSilence) {
    late_ticks = 17;
    check.start({.wind_kmh = 10, .step_seconds = 60, .answer_wait_ticks = 4});
    ticks(39);      // last heard at tick 38
    silent = true;  // the requests of ticks 40, 60 and 80 go unanswered
    ticks(45);
    EXPECT_EQ(step(), CheckStep::Windrad);
    ticks(1);
    ASSERT_EQ(step(), CheckStep::Windfahne);
    EXPECT_EQ(result(CheckStep::Windrad).verdict, StepVerdict::Interrupted);
    EXPECT_EQ(result(CheckStep::Windrad).reason, "ZK3 antwortet nicht: 3 Antworten fehlen");
}

// Answers 2.5 s late, a wait of 3 s: the rain sensor was wet in the step
// before and is dry as the rain step begins. The late answers still say
// "Ja"; they are the step before's, so the step neither passes on them nor
// takes them as its start, and the late controller is not called silent.
TEST_F(SensorCheckTest, ALateAnswerIsNotCreditedToTheNextStep) {
    late_ticks = 49;
    control("rain 1");
    check.start({.wind_kmh = 10, .step_seconds = 10, .answer_wait_ticks = 60});
    ticks(100);
    check.skip();
    ticks(30);
    check.skip();
    ASSERT_EQ(step(), CheckStep::Regen);
    control("rain 0");
    ticks(58);
    EXPECT_EQ(result(CheckStep::Regen).live_text(), "Regenmeldung Ja");  // shown, not taken
    EXPECT_FALSE(result(CheckStep::Regen).first);
    until_ended(CheckStep::Regen);
    const CheckStepResult& regen = result(CheckStep::Regen);
    EXPECT_EQ(regen.verdict, StepVerdict::Failed);
    EXPECT_EQ(regen.first_text(), "Nein");
    EXPECT_EQ(regen.seconds(), 10);
    EXPECT_EQ(result(CheckStep::Windrad).verdict, StepVerdict::Skipped);
}

// A step no longer than the answer wait (a long --timeout) never gets an
// answer it may call its own.
TEST_F(SensorCheckTest, AStepShorterThanTheAnswerWaitHasNoStartValue) {
    check.start({.wind_kmh = 10, .step_seconds = 1, .answer_wait_ticks = 40});
    ticks(20);
    ASSERT_EQ(step(), CheckStep::Windfahne);
    EXPECT_EQ(result(CheckStep::Windrad).verdict, StepVerdict::NotTestable);
    EXPECT_EQ(result(CheckStep::Windrad).reason,
              "kein Startwert: keine Antwort später als 2 s nach dem Beginn");
    EXPECT_EQ(result(CheckStep::Windrad).live_text(), "4 km/h");
}

TEST_F(SensorCheckTest, ALostLineInterruptsTheStepAndMayEndTheCheck) {
    check.start({});
    ticks(10);
    check.line_lost();
    ASSERT_EQ(step(), CheckStep::Windfahne);
    EXPECT_EQ(result(CheckStep::Windrad).verdict, StepVerdict::Interrupted);
    EXPECT_EQ(result(CheckStep::Windrad).reason, "Verbindung verloren");
    ticks(10);
    check.line_lost(false);
    EXPECT_FALSE(check.running());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(result(CheckStep::Windfahne).verdict, StepVerdict::Interrupted);
    EXPECT_EQ(result(CheckStep::Regen).verdict, StepVerdict::NotChecked);
    EXPECT_TRUE(check.cut_short());
}

// The line's fault is repeated, not the whole check: the other results stay,
// and after it only steps never run follow.
TEST_F(SensorCheckTest, AStepCutShortIsRepeatedAndTheRestKept) {
    check.start({});
    ticks(10);
    check.line_lost();  // Windrad interrupted, Windfahne runs
    ticks(10);
    check.stop();  // Windfahne stopped
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(check.cut_step(), 0);
    ASSERT_TRUE(check.repeat_cut_step());
    EXPECT_EQ(step(), CheckStep::Windrad);
    EXPECT_EQ(result(CheckStep::Windrad).reason, "");
    ticks(25);
    control("wind 14");
    ticks(21);
    EXPECT_EQ(result(CheckStep::Windrad).verdict, StepVerdict::Passed);
    EXPECT_FALSE(check.running());
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(result(CheckStep::Windfahne).verdict, StepVerdict::Stopped);

    EXPECT_EQ(check.cut_step(), 1);
    ASSERT_TRUE(check.repeat_cut_step());
    check.skip();
    EXPECT_EQ(step(), CheckStep::Regen);  // never run: the check goes on
    EXPECT_FALSE(check.repeat_cut_step());
    while (check.running()) check.skip();
    EXPECT_EQ(check.cut_step(), std::nullopt);
    EXPECT_FALSE(check.repeat_cut_step());
    EXPECT_EQ(result(CheckStep::Windrad).verdict, StepVerdict::Passed);
    EXPECT_FALSE(check.cut_short());
}

TEST_F(SensorCheckTest, AStepTimesOutAndOneIsSkippedWithItsNote) {
    check.start({.wind_kmh = 15, .step_seconds = 30});
    ticks(25);
    control("wind 18");
    ticks(30 * 20 - 26);
    EXPECT_EQ(step(), CheckStep::Windrad);
    EXPECT_EQ(check.seconds_left(), 1);
    EXPECT_EQ(asked, 30);  // once a second
    ticks(1);
    ASSERT_EQ(step(), CheckStep::Windfahne);
    EXPECT_EQ(result(CheckStep::Windrad).verdict, StepVerdict::Failed);
    EXPECT_EQ(result(CheckStep::Windrad).seconds(), 30);
    EXPECT_EQ(result(CheckStep::Windrad).reached_text(), "18 km/h");
    EXPECT_EQ(check.seconds_left(), 30);

    check.skip(QStringLiteral("  Fahne klemmt  "));
    ASSERT_EQ(step(), CheckStep::Regen);
    EXPECT_EQ(result(CheckStep::Windfahne).verdict, StepVerdict::Skipped);
    EXPECT_EQ(result(CheckStep::Windfahne).note, "Fahne klemmt");

    check.stop();  // the dialog closed
    EXPECT_FALSE(check.running());
    EXPECT_EQ(result(CheckStep::Regen).verdict, StepVerdict::Stopped);
    EXPECT_EQ(result(CheckStep::SonneNord).verdict, StepVerdict::NotChecked);
    EXPECT_FALSE(check.all_passed());
    EXPECT_TRUE(check.cut_short());
}

// The texts stand in the window, the files and the report; the codes are the
// JSON's, which other programs read.
TEST(SensorCheckVerdict, EachVerdictHasItsTextAndItsStableCode) {
    struct Case {
        StepVerdict verdict;
        const char* text;
        const char* code;
    };
    const Case cases[] = {
        {StepVerdict::NotChecked, "nicht geprüft", "not_checked"},
        {StepVerdict::Running, "läuft", "running"},
        {StepVerdict::Passed, "bestanden", "passed"},
        {StepVerdict::Failed, "nicht bestanden", "failed"},
        {StepVerdict::NotTestable, "nicht prüfbar", "not_testable"},
        {StepVerdict::Skipped, "übersprungen", "skipped"},
        {StepVerdict::Interrupted, "unterbrochen", "interrupted"},
        {StepVerdict::Stopped, "abgebrochen", "stopped"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(verdict_text(c.verdict), QString::fromUtf8(c.text));
        EXPECT_EQ(verdict_code(c.verdict), QLatin1String(c.code));
    }
}

TEST_F(SensorCheckTest, TheResultsFileByteForByte) {
    check.start({.wind_kmh = 10, .step_seconds = 5});
    ticks(25);
    control("wind 14");
    ticks(20);
    ASSERT_EQ(step(), CheckStep::Windfahne);
    control("direction 12");
    ticks(5 * 20);  // the vane is not turned; the rain step has its start value
    ticks(25);
    check.skip(QStringLiteral("Sensor nass; \"Regen\" folgt"));
    control("sun N 1");
    ticks(25);  // too dark to cover
    check.line_lost();
    check.stop();  // Sonne Süd under way
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pruefung.csv"));
    save_sensor_check_csv(path, check);
    const QByteArray expected = to_windows1252(QStringLiteral(
        "Schritt;Ergebnis;Ziel;Startwert;Erreicht;Dauer [s];Notiz;Datum;Uhrzeit;Grund\r\n"
        "Windrad;bestanden;mind. 14 km/h;4 km/h;14 km/h;2;;15.12.2026;10:11:12;\r\n"
        "Windfahne;nicht bestanden;6 von 8 Richtungen, kein Fehler WF;Code 12;0 von 8 "
        "Richtungen;5;;15.12.2026;10:11:12;\r\n"
        "Regen;übersprungen;Regenmeldung Ja;Nein;Nein;1;\"Sensor nass; \"\"Regen\"\" folgt\";"
        "15.12.2026;10:11:12;\r\n"
        "Sonne Nord;nicht prüfbar;höchstens die Hälfte oder 2 klx;1 klx;1 klx;1;;15.12.2026;"
        "10:11:12;Startwert 1 klx: zu dunkel, um das Abdecken zu sehen\r\n"
        "Sonne Ost;unterbrochen;höchstens die Hälfte oder 2 klx;;;0;;15.12.2026;10:11:12;"
        "Verbindung verloren\r\n"
        "Sonne Süd;abgebrochen;höchstens die Hälfte oder 2 klx;;;0;;15.12.2026;10:11:12;\r\n"
        "Sonne West;nicht geprüft;höchstens die Hälfte oder 2 klx;;;0;;;;\r\n"));
    EXPECT_EQ(read_file_bytes(path), expected);
}

}  // namespace
