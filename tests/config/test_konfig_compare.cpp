/*
 * Checks the comparison of two configuration blocks and the wait for the controller's answer.
 * Comparing turns a changed field or leftover bit into an entry with control name, meaning and
 * both values, and the entries can be written out as text. The wait is a small state machine: a
 * request hands over the page's block, ticks count towards a timeout, and an arriving block is
 * either taken by the check or left to the page. Unanswered requests outlive the timeout, so late
 * answers are kept from the page too.
 */
#include "config/konfig_check.h"
#include "config/konfig_compare.h"
#include "example_block.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// googletest finds PrintTo through the namespace of the argument type, so these overloads have to
// stay outside the unnamed namespace below; inside it they would not be picked up for printing.
void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
void PrintTo(const KonfigDifference& d, std::ostream* os) {
    *os << (d.control + u'|' + d.meaning + u'|' + d.page_value + u'|' + d.controller_value)
               .toStdString();
}

namespace {

// Builds the decimal texts on its own, so that konfig_texts is not checked against itself.
std::array<QString, 96> texts_of(const konfig_block_t& block) {
    std::array<QString, 96> texts;
    for (int i = 0; i < 96; ++i) texts[i] = QString::number(block[i]);
    return texts;
}

TEST(KonfigCompare, SameBlockHasNoDifference) {
    EXPECT_TRUE(compare_konfig(example_block(), example_block()).empty());
    EXPECT_EQ(konfig_block_from_texts(texts_of(example_block())), example_block());
    EXPECT_EQ(konfig_texts(example_block()), texts_of(example_block()));
}

TEST(KonfigCompare, OneChangeInEachKindOfField) {
    struct Case {
        const char* kind;
        std::function<void(konfig_block_t&)> change;
        KonfigDifference expected;
    };
    // Each change leaves exactly one difference from the example block. Byte 13 is the middle byte
    // of row 4, and 0x10 there sets bits 5-4, A3, to code 1, which is u. 0xBF in byte 39 clears
    // bit 6, zone 1; 0xE0 in byte 54 clears bit 4, zone 11; 0xEF in byte 68 clears bit 4 too, but
    // in the first flag byte that is zone 3. Byte 87 is 71 + 2 * 8, the IN delay of zone 8.
    const Case cases[] = {
        {"output",
         [](konfig_block_t& b) { b[13] = 0x10; },  // OM: A3 "u"
         {"OM_A3", "Ost Mitte, Ausgang A3", "-", "u"}},
        {"output A1",
         [](konfig_block_t& b) { b[38] = 3; },
         {"RE_A1", "Regen Extra, Ausgang A1", "-", "+"}},
        {"row switch",
         [](konfig_block_t& b) { b[39] = 0xBF; },
         {"NM_CB", "Zeile Nord Mitte", "aktiv", "nicht aktiv"}},
        {"rain switch",
         [](konfig_block_t& b) { b[40] = 0xF0; },
         {"RE_CB", "Zeile Regen Extra", "aktiv", "nicht aktiv"}},
        {"sun box",
         [](konfig_block_t& b) { b[54] = 0xE0; },
         {"CB_Sonne_WU", "Sonnensensor West Unten", "aktiv", "nicht aktiv"}},
        {"sun threshold",
         [](konfig_block_t& b) { b[41] = 60; },
         {"SW_NO", "Schwellwert Sonne Nord Oben", "50", "60"}},
        {"wind threshold",
         [](konfig_block_t& b) { b[66] = 7; },
         {"SW_WI_WU", "Schwellwert Wind West Unten", "40", "7"}},
        {"storm threshold",
         [](konfig_block_t& b) { b[67] = 0; },
         {"SW_Sturm", "Schwellwert Sturm alle Fassaden", "50", "0"}},
        {"delay",
         [](konfig_block_t& b) { b[87] = 11; },
         {"VZ_IN_SU", "Verzögerungszeit Sonne IN Süd Unten", "10", "11"}},
        {"wind delay",
         [](konfig_block_t& b) { b[94] = 60; },
         {"VZ_Wind", "Verzögerungszeit Wind", "5", "60"}},
        {"wind box",
         [](konfig_block_t& b) { b[68] = 0xEF; },
         {"CB_WI_OO", "Windsensor Ost Oben", "aktiv", "nicht aktiv"}},
        {"storm",
         [](konfig_block_t& b) { b[69] = 0xF0; },
         {"CB_Sturm", "Sturm alle Fassaden", "aktiv", "nicht aktiv"}},
        {"ETNET",
         [](konfig_block_t& b) { b[95] = 0; },
         {"CB_ETNET", "Ethernet", "aktiv", "nicht aktiv"}},
        // Bits without a control are still part of what the controller holds.
        {"A7 to A9",
         [](konfig_block_t& b) { b[3] = 0; },
         {"Byte 3", "Nord Mitte, Ausgänge A7-A9 (fest)", "26", "0"}},
        {"unused flag bit",
         [](konfig_block_t& b) { b[95] = 129; },
         {"Byte 95", "Bits ohne Bedienelement", "128", "129"}},
    };
    // The last two rows change bits that no control owns. They are reported by byte number with
    // the value of the whole byte, such as 128 against 129.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        konfig_block_t controller = example_block();
        c.change(controller);
        const auto differences = compare_konfig(example_block(), controller);
        // One changed bit must not be listed twice, once under its control and once under its
        // byte; the assertion also guards the index below.
        ASSERT_EQ(differences.size(), 1u);
        EXPECT_EQ(differences[0], c.expected);
    }
}

