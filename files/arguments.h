#pragma once
// What both programs check on their command lines and file names before
// using them: a name must come through Qt's text unchanged, or a file would
// be read or written under another name; an option must not stand twice.

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Why the name cannot be used, naming it; nothing when it can. A name whose
// bytes are no text in the system's encoding comes from a file dialog with
// U+FFFD in their place.
std::optional<QString> name_refusal(const QString& name);

// The same for the raw arguments of main(): the first that does not come back
// as the same bytes, shown with \xNN for such bytes. Nothing on Windows,
// where Qt takes the arguments as UTF-16 from the system.
// A value of one of text_options ("--site") is named as that option's value.
std::optional<QString> argument_refusal(int argc, const char* const* argv,
                                        const QStringList& text_options = {});

// "--port steht zweimal in der Befehlszeile." for the first option given
// more than once; nothing when none is.
std::optional<QString> repeated_option(const QCommandLineParser& parser,
                                       const QList<const QCommandLineOption*>& options);

// Qt's own options (-platform, -style, ...) come as one dash and a word:
// where a failed parse (ParseAsLongOptions) met one, a text that says where
// they go instead of Qt's list of its letters; nothing otherwise.
std::optional<QString> single_dash_refusal(const QCommandLineParser& parser,
                                           const QStringList& arguments);
