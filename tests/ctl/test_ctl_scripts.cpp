// zk3ctl in scripts: ISO dates and errors in the JSON stream, the line's
// outages as events, a longer wait for a slow controller and retries after
// a lost or broken answer.

#include "config/konfig_check.h"
#include "ctl/ctl_json.h"
#include "ctl_rig.h"
#include "files/konfig_file.h"
#include "files/text_file.h"
#include "support/frames.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Drop swallows the frame, so the program notices only when its wait runs out; Break delivers it
// damaged, so the program can tell at once that an answer came but is unusable. The two lead to
// different retry messages.
enum class Spoil { Drop, Break };

class CtlScripts : public ::testing::Test {
  protected:
    // gtest builds a new fixture for each test, so no test sees another's files, and the directory
    // goes when the fixture is destroyed.
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Writes the model's default configuration to a file, so comparing or verifying it against a
    // controller still at its defaults finds no difference. std::copy checks no bounds: the block
    // must be at least as long as the model's array, and any bytes beyond it stay zero.
    QString konfig_file(const char* name) {
        konfig_block_t block{};
        const sim_konfig_t k = ControllerModel::default_konfig();
        std::copy(k.begin(), k.end(), block.begin());
        save_konfig_file(path(name), block);
        return path(name);
    }
};

// The first `count` frames of `type` that the model sends are lost, or
// arrive with a wrong CRC.
void spoil(CtlRig& rig, TeleType type, int count, Spoil how) {
    // The sink is stored in the rig's model, so it holds the device only weakly: it does not keep
    // the device alive, and a frame sent after the device is gone is discarded.
    std::weak_ptr<MemoryDevice> weak = rig.device;
    // The count must outlive this function and be shared by any copies of the lambda. Being behind
    // a pointer, it can also be decremented although the lambda's own captures are const.
    auto left = std::make_shared<int>(count);
    rig.model.sink = [weak, type, left, how](const std::vector<std::uint8_t>& bytes) {
        const auto d = weak.lock();
        if (!d) return;
        // The type code is the frame's second byte. Frames of other types pass untouched and do
        // not use up the count. The length check protects that access and keeps the byte damaged
        // below, second from the end, at index 2 or later, so the type always survives.
        if (bytes.size() > 3 && bytes[1] == type_code(type) && *left > 0) {
            --*left;
            if (how == Spoil::Drop) return;
            std::vector<std::uint8_t> broken = bytes;
            // XOR with a non-zero mask changes the byte whatever its value: 0x00 becomes 0x55 and
            // 0x55 becomes 0x00.
            broken[broken.size() - 2] ^= 0x55;
            d->send_to_pc(broken);
            return;
        }
        d->send_to_pc(bytes);
    };
}

// How often the program sent a request of this type.
int requests(const CtlRig& rig, TeleType type) {
    // This is the frame without payload, matched byte for byte, so a request that carries data is
    // not found by this count.
    const Bytes request = frame(type);
    const auto& sent = rig.device->from_pc;
    int n = 0;
    // The search resumes one byte after each hit; without that step it would find the same request
    // for ever. The increment runs only after a hit, so it never moves past the end.
    for (auto it = sent.begin();
         (it = std::search(it, sent.end(), request.begin(), request.end())) != sent.end(); ++it)
        ++n;
    return n;
}

// Picks the event objects out of an output stream, in their order. Lines that do not begin like a
// JSON object are skipped before parsing, and rows and summaries fall out because they have no
// "event" key.
QStringList events(const QStringList& lines) {
    QStringList out;
    for (const QString& line : lines)
        if (line.startsWith(QStringLiteral("{\"")) && CtlRig::json(line).contains("event"))
            out << line;
    return out;
}

}  // namespace

