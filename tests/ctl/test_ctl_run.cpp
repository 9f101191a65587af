// Every zk3ctl command on the in-memory line with the controller model,
// ticked by hand: main paths, exit statuses and --json read back.

#include "config/konfig_check.h"
#include "ctl/ctl_json.h"
#include "ctl_rig.h"
#include "files/konfig_file.h"
#include "files/konfig_history.h"
#include "files/text_file.h"
#include "support/frames.h"
#include "support/not_carried.h"
#include "support/qt_print.h"
#include "support/special_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Copies the simulator's configuration into the type that the file functions and the frames work
// with, element by element because the two types differ.
konfig_block_t block_of(const sim_konfig_t& k) {
    konfig_block_t b{};
    std::copy(k.begin(), k.end(), b.begin());
    return b;
}

class CtlRunTest : public ::testing::Test {
  protected:
    // GoogleTest builds the fixture anew for each test, so files and the state of rig's model
    // never pass from one test to the next. Within a test they do, which is why many tests create
    // further rigs.
    QTemporaryDir dir;
    CtlRig rig;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // A configuration file: the model's own, with one byte changed if asked.
    QString konfig_file(const char* name, int at = -1, int value = 0) {
        // The default configuration is valid and equals what a new model holds, so an unchanged
        // file compares as identical. With at = 41 and value = 60 the file differs from the
        // controller in that one byte.
        konfig_block_t block = block_of(ControllerModel::default_konfig());
        // -1 stands for no change, because 0 is itself a valid index.
        if (at >= 0) block[static_cast<std::size_t>(at)] = value;
        save_konfig_file(path(name), block);
        return path(name);
    }
    // The model's answers of one type replaced by a bare frame of another.
    void answer_instead(TeleType from, TeleType to) {
        std::weak_ptr<MemoryDevice> weak = rig.device;
        rig.model.sink = [weak, from, to](const std::vector<std::uint8_t>& bytes) {
            const auto d = weak.lock();
            if (!d) return;
            d->send_to_pc(bytes.size() > 1 && bytes[1] == type_code(from) ? frame(to) : bytes);
        };
    }
    // The model's configuration frames changed on their way to the PC.
    void konfig_frames_as(std::function<Bytes(Bytes)> change) {
        // The sink is kept by the model and holds the device weakly, so that it does not prolong
        // the device's life. Setting it again replaces the previous one.
        std::weak_ptr<MemoryDevice> weak = rig.device;
        rig.model.sink = [weak, change](const std::vector<std::uint8_t>& bytes) {
            const auto d = weak.lock();
            if (!d) return;
            // The length is checked before byte 1, the type, is read. Frames of other types pass
            // unchanged, so the search still finds its controller.
            const bool konfig = bytes.size() > 1 && bytes[1] == type_code(TeleType::SendKonfig);
            // The change is applied to the whole frame and not only to its payload, so it can also
            // spoil the CRC at the end or cut the frame short.
            d->send_to_pc(konfig ? change(bytes) : bytes);
        };
    }
};

}  // namespace

TEST_F(CtlRunTest, VersionIsTheAnswerOfTheSearch) {
    EXPECT_EQ(rig.run_command({"version"}), 0);
    EXPECT_EQ(rig.out, QStringList{"ZK3 V1.07"});
    EXPECT_TRUE(rig.err.isEmpty()) << rig.err.join(u'\n').toStdString();
    // The version is already known from the search, so the command sends no request of its own and
    // needs only a few ticks.
    EXPECT_LE(rig.ticks, 4);
}

TEST_F(CtlRunTest, VersionAsJson) {
    // This also covers the global option placed before the command and a chosen port, and the JSON
    // is still a single line.
    EXPECT_EQ(rig.run_command({"--json", "version", "--port", "memory/0"}), 0);
    ASSERT_EQ(rig.out.size(), 1);
    EXPECT_EQ(CtlRig::json(rig.out[0])["version"].toString(), "ZK3 V1.07");
}

TEST_F(CtlRunTest, ErrorMemoryCodeAndName) {
    // Code 7 has no text, so the plain line ends after the number and the JSON name is null.
    const struct {
        int code;
        const char* plain;
        QJsonValue name;
    } cases[] = {{0, "Code 0: Kein Fehler", QStringLiteral("Kein Fehler")},
                 {2, "Code 2: Windfahnen Fehler", QStringLiteral("Windfahnen Fehler")},
                 {7, "Code 7", QJsonValue()}};
    for (const auto& c : cases) {
        for (const bool json : {false, true}) {
            SCOPED_TRACE(c.code);
            CtlRig r;
            r.model.error_code = static_cast<std::uint8_t>(c.code);
            QStringList words{"error-memory"};
            if (json) words << "--json";
            ASSERT_EQ(r.run_command(words), 0);
            ASSERT_EQ(r.out.size(), 1);
            if (!json) {
                EXPECT_EQ(r.out[0], QString::fromLatin1(c.plain));
                continue;
            }
            const QJsonObject o = CtlRig::json(r.out[0]);
            // The default -1 keeps an absent key from passing as code 0, which is one of the
            // cases.
            EXPECT_EQ(o["code"].toInt(-1), c.code);
            // For code 7 the key must be there and hold null. An absent key would give an
            // undefined value, which does not equal QJsonValue().
            EXPECT_EQ(o["name"], c.name);
        }
    }
}

TEST_F(CtlRunTest, StatusInTheWindowsWordsAndAsJson) {
    ASSERT_EQ(rig.run_command({"status"}), 0);
    // The text output has one line for each value, 21 in all. The batch test further down counts
    // on the same number.
    ASSERT_EQ(rig.out.size(), 21);
    EXPECT_TRUE(rig.out[0].startsWith("Windrichtung: ")) << rig.out[0].toStdString();
    EXPECT_TRUE(rig.out[1].startsWith("Windstärke [km/h]: "));
    EXPECT_TRUE(rig.out[2].startsWith("Wert Sonne NO [klx]: "));
    EXPECT_TRUE(rig.out[14].startsWith("Regenmeldung: "));
    EXPECT_EQ(rig.out[19], "Datum: 16.12.2026");

    CtlRig r;
    ASSERT_EQ(r.run_command({"status", "--json"}), 0);
    ASSERT_EQ(r.out.size(), 1);
    const QJsonObject o = CtlRig::json(r.out[0]);
    // The expected numbers are taken from the model's raw status bytes: index 1 is the wind speed
    // and index 2 the sun value "NO".
    const sim_sensorstatus_t s = r.model.sensor_status();
    EXPECT_EQ(o["wind_speed"].toInt(-1), s[1]);
    // The wind direction is given as a word, unlike the speed and the sun values, which are
    // numbers.
    EXPECT_TRUE(o["wind_direction"].isString());
    EXPECT_EQ(o["sun_no"].toInt(-1), s[2]);
    EXPECT_TRUE(o["sun_wu"].isDouble());
    // These must be real JSON booleans. The types are checked and not the values, so the test does
    // not depend on the model's weather.
    for (const char* key :
         {"rain", "service_north", "service_east", "service_south", "service_west"})
        EXPECT_TRUE(o[QLatin1String(key)].isBool()) << key;
    // JSON carries the date in ISO order, while the text line above has it as 16.12.2026.
    EXPECT_EQ(o["date"].toString(), "2026-12-16");
}

TEST_F(CtlRunTest, ReadKonfigWritesTheWindowsFileAndNeverOverwritesUnasked) {
    const QString target = path("zk3.txt");
    ASSERT_EQ(rig.run_command({"read-konfig", target}), 0);
    EXPECT_EQ(rig.out, QStringList{"Es wurde erfolgreich in " + target + " gespeichert!"});
    // The reference file is written by save_konfig_file from the model's own configuration.
    // Comparing the bytes covers separators and line end as well as the values.
    save_konfig_file(path("window.txt"), block_of(rig.model.konfig()));
    EXPECT_EQ(read_file_bytes(target), read_file_bytes(path("window.txt")));

    // There already: refused before a byte is sent, the file untouched.
    create_text_file(path("old.txt"), "alt");
    CtlRig refused;
    EXPECT_EQ(refused.run_command({"read-konfig", path("old.txt")}), 4);
    EXPECT_TRUE(refused.err.join(u'\n').contains("--force"))
        << refused.err.join(u'\n').toStdString();
    EXPECT_TRUE(refused.device->from_pc.empty());
    // create_text_file ends the line with CR LF, so the three letters "alt" come back as five
    // bytes when the file is untouched.
    EXPECT_EQ(read_file_bytes(path("old.txt")), "alt\r\n");

    CtlRig forced;
    ASSERT_EQ(forced.run_command({"read-konfig", path("old.txt"), "--force", "--json"}), 0);
    EXPECT_EQ(read_file_bytes(path("old.txt")), read_file_bytes(path("window.txt")));
    // Exactly zk3.txt, window.txt and old.txt may be there. Any temporary file used for the
    // replacement has to be gone by now.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3) << "a part file left behind";
    const QJsonArray values = CtlRig::json(forced.out.value(0))["values"].toArray();
    ASSERT_EQ(values.size(), 96);
    // The JSON array has the block's 96 bytes in their order, so index 41 is the same byte in
    // both.
    EXPECT_EQ(values[41].toInt(), forced.model.konfig()[41]);

    CtlRig no_folder;
    // A folder that does not exist is not created. The command ends with the status for file
    // errors and names the cause.
    EXPECT_EQ(no_folder.run_command({"read-konfig", path("fehlt/zk3.txt")}), 4);
    EXPECT_TRUE(no_folder.err.join(u'\n').contains("Pfad nicht gefunden"));
}

