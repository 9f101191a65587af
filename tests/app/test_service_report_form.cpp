// "Servicebericht…" in the window: it reads the controller afresh, leaves
// the page as it is, and writes the PDF with the JSON beside it.

#include "app/service_report_control.h"
#include "app/settings.h"
#include "config/ui/konfig_page.h"
#include "files/konfig_history.h"
#include "files/text_file.h"
#include "form_fixture.h"
#include "support/captions.h"
#include "support/pdf_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <filesystem>

namespace {

// The texts are decoded as UTF-8 because they hold umlauts, such as "Schule Süd".
ReportFields fields(const char* technician, const char* site, const char* note) {
    ReportFields f;
    f.technician = QString::fromUtf8(technician);
    f.site = QString::fromUtf8(site);
    f.note = QString::fromUtf8(note);
    return f;
}

// Runs the report through the real button, with the fields question replaced by a callback and the
// file question answered by script. The report is made step by step as the fixture runs, so it is
// not finished when the click returns.
class ServiceReportFormTest : public ConnectedFormTest {
  protected:
    // Must stay declared before pdf, whose initial value is built from this folder. The folder and
    // all reports in it go when the test ends.
    QTemporaryDir dir;
    // The fields the form offered as a starting point at the latest question, empty until the
    // first make_report(). This is how a test sees what was remembered from an earlier report.
    std::optional<ReportFields> asked_with;
    QString pdf = dir.filePath(QStringLiteral("bericht.pdf"));

