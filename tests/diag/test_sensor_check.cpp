// The guided sensor check against the controller model, whose weather the
// test holds through zk3sim's control lines, as a technician's hands would.

#include "diag/sensor_check.h"
#include "files/text_file.h"
#include "sim/controller_model.h"
#include "sim/sim_control.h"
#include "support/fixed_time.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SensorCheckTest : public ::testing::Test {
  protected:
    ControllerModel model{3};
    int asked = 0;
    bool answer_due = false;
    SensorCheck check{[this] {
                          ++asked;
                          answer_due = true;
                      },
                      [] { return kFixedTime; }};
    std::vector<CheckStepResult> ended;

    void SetUp() override {
        check.on_step_ended = [this](const CheckStepResult& r) { ended.push_back(r); };
        // The weather as it stands before anyone touches a sensor.
        for (const char* line :
             {"wind 4", "direction 1", "rain 0", "sun N 40", "sun O 41", "sun S 90", "sun W 3"})
            control(line);
    }
    void control(const char* line) {
        const ControlResult r = apply_control_line(model, QString::fromLatin1(line));
        ASSERT_TRUE(r.ok) << r.text.toStdString();
    }
    // The answer to a request arrives within the tick.
    void tick() {
        if (answer_due) {
            answer_due = false;
            T_tele_get_sensorstatus record;
            const sim_sensorstatus_t s = model.sensor_status();
            for (std::size_t i = 0; i < s.size(); ++i)
                record.Data[i] = static_cast<std::uint8_t>(s[i]);
            check.reading(record);
        }
        check.tick();
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) tick();
    }
    CheckStep step() const { return check.results()[std::size_t(*check.current())].step; }
};

TEST_F(SensorCheckTest, EveryStepPassesWhenTheTechnicianDoesIt) {
    check.start({});
    ASSERT_EQ(asked, 1);  // at once
    ticks(3);
    EXPECT_EQ(step(), CheckStep::Windrad);
    control("wind 10");  // the set value is reached, not passed
    ticks(20);
    ASSERT_EQ(step(), CheckStep::Windfahne);
    for (const char* d : {"direction 2", "direction 3", "direction 4", "direction 5"}) {
        control(d);
        ticks(20);
        EXPECT_EQ(step(), CheckStep::Windfahne) << d;
    }
    control("direction 6");  // the sixth of the eight directions
    ticks(20);
    ASSERT_EQ(step(), CheckStep::Regen);
    control("rain 1");
    ticks(20);
    // North at 40 klx: half is 20.
    ASSERT_EQ(step(), CheckStep::SonneNord);
    ticks(20);
    control("sun N 21");
    ticks(20);
    EXPECT_EQ(step(), CheckStep::SonneNord);
    control("sun N 20");
    ticks(20);
    // East at 41: 20 still passes, the readings are whole kilolux.
    ASSERT_EQ(step(), CheckStep::SonneOst);
    ticks(1);
    control("sun O 20");
    ticks(20);
    ASSERT_EQ(step(), CheckStep::SonneSued);
    ticks(1);
    control("sun S 2");  // dark enough, far below half
    ticks(20);
    // West at 3 klx: half would be 1, the 2 klx rule lets 2 pass.
    ASSERT_EQ(step(), CheckStep::SonneWest);
    ticks(1);
    control("sun W 2");
    ticks(20);

    EXPECT_FALSE(check.running());
    EXPECT_TRUE(check.all_passed());
    ASSERT_EQ(ended.size(), 7u);
    const auto& r = check.results();
    EXPECT_EQ(r[0].first_text(), "4 km/h");
    EXPECT_EQ(r[0].reached_text(), "10 km/h");
    EXPECT_EQ(r[1].reached_text(), "6 von 8 Richtungen");
    EXPECT_EQ(r[2].reached_text(), "Ja");
    EXPECT_EQ(r[3].target_text(check.settings()), "höchstens 20 klx");
    EXPECT_EQ(r[6].target_text(check.settings()), "höchstens 2 klx");
    for (const CheckStepResult& s : r) EXPECT_EQ(verdict_text(s.verdict), "bestanden");
}

