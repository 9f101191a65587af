/*
 * Pins the exact text request_text returns for five kinds of request.
 */
#include "diag/request_texts.h"

#include <gtest/gtest.h>

TEST(RequestTexts, EachRequestByItsText) {
    using Kind = LinkFigures::RequestKind;
    const struct {
        Kind kind;
        const char* text;
    } cases[] = {
        {Kind::Version, "Sende Get Programmversion"},
        {Kind::ErrorMemory, "Sende Get Fehlerspeicher"},
        {Kind::SendKonfig, "Sende Konfiguration an ZK3"},
        {Kind::ReadKonfig, "Sende Get Konfig ZK3"},
        {Kind::SensorStatus, "Sende Get Sensorstatus"},
    };
    // The loop runs on after a mismatch, so the streamed text tells which case failed.
    for (const auto& c : cases)
        EXPECT_EQ(request_text(c.kind).toUtf8(), QByteArray(c.text)) << c.text;
}
