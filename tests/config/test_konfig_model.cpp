// The configuration page without a window: its enabling rules, marks,
// loading and undo.

#include "config/konfig_model.h"
#include "config/str_to_int.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every control that is disabled, by its objectName.
QStringList disabled(const KonfigModel& m) {
    // Gathers the names control by control and sorts them at the end, so a test can compare sets
    // without caring about the order of the model's numbering. An expected list has to be sorted
    // as well.
    QStringList out;
    for (int r = 0; r < kKonfigRows; ++r)
        for (int i = 0; i < kKonfigOutputs; ++i)
            if (!m.output_enabled(r, i)) out << konfig_output_name(r, i);
    for (int r = 0; r < kKonfigRows; ++r)
        if (!m.box_enabled(KonfigBox::Row, r)) out << konfig_box_name(KonfigBox::Row, r);
    for (int z = 0; z < kKonfigZones; ++z)
        for (const KonfigBox b : {KonfigBox::Sonne, KonfigBox::Wind})
            if (!m.box_enabled(b, z)) out << konfig_box_name(b, z);
    // These two boxes exist once, not per row or zone, so their index is 0.
    for (const KonfigBox b : {KonfigBox::Sturm, KonfigBox::Etnet})
        if (!m.box_enabled(b, 0)) out << konfig_box_name(b, 0);
    // Edits occupy the control numbers from kFirstEdit up to kControls; edit_of() turns such a
    // number back into the kind of edit and its index.
    for (int c = KonfigModel::kFirstEdit; c < KonfigModel::kControls; ++c) {
        const KonfigModel::EditRef e = KonfigModel::edit_of(c);
        if (!m.edit_enabled(e.edit, e.index)) out << konfig_edit_name(e.edit, e.index);
    }
    out.sort();
    return out;
}

QStringList row_outputs(int row) {
    QStringList out;
    for (int i = 0; i < kKonfigOutputs; ++i) out << konfig_output_name(row, i);
    return out;
}

QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

// One change of a box as a test case states it; a case's steps run in order, and the order matters
// because each change can run a rule.
struct Step {
    KonfigBox box;
    int index;
    bool on;
};

std::array<QString, 96> texts_of(const konfig_block_t& block) {
    std::array<QString, 96> texts;
    for (int i = 0; i < 96; ++i) texts[i] = QString::number(block[i]);
    return texts;
}

