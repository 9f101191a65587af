#pragma once
// The page "ZK3 Konfiguration" without widgets: every value as the user typed
// it, which control is enabled, the marks of refused edits, and the enabling
// rules. A view shows it and hands it what the user does; zk3ctl loads files
// onto it as the window does.

#include "config/konfig_build.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>
#include <vector>

class KonfigModel : public QObject {
    Q_OBJECT

  public:
    // Every control by one number: the outputs row by row (A1..A6), the boxes
    // in start-up order, the edits (SW, VZ_OUT, VZ_IN, SW_WI of every zone,
    // SW_Sturm, VZ_Wind).
    static constexpr int kOutputControls = kKonfigRows * kKonfigOutputs;
    static constexpr int kBoxControls = kKonfigRows + 2 * kKonfigZones + 2;
    static constexpr int kEditControls = 4 * kKonfigZones + 2;
    static constexpr int kFirstBox = kOutputControls;
    static constexpr int kFirstEdit = kFirstBox + kBoxControls;
    static constexpr int kControls = kFirstEdit + kEditControls;

    static int output_control(int row, int output);
    static int box_control(KonfigBox box, int index);
    static int edit_control(KonfigEdit edit, int index);
    struct BoxRef {
        KonfigBox box;
        int index;
    };
    static BoxRef box_of(int control);  // control kFirstBox..kFirstEdit-1
    struct EditRef {
        KonfigEdit edit;
        int index;
    };
    static EditRef edit_of(int control);  // control kFirstEdit..kControls-1
    // objectName of a control.
    static QString control_name(int control);
    // The edit of that objectName, if it is one.
    static std::optional<EditRef> edit_named(const QString& name);

    // As the page is created: every output "-", every box clear, every
    // control enabled, the edits "0" and VZ_Wind "5".
    explicit KonfigModel(QObject* parent = nullptr);

    int output_item(int row, int output) const;  // -1: the text matches no item
    QString output_text(int row, int output) const;
    bool output_enabled(int row, int output) const;
    bool box(KonfigBox box, int index) const;
    bool box_enabled(KonfigBox box, int index) const;
    QString edit_text(KonfigEdit edit, int index) const;
    bool edit_enabled(KonfigEdit edit, int index) const;
    // The user typed into it since the last load.
    bool edit_typed(KonfigEdit edit, int index) const;
    // What the checks would refuse in an edit the user typed into.
    std::optional<QString> edit_refusal(KonfigEdit edit, int index) const;
    // The refusal, if any, above the range the checks accept.
    QString edit_tip(KonfigEdit edit, int index) const;

    void choose_output(int row, int output, int item);
    // The item whose text it is (case counts), or none.
    void type_output(int row, int output, const QString& text);
    // The item of an output code (code_to_item).
    void set_output_code(int row, int output, int code);
    // A change of state runs the box's enabling rule, by the user or the
    // program, whether the box is enabled or not; the same state runs nothing.
    void set_box(KonfigBox box, int index, bool on);
    void set_edit(KonfigEdit edit, int index, const QString& text);
    // As set_edit, and the edit counts as typed by the user.
    void type_edit(KonfigEdit edit, int index, const QString& text);
    void mark_typed(KonfigEdit edit, int index);

    // The page as the checks see it.
    KonfigPageValues values() const;

    // Spreads 96 block texts (see spread_konfig_fields); no edit counts as
    // typed afterwards. A text that is no whole number changes nothing.
    void load_fields(const std::array<QString, 96>& fields);
    // Ticks the 39 boxes in start-up order: row switches, RE_CB, sun
    // switches, wind switches, CB_Sturm, CB_ETNET.
    void tick_start_boxes();

    // Every control as it stands, enabled or not, to be put back as it was.
    struct Snapshot {
        std::vector<std::pair<int, QString>> combos;  // index, text
        std::vector<bool> combos_enabled;
        std::vector<bool> boxes;
        std::vector<QString> edits;
        std::vector<bool> edits_enabled;
        std::vector<bool> edits_typed;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot() const;
    // The boxes go back in start-up order, their rules running; then every
    // control's text and whether it is enabled, as they were.
    void restore(const Snapshot& snapshot);
    // The controls whose value differs between two snapshots, "SW_NO: 250 → 50".
    static QStringList changes(const Snapshot& before, const Snapshot& after);

  signals:
    // After each change: the controls whose value, enabled state or mark
    // changed, in ascending order.
    void changed(const std::vector<int>& controls);

  private:
    struct Output {
        int item = kOutputStartItem;
        QString text = output_item_text(kOutputStartItem);
        bool enabled = true;
    };
    struct Box {
        bool on = false;
        bool enabled = true;
    };
    struct Edit {
        QString text = QStringLiteral("0");
        bool enabled = true;
        bool typed = false;
        std::optional<QString> refusal;
        QString tip;
    };

    // Changes inside a batch are told once, at its end, after the marks.
    class Batch {
      public:
        explicit Batch(KonfigModel& model) : model_(model) { ++model_.depth_; }
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

      private:
        KonfigModel& model_;
    };
    friend class Batch;

    Output& output(int row, int output_index);
    Box& box_at(KonfigBox box, int index);
    const Box& box_at(KonfigBox box, int index) const;
    Edit& edit_at(KonfigEdit edit, int index);
    const Edit& edit_at(KonfigEdit edit, int index) const;
    void touch(int control) { dirty_[static_cast<std::size_t>(control)] = true; }
    void set_item(int row, int output_index, int item, const QString& text);
    void enable_output(int row, int output_index, bool on);
    void enable_box(KonfigBox box, int index, bool on);
    void enable_edit(KonfigEdit edit, int index, bool on);
    void write_edit(KonfigEdit edit, int index, const QString& text);
    void run_rule(KonfigBox box, int index);
    void row_rule(int zone);
    void sun_rule(int zone, bool on);
    void update_marks();
    void finish_batch();

    std::array<Output, kOutputControls> outputs_{};
    std::array<Box, kBoxControls> boxes_{};
    std::array<Edit, kEditControls> edits_{};
    std::array<bool, kControls> dirty_{};
    int depth_ = 0;
};
