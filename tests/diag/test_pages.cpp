/*
 * Builds each page without showing it and checks its widgets, reached by object name through
 * child() or through the page's own members. A test first looks at the state a fresh page has or
 * feeds it through its show_ methods, then compares texts, colours, ranges and enabled states.
 * Every test makes its page on the stack, so no widget state passes from one to the next; what
 * they share is the QApplication set up by the fixture.
 */
#include "diag/ui/reception_page.h"
#include "diag/ui/sensor_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QValidator>

namespace {

// Qt aborts when a widget is made without a QApplication, so a test that builds a page has to use
// this fixture.
class PageTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // QApplication takes argc by reference and needs it and argv for as long as it lives, so
        // they are static; locals would dangle once this function returns.
        static int argc = 1;
        static char arg0[] = "diag_tests";
        static char* argv[] = {arg0, nullptr};
        // Only one application object may exist per process, so one made earlier is reused. It is
        // never deleted here and lives until the process ends.
        if (QApplication::instance() == nullptr) new QApplication(argc, argv);
    }
};

// Searches the whole widget tree below the page. A widget of that name but another type also gives
// null. EXPECT records the failure and goes on, since ASSERT needs a function returning void; the
// loops below therefore assert again before they use the pointer.
template <typename T>
T* child(QWidget& page, const QString& name) {
    T* w = page.findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
}

QColor text_colour(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

// The same 19 names come back with their values in SensorPageShowsStatus, so a new field belongs
// in both lists.
const QStringList kSensorEdits = {
    "Edit_WR",          "Edit_Windspeed",   "Edit_SO_NO",        "Edit_SO_NM",
    "Edit_SO_NU",       "Edit_SO_OO",       "Edit_SO_OM",        "Edit_SO_OU",
    "Edit_SO_SO",       "Edit_SO_SM",       "Edit_SO_SU",        "Edit_SO_WO",
    "Edit_SO_WM",       "Edit_SO_WU",       "Edit_Regenmeldung", "Edit_Service_Nord",
    "Edit_Service_Ost", "Edit_Service_Süd", "Edit_Service_West"};

}  // namespace

TEST_F(PageTest, SensorPageControls) {
    SensorPage page;
    for (const QString& name : kSensorEdits) {
        QLineEdit* e = child<QLineEdit>(page, name);
        ASSERT_NE(e, nullptr);
        // Read-only, not disabled: its value stays readable.
        EXPECT_TRUE(e->isEnabled()) << name.toStdString();
        EXPECT_TRUE(e->isReadOnly()) << name.toStdString();
        EXPECT_TRUE(e->text().isEmpty());
        EXPECT_FALSE(e->accessibleName().isEmpty());
    }
    EXPECT_TRUE(child<QLineEdit>(page, "Edit_prg_version")->isReadOnly());
    EXPECT_TRUE(child<QLineEdit>(page, "Edit1")->isReadOnly());
    const std::pair<const char*, const char*> buttons[] = {
        {"bt_get_prg_version", "get_prg_version"},
        {"Button3", "get_fehlerspeicher"},
        {"Bt_get_sensordaten", "Sensordaten abfragen"},
        {"bt_ZK3_DT", "Dauertest starten"}};
    for (const auto& [name, caption] : buttons) {
        QPushButton* b = child<QPushButton>(page, QString::fromLatin1(name));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), QString::fromLatin1(caption));
        EXPECT_EQ(b->accessibleName(), QString::fromLatin1(caption));
    }
    // The member is spelled Sued but the object name has the umlaut, so a lookup by name must use
    // "Süd".
    EXPECT_EQ(page.Edit_Service_Sued->objectName(), QStringLiteral("Edit_Service_Süd"));
    EXPECT_EQ(page.Edit_Service_Sued->accessibleName(), QStringLiteral("Service Süd"));
    EXPECT_EQ(page.Edit_SO_OM->accessibleName(), QStringLiteral("Sonnensensor OM [klx]"));
    EXPECT_EQ(page.Edit_Windspeed->accessibleName(), QStringLiteral("Windgeschwindigkeit [km/h]"));

    QLabel* label = child<QLabel>(page, "Label_Edit_SO_WU");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Sonnensensor WU [klx]"));
    EXPECT_EQ(label->buddy(), page.Edit_SO_WU);

    EXPECT_EQ(page.Edit_AInt->text(), QStringLiteral("30"));
    EXPECT_TRUE(page.Edit_AInt->isEnabled());
    // validate() takes both arguments by non-const reference, hence the named variables.
    int pos = 0;
    QString typed = QStringLiteral("3a");
    // Invalid makes the line edit refuse the keystroke, so a letter after a digit never gets in.
    EXPECT_EQ(page.Edit_AInt->validator()->validate(typed, pos), QValidator::Invalid);
    typed = QString();
    // Empty text may be Intermediate or Acceptable but not Invalid, or the user could not clear
    // the 30 to type another number.
    EXPECT_NE(page.Edit_AInt->validator()->validate(typed, pos), QValidator::Invalid);

    EXPECT_EQ(page.L_aktiv->text(), QStringLiteral("nicht aktiv"));
    EXPECT_TRUE(page.L_aktiv->font().bold());
    EXPECT_EQ(text_colour(page.L_aktiv), QColor(255, 0, 0));
    EXPECT_EQ(page.sensor_test_progress->minimum(), 0);
    EXPECT_EQ(page.sensor_test_progress->maximum(), 100);
    EXPECT_EQ(page.sensor_test_progress->value(), 0);
}