// Every command that writes a file, with and without --force.
static const QList<QStringList> kWriters = {
    {"read-konfig", "%1"},
    {"read-konfig", "%1", "--force"},
    {"sensor-test", "--csv", "%1", "--duration", "1"},
    {"sensor-test", "--csv", "%1", "--duration", "1", "--force"},
    {"sensor-test", "--csv", "%1", "--duration", "1", "--append"},
    {"reception-test", "--csv", "%1", "--duration", "1", "--force"},
};

static QStringList with_file(QStringList words, const QString& file) {
    // The words are a copy, so the placeholders in kWriters stay in place for the next caller.
    // Words without %1 are left as they are.
    for (QString& w : words) w.replace("%1", file);
    return words;
}

// A FIFO or a device is refused before anything is sent, and stays what it is.
static void expect_never_replaced(const QString& special) {
    for (const QStringList& words : kWriters) {
        SCOPED_TRACE(words.join(u' ').toStdString());
        // Each command line gets a new rig, so the empty from_pc below speaks for this command
        // alone.
        CtlRig rig;
        EXPECT_EQ(rig.run_command(with_file(words, special)), 4);
        // The whole list is compared, so there is one message and no second one. --force and
        // --append do not change it.
        EXPECT_EQ(rig.err, QStringList{"file: Keine gewöhnliche Datei: " + special + "."});
        EXPECT_TRUE(rig.out.isEmpty());
        EXPECT_TRUE(rig.device->from_pc.empty());
        EXPECT_TRUE(QFileInfo::exists(special));
        // Existence alone would not do, because a regular file put in its place would exist too.
        // Both checks together show that the special file is still what it was.
        EXPECT_FALSE(QFileInfo(special).isFile()) << "replaced by a file";
    }
}

TEST_F(CtlRunTest, AFifoIsNeverReplacedForceOrNot) {
    if (!make_fifo(path("fifo"))) GTEST_SKIP() << "this system has no FIFOs";
    expect_never_replaced(path("fifo"));
}

// A device node of our own, in the scratch folder: never a real one.
TEST_F(CtlRunTest, ADeviceNodeIsNeverReplacedForceOrNot) {
    if (!make_device(path("null")))
        GTEST_SKIP() << "mknod needs root (or a system with device nodes); not run";
    expect_never_replaced(path("null"));
}

// A link to a regular file is written through: the file is replaced, the link stays.
TEST_F(CtlRunTest, ALinkToAFileIsWrittenThroughAndStays) {
    const QString real = path("real.txt");
    const QString link = path("link.txt");
    // The link is made before its target exists, which is allowed for a symbolic link. Asking
    // isSymLink as well skips systems where QFile::link makes something else, such as a shortcut.
    if (!QFile::link(real, link) || !QFileInfo(link).isSymLink())
        GTEST_SKIP() << "this system makes no symbolic links";
    create_text_file(real, "alt");
    ASSERT_EQ(rig.run_command({"read-konfig", link, "--force"}), 0)
        << rig.err.join(u'\n').toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // The target holds the configuration's line with its line end, and the check before it shows
    // that the link was not replaced by a file of its own.
    EXPECT_EQ(read_file_bytes(real), konfig_line(block_of(rig.model.konfig())).toLatin1() + "\r\n");

    CtlRig sensor;
    // The sensor log must follow the link in the same way. One second at the default interval
    // leaves a header and one row, hence the two line ends counted below.
    ASSERT_EQ(sensor.run_command({"sensor-test", "--csv", link, "--duration", "1", "--force"}), 0);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    const QByteArray rows = read_file_bytes(real);
    EXPECT_TRUE(rows.startsWith(sensor_csv_header().toLatin1() + "\r\n")) << rows.toStdString();
    EXPECT_EQ(rows.count("\r\n"), 2);
}

// The cause by name, not by its error number.
TEST_F(CtlRunTest, FileMessagesNameTheCause) {
    // A folder, an overlong name and a dangling link each fail for their own reason, and the
    // message has to tell them apart.
    ASSERT_TRUE(QDir(dir.path()).mkdir("ordner"));
    // QFile::link makes a shortcut on Windows, a file of its own: no dangling link there.
#ifdef Q_OS_WIN
    const bool links = false;
#else
    const bool links = QFile::link(path("nirgends"), path("dangling"));
#endif
    const struct {
        QString file;
        QString message;
    } cases[] = {
        {path("ordner"), "Ist ein Ordner"},
        {path(std::string(300, 'a').c_str()), "Dateiname zu lang"},
        {path("dangling"), "Es gibt dort schon etwas, das keine Datei ist"},
    };
    for (const auto& c : cases) {
        // Where no link could be made there is nothing at this name, and the commands would create
        // a file there.
        if (c.file.endsWith("dangling") && !links) continue;
        // compare is added because a command that reads a file must name a folder or an overlong
        // name in the same words as the writers do.
        for (const QStringList& words : kWriters + QList<QStringList>{{"compare", "%1"}}) {
            // The text for the dangling link is that of a command about to write there, so
            // compare, which only reads, is left out.
            if (c.file.endsWith("dangling") && words[0] == "compare") continue;
            SCOPED_TRACE((words.join(u' ') + " " + c.message).toStdString());
            CtlRig case_rig;
            EXPECT_EQ(case_rig.run_command(with_file(words, c.file)), 4);
            EXPECT_EQ(case_rig.err, QStringList{"file: " + c.file + ": " + c.message + "."});
        }
    }
    // A dangling link is refused, unlike a link to a regular file, so its target must not have
    // come into being.
    EXPECT_FALSE(QFileInfo::exists(path("nirgends")));
}

// The trace never goes into another file of the run, by whatever name, and
// is created only once every check has passed.
TEST_F(CtlRunTest, TheTraceNeverNamesAnotherFileOfTheRun) {
    const QString konfig = konfig_file("a.txt");
    const QByteArray konfig_bytes = read_file_bytes(konfig);
    // The result is not checked here. The case that uses the link is compiled only where
    // QFile::link makes a real symbolic link.
    QFile::link(konfig, path("link.txt"));
    // other is the name that the message must give for the second file. The trace reaches the same
    // file as typed, through "/./", through a link or through "..", so comparing the strings would
    // not be enough.
    const struct {
        QString trace;
        QStringList words;
        QString other;
    } cases[] = {
        {konfig, {"send-konfig", konfig, "--verify"}, konfig},
        {dir.path() + "/./a.txt", {"compare", konfig}, konfig},
#ifndef Q_OS_WIN  // a shortcut there, no link
        {path("link.txt"), {"send-konfig", konfig}, konfig},
#endif
        {path("x.csv"), {"sensor-test", "--csv", path("x.csv")}, path("x.csv")},
        {dir.path() + "/../" + QFileInfo(dir.path()).fileName() + "/x.csv",
         {"reception-test", "--csv", path("x.csv")},
         path("x.csv")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trace.toStdString());
        CtlRig case_rig;
        EXPECT_EQ(case_rig.run_command(QStringList{"--trace", c.trace} + c.words), 2);
        EXPECT_EQ(case_rig.err,
                  QStringList{"usage: --trace " + c.trace + ": Das ist dieselbe Datei wie " +
                              c.other + "; die Trace-Datei braucht eine eigene."});
        // Status 2 comes before the search, so not even the version request went out.
        EXPECT_TRUE(case_rig.device->from_pc.empty());
    }
    EXPECT_EQ(read_file_bytes(konfig), konfig_bytes);
    // Two cases name a log that does not exist yet. Their names must be found equal without the
    // file, and the check itself must not create it.
    EXPECT_FALSE(QFileInfo::exists(path("x.csv")));

    // A command refused by its own checks leaves no trace file behind.
    CtlRig refused;
    // The trace has a name of its own here, and it is read-konfig that fails because its target
    // exists. The trace must therefore be opened after that check.
    EXPECT_EQ(refused.run_command({"--trace", path("t.log"), "read-konfig", konfig}), 4);
    EXPECT_FALSE(QFileInfo::exists(path("t.log")));
}