TEST_F(CtlScripts, JsonDatesAreIsoWhileTheCsvKeepsTheWindowsDate) {
    CtlRig status;
    ASSERT_EQ(status.run_command({"status", "--json"}), 0);
    EXPECT_EQ(CtlRig::json(status.out.value(0))["date"].toString(), "2026-12-16");
    EXPECT_EQ(CtlRig::json(status.out.value(0))["time"].toString(), "08:09:10");

    CtlRig sensor;
    const QString csv = path("dauer.csv");
    ASSERT_EQ(sensor.run_command(
                  {"sensor-test", "--csv", csv, "--interval", "1", "--duration", "2s", "--json"}),
              0);
    EXPECT_EQ(CtlRig::json(sensor.out.value(0))["date"].toString(), "2026-12-16");
    const QByteArray rows = read_file_bytes(csv);
    // Date and time close the row, so the pattern includes the line ending; the next check makes
    // sure that the ISO form has not leaked into the file.
    EXPECT_TRUE(rows.contains(";16.12.2026;08:09:10\r\n")) << rows.toStdString();
    EXPECT_FALSE(rows.contains("2026-12-16"));

    CtlRig reception;
    // At 400 ms, five intervals fit into the two seconds of the test.
    reception.model.set_xcode_interval_ms(400);
    ASSERT_EQ(reception.run_command(
                  {"reception-test", "--csv", path("empfang.csv"), "--duration", "2s", "--json"}),
              0);
    EXPECT_EQ(CtlRig::json(reception.out.value(0))["date"].toString(), "2026-12-16");
}

TEST_F(CtlScripts, OutagesAndRecoveriesAreEventsInTheStream) {
    CtlRig rig;
    ASSERT_FALSE(rig.start({"sensor-test", "--csv", path("dauer.csv"), "--interval", "1",
                            "--duration", "6s", "--json"}));
    // A tick is 50 ms, so this is two seconds of normal running. An empty result from tick means
    // that the command is still going; the outage below lasts another two seconds and so ends
    // inside the six of the test.
    for (int i = 0; i < 40; ++i) ASSERT_FALSE(rig.tick());
    rig.device->unplug();
    for (int i = 0; i < 40; ++i) ASSERT_FALSE(rig.tick());
    rig.device->replug();
    ASSERT_EQ(rig.finish(), 0);
    // The objects are compared as whole strings, whose keys stand in alphabetical order: "at"
    // comes before "event", "time" and "tool" after "text". The rig's clock stands still, so both
    // events bear the same instant although 40 ticks lie between them.
    const QString at = QStringLiteral("\"at\":\"2026-12-16T08:09:10.123+01:00\",");
    const QString tail = QStringLiteral(",\"time\":\"2026-12-16T08:09:10.123+01:00\",\"tool\":\"") +
                         ctl_tool_text() + "\"}";
    EXPECT_EQ(events(rig.out),
              QStringList({"{" + at +
                               "\"event\":\"line_lost\",\"port\":\"memory/0\",\"text\":"
                               "\"Verbindung unterbrochen: COM1 (memory/0): 16.12.2026: Uhrzeit = "
                               "08:09:10\"" +
                               tail,
                           "{" + at +
                               "\"event\":\"line_back\",\"port\":\"memory/0\",\"text\":"
                               "\"Verbindung wiederhergestellt: COM1 (memory/0): 16.12.2026: "
                               "Uhrzeit = 08:09:10\"" +
                               tail}));
    EXPECT_TRUE(CtlRig::json(rig.out.last())["summary"].toBool());
    // In plain text the stream holds rows only.
    CtlRig plain;
    // The same kind of outage without --json: its message must go to standard error, where it is
    // the first line, and leave no event on standard output.
    ASSERT_FALSE(plain.start({"monitor", "--duration", "4s"}));
    for (int i = 0; i < 20; ++i) ASSERT_FALSE(plain.tick());
    plain.device->unplug();
    for (int i = 0; i < 30; ++i) ASSERT_FALSE(plain.tick());
    plain.device->replug();
    ASSERT_EQ(plain.finish(), 0);
    EXPECT_TRUE(events(plain.out).isEmpty());
    EXPECT_TRUE(plain.err.value(0).startsWith("Verbindung unterbrochen: COM1"));
}

TEST_F(CtlScripts, ASlowControllerIsFoundWithALongerTimeout) {
    // 150 ms late: the search gives each port 100 ms, a chosen port a second.
    const struct {
        QStringList words;
        // 0 when the version was read, 3 when no controller answered in time. With --timeout the
        // given wait counts for the search too: 200 ms outlasts the delay of 150 ms, 100 ms does
        // not.
        int exit;
    } cases[] = {
        {{"version"}, 3},
        {{"version", "--port", "memory/0"}, 0},
        {{"version", "--timeout", "200"}, 0},
        {{"version", "--timeout", "100"}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.join(u' ').toStdString());
        CtlRig r;
        r.model.faults.delay_ms = 150;
        EXPECT_EQ(r.run_command(c.words), c.exit);
        if (c.exit == 0) {
            EXPECT_EQ(r.out, QStringList{"ZK3 V1.07"});
        }
    }
}

