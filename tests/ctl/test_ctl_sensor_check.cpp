// zk3ctl sensor-check and report, ticked by hand on the in-memory line with
// the controller model, whose weather the test holds through zk3sim's
// control lines.

#include "ctl_rig.h"
#include "files/text_file.h"
#include "sim/sim_control.h"
#include "support/pdf_text.h"

#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <utility>

namespace {

// Sets one value of the model's weather, which stays until another line changes it. A refused line
// fails the test, but ASSERT in a helper returns only from the helper: the calling test runs on.
void hold(ControllerModel& model, const char* line) {
    ASSERT_TRUE(apply_control_line(model, QString::fromLatin1(line)).ok) << line;
}

// Ticks until the check has begun the step whose prompt names it.
void until_prompt(CtlRig& rig, const char* step) {
    // Only the newest line on standard error is looked at, and before ticking, so a prompt already
    // there costs no time. The limit of 2000 ticks is 100 s at 50 ms each, longer than a step's 60
    // s, so a step may also run out while this waits. If the command ends first, the loop stops
    // and the failure below prints what was said.
    for (int i = 0; i < 2000; ++i) {
        if (!rig.err.isEmpty() && rig.err.last().contains(QString::fromUtf8(step))) return;
        if (rig.tick()) break;
    }
    FAIL() << "no prompt for " << step << ": " << rig.err.join(u'\n').toStdString();
}

// The results are dropped, so a command that ends meanwhile goes unnoticed here; the checks after
// the call have to show it.
void ticks(CtlRig& rig, int n) {
    for (int i = 0; i < n; ++i) rig.tick();
}

// The step's start value is taken a second after its prompt; then the hands.
void after_start(CtlRig& rig, const char* line) {
    // 25 ticks are 1.25 s, just past the second after which the start value is taken. A change
    // made earlier would become the start value itself, and the step would then see no movement.
    ticks(rig, 25);
    hold(rig.model, line);
}

// Collects the verdicts in the order the steps were reported. The closing summary has no
// verdict_code and is left out, so the count of codes is the count of steps reported.
QStringList verdict_codes(const QStringList& json_lines) {
    QStringList codes;
    for (const QString& line : json_lines)
        if (const QJsonObject o = CtlRig::json(line); o.contains(QStringLiteral("verdict_code")))
            codes << o[QStringLiteral("verdict_code")].toString();
    return codes;
}

TEST(CtlSensorCheck, EveryStepPassedIsStatusZeroWithAnObjectPerStep) {
    CtlRig rig;
    // The starting weather leaves each step something to change: little wind, a dry rain sensor,
    // and bright sun on all four facades that can be covered later.
    for (const char* line :
         {"wind 2", "direction 1", "rain 0", "sun N 80", "sun O 80", "sun S 80", "sun W 80"})
        hold(rig.model, line);
    ASSERT_FALSE(rig.start({QStringLiteral("sensor-check"), QStringLiteral("--json")}));
    until_prompt(rig, "Schritt 1 von 7: Windrad");
    EXPECT_EQ(rig.err.last(),
              "Schritt 1 von 7: Windrad. Das Windrad drehen. Ziel: mind. 10 km/h über dem "
              "Startwert. (Enter überspringt)");
    after_start(rig, "wind 12");
    until_prompt(rig, "Windfahne");
    ticks(rig, 25);
    // The vane starts at 1, so these five make six different positions. Each is held for 21 ticks,
    // 1.05 s, so that even a reading taken once a second meets every one of them.
    for (const char* d :
         {"direction 2", "direction 3", "direction 4", "direction 5", "direction 6"}) {
        hold(rig.model, d);
        ticks(rig, 21);
    }
    until_prompt(rig, "Regen");
    after_start(rig, "rain 1");
    // The order matters: the loop waits for each prompt in turn, so it has to follow the order of
    // the check's own steps. Covering a sensor takes its value from 80 down to 1.
    const std::pair<const char*, const char*> covers[] = {{"Sonne Nord", "sun N 1"},
                                                          {"Sonne Ost", "sun O 1"},
                                                          {"Sonne Süd", "sun S 1"},
                                                          {"Sonne West", "sun W 1"}};
    for (const auto& [facade, cover] : covers) {
        until_prompt(rig, facade);
        after_start(rig, cover);
    }
    const std::optional<int> done = rig.finish(200);
    ASSERT_EQ(done, 0) << rig.err.join(u'\n').toStdString();
    // Seven steps and the summary, so the last step is at index 6 and the summary at 7.
    ASSERT_EQ(rig.out.size(), 8);
    const QJsonObject windrad = CtlRig::json(rig.out[0]);
    EXPECT_EQ(windrad["step"].toString(), "Windrad");
    EXPECT_EQ(windrad["verdict"].toString(), "bestanden");
    EXPECT_EQ(windrad["verdict_code"].toString(), "passed");
    EXPECT_TRUE(windrad["passed"].toBool());
    // The target is the start value plus 10: 2 + 10 = 12 km/h. The wind is set to exactly 12, so
    // this also shows that reaching the target is enough and it need not be exceeded.
    EXPECT_EQ(windrad["target"].toString(), "mind. 12 km/h");
    EXPECT_EQ(windrad["start_value"].toString(), "2 km/h");
    EXPECT_EQ(windrad["reached"].toString(), "12 km/h");
    EXPECT_EQ(windrad["reason"].toString(), "");
    EXPECT_EQ(windrad["date"].toString(), "2026-12-16");  // ISO in the JSON stream
    EXPECT_EQ(CtlRig::json(rig.out[6])["step"].toString(), "Sonne West");
    EXPECT_EQ(CtlRig::json(rig.out[6])["reached"].toString(), "1 klx");
    const QJsonObject summary = CtlRig::json(rig.out[7]);
    EXPECT_TRUE(summary["summary"].toBool());
    EXPECT_EQ(summary["passed"].toInt(), 7);
    EXPECT_EQ(summary["interrupted"].toInt(), 0);
    EXPECT_TRUE(summary["all_passed"].toBool());
}

// 0 when every step passed; 3 when the line or the technician cut the
// check short, so that the step can be repeated; 1 when a sensor did not pass.
TEST(CtlSensorCheck, TheExitStatusSaysWhoIsToBlame) {
    struct Case {
        const char* name;
        std::function<void(CtlRig&)> during;  // from the first prompt on
        int exit;
        // The verdict codes in step order, joined by spaces. Fewer than seven mean that the check
        // ended early and reported nothing for the steps it had not begun.
        const char* codes;
        // Empty where the last line is not checked.
        const char* said;  // the last line on standard error
    };
    // An empty line stands for Enter alone and skips a step without a note. Several can be given
    // without a tick between them; each is used for one step.
    const auto enter = [](CtlRig& rig) { rig.run->input_line(QString()); };
    const Case cases[] = {
        {"a stuck anemometer",
         [&](CtlRig& rig) {
             until_prompt(rig, "Windfahne");  // a minute of wind 24
             // The first step has already failed by running out, so six lines cover the other six.
             // The exit status 1 comes with that failure although all the rest were merely
             // skipped.
             for (int i = 0; i < 6; ++i) enter(rig);
         },
         1, "failed skipped skipped skipped skipped skipped skipped", ""},
        {"a controller gone silent",
         [](CtlRig& rig) {
             // After 1.5 s the first step has its start value, so the silence falls into a running
             // step. The line itself stays up, so the check goes on and each of the seven steps is
             // interrupted in its turn.
             ticks(rig, 30);
             rig.model.faults.silent = true;
         },
         3, "interrupted interrupted interrupted interrupted interrupted interrupted interrupted",
         ""},
        {"the line lost in the second step",
         [&](CtlRig& rig) {
             enter(rig);
             ticks(rig, 30);
             // Unlike a silent controller, a lost line ends the whole check: the second step is
             // reported as interrupted and no later one appears.
             rig.device->unplug();
         },
         3, "skipped interrupted", "Verbindung"},
        {"SIGINT in the third step",
         [&](CtlRig& rig) {
             enter(rig);
             enter(rig);
             ticks(rig, 30);
             // The two lines have skipped two steps and the ticks carry the check well into the
             // third, so the stop hits a step in progress, which is reported as stopped.
             rig.run->request_stop();
         },
         3, "skipped skipped stopped", "Abgebrochen."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CtlRig rig;
        // The wind never changes, so the start value is 24 km/h and the target of 10 more is out
        // of reach: the first step can pass in none of these cases.
        hold(rig.model, "wind 24");
        ASSERT_FALSE(rig.start({QStringLiteral("sensor-check"), QStringLiteral("--json")}));
        until_prompt(rig, "Windrad");
        c.during(rig);
        const std::optional<int> done = rig.finish(3000);
        ASSERT_EQ(done, c.exit) << rig.err.join(u'\n').toStdString();
        EXPECT_EQ(verdict_codes(rig.out).join(u' ').toStdString(), c.codes);
        if (*c.said) {
            EXPECT_TRUE(rig.err.last().contains(QString::fromUtf8(c.said)))
                << rig.err.join(u'\n').toStdString();
        }
    }
}

TEST(CtlSensorCheck, ASilentStepSaysWhyAndTheLineIsNotTheSensor) {
    CtlRig rig;
    hold(rig.model, "wind 3");
    ASSERT_FALSE(rig.start({QStringLiteral("sensor-check")}));
    until_prompt(rig, "Windrad");
    ticks(rig, 30);
    rig.model.faults.silent = true;
    until_prompt(rig, "Windfahne");
    // The first step is closed by now, so answering again cannot alter its line, which is checked
    // next. 30 ticks gave 1.5 s of answers; with the 3 s of silence after them the step ends in
    // its fifth second, shown as 4 s.
    rig.model.faults.silent = false;
    EXPECT_EQ(rig.out[0].toStdString(),
              "Windrad: unterbrochen (ZK3 antwortet nicht: keine Antwort seit 3 s), Start 3 km/h, "
              "erreicht 3 km/h, 4 s");
}

// Enter typed before the controller answered is not lost: each line skips
// one step as it begins, with its text as the note.
TEST(CtlSensorCheck, LinesTypedBeforeTheFirstStepAreKept) {
    CtlRig rig;
    hold(rig.model, "wind 3");
    ASSERT_FALSE(rig.start({QStringLiteral("sensor-check")}));
    // Both lines arrive before the first prompt. The first has text, which must turn up as the
    // note of the first step; the second is empty, so the second step has no note.
    rig.run->input_line(QStringLiteral("Windrad klemmt"));
    rig.run->input_line(QString());
    until_prompt(rig, "Regen");
    // Guards the two accesses below: a shorter list would be read past its end.
    ASSERT_GE(rig.out.size(), 2);
    EXPECT_EQ(rig.out[0], "Windrad: übersprungen, 0 s, Notiz: Windrad klemmt");
    EXPECT_EQ(rig.out[1], "Windfahne: übersprungen, 0 s");
    // Five lines for the five steps left. Nothing passed and nothing was interrupted, so the
    // status is 1, and the summary follows the seven step lines at index 7.
    for (int i = 0; i < 5; ++i) rig.run->input_line(QString());
    ASSERT_EQ(rig.finish(10), 1);
    EXPECT_EQ(rig.out[7], "Sensorprüfung: 0 von 7 bestanden");
}

// Answers 2.5 s late under --timeout 3000: the rain sensor was wet during the
// first two steps and is dry as the rain step begins. The answers still on
// the way say "Ja"; they are the steps before's and pass nothing.
TEST(CtlSensorCheck, ALateAnswerIsNotCreditedToTheNextStep) {
    CtlRig rig;
    // Late, but still within the timeout of 3000 ms set below, so these answers are valid and the
    // controller does not count as silent.
    rig.model.faults.delay_ms = 2500;
    hold(rig.model, "rain 1");
    ASSERT_FALSE(rig.start(
        {QStringLiteral("--timeout"), QStringLiteral("3000"), QStringLiteral("sensor-check")}));
    until_prompt(rig, "Windrad");
    // 60 ticks are 3 s, longer than the delay, so the first answers arrive while the first step is
    // still running.
    ticks(rig, 60);
    rig.run->input_line(QString());
    until_prompt(rig, "Windfahne");
    // Only 1.5 s, less than the delay of 2.5 s: when the rain step begins, answers to requests
    // from the earlier steps are still under way.
    ticks(rig, 30);
    rig.run->input_line(QString());
    until_prompt(rig, "Regen");
    hold(rig.model, "rain 0");
    until_prompt(rig, "Sonne Nord");
    ASSERT_GE(rig.out.size(), 3);
    // A start value of "Nein" shows that no old "Ja" was taken as the start, and "erreicht Nein"
    // that none was counted as rain. With the sensor dry throughout, the step has to run its full
    // 60 s.
    EXPECT_EQ(rig.out[2], "Regen: nicht bestanden, Start Nein, erreicht Nein, 60 s");
}

TEST(CtlSensorCheck, AStepRunsOutAfterSixtySeconds) {
    CtlRig rig;
    hold(rig.model, "wind 3");
    ASSERT_FALSE(rig.start({QStringLiteral("sensor-check"), QStringLiteral("--json")}));
    until_prompt(rig, "Windrad");
    // The tick at which the first prompt appeared, so the time for connecting is not part of the
    // measurement.
    const int begun = rig.ticks;
    until_prompt(rig, "Windfahne");
    // 20 ticks a second for 60 s make 1200. The count is exact: a step that closes one tick early
    // or late fails here.
    EXPECT_EQ(rig.ticks - begun, 60 * 20);
    const QJsonObject windrad = CtlRig::json(rig.out[0]);
    EXPECT_EQ(windrad["verdict"].toString(), "nicht bestanden");
    EXPECT_EQ(windrad["verdict_code"].toString(), "failed");
    EXPECT_EQ(windrad["seconds"].toInt(), 60);
}

TEST(CtlReport, WritesThePdfAndTheJsonBesideIt) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bericht.pdf"));
    CtlRig rig;
    // The model reports this code as its error memory; it has to appear in words in the PDF and as
    // a number in the JSON.
    rig.model.error_code = 2;
    const std::optional<int> done = rig.run_command(
        {QStringLiteral("report"), QStringLiteral("--out"), pdf, QStringLiteral("--technician"),
         QStringLiteral("Erika Muster"), QStringLiteral("--site"), QStringLiteral("Halle 3"),
         QStringLiteral("--note"), QStringLiteral("Wartung"), QStringLiteral("--json")});
    ASSERT_EQ(done, 0) << rig.err.join(u'\n').toStdString();
    ASSERT_EQ(rig.out.size(), 1);
    const QJsonObject o = CtlRig::json(rig.out[0]);
    EXPECT_EQ(o["pdf"].toString(), pdf);
    // The JSON takes the PDF's directory and base name; only the ending differs.
    EXPECT_EQ(o["json"].toString(), dir.filePath(QStringLiteral("bericht.json")));
    EXPECT_TRUE(o["unanswered"].toArray().isEmpty());
    const std::optional<QString> text_read = pdf_text(pdf);
    // Without text from the PDF the test is skipped here, and GTEST_SKIP leaves the function: the
    // checks of the JSON file and of --force below do not run either.
    if (!text_read) GTEST_SKIP() << kNoPdfToText;
    const QString& t = *text_read;
    // The expected strings have no spaces, not even inside the technician's name, because they are
    // compared with the extracted text, which comes without them. A string added here has to be
    // written the same way.
    for (const char* expected :
         {"Techniker:ErikaMuster", "Anlage:Halle3", "NotizWartung", "Steuerung:ZK3V1.07",
          "Fehlerspeicher:WindfahnenFehler(Code2)", "NONordOben+-----u00JaJa50510Ja40",
          "Stand:16.12.2026,08:09Uhr", "Sensorprüfungnichtdurchgeführt", "Änderungen:nichterfasst"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(expected))) << expected << "\n" << t.toStdString();
    const QJsonObject report =
        QJsonDocument::fromJson(read_file_bytes(o["json"].toString())).object();
    EXPECT_EQ(report["technician"].toString(), "Erika Muster");
    EXPECT_EQ(report["error_memory"]["code"].toInt(), 2);

    // The file is there now: only --force replaces it.
    CtlRig again;
    EXPECT_EQ(again.run_command({QStringLiteral("report"), QStringLiteral("--out"), pdf}), 4);
    EXPECT_TRUE(again.err.join(u'\n').contains(QStringLiteral("--force")))
        << again.err.join(u'\n').toStdString();
}

TEST(CtlReport, AControllerThatFallsSilentIsSaidAndStatusThree) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bericht.pdf"));
    CtlRig rig;
    ASSERT_FALSE(rig.start({QStringLiteral("report"), QStringLiteral("--out"), pdf}));
    // The silence may begin only once the connection stands; earlier, the search would find no
    // controller and there would be no report to look at. The loop can also end at its limit of
    // 100 ticks, so the connection is asserted afterwards.
    for (int i = 0; i < 100 && !rig.link().connected(); ++i) rig.tick();
    ASSERT_TRUE(rig.link().connected());
    rig.model.faults.silent = true;
    const std::optional<int> done = rig.finish(400);
    ASSERT_EQ(done, 3);
    // The report is written and its path printed although the status is 3: missing answers are
    // marked in the PDF and do not prevent it.
    EXPECT_EQ(rig.out, QStringList{QStringLiteral("Servicebericht: ") + pdf});
    EXPECT_TRUE(rig.err.last().startsWith(
        QStringLiteral("no_answer: Im Bericht steht \"keine Antwort\" für: ")))
        << rig.err.join(u'\n').toStdString();
    // The version went out with the first tick after the connection and was answered.
    const std::optional<QString> text_read = pdf_text(pdf);
    if (!text_read) GTEST_SKIP() << kNoPdfToText;
    const QString& t = *text_read;
    EXPECT_TRUE(t.contains(QStringLiteral("Fehlerspeicher:keineAntwort"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("gelesenkeineAntwortSensorwertekeineAntwort")));
    // One for the error memory and two in the string checked above make three. A fourth would mean
    // that the version, which was still answered, is marked as missing too.
    EXPECT_EQ(t.count(QStringLiteral("keineAntwort")), 3) << t.toStdString();
}

}  // namespace