// A configuration that comes broken is said to be broken, not missing.
TEST_F(CtlRunTest, ABrokenConfigurationFrameIsSaidToBeBroken) {
    const QString file = konfig_file("anlage.txt");
    // Each row spoils the configuration frame in its own way and gives the words for it. The
    // commands below add what they left undone, so three breaks and three commands make nine
    // texts.
    const struct {
        const char* what;
        std::function<Bytes(Bytes)> change;
        QString fault;
    } breaks[] = {
        {"CRC",
         [](Bytes b) {
             // XOR with 0xFF flips every bit of the last byte, so the CRC is wrong whatever it was
             // before.
             b.back() ^= 0xFF;
             return b;
         },
         "beschädigt (CRC falsch)"},
        {"too short", [](Bytes) { return frame(TeleType::SendKonfig, Bytes(10, 0)); }, "zu kurz"},
        {"cut off", [](Bytes b) { return Bytes(b.begin(), b.begin() + 20); }, "unvollständig"},
    };
    const struct {
        QStringList words;
        QString end;
    } commands[] = {
        {{"read-konfig", path("neu.txt")}, " Es wurde nichts gespeichert."},
        {{"compare", file}, " Es wurde nichts verglichen."},
        {{"send-konfig", file, "--verify"}, " Die gesendete ist nicht bestätigt."},
    };
    for (const auto& b : breaks) {
        for (const auto& c : commands) {
            SCOPED_TRACE(std::string(b.what) + " " + c.words.join(u' ').toStdString());
            // The rig is used again for all nine runs. The finished run is dropped and the old
            // messages are cleared, because the check below expects exactly one line.
            rig.run.reset();
            rig.err.clear();
            // The sink is set again for every run, which replaces the break used before it.
            konfig_frames_as(b.change);
            EXPECT_EQ(rig.run_command(c.words), 3);
            EXPECT_EQ(rig.err, QStringList{"no_answer: Die Konfiguration des ZK3 kam " + b.fault +
                                           " an." + c.end});
        }
    }
    // After three failed reads, neither the target nor an empty file with its name may be there.
    EXPECT_FALSE(QFileInfo::exists(path("neu.txt")));
}

TEST_F(CtlRunTest, SendKonfigWithVerifyStoresAndChecksTheFile) {
    // 77 differs from the model's default of 50 at this index, so finding it in the model proves
    // that the block arrived and was stored.
    const QString file = konfig_file("anlage.txt", 41, 77);
    ASSERT_EQ(rig.run_command({"--port", "memory/0", "send-konfig", file, "--verify"}), 0)
        << rig.err.join(u'\n').toStdString();
    EXPECT_EQ(rig.model.konfig()[41], 77);
    EXPECT_EQ(rig.out, QStringList{meldung_geprueft_identisch});

    CtlRig plain;
    ASSERT_EQ(plain.run_command({"send-konfig", file}), 0);
    EXPECT_EQ(plain.model.konfig()[41], 77);
    // Without --verify the command ends at the controller's ACK and reports only that. It does not
    // ask for the configuration again.
    EXPECT_EQ(plain.out, QStringList{"ACK-Telegramm empfangen."});
}

TEST_F(CtlRunTest, SendKonfigRefusedByTheControllerIsStatusOne) {
    const QString file = konfig_file("anlage.txt");
    // Both replies are answers from a working controller, so the status is 1 and not the 3 used
    // when no answer comes.
    for (const TeleType reply : {TeleType::Nak, TeleType::Busy}) {
        CtlRig r;
        std::weak_ptr<MemoryDevice> weak = r.device;
        // Only the acknowledgement is replaced. The version answer passes, so the block is really
        // sent before the refusal arrives.
        r.model.sink = [weak, reply](const std::vector<std::uint8_t>& bytes) {
            if (const auto d = weak.lock())
                d->send_to_pc(bytes[1] == type_code(TeleType::Ack) ? frame(reply) : bytes);
        };
        EXPECT_EQ(r.run_command({"send-konfig", file}), 1);
        EXPECT_EQ(r.err.value(0), reply == TeleType::Nak ? "refused: NAK-Telegramm empfangen."
                                                         : "refused: BUSY-Telegramm empfangen.");
    }
}

TEST_F(CtlRunTest, VerifyThatFindsAnotherConfigurationListsItAndFails) {
    const QString file = konfig_file("anlage.txt");
    // The controller takes the block but keeps another.
    sim_konfig_t other = ControllerModel::default_konfig();
    // The default at this index is 40, so the check after sending must report exactly this one
    // byte, with 40 sent and 33 read back.
    other[55] = 33;
    std::weak_ptr<MemoryDevice> weak = rig.device;
    ControllerModel& model = rig.model;
    // The model is captured by reference because the sink changes it, while other is copied. Both
    // names have to be listed apart from the weak device pointer.
    model.sink = [weak, &model, other](const std::vector<std::uint8_t>& bytes) {
        // The block is swapped while the ACK is on its way, after the sent one was taken. It must
        // come before send_to_pc: frames may be handled on arrival, and the check's read could
        // then follow at once and still find the sent block.
        if (bytes[1] == type_code(TeleType::Ack)) model.set_konfig(other);
        if (const auto d = weak.lock()) d->send_to_pc(bytes);
    };
    ASSERT_EQ(rig.run_command({"send-konfig", file, "--verify", "--json"}), 1);
    const QJsonObject o = CtlRig::json(rig.out.value(0));
    // The default true makes an absent key fail here, where the wanted value is false.
    EXPECT_FALSE(o["identical"].toBool(true));
    // The send itself succeeded and is reported so, although the command ends with status 1. The
    // two results are kept apart.
    EXPECT_TRUE(o["acknowledged"].toBool());
    const QJsonArray list = o["differences"].toArray();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0]["control"].toString(), "SW_WI_NO");
    EXPECT_EQ(list[0]["sent_value"].toInt(), 40);
    EXPECT_EQ(list[0]["controller_value"].toInt(), 33);
}

TEST_F(CtlRunTest, CompareNamesEveryDifference) {
    EXPECT_EQ(rig.run_command({"compare", konfig_file("gleich.txt")}), 0);
    EXPECT_EQ(rig.out, QStringList{meldung_keine_unterschiede});

    const QString file = konfig_file("anders.txt", 41, 60);
    CtlRig r;
    // Status 1 stands for differences found. It is no failure of the command, so the result goes
    // to standard output.
    ASSERT_EQ(r.run_command({"compare", file}), 1);
    EXPECT_EQ(r.out, QStringList{"SW_NO (Schwellwert Sonne Nord Oben): In der Datei 60, "
                                 "Im ZK3 50"});
    // compare must only read: the model still has its default 50 at index 41 and not the file's
    // 60.
    EXPECT_EQ(r.model.konfig(), ControllerModel::default_konfig()) << "compare sent a block";

    CtlRig j;
    ASSERT_EQ(j.run_command({"compare", file, "--json"}), 1);
    const QJsonArray list = CtlRig::json(j.out.value(0))["differences"].toArray();
    ASSERT_EQ(list.size(), 1);
    // The keys differ from those of send-konfig: here the left side is the file's value, there it
    // is the sent one.
    EXPECT_EQ(list[0]["file_value"].toInt(), 60);
    EXPECT_EQ(list[0]["controller_value"].toInt(), 50);
}

// A row switched off with its values kept, and a bit that no control holds:
// sending carries neither, and both commands say so before their result.
TEST_F(CtlRunTest, ARoundTripNamesWhatTheFileHoldsAndTheBlockDoesNot) {
    konfig_block_t block = block_of(ControllerModel::default_konfig());
    block[39] = 0x7F;  // NO_CB off
    block[40] = 0xF9;  // bit 0 has no control
    block[41] = 77;    // SW_NO
    save_konfig_file(path("f.txt"), block);
    const QString file = path("f.txt");
    // The expected lines come from a shared helper that describes the same three bytes. Changing
    // the bytes set above means changing that helper too.
    const QStringList list = not_carried_example_lines();

    ASSERT_EQ(rig.run_command({"send-konfig", file, "--verify"}), 0)
        << rig.err.join(u'\n').toStdString();
    EXPECT_EQ(rig.out, list + QStringList{meldung_geprueft_identisch});
    // The file holds 77, but its row is switched off, so 0 was sent and stored.
    EXPECT_EQ(rig.model.konfig()[41], 0);
    CtlRig after;
    // A new rig starts with the default configuration, so it is given what the first controller
    // now holds. Otherwise compare would find differences that have nothing to do with the file.
    after.model.set_konfig(rig.model.konfig());
    // The file still says 77 where the controller has 0, and yet the status is 0. The comparison
    // is with what the file would send, and the rest is named in the lines before the result.
    ASSERT_EQ(after.run_command({"compare", file}), 0);
    EXPECT_EQ(after.out, list + QStringList{meldung_keine_unterschiede});

    CtlRig j;
    ASSERT_EQ(j.run_command({"send-konfig", file, "--json"}), 0);
    // With --json there is one object, and the values not carried are a list inside it, not lines
    // of their own.
    ASSERT_EQ(j.out.size(), 1);
    const QJsonObject sent = CtlRig::json(j.out[0]);
    EXPECT_TRUE(sent["acknowledged"].toBool());
    const QJsonArray carried = sent["not_carried"].toArray();
    // The first entry is the threshold of the row that is off, and the last is the stray bit: 0xF9
    // is 249, and without bit 0 it is 248.
    ASSERT_EQ(carried.size(), 5);
    EXPECT_EQ(carried[0].toObject(), (QJsonObject{{"control", "SW_NO"},
                                                  {"meaning", "Schwellwert Sonne Nord Oben"},
                                                  {"file_value", 77},
                                                  {"sent_value", 0}}));
    EXPECT_EQ(carried[4].toObject(), (QJsonObject{{"control", "Byte 40"},
                                                  {"meaning", "Bits ohne Bedienelement"},
                                                  {"file_value", 249},
                                                  {"sent_value", 248}}));
    CtlRig jc;
    jc.model.set_konfig(j.model.konfig());
    ASSERT_EQ(jc.run_command({"compare", file, "--json"}), 0);
    const QJsonObject compared = CtlRig::json(jc.out.value(0));
    EXPECT_TRUE(compared["identical"].toBool());
    // Both commands must give the same list for the same file, as it depends on the file and not
    // on the controller.
    EXPECT_EQ(compared["not_carried"].toArray(), carried);
}