TEST_F(PageTest, SensorPageShowsStatus) {
    SensorPage page;
    T_tele_get_sensorstatus r;
    // The middle values differ so that a mix-up shows: 12 is the wind speed, and 40, 3, 0 and 17
    // each fill three fields, Edit_SO_N* to Edit_SO_W*. The 0 must appear as "0", not as an empty
    // field.
    r.Data = {5, 12, 40, 3, 0, 17, 144};
    page.show_sensor(make_sensor_view(r));
    const std::pair<const char*, const char*> expected[] = {
        {"Edit_WR", "Süd"},           {"Edit_Windspeed", "12"},
        {"Edit_SO_NO", "40"},         {"Edit_SO_NM", "40"},
        {"Edit_SO_NU", "40"},         {"Edit_SO_OO", "3"},
        {"Edit_SO_OM", "3"},          {"Edit_SO_OU", "3"},
        {"Edit_SO_SO", "0"},          {"Edit_SO_SM", "0"},
        {"Edit_SO_SU", "0"},          {"Edit_SO_WO", "17"},
        {"Edit_SO_WM", "17"},         {"Edit_SO_WU", "17"},
        {"Edit_Regenmeldung", "Ja"},  {"Edit_Service_Nord", "Nein"},
        {"Edit_Service_Ost", "Nein"}, {"Edit_Service_Süd", "Ja"},
        {"Edit_Service_West", "Nein"}};
    for (const auto& [name, text] : expected) {
        // fromUtf8, not fromLatin1 as for the buttons: the table holds "Süd", whose two-byte ü
        // would become two characters.
        QLineEdit* e = child<QLineEdit>(page, QString::fromUtf8(name));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->text(), QString::fromUtf8(text)) << name;
    }
}

