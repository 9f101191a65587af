// A production station's run: the unit in every result, one record a run
// in the results file, and what is known of a unit whose send was cut.

#include "ctl/ctl_batch.h"
#include "ctl/ctl_json.h"
#include "ctl_rig.h"
#include "files/file_io.h"
#include "files/konfig_file.h"
#include "files/text_file.h"
#include "support/qt_print.h"
#include "support/special_files.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace {

// Runs commands inside the test process through a CtlRig, whose memory device and controller model
// take the place of a real line, and checks output, exit status and the results file. A test calls
// run_command for a whole run, or start, tick and finish when it has to pull the plug in between.
// write_results follows the run and is given its exit status, because the record states how the
// run ended. Files live in the fixture's temporary folder, so expected messages are built from
// path(). lose_frames, tick_past_the_send and frames_sent bring about a cut send and measure it.
class CtlStation : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QString konfig_file(const char* name) {
        // The block starts zeroed and is then filled from the model's default configuration, so a
        // file made here holds what the simulated controller itself starts from.
        konfig_block_t block{};
        const sim_konfig_t k = ControllerModel::default_konfig();
        std::copy(k.begin(), k.end(), block.begin());
        save_konfig_file(path(name), block);
        return path(name);
    }
    static QString tool() { return ctl_tool_text(); }
};

// Expected both as the start and as the end of a run, and for events many ticks apart, so these
// tests rely on a rig clock that stands still at this instant.
const QString kAt = QStringLiteral("2026-12-16T08:09:10.123+01:00");

}  // namespace

TEST_F(CtlStation, EveryResultCarriesTimePortToolAndUnit) {
    CtlRig r;
    ASSERT_EQ(r.run_command({"--port", "memory/0", "--unit", "A-17", "--json", "version"}), 0);
    // The whole line is compared as text. That works because QJsonObject keeps its keys sorted, so
    // at, port, tool, unit and version come out in a fixed order.
    EXPECT_EQ(r.out, QStringList{"{\"at\":\"" + kAt + "\",\"port\":\"memory/0\",\"tool\":\"" +
                                 tool() + "\",\"unit\":\"A-17\",\"version\":\"ZK3 V1.07\"}"});
    // Without --port: the device the search found; no unit when none is given.
    CtlRig search;
    ASSERT_EQ(search.run_command({"--json", "status"}), 0);
    const QJsonObject status = CtlRig::json(search.out.value(0));
    EXPECT_EQ(status["port"].toString(), "memory/0");
    EXPECT_EQ(status["at"].toString(), kAt);
    // Without --unit the key is absent altogether, not present with an empty text.
    EXPECT_FALSE(status.contains("unit"));
    EXPECT_EQ(status["date"].toString(), "2026-12-16") << "date and time keep their meaning";
}

TEST_F(CtlStation, TheResultsFileGetsOneLineARun) {
    const QString results = path("ergebnisse.jsonl");
    CtlRig r;
    ASSERT_EQ(r.run_command({"--port", "memory/0", "--unit", "A-17", "--results", results, "--json",
                             "version"}),
              0);
    // The run itself does not append the record; this separate call does. It returns the status to
    // end with: the one passed in if the line was written, 4 if it was not.
    EXPECT_EQ(r.run->write_results(0), 0);
    // With --json the record keeps each command's result as an object under "results". A command
    // given on the command line has no "line" key, unlike those of the batch below.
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
    // Without --json the printed text is kept under "output" instead of "results". The failed
    // command carries its own error, exit and reason, and the run's outer exit and reason repeat
    // them: 4 and "file".
    const QByteArray second =
        ("{\"at\":\"" + kAt +
         "\",\"commands\":[{\"command\":\"version\",\"exit\":0,\"line\":1,\"output\":[\"ZK3 "
         "V1.07\"]},{\"command\":\"compare " +
         path("fehlt.txt") + "\",\"error\":\"" + path("fehlt.txt") +
         ": Datei nicht gefunden.\",\"exit\":4,\"line\":2,\"reason\":\"file\"}],\"ended\":\"" +
         kAt + "\",\"exit\":4,\"port\":\"memory/0\",\"reason\":\"file\",\"tool\":\"" + tool() +
         "\",\"unit\":\"A-18\"}\n")
            .toUtf8();
    // Comparing with both records joined also proves that the second run left the bytes of the
    // first untouched.
    EXPECT_EQ(read_file_bytes(results), first + second);
}