TEST_F(CtlRunTest, ABadFileIsRefusedBeforeAnythingIsSent) {
    // The line has 3 fields where a configuration has 96.
    create_text_file(path("kaputt.txt"), "1;2;3");
    for (const char* command : {"send-konfig", "compare"}) {
        CtlRig r;
        EXPECT_EQ(r.run_command({command, path("kaputt.txt")}), 4);
        EXPECT_TRUE(r.err.join(u'\n').contains("Die Konfiguration wurde nicht geladen"));
        // The file is read before the connection is made, so not even the version request was
        // sent.
        EXPECT_TRUE(r.device->from_pc.empty());
    }
}

// Elsewhere than on Windows a device name is one in /dev, and said so.
static QString device_path_note() {
#ifdef Q_OS_WIN
    return {};
#else
    return QStringLiteral(" (/dev/memory/0)");
#endif
}

TEST_F(CtlRunTest, NoControllerNoAnswerAndInterruptionAreStatusThree) {
    // The port can be opened, but nothing comes back. This is the case of a search that ends
    // without a controller.
    rig.model.faults.silent = true;
    EXPECT_EQ(rig.run_command({"status"}), 3);
    EXPECT_TRUE(
        rig.err.contains("no_controller: Es konnte keine Verbindung zur ZK3 hergestellt "
                         "werden!! Bitte erneut versuchen."));

    CtlRig chosen;
    chosen.model.faults.silent = true;
    EXPECT_EQ(chosen.run_command({"version", "--port", "memory/0"}), 3);
    EXPECT_LE(chosen.ticks, 25) << "a chosen port gets a second";
    EXPECT_TRUE(chosen.err.contains("no_controller: Am Gerät memory/0" + device_path_note() +
                                    " hat kein ZK3 geantwortet."))
        << chosen.err.join(u'\n').toStdString();

    // The texts differ by command: a plain request is given 1 s and a configuration 2 s, and
    // read-konfig and send-konfig also say what did not happen.
    const struct {
        QStringList words;
        QString message;
    } cases[] = {
        {{"error-memory"}, "Das ZK3 hat nicht innerhalb von 1 s geantwortet."},
        {{"status"}, "Das ZK3 hat nicht innerhalb von 1 s geantwortet."},
        {{"read-konfig", path("nie.txt")},
         "Das ZK3 hat seine Konfiguration nicht innerhalb von 2 s "
         "gesendet. Es wurde nichts gespeichert."},
        {{"compare", konfig_file("c.txt")}, meldung_vergleich_ohne_antwort},
        {{"send-konfig", konfig_file("s1.txt"), "--verify"}, meldung_nicht_bestaetigt},
        {{"send-konfig", konfig_file("s2.txt")}, meldung_nicht_bestaetigt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.join(u' ').toStdString());
        CtlRig r;
        // The version is still answered, so the connection stands and the next request stays open.
        // That makes the reason no_answer and not no_controller.
        version_only(r.device);
        EXPECT_EQ(r.run_command(c.words), 3);
        EXPECT_EQ(r.err, QStringList{"no_answer: " + c.message});
    }
    // The target may be created only once a complete configuration has arrived, so a timeout
    // leaves no empty file.
    EXPECT_FALSE(QFile::exists(path("nie.txt")));

    CtlRig stopped;
    ASSERT_FALSE(stopped.start({"status"}));
    // The stop is requested while the command is still waiting. For a single question that is an
    // end without a result, hence status 3.
    stopped.run->request_stop();
    EXPECT_EQ(stopped.finish(), 3);
}

TEST_F(CtlRunTest, PortsAsTheWindowListsThem) {
    // The three texts are set on the device before the command lists it. The second rig keeps its
    // own and checks only the number and the names.
    rig.device->info.description = "FT232R USB UART";
    rig.device->info.manufacturer = "FTDI";
    rig.device->info.serial_number = "A1B2";
    EXPECT_EQ(rig.run_command({"ports"}), 0);
    EXPECT_EQ(rig.out, QStringList{"COM1  memory/0  FT232R USB UART, FTDI, Nr. A1B2"});
    CtlRig j;
    ASSERT_EQ(j.run_command({"ports", "--json"}), 0);
    const QJsonObject o = CtlRig::json(j.out.value(0));
    // The JSON number counts from 0, so port 0 is the one shown as COM1. The default -1 keeps an
    // absent key from passing as 0.
    EXPECT_EQ(o["port"].toInt(-1), 0);
    EXPECT_EQ(o["name"].toString(), "COM1");
    EXPECT_EQ(o["path"].toString(), "memory/0");
}

TEST_F(CtlRunTest, SensorTestRunsForItsDurationAndSumsUp) {
    const QString csv = path("dauer.csv");
    ASSERT_EQ(rig.run_command({"sensor-test", "--csv", csv, "--interval", "1", "--duration", "5s"}),
              0);
    // The last row ends with CR LF too, which would give an empty last part. It is left out, so
    // the size is the header and the rows.
    const QStringList rows =
        QString::fromLatin1(read_file_bytes(csv)).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 1 + 5);
    // One request a second for 5 s makes five. None may be sent at the very end of the run, as it
    // could not be answered within it.
    EXPECT_EQ(rig.run->sensor_test().requests_sent(), 5u);
    // A row per answer on stdout, then the summary.
    ASSERT_EQ(rig.out.size(), 5 + 9);
    // The header is only in the file, so the first line on standard output is the second line of
    // the file.
    EXPECT_EQ(rig.out[0], rows[1].left(rows[1].size()));
    // The summary starts at index 5, after the five rows, and its order is fixed. The counts have
    // to agree: 5 requests are 5 answers in time, none late and none missed.
    EXPECT_EQ(
        rig.out.mid(5),
        QStringList({"Laufzeit: 00:00:05", "Anfragen gesendet: 5", "Antworten rechtzeitig: 5",
                     "Antworten verspätet: 0", "Antworten ausgeblieben: 0",
                     "Anfragen nicht gesendet: 0", "Zeilen geschrieben: 5",
                     "Zeilen nicht geschrieben: 0", "Datei: " + QDir::toNativeSeparators(csv)}));
}

// A program stopped for 5 s (SIGSTOP) gets no ticks meanwhile: the run
// still ends at its duration of time, not of ticks, and says how long it ran.
TEST_F(CtlRunTest, AGapInTheTicksEndsTheRunOnTimeWithItsTrueRunTime) {
    for (const char* command : {"sensor-test", "reception-test"}) {
        SCOPED_TRACE(command);
        CtlRig gap;
        const QString csv = path(command);
        const bool sensor = QByteArray(command) == "sensor-test";
        QStringList words{command, "--csv", csv, "--duration", "10s"};
        if (sensor)
            words << "--interval"
                  << "1";
        ASSERT_FALSE(gap.start(words));
        // The two commands have different test objects, so the question whether the run is going
        // is put to the right one.
        const auto running = [&] {
            return sensor ? gap.run->sensor_test().running() : gap.run->reception_test().running();
        };
        // The duration counts from the start of the test proper, after the search. The loop waits
        // for that, so that the arithmetic below begins at 0 s.
        for (int i = 0; i < 20 && !running(); ++i) ASSERT_FALSE(gap.tick());
        ASSERT_TRUE(running());
        for (int i = 0; i < 3 * kTicksPerSecond; ++i) ASSERT_FALSE(gap.tick());
        // The clock moves on while no tick is made. With the 3 s before it, 8 of the 10 s are
        // over, so 2 s remain.
        gap.clock_jump_ms += 5000;
        int ticks_to_end = 0;
        std::optional<int> done;
        // The bound ends the loop if the run never finishes. done is then still empty, and the
        // next check fails.
        while (!done && ticks_to_end < 400) {
            done = gap.tick();
            ++ticks_to_end;
        }
        EXPECT_EQ(done, 0);
        // A run that counted ticks would need 7 s more here. The one extra tick allows for the
        // boundary at which the end is noticed.
        EXPECT_LE(ticks_to_end, 2 * kTicksPerSecond + 1) << "the 2 s left of the 10 s";
        EXPECT_TRUE(gap.out.contains("Laufzeit: 00:00:10")) << gap.out.join(u'\n').toStdString();
    }
}

