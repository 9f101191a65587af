/*
 * Turns a command line into CtlOptions and a batch script into a list of them. Options declares
 * what Qt's parser accepts; parse_ctl_options() parses, refuses repeated options, returns early
 * for help and version, and then runs the steps of kSteps over one Reading, where the first text
 * that is not empty is the refusal. take_values() copies the remaining values once every step has
 * passed. parse_batch() sends each row through the same function and then turns down options meant
 * for the whole batch and commands that fits_batch() rejects.
 */
#include "ctl/ctl_options.h"

#include "diag/endurance_test.h"
#include "files/arguments.h"
#include "link/timers.h"
#include "program_version.h"
#include "session/link_texts.h"

#include <QCommandLineParser>
#include <QProcess>
#include <QRegularExpression>

#include <array>
#include <limits>
#include <utility>

namespace {

// Plain text that nothing checks against the code: a change to kCommands, to the rules in
// misplaced() or to a limit has to be carried over here by hand.
const QString kDescription = QStringLiteral(
    "Die Sonnenschutz-Steuerung ZK3 von der Kommandozeile.\n\n"
    "Befehle:\n"
    "  ports                       die seriellen Ports wie in der Liste \"Port\"\n"
    "  version                     die Programmversion des ZK3\n"
    "  error-memory                der Fehlerspeicher: Code und Text\n"
    "  status                      ein Sensorstatus: Wind, Richtung, Regen, 12 Werte "
    "Sonne, Service\n"
    "  read-konfig DATEI           die Konfiguration des ZK3 in eine "
    "Konfigurationsdatei\n"
    "  send-konfig DATEI [--verify]  eine Konfigurationsdatei an das ZK3\n"
    "  compare DATEI               die Unterschiede zwischen Datei und ZK3\n"
    "  sensor-test --csv DATEI [--interval S] [--duration D]\n"
    "  reception-test --csv DATEI [--duration D]\n"
    "  monitor [--duration D]      jedes gesendete und empfangene Telegramm\n"
    "  batch DATEI                 die Befehle aus DATEI (- für die Standardeingabe), "
    "einer je Zeile,\n"
    "                              über eine Verbindung; hält beim ersten Fehler an\n"
    "  analyze DATEI.csv           die Zahlen eines vergangenen Laufs aus seiner "
    "CSV-Datei\n"
    "  history                     der Verlauf der Konfigurationen, neueste zuerst "
    "(ohne --history der des Fensters)\n"
    "  sensor-check                die Sensorprüfung Schritt für Schritt: Windrad, "
    "Windfahne, Regen,\n"
    "                              Sonne Nord, Ost, Süd, West; Enter überspringt einen "
    "Schritt;\n"
    "                              Exit-Status 0, wenn jeder Schritt bestanden ist, "
    "3, wenn die\n"
    "                              Verbindung einen Schritt unterbrach oder die Prüfung "
    "abbrach, sonst 1\n"
    "  report --out DATEI.pdf [--technician T --site S --customer K --order A --note N]\n"
    "                              der Servicebericht als PDF, daneben als JSON; "
    "Exit-Status 3,\n"
    "                              wenn eine Abfrage ohne Antwort blieb. Die Änderungen "
    "nennt er\n"
    "                              nur mit --history: der Besuch sind die Einträge dort mit "
    "derselben\n"
    "                              --site vom selben Tag, in ihrer Reihenfolge; geben Sie "
    "--site\n"
    "                              bei jedem read-konfig und send-konfig des Besuchs an. "
    "Ohne --history:\n"
    "                              \"Änderungen: nicht erfasst\"\n\n"
    "Exit-Status:\n"
    "  0  erledigt\n"
    "  1  das ZK3 ist anderer Meinung: Unterschiede, NAK oder BUSY\n"
    "  2  Aufruf falsch\n"
    "  3  kein ZK3 gefunden, keine Antwort, Verbindung verloren oder abgebrochen\n"
    "  4  eine Datei ist nicht les- oder schreibbar, oder die Prüfungen lehnen "
    "eine Konfigurationsdatei ab");

// Each member serves twice, to declare the option and to look it up after parsing. A new option
// also has to go into add_to(), into once() unless it may be repeated, and into the table of
// misplaced() if only some commands take it.
struct Options {
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Zeigt diese Hilfe.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Zeigt die Version des Programms und von Qt.")};
    QCommandLineOption port{QStringLiteral("port"),
                            QStringLiteral("Fragt nur dieses Gerät (vor ZK3_PORTS); es hat eine "
                                           "Sekunde für die Antwort."),
                            QStringLiteral("GERÄT")};
    QCommandLineOption json{QStringLiteral("json"),
                            QStringLiteral("Ein JSON-Objekt je Ergebnis (je Zeile bei den Tests "
                                           "und bei monitor).")};
    QCommandLineOption trace{QStringLiteral("trace"),
                             QStringLiteral("Schreibt den Verkehr auf der Leitung in diese Datei."),
                             QStringLiteral("DATEI")};
    // May be given more than once because once() leaves it out; value() then returns the last one.
    QCommandLineOption history{
        QStringLiteral("history"),
        QStringLiteral("Legt jede gesendete und empfangene Konfiguration als Datei in diesem "
                       "Ordner ab (history: der Ordner, der gezeigt wird)."),
        QStringLiteral("ORDNER")};
    QCommandLineOption force{QStringLiteral("force"),
                             QStringLiteral("Ersetzt eine vorhandene Datei; mit --append: hängt "
                                            "auch an eine CSV-Datei mit anderer Kopfzeile an.")};
    QCommandLineOption append{QStringLiteral("append"),
                              QStringLiteral("Hängt die Zeilen eines Tests an eine vorhandene "
                                             "CSV-Datei an.")};
    QCommandLineOption verify{QStringLiteral("verify"),
                              QStringLiteral("send-konfig: liest die Konfiguration zurück und "
                                             "vergleicht.")};
    QCommandLineOption csv{QStringLiteral("csv"), QStringLiteral("Die CSV-Datei eines Tests."),
                           QStringLiteral("DATEI")};
    // The range told here is enforced by SensorTest::check_interval(), which take_interval()
    // calls.
    QCommandLineOption interval{QStringLiteral("interval"),
                                QStringLiteral("sensor-test: Abfrageintervall in Sekunden "
                                               "(0 bis 3276, ohne Angabe 30)."),
                                QStringLiteral("S")};
    QCommandLineOption out{QStringLiteral("out"),
                           QStringLiteral("report: die PDF-Datei; das JSON kommt daneben."),
                           QStringLiteral("DATEI.pdf")};
    QCommandLineOption technician{QStringLiteral("technician"),
                                  QStringLiteral("report: der Techniker."), QStringLiteral("T")};
    QCommandLineOption site{QStringLiteral("site"),
                            QStringLiteral("Die Anlage: steht bei jedem Eintrag im Verlauf "
                                           "(read-konfig, send-konfig, compare, batch) und im "
                                           "Servicebericht (report)."),
                            QStringLiteral("S")};
    QCommandLineOption note{QStringLiteral("note"), QStringLiteral("report: eine Notiz."),
                            QStringLiteral("N")};
    QCommandLineOption customer{QStringLiteral("customer"), QStringLiteral("report: der Kunde."),
                                QStringLiteral("K")};
    QCommandLineOption order{QStringLiteral("order"),
                             QStringLiteral("report: der Auftrag (Auftrags- oder Jobnummer)."),
                             QStringLiteral("A")};
    QCommandLineOption duration{
        QStringLiteral("duration"),
        QStringLiteral("Laufzeit der Tests und von monitor, z. B. 90s, 15m, 8h, 1h30m; "
                       "ohne Angabe bis SIGINT oder SIGTERM."),
        QStringLiteral("D")};

