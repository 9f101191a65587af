/*
 * Keeps the page's outputs, boxes and edits in three arrays and numbers all controls in one
 * sequence, which also indexes the dirty flags. A public setter opens a Batch, writes the value,
 * runs the enabling rule if a box changed state, and touches what changed. When the outermost
 * Batch ends, the marks are worked out from the whole page and changed is emitted once. Loading,
 * start-up and undo use the same setters inside one Batch, so a view gets a single signal. The
 * private writers open no Batch themselves and rely on their caller's.
 */
#include "config/konfig_model.h"

#include "config/konfig_spread.h"
namespace {

// The edits of a zone in control order, and where each group starts.
constexpr std::array<KonfigEdit, 4> kZoneEdits = {KonfigEdit::SW, KonfigEdit::VZ_OUT,
                                                  KonfigEdit::VZ_IN, KonfigEdit::SW_WI};
// Four groups of twelve zones take offsets 0 to 47, so the two single edits are 48 and 49.
constexpr int kSturmEdit = 4 * kKonfigZones;
constexpr int kWindDelayEdit = kSturmEdit + 1;

// The numbers must match the positions in kZoneEdits, because edit_of uses that array for the way
// back. edit_offset handles the two single edits first, so it never multiplies the -1.
int zone_edit_group(KonfigEdit edit) {
    switch (edit) {
        case KonfigEdit::SW:
            return 0;
        case KonfigEdit::VZ_OUT:
            return 1;
        case KonfigEdit::VZ_IN:
            return 2;
        case KonfigEdit::SW_WI:
            return 3;
        case KonfigEdit::SW_Sturm:
        case KonfigEdit::VZ_Wind:
            break;
    }
    return -1;
}

int edit_offset(KonfigEdit edit, int index) {
    if (edit == KonfigEdit::SW_Sturm) return kSturmEdit;
    if (edit == KonfigEdit::VZ_Wind) return kWindDelayEdit;
    // VZ_IN of zone 3 is 2 * 12 + 3 = 27; edit_of divides 27 by 12 and gets group 2, zone 3 again.
    return zone_edit_group(edit) * kKonfigZones + index;
}

// Rows take 0 to 12, Sonne 13 to 24, Wind 25 to 36, Sturm 37 and Etnet 38. The start-up order and
// the snapshots depend on this sequence.
int box_offset(KonfigBox box, int index) {
    switch (box) {
        case KonfigBox::Row:
            return index;
        case KonfigBox::Sonne:
            return kKonfigRows + index;
        case KonfigBox::Wind:
            return kKonfigRows + kKonfigZones + index;
        case KonfigBox::Sturm:
            return kKonfigRows + 2 * kKonfigZones;
        case KonfigBox::Etnet:
            break;
    }
    return kKonfigRows + 2 * kKonfigZones + 1;
}

using BoxRef = KonfigModel::BoxRef;

// Undoes box_offset by taking off one group at a time: 30 less 13 is 17, less 12 is 5, so Wind of
// zone 5.
BoxRef box_at_offset(int offset) {
    if (offset < kKonfigRows) return {KonfigBox::Row, offset};
    offset -= kKonfigRows;
    if (offset < kKonfigZones) return {KonfigBox::Sonne, offset};
    offset -= kKonfigZones;
    if (offset < kKonfigZones) return {KonfigBox::Wind, offset};
    offset -= kKonfigZones;
    return offset == 0 ? BoxRef{KonfigBox::Sturm, 0} : BoxRef{KonfigBox::Etnet, 0};
}

// The item of a text, as QComboBox::findText matches it.
int item_of_text(const QString& text) {
    for (int i = 0; i < kOutputItemCount; ++i)
        if (output_item_text(i) == text) return i;
    return -1;
}

// Writes a spread into the model.
class ModelSink : public KonfigSink {
  public:
    // Writes through the public setters, so a loaded box runs its enabling rule just as a click
    // does; their batches nest in the one load_fields holds.
    explicit ModelSink(KonfigModel& model) : model_(model) {}
    void set_output(int row, int output, int code) override {
        model_.set_output_code(row, output, code);
    }
    void set_box(KonfigBox box, int index, int bit) override {
        model_.set_box(box, index, bit == 1);
    }
    void set_edit(KonfigEdit edit, int index, const QString& text) override {
        model_.set_edit(edit, index, text);
    }

  private:
    KonfigModel& model_;
};

}  // namespace