namespace {

TEST(CtlReport, RetriesAskAnUnansweredRequestAgain) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bericht.pdf"));
    CtlRig rig;
    // The first error memory answer is lost.
    auto lost = std::make_shared<int>(1);
    std::weak_ptr<MemoryDevice> weak = rig.device;
    rig.model.sink = [weak, lost](const std::vector<std::uint8_t>& bytes) {
        const auto d = weak.lock();
        if (!d) return;
        // Swallows the first error memory answer only. The length is checked before the type byte
        // is read, and everything else, including the repeated answer, goes through.
        if (bytes.size() > 1 && bytes[1] == type_code(TeleType::Fehlermeldung) && *lost > 0) {
            --*lost;
            return;
        }
        d->send_to_pc(bytes);
    };
    ASSERT_EQ(rig.run_command({QStringLiteral("report"), QStringLiteral("--out"), pdf,
                               QStringLiteral("--retries"), QStringLiteral("1"),
                               QStringLiteral("--json")}),
              0);
    EXPECT_EQ(rig.err, QStringList{QStringLiteral("Wiederholung 1 von 1: Das ZK3 hat nicht "
                                                  "innerhalb von 1 s geantwortet.")});
    // The repeat was answered, so the request must not stay listed as unanswered, and the exit
    // status is 0 despite the lost first answer.
    EXPECT_EQ(CtlRig::json(rig.out.last())[QStringLiteral("unanswered")].toArray(), QJsonArray());
}