// A controller that stalls and then answers everything at once: the answers
// after their requests were counted as missed move to late, each is a row,
// and requests = in time + late + missed.
TEST_F(CtlRunTest, ABurstOfLateAnswersAfterAStallAddsUp) {
    // Collects the answers in their order while the line is stalled. The sink has held and stalled
    // by reference, so the test can switch the stall on and off while the run goes on.
    std::vector<std::uint8_t> held;
    bool stalled = false;
    std::weak_ptr<MemoryDevice> weak = rig.device;
    rig.model.sink = [&, weak](const std::vector<std::uint8_t>& bytes) {
        // During the stall the model still answers every request, and only the way to the PC is
        // blocked. The answers are therefore complete, just late.
        if (stalled) {
            held.insert(held.end(), bytes.begin(), bytes.end());
        } else if (const auto d = weak.lock()) {
            d->send_to_pc(bytes);
        }
    };
    const QString csv = path("dauer.csv");
    ASSERT_FALSE(
        rig.start({"sensor-test", "--csv", csv, "--interval", "1", "--duration", "60s", "--json"}));
    for (int i = 0; i < 5 * kTicksPerSecond; ++i) ASSERT_FALSE(rig.tick());
    stalled = true;
    // At one request a second, 40 s of stall leave about 40 answers behind. The check below asks
    // for at least 39 because the one at the edge can fall on either side.
    for (int i = 0; i < 40 * kTicksPerSecond; ++i) ASSERT_FALSE(rig.tick());
    stalled = false;
    // All the held frames arrive in one piece, so the receiver has to split them and match each to
    // its request.
    rig.device->send_to_pc(held);
    ASSERT_EQ(rig.finish(2000), 0);
    const SensorTest& test = rig.run->sensor_test();
    EXPECT_GE(test.answers_late(), 39u);
    // Each request is counted in exactly one of the three. An answer that comes after all must
    // leave the missed count when it enters the late one, or the sum would be too large.
    EXPECT_EQ(test.answers_in_time() + test.answers_late() + test.answers_missed(),
              test.requests_sent());
    // A late answer is written as a row like one in time, while a missed one has no row.
    EXPECT_EQ(test.rows_written(), test.answers_in_time() + test.answers_late());
    const QJsonObject summary = CtlRig::json(rig.out.last());
    EXPECT_EQ(summary["answers_late"].toInteger(), static_cast<qint64>(test.answers_late()));
    // The JSON summary must add up by itself, as a program reading it has only these numbers.
    EXPECT_EQ(summary["answers_in_time"].toInteger() + summary["answers_late"].toInteger() +
                  summary["answers_missed"].toInteger(),
              summary["requests"].toInteger());
}

TEST_F(CtlRunTest, SensorTestRowsAsJsonAndAStopEndsItCleanly) {
    const QString csv = path("dauer.csv");
    // No duration is given, so only the stop ends this run. Interval 0 sends the next request
    // without waiting for a second to pass.
    ASSERT_FALSE(rig.start({"sensor-test", "--csv", csv, "--interval", "0", "--json"}));
    for (int i = 0; i < 30; ++i) ASSERT_FALSE(rig.tick());
    rig.run->request_stop();
    // The stop takes effect in the very next tick and gives status 0. For a test without a
    // duration it is the regular end, whereas a stopped status command ends with 3.
    ASSERT_EQ(rig.tick(), 0);
    const std::uint64_t rows = rig.run->sensor_test().rows_written();
    EXPECT_GT(rows, 20u);
    // One line for each row and one for the summary. The number of rows is taken from the test
    // itself, since it depends on the ticks.
    ASSERT_EQ(rig.out.size(), static_cast<qsizetype>(rows) + 1);
    EXPECT_EQ(CtlRig::json(rig.out[0])["time"].toString(), "08:09:10");
    const QJsonObject summary = CtlRig::json(rig.out.last());
    EXPECT_TRUE(summary["summary"].toBool());
    EXPECT_EQ(summary["rows"].toInteger(), static_cast<qint64>(rows));
    EXPECT_EQ(summary["file"].toString(), QDir::toNativeSeparators(csv));
    const QByteArray bytes = read_file_bytes(csv);
    // The file has the header in addition to the rows but no summary, so the count is also one
    // more than the rows.
    EXPECT_EQ(bytes.count("\r\n"), static_cast<qsizetype>(rows) + 1);
    // A stop must not cut the file off in the middle of a row.
    EXPECT_TRUE(bytes.endsWith("\r\n"));
}

TEST_F(CtlRunTest, AnExistingLogIsAppendedToOnlyWhenAsked) {
    const QString csv = path("dauer.csv");
    create_text_file(csv, "alt");
    // With neither --append nor --force, an existing file ends the command before the search, and
    // its contents stay.
    EXPECT_EQ(rig.run_command({"sensor-test", "--csv", csv}), 4);
    EXPECT_TRUE(rig.device->from_pc.empty());
    EXPECT_EQ(read_file_bytes(csv), "alt\r\n");

    // Not this test's header: --append alone refuses it, --force as well appends.
    CtlRig foreign;
    EXPECT_EQ(foreign.run_command({"sensor-test", "--csv", csv, "--duration", "1", "--append"}), 4);
    EXPECT_EQ(foreign.err, QStringList{"file: " + csv +
                                       ": Die erste Zeile ist nicht die Kopfzeile von "
                                       "sensor-test; --append --force hängt trotzdem an."});
    EXPECT_TRUE(foreign.device->from_pc.empty());
    CtlRig reception_header;
    // A header of the other test is refused as well. The file is a valid log, but its columns
    // belong to reception-test.
    create_text_file(path("empfang.csv"), xcode_csv_header());
    EXPECT_EQ(reception_header.run_command(
                  {"sensor-test", "--csv", path("empfang.csv"), "--duration", "1", "--append"}),
              4);

    CtlRig appended;
    ASSERT_EQ(appended.run_command(
                  {"sensor-test", "--csv", csv, "--duration", "1", "--append", "--force"}),
              0);
    QByteArray bytes = read_file_bytes(csv);
    // --append and --force together keep the old line and add one row. The two line ends counted
    // next are that line and that row, with no header between them.
    EXPECT_TRUE(bytes.startsWith("alt\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), 2) << "no second header";

    CtlRig forced;
    // --force without --append replaces the file. The count is 2 again, but now for a new header
    // and one row.
    ASSERT_EQ(forced.run_command({"sensor-test", "--csv", csv, "--duration", "1", "--force"}), 0);
    bytes = read_file_bytes(csv);
    EXPECT_TRUE(bytes.startsWith("Windrichtung;"));
    EXPECT_EQ(bytes.count("\r\n"), 2);
}

// A row cut off by another writer is ended before the first row of this run.
TEST_F(CtlRunTest, AnAppendAfterACutOffRowKeepsEveryRowWhole) {
    const QString csv = path("dauer.csv");
    // The file is written directly, because create_text_file would end the last line, and this
    // test needs a row that stops in the middle.
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(to_windows1252(sensor_csv_header()) + "\r\nNord;5;17");
    f.close();
    ASSERT_EQ(rig.run_command({"sensor-test", "--csv", csv, "--duration", "1", "--append"}), 0)
        << rig.err.join(u'\n').toStdString();
    const QList<QByteArray> lines = read_file_bytes(csv).split('\n');
    // Splitting at LF gives the header, the cut row, the new row and an empty part after the last
    // line end. Three parts would mean that the new row was joined to the cut one.
    ASSERT_EQ(lines.size(), 4);
    // The cut row gets a line end but no further content. The CR is still there because only the
    // LF was split off.
    EXPECT_EQ(lines[1], "Nord;5;17\r");
    // Twenty semicolons separate 21 fields, so the new row is complete and stands on its own line.
    EXPECT_EQ(lines[2].count(';'), 20) << lines[2].toStdString();
    EXPECT_EQ(lines[3], "");
}

TEST_F(CtlRunTest, AnUnpluggedControllerIsRetriedAndItsMissesCounted) {
    const QString csv = path("dauer.csv");
    ASSERT_FALSE(rig.start({"sensor-test", "--csv", csv, "--interval", "1", "--duration", "10s"}));
    // The run has to be connected and answering before the plug is pulled. Otherwise the search
    // would fail and there would be no interruption to report.
    for (int i = 0; i < 60; ++i) ASSERT_FALSE(rig.tick());
    rig.device->unplug();
    // The run goes on without its line: the ASSERT shows that no tick ends the command, unlike a
    // status command, which ends with line_lost.
    for (int i = 0; i < 60; ++i) ASSERT_FALSE(rig.tick());
    rig.device->replug();
    ASSERT_EQ(rig.finish(), 0);
    EXPECT_TRUE(rig.err.value(0).startsWith("Verbindung unterbrochen: COM1"))
        << rig.err.join(u'\n').toStdString();
    EXPECT_TRUE(rig.err.value(1).startsWith("Verbindung wiederhergestellt: COM1"));
    const SensorTest& test = rig.run->sensor_test();
    // The requests due while the line was interrupted were not sent.
    EXPECT_EQ(test.requests_sent() + test.requests_not_sent(), 10u);
    // About 3 s pass without a line at one request a second, so at least two requests were due in
    // that time.
    EXPECT_GE(test.requests_not_sent(), 2u);
    // The requests that were never sent stay out of this sum. Counting them as missed answers
    // would blame the controller for the line.
    EXPECT_EQ(test.answers_in_time() + test.answers_late() + test.answers_missed(),
              test.requests_sent());
    // The rows, too, have to agree with the counts across the interruption.
    EXPECT_EQ(test.rows_written(), test.answers_in_time() + test.answers_late());
}

// The controller's power gone, the adapter still plugged in.
TEST_F(CtlRunTest, ASilentControllerIsAnEventInTextAndJson) {
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "--json" : "text");
        CtlRig r;
        const QString csv = path(json ? "json.csv" : "text.csv");
        QStringList words{"sensor-test", "--csv", csv, "--interval", "1", "--duration", "20s"};
        if (json) words << "--json";
        ASSERT_FALSE(r.start(words));
        for (int i = 0; i < 60; ++i) ASSERT_FALSE(r.tick());
        // The port stays open and the requests go out as before. Only the answers stop, so this
        // must not be reported as an interrupted connection.
        r.model.faults.silent = true;
        for (int i = 0; i < 6 * 20; ++i) ASSERT_FALSE(r.tick());
        r.model.faults.silent = false;
        ASSERT_EQ(r.finish(), 0);
        // There is one line for the start of the silence and one for its end, not one for each
        // missed answer. The times are equal because the rig's clock stands still.
        EXPECT_EQ(r.err,
                  QStringList({"Keine Antwort seit 08:09:10: COM1 (memory/0): 16.12.2026: Uhrzeit "
                               "= 08:09:10",
                               "ZK3 antwortet wieder: COM1 (memory/0): 16.12.2026: Uhrzeit = "
                               "08:09:10"}));
        QStringList events;
        // Without --json the lines are plain rows, so only those that start with a brace are
        // parsed. Among the objects, the key "event" tells an event from a row or the summary.
        for (const QString& line : r.out)
            if (line.startsWith(u'{') && CtlRig::json(line).contains("event")) events << line;
        if (!json) {
            EXPECT_TRUE(events.isEmpty());
            continue;
        }
        ASSERT_EQ(events.size(), 2);
        // The expected lines are compared as whole strings. That works because QJsonObject keeps
        // its keys sorted, so "at" comes first and "tool" last.
        const QString at = R"j({"at":"2026-12-16T08:09:10.123+01:00",)j";
        const QString tail =
            R"j("time":"2026-12-16T08:09:10+01:00","tool":")j" + ctl_tool_text() + "\"}";
        // Only the silent event has "since", the time of the last answer. The answering event is
        // the same line without it.
        EXPECT_EQ(events[0],
                  at + R"j("event":"silent","port":"memory/0","since":"08:09:10",)j" + tail);
        EXPECT_EQ(events[1], at + R"j("event":"answering","port":"memory/0",)j" + tail);
    }
}

