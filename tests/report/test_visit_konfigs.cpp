// What a visit changed: the first configuration received against the last
// the controller took, and the sends it did not take.

#include "config/konfig_layout.h"
#include "report/visit_konfigs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Index 3 is the zone that the expectations below know as SW_OO. The offset comes from the layout,
// so the blocks follow if the layout moves.
constexpr std::size_t kSunOO = konfig_offset::sun_threshold(3);

// All other bytes stay zero, so two of these blocks differ in this one field and a case can expect
// exact rows. klx has to lie in 0 to 255, since the cast keeps the low byte alone: 256 would
// become 0.
konfig_block_t block_with_sun_oo(int klx) {
    konfig_block_t b{};
    b[kSunOO] = static_cast<std::uint8_t>(klx);
    return b;
}

// The three blocks live at namespace scope, which lets the captureless lambdas of the cases use
// them.
const konfig_block_t k50 = block_with_sun_oo(50);
const konfig_block_t k60 = block_with_sun_oo(60);
const konfig_block_t k70 = block_with_sun_oo(70);

// One expected row of the result. The figures are the texts shown, without the unit, and confirmed
// is false where a send was not seen to be taken.
struct Expected {
    const char* before;
    const char* after;
    bool confirmed;
};

struct VisitCase {
    const char* name;
    // Replays the visit as calls on a fresh VisitKonfigs; the order of the calls is what a case
    // tests.
    std::function<void(VisitKonfigs&)> visit;
    VisitChanges::Known known;
    std::vector<Expected> changes;  // every one of them SW_OO's
};

class VisitChangesTest : public ::testing::TestWithParam<VisitCase> {};

