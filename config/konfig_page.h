#pragma once
// The page "ZK3 Konfiguration": the editor of the configuration with its
// enabling rules. The controls are the only live copy of the configuration;
// the window reads them through values() and writes them through a
// KonfigPageSink.

#include "config/konfig_block.h"
#include "config/konfig_model.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollArea;

// Output code of a combo box's selected item (no item: 3).
int combo_to_code(const QComboBox* combo);
// Selects the item of an output code (any other value: "+").
void code_to_combo(QComboBox* combo, int code);
int checkbox_to_bit(const QCheckBox* box);
// Ticks the box for 1, clears it for anything else. A change of state runs the
// box's enabling rule; setting the state it already has runs nothing.
void bit_to_checkbox(QCheckBox* box, int bit);

class KonfigPage : public QWidget {
    Q_OBJECT

  public:
    explicit KonfigPage(QWidget* parent = nullptr);

    // Controls by row (0..12) or zone (0..11).
    std::array<std::array<QComboBox*, kKonfigOutputs>, kKonfigRows> xx_A{};  // xx_A1..xx_A6
    std::array<QCheckBox*, kKonfigRows> xx_CB{};                             // incl. RE_CB
    std::array<QLineEdit*, kKonfigZones> SW_xx{};
    std::array<QCheckBox*, kKonfigZones> CB_Sonne_xx{};
    std::array<QLineEdit*, kKonfigZones> VZ_OUT_xx{};
    std::array<QLineEdit*, kKonfigZones> VZ_IN_xx{};
    std::array<QLineEdit*, kKonfigZones> SW_WI_xx{};
    std::array<QCheckBox*, kKonfigZones> CB_WI_xx{};
    QLineEdit* SW_Sturm = nullptr;
    QCheckBox* CB_Sturm = nullptr;
    QLineEdit* VZ_Wind = nullptr;
    QCheckBox* CB_ETNET = nullptr;

    // From left to right; the window connects them.
    QPushButton* Button_LADE_KONFIG = nullptr;
    QPushButton* bt_get_KonfigZK3 = nullptr;
    QPushButton* Button_SP_KONFIG = nullptr;
    QPushButton* bt_vergleich = nullptr;  // compares the page with the controller
    QPushButton* bt_konfig_senden = nullptr;
    QCheckBox* CB_Pruefen = nullptr;      // reads the configuration back after a send
    QPushButton* open_history = nullptr;  // "OpenHistory", "Verlauf…"
    QPushButton* page_undo = nullptr;     // "PageUndo", "Seite zurück"

    // Every control of the configuration as it stands, enabled or not, to be
    // put back as it was.
    using Snapshot = KonfigModel::Snapshot;
    Snapshot snapshot() const;
    // The boxes go back in start-up order, their rules running; then every
    // control's text and whether it is enabled, as they were.
    void restore(const Snapshot& snapshot);
    // The controls whose value differs between two snapshots, "SW_NO: 250 → 50".
    QStringList changes(const Snapshot& before, const Snapshot& after) const;

    // The page as the checks see it; an edit counts as enabled when it would
    // be enabled with the page itself enabled.
    KonfigPageValues values() const;

    // Spreads 96 block texts over the page (see spread_konfig_fields).
    void load_fields(const std::array<QString, 96>& fields);

    // Ticks the 39 boxes in start-up order: row switches, RE_CB, sun switches,
    // wind switches, CB_Sturm, CB_ETNET. Each change runs its rule.
    void tick_start_boxes();

    // Marks every edit the user typed into whose value the checks would
    // refuse: a red frame, and the refusal in its tooltip beside the range.
    void mark_refusals();
    // After a refusal: the control it named gets the focus, and its mark.
    void point_at(const QString& control_name);
    // Whether the edit is marked as refused.
    static bool marked(const QLineEdit* edit);

    // The controls in reading order, for the tab order.
    std::vector<QWidget*> reading_order() const;

    // The grid of rows scrolls; the buttons below it stay in sight.
    QScrollArea* grid_scroll = nullptr;

    // The enabling rules, run by QCheckBox::toggled.
    void xx_CBClick(int zone);  // NO_CBClick ... WU_CBClick
    void RE_CBClick();
    void CB_Sonne_xxClick(int zone);  // CB_Sonne_NOClick ... CB_Sonne_WUClick
    void CB_WI_xxClick(int zone);     // CB_WI_NOClick ... CB_WI_WUClick
    void CB_SturmClick();

  signals:
    // The user typed into an edit, chose an output or clicked a box.
    void edited();

  private:
    std::vector<QCheckBox*> boxes_in_start_order() const;
    std::vector<QLineEdit*> value_edits() const;
    void build_layout();
    void connect_rules();
    void explain_controls();
    struct WatchedEdit {
        QLineEdit* edit;
        KonfigEdit kind;
        int index;
    };
    std::vector<WatchedEdit> watched_edits() const;
};

// Writes a spread into a page, through code_to_combo and bit_to_checkbox.
class KonfigPageSink : public KonfigSink {
  public:
    explicit KonfigPageSink(KonfigPage& page) : page_(page) {}
    void set_output(int row, int output, int code) override;
    void set_box(KonfigBox box, int index, int bit) override;
    void set_edit(KonfigEdit edit, int index, const QString& text) override;

  private:
    KonfigPage& page_;
};