    // take_timeout() holds the same bounds again, and timeout_ticks() does the rounding up.
    QCommandLineOption timeout{
        QStringLiteral("timeout"),
        QStringLiteral("So lange wartet zk3ctl auf jede Antwort, auch je Port bei der Suche "
                       "(50 bis 60000, auf 50 ms aufgerundet; ohne Angabe wie das Fenster: "
                       "bei der Suche 100 ms je Port, mit --port 1 s, auf Befehle 1 s, auf die "
                       "Konfiguration 2 s)."),
        QStringLiteral("MS")};
    // The upper bound stands again in take_retries(), and the commands named here follow from
    // asks_once().
    QCommandLineOption retries{
        QStringLiteral("retries"),
        QStringLiteral("Fragt nach einer ausgebliebenen oder gestörten Antwort bis zu N-mal "
                       "neu (auch die Suche): version, error-memory, status, read-konfig, "
                       "send-konfig, compare, batch, report (0 bis 100, ohne Angabe 0)."),
        QStringLiteral("N")};

    QCommandLineOption unit{
        QStringLiteral("unit"),
        QStringLiteral("Die Kennung des Geräts (Barcode, Seriennummer auf dem Gehäuse): steht in "
                       "jedem Ergebnis, in der Ergebnisdatei, im Verlauf und im Servicebericht."),
        QStringLiteral("ID")};
    QCommandLineOption results{
        QStringLiteral("results"),
        QStringLiteral("Hängt je Lauf eine JSON-Zeile an diese Datei an (Gerät, Zeit, Port, "
                       "jeder Befehl mit Ergebnis, Exit-Status); mehrere Stationen dürfen an "
                       "dieselbe Datei anhängen."),
        QStringLiteral("DATEI")};
    // take_wait() enforces this range; misplaced() allows the option only for batch and the
    // commands that fit into one.
    QCommandLineOption wait{
        QStringLiteral("wait"),
        QStringLiteral("Wartet nach einer unterbrochenen Verbindung bis zu S Sekunden (1 bis "
                       "3600), bis dasselbe Gerät wieder da ist, und wiederholt den "
                       "unterbrochenen Befehl. Nur für einen Aussetzer des Adapters: nicht, um "
                       "das nächste Gerät anzustecken, denn das ZK3 hat keine Seriennummer und "
                       "das neue Gerät stünde unter der alten --unit."),
        QStringLiteral("S")};