TEST_F(CtlScripts, TheTimeoutIsEveryAnswersWaitAndItsMessageSaysIt) {
    const struct {
        QStringList words;
        TeleType answer;
        // With ticks of 50 ms, 200 ms are 4 ticks and 3000 ms are 60. A wait that is no multiple
        // is rounded up: 120 ms takes 3 ticks, and the message names the 150 ms really waited.
        int ticks;  // from the request to the message
        QString message;
    } cases[] = {
        {{"status", "--timeout", "200"},
         TeleType::SendSensorstatus,
         4,
         "Das ZK3 hat nicht innerhalb von 200 ms geantwortet."},
        {{"error-memory", "--timeout", "120"},
         TeleType::Fehlermeldung,
         3,
         "Das ZK3 hat nicht innerhalb von 150 ms geantwortet."},
        {{"read-konfig", path("nie.txt"), "--timeout", "3000"},
         TeleType::SendKonfig,
         60,
         "Das ZK3 hat seine Konfiguration nicht innerhalb von 3 s gesendet. Es wurde nichts "
         "gespeichert."},
        {{"compare", konfig_file("c.txt"), "--timeout", "500"},
         TeleType::SendKonfig,
         10,
         "Das ZK3 hat seine Konfiguration nicht innerhalb von 500 ms gesendet. Es wurde nichts "
         "verglichen."},
        {{"send-konfig", konfig_file("s.txt"), "--timeout", "4000"},
         TeleType::Ack,
         80,
         "Das ZK3 hat die gesendete Konfiguration nicht bestätigt: keine Antwort innerhalb von "
         "4 s."},
        {{"status"},
         TeleType::SendSensorstatus,
         20,
         "Das ZK3 hat nicht innerhalb von 1 s geantwortet."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.join(u' ').toStdString());
        CtlRig r;
        // 1000 is far more than a run can ask for, so each answer of this type is lost. The
        // version answer is left alone, because the search must succeed before the command's own
        // wait can be measured.
        spoil(r, c.answer, 1000, Spoil::Drop);
        ASSERT_FALSE(r.start(c.words));
        // -1 means that the command's request has not been seen. The tick is recorded once, so
        // that later traffic cannot move the start of the measurement.
        int asked_at = -1;
        std::optional<int> done;
        // 200 ticks are ten seconds, enough for the longest wait of 80 ticks plus the search; a
        // command that hangs then fails the check on its exit status instead of blocking the test.
        for (int i = 0; i < 200 && !done; ++i) {
            done = r.tick();
            // The command's request follows the search's version request.
            if (asked_at < 0 &&
                r.device->from_pc.size() > frame(TeleType::GetProgrammversion).size())
                asked_at = r.ticks;
        }
        EXPECT_EQ(done, 3);
        EXPECT_EQ(r.err, QStringList{"no_answer: " + c.message});
        EXPECT_EQ(r.ticks - asked_at, c.ticks);
    }
}

