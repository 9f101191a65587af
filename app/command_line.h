#pragma once
// The program's options, parsed without a window so that --help, --version
// and a bad line work without a display.

#include <QString>
#include <QStringList>

struct CommandLine {
    bool help = false;
    bool version = false;
    QString port;           // the only device to connect to; empty: the port table
    QString snapshot;       // picture of the window once the connection sequence ends
    int snapshot_page = 0;  // the page (1 to 3) shown in it; 0: as the window opens
    QString trace_file;     // where the link trace goes; empty: no trace
    QString error;          // why the line cannot be used; empty when it can

    // False when the program answers on the terminal and ends.
    bool runs_window() const { return error.isEmpty() && !help && !version; }
};

// arguments[0] is the program, as in QCoreApplication::arguments().
CommandLine parse_command_line(const QStringList& arguments);
QStringList raw_arguments(int argc, char** argv);

QString command_line_help();
// "zk3konfig <version>" and the Qt version, one per line.
QString version_text();

// Answers --help, --version or a bad line on the terminal; the exit status.
int answer_without_window(const CommandLine& line);