// Row 2, output 3 is control 15. The output must stay within 0 to 5, since 6 would name the first
// output of the next row.
int KonfigModel::output_control(int row, int output) {
    return row * kKonfigOutputs + output;
}

int KonfigModel::box_control(KonfigBox box, int index) {
    return kFirstBox + box_offset(box, index);
}

int KonfigModel::edit_control(KonfigEdit edit, int index) {
    return kFirstEdit + edit_offset(edit, index);
}

KonfigModel::BoxRef KonfigModel::box_of(int control) {
    return box_at_offset(control - kFirstBox);
}

KonfigModel::EditRef KonfigModel::edit_of(int control) {
    const int offset = control - kFirstEdit;
    // The single edits must be tested before the division: 48 / 12 is 4, past the end of
    // kZoneEdits.
    if (offset == kSturmEdit) return {KonfigEdit::SW_Sturm, 0};
    if (offset == kWindDelayEdit) return {KonfigEdit::VZ_Wind, 0};
    return {kZoneEdits.at(static_cast<std::size_t>(offset / kKonfigZones)), offset % kKonfigZones};
}

// The three ranges are tested in ascending order: 0 to 77 are outputs, 78 to 116 boxes, and 117 to
// 166 edits.
QString KonfigModel::control_name(int control) {
    if (control < kFirstBox)
        return konfig_output_name(control / kKonfigOutputs, control % kKonfigOutputs);
    if (control < kFirstEdit) {
        const BoxRef b = box_of(control);
        return konfig_box_name(b.box, b.index);
    }
    const EditRef e = edit_of(control);
    return konfig_edit_name(e.edit, e.index);
}

std::optional<KonfigModel::EditRef> KonfigModel::edit_named(const QString& name) {
    // Compares with the generated names, so the naming rules live only in konfig_edit_name;
    // outputs and boxes are never found here.
    for (int c = kFirstEdit; c < kControls; ++c)
        if (control_name(c) == name) return edit_of(c);
    return std::nullopt;
}

KonfigModel::KonfigModel(QObject* parent) : QObject(parent) {
    // Written directly, without a Batch, so construction emits no signal.
    edit_at(KonfigEdit::VZ_Wind, 0).text = QStringLiteral("5");
    update_marks();
    // update_marks has just touched the edits to give them their range tips; without this reset
    // the first real change would report them too.
    dirty_.fill(false);
}

KonfigModel::Batch::~Batch() {
    // An inner Batch only counts down; the one that brings the depth back to 0 does the reporting.
    if (--model_.depth_ == 0) model_.finish_batch();
}

void KonfigModel::finish_batch() {
    // Must come before the flags are collected, because a changed mark or tip touches its edit as
    // well.
    update_marks();
    std::vector<int> controls;
    // Each flag is cleared as it is read, before the signal goes out. A slot that changes the
    // model in reply therefore starts with clean flags and causes a signal of its own.
    for (int c = 0; c < kControls; ++c)
        if (std::exchange(dirty_[static_cast<std::size_t>(c)], false)) controls.push_back(c);
    if (!controls.empty()) emit changed(controls);
}

// --- Reading ---

KonfigModel::Output& KonfigModel::output(int row, int output_index) {
    return outputs_.at(static_cast<std::size_t>(output_control(row, output_index)));
}

KonfigModel::Box& KonfigModel::box_at(KonfigBox box, int index) {
    return boxes_.at(static_cast<std::size_t>(box_offset(box, index)));
}

const KonfigModel::Box& KonfigModel::box_at(KonfigBox box, int index) const {
    return boxes_.at(static_cast<std::size_t>(box_offset(box, index)));
}

KonfigModel::Edit& KonfigModel::edit_at(KonfigEdit edit, int index) {
    return edits_.at(static_cast<std::size_t>(edit_offset(edit, index)));
}

const KonfigModel::Edit& KonfigModel::edit_at(KonfigEdit edit, int index) const {
    return edits_.at(static_cast<std::size_t>(edit_offset(edit, index)));
}

int KonfigModel::output_item(int row, int output) const {
    return outputs_.at(static_cast<std::size_t>(output_control(row, output))).item;
}

QString KonfigModel::output_text(int row, int output) const {
    return outputs_.at(static_cast<std::size_t>(output_control(row, output))).text;
}

