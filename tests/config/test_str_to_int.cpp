/*
 * Pins which texts StrToInt turns into an int and the message EConvertError carries for the
 * others. Leading blanks and a sign are accepted; trailing blanks, hexadecimal and fractions are
 * refused.
 */
#include "config/str_to_int.h"

#include <gtest/gtest.h>

TEST(StrToInt, AcceptsDecimalNumbers) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"0", 0},
                 {"130", 130},
                 {"-5", -5},
                 {"+7", 7},
                 {"  42", 42},
                 {"2147483647", 2147483647},
                 {"-2147483648", -2147483647 - 1}};
    for (const auto& c : cases) EXPECT_EQ(StrToInt(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(StrToInt, RejectsWithTheGermanText) {
    // 2147483648 is 2^31, one past the largest int, so it must fail and not wrap.
    for (const char* text : {"", " ", "12 ", "1a", "abc", "2147483648", "-", "0x10", "1.5"}) {
        try {
            StrToInt(QString::fromUtf8(text));
            ADD_FAILURE() << "accepted " << text;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("'%1' ist kein gültiger Integerwert").arg(text));
        }
    }
}