TEST_F(CtlRunTest, ReceptionTestLogsEveryCode) {
    // At one code every 400 ms, 4 s have room for ten. The check below asks for eight, as the
    // search and the first request take some of the time.
    rig.model.set_xcode_interval_ms(400);
    const QString csv = path("empfang.csv");
    ASSERT_EQ(rig.run_command({"reception-test", "--csv", csv, "--duration", "4s", "--json"}), 0);
    const std::uint64_t rows = rig.run->reception_test().rows_written();
    EXPECT_GE(rows, 8u);
    ASSERT_EQ(rig.out.size(), static_cast<qsizetype>(rows) + 1);
    const QJsonObject row = CtlRig::json(rig.out[0]);
    EXPECT_EQ(row["outputs"].toString().size(), 9);
    // The name of the row comes from the controller's configuration, so that must have been read
    // before the first code was logged.
    EXPECT_NE(row["row_name"].toString(), "unbekannt") << "the configuration was asked first";
    const QJsonObject summary = CtlRig::json(rig.out.last());
    EXPECT_EQ(summary["codes_received"].toInteger(), static_cast<qint64>(rows));
    // The answers asked for are counted apart from the codes, which come unasked, so none may be
    // open at the end.
    EXPECT_EQ(summary["answers_missed"].toInteger(), 0);
    // The file has its header besides one line for each code. Standard output has the summary
    // instead, which gives the same number of lines.
    EXPECT_EQ(read_file_bytes(csv).count("\r\n"), static_cast<qsizetype>(rows) + 1);
}

TEST_F(CtlRunTest, MonitorPrintsFramesAsTheTraceWritesThem) {
    rig.model.set_xcode_interval_ms(500);
    const QString trace = path("trace.log");
    ASSERT_EQ(rig.run_command({"monitor", "--duration", "2", "--trace", trace}), 0);
    ASSERT_GE(rig.out.size(), 4);
    // The first frame is the search's version request, and its answer follows in the same format.
    // The monitor therefore shows the traffic from the beginning and not only from the connection
    // on.
    EXPECT_EQ(rig.out[0], "2026-12-16T08:09:10.123+01:00 TX A5 81 00 35 A6");
    EXPECT_TRUE(rig.out[1].startsWith("2026-12-16T08:09:10.123+01:00 RX A5 05 09 5A 4B 33"));
    EXPECT_TRUE(rig.out.last().startsWith("Laufzeit 00:00:02 | Anfragen 1 |"))
        << rig.out.last().toStdString();
    // The trace has one line for each frame. The last line on standard output is the summary,
    // which does not go into the trace.
    EXPECT_EQ(QString::fromUtf8(read_file_bytes(trace)).count("\r\n"), rig.out.size() - 1);

    CtlRig j;
    ASSERT_EQ(j.run_command({"monitor", "--duration", "1", "--json"}), 0);
    const QJsonObject first = CtlRig::json(j.out.value(0));
    EXPECT_EQ(first["direction"].toString(), "tx");
    EXPECT_EQ(first["event"].toString(), "sent");
    // The same five bytes as in the text line above, here as numbers and not as hex text.
    EXPECT_EQ(first["bytes"].toArray(), QJsonArray({0xA5, 0x81, 0x00, 0x35, 0xA6}));
    EXPECT_EQ(first["time"].toString(), "2026-12-16T08:09:10.123+01:00");
}

TEST_F(CtlRunTest, ATraceThatCannotBeOpenedIsStatusFour) {
    // The folder does not exist. The message starts with the option, so that the user can tell the
    // trace from a command's own file.
    EXPECT_EQ(rig.run_command({"version", "--trace", path("fehlt/trace.log")}), 4);
    EXPECT_TRUE(rig.err.value(0).startsWith("file: --trace ")) << rig.err.join(u'\n').toStdString();
}

TEST_F(CtlRunTest, EachStepGoesOnAsSoonAsItsFrameIsComplete) {
    const QString file = konfig_file("k.txt");
    // One command line for each kind of exchange, from the bare version to a send with a check,
    // which needs two answers in a row.
    const QStringList commands[] = {{"version"},           {"status", "--port", "memory/0"},
                                    {"error-memory"},      {"read-konfig", path("r1.txt")},
                                    {"send-konfig", file}, {"send-konfig", file, "--verify"},
                                    {"compare", file}};
    for (const QStringList& words : commands) {
        SCOPED_TRACE(words.join(u' ').toStdString());
        CtlRig fast;
        ASSERT_EQ(fast.run_command(words), 0) << fast.err.join(u'\n').toStdString();
        // The probe goes out in the first tick; every answer after it is taken on arrival.
        EXPECT_EQ(fast.ticks, 1);

        // Taken only by the ticks, as the window takes them: the same result, later.
        CtlRig ticked;
        // Frames are now handled only when a tick comes. This is the comparison run: same
        // requests, same result, more ticks.
        ticked.frames_on_arrival = false;
        QStringList again = words;
        // The first run has already written r1.txt, and without --force a second read into it
        // would be refused.
        if (words[0] == "read-konfig") again[1] = path("r2.txt");
        ASSERT_EQ(ticked.run_command(again), 0);
        EXPECT_GE(ticked.ticks, 3);
        // The message of read-konfig contains the file's name, which differs between the two runs.
        // Its files are compared after the loop instead.
        if (words[0] != "read-konfig") {
            EXPECT_EQ(ticked.out, fast.out);
        }
        // The bytes sent must be the same in both modes, so handling frames early changes only the
        // time and never the order or number of requests.
        EXPECT_EQ(ticked.device->from_pc, fast.device->from_pc);
    }
    EXPECT_EQ(read_file_bytes(path("r1.txt")), read_file_bytes(path("r2.txt")));
}

TEST_F(CtlRunTest, AnswersLeftOutStillFailAfterTheirTicks) {
    // ticks is the waiting time of the request that stays unanswered. A configuration has its own
    // limit, apart from that of the short answers.
    const struct {
        QStringList words;
        int ticks;
    } cases[] = {
        {{"status"}, AnswerWatch::kAnswerTicks},
        {{"error-memory"}, AnswerWatch::kAnswerTicks},
        {{"read-konfig", path("nie.txt")}, KonfigCheck::kAnswerTicks},
        {{"send-konfig", konfig_file("s.txt"), "--verify"}, KonfigCheck::kAnswerTicks},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.join(u' ').toStdString());
        CtlRig r;
        version_only(r.device);
        EXPECT_EQ(r.run_command(c.words), 3);
        // The first tick covers the search and sends the request, and then the whole waiting time
        // follows. Handling frames on arrival must shorten only the answered steps and not this
        // limit.
        EXPECT_EQ(r.ticks, 1 + c.ticks);
    }
}