bool KonfigModel::output_enabled(int row, int output) const {
    return outputs_.at(static_cast<std::size_t>(output_control(row, output))).enabled;
}

bool KonfigModel::box(KonfigBox box, int index) const {
    return box_at(box, index).on;
}

bool KonfigModel::box_enabled(KonfigBox box, int index) const {
    return box_at(box, index).enabled;
}

QString KonfigModel::edit_text(KonfigEdit edit, int index) const {
    return edit_at(edit, index).text;
}

bool KonfigModel::edit_enabled(KonfigEdit edit, int index) const {
    return edit_at(edit, index).enabled;
}

bool KonfigModel::edit_typed(KonfigEdit edit, int index) const {
    return edit_at(edit, index).typed;
}

std::optional<QString> KonfigModel::edit_refusal(KonfigEdit edit, int index) const {
    return edit_at(edit, index).refusal;
}

QString KonfigModel::edit_tip(KonfigEdit edit, int index) const {
    return edit_at(edit, index).tip;
}

KonfigPageValues KonfigModel::values() const {
    // Pairs the text with the enabled state, so the checks can tell a disabled edit from one in
    // use.
    const auto value = [this](KonfigEdit edit, int index) {
        const Edit& e = edit_at(edit, index);
        return KonfigEditValue{e.text, e.enabled};
    };
    KonfigPageValues v;
    for (int r = 0; r < kKonfigRows; ++r) {
        for (int i = 0; i < kKonfigOutputs; ++i) v.outputs[r][i] = output_item(r, i);
        v.row_active[r] = box(KonfigBox::Row, r);
    }
    for (int z = 0; z < kKonfigZones; ++z) {
        KonfigZoneValues& zone = v.zones[z];
        zone.SW = value(KonfigEdit::SW, z);
        zone.CB_Sonne = box(KonfigBox::Sonne, z);
        zone.VZ_OUT = value(KonfigEdit::VZ_OUT, z);
        zone.VZ_IN = value(KonfigEdit::VZ_IN, z);
        zone.SW_WI = value(KonfigEdit::SW_WI, z);
        zone.CB_WI = box(KonfigBox::Wind, z);
    }
    v.SW_Sturm = value(KonfigEdit::SW_Sturm, 0);
    v.CB_Sturm = box(KonfigBox::Sturm, 0);
    // Passed as plain text: no box rule enables or disables this edit.
    v.VZ_Wind = edit_text(KonfigEdit::VZ_Wind, 0);
    v.CB_ETNET = box(KonfigBox::Etnet, 0);
    return v;
}

// --- Writing ---

void KonfigModel::set_item(int row, int output_index, int item, const QString& text) {
    Output& o = output(row, output_index);
    // The text is compared too, since two different texts that match no item both have item -1.
    if (o.item == item && o.text == text) return;
    o.item = item;
    o.text = text;
    touch(output_control(row, output_index));
}

void KonfigModel::choose_output(int row, int output, int item) {
    const Batch batch(*this);
    // An index outside 0 to 3 is stored as item -1 with an empty text, which keeps item and text
    // consistent.
    const bool known = item >= 0 && item < kOutputItemCount;
    set_item(row, output, known ? item : -1, known ? output_item_text(item) : QString());
}

void KonfigModel::type_output(int row, int output, const QString& text) {
    const Batch batch(*this);
    set_item(row, output, item_of_text(text), text);
}

void KonfigModel::set_output_code(int row, int output, int code) {
    choose_output(row, output, code_to_item(code));
}

void KonfigModel::enable_output(int row, int output_index, bool on) {
    Output& o = output(row, output_index);
    // exchange returns the former state, so a control is touched only when its state really
    // changes. The two functions below work the same way.
    if (std::exchange(o.enabled, on) != on) touch(output_control(row, output_index));
}

void KonfigModel::enable_box(KonfigBox box, int index, bool on) {
    if (std::exchange(box_at(box, index).enabled, on) != on) touch(box_control(box, index));
}

void KonfigModel::enable_edit(KonfigEdit edit, int index, bool on) {
    if (std::exchange(edit_at(edit, index).enabled, on) != on) touch(edit_control(edit, index));
}

// Leaves the typed flag alone; type_edit, load_fields and restore each deal with it themselves.
void KonfigModel::write_edit(KonfigEdit edit, int index, const QString& text) {
    Edit& e = edit_at(edit, index);
    if (e.text == text) return;
    e.text = text;
    touch(edit_control(edit, index));
}