TEST_F(CtlStation, ARunWhoseRecordCannotBeKeptSaysSoAndIsStatusFour) {
    // Refused before anything is sent: its folder is missing.
    CtlRig missing;
    EXPECT_EQ(missing.run_command({"--results", path("fehlt/e.jsonl"), "version"}), 4);
    // from_pc collects what was sent to the device. Its being empty shows that the path is checked
    // before the first request, not when the record is due.
    EXPECT_TRUE(missing.device->from_pc.empty());
    EXPECT_EQ(missing.err,
              QStringList{"file: --results " + path("fehlt/e.jsonl") + ": Pfad nicht gefunden."});
    // The results file was already refused, so this call keeps status 4 and adds no second
    // message.
    EXPECT_EQ(missing.run->write_results(4), 4);
    EXPECT_EQ(missing.err.size(), 1) << "said once, not again at the end";
    // Nor onto a folder or a FIFO.
    CtlRig folder;
    EXPECT_EQ(folder.run_command({"--results", dir.path(), "version"}), 4);
    EXPECT_EQ(folder.err, QStringList{"file: --results " + dir.path() + ": Ist ein Ordner."});
    // Where no FIFO can be made this part is skipped. Opening a FIFO for writing can block until a
    // reader comes, so the refusal has to happen without waiting for one.
    if (make_fifo(path("e.fifo"))) {
        CtlRig fifo;
        EXPECT_EQ(fifo.run_command({"--results", path("e.fifo"), "version"}), 4);
        EXPECT_TRUE(fifo.device->from_pc.empty());
        EXPECT_EQ(fifo.err,
                  QStringList{"file: --results: Keine gewöhnliche Datei: " + path("e.fifo") + "."});
    }

    // The line cannot be appended at the end: said, status 4, the file as it was.
    const QString results = path("e.jsonl");
    create_text_file(results, "alt");
    CtlRig full;
    ASSERT_EQ(full.run_command({"--results", results, "version"}), 0);
    // Set only after the run, so that the command succeeds with 0 and just the append meets the
    // full disk. It is cleared right after the call, or later writes would fail too.
    file_io::set_write_failure(ENOSPC);
    // The run was successful, yet the status becomes 4: a record that could not be kept overrides
    // the 0 passed in.
    EXPECT_EQ(full.run->write_results(0), 4);
    file_io::set_write_failure(0);
    EXPECT_EQ(full.err.value(full.err.size() - 1),
              "file: --results " + results + ": Disk voll. Der Lauf steht nicht darin.");
    EXPECT_EQ(read_file_bytes(results), "alt\r\n");
}

namespace {

// The model's frames of `type` are lost while the flag holds.
std::shared_ptr<bool> lose_frames(CtlRig& rig, TeleType type) {
    // Shared between the caller and the sink. The caller can end the loss by clearing it, and a
    // caller that drops the returned pointer leaves the loss on, since the sink holds its own
    // reference.
    auto losing = std::make_shared<bool>(true);
    // The sink is stored in the rig's model, so it holds the device weakly and does not prolong
    // its life.
    std::weak_ptr<MemoryDevice> weak = rig.device;
    rig.model.sink = [weak, type, losing](const std::vector<std::uint8_t>& bytes) {
        const auto d = weak.lock();
        // The type is the second byte of a frame, after 0xA5. This needs the model to hand over
        // one frame a call; anything shorter than two bytes is passed on.
        if (!d || (*losing && bytes.size() > 1 && bytes[1] == type_code(type))) return;
        d->send_to_pc(bytes);
    };
    return losing;
}

// Ticks until the block has gone out, then a few more for its answer.
void tick_past_the_send(CtlRig& r) {
    const Bytes set{0xA5, type_code(TeleType::SetKonfig)};
    // At most 60 ticks. A failed ASSERT in here ends only this helper, not the test that called
    // it.
    for (int i = 0; i < 60; ++i) {
        ASSERT_FALSE(r.tick());
        const auto& sent = r.device->from_pc;
        if (std::search(sent.begin(), sent.end(), set.begin(), set.end()) != sent.end()) break;
    }
    // The run must still be waiting after these ticks; if it had ended, the unplugging that
    // follows would cut nothing.
    for (int i = 0; i < 3; ++i) ASSERT_FALSE(r.tick());
}

int frames_sent(const CtlRig& r, TeleType type) {
    const Bytes head{0xA5, type_code(type)};
    const auto& sent = r.device->from_pc;
    int n = 0;
    // After a hit the search resumes one byte further on, behind that 0xA5, so the same head is
    // not found twice. Two heads in the stream give 2, an empty stream gives 0.
    for (auto it = sent.begin();
         (it = std::search(it, sent.end(), head.begin(), head.end())) != sent.end(); ++it)
        ++n;
    return n;
}

}  // namespace

