// A production station's run: the unit in every result, one record a run
// in the results file, and what is known of a unit whose send was cut.

#include "ctl/ctl_json.h"
#include "ctl_rig.h"
#include "files/file_io.h"
#include "files/konfig_file.h"
#include "files/text_file.h"
#include "support/qt_print.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

class CtlStation : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QString konfig_file(const char* name) {
        konfig_block_t block{};
        const sim_konfig_t k = ControllerModel::default_konfig();
        std::copy(k.begin(), k.end(), block.begin());
        save_konfig_file(path(name), block);
        return path(name);
    }
    static QString tool() { return ctl_tool_text(); }
};

const QString kAt = QStringLiteral("2026-12-16T08:09:10.123+01:00");

}  // namespace

TEST_F(CtlStation, EveryResultCarriesTimePortToolAndUnit) {
    CtlRig r;
    ASSERT_EQ(r.run_command({"--port", "memory/0", "--unit", "A-17", "--json", "version"}), 0);
    EXPECT_EQ(r.out, QStringList{"{\"at\":\"" + kAt + "\",\"port\":\"memory/0\",\"tool\":\"" +
                                 tool() + "\",\"unit\":\"A-17\",\"version\":\"ZK3 V1.07\"}"});
    // Without --port: the device the search found; no unit when none is given.
    CtlRig search;
    ASSERT_EQ(search.run_command({"--json", "status"}), 0);
    const QJsonObject status = CtlRig::json(search.out.value(0));
    EXPECT_EQ(status["port"].toString(), "memory/0");
    EXPECT_EQ(status["at"].toString(), kAt);
    EXPECT_FALSE(status.contains("unit"));
    EXPECT_EQ(status["date"].toString(), "2026-12-16") << "date and time keep their meaning";
}

TEST_F(CtlStation, TheResultsFileGetsOneLineARun) {
    const QString results = path("ergebnisse.jsonl");
    CtlRig r;
    ASSERT_EQ(r.run_command({"--port", "memory/0", "--unit", "A-17", "--results", results, "--json",
                             "version"}),
              0);
    EXPECT_EQ(r.run->write_results(0), 0);
    const QByteArray first =
        ("{\"at\":\"" + kAt +
         "\",\"commands\":[{\"command\":\"version\",\"exit\":0,\"results\":[{\"version\":\"ZK3 "
         "V1.07\"}]}],\"ended\":\"" +
         kAt + "\",\"exit\":0,\"port\":\"memory/0\",\"tool\":\"" + tool() +
         "\",\"unit\":\"A-17\"}\n")
            .toUtf8();
    EXPECT_EQ(read_file_bytes(results), first);

    // A batch that stops: each command's outcome, the failure's reason, appended below.
    const QString script = path("band.txt");
    create_text_file(script, "version\ncompare " + path("fehlt.txt") + "\nstatus\n");
    CtlRig b;
    const std::optional<int> code = b.run_command(
        {"--port", "memory/0", "--unit", "A-18", "--results", results, "batch", script});
    ASSERT_EQ(code, 4);
    EXPECT_EQ(b.run->write_results(*code), 4);
    const QByteArray second =
        ("{\"at\":\"" + kAt +
         "\",\"commands\":[{\"command\":\"version\",\"exit\":0,\"line\":1,\"output\":[\"ZK3 "
         "V1.07\"]},{\"command\":\"compare " +
         path("fehlt.txt") + "\",\"error\":\"" + path("fehlt.txt") +
         ": Datei nicht gefunden.\",\"exit\":4,\"line\":2,\"reason\":\"file\"}],\"ended\":\"" +
         kAt + "\",\"exit\":4,\"port\":\"memory/0\",\"reason\":\"file\",\"tool\":\"" + tool() +
         "\",\"unit\":\"A-18\"}\n")
            .toUtf8();
    EXPECT_EQ(read_file_bytes(results), first + second);
}

TEST_F(CtlStation, ARunWhoseRecordCannotBeKeptSaysSoAndIsStatusFour) {
    // Refused before anything is sent: its folder is missing.
    CtlRig missing;
    EXPECT_EQ(missing.run_command({"--results", path("fehlt/e.jsonl"), "version"}), 4);
    EXPECT_TRUE(missing.device->from_pc.empty());
    EXPECT_EQ(missing.err, QStringList{"file: --results " + path("fehlt/e.jsonl") +
                                       ": Pfad nicht gefunden."});

    // The line cannot be appended at the end: said, status 4, the file as it was.
    const QString results = path("e.jsonl");
    create_text_file(results, "alt");
    CtlRig full;
    ASSERT_EQ(full.run_command({"--results", results, "version"}), 0);
    file_io::set_write_failure(ENOSPC);
    EXPECT_EQ(full.run->write_results(0), 4);
    file_io::set_write_failure(0);
    EXPECT_EQ(full.err.value(full.err.size() - 1),
              "file: --results " + results + ": Disk voll. Der Lauf steht nicht darin.");
    EXPECT_EQ(read_file_bytes(results), "alt\r\n");
}