TEST(KonfigCompare, DifferencesComeInBlockOrder) {
    konfig_block_t controller = example_block();
    // The changes are made out of order, yet the list has to follow the byte positions 2, 41, 95.
    controller[95] = 0;
    controller[2] = 1;   // NO_A1 "u"
    controller[41] = 9;  // SW_NO
    const auto differences = compare_konfig(example_block(), controller);
    ASSERT_EQ(differences.size(), 3u);
    EXPECT_EQ(differences[0].control, QStringLiteral("NO_A1"));
    EXPECT_EQ(differences[1].control, QStringLiteral("SW_NO"));
    EXPECT_EQ(differences[2].control, QStringLiteral("CB_ETNET"));
}

// A disabled edit is sent as 0, so the page's value is 0; the list says why.
TEST(KonfigCompare, DisabledEditIsComparedAsSentAndSaysSo) {
    KonfigPageValues values;
    values.zones[0].SW = {QStringLiteral("75"), false};
    konfig_block_t page = example_block();
    // Byte 41 is set to 0 by hand, as the build stores it for a disabled edit. The values passed
    // along only explain that 0 in the list; the text 75 is neither compared nor shown.
    page[41] = 0;
    konfig_block_t controller = example_block();
    EXPECT_TRUE(compare_konfig(page, page, &values).empty());
    const auto differences = compare_konfig(page, controller, &values);
    ASSERT_EQ(differences.size(), 1u);
    EXPECT_EQ(differences[0], (KonfigDifference{"SW_NO", "Schwellwert Sonne Nord Oben",
                                                "0 (Feld gesperrt)", "50"}));
}

TEST(KonfigCompare, TextOfTheDifferences) {
    konfig_block_t controller = example_block();
    controller[41] = 60;
    controller[95] = 0;
    EXPECT_EQ(konfig_differences_text(KonfigCheck::Purpose::Compare,
                                      compare_konfig(example_block(), controller)),
              QStringLiteral("SW_NO (Schwellwert Sonne Nord Oben): Auf der Seite 50, Im ZK3 60\n"
                             "CB_ETNET (Ethernet): Auf der Seite aktiv, Im ZK3 nicht aktiv"));
    // The header argument changes the label of the first value from the page to the file; section
    // cuts out the first line only.
    EXPECT_EQ(konfig_differences_text(KonfigCheck::Purpose::Compare,
                                      compare_konfig(example_block(), controller),
                                      konfig_diff_file_header)
                  .section(u'\n', 0, 0),
              QStringLiteral("SW_NO (Schwellwert Sonne Nord Oben): In der Datei 50, Im ZK3 60"));
    EXPECT_EQ(konfig_differences_text(KonfigCheck::Purpose::Verify, {}),
              QStringLiteral("Keine Unterschiede."));
}

// --- The wait for the answer ---

