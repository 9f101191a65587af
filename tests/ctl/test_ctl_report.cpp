// zk3ctl report's two files, refused before anything is asked and written
// as one, and the visit's changes read from the history.

#include "ctl_rig.h"
#include "files/konfig_file.h"
#include "files/text_file.h"
#include "report/service_report.h"
#include "support/full_disk.h"
#include "support/qt_print.h"
#include "support/special_files.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <functional>
#include <string>

namespace {

// Gives the configuration a fresh model starts with, in the type the file functions take. Tests
// change one byte of it and so know the value before: sun_threshold(3) goes from 50 to 60 further
// down.
konfig_block_t model_block() {
    const sim_konfig_t k = ControllerModel::default_konfig();
    konfig_block_t b{};
    std::copy(k.begin(), k.end(), b.begin());
    return b;
}

class CtlReportFiles : public ::testing::Test {
  protected:
    // This member must stay first, because pdf and json are initialised from it and members are
    // built in the order of their declaration.
    QTemporaryDir dir;
    QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    // The commands below are given only the PDF's name. The JSON's name follows from it with the
    // ending changed, r.pdf giving r.json.
    QString json = dir.filePath(QStringLiteral("r.json"));
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Hidden and system entries are listed too, so that a FIFO, a dangling link or a hidden
    // temporary file shows up. Sorting by name makes two listings comparable.
    QStringList names() const {
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    }
    // A file that is absent or no valid JSON gives an empty object, and the checks on its keys
    // then fail.
    QJsonObject report() const { return QJsonDocument::fromJson(read_file_bytes(json)).object(); }
};

// One obstacle at one of the two names, with the message it must cause. The test fixture below
// takes it as its parameter.
struct Planted {
    const char* name;
    // Puts something at the JSON's or the PDF's name; false where the system cannot.
    std::function<bool(const QString& json, const QString& pdf, const QString& folder)> plant;
    const char* target;  // "json" or "pdf": the file the message names
    const char* says;
};

bool link_to_victim(const QString& at, const QString& folder) {
#ifdef Q_OS_WIN
    Q_UNUSED(at);
    Q_UNUSED(folder);
    return false;  // QFile::link makes a shortcut there
#else
    // The link's target gets known contents, so the test can tell whether something was written
    // through the link.
    write_file_bytes(folder + QStringLiteral("/victim"), "mine\n");
    return QFile::link(folder + QStringLiteral("/victim"), at);
#endif
}

class CtlReportTargets : public CtlReportFiles, public ::testing::WithParamInterface<Planted> {};

TEST_P(CtlReportTargets, AreRefusedBeforeAnyRequestAndLeftAsTheyWere) {
    const Planted& c = GetParam();
    // The obstacle is planted before the folder is listed, so that it belongs to the state which
    // must be the same afterwards.
    if (!c.plant(json, pdf, dir.path())) GTEST_SKIP() << "not on this system";
    const QStringList before = names();
    CtlRig rig;
    // start() alone must already yield status 4. The refusal needs no tick, and the next line
    // checks that no byte reached the controller.
    EXPECT_EQ(rig.start({"report", "--out", pdf}), 4);
    EXPECT_TRUE(rig.device->from_pc.empty());
    const QString named = std::string(c.target) == "json" ? json : pdf;
    EXPECT_EQ(rig.err, QStringList{QStringLiteral("file: ") + named + QStringLiteral(": ") +
                                   QString::fromUtf8(c.says)});
    // An equal listing shows that no half of the pair and no temporary file was left. With
    // ExistingJson, for instance, r.pdf must not have appeared.
    EXPECT_EQ(names(), before);
    // Only the two link cases create this file, and it must still hold its first contents.
    if (QFileInfo::exists(path("victim"))) {
        EXPECT_EQ(read_file_bytes(path("victim")), "mine\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Planted, CtlReportTargets,
    ::testing::Values(
        Planted{"ExistingJson",
                [](const QString& j, const QString&, const QString&) {
                    write_file_bytes(j, "mine\n");
                    return true;
                },
                "json", "Die Datei gibt es schon; --force ersetzt sie."},
        Planted{
            "LinkAsJson",
            [](const QString& j, const QString&, const QString& f) { return link_to_victim(j, f); },
            "json", "Ist ein symbolischer Link; durch einen Link wird hier nicht geschrieben."},
        Planted{
            "LinkAsPdf",
            [](const QString&, const QString& p, const QString& f) { return link_to_victim(p, f); },
            "pdf", "Ist ein symbolischer Link; durch einen Link wird hier nicht geschrieben."},
        Planted{"FolderAsJson",
                [](const QString& j, const QString&, const QString&) { return QDir().mkdir(j); },
                "json", "Ist ein Ordner."},
        Planted{"FifoAsJson",
                [](const QString& j, const QString&, const QString&) { return make_fifo(j); },
                "json", "Keine gewöhnliche Datei."}),
    [](const ::testing::TestParamInfo<Planted>& param_info) {
        // The name becomes part of the test's name, so it may hold only letters, digits and
        // underscores and must be unique in the list.
        return std::string(param_info.param.name);
    });

TEST_F(CtlReportFiles, ForceReplacesBothButNeverALink) {
    write_file_bytes(json, "old\n");
    write_file_bytes(pdf, "old\n");
    CtlRig rig;
    ASSERT_EQ(rig.run_command({"report", "--out", pdf, "--force"}), 0)
        << rig.err.join(u'\n').toStdString();
    // A PDF starts with this signature, so the old text has really been replaced by a document.
    EXPECT_TRUE(read_file_bytes(pdf).startsWith("%PDF"));
    // Without --history there is nothing to compare the visit with, and the report says so instead
    // of claiming that nothing changed.
    EXPECT_EQ(report()["changes_known"].toString(), "not_recorded");
    EXPECT_EQ(names(), (QStringList{"r.json", "r.pdf"}));
}

TEST_F(CtlReportFiles, AFullDiskNamesTheFileAndLeavesNothing) {
    CtlRig rig;
    // The object must live until the command has ended, so it is a named local and not a
    // temporary.
    FullDisk full;
    EXPECT_EQ(rig.run_command({"report", "--out", pdf}), 4);
    // The JSON is the file named, although only the PDF was given on the command line. The empty
    // folder checked next shows that the two are written together or not at all.
    EXPECT_EQ(rig.err.last(), "file: " + json + ": Disk voll.");
    EXPECT_TRUE(names().isEmpty()) << names().join(u' ').toStdString();
}

TEST_F(CtlReportFiles, TheTraceMayNameNeitherFile) {
    // The JSON's name is never typed by the user, yet it must be compared with the trace as well,
    // before either file is created.
    for (const QString& trace : {json, pdf}) {
        CtlRig rig;
        EXPECT_EQ(rig.start({"--trace", trace, "report", "--out", pdf}), 2);
        EXPECT_TRUE(rig.err.last().contains(QStringLiteral("braucht eine eigene")))
            << rig.err.join(u'\n').toStdString();
        EXPECT_TRUE(names().isEmpty());
    }
}

// A visit is the history's entries of this site and day: a read, a changed
// send, the report's own read; another site's entries are not in it.
TEST_F(CtlReportFiles, TheVisitsChangesComeFromTheHistory) {
    const QString history = path("verlauf");
    CtlRig other;
    konfig_block_t elsewhere = model_block();
    // 99 is a value that no step of the Schule Süd visit uses. If the sites were mixed up, it
    // would add to the single change expected below.
    elsewhere[konfig_offset::sun_threshold(0)] = 99;
    save_konfig_file(path("elsewhere.txt"), elsewhere);
    ASSERT_EQ(other.run_command({"--history", history, "send-konfig", path("elsewhere.txt"),
                                 "--site", "Rathaus"}),
              0);
    // One controller for the visit, and one command after the other.
    CtlRig rig;
    // This rig is kept for all three commands because its model remembers what was sent. With a
    // new rig the report would read the default 50 again and not the 60 just sent.
    ASSERT_EQ(rig.run_command({"--history", history, "read-konfig", path("vorher.txt"), "--site",
                               "Schule Süd"}),
              0)
        << rig.err.join(u'\n').toStdString();
    konfig_block_t changed = model_block();
    changed[konfig_offset::sun_threshold(3)] = 60;
    save_konfig_file(path("neu.txt"), changed);
    ASSERT_EQ(rig.run_command(
                  {"--history", history, "send-konfig", path("neu.txt"), "--site", "Schule Süd"}),
              0)
        << rig.err.join(u'\n').toStdString();
    ASSERT_EQ(
        rig.run_command({"--history", history, "report", "--out", pdf, "--site", "Schule Süd"}), 0)
        << rig.err.join(u'\n').toStdString();
    const QJsonObject j = report();
    EXPECT_EQ(j["changes_known"].toString(), "yes");
    const QJsonArray changes = j["changes"].toArray();
    // Exactly one entry is expected: the byte changed from 50 to 60. It counts as confirmed after
    // the report's own read found the 60 in the controller.
    ASSERT_EQ(changes.size(), 1) << QJsonDocument(changes).toJson().toStdString();
    EXPECT_EQ(changes[0].toObject(), (QJsonObject{{"field", "SW_OO"},
                                                  {"name", "Schwellwert Sonne Ost Oben"},
                                                  {"before", 50},
                                                  {"after", 60},
                                                  {"unit", "klx"},
                                                  {"confirmed", true}}));

    // A send first, with nothing read before it: what it changed is not known.
    CtlRig rathaus;
    // The Rathaus history begins with a send, so no earlier block tells what was there before it.
    // The report then says "before_unknown" and not "yes".
    ASSERT_EQ(rathaus.run_command(
                  {"--history", history, "report", "--out", path("b.pdf"), "--site", "Rathaus"}),
              0);
    EXPECT_EQ(QJsonDocument::fromJson(read_file_bytes(path("b.json")))
                  .object()["changes_known"]
                  .toString(),
              "before_unknown");
}

TEST_F(CtlReportFiles, AFieldChangedAndChangedBackIsNoChange) {
    // zk3ctl's history does not keep the controller's answers: the report's
    // own read shows that the second send undid the first.
    const QString history = path("verlauf");
    CtlRig rig;
    // Every step of the visit uses the same history folder, site and rig. If one differed, the
    // entries would no longer form one visit.
    const auto visit = [&](const char* command, const QString& file) {
        return rig.run_command({"--history", history, command, file, "--site", "Hof"});
    };
    // This read writes vorher.txt with the value 50. The steps then send 60 and finally this same
    // file, which brings back the 50.
    ASSERT_EQ(visit("read-konfig", path("vorher.txt")), 0) << rig.err.join(u'\n').toStdString();
    konfig_block_t changed = model_block();
    changed[konfig_offset::sun_threshold(3)] = 60;
    save_konfig_file(path("neu.txt"), changed);
    ASSERT_EQ(visit("send-konfig", path("neu.txt")), 0) << rig.err.join(u'\n').toStdString();
    ASSERT_EQ(visit("send-konfig", path("vorher.txt")), 0) << rig.err.join(u'\n').toStdString();
    ASSERT_EQ(rig.run_command({"--history", history, "report", "--out", pdf, "--site", "Hof"}), 0)
        << rig.err.join(u'\n').toStdString();
    // "yes" together with an empty list means that the changes are known and there are none, which
    // is not the same as a visit that was not recorded.
    EXPECT_EQ(report()["changes_known"].toString(), "yes");
    EXPECT_EQ(report()["changes"], QJsonValue(QJsonArray()));
}

}  // namespace
