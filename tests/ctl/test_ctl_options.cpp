// zk3ctl's command line: what is taken, and every refusal naming what is wrong.

#include "ctl/ctl_options.h"
#include "session/qt_translation.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

CtlOptions parse(const QStringList& words) {
    // The parser expects the program's name as the first word, as in argv, so it is put in front
    // of the words under test.
    return parse_ctl_options(QStringList{QStringLiteral("zk3ctl")} + words);
}

}  // namespace

TEST(CtlOptions, CommandsWithTheirOptionsAnywhereOnTheLine) {
    // The file stands between two options: it must not be taken as the value of one, nor end the
    // reading of options.
    const CtlOptions send = parse({"send-konfig", "--port", "/dev/ttyUSB0", "anlage.txt",
                                   "--verify", "--json", "--trace", "t.log"});
    ASSERT_TRUE(send.error.isEmpty()) << send.error.toStdString();
    EXPECT_EQ(send.command, CtlCommand::SendKonfig);
    EXPECT_EQ(send.port, "/dev/ttyUSB0");
    EXPECT_EQ(send.file, "anlage.txt");
    EXPECT_TRUE(send.verify);
    EXPECT_TRUE(send.json);
    EXPECT_EQ(send.trace, "t.log");

    const CtlOptions test = parse(
        {"sensor-test", "--csv", "d.csv", "--interval", "5", "--duration", "1h30m", "--append"});
    ASSERT_TRUE(test.error.isEmpty()) << test.error.toStdString();
    EXPECT_EQ(test.command, CtlCommand::SensorTest);
    // The path given with --csv ends up in the same member as the bare DATEI of other commands.
    EXPECT_EQ(test.file, "d.csv");
    EXPECT_EQ(test.interval_seconds, 5);
    EXPECT_EQ(test.duration_seconds, 5400u);
    EXPECT_TRUE(test.append);

    const CtlOptions defaults = parse({"sensor-test", "--csv", "d.csv"});
    EXPECT_EQ(defaults.interval_seconds, 30);
    // Unset is different from 0, which parse_duration accepts as a length of its own.
    EXPECT_FALSE(defaults.duration_seconds);
    // Neither needs a command, although an empty line is refused for having none.
    EXPECT_TRUE(parse({"--help"}).help);
    EXPECT_TRUE(parse({"--version"}).version);

    // A station's run: --unit on any command, --results and --wait where a unit is asked.
    const CtlOptions station = parse({"--port", "/dev/ttyUSB0", "--unit", "SN 4711/B", "--results",
                                      "e.jsonl", "--wait", "30", "batch", "band.txt"});
    ASSERT_TRUE(station.error.isEmpty()) << station.error.toStdString();
    EXPECT_EQ(station.unit, "SN 4711/B");
    EXPECT_EQ(station.results, "e.jsonl");
    EXPECT_EQ(station.wait_seconds, 30);
    // The accepted side of rules whose refusals are tested below: --retries belongs to report but
    // not to sensor-test, --results to sensor-test but not to analyze.
    for (const QStringList& words :
         QList<QStringList>{{"ports", "--unit", "A"},
                            {"analyze", "d.csv", "--unit", "A"},
                            {"report", "--out", "r.pdf", "--retries", "2"},
                            {"sensor-test", "--csv", "d.csv", "--results", "e.jsonl"}})
        EXPECT_TRUE(parse(words).error.isEmpty()) << words.join(u' ').toStdString();
}

