// Names that do not come through Qt's text unchanged are refused, naming them.
#include "files/arguments.h"

#include <gtest/gtest.h>

namespace {

TEST(Arguments, ANameThatIsNoTextIsRefusedAndNamed) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows hands Qt its arguments as UTF-16";
#else
    // The bytes FF and FE never occur in UTF-8, so the name cannot be turned into text and back.
    const char* bad[] = {"zk3ctl", "read-konfig", "bad\xff\xfename.txt"};
    const auto refused = argument_refusal(3, bad);
    ASSERT_TRUE(refused);
    // The message writes each undecodable byte as \x and two hex digits, so the name can still be
    // recognised.
    EXPECT_EQ(*refused,
              QStringLiteral("Der Name „bad\\xFF\\xFEname.txt“ ist kein gültiger Text in der "
                             "Kodierung des Systems; unter ihm wird nichts gelesen oder "
                             "geschrieben."));
    // The d is written as \x64 because a plain d after \xbc would be read as one more hex digit.
    const char* good[] = {"zk3ctl", "read-konfig", "Anlage S\xc3\xbc\x64.txt", "--force"};
    EXPECT_FALSE(argument_refusal(4, good));
#endif
}

TEST(Arguments, ADialogsNameWithAReplacementCharacterIsRefused) {
    // A dialog hands over text that is already decoded, so the replacement character is the only
    // trace of lost bytes.
    const QString shown = QStringLiteral("/tmp/bad") + QChar(QChar::ReplacementCharacter) +
                          QStringLiteral("name.txt");
    const auto refused = name_refusal(shown);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->contains(shown));
    EXPECT_FALSE(name_refusal(QStringLiteral("/tmp/Anlage Süd.txt")));
}

}  // namespace