void KonfigModel::set_box(KonfigBox box, int index, bool on) {
    const Batch batch(*this);
    if (std::exchange(box_at(box, index).on, on) == on) return;
    touch(box_control(box, index));
    // The new state must be stored first, because the rule reads the box from the model.
    run_rule(box, index);
}

void KonfigModel::set_edit(KonfigEdit edit, int index, const QString& text) {
    const Batch batch(*this);
    write_edit(edit, index, text);
}

void KonfigModel::type_edit(KonfigEdit edit, int index, const QString& text) {
    const Batch batch(*this);
    // Text and typed flag change within one Batch, so the mark is worked out with both in place.
    // Typing the same text again still counts as typed.
    write_edit(edit, index, text);
    mark_typed(edit, index);
}

void KonfigModel::mark_typed(KonfigEdit edit, int index) {
    const Batch batch(*this);
    if (!std::exchange(edit_at(edit, index).typed, true)) touch(edit_control(edit, index));
}

// --- The enabling rules ---

void KonfigModel::run_rule(KonfigBox box, int index) {
    const bool on = box_at(box, index).on;
    switch (box) {
        case KonfigBox::Row:
            // Only the twelve zones have sun and wind controls; the rain row, index 12, switches
            // nothing but its outputs.
            if (index < kKonfigZones) {
                row_rule(index);
                return;
            }
            for (int i = 0; i < kKonfigOutputs; ++i) enable_output(kRowRe, i, on);
            return;
        case KonfigBox::Sonne:
            // Looks at the sun box alone, not at the row's. The order of set_box calls therefore
            // matters: row off after sun on leaves the edits disabled, the reverse order leaves
            // them enabled.
            sun_rule(index, on);
            return;
        case KonfigBox::Wind:
            enable_edit(KonfigEdit::SW_WI, index, on);
            return;
        case KonfigBox::Sturm:
            enable_edit(KonfigEdit::SW_Sturm, 0, on);
            return;
        case KonfigBox::Etnet:
            return;
    }
}

void KonfigModel::sun_rule(int zone, bool on) {
    enable_edit(KonfigEdit::SW, zone, on);
    enable_edit(KonfigEdit::VZ_OUT, zone, on);
    enable_edit(KonfigEdit::VZ_IN, zone, on);
}

// Off disables the whole row; on enables its outputs and boxes, and the
// edits whose own box is ticked.
void KonfigModel::row_rule(int zone) {
    const bool on = box(KonfigBox::Row, zone);
    for (int i = 0; i < kKonfigOutputs; ++i) enable_output(zone, i, on);
    enable_box(KonfigBox::Sonne, zone, on);
    enable_box(KonfigBox::Wind, zone, on);
    // The sun and wind boxes keep their ticks while the row is off, which is how switching it on
    // again knows which edits to enable.
    if (!on) {
        sun_rule(zone, false);
        enable_edit(KonfigEdit::SW_WI, zone, false);
        return;
    }
    // An unticked box leaves its edits in the state they have; nothing is disabled on this path.
    if (box(KonfigBox::Sonne, zone)) sun_rule(zone, true);
    if (box(KonfigBox::Wind, zone)) enable_edit(KonfigEdit::SW_WI, zone, true);
}

// Only what the user typed is marked: a page fresh from a file or the
// controller, or the start values, are not flagged.
void KonfigModel::update_marks() {
    // Taken once for the whole loop. That holds because the loop writes only refusals and tips,
    // which are not part of the page values.
    const KonfigPageValues page = values();
    for (int c = kFirstEdit; c < kControls; ++c) {
        const EditRef ref = edit_of(c);
        Edit& e = edits_.at(static_cast<std::size_t>(c - kFirstEdit));
        std::optional<QString> refusal =
            e.typed ? konfig_edit_refusal(page, ref.edit, ref.index) : std::nullopt;
        const QString range = konfig_edit_range_text(ref.edit);
        QString tip = refusal ? *refusal + u'\n' + range : range;
        // Skipping equal marks keeps untouched edits out of the signal; the comparison has to come
        // before the moves below empty the new values.
        if (e.refusal == refusal && e.tip == tip) continue;
        e.refusal = std::move(refusal);
        e.tip = std::move(tip);
        touch(c);
    }
}

// --- Loading, start-up, undo ---