TEST(CtlOptions, BadLinesAreRefusedNamingWhatIsWrong) {
    // Number limits are tried just outside the range where it matters: 3277 for a largest interval
    // of 3276, 60001 for 60000 milliseconds, 101 for 100 retries, 0 and 3601 for a wait of 1 to
    // 3600, and 101 characters for a unit of at most 100.
    const struct {
        QStringList words;
        // A part of the expected message, not the whole. Where the wording is Qt's own and changes
        // with the language, as for an unknown option or a missing value, only the option's name
        // is given.
        const char* message;
    } cases[] = {
        {{}, "Kein Befehl angegeben."},
        {{"flash"}, "Unbekannter Befehl: flash"},
        {{"status", "--colour"}, "colour"},
        {{"read-konfig"}, "read-konfig braucht eine DATEI."},
        {{"status", "extra"}, "Unerwartetes Argument: extra"},
        {{"status", "--port"}, "port"},
        {{"status", "--port", ""}, "--port braucht einen Wert, keinen leeren."},
        {{"status", "--port", "tcp://10.0.0.5:99999"},
         "--port tcp://10.0.0.5:99999: keine Netzwerkadresse (socket://HOST:PORT, tcp://HOST:PORT "
         "oder rfc2217://HOST:PORT, ein IPv6-Host in eckigen Klammern)."},
        {{"status", "--verify"}, "--verify gehört nicht zu status."},
        {{"compare", "a.txt", "--force"}, "--force gehört nicht zu compare."},
        {{"monitor", "--csv", "x.csv"}, "--csv gehört nicht zu monitor."},
        {{"reception-test", "--csv", "x.csv", "--interval", "5"},
         "--interval gehört nicht zu reception-test."},
        {{"sensor-test"}, "sensor-test braucht --csv DATEI."},
        {{"sensor-test", "--csv", "x.csv", "--interval", "3277"},
         "--interval 3277: Das Abfrageintervall muss eine ganze Zahl von 0 bis 3276 Sekunden "
         "sein!!"},
        {{"sensor-test", "--csv", "x.csv", "--duration", "8x"}, "--duration 8x: keine Dauer"},
        {{"sensor-test", "--csv", "a.csv", "--csv", "b.csv"},
         "--csv steht zweimal in der Befehlszeile."},
        {{"--port", "/dev/a", "status", "--port=/dev/b"},
         "--port steht zweimal in der Befehlszeile."},
        {{"--json", "status", "--json"}, "--json steht zweimal in der Befehlszeile."},
        {{"status", "--timeout", "20"},
         "--timeout 20: eine ganze Zahl von 50 bis 60000 Millisekunden."},
        {{"status", "--timeout", "1e3"}, "--timeout 1e3: eine ganze Zahl"},
        {{"status", "--timeout", "60001"}, "--timeout 60001: eine ganze Zahl"},
        {{"ports", "--timeout", "500"}, "--timeout gehört nicht zu ports."},
        {{"status", "--retries", "-1"}, "--retries -1: eine ganze Zahl von 0 bis 100."},
        {{"-platform", "offscreen", "status"}, "Unbekannte Option: -platform (Qt-Optionen"},
        {{"status", "-x"}, "Unbekannte Option: -x ("},
        {{"status", "--retries", "101"}, "--retries 101: eine ganze Zahl von 0 bis 100."},
        {{"monitor", "--retries", "1"}, "--retries gehört nicht zu monitor."},
        {{"sensor-test", "--csv", "x.csv", "--retries", "1"},
         "--retries gehört nicht zu sensor-test."},
        // Each option only where the README's table of options puts it.
        {{"analyze", "d.csv", "--retries", "1"}, "--retries gehört nicht zu analyze."},
        {{"sensor-check", "--retries", "1"}, "--retries gehört nicht zu sensor-check."},
        {{"history", "--port", "/dev/ttyS0"}, "--port gehört nicht zu history."},
        {{"ports", "--trace", "t.log"}, "--trace gehört nicht zu ports."},
        {{"analyze", "d.csv", "--results", "e.jsonl"}, "--results gehört nicht zu analyze."},
        {{"monitor", "--wait", "5"}, "--wait gehört nicht zu monitor."},
        {{"version", "--site", "Halle 3"}, "--site gehört nicht zu version."},
        {{"status", "--wait", "0"}, "--wait 0: eine ganze Zahl von 1 bis 3600 Sekunden."},
        {{"status", "--wait", "3601"}, "--wait 3601: eine ganze Zahl von 1 bis 3600 Sekunden."},
        {{"status", "--unit", ""}, "--unit braucht einen Wert, keinen leeren."},
        {{"status", "--unit", " A1"}, "--unit: 1 bis 100 druckbare Zeichen"},
        {{"status", "--unit", "A\tB"}, "--unit: 1 bis 100 druckbare Zeichen"},
        {{"status", "--unit", QString(101, u'7')}, "--unit: 1 bis 100 druckbare Zeichen"},
        {{"sensor-test", "--csv", "x.csv", "--duration", "1s1s"}, "--duration 1s1s: keine Dauer"},
        {{"monitor", "--duration", "106751991168d"}, "--duration 106751991168d: keine Dauer"},
        // The first refusal in the order of the checks is the one given.
        {{"flash", "--out", ""}, "--out braucht einen Wert, keinen leeren."},
        {{"flash", "extra"}, "Unbekannter Befehl: flash"},
        {{"status", "extra", "--verify"}, "Unerwartetes Argument: extra"},
        {{"report", "--verify"}, "--verify gehört nicht zu report."},
        {{"sensor-test", "--interval", "x", "--duration", "8x"},
         "sensor-test braucht --csv DATEI."},
        {{"sensor-test", "--csv", "a", "--interval", "x", "--duration", "8x"}, "--interval x: "},
        {{"sensor-test", "--csv", "a", "--duration", "8x", "--timeout", "1"}, "--duration 8x: "},
        {{"status", "--timeout", "1", "--retries", "x"}, "--timeout 1: "},
    };
    // The last rows carry two mistakes each and so fix the order of the checks. An empty value is
    // reported before an unknown command, that before a surplus argument, and that before an
    // option that does not belong. For sensor-test a missing --csv comes first, then the interval,
    // then the duration; a bad timeout comes after the duration and before the retries. Moving a
    // check changes which message the user gets.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.join(u' ').toStdString());
        const CtlOptions o = parse(c.words);
        // A refused line must also not count as runnable, or the error could be passed over.
        EXPECT_FALSE(o.runs());
        EXPECT_TRUE(o.error.contains(QString::fromUtf8(c.message))) << o.error.toStdString();
    }
}