TEST_F(PageTest, SensorPageDauertestState) {
    SensorPage page;
    page.show_dauertest(true);
    EXPECT_EQ(page.L_aktiv->text(), QStringLiteral("aktiv"));
    EXPECT_EQ(text_colour(page.L_aktiv), QColor(0, 255, 0));
    // With minimum and maximum both 0, a QProgressBar shows a busy indicator instead of a
    // percentage.
    EXPECT_EQ(page.sensor_test_progress->maximum(), 0);
    EXPECT_EQ(page.bt_ZK3_DT->text(), QStringLiteral("Dauertest beenden"));
    EXPECT_FALSE(page.Edit_AInt->isEnabled());

    // Stopping has to bring back all that starting changed, including the 0 to 100 range and the
    // editable Edit_AInt.
    page.show_dauertest(false);
    EXPECT_EQ(page.L_aktiv->text(), QStringLiteral("nicht aktiv"));
    EXPECT_EQ(text_colour(page.L_aktiv), QColor(255, 0, 0));
    EXPECT_EQ(page.sensor_test_progress->maximum(), 100);
    EXPECT_EQ(page.sensor_test_progress->value(), 0);
    EXPECT_EQ(page.bt_ZK3_DT->text(), QStringLiteral("Dauertest starten"));
    EXPECT_TRUE(page.Edit_AInt->isEnabled());
}

TEST_F(PageTest, EmpfangPageControlsAndState) {
    ReceptionPage page;
    for (const char* name : {"Edit_empfangX", "Edit_befehl", "Edit_Sensor"}) {
        QLineEdit* e = child<QLineEdit>(page, QString::fromLatin1(name));
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(e->isReadOnly());
        EXPECT_TRUE(e->text().isEmpty());
        EXPECT_FALSE(e->accessibleName().isEmpty());
    }
    // pixelSize() is -1 for a font sized in points, so this fixes the unit as well as the size.
    EXPECT_EQ(page.Edit_empfangX->font().pixelSize(), 27);
    EXPECT_EQ(page.Panel_Aussendungen->title(), QStringLiteral("Dauertest Aussendungen ZK3"));
    EXPECT_TRUE(page.Panel_Aussendungen->isAncestorOf(page.reception_test_button));
    EXPECT_EQ(child<QLabel>(page, "Label_X_Code")->buddy(), page.Edit_empfangX);
    EXPECT_EQ(child<QLabel>(page, "Label_A1_A9")->text(), QStringLiteral("A1-A9"));
    EXPECT_EQ(page.reception_state_label->text(), QStringLiteral("nicht aktiv"));
    EXPECT_TRUE(page.reception_state_label->font().bold());
    EXPECT_EQ(text_colour(page.reception_state_label), QColor(255, 0, 0));
    EXPECT_EQ(page.reception_test_button->text(), QStringLiteral("Empfangsdauertest starten"));

    page.show_running(true);
    EXPECT_EQ(page.reception_state_label->text(), QStringLiteral("aktiv"));
    EXPECT_EQ(text_colour(page.reception_state_label), QColor(0, 255, 0));
    EXPECT_EQ(page.reception_test_progress->maximum(), 0);
    EXPECT_EQ(page.reception_test_button->text(), QStringLiteral("Empfangsdauertest beenden"));
    // The accessible name has to change with the caption, or a screen reader would still announce
    // the start.
    EXPECT_EQ(page.reception_test_button->accessibleName(),
              QStringLiteral("Empfangsdauertest beenden"));

    // Three different texts, in the order code, command, sensor, show that each lands in its own
    // field.
    page.show_xcode(
        {QStringLiteral("u----uuuo"), QStringLiteral("Wind stark"), QStringLiteral("Nord Oben")});
    EXPECT_EQ(page.Edit_empfangX->text(), QStringLiteral("u----uuuo"));
    EXPECT_EQ(page.Edit_befehl->text(), QStringLiteral("Wind stark"));
    EXPECT_EQ(page.Edit_Sensor->text(), QStringLiteral("Nord Oben"));

    page.show_running(false);
    EXPECT_EQ(page.reception_state_label->text(), QStringLiteral("nicht aktiv"));
    EXPECT_EQ(page.reception_test_progress->maximum(), 100);
    EXPECT_EQ(page.reception_test_progress->value(), 0);
    EXPECT_EQ(page.reception_test_button->text(), QStringLiteral("Empfangsdauertest starten"));
}