TEST(CtlReportOptions, TheReportsOptionsGoWithItAlone) {
    struct Case {
        QStringList words;
        // Empty means that the words must be refused but the wording is left open, not that they
        // are valid.
        const char* error;
    };
    const Case cases[] = {
        {{"report"}, "report braucht --out DATEI.pdf."},
        {{"report", "--out", ""}, "--out braucht einen Wert, keinen leeren."},
        {{"status", "--out", "a.pdf"}, "--out gehört nicht zu status."},
        {{"sensor-check", "--site", "Halle"}, "--site gehört nicht zu sensor-check."},
        {{"sensor-check", "--force"}, "--force gehört nicht zu sensor-check."},
        {{"report", "--out", "a.pdf", "--note", "x", "--note", "y"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.join(u' ').toStdString());
        // The parser expects the program's name as the first word, as in argv, so it is put in
        // front of each case.
        const CtlOptions o = parse_ctl_options(QStringList{QStringLiteral("zk3ctl")} + c.words);
        if (*c.error)
            EXPECT_EQ(o.error, QString::fromUtf8(c.error));
        else
            EXPECT_FALSE(o.error.isEmpty());  // a repeated option
    }
    // Each option of the report given once, which must be accepted. The technician's value
    // contains a space but is a single word of the list, so it has to come back whole.
    const CtlOptions o = parse_ctl_options({"zk3ctl", "report", "--out", "b.pdf", "--technician",
                                            "E. M.", "--site", "Süd", "--note", "n", "--force"});
    EXPECT_TRUE(o.error.isEmpty()) << o.error.toStdString();
    EXPECT_EQ(o.command, CtlCommand::Report);
    EXPECT_EQ(o.file, "b.pdf");
    EXPECT_EQ(o.technician, "E. M.");
    EXPECT_EQ(o.site, "Süd");
    EXPECT_EQ(o.note, "n");
    EXPECT_EQ(parse_ctl_options({"zk3ctl", "sensor-check"}).command, CtlCommand::SensorCheck);
}

}  // namespace
