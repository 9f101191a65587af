/*
 * Turns the argument list into a CommandLine and answers on the terminal those lines that need no
 * window. Parsing stops at the first refusal and puts its text in error, which takes precedence
 * over help and version. Options is the one definition behind both the parser and the help text.
 */
#include "app/command_line.h"

#include "files/arguments.h"
#include "files/std_streams.h"
#include "program_version.h"
#include "session/link_texts.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

// Built anew for each parser; parse_command_line() also uses the members as keys to look up what
// was given, so a new option needs a member, an entry in add_to() and its reading there.
struct Options {
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Zeigt diese Hilfe.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Zeigt die Version des Programms und von Qt.")};
    QCommandLineOption port{QStringLiteral("port"),
                            QStringLiteral("Verbindet nur mit diesem Gerät (vor ZK3_PORTS)."),
                            QStringLiteral("GERÄT")};
    QCommandLineOption snapshot{
        QStringLiteral("snapshot"),
        QStringLiteral("Speichert ein Bild des Fensters, sobald die Verbindungssuche endet, "
                       "gibt den Verbindungsstand aus und beendet das Programm "
                       "(wie ZK3_SNAPSHOT)."),
        QStringLiteral("DATEI")};
    QCommandLineOption snapshot_page{
        QStringLiteral("snapshot-page"),
        QStringLiteral("Zeigt für das Bild von --snapshot diese Seite (1 Sensorstatus, "
                       "2 ZK3 Konfiguration, 3 Dauertest Empfang)."),
        QStringLiteral("SEITE")};
    QCommandLineOption trace{QStringLiteral("trace"),
                             QStringLiteral("Schreibt den Verkehr auf der Leitung in diese Datei."),
                             QStringLiteral("DATEI")};

    void add_to(QCommandLineParser& parser) const {
        parser.setApplicationDescription(
            QStringLiteral("Konfiguriert und prüft die Sonnenschutz-Steuerung ZK3."));
        parser.addOptions({help, version, port, snapshot, snapshot_page, trace});
    }
};

}  // namespace

CommandLine parse_command_line(const QStringList& arguments) {
    const Options o;
    QCommandLineParser parser;
    // With this mode "-port" is read as "--port" and not as the bundled letters p, o, r and t.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    o.add_to(parser);
    CommandLine line;
    // parse() only reports a failure, where process() would print it and end the program; the
    // caller decides what to do with error.
    if (!parser.parse(arguments)) {
        line.error = single_dash_refusal(parser, arguments).value_or(parser.errorText());
        return line;
    }
    // value() gives the last of several values, so without this check "--port A --port B" would
    // drop A silently.
    if (const auto repeated = repeated_option(
            parser, {&o.help, &o.version, &o.port, &o.snapshot, &o.snapshot_page, &o.trace})) {
        line.error = *repeated;
        return line;
    }
    if (!parser.positionalArguments().isEmpty()) {
        line.error = QStringLiteral("Unerwartetes Argument: %1")
                         .arg(parser.positionalArguments().constFirst());
        return line;
    }
    // In CommandLine an empty string means "not given": "--trace=" would otherwise run without a
    // trace and say nothing.
    for (const QCommandLineOption* valued : {&o.port, &o.snapshot, &o.snapshot_page, &o.trace}) {
        if (parser.isSet(*valued) && parser.value(*valued).isEmpty()) {
            line.error = QStringLiteral("--%1 braucht einen Wert, keinen leeren.")
                             .arg(valued->names().constFirst());
            return line;
        }
    }
    // Reached only by a line that parsed, so "--help extra" is answered with the error about
    // "extra", not with the help.
    line.help = parser.isSet(o.help);
    line.version = parser.isSet(o.version);
    line.port = parser.value(o.port);
    // An empty result means the port is accepted; the fields below stay at their defaults when it
    // is not.
    line.error = port_option_refusal(line.port);
    if (!line.error.isEmpty()) return line;
    line.snapshot = parser.value(o.snapshot);
    line.trace_file = parser.value(o.trace);
    if (parser.isSet(o.snapshot_page)) {
        const QString page = parser.value(o.snapshot_page);
        // Compared as text because toInt() would also take "01" as 1. The refusal quotes at most
        // 40 characters of the value.
        if (page != u'1' && page != u'2' && page != u'3') {
            line.error =
                QStringLiteral("--snapshot-page nimmt 1, 2 oder 3, nicht „%1“.").arg(page.left(40));
            return line;
        }
        line.snapshot_page = page.toInt();
        if (line.snapshot.isEmpty()) {
            line.error = QStringLiteral("--snapshot-page gilt nur mit --snapshot DATEI.");
            return line;
        }
    }
    return line;
}

// Keeps argv[0] in place, as parse_command_line() expects the program's name first.
QStringList raw_arguments(int argc, char** argv) {
    QStringList out;
    for (int i = 0; i < argc; ++i) out << QString::fromLocal8Bit(argv[i]);
    return out;
}

QString command_line_help() {
    QCommandLineParser parser;
    Options().add_to(parser);
    return parser.helpText();
}

QString version_text() {
    return program_version_text(QStringLiteral("zk3konfig"));
}

// Call it only when runs_window() is false: a line with neither error nor help falls through to
// the version. Help wins when both are set. Errors go to stderr with status 2, which leaves stdout
// empty for a caller that reads it; answers go to stdout with status 0.
int answer_without_window(const CommandLine& line) {
    if (!line.error.isEmpty()) {
        std_streams::write(stderr, QStringLiteral("zk3konfig: %1\nzk3konfig --help zeigt die "
                                                  "Optionen.\n")
                                       .arg(line.error)
                                       .toLocal8Bit());
        return std_streams::finish("zk3konfig", 2);
    }
    QString text = line.help ? command_line_help() : version_text();
    if (!text.endsWith(u'\n')) text += u'\n';
    std_streams::write(stdout, text.toLocal8Bit());
    return std_streams::finish("zk3konfig", 0);
}