    // Every option but --history, which may stand more than once.
    QList<const QCommandLineOption*> once() const {
        // The pointers lead into this object, so the list must not outlive it.
        return {&help, &version,  &port,     &json,    &trace,   &force, &append,     &verify,
                &csv,  &interval, &duration, &timeout, &retries, &out,   &technician, &site,
                &note, &customer, &order,    &unit,    &results, &wait};
    }

    void add_to(QCommandLineParser& parser) const {
        parser.setApplicationDescription(kDescription);
        parser.addOptions({help,  version, port,     json,  trace,    history,  timeout, retries,
                           force, append,  verify,   csv,   interval, duration, out,     technician,
                           site,  note,    customer, order, unit,     results,  wait});
        // These two only shape the help text. Qt's parser does not check the number of positional
        // arguments; count_words() does that.
        parser.addPositionalArgument(QStringLiteral("BEFEHL"), QStringLiteral("Was zu tun ist."));
        parser.addPositionalArgument(QStringLiteral("DATEI"),
                                     QStringLiteral("Die Konfigurationsdatei."),
                                     QStringLiteral("[DATEI]"));
    }
};

// A new command needs a row here and a larger array size. A size above the number of rows would
// fill the table up with null names.
constexpr std::array<std::pair<const char*, CtlCommand>, 15> kCommands{{
    {"ports", CtlCommand::Ports},
    {"version", CtlCommand::Version},
    {"error-memory", CtlCommand::ErrorMemory},
    {"status", CtlCommand::Status},
    {"read-konfig", CtlCommand::ReadKonfig},
    {"send-konfig", CtlCommand::SendKonfig},
    {"compare", CtlCommand::Compare},
    {"sensor-test", CtlCommand::SensorTest},
    {"reception-test", CtlCommand::ReceptionTest},
    {"monitor", CtlCommand::Monitor},
    {"batch", CtlCommand::Batch},
    {"analyze", CtlCommand::Analyze},
    {"history", CtlCommand::History},
    {"sensor-check", CtlCommand::SensorCheck},
    {"report", CtlCommand::Report},
}};

// count_words() demands a second word by this answer and take_values() reads words[1] by it, so
// both have to go on asking the same function.
bool takes_file(CtlCommand c) {
    return c == CtlCommand::ReadKonfig || c == CtlCommand::SendKonfig || c == CtlCommand::Compare ||
           c == CtlCommand::Batch || c == CtlCommand::Analyze;
}

// The commands that end on their own, once answered.
bool fits_batch(CtlCommand c) {
    // asks_once() and the --wait rule build on this, so a command added here gains --retries and
    // --wait as well as its place in a batch.
    return c == CtlCommand::Version || c == CtlCommand::ErrorMemory || c == CtlCommand::Status ||
           c == CtlCommand::ReadKonfig || c == CtlCommand::SendKonfig || c == CtlCommand::Compare;
}

// The commands whose configurations go into the history (batch: its lines').
bool writes_history(CtlCommand c) {
    // Decides where --site is accepted; --history itself is not limited to these commands.
    return c == CtlCommand::ReadKonfig || c == CtlCommand::SendKonfig || c == CtlCommand::Compare ||
           c == CtlCommand::Report || c == CtlCommand::Batch;
}

// A command that speaks to the controller.
bool asks_controller(CtlCommand c) {
    // Written as exclusions: a new command counts as one that asks the controller, and may take
    // --port, --trace, --timeout and --results, until it is listed here.
    return c != CtlCommand::Ports && c != CtlCommand::Analyze && c != CtlCommand::History;
}

bool is_test(CtlCommand c) {
    // For these two require_files() insists on --csv, and misplaced() refuses it with any other
    // command.
    return c == CtlCommand::SensorTest || c == CtlCommand::ReceptionTest;
}

// A command whose requests each wait for their answer and may be asked again.
bool asks_once(CtlCommand c) {
    // Wider than the --wait rule: report may ask again with --retries but does not take --wait.
    return fits_batch(c) || c == CtlCommand::Batch || c == CtlCommand::Report;
}

// Why a command does not go into a batch.
QString outside_batch(CtlCommand c, const QString& name) {
    // Called only for commands fits_batch() has rejected. The two tests and monitor reach the
    // default text, and so would a new command without a case of its own.
    switch (c) {
        case CtlCommand::Ports:
        case CtlCommand::Analyze:
        case CtlCommand::History:
            return QStringLiteral("%1 fragt kein ZK3 und geht nicht in einen batch.").arg(name);
        case CtlCommand::Report:
            return QStringLiteral(
                "report fragt selbst alles ab, was der Bericht braucht, und geht "
                "nicht in einen batch.");
        case CtlCommand::SensorCheck:
            return QStringLiteral(
                "sensor-check wartet auf den Techniker und geht nicht in einen "
                "batch.");
        case CtlCommand::Batch:
            return QStringLiteral("Ein batch geht nicht in einen batch.");
        default:
            return QStringLiteral("%1 endet nicht von selbst und geht nicht in einen batch.")
                .arg(name);
    }
}

// A whole number from low to high; nothing when the text is none.
std::optional<int> number_within(const QString& text, int low, int high) {
    // Nine digits always fit an int, so toInt() cannot overflow. A sign or a decimal point fails
    // the pattern; leading zeros pass within the nine digits, so "0100" is 100.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
    if (!digits.match(text).hasMatch()) return std::nullopt;
    const int n = text.toInt();
    if (n < low || n > high) return std::nullopt;
    return n;
}

// Why an option does not go with the command; empty when it does.
QString misplaced(const QCommandLineParser& parser, const Options& o, CtlCommand c,
                  const QString& name) {
    struct Rule {
        const QCommandLineOption* option;
        bool allowed;
    };
    // Options without a row here, such as --json, --history and --unit, go with every command. The
    // first row broken is the one reported: status with both --csv and --verify is refused for
    // --verify.
    const Rule rules[] = {
        {&o.verify, c == CtlCommand::SendKonfig},
        {&o.csv, is_test(c)},
        {&o.interval, c == CtlCommand::SensorTest},
        {&o.duration, is_test(c) || c == CtlCommand::Monitor},
        {&o.append, is_test(c)},
        {&o.force, is_test(c) || c == CtlCommand::ReadKonfig || c == CtlCommand::Report},
        {&o.port, asks_controller(c)},
        {&o.trace, asks_controller(c)},
        {&o.timeout, asks_controller(c)},
        {&o.retries, asks_once(c)},
        {&o.out, c == CtlCommand::Report},
        {&o.technician, c == CtlCommand::Report},
        {&o.site, writes_history(c)},
        {&o.note, c == CtlCommand::Report},
        {&o.customer, c == CtlCommand::Report},
        {&o.order, c == CtlCommand::Report},
        {&o.results, asks_controller(c)},
        {&o.wait, fits_batch(c) || c == CtlCommand::Batch},
    };
    for (const Rule& r : rules)
        if (parser.isSet(*r.option) && !r.allowed)
            return QStringLiteral("--%1 gehört nicht zu %2.")
                .arg(r.option->names().constFirst(), name);
    return {};
}

// The parsed line, as each step of the check reads it.
struct Reading {
    // Both references point at locals of parse_ctl_options(), so a Reading must not outlive that
    // call.
    const Options& o;
    const QCommandLineParser& parser;
    QStringList words;