TEST_F(SensorCheckTest, AStepTimesOutAndOneIsSkippedWithItsNote) {
    check.start({.wind_kmh = 15, .step_seconds = 30});
    control("wind 14");
    ticks(30 * 20 - 1);
    EXPECT_EQ(step(), CheckStep::Windrad);
    EXPECT_EQ(check.seconds_left(), 1);
    EXPECT_EQ(asked, 30);  // once a second
    ticks(1);
    ASSERT_EQ(step(), CheckStep::Windfahne);
    EXPECT_EQ(check.results()[0].verdict, StepVerdict::Failed);
    EXPECT_EQ(check.results()[0].seconds(), 30);
    EXPECT_EQ(check.results()[0].reached_text(), "14 km/h");
    EXPECT_EQ(check.seconds_left(), 30);

    check.skip(QStringLiteral("  Fahne klemmt  "));
    ASSERT_EQ(step(), CheckStep::Regen);
    EXPECT_EQ(check.results()[1].verdict, StepVerdict::Skipped);
    EXPECT_EQ(check.results()[1].note, "Fahne klemmt");
    EXPECT_EQ(verdict_text(StepVerdict::Skipped), "übersprungen");
    EXPECT_EQ(verdict_text(StepVerdict::Failed), "nicht bestanden");

    check.stop();  // the dialog closed
    EXPECT_FALSE(check.running());
    EXPECT_EQ(check.results()[2].verdict, StepVerdict::Stopped);
    EXPECT_EQ(check.results()[3].verdict, StepVerdict::NotChecked);
    EXPECT_FALSE(check.all_passed());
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

TEST_F(SensorCheckTest, TheVaneFaultFailsTheStepAtOnce) {
    check.start({});
    control("wind 30");
    ticks(2);
    ASSERT_EQ(step(), CheckStep::Windfahne);
    control("direction 0");
    ticks(20);
    EXPECT_EQ(step(), CheckStep::Regen);
    EXPECT_EQ(check.results()[1].verdict, StepVerdict::Failed);
    EXPECT_EQ(check.results()[1].reached_text(), "Fehler WF");
}

TEST_F(SensorCheckTest, ASilentControllerFailsEveryStepOnTime) {
    model.faults.silent = true;
    check = SensorCheck([] {}, [] { return kFixedTime; });
    check.start({.wind_kmh = 10, .step_seconds = 5});
    for (int i = 0; i < 7 * 5 * 20; ++i) check.tick();
    EXPECT_FALSE(check.running());
    for (const CheckStepResult& r : check.results()) {
        EXPECT_EQ(r.verdict, StepVerdict::Failed);
        EXPECT_EQ(r.readings, 0);
        EXPECT_EQ(r.first_text(), "");
        EXPECT_EQ(r.live_text(), "noch kein Wert");
    }
}

TEST_F(SensorCheckTest, TheResultsFileByteForByte) {
    check.start({.wind_kmh = 10, .step_seconds = 5});
    control("wind 12");
    ticks(2);
    ticks(5 * 20);  // the vane is not turned; the rain step has its first answer
    check.skip(QStringLiteral("Sensor nass; \"Regen\" folgt"));
    check.stop();  // Sonne Nord under way
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pruefung.csv"));
    save_sensor_check_csv(path, check);
    const QByteArray expected = to_windows1252(QStringLiteral(
        "Schritt;Ergebnis;Ziel;Startwert;Erreicht;Dauer [s];Notiz;Datum;Uhrzeit\r\n"
        "Windrad;bestanden;mind. 10 km/h;12 km/h;12 km/h;0;;15.12.2026;10:11:12\r\n"
        "Windfahne;nicht bestanden;6 von 8 Richtungen, kein Fehler WF;Nord;1 von 8 Richtungen;"
        "5;;15.12.2026;10:11:12\r\n"
        "Regen;übersprungen;Regenmeldung Ja;Nein;Nein;0;\"Sensor nass; \"\"Regen\"\" folgt\";"
        "15.12.2026;10:11:12\r\n"
        "Sonne Nord;abgebrochen;höchstens die Hälfte oder 2 klx;;;0;;15.12.2026;10:11:12\r\n"
        "Sonne Ost;nicht geprüft;höchstens die Hälfte oder 2 klx;;;0;;;\r\n"
        "Sonne Süd;nicht geprüft;höchstens die Hälfte oder 2 klx;;;0;;;\r\n"
        "Sonne West;nicht geprüft;höchstens die Hälfte oder 2 klx;;;0;;;\r\n"));
    EXPECT_EQ(read_file_bytes(path), expected);
}

}  // namespace
