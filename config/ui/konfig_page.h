#pragma once
// The page "ZK3 Konfiguration": the view of a KonfigModel. It shows the
// model's values, enabled states and marks, and hands it what the user does.

#include "config/konfig_layout.h"
#include "config/konfig_model.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <optional>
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
// Ticks the box for 1, clears it for anything else. A change of state reaches
// the model, whose rule runs; setting the state it already has runs nothing.
void bit_to_checkbox(QCheckBox* box, int bit);

class KonfigPage : public QWidget {
    Q_OBJECT

  public:
    // Shows the model and hands it what the user does; the model outlives the page.
    explicit KonfigPage(KonfigModel& model, QWidget* parent = nullptr);
    ~KonfigPage() override;

    KonfigModel& model() const { return model_; }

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

    // After a refusal: the control it named gets the focus, and its mark.
    void point_at(const QString& control_name);
    // Whether the edit is marked as refused: a red frame, and the refusal in
    // its tooltip beside the range.
    static bool marked(const QLineEdit* edit);

    // The controls in reading order, for the tab order.
    std::vector<QWidget*> reading_order() const;

    // The grid of rows scrolls; the buttons below it stay in sight.
    QScrollArea* grid_scroll = nullptr;

    // High enough for the headers and all 13 rows; the lines under them may scroll.
    QSize sizeHint() const override;
    // As narrow as the buttons on three lines.
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  signals:
    // The user typed into an edit, chose an output or clicked a box.
    void edited();

  private:
    void build_layout();
    void forward_to_model();
    void explain_controls();
    void show_controls(const std::vector<int>& ids);
    void show_control(int id);
    void show_output(int id);
    void show_edit(int id);
    // The buttons on two lines where the page is wide enough, else on three.
    void place_buttons(bool narrow);

    KonfigModel& model_;
    // The controls by the model's numbers.
    std::vector<QComboBox*> outputs_;
    std::vector<QCheckBox*> boxes_;  // in start-up order
    std::vector<QLineEdit*> edits_;
    // The page writes the model's state into its controls: their signals are not the user's.
    bool showing_ = false;
    class QGridLayout* rows_ = nullptr;
    class QGridLayout* buttons_ = nullptr;
    std::optional<bool> narrow_;  // the buttons' arrangement as placed
};