    // Needs at least one word. take_command() refuses an empty list, so the steps after it may
    // call this freely.
    const QString& name() const { return words.constFirst(); }
};

// A step of the check: why the line is refused, or empty; it fills in what it took.
using Step = QString (*)(const Reading&, CtlOptions&);

// Stands first because take_values() could not tell an empty value from an option that was not
// given: an empty --trace would simply mean no trace. The free texts --technician, --site, --note,
// --customer and --order are not listed and may be empty.
QString refuse_empty_values(const Reading& r, CtlOptions&) {
    const Options& o = r.o;
    for (const QCommandLineOption* valued :
         {&o.port, &o.trace, &o.history, &o.csv, &o.interval, &o.duration, &o.timeout, &o.retries,
          &o.out, &o.unit, &o.results, &o.wait}) {
        if (r.parser.isSet(*valued) && r.parser.value(*valued).isEmpty())
            return QStringLiteral("--%1 braucht einen Wert, keinen leeren.")
                .arg(valued->names().constFirst());
    }
    return {};
}

// Fills in out.command, on which the steps after it depend. A name has to match in full and in
// case, so "Status" is unknown.
QString take_command(const Reading& r, CtlOptions& out) {
    if (r.words.isEmpty()) return QStringLiteral("Kein Befehl angegeben.");
    bool known = false;
    for (const auto& [text, command] : kCommands) {
        if (r.name() == QLatin1String(text)) {
            out.command = command;
            known = true;
        }
    }
    if (!known) return QStringLiteral("Unbekannter Befehl: %1").arg(r.name());
    return {};
}

QString count_words(const Reading& r, CtlOptions& out) {
    // The command itself counts as a word: "compare a.txt" has the two it needs, "compare" alone
    // lacks its file, and for "status x" the text names words[1], the first word too many.
    const qsizetype wanted = takes_file(out.command) ? 2 : 1;
    if (r.words.size() < wanted) return QStringLiteral("%1 braucht eine DATEI.").arg(r.name());
    if (r.words.size() > wanted)
        return QStringLiteral("Unerwartetes Argument: %1").arg(r.words[wanted]);
    return {};
}

QString refuse_misplaced(const Reading& r, CtlOptions& out) {
    return misplaced(r.parser, r.o, out.command, r.name());
}

// Covers the files named by an option; a file given as a word has been demanded by count_words()
// already.
QString require_files(const Reading& r, CtlOptions& out) {
    if (out.command == CtlCommand::Report && !r.parser.isSet(r.o.out))
        return QStringLiteral("report braucht --out DATEI.pdf.");
    if (is_test(out.command) && !r.parser.isSet(r.o.csv))
        return QStringLiteral("%1 braucht --csv DATEI.").arg(r.name());
    return {};
}

QString take_interval(const Reading& r, CtlOptions& out) {
    if (!r.parser.isSet(r.o.interval)) return {};
    const QString text = r.parser.value(r.o.interval);
    if (const auto refused = SensorTest::check_interval(text))
        return QStringLiteral("--interval %1: %2").arg(text, *refused);
    // The success of toInt() is not looked at, so check_interval() must refuse whatever does not
    // convert.
    out.interval_seconds = text.toInt();
    return {};
}

QString take_duration(const Reading& r, CtlOptions& out) {
    if (!r.parser.isSet(r.o.duration)) return {};
    const QString text = r.parser.value(r.o.duration);
    // Zero is a valid duration: "0s" gives an optional holding 0, which differs from the empty one
    // that a bad text gives.
    out.duration_seconds = parse_duration(text);
    if (!out.duration_seconds)
        return QStringLiteral(
                   "--duration %1: keine Dauer (z. B. 90s, 15m, 8h, 1h30m; jede Einheit "
                   "einmal, die größere zuerst; höchstens 36500d).")
            .arg(text.left(40));
    return {};
}

QString take_timeout(const Reading& r, CtlOptions& out) {
    if (!r.parser.isSet(r.o.timeout)) return {};
    const QString text = r.parser.value(r.o.timeout);
    // Both bounds belong to the range: 50 and 60000 pass, while 49 and 60001 leave the optional
    // empty and are refused.
    out.timeout_ms = number_within(text, 50, 60000);
    if (!out.timeout_ms)
        return QStringLiteral("--timeout %1: eine ganze Zahl von 50 bis 60000 Millisekunden.")
            .arg(text.left(40));
    return {};
}

QString take_retries(const Reading& r, CtlOptions& out) {
    if (!r.parser.isSet(r.o.retries)) return {};
    const QString text = r.parser.value(r.o.retries);
    // Kept in a local first, so that out.retries is written only with a number that has passed.
    const std::optional<int> n = number_within(text, 0, 100);
    if (!n)
        return QStringLiteral("--retries %1: eine ganze Zahl von 0 bis 100.").arg(text.left(40));
    out.retries = *n;
    return {};
}

// A barcode or a serial: printable, on one line, and short enough for a label.
QString take_unit(const Reading& r, CtlOptions& out) {
    if (!r.parser.isSet(r.o.unit)) return {};
    const QString text = r.parser.value(r.o.unit);
    // Control and format characters and the line and paragraph separators are kept out, which
    // holds the unit to one line.
    static const QRegularExpression printable(
        QStringLiteral("^[^\\p{Cc}\\p{Cf}\\p{Zl}\\p{Zp}]{1,100}$"));
    // The pattern lets blanks through, so those at either end are found by comparing with the
    // trimmed text: "ZK3 17" passes, " 17" does not.
    if (text.trimmed() != text || !printable.match(text).hasMatch())
        return QStringLiteral(
            "--unit: 1 bis 100 druckbare Zeichen, ohne Leerzeichen am Anfang "
            "oder Ende.");
    out.unit = text;
    return {};
}

QString take_wait(const Reading& r, CtlOptions& out) {
    if (!r.parser.isSet(r.o.wait)) return {};
    const QString text = r.parser.value(r.o.wait);
    // The range starts at 1 because a wait_seconds of 0 stands for an option that was not given,
    // as the test in parse_batch() shows.
    const std::optional<int> n = number_within(text, 1, 3600);
    if (!n)
        return QStringLiteral("--wait %1: eine ganze Zahl von 1 bis 3600 Sekunden.")
            .arg(text.left(40));
    out.wait_seconds = *n;
    return {};
}

QString check_port(const Reading& r, CtlOptions&) {
    // An absent --port arrives here as an empty text, so port_option_refusal() has to accept one.
    return port_option_refusal(r.parser.value(r.o.port));
}

// In this order: the first refusal is the one given.
constexpr Step kSteps[] = {
    refuse_empty_values, take_command,  count_words,  refuse_misplaced, require_files, check_port,
    take_interval,       take_duration, take_timeout, take_retries,     take_unit,     take_wait,
};

// What needs no check once the steps have passed.
void take_values(const Reading& r, CtlOptions& out) {
    // Nothing is refused from here on. The values rely on the steps: the command is known, its
    // words are counted and options foreign to it are ruled out.
    const QCommandLineParser& parser = r.parser;
    out.port = parser.value(r.o.port);
    out.trace = parser.value(r.o.trace);
    out.history = parser.value(r.o.history);
    out.force = parser.isSet(r.o.force);
    out.append = parser.isSet(r.o.append);
    out.verify = parser.isSet(r.o.verify);
    // One field for whichever file the command works with: its second word, the report's --out or
    // a test's --csv. words[1] exists because count_words() has passed. For a command without a
    // file the result is empty, since misplaced() refuses --csv there.
    out.file = takes_file(out.command)             ? r.words[1]
               : out.command == CtlCommand::Report ? parser.value(r.o.out)
                                                   : parser.value(r.o.csv);
    out.technician = parser.value(r.o.technician);
    out.site = parser.value(r.o.site);
    out.note = parser.value(r.o.note);
    out.customer = parser.value(r.o.customer);
    out.order = parser.value(r.o.order);
    out.results = parser.value(r.o.results);
    // Options are not among the words, so only --verify is put back, always at the end:
    // "send-konfig --verify a.txt" becomes "send-konfig a.txt --verify".
    out.command_text = r.words.join(u' ');
    if (out.verify) out.command_text += QStringLiteral(" --verify");
}

}  // namespace

