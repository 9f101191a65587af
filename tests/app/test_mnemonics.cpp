// Alt letters on the buttons of the window and of its dialogs: one each,
// distinct among the buttons shown at once, and nothing else changed.
#include "app/mnemonics.h"
#include "app/network_dialog.h"
#include "app/service_report_control.h"
#include "config/ui/konfig_diff_dialog.h"
#include "diag/ui/page_style.h"
#include "diag/ui/sensor_check_dialog.h"
#include "diag/ui/sensor_page.h"
#include "form_fixture.h"
#include "session/qt_translation.h"
#include "support/captions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeySequence>
#include <QTabWidget>
#include <QTimer>
#include <QTranslator>

#include <map>

namespace {

// The letters of the buttons w shows, by letter; a button without one, or with
// a letter another has, is a fault.
QStringList letter_faults(QWidget* w) {
    QStringList faults;
    std::map<QChar, QString> by_letter;
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(w) || b->text().isEmpty() || b->objectName().startsWith(u"qt_"))
            continue;
        const QString name = b->objectName();
        const QKeySequence key = QKeySequence::mnemonic(b->text());
        if (key.isEmpty()) {
            faults << name + QStringLiteral(": no letter");
            continue;
        }
        const QChar letter = b->text().at(b->text().indexOf(u'&') + 1).toUpper();
        if (const auto [at, fresh] = by_letter.emplace(letter, name); !fresh)
            faults << name + QStringLiteral(": Alt+") + letter + QStringLiteral(" as ") +
                          at->second;
        if (b->accessibleName().contains(u'&')) faults << name + QStringLiteral(": '&' in name");
        if (!b->accessibleName().startsWith(shown_caption(b)))
            faults << name + QStringLiteral(": named ") + b->accessibleName();
        if (b->text().count(u'&') != 1) faults << name + QStringLiteral(": ") + b->text();
    }
    return faults;
}

TEST(Mnemonics, StandBeforeTheLettersFirstPlaceAndChangeNothingElse) {
    const struct {
        const char* caption;
        char16_t letter;
        const char* text;
    } cases[] = {
        {"Clear", u'l', "C&lear"},
        {"Clear", u'C', "&Clear"},
        {"Konfig an ZK3 übertragen", u'e', "Konfig an ZK3 üb&ertragen"},
        {"Speichern…", u'P', "S&peichern…"},
        {"&Beenden", u'n', "Bee&nden"},  // a letter given again moves
        {"Live", u'x', "Live"},          // none where the letter is not
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(with_mnemonic(QString::fromUtf8(c.caption), QChar(c.letter)),
                  QString::fromUtf8(c.text));
    }
}

class MnemonicsFormTest : public FormTest {};

// Each page with the frame around it, as the user sees them at once.
TEST_F(MnemonicsFormTest, EveryButtonOfTheWindowHasItsOwnLetter) {
    start();
    form->show();
    QTabWidget* pages = peer(form).pages();
    for (int index = 0; index < pages->count(); ++index) {
        SCOPED_TRACE(pages->tabText(index).toStdString());
        pages->setCurrentIndex(index);
        QCoreApplication::processEvents();
        EXPECT_EQ(letter_faults(form.get()), QStringList());
    }
}

// A caption that changes keeps its letter; the name stays without '&'.
TEST_F(MnemonicsFormTest, ATestsButtonKeepsItsLetterWhenItsCaptionChanges) {
    start();
    SensorPage* page = peer(form).sensor_page();
    EXPECT_EQ(page->bt_ZK3_DT->text(), "&Dauertest starten");
    diag_style::show_test_state(true, page->L_aktiv, page->sensor_test_progress, page->bt_ZK3_DT,
                                QStringLiteral("Dauertest starten"),
                                QStringLiteral("Dauertest beenden"));
    EXPECT_EQ(page->bt_ZK3_DT->text(), "&Dauertest beenden");
    EXPECT_EQ(page->bt_ZK3_DT->accessibleName(), "Dauertest beenden");
}

TEST_F(MnemonicsFormTest, TheDialogsButtonsHaveTheirOwnLetters) {
    start();
    form->show();
    peer(form).sensor_page()->bt_sensorpruefung->click();
    auto* check = form->findChild<SensorCheckDialog*>();
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(letter_faults(check), QStringList());
    check->close();

    peer(form).konfig_page()->open_history->click();
    ASSERT_NE(peer(form).konfig().history_dialog(), nullptr);
    EXPECT_EQ(letter_faults(peer(form).konfig().history_dialog()), QStringList());
    peer(form).konfig().history_dialog()->close();

    // As QtDialogs shows it.
    KonfigDiffDialog compare(KonfigCheck::Purpose::Compare,
                             {{"SW_NO", "Schwellwert Sonne Nord Oben", "50", "60"}});
    give_mnemonics(&compare, comparison_mnemonics());
    compare.show();
    EXPECT_EQ(letter_faults(&compare), QStringList());

    NetworkDialog network(QStringLiteral("socket://10.0.0.5:4001"));
    network.show();
    EXPECT_EQ(letter_faults(&network), QStringList());
    auto* ok = network.findChild<QAbstractButton*>(QStringLiteral("NetworkOK"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "&OK");
    EXPECT_NE(network.findChild<QAbstractButton*>(QStringLiteral("NetworkAbbrechen")), nullptr);
}

// The report's dialog as the program opens it: German on a system that is not
// (the tests run under C.UTF-8), with a letter on each button.
TEST(ReportDialog, SpeaksGermanWithALetterOnEachButton) {
    QTranslator* translator = install_german_qt_translation(*qApp);
    ASSERT_NE(translator, nullptr) << "qtbase_de.qm is missing (qt6-translations-l10n)";
    QStringList seen;
    QStringList faults;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            seen << shown_caption(b);
        faults = letter_faults(dialog);
        dialog->reject();
    });
    EXPECT_EQ(ask_report_fields(nullptr, {}, {}), std::nullopt);
    QCoreApplication::removeTranslator(translator);
    delete translator;
    seen.sort();
    EXPECT_EQ(seen, QStringList({"Abbrechen", "OK"}));
    EXPECT_EQ(faults, QStringList());
}

}  // namespace