// The boxes of a started page set one after the other, as the user's clicks
// or the program's writes do; what stays disabled at the end.
TEST(KonfigModelRules, EachBoxEnablesAndDisablesItsControls) {
    // What a switched-off zone row disables: six outputs, the two sensor boxes and their four
    // edits. The switch NM_CB is missing from the list because it must stay usable to turn the row
    // on again.
    const QStringList row_nm_off = sorted(row_outputs(1) + QStringList{
                                                               "SW_NM",
                                                               "CB_Sonne_NM",
                                                               "VZ_OUT_NM",
                                                               "VZ_IN_NM",
                                                               "SW_WI_NM",
                                                               "CB_WI_NM",
                                                           });
    // The cases pin down three rules. A sun or wind box sets its own edits to its state, whatever
    // the row does. A row switched off disables its controls without clearing the boxes. A row
    // switched on enables outputs and boxes, while the edits follow their boxes. So ticking the
    // sun of a row that is off enables SW, VZ_OUT and VZ_IN, and leaves nine of its controls
    // disabled.
    const struct {
        const char* name;
        std::vector<Step> steps;
        QStringList disabled;
    } cases[] = {
        {"started: all enabled", {}, {}},
        {"sun off: its three edits only",
         {{KonfigBox::Sonne, 1, false}},
         {"SW_NM", "VZ_IN_NM", "VZ_OUT_NM"}},
        {"sun off and on again", {{KonfigBox::Sonne, 1, false}, {KonfigBox::Sonne, 1, true}}, {}},
        {"row off: the whole row but its switch", {{KonfigBox::Row, 1, false}}, row_nm_off},
        {"row off with its sun off",
         {{KonfigBox::Sonne, 1, false}, {KonfigBox::Row, 1, false}},
         row_nm_off},
        {"row back on: the sun edits follow their own box",
         {{KonfigBox::Sonne, 1, false}, {KonfigBox::Row, 1, false}, {KonfigBox::Row, 1, true}},
         {"SW_NM", "VZ_IN_NM", "VZ_OUT_NM"}},
        {"row back on with the wind off",
         {{KonfigBox::Wind, 5, false}, {KonfigBox::Row, 5, false}, {KonfigBox::Row, 5, true}},
         {"SW_WI_OU"}},
        {"program ticks the sun of a row that is off",
         {{KonfigBox::Sonne, 0, false},
          {KonfigBox::Wind, 0, false},
          {KonfigBox::Row, 0, false},
          {KonfigBox::Sonne, 0, true}},
         sorted(row_outputs(0) + QStringList{"CB_Sonne_NO", "CB_WI_NO", "SW_WI_NO"})},
        {"program ticks the wind of a row that is off",
         {{KonfigBox::Wind, 0, false}, {KonfigBox::Row, 0, false}, {KonfigBox::Wind, 0, true}},
         sorted(row_outputs(0) +
                QStringList{"CB_Sonne_NO", "CB_WI_NO", "SW_NO", "VZ_IN_NO", "VZ_OUT_NO"})},
        {"rain row off: its outputs only",
         {{KonfigBox::Row, kRowRe, false}},
         sorted(row_outputs(kRowRe))},
        {"storm off", {{KonfigBox::Sturm, 0, false}}, {"SW_Sturm"}},
        {"ethernet off: nothing", {{KonfigBox::Etnet, 0, false}}, {}},
        {"wind off", {{KonfigBox::Wind, 11, false}}, {"SW_WI_WU"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for each case, since the steps leave their state behind.
        KonfigModel m;
        m.tick_start_boxes();
        for (const Step& s : c.steps) m.set_box(s.box, s.index, s.on);
        EXPECT_EQ(disabled(m), sorted(c.disabled));
    }
}

TEST(KonfigModelRules, TheSameStateRunsNoRuleAndTellsNothing) {
    KonfigModel m;
    m.tick_start_boxes();
    // Counts signals, not controls; writing a value that is already there must send none. That is
    // what lets a page write its state back without setting off a loop or undoing enabled states.
    int told = 0;
    QObject::connect(&m, &KonfigModel::changed, [&told](const std::vector<int>&) { ++told; });
    for (int r = 0; r < kKonfigRows; ++r) m.set_box(KonfigBox::Row, r, true);
    for (int z = 0; z < kKonfigZones; ++z) {
        m.set_box(KonfigBox::Sonne, z, true);
        m.set_box(KonfigBox::Wind, z, true);
    }
    m.set_box(KonfigBox::Sturm, 0, true);
    m.set_box(KonfigBox::Etnet, 0, true);
    m.tick_start_boxes();
    EXPECT_EQ(told, 0);
}

TEST(KonfigModelRules, AsCreatedAndAfterTheStartTicking) {
    KonfigModel m;
    // Nothing is disabled although the boxes are still clear: a rule runs when its box changes,
    // not from the state it finds.
    EXPECT_EQ(disabled(m), QStringList());
    EXPECT_EQ(m.output_item(0, 0), kOutputStartItem);
    EXPECT_EQ(m.output_text(12, 5), QStringLiteral("-"));
    EXPECT_FALSE(m.box(KonfigBox::Row, 0));
    EXPECT_EQ(m.edit_text(KonfigEdit::SW, 4), QStringLiteral("0"));
    EXPECT_EQ(m.edit_text(KonfigEdit::VZ_Wind, 0), QStringLiteral("5"));
    EXPECT_EQ(m.edit_tip(KonfigEdit::SW, 0),
              QStringLiteral("SW [klx] Sonnensensor: 1 bis 130 erlaubt"));

    std::vector<int> told;
    QObject::connect(&m, &KonfigModel::changed,
                     [&told](const std::vector<int>& controls) { told = controls; });
    // The edits are missing from the signal because they were enabled already; it lists the
    // controls that changed, here the 39 boxes alone.
    m.tick_start_boxes();
    std::vector<int> boxes;
    for (int b = 0; b < KonfigModel::kBoxControls; ++b) boxes.push_back(KonfigModel::kFirstBox + b);
    EXPECT_EQ(told, boxes);  // once, in start-up order
    QStringList names;
    for (const int c : told) names << KonfigModel::control_name(c);
    EXPECT_EQ(names.first(), QStringLiteral("NO_CB"));
    // The positions follow from the counts: 13 rows fill 0 to 12, 12 sun boxes 13 to 24, 12 wind
    // boxes 25 to 36, and the two single boxes come last.
    EXPECT_EQ(names.at(12), QStringLiteral("RE_CB"));
    EXPECT_EQ(names.at(13), QStringLiteral("CB_Sonne_NO"));
    EXPECT_EQ(names.at(25), QStringLiteral("CB_WI_NO"));
    EXPECT_EQ(names.mid(37), (QStringList{"CB_Sturm", "CB_ETNET"}));
    EXPECT_EQ(disabled(m), QStringList());
}

TEST(KonfigModelRules, ABoxTellsItselfAndWhatItsRuleChanged) {
    KonfigModel m;
    m.tick_start_boxes();
    QStringList told;
    QObject::connect(&m, &KonfigModel::changed, [&told](const std::vector<int>& controls) {
        // Cleared at each signal, so the list shows the latest change by itself.
        told.clear();
        for (const int c : controls) told << KonfigModel::control_name(c);
    });
    m.set_box(KonfigBox::Sonne, 1, false);
    // The box comes first, then the edits its rule has disabled, all in a single signal.
    EXPECT_EQ(told, (QStringList{"CB_Sonne_NM", "SW_NM", "VZ_OUT_NM", "VZ_IN_NM"}));
    m.set_edit(KonfigEdit::SW_WI, 2, QStringLiteral("7"));
    EXPECT_EQ(told, QStringList{"SW_WI_NU"});
}

TEST(KonfigModelRules, StormBoxKeepsItsText) {
    KonfigModel m;
    m.tick_start_boxes();
    // 44 is the text that has to survive; the box changes the enabled state and leaves the text
    // alone.
    m.set_edit(KonfigEdit::SW_Sturm, 0, QStringLiteral("44"));
    m.set_box(KonfigBox::Sturm, 0, false);
    EXPECT_EQ(m.edit_text(KonfigEdit::SW_Sturm, 0), QStringLiteral("44"));
    EXPECT_FALSE(m.values().SW_Sturm.enabled);
}

// --- Outputs ---

TEST(KonfigModelOutputs, ATypedTextHasTheIndexOfItsItemOrNone) {
    // A typed text belongs to an item only if it matches exactly, case included, so "U" has none.
    // The text is kept as typed in either case.
    const struct {
        const char* typed;
        int item;
    } cases[] = {{"+", 0},  {"0", 1},   {"-", 2}, {"u", 3},
                 {"U", -1}, {"uu", -1}, {"", -1}, {"q", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        KonfigModel m;
        m.type_output(3, 1, QString::fromUtf8(c.typed));
        EXPECT_EQ(m.output_item(3, 1), c.item);
        EXPECT_EQ(m.output_text(3, 1), QString::fromUtf8(c.typed));
        // Without an item an output counts as code 3, the same code that "+" has. The items 0 to 3
        // stand for the codes 3, 2, 0 and 1.
        EXPECT_EQ(item_to_code(m.values().outputs[3][1]), c.item < 0 ? 3 : item_to_code(c.item));
    }
    KonfigModel m;
    m.set_output_code(0, 0, 1);
    EXPECT_EQ(m.output_item(0, 0), 3);
    EXPECT_EQ(m.output_text(0, 0), QStringLiteral("u"));
    // Choosing item -1 leaves no text behind, unlike typing, where a text without an item stays.
    m.choose_output(0, 0, -1);
    EXPECT_EQ(m.output_text(0, 0), QString());
}

// --- Loading ---

TEST(KonfigModelLoad, RulesRunAsTheFlagsChangeTheBoxes) {
    // Flag words high byte first: rows 39/40, sun 53/54, wind 68/69 (bit 3: storm).
    const struct {
        // The first two cases load the same bytes and differ in the end state. The row flags are
        // applied before the sun flags: row NO goes off and disables its controls, then the sun
        // flag is applied. If the sun box was clear it now changes, and its rule enables the three
        // edits again; if it was ticked already, nothing runs and they stay disabled.
        const char* name;
        bool started;
        std::array<std::pair<int, int>, 6> bytes;
        QStringList disabled;
    } cases[] = {
        {"row off, its sun flag set: the sun edits stay enabled",
         false,
         {{{39, 0x7F}, {40, 0xF8}, {53, 0xFF}, {54, 0xF0}, {68, 0xFF}, {69, 0xF8}}},
         sorted(row_outputs(0) + QStringList{"CB_Sonne_NO", "CB_WI_NO", "SW_WI_NO"})},
        {"the same on a page that was all on",
         true,
         {{{39, 0x7F}, {40, 0xF8}, {53, 0xFF}, {54, 0xF0}, {68, 0xFF}, {69, 0xF8}}},
         sorted(row_outputs(0) + QStringList{"CB_Sonne_NO", "CB_WI_NO", "SW_WI_NO", "SW_NO",
                                             "VZ_OUT_NO", "VZ_IN_NO"})},
        {"storm and rain row off",
         true,
         {{{39, 0xFF}, {40, 0xF0}, {53, 0xFF}, {54, 0xF0}, {68, 0xFF}, {69, 0xF0}}},
         sorted(row_outputs(kRowRe) + QStringList{"SW_Sturm"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KonfigModel m;
        m.tick_start_boxes();
        // Clears just the sun box of row NO; everything else starts ticked in all cases.
        if (!c.started) m.set_box(KonfigBox::Sonne, 0, false);
        konfig_block_t block{};
        // Thresholds and delays stay 0 in this block, which loading accepts since limits are not
        // checked here.
        for (int r = 0; r < kKonfigRows; ++r) block[3 * r] = 26;
        for (const auto& [at, value] : c.bytes) block[static_cast<std::size_t>(at)] = value;
        m.load_fields(texts_of(block));
        EXPECT_EQ(disabled(m), c.disabled);
    }
}

TEST(KonfigModelLoad, ABadFieldChangesNothingAndTellsNothing) {
    KonfigModel m;
    m.tick_start_boxes();
    const KonfigModel::Snapshot before = m.snapshot();
    int told = 0;
    QObject::connect(&m, &KonfigModel::changed, [&told](const std::vector<int>&) { ++told; });
    std::array<QString, 96> fields;
    fields.fill(QStringLiteral("1"));
    // The forty fields before this one are valid and would change outputs and row boxes, so an
    // unchanged snapshot shows that the conversion is finished before anything is written.
    fields[40] = QStringLiteral("x");
    EXPECT_THROW(m.load_fields(fields), EConvertError);
    EXPECT_EQ(m.snapshot(), before);
    EXPECT_EQ(told, 0);
}

// --- Marks ---

TEST(KonfigModelMarks, OnlyTypedEditsAreMarkedAndALoadClearsTheMarks) {
    KonfigModel m;
    m.tick_start_boxes();
    // The same text twice: written by the program it is not marked, typed by the user it is. 131
    // is one above the limit of 130.
    m.set_edit(KonfigEdit::SW, 0, QStringLiteral("131"));
    EXPECT_EQ(m.edit_refusal(KonfigEdit::SW, 0), std::nullopt);
    m.type_edit(KonfigEdit::SW, 0, QStringLiteral("131"));
    EXPECT_EQ(m.edit_refusal(KonfigEdit::SW, 0),
              QStringLiteral("Schwellwert Sonne SW_NO liegt ausserhalb der Grenzwerte!!!!"));
    EXPECT_EQ(m.edit_tip(KonfigEdit::SW, 0),
              QStringLiteral("Schwellwert Sonne SW_NO liegt ausserhalb der Grenzwerte!!!!\n"
                             "SW [klx] Sonnensensor: 1 bis 130 erlaubt"));
    m.set_box(KonfigBox::Sonne, 0, false);  // disabled: not checked
    EXPECT_EQ(m.edit_refusal(KonfigEdit::SW, 0), std::nullopt);
    // The model still remembers the edit as typed, so the refusal comes back with the box and
    // without new input.
    m.set_box(KonfigBox::Sonne, 0, true);
    EXPECT_TRUE(m.edit_refusal(KonfigEdit::SW, 0));

    // A check that names an edit marks it, as typing does.
    m.set_edit(KonfigEdit::VZ_Wind, 0, QString());
    EXPECT_EQ(m.edit_refusal(KonfigEdit::VZ_Wind, 0), std::nullopt);
    // Looks an edit up by its control name, the way a refusal names it; a name that belongs to a
    // box gives nothing.
    const auto named = KonfigModel::edit_named(QStringLiteral("VZ_Wind"));
    ASSERT_TRUE(named);
    m.mark_typed(named->edit, named->index);
    EXPECT_EQ(m.edit_refusal(KonfigEdit::VZ_Wind, 0),
              QStringLiteral("'' ist kein gültiger Integerwert"));
    EXPECT_FALSE(KonfigModel::edit_named(QStringLiteral("NO_CB")));

    std::array<QString, 96> fields;
    // A 0 is outside the limits of the thresholds and delays, so if a typed mark survived the load
    // on an enabled edit, it would show as a refusal.
    fields.fill(QStringLiteral("0"));
    m.load_fields(fields);
    for (int c = KonfigModel::kFirstEdit; c < KonfigModel::kControls; ++c) {
        const KonfigModel::EditRef e = KonfigModel::edit_of(c);
        EXPECT_FALSE(m.edit_typed(e.edit, e.index));
        EXPECT_EQ(m.edit_refusal(e.edit, e.index), std::nullopt);
    }
}

// --- Undo ---

TEST(KonfigModelUndo, RestoreGivesBackValuesEnabledStatesAndMarks) {
    KonfigModel m;
    m.tick_start_boxes();
    // The start state gets one example of each thing a snapshot must carry: a typed edit with a
    // refused value, an output text without an item, and a row whose sun box was cleared while the
    // row was off.
    m.type_edit(KonfigEdit::SW, 0, QStringLiteral("250"));
    m.type_output(2, 4, QStringLiteral("?"));
    m.set_box(KonfigBox::Row, 3, false);
    m.set_box(KonfigBox::Sonne, 3, false);
    const KonfigModel::Snapshot before = m.snapshot();
    const KonfigPageValues values = m.values();

    konfig_block_t block{};
    // 0x08 is the rain row's bit; every zone row is switched off by this load.
    block[40] = 0x08;
    block[41] = 50;
    block[94] = 5;
    m.load_fields(texts_of(block));
    // Compares two snapshots and gives "name: old → new" for each control whose value differs.
    // Output index 4 in row 2 is NU_A5, and its "?" turns into the "-" of code 0. OO_CB was off
    // before and after, so it must not appear.
    const QStringList changes = KonfigModel::changes(before, m.snapshot());
    EXPECT_TRUE(changes.contains(QStringLiteral("SW_NO: 250 → 50")));
    EXPECT_TRUE(changes.contains(QStringLiteral("NU_A5: ? → -")));
    EXPECT_TRUE(changes.contains(QStringLiteral("NO_CB: an → aus")));
    EXPECT_FALSE(changes.contains(QStringLiteral("OO_CB: aus → aus")));
    EXPECT_TRUE(changes.contains(QStringLiteral("CB_Sonne_NO: an → aus")));

    m.restore(before);
    EXPECT_EQ(m.snapshot(), before);
    EXPECT_EQ(m.output_item(2, 4), -1);
    EXPECT_EQ(m.output_text(2, 4), QStringLiteral("?"));
    // The refusal depends on the typed mark as well as on the text, so both have come back.
    EXPECT_TRUE(m.edit_refusal(KonfigEdit::SW, 0));
    EXPECT_FALSE(m.box_enabled(KonfigBox::Sonne, 3));
    EXPECT_EQ(KonfigModel::changes(before, m.snapshot()), QStringList());
    konfig_block_t a{};
    konfig_block_t b{};
    // Compares what the checks say: SW_NO with 250 is refused, and the restored model must be
    // refused with the same words.
    EXPECT_EQ(build_konfig_block(values, a), build_konfig_block(m.values(), b));
}

}  // namespace