TEST(CtlOptions, TimeoutAndRetries) {
    const CtlOptions plain = parse({"status"});
    EXPECT_FALSE(plain.timeout_ms);
    EXPECT_EQ(plain.retries, 0);
    const CtlOptions set = parse({"send-konfig", "a.txt", "--timeout", "120", "--retries", "3"});
    ASSERT_TRUE(set.error.isEmpty()) << set.error.toStdString();
    EXPECT_EQ(set.timeout_ms, 120);
    // Waiting is counted in ticks of 50 ms and rounded up: 120 / 50 = 2.4 becomes 3, so the wait
    // is never shorter than asked.
    EXPECT_EQ(timeout_ticks(*set.timeout_ms), 3);
    EXPECT_EQ(set.retries, 3);
    // sensor-test takes --timeout although it refuses --retries, so the two cannot share one rule.
    EXPECT_EQ(parse({"sensor-test", "--csv", "d.csv", "--timeout", "500"}).timeout_ms, 500);
}

TEST(CtlOptions, AJsonLineThatCannotBeParsedStillAsksForJson) {
    // The flag has to survive a failed parse, since it decides the form in which that very error
    // is reported.
    EXPECT_TRUE(parse({"--json", "status", "--colour"}).json);
    EXPECT_FALSE(parse({"status", "--colour"}).json);
}

// The tests run under C.UTF-8: German all the same, as zk3ctl loads it.
TEST(CtlOptions, QtsOwnMessagesAreGermanOnEverySystem) {
    // Needs an application object that already exists, as instance() is dereferenced. The
    // translator then applies to the whole process, not just to this test.
    QTranslator* translator = install_german_qt_translation(*QCoreApplication::instance());
    ASSERT_NE(translator, nullptr) << "qtbase_de.qm is missing (qt6-translations-l10n)";
    const QString german = parse({"status", "--port"}).error;
    // The German text is kept first and the translator removed before the checks: the last one
    // needs Qt's untranslated wording, and tests that run later in the process must not find
    // German left behind.
    QCoreApplication::removeTranslator(translator);
    delete translator;
    EXPECT_EQ(german, QStringLiteral("Nach '--port' fehlt der Wert."));
    EXPECT_EQ(parse({"status", "--port"}).error, QStringLiteral("Missing value after '--port'."));
}