TEST_P(VisitChangesTest, NamesWhatChangedAndWhetherTheControllerTookIt) {
    const VisitCase& c = GetParam();
    VisitKonfigs visit;
    c.visit(visit);
    // The calls are only recorded during the visit; the comparison runs once, over the finished
    // record.
    const VisitChanges changes = visit_changes(visit.konfigs());
    EXPECT_EQ(changes.known, c.known);
    // An assertion and not an expectation, because the loop indexes both lists by the length of
    // the expected one.
    ASSERT_EQ(changes.changes.size(), c.changes.size());
    for (std::size_t i = 0; i < c.changes.size(); ++i) {
        const KonfigChange& k = changes.changes[i];
        EXPECT_EQ(k.field, "SW_OO");
        EXPECT_EQ(k.name, "Schwellwert Sonne Ost Oben");
        EXPECT_EQ(k.unit, "klx");
        EXPECT_EQ(k.before, c.changes[i].before) << i;
        EXPECT_EQ(k.after, c.changes[i].after) << i;
        EXPECT_EQ(k.confirmed, c.changes[i].confirmed) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Visits, VisitChangesTest,
    ::testing::Values(
        VisitCase{"OneFieldChanged",
                  [](VisitKonfigs& v) {
                      v.received(k50);
                      v.sent(k60);
                      v.acknowledged();
                  },
                  VisitChanges::Known::Yes,
                  {{"50", "60", true}}},
        VisitCase{"ReadTwiceNothingChanged",
                  [](VisitKonfigs& v) {
                      // No changes with Known::Yes means the visit was recorded and left things as
                      // they were, which differs from NotRecorded further down.
                      v.received(k50);
                      v.received(k50);
                  },
                  VisitChanges::Known::Yes,
                  {}},
        VisitCase{"ChangedAndChangedBack",
                  [](VisitKonfigs& v) {
                      v.received(k50);
                      v.sent(k60);
                      v.acknowledged();
                      // The way back is a send of its own. First and last block are both 50, so
                      // the 60 in between leaves no row although it was taken.
                      v.sent(k50);
                      v.acknowledged();
                      v.received(k50);
                  },
                  VisitChanges::Known::Yes,
                  {}},
        VisitCase{"ChangedAndChangedBackAnswersUnknown",
                  [](VisitKonfigs& v) {
                      v.received(k50);
                      v.sent(k60);
                      // Neither send is answered. The last attempt asked for 50 and the controller
                      // holds 50, so nothing is left to report as not taken.
                      v.sent(k50);
                      v.received(k50);
                  },
                  VisitChanges::Known::Yes,
                  {}},
        VisitCase{"RefusedThenChangedBackAndTaken",
                  [](VisitKonfigs& v) {
                      v.received(k50);
                      v.sent(k60);
                      v.refused();
                      // The refused 60 is superseded by a later send that was taken, so it gives
                      // no unconfirmed row.
                      v.sent(k50);
                      v.acknowledged();
                  },
                  VisitChanges::Known::Yes,
                  {}},
        VisitCase{"UnansweredTwiceTheLastAttemptCounts",
                  [](VisitKonfigs& v) {
                      v.received(k50);
                      v.sent(k60);
                      // Two sends stay open and the read of 50 shows neither was taken. Only the
                      // last is reported, so the row goes to 70 and 60 does not appear.
                      v.sent(k70);
                      v.received(k50);
                  },
                  VisitChanges::Known::Yes,
                  {{"50", "70", false}}},
        VisitCase{"RefusedSendIsNotConfirmed",
                  [](VisitKonfigs& v) {
                      v.received(k50);
                      v.sent(k60);
                      v.refused();
                      v.received(k50);  // the report's own read afterwards
                  },
                  VisitChanges::Known::Yes,
                  {{"50", "60", false}}},
        VisitCase{"UnansweredSendIsNotConfirmed",
                  [](VisitKonfigs& v) {
                      v.received(k50);
                      // The visit ends with the send open; without an answer or a read-back it
                      // counts as not confirmed.
                      v.sent(k60);
                  },
                  VisitChanges::Known::Yes,
                  {{"50", "60", false}}},
        VisitCase{"UnansweredSendThatTheReadBackShowsTaken",
                  [](VisitKonfigs& v) {
                      v.received(k50);
                      v.sent(k60);
                      // No acknowledgement came, but the block read back equals the one sent, and
                      // that confirms it as well.
                      v.received(k60);
                  },
                  VisitChanges::Known::Yes,
                  {{"50", "60", true}}},
        VisitCase{"TakenThenRefusedOnTop",
                  [](VisitKonfigs& v) {
                      v.received(k50);
                      v.sent(k60);
                      v.acknowledged();
                      // The second row starts from 60, the last block the controller took, and not
                      // from the 50 first received. Confirmed changes come before the attempt that
                      // failed.
                      v.sent(k70);
                      v.refused();
                  },
                  VisitChanges::Known::Yes,
                  {{"50", "60", true}, {"60", "70", false}}},
        VisitCase{"ALateSecondAnswerChangesNothing",
                  [](VisitKonfigs& v) {
                      v.received(k50);
                      v.sent(k60);
                      v.refused();
                      // The refusal has already settled the send, so an acknowledgement after it
                      // must not turn the row into a confirmed one.
                      v.acknowledged();
                  },
                  VisitChanges::Known::Yes,
                  {{"50", "60", false}}},
        VisitCase{"SentBeforeAnythingCame",
                  [](VisitKonfigs& v) {
                      v.sent(k60);
                      v.acknowledged();
                      // The first block received came after a send, so it cannot stand for the
                      // state before the visit. Known says so and the list stays empty, although
                      // 60 was acknowledged.
                      v.received(k60);
                  },
                  VisitChanges::Known::BeforeUnknown,
                  {}},
        VisitCase{"NothingAtAll", [](VisitKonfigs&) {}, VisitChanges::Known::NotRecorded, {}}),
    [](const ::testing::TestParamInfo<VisitCase>& param_info) {
        // The name becomes part of the test's name, so it has to be unique and made of letters and
        // digits.
        return std::string(param_info.param.name);
    });

TEST(KonfigUnit, EachEditsUnitByItsName) {
    // The start of a name does not settle its unit: SW_NO is in klx but SW_WI_NO in km/h, and
    // VZ_OUT_WU is in minutes but VZ_Wind in seconds.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"SW_NO", "klx"},    {"SW_WI_NO", "km/h"}, {"SW_Sturm", "km/h"}, {"VZ_OUT_WU", "min"},
        {"VZ_IN_SM", "min"}, {"VZ_Wind", "s"},     {"NO_A1", ""},        {"CB_Sonne_NO", ""}};
    for (const auto& [field, unit] : cases)
        EXPECT_EQ(konfig_unit(QString::fromLatin1(field)), QString::fromLatin1(unit)) << field;
}

}  // namespace
