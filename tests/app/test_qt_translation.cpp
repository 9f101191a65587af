#include "app/dialogs.h"
#include "app/message_box.h"
#include "session/qt_translation.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

struct DialogTexts {
    QString accept;
    QString cancel;
    QString look_in;
};

// What the program's own file dialog shows, mnemonics taken out. It is Qt's
// own dialog, drawn from Qt's texts: where the system has a dialog of its
// own (Windows), the program shows that one, in the system's language.
DialogTexts dialog_texts(bool save) {
    const FileDialogOptions options{QStringLiteral("csv"), QStringLiteral("C:"),
                                    QStringLiteral("CSV - Dateien (*.csv)")};
    const auto dialog = make_file_dialog(nullptr, options, save);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    const auto* box = dialog->findChild<QDialogButtonBox*>();
    const auto* look_in = dialog->findChild<QLabel*>(QStringLiteral("lookInLabel"));
    if (!box || !look_in) return {};
    const auto plain = [](QString s) { return s.remove(u'&'); };
    const QPushButton* accept = box->button(QDialogButtonBox::Open);
    if (!accept) accept = box->button(QDialogButtonBox::Save);
    return {accept ? plain(accept->text()) : QString(),
            plain(box->button(QDialogButtonBox::Cancel)->text()), plain(look_in->text())};
}

class QtTranslation : public ::testing::Test {
  protected:
    void TearDown() override {
        // The application outlives each test, so a translator left in it would reach the next one.
        // Null means nothing was installed.
        if (translator) QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    QTranslator* translator = nullptr;
};

TEST_F(QtTranslation, FileDialogsSpeakGermanOnAGermanSystem) {
    translator = install_qt_translation(*qApp, QLocale(QLocale::German, QLocale::Germany));
    ASSERT_NE(translator, nullptr) << "qtbase_de.qm is missing (qt6-translations-l10n)";
    const DialogTexts save = dialog_texts(true);
    EXPECT_EQ(save.accept, "Speichern");
    EXPECT_EQ(save.cancel, "Abbrechen");
    EXPECT_EQ(save.look_in, "Suchen in:");
    EXPECT_EQ(dialog_texts(false).accept, "Öffnen");
}

// What the programs load, whatever the system's language (the tests run under
// C.UTF-8): Qt's standard buttons and file dialogs in German.
TEST_F(QtTranslation, TheProgramsSpeakGermanOnEverySystem) {
    translator = install_german_qt_translation(*qApp);
    ASSERT_NE(translator, nullptr) << "qtbase_de.qm is missing (qt6-translations-l10n)";
    const auto plain = [](QString s) { return s.remove(u'&'); };
    const auto box = make_message_box(nullptr, QMessageBox::Question,
                                      QStringLiteral("Es laufen noch Tests. Trotzdem beenden?"),
                                      QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(plain(box->button(QMessageBox::Yes)->text()), "Ja");
    EXPECT_EQ(plain(box->button(QMessageBox::No)->text()), "Nein");
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
    // The buttons of the report's, the history's and the compare dialog.
    const QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                   QDialogButtonBox::Close);
    EXPECT_EQ(plain(buttons.button(QDialogButtonBox::Ok)->text()), "OK");
    EXPECT_EQ(plain(buttons.button(QDialogButtonBox::Cancel)->text()), "Abbrechen");
    EXPECT_EQ(plain(buttons.button(QDialogButtonBox::Close)->text()), "Schließen");
    EXPECT_EQ(dialog_texts(true).accept, "Speichern");
}

// Every box says whose it is; a question starts on its safe answer.
TEST(MessageBox, IsTitledWithTheProgramsName) {
    const struct {
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton first;
    } cases[] = {
        {QMessageBox::Question, QMessageBox::Ok, QMessageBox::Ok},
        {QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok},
        {QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No},
    };
    for (const auto& c : cases) {
        const auto box = make_message_box(nullptr, c.icon, QStringLiteral("Text"), c.buttons);
        EXPECT_EQ(box->windowTitle(), "ZK3 Konfig");
        EXPECT_EQ(box->icon(), c.icon);
        EXPECT_EQ(box->text(), "Text");
        EXPECT_EQ(box->standardButtons(), c.buttons);
        if (c.buttons.testFlag(QMessageBox::No)) {
            EXPECT_EQ(box->defaultButton(), box->button(c.first));
        }
    }
}

TEST_F(QtTranslation, WithoutTranslationTheDialogsStayEnglish) {
    const DialogTexts save = dialog_texts(true);
    EXPECT_EQ(save.accept, "Save");
    EXPECT_EQ(save.cancel, "Cancel");
}

TEST_F(QtTranslation, ALanguageQtHasNoTranslationForLoadsNothing) {
    translator = install_qt_translation(*qApp, QLocale(QLocale::Swahili, QLocale::Kenya));
    // TearDown then has nothing to remove.
    EXPECT_EQ(translator, nullptr);
    EXPECT_EQ(dialog_texts(true).accept, "Save");
}

// Only a save that replaces the file it names asks before it does.
TEST(FileDialog, AsksBeforeReplacingOnlyWhenTheSaveReplaces) {
    FileDialogOptions options{QStringLiteral("txt"), QString(), QStringLiteral("Text (*.txt)")};
    EXPECT_TRUE(
        make_file_dialog(nullptr, options, true)->testOption(QFileDialog::DontConfirmOverwrite));
    // The Qt option is the negative of this field: true here must leave DontConfirmOverwrite
    // unset.
    options.confirm_overwrite = true;
    EXPECT_FALSE(
        make_file_dialog(nullptr, options, true)->testOption(QFileDialog::DontConfirmOverwrite));
}

}  // namespace