TEST_F(CtlStation, ACutSendSaysWhatTheUnitHas) {
    const QString file = konfig_file("anlage.txt");
    // The frame that is lost decides how far the send gets. Without the ACK nobody knows whether
    // the block arrived; with the ACK but without the SendKonfig frame that answers --verify, it
    // is confirmed but unchecked.
    const struct {
        const char* name;
        QStringList words;
        TeleType lost;
        const char* konfig;
        QString text;
    } cases[] = {
        {"the ACK lost",
         {"send-konfig", file},
         TeleType::Ack,
         "sent_unconfirmed",
         "Die Konfiguration wurde gesendet, aber nicht bestätigt: ob das ZK3 sie hat, ist "
         "unbekannt."},
        {"the read-back lost",
         {"send-konfig", file, "--verify"},
         TeleType::SendKonfig,
         "confirmed",
         "Die Konfiguration wurde gesendet und vom ZK3 bestätigt, aber nicht geprüft."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CtlRig r;
        // The returned flag is dropped on purpose: the frames stay lost until the run is over.
        lose_frames(r, c.lost);
        ASSERT_FALSE(r.start(c.words + QStringList{"--json"}));
        tick_past_the_send(r);
        // By now the block is out and its answer has been swallowed, so the cut falls exactly into
        // the wait for that answer.
        r.device->unplug();
        ASSERT_EQ(r.finish(), 3);
        const QString message = "Verbindung unterbrochen: COM1 (memory/0). " + c.text;
        EXPECT_EQ(r.err, QStringList{"line_lost: " + message});
        // The error is the last object on standard output, and its "konfig" key gives a script the
        // same knowledge as the German sentence.
        const QJsonObject error = CtlRig::json(r.out.value(r.out.size() - 1));
        EXPECT_EQ(error["konfig"].toString(), c.konfig);
        EXPECT_EQ(error["reason"].toString(), "line_lost");
        EXPECT_EQ(error["error"].toString(), message);
    }
}

// The line goes between a batch's lines: the send never began, and not one byte
// of the block went out.
TEST_F(CtlStation, ASendWhoseLineWentBeforeItBeganWasNotSent) {
    const QString script = path("band.txt");
    create_text_file(script, "version\nsend-konfig " + konfig_file("anlage.txt") + "\n");
    CtlRig r;
    r.on_out = [&r](const QString&) {
        if (r.out.size() == 1) r.device->unplug();  // as the version is written
    };
    ASSERT_EQ(r.run_command({"--json", "batch", script}), 3);
    EXPECT_TRUE(CtlRig::json(r.out.value(0)).contains("version"));
    // This is what justifies "not_sent": no head of a SetKonfig frame ever reached the device.
    EXPECT_EQ(frames_sent(r, TeleType::SetKonfig), 0);
    const QString message =
        "Verbindung unterbrochen: COM1 (memory/0). Die Konfiguration wurde nicht gesendet.";
    EXPECT_EQ(r.err, QStringList{"line_lost: " + message});
    const QJsonObject error = CtlRig::json(r.out.value(r.out.size() - 1));
    EXPECT_EQ(error["konfig"].toString(), "not_sent");
    EXPECT_EQ(error["reason"].toString(), "line_lost");
    EXPECT_EQ(error["error"].toString(), message);
    EXPECT_EQ(error["line"].toInt(), 2);
}

TEST_F(CtlStation, WaitRepeatsASendCutByAReplugAndChecksIt) {
    const QString file = konfig_file("anlage.txt");
    const QString results = path("e.jsonl");
    CtlRig r;
    // The flag is kept this time, because the ACK has to get through on the second attempt.
    const auto losing = lose_frames(r, TeleType::Ack);
    ASSERT_FALSE(r.start({"--port", "memory/0", "--wait", "5", "--results", results, "--json",
                          "send-konfig", file}));
    tick_past_the_send(r);
    r.device->unplug();
    // Unplugged for a second and a half, then back with the same name.
    for (int i = 0; i < 30; ++i) ASSERT_FALSE(r.tick());
    *losing = false;
    r.device->replug();
    const std::optional<int> done = r.finish();
    ASSERT_EQ(done, 0) << r.err.join(u'\n').toStdString();
    EXPECT_EQ(frames_sent(r, TeleType::SetKonfig), 2);
    // --verify was not given. The read-back is added because the first block may or may not have
    // arrived.
    EXPECT_EQ(frames_sent(r, TeleType::GetKonfig), 1) << "sent again and checked";
    QStringList events;
    for (const QString& line : r.out) events << CtlRig::json(line)["event"].toString();
    // The last line is the result itself. It has no "event" key, which reads as an empty string.
    EXPECT_EQ(events, QStringList({"line_lost", "line_back", ""}));
    const QJsonObject result = CtlRig::json(r.out.last());
    EXPECT_TRUE(result["verified"].toBool());
    EXPECT_TRUE(result["identical"].toBool());

    EXPECT_EQ(r.run->write_results(*done), 0);
    // The file is parsed as a single object, so this also requires that the interrupted run left
    // one record and not one for each attempt.
    const QJsonObject record = CtlRig::json(QString::fromUtf8(read_file_bytes(results)).trimmed());
    EXPECT_EQ(record["exit"].toInt(), 0);
    EXPECT_EQ(record["events"].toArray(),
              QJsonArray({QJsonObject{{"at", kAt}, {"event", "line_lost"}},
                          QJsonObject{{"at", kAt}, {"event", "line_back"}}}));
}

TEST_F(CtlStation, WaitEndsWhenTheLineStaysAway) {
    CtlRig r;
    version_only(r.device);
    ASSERT_FALSE(r.start({"--wait", "2", "status"}));
    // Waits for the connection first, at most 40 ticks, so that the unplugging counts as a lost
    // line and not as a port that was never found.
    for (int i = 0; i < 40 && !r.link().connected(); ++i) ASSERT_FALSE(r.tick());
    r.device->unplug();
    const int lost_at = r.ticks;
    ASSERT_EQ(r.finish(), 3);
    // The 2 s of --wait are 40 ticks of 50 ms, and the run ends on the one after them.
    EXPECT_EQ(r.ticks - lost_at, 41);
    EXPECT_EQ(r.err.value(r.err.size() - 1),
              "line_lost: Verbindung unterbrochen: COM1 (memory/0). Nicht innerhalb von 2 s "
              "wieder da.");
}

// A batch script is a short regular file or standard input: anything else, or
// anything longer, is refused before a byte is sent, naming a line by its number.
TEST_F(CtlStation, ABatchScriptIsShortAndAFileOrStandardInput) {
    const QString big = path("gross.txt");
    // One line more than fits. Each x becomes the eight characters of "version" and its line end,
    // so a limit of 256 KiB, 262144 bytes, gives 32769 lines and at least 262152 bytes.
    create_text_file(big, QString(CtlBatch::kMaxScriptBytes / 8 + 1, u'x')
                              .replace(QStringLiteral("x"), QStringLiteral("version\n")));
    const QString device = null_device();
    // An overlong script counts as wrong usage, status 2, while something that is not a regular
    // file is a file error, status 4. The prefix expected below follows from that status.
    const struct {
        QString script;
        int exit;
        QString error;
    } cases[] = {
        {big, 2, big + ": größer als 256 KiB; ein batch ist kürzer."},
        {device, 4, "Keine gewöhnliche Datei: " + device + "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script.toStdString());
        CtlRig r;
        EXPECT_EQ(r.run_command({"batch", c.script}), c.exit);
        EXPECT_EQ(r.err, QStringList{QLatin1String(c.exit == 2 ? "usage: " : "file: ") + c.error});
        EXPECT_TRUE(r.device->from_pc.empty());
    }
    // Nobody writes to this FIFO, so a plain blocking open for reading would hang the test.
    if (make_fifo(path("fifo"))) {
        CtlRig r;
        EXPECT_EQ(r.run_command({"batch", path("fifo")}), 4) << "refused, not waited on";
        EXPECT_EQ(r.err, QStringList{"file: Keine gewöhnliche Datei: " + path("fifo") + "."});
    }
}