void KonfigModel::load_fields(const std::array<QString, 96>& fields) {
    const Batch batch(*this);
    ModelSink sink(*this);
    spread_konfig_fields(fields, sink);
    // Cleared before the Batch ends, so the marks worked out there drop the refusals of earlier
    // typing. An edit that loses the flag is touched even if its text stayed the same.
    for (int c = kFirstEdit; c < kControls; ++c)
        if (std::exchange(edits_.at(static_cast<std::size_t>(c - kFirstEdit)).typed, false))
            touch(c);
}

void KonfigModel::tick_start_boxes() {
    const Batch batch(*this);
    // Row switches come first: a row's rule finds its sun box still clear on a fresh page, and the
    // sun box's own tick enables the edits later.
    for (int b = 0; b < kBoxControls; ++b) {
        const BoxRef ref = box_at_offset(b);
        set_box(ref.box, ref.index, true);
    }
}

// The vectors follow the control order, and restore and changes find each control by its position
// alone.
KonfigModel::Snapshot KonfigModel::snapshot() const {
    Snapshot s;
    for (const Output& o : outputs_) {
        s.combos.emplace_back(o.item, o.text);
        s.combos_enabled.push_back(o.enabled);
    }
    for (const Box& b : boxes_) s.boxes.push_back(b.on);
    for (const Edit& e : edits_) {
        s.edits.push_back(e.text);
        s.edits_enabled.push_back(e.enabled);
        s.edits_typed.push_back(e.typed);
    }
    return s;
}

void KonfigModel::restore(const Snapshot& s) {
    const Batch batch(*this);
    for (int c = 0; c < kOutputControls; ++c) {
        const auto& [item, text] = s.combos.at(static_cast<std::size_t>(c));
        const int row = c / kKonfigOutputs;
        const int out = c % kKonfigOutputs;
        // A text that matches no item must go back through type_output; choose_output would
        // replace it with an empty one.
        if (item < 0)
            type_output(row, out, text);
        else
            choose_output(row, out, item);
    }
    // The rules run here and overwrite enabled states, so the recorded states of outputs and edits
    // are put back only after this loop.
    for (int b = 0; b < kBoxControls; ++b) {
        const BoxRef ref = box_at_offset(b);
        set_box(ref.box, ref.index, s.boxes.at(static_cast<std::size_t>(b)));
    }
    for (int c = 0; c < kOutputControls; ++c)
        enable_output(c / kKonfigOutputs, c % kKonfigOutputs,
                      s.combos_enabled.at(static_cast<std::size_t>(c)));
    for (int c = kFirstEdit; c < kControls; ++c) {
        const std::size_t e = static_cast<std::size_t>(c - kFirstEdit);
        const EditRef ref = edit_of(c);
        write_edit(ref.edit, ref.index, s.edits.at(e));
        enable_edit(ref.edit, ref.index, s.edits_enabled.at(e));
        // Put back inside the Batch, so the refusals at its end fit the restored text and flag
        // together.
        if (std::exchange(edits_.at(e).typed, s.edits_typed.at(e)) != s.edits_typed.at(e)) touch(c);
    }
}

QStringList KonfigModel::changes(const Snapshot& before, const Snapshot& after) {
    QStringList out;
    // Passing all three texts to one arg call keeps a "%1" typed by the user from being replaced
    // in turn.
    const auto arrow = [&out](int control, const QString& a, const QString& b) {
        if (a != b) out << QStringLiteral("%1: %2 → %3").arg(control_name(control), a, b);
    };
    // Outputs are compared by text, so an entry that matches no item shows as typed. Enabled
    // states and typed flags are not reported. Both snapshots must have the same sizes, as after
    // is indexed by the positions of before.
    for (std::size_t i = 0; i < before.combos.size(); ++i)
        arrow(static_cast<int>(i), before.combos[i].second, after.combos[i].second);
    const auto tick = [](bool on) { return on ? QStringLiteral("an") : QStringLiteral("aus"); };
    // Positions become control numbers by adding the start of the range: box 0 is control 78 and
    // gives "NO_CB: aus → an" when it was ticked in between.
    for (std::size_t b = 0; b < before.boxes.size(); ++b)
        arrow(kFirstBox + static_cast<int>(b), tick(before.boxes[b]), tick(after.boxes[b]));
    for (std::size_t e = 0; e < before.edits.size(); ++e)
        arrow(kFirstEdit + static_cast<int>(e), before.edits[e], after.edits[e]);
    return out;
}