TEST_F(CtlScripts, RetriesAfterALostOrABrokenAnswer) {
    const QString no_answer = "Das ZK3 hat nicht innerhalb von 1 s geantwortet.";
    const QString broken = "Die Antwort kam gestört an.";
    const struct {
        const char* name;
        QStringList words;
        TeleType answer;
        // How many answers are spoiled before they get through. With 1 the first repeat succeeds;
        // 5 is more than the two attempts that --retries 1 allows, so that case fails for good.
        int spoiled;
        Spoil how;
        TeleType request;
        int exit;
        QStringList err;
    } cases[] = {
        {"lost once",
         {"status", "--retries", "2"},
         TeleType::SendSensorstatus,
         1,
         Spoil::Drop,
         TeleType::GetSensorstatus,
         0,
         {"Wiederholung 1 von 2: " + no_answer}},
        {"lost every time",
         {"status", "--retries", "1"},
         TeleType::SendSensorstatus,
         5,
         Spoil::Drop,
         TeleType::GetSensorstatus,
         3,
         {"Wiederholung 1 von 1: " + no_answer, "no_answer: " + no_answer}},
        {"no retries",
         {"status"},
         TeleType::SendSensorstatus,
         1,
         Spoil::Drop,
         TeleType::GetSensorstatus,
         3,
         {"no_answer: " + no_answer}},
        {"broken status",
         {"status", "--retries", "1"},
         TeleType::SendSensorstatus,
         1,
         Spoil::Break,
         TeleType::GetSensorstatus,
         0,
         {"Wiederholung 1 von 1: " + broken}},
        {"broken error memory",
         {"error-memory", "--retries", "1"},
         TeleType::Fehlermeldung,
         1,
         Spoil::Break,
         TeleType::GetFehlerspeicher,
         0,
         {"Wiederholung 1 von 1: " + broken}},
        {"broken read-back",
         {"read-konfig", path("r.txt"), "--retries", "1"},
         TeleType::SendKonfig,
         1,
         Spoil::Break,
         TeleType::GetKonfig,
         0,
         {"Wiederholung 1 von 1: " + broken}},
        {"compare lost",
         {"compare", konfig_file("c.txt"), "--retries", "3"},
         TeleType::SendKonfig,
         1,
         Spoil::Drop,
         TeleType::GetKonfig,
         0,
         {"Wiederholung 1 von 3: " + meldung_vergleich_ohne_antwort}},
        {"verify broken",
         {"send-konfig", konfig_file("v.txt"), "--verify", "--retries", "1"},
         TeleType::SendKonfig,
         1,
         Spoil::Break,
         TeleType::GetKonfig,
         0,
         {"Wiederholung 1 von 1: " + broken}},
        {"ACK lost",
         {"send-konfig", konfig_file("s.txt"), "--retries", "1"},
         TeleType::Ack,
         1,
         Spoil::Drop,
         TeleType::SetKonfig,
         0,
         {"Wiederholung 1 von 1: " + meldung_nicht_bestaetigt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CtlRig r;
        spoil(r, c.answer, c.spoiled, c.how);
        EXPECT_EQ(r.run_command(c.words), c.exit);
        EXPECT_EQ(r.err, c.err);
        // The block itself carries a payload: its requests are not counted.
        if (c.request != TeleType::SetKonfig) {
            // One request is expected only where the single error line is the final failure, as in
            // "no retries". "lost once" also has one line but exits with 0, and "lost every time"
            // has two lines, so both come to two requests: the first and its repeat.
            EXPECT_EQ(requests(r, c.request), c.err.size() == 1 && c.exit != 0 ? 1 : 2);
        }
    }
}

TEST_F(CtlScripts, ASearchThatFindsNothingIsRetriedToo) {
    CtlRig r;
    // Here the answer to the search itself is lost, so no connection exists yet and the retry has
    // to search again. The failed search still reports its port before the retry is announced.
    spoil(r, TeleType::Programmversion, 1, Spoil::Drop);
    EXPECT_EQ(r.run_command({"version", "--retries", "1"}), 0);
    EXPECT_EQ(r.out, QStringList{"ZK3 V1.07"});
    EXPECT_EQ(r.err, QStringList({"Kein ZK3 an COM1 (memory/0).",
                                  "Wiederholung 1 von 1: Es konnte keine Verbindung zur ZK3 "
                                  "hergestellt werden!! Bitte erneut versuchen."}));
}

TEST_F(CtlScripts, ARetryIsAnEventInTheJsonStream) {
    CtlRig r;
    spoil(r, TeleType::SendSensorstatus, 1, Spoil::Break);
    ASSERT_EQ(r.run_command({"status", "--retries", "2", "--json"}), 0);
    // The retry event comes first and the status second, so a script has to tell the lines apart
    // by their keys and not take the first one for the result.
    ASSERT_EQ(r.out.size(), 2);
    // "attempt" counts the repeats, not the first try, and "retries" is the number allowed: 1 of 2
    // here. "reason" and "frame" give scripts the cause without reading the German text.
    EXPECT_EQ(
        r.out[0],
        "{\"at\":\"2026-12-16T08:09:10.123+01:00\",\"attempt\":1,\"event\":\"retry\","
        "\"frame\":\"crc_wrong\",\"port\":\"memory/0\",\"reason\":\"broken_answer\",\"retries\":2,"
        "\"text\":\"Wiederholung 1 von 2: Die Antwort kam gestört an.\",\"time\":"
        "\"2026-12-16T08:09:10.123+01:00\",\"tool\":\"" +
            ctl_tool_text() + "\"}");
    EXPECT_TRUE(CtlRig::json(r.out[1]).contains("wind_speed"));
}