TEST(CtlOptions, Durations) {
    const struct {
        const char* text;
        // Empty means refused; "0" is a valid duration and gives a value.
        std::optional<std::uint64_t> seconds;
    } cases[] = {
        {"90", 90},
        {"90s", 90},
        {"15m", 900},
        {"8h", 28800},
        {"2d", 172800},
        {"1h30m", 5400},
        {"0", 0},
        {"", std::nullopt},
        {"1h30", std::nullopt},
        {"-5s", std::nullopt},
        {"h", std::nullopt},
        {"99999999999999999999d", std::nullopt},
        // The edges: the longest run, one second more, and what the clock cannot hold.
        {"36500d", 36500ULL * 86400},
        {"36500d1s", std::nullopt},
        {"3153600000", 3153600000ULL},
        {"3153600001", std::nullopt},
        {"106751991168d", std::nullopt},
        // Each unit once, the larger first.
        {"1d2h3m4s", 93784},
        {"1s1s", std::nullopt},
        {"1h1h", std::nullopt},
        {"30m1h", std::nullopt},
        {"1h 30m", std::nullopt},
        {"1H", std::nullopt},
    };
    // 1d2h3m4s is 86400 + 7200 + 180 + 4 = 93784. The limit of 36500 days is 3153600000 seconds,
    // more than a signed 32-bit number holds. 106751991168 days is the first whole number of days
    // whose milliseconds exceed a signed 64-bit number, so the limit has to be applied before such
    // a product can overflow. A bare number counts as seconds only when it stands alone, hence
    // "90" but not "1h30".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_duration(QString::fromLatin1(c.text)), c.seconds);
    }
}

TEST(CtlOptions, HelpListsCommandsOptionsAndExitStatuses) {
    const QString help = ctl_help();
    // The exit statuses are searched with blanks on both sides, so that a digit within some other
    // number does not count as the table's entry.
    for (const char* word :
         {"ports",       "version",     "error-memory", "status",         "read-konfig",
          "send-konfig", "compare",     "sensor-test",  "reception-test", "monitor",
          "--port",      "--json",      "--trace",      "--force",        "--append",
          "--verify",    "--csv",       "--interval",   "--duration",     "--timeout",
          "--retries",   "Exit-Status", "  0  ",        "  1  ",          "  2  ",
          "  3  ",       "  4  "})
        EXPECT_TRUE(help.contains(QLatin1String(word))) << word;
    // Pins the wrapping too: continuation lines are indented to the column where the descriptions
    // start, so a reworded entry has to be wrapped anew here as well.
    EXPECT_TRUE(help.contains(
        "  batch DATEI                 die Befehle aus DATEI (- für die Standardeingabe), einer "
        "je Zeile,\n                              über eine Verbindung; hält beim ersten Fehler "
        "an\n"))
        << help.toStdString();
    EXPECT_TRUE(help.contains(
        "  sensor-check                die Sensorprüfung Schritt für Schritt: Windrad, Windfahne, "
        "Regen,\n                              Sonne Nord, Ost, Süd, West; Enter überspringt "
        "einen Schritt;\n                              Exit-Status 0, wenn jeder Schritt "
        "bestanden ist, 3, wenn die\n                              Verbindung einen Schritt "
        "unterbrach oder die Prüfung abbrach, sonst 1\n"))
        << help.toStdString();
    EXPECT_TRUE(ctl_version_text().startsWith("zk3ctl ")) << ctl_version_text().toStdString();
}

TEST(CtlOptions, TimeoutAndRetriesHoldForAWholeBatch) {
    QString error;
    // One bad line empties the whole result, although the first line is valid, so no part of a
    // faulty batch can be run. The message counts lines from 1.
    EXPECT_TRUE(parse_batch(QStringLiteral("version\nstatus --retries 2\n"), &error).empty());
    EXPECT_EQ(error, QStringLiteral("Zeile 2: --timeout und --retries gelten für den ganzen batch "
                                    "und stehen vor ihm."));
    // On the line that starts the batch the same two options are accepted.
    EXPECT_EQ(parse({"batch", "b.txt", "--timeout", "300", "--retries", "2"}).retries, 2);
}