// Adds up the parts in seconds: "1h30m" is 3600 + 1800 = 5400, and a bare "90" is 90. Nothing is
// returned for a text of another form, one over 40 characters, or a sum above kMaxDurationSeconds.
std::optional<std::uint64_t> parse_duration(const QString& text) {
    // The whole text is matched before it is taken apart, because globalMatch() passes over what
    // lies between two matches: "1h,5m" would otherwise read as 1h5m.
    static const QRegularExpression whole(QStringLiteral("^(?:\\d+[smhd]?)+$"));
    static const QRegularExpression part(QStringLiteral("(\\d+)([smhd]?)"));
    if (text.size() > 40 || !whole.match(text).hasMatch()) return std::nullopt;
    std::uint64_t total = 0;
    auto it = part.globalMatch(text);
    // Starts at the largest value, so that the first unit is accepted whatever it is.
    std::uint64_t last_scale = std::numeric_limits<std::uint64_t>::max();
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        bool ok = false;
        // A number beyond 64 bits clears ok, which the limit check below tests before it uses n.
        const std::uint64_t n = m.captured(1).toULongLong(&ok);
        const QString unit = m.captured(2);
        // A bare number only stands alone: "1h30" is a typing error.
        if (unit.isEmpty() && (it.hasNext() || total != 0)) return std::nullopt;
        const std::uint64_t scale = unit == u'm'   ? 60
                                    : unit == u'h' ? 3600
                                    : unit == u'd' ? 86400
                                                   : 1;
        // Each unit once, the larger first: "1s1s" and "30m1h" are typing errors too.
        if (scale >= last_scale) return std::nullopt;
        last_scale = scale;
        // Dividing and subtracting keep the check itself from overflowing: n * scale is formed
        // only once n is known to be at most kMaxDurationSeconds / scale, and the sum is compared
        // before it is made.
        if (!ok || n > kMaxDurationSeconds / scale || total > kMaxDurationSeconds - n * scale)
            return std::nullopt;
        total += n * scale;
    }
    return total;
}

