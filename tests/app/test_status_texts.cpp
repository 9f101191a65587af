/*
 * Checks the German status texts for the link quality: the figures of the last minute, the three
 * quality levels and the names in the tooltip.
 */
#include "app/status_texts.h"

#include <gtest/gtest.h>

using State = LinkQuality::State;

TEST(StatusTexts, TheQualityAndTheMinutesFigures) {
    // The figures add up: 58 answers and 2 unanswered make 60 requests, with dropped ones counted
    // apart.
    const LinkQuality::Minute m{.requests = 60, .answers = 58, .dropped = 2, .unanswered = 2};
    EXPECT_TRUE(link_quality_tooltip(m).startsWith(
        "Letzte Minute: Anfragen 60, Antworten 58, verworfen 2, ohne Antwort 2."));
    EXPECT_EQ(link_quality_text(State::Good), "Leitung gut");
    EXPECT_EQ(link_quality_text(State::Disturbed), "Leitung gestört");
    EXPECT_EQ(link_quality_text(State::Bad), "Leitung schlecht");
}

TEST(StatusTexts, TheFiguresTooltipNamesEveryFigure) {
    for (const char* figure : {"Anfragen", "Antworten", "CRC falsch", "abgebrochen", "zu kurz",
                               "Ohne Antwort", "Verspätet", "Bytes übersprungen"})
        EXPECT_TRUE(link_status_tooltip().contains(QString::fromUtf8(figure))) << figure;
}
