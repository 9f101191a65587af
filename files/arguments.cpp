#include "files/arguments.h"

#include <QFile>

namespace {

QString refusal_text(const QString& shown) {
    return QStringLiteral(
               "Der Name „%1“ ist kein gültiger Text in der Kodierung des Systems; "
               "unter ihm wird nichts gelesen oder geschrieben.")
        .arg(shown);
}

#ifndef Q_OS_WIN
// Printable ASCII as it stands, every other byte as \xNN.
QString escaped(const QByteArray& bytes) {
    QString out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F)
            out += QLatin1Char(c);
        else
            out += QStringLiteral("\\x") + QString::number(u, 16).toUpper().rightJustified(2, u'0');
    }
    return out;
}
#endif

}  // namespace

std::optional<QString> name_refusal(const QString& name) {
    if (name.contains(QChar::ReplacementCharacter) ||
        QFile::decodeName(QFile::encodeName(name)) != name)
        return refusal_text(name);
    return std::nullopt;
}

std::optional<QString> argument_refusal(int argc, const char* const* argv,
                                        const QStringList& text_options) {
#ifdef Q_OS_WIN
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    Q_UNUSED(text_options);
#else
    for (int i = 1; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        if (QFile::encodeName(QString::fromLocal8Bit(raw)) == raw) continue;
        // The value of a text option is no name: say whose value it is.
        for (const QString& option : text_options) {
            const QByteArray name = option.toLatin1();
            const QByteArray joined = name + '=';
            if ((i > 1 && QByteArray(argv[i - 1]) == name) || raw.startsWith(joined))
                return QStringLiteral(
                           "%1: „%2“ ist kein gültiger Text in der Kodierung des "
                           "Systems.")
                    .arg(option, escaped(raw.startsWith(joined) ? raw.mid(joined.size()) : raw));
        }
        return refusal_text(escaped(raw));
    }
#endif
    return std::nullopt;
}

std::optional<QString> repeated_option(const QCommandLineParser& parser,
                                       const QList<const QCommandLineOption*>& options) {
    const QStringList given = parser.optionNames();
    for (const QCommandLineOption* option : options) {
        qsizetype times = 0;
        for (const QString& name : given) times += option->names().contains(name) ? 1 : 0;
        if (times > 1)
            return QStringLiteral("--%1 steht zweimal in der Befehlszeile.")
                .arg(option->names().constLast());
    }
    return std::nullopt;
}

std::optional<QString> single_dash_refusal(const QCommandLineParser& parser,
                                           const QStringList& arguments) {
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty()) return std::nullopt;
    const QString& name = unknown.constFirst();
    const QString as_long = QStringLiteral("--") + name;
    for (const QString& word : arguments.mid(1))
        if (word == as_long || word.startsWith(as_long + u'=')) return std::nullopt;
    return QStringLiteral(
               "Unbekannte Option: -%1 (Qt-Optionen gehen über QT_QPA_PLATFORM und die anderen "
               "Umgebungsvariablen von Qt)")
        .arg(name);
}