// Expects the program's name as the first argument, as QCommandLineParser::parse() does. An empty
// error in the result means that the line is good; after help or version the command has not been
// looked at and must not be used.
CtlOptions parse_ctl_options(const QStringList& arguments) {
    const Options o;
    QCommandLineParser parser;
    // Reads -port as the long option port, not as the short options p, o, r and t.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    o.add_to(parser);
    CtlOptions out;
    // parse() only reports a failure, where process() would print it and end the program. Here the
    // caller has to get the refusal back, and parse_batch() has to put a line number in front of
    // it.
    if (!parser.parse(arguments)) {
        out.error = single_dash_refusal(parser, arguments).value_or(parser.errorText());
        // The parse has failed, so --json is looked for in the raw arguments; the caller can then
        // still give the error in the form asked for.
        out.json = arguments.contains(QStringLiteral("--json"));
        return out;
    }
    // value() would quietly take the last of several values, so a repeated option is refused
    // before any value is read.
    if (const auto repeated = repeated_option(parser, o.once())) {
        out.error = *repeated;
        return out;
    }
    out.json = parser.isSet(o.json);
    // Known for the error object even when the line is refused.
    out.port = parser.value(o.port);
    out.unit = parser.value(o.unit);
    out.help = parser.isSet(o.help);
    out.version = parser.isSet(o.version);
    // Help and version win over a wrong command: "zk3ctl bogus --help" returns here without an
    // error.
    if (out.help || out.version) return out;
    const Reading reading{o, parser, parser.positionalArguments()};
    // Stopping at the first refusal lets a step rely on those before it, as count_words() does on
    // a known command. A refused line leaves out only partly filled, since take_values() has not
    // run.
    for (const Step step : kSteps) {
        out.error = step(reading, out);
        if (!out.error.isEmpty()) return out;
    }
    take_values(reading, out);
    return out;
}

