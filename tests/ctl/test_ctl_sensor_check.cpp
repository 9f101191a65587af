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

namespace {

void hold(ControllerModel& model, const char* line) {
    ASSERT_TRUE(apply_control_line(model, QString::fromLatin1(line)).ok) << line;
}

// Ticks until the check has begun the step whose prompt names it.
void until_prompt(CtlRig& rig, const char* step) {
    for (int i = 0; i < 2000; ++i) {
        if (!rig.err.isEmpty() && rig.err.last().contains(QString::fromUtf8(step))) return;
        if (rig.tick()) break;
    }
    FAIL() << "no prompt for " << step << ": " << rig.err.join(u'\n').toStdString();
}

TEST(CtlSensorCheck, EveryStepPassedIsStatusZeroWithAnObjectPerStep) {
    CtlRig rig;
    for (const char* line :
         {"wind 2", "direction 1", "rain 0", "sun N 80", "sun O 80", "sun S 80", "sun W 80"})
        hold(rig.model, line);
    ASSERT_FALSE(rig.start({QStringLiteral("sensor-check"), QStringLiteral("--json")}));
    until_prompt(rig, "Schritt 1 von 7: Windrad");
    EXPECT_EQ(rig.err.last(),
              "Schritt 1 von 7: Windrad. Das Windrad drehen. Ziel: mind. 10 km/h. (Enter "
              "überspringt)");
    hold(rig.model, "wind 11");
    until_prompt(rig, "Windfahne");
    for (const char* d :
         {"direction 2", "direction 3", "direction 4", "direction 5", "direction 6"}) {
        hold(rig.model, d);
        for (int i = 0; i < 20; ++i) rig.tick();
    }
    until_prompt(rig, "Regen");
    hold(rig.model, "rain 1");
    for (const char* facade : {"Sonne Nord", "Sonne Ost", "Sonne Süd", "Sonne West"}) {
        until_prompt(rig, facade);
        for (int i = 0; i < 25; ++i) rig.tick();  // its first reading
        const char* cover[] = {"sun N 1", "sun O 1", "sun S 1", "sun W 1"};
        hold(rig.model, cover[rig.out.size() - 3]);
    }
    const std::optional<int> done = rig.finish(200);
    ASSERT_EQ(done, 0) << rig.err.join(u'\n').toStdString();
    ASSERT_EQ(rig.out.size(), 8);
    const QJsonObject windrad = CtlRig::json(rig.out[0]);
    EXPECT_EQ(windrad["step"].toString(), "Windrad");
    EXPECT_EQ(windrad["verdict"].toString(), "bestanden");
    EXPECT_EQ(windrad["verdict_code"].toString(), "passed");
    EXPECT_TRUE(windrad["passed"].toBool());
    EXPECT_EQ(windrad["start_value"].toString(), "2 km/h");
    EXPECT_EQ(windrad["reached"].toString(), "11 km/h");
    EXPECT_EQ(windrad["date"].toString(), "2026-12-16");  // ISO in the JSON stream
    EXPECT_EQ(CtlRig::json(rig.out[6])["step"].toString(), "Sonne West");
    EXPECT_EQ(CtlRig::json(rig.out[6])["reached"].toString(), "1 klx");
    const QJsonObject summary = CtlRig::json(rig.out[7]);
    EXPECT_TRUE(summary["summary"].toBool());
    EXPECT_EQ(summary["passed"].toInt(), 7);
    EXPECT_TRUE(summary["all_passed"].toBool());
}

TEST(CtlSensorCheck, ASkippedAndATimedOutStepMakeStatusOne) {
    CtlRig rig;
    hold(rig.model, "wind 3");
    ASSERT_FALSE(rig.start({QStringLiteral("sensor-check")}));
    until_prompt(rig, "Windrad");
    rig.run->input_line(QStringLiteral("Windrad klemmt"));  // Enter after a note
    until_prompt(rig, "Windfahne");
    hold(rig.model, "direction 0");  // the vane's fault
    until_prompt(rig, "Regen");
    for (int i = 0; i < 5; ++i) {
        rig.run->input_line(QString());
        rig.tick();
    }
    const std::optional<int> done = rig.finish(100);
    ASSERT_EQ(done, 1);
    ASSERT_EQ(rig.out.size(), 8);
    EXPECT_EQ(rig.out[0],
              "Windrad: übersprungen, Start 3 km/h, erreicht 3 km/h, 0 s, Notiz: "
              "Windrad klemmt");
    EXPECT_TRUE(rig.out[1].startsWith(QStringLiteral("Windfahne: nicht bestanden")))
        << rig.out[1].toStdString();
    EXPECT_TRUE(rig.out[1].contains(QStringLiteral("erreicht Fehler WF")));
    EXPECT_TRUE(rig.out[2].startsWith(QStringLiteral("Regen: übersprungen")));
    EXPECT_EQ(rig.out[7], "Sensorprüfung: 0 von 7 bestanden");
}

TEST(CtlSensorCheck, AStepRunsOutAfterSixtySeconds) {
    CtlRig rig;
    hold(rig.model, "wind 3");
    ASSERT_FALSE(rig.start({QStringLiteral("sensor-check"), QStringLiteral("--json")}));
    until_prompt(rig, "Windrad");
    const int begun = rig.ticks;
    until_prompt(rig, "Windfahne");
    EXPECT_EQ(rig.ticks - begun, 60 * 20);
    const QJsonObject windrad = CtlRig::json(rig.out[0]);
    EXPECT_EQ(windrad["verdict"].toString(), "nicht bestanden");
    EXPECT_EQ(windrad["seconds"].toInt(), 60);
}

TEST(CtlReport, WritesThePdfAndTheJsonBesideIt) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bericht.pdf"));
    CtlRig rig;
    rig.model.error_code = 2;
    const std::optional<int> done = rig.run_command(
        {QStringLiteral("report"), QStringLiteral("--out"), pdf, QStringLiteral("--technician"),
         QStringLiteral("Erika Muster"), QStringLiteral("--site"), QStringLiteral("Halle 3"),
         QStringLiteral("--note"), QStringLiteral("Wartung"), QStringLiteral("--json")});
    ASSERT_EQ(done, 0) << rig.err.join(u'\n').toStdString();
    ASSERT_EQ(rig.out.size(), 1);
    const QJsonObject o = CtlRig::json(rig.out[0]);
    EXPECT_EQ(o["pdf"].toString(), pdf);
    EXPECT_EQ(o["json"].toString(), dir.filePath(QStringLiteral("bericht.json")));
    EXPECT_TRUE(o["unanswered"].toArray().isEmpty());
    const std::optional<QString> text_read = pdf_text(pdf);
    if (!text_read) GTEST_SKIP() << kNoPdfToText;
    const QString& t = *text_read;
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
    for (int i = 0; i < 100 && !rig.link().connected(); ++i) rig.tick();
    ASSERT_TRUE(rig.link().connected());
    rig.model.faults.silent = true;
    const std::optional<int> done = rig.finish(400);
    ASSERT_EQ(done, 3);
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
    EXPECT_EQ(t.count(QStringLiteral("keineAntwort")), 3) << t.toStdString();
}

}  // namespace

namespace {

TEST(CtlReportOptions, TheReportsOptionsGoWithItAlone) {
    struct Case {
        QStringList words;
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
        const CtlOptions o = parse_ctl_options(QStringList{QStringLiteral("zk3ctl")} + c.words);
        if (*c.error)
            EXPECT_EQ(o.error, QString::fromUtf8(c.error));
        else
            EXPECT_FALSE(o.error.isEmpty());  // a repeated option
    }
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
