// Why a command ended, as the word a station's program acts on: one case a
// reason, each said on standard error before its text and as the error
// object's "reason".

#include "ctl/ctl_reasons.h"
#include "ctl_rig.h"
#include "files/konfig_file.h"
#include "files/text_file.h"
#include "support/frames.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// On Windows a device name is opened as it stands; elsewhere a name without
// "/" at its start is one in /dev, and the texts name the path tried too.
#ifdef Q_OS_WIN
const QString kDevice = QStringLiteral("memory/0");
// On Windows the expected text says that the device cannot be opened. The text for other systems
// says that it does not exist.
const QString kMissing = QStringLiteral("Das Gerät memory/0 lässt sich nicht öffnen.");
#else
// Off Windows the same port carries both names in a message, the one typed and the path tried, so
// each text built from kDevice must contain the pair.
const QString kDevice = QStringLiteral("memory/0 (/dev/memory/0)");
const QString kMissing = QStringLiteral("Das Gerät memory/0 (/dev/memory/0) gibt es nicht.");
#endif

// The search gives this one text whether its ports are busy, absent or silent. Only the reason
// word in front tells the three apart, so the cases below check both.
const QString kNoController = QStringLiteral(
    "Es konnte keine Verbindung zur ZK3 hergestellt werden!! Bitte erneut versuchen.");

// The ACK of a sent block comes back as a NAK.
void nak_to_sends(CtlRig& r) {
    // The sink is stored in the rig's model, so it holds the device weakly and does not keep it
    // alive. Bytes that arrive after the device is gone are dropped.
    std::weak_ptr<MemoryDevice> weak = r.device;
    r.model.sink = [weak](const std::vector<std::uint8_t>& bytes) {
        // Byte 1 of a frame is its type. Only an Ack is swapped, so the version answer still
        // passes and the command gets as far as sending its block.
        if (const auto d = weak.lock())
            d->send_to_pc(bytes[1] == type_code(TeleType::Ack) ? frame(TeleType::Nak) : bytes);
    };
}

// An ASSERT in a void helper leaves only the helper, not the test that called it. After a failure
// here the calling case still runs on, with the failure recorded.
void tick_until_connected(CtlRig& r) {
    // A value from tick() means the command has ended, which must not happen before the connection
    // stands. Forty ticks bound the wait.
    for (int i = 0; i < 40 && !r.link().connected(); ++i) ASSERT_FALSE(r.tick());
    ASSERT_TRUE(r.link().connected());
}

}  // namespace

TEST(CtlReasons, EveryReasonHasItsWordAndExitStatus) {
    const struct {
        CtlReason reason;
        const char* key;
        int exit;
    } expected[] = {
        {CtlReason::PortInUse, "port_in_use", 3},
        {CtlReason::NoPort, "no_port", 3},
        {CtlReason::NoController, "no_controller", 3},
        {CtlReason::NoAnswer, "no_answer", 3},
        {CtlReason::LineLost, "line_lost", 3},
        {CtlReason::Refused, "refused", 1},
        {CtlReason::File, "file", 4},
        {CtlReason::Usage, "usage", 2},
        {CtlReason::Interrupted, "interrupted", 3},
        {CtlReason::NotFound, "not_found", 3},
        {CtlReason::BrokenAnswer, "broken_answer", 3},
    };
    // The sizes are compared first and the test stops if they differ, so the loop cannot run past
    // the end of expected. A reason added to kCtlReasons therefore also needs a row here.
    ASSERT_EQ(std::size(expected), kCtlReasons.size());
    for (std::size_t i = 0; i < kCtlReasons.size(); ++i) {
        // The table is compared by position, so its order counts, while the two lookups below go
        // by the reason's value.
        EXPECT_EQ(kCtlReasons[i].reason, expected[i].reason);
        EXPECT_STREQ(reason_key(expected[i].reason), expected[i].key);
        EXPECT_EQ(reason_exit_code(expected[i].reason), expected[i].exit);
    }
}