TEST(KonfigCheckWait, AnswerWithinTheWaitGivesTheComparison) {
    KonfigCheck check;
    check.asked(KonfigCheck::Purpose::Compare, example_block());
    // Stops one tick short of the limit, so the check is still waiting when the answer comes.
    for (int i = 0; i < KonfigCheck::kAnswerTicks - 1; ++i) EXPECT_FALSE(check.tick().has_value());
    konfig_block_t controller = example_block();
    controller[41] = 60;
    const KonfigCheck::Taken answer = check.take(controller);
    EXPECT_TRUE(answer.taken);
    const std::optional<KonfigCheck::Outcome>& outcome = answer.outcome;
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->purpose, KonfigCheck::Purpose::Compare);
    EXPECT_TRUE(outcome->answered);
    ASSERT_EQ(outcome->differences.size(), 1u);
    EXPECT_FALSE(check.waiting());
    // The next configuration is the page's again.
    const KonfigCheck::Taken next = check.take(controller);
    // Taking the answer used up the request, so the same block arriving again is left to the page.
    EXPECT_FALSE(next.taken);
    EXPECT_FALSE(next.outcome.has_value());
}

TEST(KonfigCheckWait, NoAnswerEndsAfterFortyTicks) {
    KonfigCheck check;
    check.asked(KonfigCheck::Purpose::Verify, example_block());
    for (int i = 0; i < KonfigCheck::kAnswerTicks - 1; ++i) ASSERT_FALSE(check.tick());
    // The last tick of the wait returns the outcome itself, with answered false, so a caller has
    // to look at the result of tick to learn of the timeout.
    const auto outcome = check.tick();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->purpose, KonfigCheck::Purpose::Verify);
    EXPECT_FALSE(outcome->answered);
    EXPECT_FALSE(check.waiting());
}

// However late it comes, the answer to a check that gave up is the check's,
// never the page's; a new connection awaits none.
TEST(KonfigCheckWait, LateAnswerIsTakenHoweverLate) {
    for (const int ticks_after_timeout : {0, KonfigCheck::kAnswerTicks, 60 * kTicksPerSecond}) {
        SCOPED_TRACE(ticks_after_timeout);
        KonfigCheck check;
        check.asked(KonfigCheck::Purpose::Verify, example_block());
        // The timeout outcome is returned by one of these ticks and dropped here. With 0 extra
        // ticks the answer comes right after the timeout; the other values let more time pass.
        for (int i = 0; i < KonfigCheck::kAnswerTicks + ticks_after_timeout; ++i) check.tick();
        EXPECT_FALSE(check.busy()) << "a late answer wakes by its own frame";
        const KonfigCheck::Taken answer = check.take(example_block());
        EXPECT_TRUE(answer.taken);
        // A late answer brings the purpose of the check that gave up instead of an outcome, enough
        // to word a notice but without a comparison.
        EXPECT_FALSE(answer.outcome.has_value());
        EXPECT_EQ(answer.late, KonfigCheck::Purpose::Verify);
        EXPECT_FALSE(check.take(example_block()).taken) << "the next is the page's";
    }
    KonfigCheck check;
    check.asked(KonfigCheck::Purpose::Compare, example_block());
    // Forgetting drops the pending request, so the next block goes to the page; otherwise the old
    // request would swallow it.
    check.forget_requests();
    EXPECT_FALSE(check.waiting());
    EXPECT_FALSE(check.take(example_block()).taken);
    EXPECT_EQ(konfig_late_notice(KonfigCheck::Purpose::Compare, QStringLiteral("10:11:12")),
              QStringLiteral("Konfiguration des ZK3 kam zu spät für den Vergleich und wurde nicht "
                             "übernommen (10:11:12)"));
}

TEST(KonfigCheckWait, WithoutARequestEveryConfigurationIsThePages) {
    KonfigCheck check;
    EXPECT_FALSE(check.take(example_block()).taken);
    EXPECT_FALSE(check.tick().has_value());
}

// Two clicks send two requests: the first answer decides, the second is
// taken too, so neither reaches the page.
TEST(KonfigCheckWait, EveryRequestOfACheckHasItsAnswerTaken) {
    KonfigCheck check;
    check.asked(KonfigCheck::Purpose::Compare, example_block());
    // The second request does not replace the first: both stay open, so two blocks are taken and
    // the third is left to the page.
    check.asked(KonfigCheck::Purpose::Compare, example_block());
    const KonfigCheck::Taken first = check.take(example_block());
    EXPECT_TRUE(first.taken);
    EXPECT_TRUE(first.outcome.has_value());
    const KonfigCheck::Taken second = check.take(example_block());
    EXPECT_TRUE(second.taken);
    EXPECT_FALSE(second.outcome.has_value());
    EXPECT_FALSE(check.take(example_block()).taken);
}

}  // namespace
