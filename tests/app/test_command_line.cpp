/*
 * Runs parse_command_line over a table of argument lists and compares the resulting CommandLine
 * field by field, or looks for a piece of the error text when the line is bad. Separate tests pin
 * down the full wording for Qt's own options, the version text and the options listed in the help.
 * No window is opened; runs_window only tells whether one would be.
 */
#include "app/command_line.h"

#include "zk3_version.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// For a good line, expected holds the whole result; for a bad one it is not looked at, and only
// error_mentions counts.
struct Case {
    const char* name;
    QStringList args;  // after the program's name
    CommandLine expected;
    const char* error_mentions = nullptr;  // set when the line is bad
};

// Starts from the defaults and lets the case change what its arguments should change, so each row
// names only those fields. It takes a plain function pointer, so the lambdas in the table cannot
// capture anything; that is why they repeat the device path instead of using dev.
CommandLine with(void (*set)(CommandLine&)) {
    CommandLine c;
    set(c);
    return c;
}

TEST(CommandLine, ParsesGoodAndBadLines) {
    const QString dev = QStringLiteral("/dev/ttyUSB0");
    const Case cases[] = {
        {"nothing", {}, {}},
        {"help", {"--help"}, with([](CommandLine& c) { c.help = true; })},
        {"short help", {"-h"}, with([](CommandLine& c) { c.help = true; })},
        {"version", {"--version"}, with([](CommandLine& c) { c.version = true; })},
        {"short version", {"-v"}, with([](CommandLine& c) { c.version = true; })},
        {"port", {"--port", dev}, with([](CommandLine& c) { c.port = "/dev/ttyUSB0"; })},
        {"port with =", {"--port=/dev/pts/7"}, with([](CommandLine& c) { c.port = "/dev/pts/7"; })},
        {"network address", {"--port", "rfc2217://[::1]:2217"}, with([](CommandLine& c) {
             // A well-formed network address is kept as typed, brackets included; the row below
             // shows that one without a port number is refused while still parsing the command
             // line.
             c.port = "rfc2217://[::1]:2217";
         })},
        {"network address without its port",
         {"--port", "socket://cabinet"},
         {},
         "--port socket://cabinet: keine Netzwerkadresse (socket://HOST:PORT, tcp://HOST:PORT "
         "oder rfc2217://HOST:PORT, ein IPv6-Host in eckigen Klammern)."},
        {"a second port",
         {"--port", "/dev/a", "--port", "/dev/b"},
         {},
         "--port steht zweimal in der Befehlszeile."},
        {"a second trace",
         {"--trace=a", "--trace", "b"},
         {},
         "--trace steht zweimal in der Befehlszeile."},
        {"snapshot", {"--snapshot", "bild.png"}, with([](CommandLine& c) {
             c.snapshot = "bild.png";
         })},
        {"trace", {"--trace", "spur.txt"}, with([](CommandLine& c) { c.trace_file = "spur.txt"; })},
        {"snapshot page", {"--snapshot", "s", "--snapshot-page", "3"}, with([](CommandLine& c) {
             c.snapshot = "s";
             // The page is expected as a number, and only together with a snapshot: the same
             // option alone is one of the bad lines further down.
             c.snapshot_page = 3;
         })},
        {"page 0", {"--snapshot-page", "0"}, {}, "--snapshot-page"},
        {"page 4", {"--snapshot-page=4"}, {}, "1, 2 oder 3"},
        {"page not a number", {"--snapshot-page", "zwei"}, {}, "zwei"},
        {"all three", {"--trace", "t", "--snapshot", "s", "--port", "p"}, with([](CommandLine& c) {
             c.port = "p";
             c.snapshot = "s";
             c.trace_file = "t";
         })},
        {"value that looks like an option", {"--port", "--snapshot"}, with([](CommandLine& c) {
             // The word after --port is its value even when it begins with dashes. The snapshot
             // field must stay empty here, which the comparison of all fields checks.
             c.port = "--snapshot";
         })},
        {"unknown long option", {"--baud", "9600"}, {}, "baud"},
        {"unknown short option", {"-x"}, {}, "x"},
        {"Qt's own option", {"-platform", "offscreen"}, {}, "Unbekannte Option: -platform ("},
        {"another single dash", {"-style=fusion"}, {}, "Unbekannte Option: -style ("},
        {"page without a picture", {"--snapshot-page", "2"}, {}, "nur mit --snapshot"},
        {"missing value", {"--port"}, {}, "--port"},
        {"missing value at the end", {"--port", "p", "--trace"}, {}, "--trace"},
        {"empty value", {"--snapshot="}, {}, "--snapshot"},
        {"empty value apart", {"--port", ""}, {}, "--port"},
        {"argument without option", {"/dev/ttyS0"}, {}, "/dev/ttyS0"},
        {"value to a flag", {"--help=yes"}, {}, "help"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The program's name goes in front because the parser expects the full argument list, as
        // main receives it.
        const CommandLine got = parse_command_line(QStringList{"zk3konfig"} + c.args);
        if (c.error_mentions) {
            // A substring is enough, so a case can check a whole sentence or just that the message
            // names the offending word, such as "zwei" for the page.
            EXPECT_TRUE(got.error.contains(QString::fromUtf8(c.error_mentions)))
                << got.error.toStdString();
            EXPECT_FALSE(got.runs_window());
            // Skips the field comparison, as expected is left at its defaults for a bad line.
            continue;
        }
        // All fields are compared, not just the one the case is about, so an option that also
        // changes a neighbouring field fails its row.
        EXPECT_EQ(got.error, QString());
        EXPECT_EQ(got.help, c.expected.help);
        EXPECT_EQ(got.version, c.expected.version);
        EXPECT_EQ(got.port, c.expected.port);
        EXPECT_EQ(got.snapshot, c.expected.snapshot);
        EXPECT_EQ(got.trace_file, c.expected.trace_file);
        EXPECT_EQ(got.snapshot_page, c.expected.snapshot_page);
        // A good line opens the window unless it asks for help or the version, which are answered
        // without one.
        EXPECT_EQ(got.runs_window(), !c.expected.help && !c.expected.version);
    }
}

TEST(CommandLine, QtsOwnOptionsAreSentToTheEnvironment) {
    // Compared in full, unlike in the table, because the hint about the environment variables is
    // what helps the user here.
    EXPECT_EQ(parse_command_line({"zk3konfig", "-platform", "offscreen"}).error,
              QStringLiteral("Unbekannte Option: -platform (Qt-Optionen gehen über "
                             "QT_QPA_PLATFORM und die anderen Umgebungsvariablen von Qt)"));
    EXPECT_EQ(parse_command_line({"zk3konfig", "--snapshot-page", "2"}).error,
              QStringLiteral("--snapshot-page gilt nur mit --snapshot DATEI."));
    // Two dashes: Qt's own message.
    EXPECT_FALSE(parse_command_line({"zk3konfig", "--platform"}).error.contains("Qt-Optionen"));
}

TEST(CommandLine, VersionNamesTheProgramAndQt) {
    EXPECT_EQ(version_text(),
              QStringLiteral("zk3konfig %1\nQt %2\n")
                  .arg(QStringLiteral(ZK3_VERSION), QString::fromLatin1(qVersion())));
}

TEST(CommandLine, HelpListsEveryOption) {
    // The value names in angle brackets are part of the check, so renaming one in the help means
    // changing it here too.
    const QString help = command_line_help();
    for (const char* option : {"--help", "--version", "--port <GERÄT>", "--snapshot <DATEI>",
                               "--snapshot-page <SEITE>", "--trace <DATEI>"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(option))) << option;
}

}  // namespace