TEST(CtlReasons, EachEndOfACommandSaysItsReason) {
    QTemporaryDir dir;
    // This file exists before the command runs, so read-konfig without --force has to end with the
    // reason "file".
    const QString there = dir.filePath(QStringLiteral("da.txt"));
    create_text_file(there, "alt");
    const QString file = dir.filePath(QStringLiteral("anlage.txt"));
    // A valid configuration file is needed for the NAK case. With a bad one, send-konfig would end
    // over the file before any block went out.
    konfig_block_t block{};
    const sim_konfig_t k = ControllerModel::default_konfig();
    std::copy(k.begin(), k.end(), block.begin());
    save_konfig_file(file, block);
    const QString script = dir.filePath(QStringLiteral("band.txt"));
    // The first line is valid and the second is not, which is why the expected text names "Zeile
    // 2".
    create_text_file(script, "version\nflash\n");

    using Setup = std::function<void(CtlRig&)>;
    // A callable that does nothing stands in for an unused step. An empty std::function would
    // throw when the loop calls it.
    const Setup none = [](CtlRig&) {};
    const struct {
        const char* name;
        QStringList words;
        Setup before;  // before the start
        Setup during;  // once started
        const char* reason;
        int exit;
        QString message;
    } cases[] = {
        {"the chosen port is busy",
         {"version", "--port", "memory/0"},
         [](CtlRig& r) { r.device->in_use = true; },
         none,
         "port_in_use",
         3,
         "Das Gerät " + kDevice + " wird von einem anderen Programm benutzt."},
        {"the only port of the search is busy",
         {"version"},
         [](CtlRig& r) { r.device->in_use = true; },
         none,
         "port_in_use",
         3,
         kNoController},
        {"the chosen port is not there",
         {"version", "--port", "memory/0"},
         [](CtlRig& r) { r.device->present = false; },
         none,
         "no_port",
         3,
         kMissing},
        {"the search has no port",
         {"version"},
         [](CtlRig& r) { r.device->present = false; },
         none,
         "no_port",
         3,
         kNoController},
        {"the chosen port is silent",
         {"version", "--port", "memory/0"},
         [](CtlRig& r) { r.model.faults.silent = true; },
         none,
         "no_controller",
         3,
         "Am Gerät " + kDevice + " hat kein ZK3 geantwortet."},
        {"the search finds a silent port",
         {"status"},
         [](CtlRig& r) { r.model.faults.silent = true; },
         none,
         "no_controller",
         3,
         kNoController},
        {"no answer once connected",
         {"status"},
         [](CtlRig& r) { version_only(r.device); },
         none,
         "no_answer",
         3,
         "Das ZK3 hat nicht innerhalb von 1 s geantwortet."},
        {"the line lost",
         {"status"},
         [](CtlRig& r) { version_only(r.device); },
         [](CtlRig& r) {
             // The unplugging must come after the connection stands. Only then is it a lost line
             // and not a port that the search could not find.
             tick_until_connected(r);
             r.device->unplug();
         },
         "line_lost",
         3,
         "Verbindung unterbrochen: COM1 (memory/0)."},
        {"a NAK to the block",
         {"send-konfig", file},
         nak_to_sends,
         none,
         "refused",
         1,
         "NAK-Telegramm empfangen."},
        {"a file that is there",
         {"read-konfig", there},
         none,
         none,
         "file",
         4,
         there + ": Die Datei gibt es schon; --force ersetzt sie."},
        {"a bad line of a batch",
         {"batch", script},
         none,
         none,
         "usage",
         2,
         script + ", Zeile 2: Unbekannter Befehl: flash"},
        {"stopped by a signal",
         {"status"},
         none,
         [](CtlRig& r) { r.run->request_stop(); },
         "interrupted",
         3,
         "Abgebrochen."},
    };
    for (const auto& c : cases) {
        for (const bool json : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (json ? " json" : ""));
            // Every run gets its own rig, so a busy port or a silent model set by one case does
            // not reach the next.
            CtlRig r;
            c.before(r);
            std::optional<int> done = r.start(json ? c.words + QStringList{"--json"} : c.words);
            // start() returns a value when the command has already ended. The during step and the
            // ticking are then left out.
            if (!done) {
                c.during(r);
                done = r.finish();
            }
            // An empty optional equals no number, so a command that never ended fails here as
            // well.
            EXPECT_EQ(done, c.exit);
            // The reason is looked for in the last line, since other messages may precede it.
            // value() yields an empty string for an empty list, so a silent failure is reported as
            // a mismatch and does not index out of range.
            EXPECT_EQ(r.err.value(r.err.size() - 1), QLatin1String(c.reason) + ": " + c.message)
                << r.err.join(u'\n').toStdString();
            if (!json) continue;
            // With --json the error object is the last line on standard output, while standard
            // error carries the same text line as without it.
            const QJsonObject error = CtlRig::json(r.out.value(r.out.size() - 1));
            EXPECT_EQ(error["error"].toString(), c.message);
            EXPECT_EQ(error["exit"].toInt(), c.exit);
            EXPECT_EQ(error["reason"].toString(), c.reason);
        }
    }
}