namespace {

// Puts frames one after the other, as they lie in the device's record of what the PC sent. A
// single comparison then covers their contents, order and number.
Bytes joined(std::initializer_list<Bytes> frames) {
    Bytes all;
    for (const Bytes& f : frames) all.insert(all.end(), f.begin(), f.end());
    return all;
}

// Makes the block's values into payload bytes, one byte for each value, in the block's order.
Bytes payload_of(const konfig_block_t& block) {
    return Bytes(block.begin(), block.end());
}

// A batch file of these lines, UTF-8, under a name of its own.
QString batch_file(const QTemporaryDir& dir, const QString& lines) {
    // The counter goes on across calls, so a test that needs several batches in one folder gets
    // batch1.txt, batch2.txt and so on, and none overwrites another.
    static int made = 0;
    const QString name = dir.filePath(QStringLiteral("batch%1.txt").arg(++made));
    QFile f(name);
    // EXPECT is used because ASSERT returns without a value, which a function with a result does
    // not allow.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // The text is written as given, without changed line ends, so each test decides between CR LF
    // and LF and whether the last line has an end. The file is closed when f goes out of scope.
    f.write(lines.toUtf8());
    return name;
}

}  // namespace

TEST_F(CtlRunTest, BatchRunsEveryLineOnOneConnection) {
    const QString file = konfig_file("anlage.txt");
    // The batch contains what must be accepted: a comment, an empty line, leading spaces, a quoted
    // file name, CR LF ends and a last line without an end.
    const QString batch = batch_file(
        dir, "# Bandende\r\nversion\r\n\r\nstatus\r\n  send-konfig \"" + file +
                 "\" --verify\r\ncompare " + file + "\r\nread-konfig " + path("zurueck.txt"));
    ASSERT_EQ(rig.run_command({"--port", "memory/0", "batch", batch}), 0)
        << rig.err.join(u'\n').toStdString();
    EXPECT_TRUE(rig.err.isEmpty()) << rig.err.join(u'\n').toStdString();
    // version gives 1 line, status 21, and the three configuration commands 1 each. The comment
    // and the empty line give none.
    ASSERT_EQ(rig.out.size(), 1 + 21 + 1 + 1 + 1);
    EXPECT_EQ(rig.out[0], "ZK3 V1.07");
    EXPECT_TRUE(rig.out[1].startsWith("Windrichtung: "));
    // The first 22 lines belong to version and status, so the results of the send, the comparison
    // and the read start at index 22.
    EXPECT_EQ(rig.out.mid(22),
              QStringList({meldung_geprueft_identisch, meldung_keine_unterschiede,
                           "Es wurde erfolgreich in " + path("zurueck.txt") + " gespeichert!"}));
    // One opening, one version request: the search ran once.
    EXPECT_EQ(rig.device->resets, 1);
    const konfig_block_t block = block_of(ControllerModel::default_konfig());
    // The version request appears once, from the search, and the version line answers from it. The
    // three reads belong to the check after the send, to compare and to read-konfig.
    EXPECT_EQ(rig.device->from_pc,
              joined({frame(TeleType::GetProgrammversion), frame(TeleType::GetSensorstatus),
                      frame(TeleType::SetKonfig, payload_of(block)), frame(TeleType::GetKonfig),
                      frame(TeleType::GetKonfig), frame(TeleType::GetKonfig)}));
    // The block has gone to the controller and come back, and the file written is the same byte
    // for byte.
    EXPECT_EQ(read_file_bytes(path("zurueck.txt")), read_file_bytes(file));
}

TEST_F(CtlRunTest, BatchStopsAtTheFirstFailureWithItsExitStatus) {
    const QString good = konfig_file("gut.txt");
    const QString other = konfig_file("anders.txt", 41, 99);
    create_text_file(path("da.txt"), "alt");
    // Every batch has a good first line and fails in its second. A third line, where there is one,
    // must not run, and the number of requests would show it if it did.
    const struct {
        const char* what;
        QString lines;
        int exit;
        int requests;  // frames sent before the batch stopped
        QString error;
        QString reason;
    } cases[] = {
        {"differences", "version\ncompare " + other + "\nstatus", 1, 2, {}, {}},
        {"a file that is not there", "status\nsend-konfig " + path("fehlt.txt") + "\nversion", 4, 2,
         path("fehlt.txt") + ": Datei nicht gefunden.", "file"},
        {"a file that is there", "error-memory\nread-konfig " + path("da.txt") + "\nstatus", 4, 2,
         path("da.txt") + ": Die Datei gibt es schon; --force ersetzt sie.", "file"},
        {"no answer", "version\nstatus\nerror-memory", 3, 2,
         "Das ZK3 hat nicht innerhalb von 1 s geantwortet.", "no_answer"},
        {"a refused send", "version\nsend-konfig " + good + "\nstatus", 1, 2,
         "NAK-Telegramm empfangen.", "refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool json : {false, true}) {
            CtlRig r;
            const std::string what = c.what;
            // These two cases need a controller that behaves differently, so they are picked by
            // name. The others work with the plain model.
            if (what == "no answer") version_only(r.device);
            if (what == "a refused send") {
                std::weak_ptr<MemoryDevice> weak = r.device;
                r.model.sink = [weak](const std::vector<std::uint8_t>& bytes) {
                    if (const auto d = weak.lock())
                        d->send_to_pc(bytes[1] == type_code(TeleType::Ack) ? frame(TeleType::Nak)
                                                                           : bytes);
                };
            }
            QStringList words{"batch", batch_file(dir, c.lines)};
            if (json) words << "--json";
            ASSERT_EQ(r.run_command(words), c.exit);
            // The search's version request is one of these. In the case of the absent file the
            // second is the status request, and the send adds none; with differences it is the
            // read for compare.
            EXPECT_EQ(r.link().figures().counts().requests, static_cast<std::uint64_t>(c.requests));
            // Differences are a result and not an error, so that case expects an empty standard
            // error despite its status 1.
            EXPECT_EQ(r.err,
                      c.error.isEmpty() ? QStringList() : QStringList{c.reason + ": " + c.error});
            if (!json) continue;
            // One object per command run, the last one the failure.
            ASSERT_EQ(r.out.size(), 2) << r.out.join(u'\n').toStdString();
            // In a batch each object also says which line of the file it belongs to and repeats
            // the command as written there, counting from 1.
            const QJsonObject first = CtlRig::json(r.out[0]);
            EXPECT_EQ(first["line"].toInt(), 1);
            EXPECT_EQ(first["command"].toString(), c.lines.section(u'\n', 0, 0));
            const QJsonObject last = CtlRig::json(r.out[1]);
            EXPECT_EQ(last["line"].toInt(), 2);
            // The case with differences ends with the normal result of compare. All others end
            // with an error object that has status, text and reason.
            if (c.exit == 1 && c.error.isEmpty()) {
                EXPECT_FALSE(last["identical"].toBool(true));
            } else {
                EXPECT_EQ(last["exit"].toInt(), c.exit);
                EXPECT_EQ(last["error"].toString(), c.error);
                EXPECT_EQ(last["reason"].toString(), c.reason);
            }
        }
    }
}

TEST_F(CtlRunTest, ABadBatchIsRefusedBeforeAnythingIsSent) {
    const struct {
        QString lines;
        int exit;
        QString error;  // after the file's name
    } cases[] = {
        {"version\nflash", 2, ", Zeile 2: Unbekannter Befehl: flash"},
        {"version\n\n# ende\nsend-konfig", 2, ", Zeile 4: send-konfig braucht eine DATEI."},
        {"sensor-test --csv x.csv", 2,
         ", Zeile 1: sensor-test endet nicht von selbst und geht nicht in einen batch."},
        {"batch other.txt", 2, ", Zeile 1: Ein batch geht nicht in einen batch."},
        {"version\nanalyze dauer.csv", 2,
         ", Zeile 2: analyze fragt kein ZK3 und geht nicht in einen batch."},
        {"report --out r.pdf", 2,
         ", Zeile 1: report fragt selbst alles ab, was der Bericht braucht, und geht nicht in "
         "einen batch."},
        {"status --unit A1", 2,
         ", Zeile 1: --unit, --results und --wait gelten für den ganzen batch und stehen vor "
         "ihm."},
        {"version\n" + QString(kMaxBatchLine + 1, u'x'), 2, ", Zeile 2: länger als 4096 Zeichen."},
        {"status --port /dev/ttyS0", 2,
         ", Zeile 1: --port, --trace und --json gelten für den ganzen batch und stehen "
         "vor ihm."},
        {"\n# nichts\n", 2, ", Kein Befehl in der Datei."},
    };
    // Several of these batches start with a valid version line. As nothing may be sent, the whole
    // file has to be checked before its first command runs.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.toStdString());
        CtlRig r;
        const QString batch = batch_file(dir, c.lines);
        EXPECT_EQ(r.run_command({"batch", batch}), c.exit);
        EXPECT_EQ(r.err, QStringList{"usage: " + batch + c.error});
        EXPECT_TRUE(r.device->from_pc.empty());
    }
    CtlRig missing;
    // An absent batch file is a file error with status 4, while one that can be read but holds a
    // bad line is a usage error with status 2.
    EXPECT_EQ(missing.run_command({"batch", path("fehlt.txt")}), 4);
    EXPECT_EQ(missing.err, QStringList{"file: " + path("fehlt.txt") + ": Datei nicht gefunden."});
}