    void make_report(const ReportFields& fields) {
        // The callback stays installed after this method returns, so it holds its own copy of the
        // fields. A reference would outlive the temporaries the tests pass in.
        peer(form).report().ask_fields = [this, fields](const ReportFields& remembered,
                                                        const QStringList&) {
            asked_with = remembered;
            return std::optional<ReportFields>(fields);
        };
        dialogs.answers.push_back(pdf);
        form->findChild<QPushButton*>(QStringLiteral("bt_servicebericht"))->click();
        // At most 200 rounds, so a report that never ends shows up as a failure and not as a
        // hanging test.
        for (int i = 0; i < 200 && peer(form).report().running(); ++i) run(1);
        ASSERT_FALSE(peer(form).report().running());
    }
};

TEST_F(ServiceReportFormTest, ReadsTheControllerAfreshAndLeavesThePageAlone) {
    Settings settings(dir.filePath(QStringLiteral("settings.ini")));
    form->use_settings(settings);
    model.error_code = 1;
    KonfigPage& page = *peer(form).konfig_page();
    // A value that exists only on the page. It must still be there after the report, although the
    // report reads the configuration from the controller.
    page.SW_xx[0]->setText(QStringLiteral("99"));  // typed, not sent
    auto* button = form->findChild<QPushButton*>(QStringLiteral("bt_servicebericht"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(shown_caption(button), "Servicebericht…");

    make_report(fields("Erika Muster", "Schule Süd", "nur heute"));
    EXPECT_EQ(dialogs.messages(),
              std::vector<QString>{QStringLiteral("Der Servicebericht wurde gespeichert: ") +
                                   QDir::toNativeSeparators(pdf)});
    EXPECT_EQ(page.SW_xx[0]->text(), "99");
    // Exactly these four requests, each once and in this order. The configuration is asked for
    // anew even though a page for it is open.
    EXPECT_EQ(senden(), QStringList({"Sende Get Programmversion", "Sende Get Fehlerspeicher",
                                     "Sende Get Konfig ZK3", "Sende Get Sensorstatus"}));

    // Where the PDF's text cannot be read, the rest is still checked.
    const std::optional<QString> text = pdf_text(pdf);
    if (text) {
        // The expected strings are written without blanks because the extracted text is compared
        // that way; "Erika Muster" appears as "ErikaMuster".
        const QString& t = *text;
        for (const char* expected :
             {"Techniker:ErikaMuster", "Anlage:SchuleSüd", "Notiznurheute", "Steuerung:ZK3V1.07",
              "Fehlerspeicher:FlashFehler(Code1)", "NONordOben+-----u00JaJa50510Ja40",
              "RERegenExtra----++u00Ja", "SWSturmalleFassaden:55km/h,aktiv:Ja", "Sensorwerte",
              "Änderungen:keine", "Sensorprüfungnichtdurchgeführt", "DauertestsdieserSitzungkeine"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                 << t.toStdString();
        // The counterpart to the test with a silent controller: each of the four requests was
        // answered.
        EXPECT_FALSE(t.contains(QStringLiteral("keineAntwort"))) << t.toStdString();
    }
    const QJsonObject json =
        QJsonDocument::fromJson(read_file_bytes(dir.filePath(QStringLiteral("bericht.json"))))
            .object();
    // The 1 set in the model before the report, here as a number; the PDF gives the same code with
    // its meaning.
    EXPECT_EQ(json["error_memory"]["code"].toInt(), 1);
    EXPECT_EQ(json["site"].toString(), "Schule Süd");

    // The report's own read is kept in the history, noted with the visit's site.
    const std::vector<KonfigHistoryEntry> kept = KonfigHistory(settings.history_folder()).list();
    // One report makes one entry, and since the configuration was read and not sent, it is not
    // marked as sent.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_FALSE(kept[0].sent);
    EXPECT_EQ(kept[0].note.site, "Schule Süd");

    // Technician and site are remembered, the note is not.
    EXPECT_EQ(settings.report_technician(), "Erika Muster");
    EXPECT_EQ(settings.report_site(), "Schule Süd");
    // The second report is made for its question: asked_with now holds what the first one left
    // behind. The note "nur heute" must not be among it.
    make_report(fields("Erika Muster", "Schule Süd", ""));
    ASSERT_TRUE(asked_with);
    EXPECT_EQ(asked_with->technician, "Erika Muster");
    EXPECT_EQ(asked_with->site, "Schule Süd");
    EXPECT_TRUE(asked_with->note.isEmpty());
    form.reset();  // it saves into the settings as it closes
    // Comes last because a skip leaves the test at once. All the checks that do not need the PDF's
    // text have run by then.
    if (!text) GTEST_SKIP() << kNoPdfToText;
}

TEST_F(ServiceReportFormTest, ASilentControllerIsSaidInTheReport) {
    // Silence must not stop the report: every request is given up in turn and the PDF is still
    // written.
    model.faults.silent = true;
    make_report(fields("E. M.", "Halle", ""));
    const std::optional<QString> text = pdf_text(pdf);
    if (!text) GTEST_SKIP() << kNoPdfToText;
    const QString& t = *text;
    EXPECT_TRUE(t.contains(QStringLiteral("Steuerung:keineAntwort"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Fehlerspeicher:keineAntwort"))) << t.toStdString();
    // One for each of the four requests, so a missing answer is named in its own place and not
    // just once for the whole report.
    EXPECT_EQ(t.count(QStringLiteral("keineAntwort")), 4) << t.toStdString();
    EXPECT_EQ(dialogs.messages().size(), 1u);
}

TEST_F(ServiceReportFormTest, ACancelledQuestionReadsNothing) {
    peer(form).report().ask_fields = [](const ReportFields&, const QStringList&) {
        // An empty optional stands for a cancelled question. No file is queued because none may be
        // asked for: the click must end without a box and without a byte sent.
        return std::optional<ReportFields>();
    };
    form->findChild<QPushButton*>(QStringLiteral("bt_servicebericht"))->click();
    EXPECT_FALSE(peer(form).report().running());
    EXPECT_TRUE(device->from_pc.empty());
    EXPECT_TRUE(dialogs.shown.empty());
}

// The dialog asks again, with what was typed, until an empty Techniker is meant.
TEST_F(ServiceReportFormTest, AnEmptyTechnicianIsAskedAbout) {
    int asked = 0;
    peer(form).report().ask_fields = [&](const ReportFields& start, const QStringList&) {
        // Counts the questions, as the second one has to start from the fields of the first and
        // not from the remembered ones.
        ++asked;
        if (asked == 2) {
            EXPECT_EQ(start.site, "Halle");  // what was typed comes back
        }
        return std::optional<ReportFields>(fields("", "Halle", ""));
    };
    // No to saving without a technician leads back to the fields, Yes accepts them as they are. So
    // the fields are asked for twice and the warning comes twice.
    dialogs.replies = {false, true};
    dialogs.answers.push_back(pdf);
    form->findChild<QPushButton*>(QStringLiteral("bt_servicebericht"))->click();
    // The same waiting as in make_report(), which cannot be used here because it would install its
    // own callback.
    for (int i = 0; i < 200 && peer(form).report().running(); ++i) run(1);
    EXPECT_EQ(asked, 2);
    const std::vector<ScriptedDialogs::Shown> questions = {
        {ScriptedDialogs::Kind::Question, "Ohne Techniker speichern?"},
        {ScriptedDialogs::Kind::Question, "Ohne Techniker speichern?"}};
    std::vector<ScriptedDialogs::Shown> shown;
    for (const auto& box : dialogs.shown)
        if (box.kind == ScriptedDialogs::Kind::Question) shown.push_back(box);
    EXPECT_EQ(shown, questions);
    EXPECT_TRUE(QFileInfo::exists(pdf));
    // The question names just the fields that are empty, joined by "und". An empty note is never
    // worth a question, so with technician and site filled in the text is empty and nothing is
    // asked.
    EXPECT_EQ(report_empty_fields_question(fields("", "", "")),
              "Ohne Techniker und Anlage speichern?");
    EXPECT_EQ(report_empty_fields_question(fields("E. M.", "", "")), "Ohne Anlage speichern?");
    EXPECT_TRUE(report_empty_fields_question(fields("E. M.", "Halle", "")).isEmpty());
}

// The file is offered under the site's name in the last folder; the sites are
// remembered, the latest first.
TEST_F(ServiceReportFormTest, SuggestsANameInTheLastFolderAndRemembersTheSites) {
    Settings settings(dir.filePath(QStringLiteral("settings.ini")));
    form->use_settings(settings);
    make_report(fields("Erika Muster", "Rathaus\nMarkt 1", ""));
    ASSERT_FALSE(dialogs.asked.empty());
    // Only the first line of the site goes into the name: "Rathaus\nMarkt 1" gives "Rathaus". The
    // rest would bring a line break into a file name.
    EXPECT_EQ(dialogs.asked.back().initial_file, "Servicebericht_Rathaus_2026-12-15.pdf");
    // The file dialog must not ask about replacing, since the report asks itself, and for the JSON
    // as well, which the file dialog knows nothing about.
    EXPECT_FALSE(dialogs.asked.back().confirm_overwrite);
    // Both files go, so that the second report to the same path starts without a question about
    // replacing them.
    std::filesystem::remove(pdf.toStdString());
    std::filesystem::remove(report_json_path(pdf).toStdString());
    make_report(fields("Erika Muster", "Schule Süd", ""));
    EXPECT_EQ(dialogs.asked.back().initial_dir, dir.path());
    // The line break in the older site survives being stored and read back, and the newer site
    // stands in front.
    EXPECT_EQ(settings.report_sites(), (QStringList{"Schule Süd", "Rathaus\nMarkt 1"}));
    EXPECT_EQ(settings.report_technician(), "Erika Muster");
    // The form is closed while the local settings still exist. It is a fixture member and would
    // otherwise outlive them and save into a destroyed object.
    form.reset();
}

// Both files are checked before anything is asked of the controller.
TEST_F(ServiceReportFormTest, TheTwoFilesAreCheckedBeforeAnyRequest) {
    const QString json = report_json_path(pdf);
    peer(form).report().ask_fields = [](const ReportFields&, const QStringList&) {
        return std::optional<ReportFields>(fields("E. M.", "Halle", ""));
    };
    const auto click = [&] {
        // Bytes from the connection or from an earlier click are dropped, so from_pc shows only
        // what this click sent.
        device->from_pc.clear();
        dialogs.answers.push_back(pdf);
        form->findChild<QPushButton*>(QStringLiteral("bt_servicebericht"))->click();
    };
    // Only the JSON exists, not the PDF the user chose. The question therefore has to explain that
    // the report consists of two files before it names the one in the way.
    write_file_bytes(json, "mine");
    dialogs.replies = {false};
    click();
    EXPECT_FALSE(peer(form).report().running());
    EXPECT_TRUE(device->from_pc.empty());
    EXPECT_EQ(dialogs.shown.back().text,
              "Der Servicebericht besteht aus " + QDir::toNativeSeparators(pdf) +
                  " und bericht.json daneben. " + QDir::toNativeSeparators(json) +
                  " gibt es schon. Ersetzen?");
    // After No the old content is intact, which also shows that the file is not opened for writing
    // just to test it.
    EXPECT_EQ(read_file_bytes(json), "mine");

    std::filesystem::remove(json.toStdString());
    // A folder in the place of the JSON cannot be replaced, so this is an error and not a
    // question, and again nothing is sent to the controller.
    QDir().mkdir(json);
    click();
    EXPECT_FALSE(peer(form).report().running());
    EXPECT_TRUE(device->from_pc.empty());
    EXPECT_EQ(dialogs.errors().back(), json + ": Ist ein Ordner.");
}

// What the visit changed: read, one field changed and sent; then once more
// with the controller silent from the next send on.
TEST_F(ServiceReportFormTest, ListsWhatTheVisitChangedAndWhetherTheControllerTookIt) {
    KonfigPage& page = *peer(form).konfig_page();
    // The read comes first because it supplies the "before": the 50 that is later reported was
    // never typed anywhere in this test.
    page.bt_get_KonfigZK3->click();
    run(20);
    page.SW_xx[3]->setText(QStringLiteral("60"));
    page.bt_konfig_senden->click();
    run(20);
    make_report(fields("E. M.", "Halle", ""));
    // Reads the JSON from disk at each call, so the same lambda serves for the second report as
    // well.
    const auto changes = [this] {
        return QJsonDocument::fromJson(read_file_bytes(report_json_path(pdf)))
            .object()["changes"]
            .toArray();
    };
    ASSERT_EQ(changes().size(), 1);
    // The whole object is compared, so a missing key, an additional one or a number stored as text
    // fails too.
    EXPECT_EQ(changes()[0].toObject(), (QJsonObject{{"field", "SW_OO"},
                                                    {"name", "Schwellwert Sonne Ost Oben"},
                                                    {"before", 50},
                                                    {"after", 60},
                                                    {"unit", "klx"},
                                                    {"confirmed", true}}));

    // The send below gets no answer, and the report after it is made against the same silent
    // controller. The changes must therefore come from what the form recorded during the visit.
    model.faults.silent = true;
    page.SW_xx[3]->setText(QStringLiteral("70"));
    page.bt_konfig_senden->click();
    run(20);
    std::filesystem::remove(pdf.toStdString());
    std::filesystem::remove(report_json_path(pdf).toStdString());
    make_report(fields("E. M.", "Halle", ""));
    // The first change stays in the list. The second starts from 60, the value the controller had
    // confirmed, and remains unconfirmed because no answer came.
    ASSERT_EQ(changes().size(), 2);
    const QJsonObject open = changes()[1].toObject();
    EXPECT_EQ(open["before"], QJsonValue(60));
    EXPECT_EQ(open["after"], QJsonValue(70));
    EXPECT_FALSE(open["confirmed"].toBool());
    const std::optional<QString> text = pdf_text(pdf);
    if (!text) GTEST_SKIP() << kNoPdfToText;
    // In the PDF, as in the other tests, the text is matched without blanks: before, after and the
    // remark follow each other directly.
    EXPECT_TRUE(text->contains(QStringLiteral("SchwellwertSonneOstOben60klx70klxnichtbestätigt")))
        << text->toStdString();
}

}  // namespace