// Parses every row as a command line of its own and gives up at the first bad one, with an empty
// list. error must not be null and should be empty beforehand: it is written only on a refusal,
// and CtlBatch::read() takes an empty one for success.
std::vector<BatchLine> parse_batch(const QString& text, QString* error) {
    std::vector<BatchLine> lines;
    const QStringList rows = text.split(u'\n');
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // trimmed() also removes the carriage return of a script with Windows line ends.
        const QString row = rows[i].trimmed();
        if (row.isEmpty() || row.startsWith(u'#')) continue;
        const int number = static_cast<int>(i) + 1;
        // Sets the error and supplies the empty list, so that a check can return its result
        // directly. The number is put in before why, because a "%1" inside why would otherwise be
        // taken for a placeholder.
        const auto refuse = [&](const QString& why) {
            *error = QStringLiteral("Zeile %1: %2").arg(number).arg(why);
            return std::vector<BatchLine>{};
        };
        // Named by its number only: a line this long is no command.
        if (row.size() > kMaxBatchLine)
            return refuse(QStringLiteral("länger als %1 Zeichen.").arg(kMaxBatchLine));
        // Splits at blanks and keeps text in double quotes together, so a file name with blanks
        // can be quoted. No shell takes part: * and $ stay as they are.
        const QStringList words = QProcess::splitCommand(row);
        // The program's name goes in front because the parser skips the first argument; without it
        // the command itself would be lost.
        CtlOptions o = parse_ctl_options(QStringList{QStringLiteral("zk3ctl")} + words);
        if (!o.error.isEmpty()) return refuse(o.error);
        // One connection and one form of output serve the whole batch, so a single line cannot
        // change them. Help and version are turned down here as well, since parse_ctl_options()
        // returns them without an error and without a checked command.
        if (o.help || o.version || !o.port.isEmpty() || !o.trace.isEmpty() || o.json)
            return refuse(QStringLiteral(
                "--port, --trace und --json gelten für den ganzen batch und stehen vor ihm."));
        if (o.timeout_ms || o.retries != 0)
            return refuse(QStringLiteral(
                "--timeout und --retries gelten für den ganzen batch und stehen vor ihm."));
        if (o.wait_seconds != 0 || !o.unit.isEmpty() || !o.results.isEmpty())
            return refuse(QStringLiteral(
                "--unit, --results und --wait gelten für den ganzen batch und stehen vor ihm."));
        // The line has passed take_command(), so words holds at least one entry.
        if (!fits_batch(o.command)) return refuse(outside_batch(o.command, words.constFirst()));
        lines.push_back({number, row, std::move(o)});
    }
    // A script of nothing but blank lines and comments is refused too; without a text here the
    // caller would take the empty list for a success.
    if (lines.empty()) *error = QStringLiteral("Kein Befehl in der Datei.");
    return lines;
}

// Rounds up to whole ticks, so the wait is not cut below what was asked: with ticks of 50 ms, 120
// gives (120 + 49) / 50 = 3 ticks, and 100 gives 2.
int timeout_ticks(int timeout_ms) {
    return (timeout_ms + kTickMs - 1) / kTickMs;
}

// Builds a parser just for its text and parses nothing. helpText() takes the program's name from
// the application object, so that has to exist by then.
QString ctl_help() {
    QCommandLineParser parser;
    Options().add_to(parser);
    return parser.helpText();
}

QString ctl_version_text() {
    return program_version_text(QStringLiteral("zk3ctl"));
}