// --history keeps what goes over the line, byte for byte; `history` lists it.
TEST_F(CtlRunTest, HistoryKeepsTheBlocksOnTheLineAndListsThem) {
    const QString folder = path("verlauf");
    const QString file = konfig_file("anlage.txt", 41, 77);
    ASSERT_EQ(rig.run_command({"--history", folder, "send-konfig", file, "--verify"}), 0)
        << rig.err.join(u'\n').toStdString();
    // The list starts with the newest entry, so the block received by the check is at index 0 and
    // the one sent before it at index 1.
    const std::vector<KonfigHistoryEntry> kept = KonfigHistory(folder).list();
    ASSERT_EQ(kept.size(), 2u);  // sent, then received by the check
    // Both in the same second of the rig's clock: numbered in their order.
    EXPECT_EQ(QFileInfo(kept[0].path).fileName(), "2026-12-16_08-09-10_empfangen_ZK3 V1.07(2).txt");
    EXPECT_EQ(QFileInfo(kept[1].path).fileName(), "2026-12-16_08-09-10_gesendet_ZK3 V1.07.txt");
    // The entry has the format of a configuration file and can be compared directly with the one
    // that was sent.
    EXPECT_EQ(read_file_bytes(kept[1].path), read_file_bytes(file));
    save_konfig_file(path("zk3.txt"), block_of(rig.model.konfig()));
    EXPECT_EQ(read_file_bytes(kept[0].path), read_file_bytes(path("zk3.txt")));

    CtlRig off;  // without --history nothing is kept
    ASSERT_EQ(off.run_command({"send-konfig", file}), 0);
    // The second send had no --history, so the folder still has the two entries of the first.
    EXPECT_EQ(KonfigHistory(folder).list().size(), 2u);

    CtlRig list;
    // history only reads the folder. start() already returns the status, and no search takes
    // place.
    ASSERT_EQ(list.start({"--history", folder, "history"}), 0);
    // Both entries name the file of the command that caused them, including the received one,
    // which was read back to check that file.
    const QString from = QStringLiteral("  Datei: ") + QDir::toNativeSeparators(file);
    // The shorter direction word is padded, so the columns line up.
    EXPECT_EQ(list.out, (QStringList{"16.12.2026 08:09:10  empfangen  ZK3 V1.07  " +
                                         QDir::toNativeSeparators(kept[0].path) + from,
                                     "16.12.2026 08:09:10  gesendet   ZK3 V1.07  " +
                                         QDir::toNativeSeparators(kept[1].path) + from}));
    EXPECT_TRUE(list.device->from_pc.empty());
    CtlRig json;
    ASSERT_EQ(json.start({"--history", folder, "--json", "history"}), 0);
    ASSERT_EQ(json.out.size(), 2);
    // JSON uses "sent" where the text line and the file name have "gesendet".
    EXPECT_EQ(CtlRig::json(json.out[1])["direction"].toString(), "sent");
    EXPECT_EQ(CtlRig::json(json.out[1])["version"].toString(), "ZK3 V1.07");
}

// --site goes beside every entry a command keeps, with the file it read or
// wrote and the --unit; `history` shows them.
TEST_F(CtlRunTest, SiteOnEveryCommandThatKeepsHistory) {
    const QString file = konfig_file("anlage.txt", 41, 77);
    // The line in the batch has a --site of its own. The case below gives another one for the
    // whole batch, and the line's must win.
    create_text_file(path("band.txt"), "read-konfig " + path("b.txt") + " --site \"Halle 4\"");
    const struct {
        const char* name;
        QStringList words;
        // The number of blocks that go over the line: two for a send with its check, one for a
        // command that only reads.
        int entries;
        QString site;
        QString konfig_file;  // of every entry; empty: none
        QString unit = {};
    } cases[] = {
        {"read-konfig",
         {"read-konfig", path("r.txt"), "--site", "Halle 3"},
         1,
         "Halle 3",
         path("r.txt")},
        {"send-konfig", {"send-konfig", file, "--verify", "--site", "Halle 3"}, 2, "Halle 3", file},
        {"compare", {"compare", file, "--site", "Halle 3"}, 1, "Halle 3", file},
        {"report", {"report", "--out", path("bericht.pdf"), "--site", "Halle 3"}, 1, "Halle 3", {}},
        {"batch line",
         {"--site", "Halle 3", "batch", path("band.txt")},
         1,
         "Halle 4",
         path("b.txt")},
        {"without", {"compare", file}, 1, {}, file},
        {"unit",
         {"--unit", "SN-4711", "compare", file, "--site", "Halle 3"},
         1,
         "Halle 3",
         file,
         "SN-4711"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case has its own folder, so the number of entries is not mixed with that of the
        // case before.
        const QString folder = path("verlauf-") + QString::fromLatin1(c.name);
        CtlRig one;
        const std::optional<int> done = one.run_command(QStringList{"--history", folder} + c.words);
        // Status 1 is allowed as well, because compare finds the file's 77 against the 50 of a new
        // model. The block was read all the same and must have been kept.
        EXPECT_TRUE(done == 0 || done == 1) << one.err.join(u'\n').toStdString();
        const std::vector<KonfigHistoryEntry> kept = KonfigHistory(folder).list();
        ASSERT_EQ(kept.size(), static_cast<std::size_t>(c.entries));
        for (const KonfigHistoryEntry& e : kept) {
            EXPECT_EQ(e.note.site, c.site);
            EXPECT_EQ(e.note.konfig_file, QDir::toNativeSeparators(c.konfig_file));
            EXPECT_EQ(e.note.unit, c.unit);
        }
        CtlRig list;
        ASSERT_EQ(list.start({"--history", folder, "--json", "history"}), 0);
        ASSERT_EQ(list.out.size(), c.entries);
        const QJsonObject o = CtlRig::json(list.out[0]);
        EXPECT_EQ(o["site"].toString(), c.site);
        // Without a site the key is left out and is not given as an empty text.
        EXPECT_EQ(o.contains("site"), !c.site.isEmpty());
        EXPECT_EQ(o["konfig_file"].toString(), QDir::toNativeSeparators(c.konfig_file));
        // The newest entry comes first, and the numbering starts at 1, so its number equals the
        // count of entries.
        EXPECT_EQ(o["sequence"].toInteger(), c.entries);
        EXPECT_TRUE(o["readable"].toBool());
        EXPECT_EQ(o["unit"].toString(), c.unit);
    }
    // version transfers no configuration and therefore keeps no entry, so a site for it is refused
    // when the options are read.
    EXPECT_EQ(parse_ctl_options({"zk3ctl", "--site", "Halle 3", "version"}).error,
              "--site gehört nicht zu version.");
}

// `history` says which entries cannot be read, and why.
TEST_F(CtlRunTest, HistoryListsAnEntryThatCannotBeReadWithItsReason) {
    const QString folder = path("verlauf");
    // The site contains a line break. In the list it has to become ", ", or one entry would take
    // up two lines.
    ASSERT_EQ(rig.run_command({"--history", folder, "--site", "Rathaus\nHof 2", "compare",
                               konfig_file("anlage.txt")}),
              0);
    // The name has an earlier date than the rig's clock, so this entry comes second in the list.
    // It has no version part, which the list shows as "-".
    const QString spoilt = QDir(folder).filePath("2026-12-01_08-00-00_empfangen.txt");
    // Three fields are not a configuration. The entry must still be listed, with date and
    // direction taken from its name.
    create_text_file(spoilt, "1;2;3");
    CtlRig list;
    ASSERT_EQ(list.start({"--history", folder, "history"}), 0);
    ASSERT_EQ(list.out.size(), 2);
    EXPECT_TRUE(list.out[0].endsWith("  Anlage: Rathaus, Hof 2  Datei: " +
                                     QDir::toNativeSeparators(path("anlage.txt"))))
        << list.out[0].toStdString();
    EXPECT_EQ(list.out[1], "01.12.2026 08:00:00  empfangen  -  " +
                               QDir::toNativeSeparators(spoilt) +
                               "  nicht lesbar: Die Zeile hat 3 statt 96 Felder.");
    CtlRig json;
    ASSERT_EQ(json.start({"--history", folder, "--json", "history"}), 0);
    const QJsonObject o = CtlRig::json(json.out[1]);
    EXPECT_FALSE(o["readable"].toBool());
    EXPECT_EQ(o["unreadable"].toString(), "Die Zeile hat 3 statt 96 Felder.");
    // The key must be present and null. An absent key would be undefined, for which isNull() is
    // false.
    EXPECT_TRUE(o["sequence"].isNull());
}

TEST_F(CtlRunTest, AHistoryThatCannotBeWrittenIsSaidOnceAndTheSendGoesOn) {
    // A file lies where the folder should be, so no entry can be created there.
    create_text_file(path("verlauf"), "kein Ordner");
    const QString file = konfig_file("anlage.txt", 41, 77);
    // The status stays 0 and the block reaches the controller: the history comes second to the
    // command itself.
    ASSERT_EQ(rig.run_command({"--history", path("verlauf"), "send-konfig", file, "--verify"}), 0);
    EXPECT_EQ(rig.model.konfig()[41], 77);
    // The send and its check give two blocks to keep and so two failures, but only one message.
    ASSERT_EQ(rig.err.size(), 1) << rig.err.join(u'\n').toStdString();
    EXPECT_TRUE(
        rig.err[0].startsWith("Der Verlauf der Konfigurationen kann nicht geschrieben werden (" +
                              QDir::toNativeSeparators(path("verlauf")) + "): "));
}
