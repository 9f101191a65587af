#pragma once

class QCoreApplication;
class QLocale;
class QTranslator;

// Loads Qt's own translation (file dialogs, the option parser) for the locale;
// the program's own texts are German already. The translator, owned by app,
// or nullptr when Qt has none for the locale.
QTranslator* install_qt_translation(QCoreApplication& app, const QLocale& locale);
// Qt's German translation, whatever the system's language: every text the
// programs show is German, Qt's own included.
QTranslator* install_german_qt_translation(QCoreApplication& app);
