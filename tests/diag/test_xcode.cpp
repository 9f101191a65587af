/*
 * Checks how three received code bytes turn into a six-digit hex text, a nine-letter text, a kind
 * and a row name, and how these are laid out in the CSV row and the log line. The hex text is the
 * hub: letters, kind and row name are all derived from it, the kind from its last digit and the
 * row from its first five. make_xcode_shown does these steps in one call, and the two formatting
 * functions take its result together with a timestamp.
 */
#include "diag/xcode.h"

#include <gtest/gtest.h>

namespace {

// Text that is no number gives 0, and a value above 255 would lose its high bits in the cast, so
// the tables stay within 0 to 255.
std::uint8_t byte(const char* decimal) {
    return static_cast<std::uint8_t>(QString::fromLatin1(decimal).toInt());
}

// Data holds the bytes in the order c0, c1, c2, while the hex text shows them the other way round:
// 86, 0, 1 reads as 010056.
T_tele_xcode record(const char* c0, const char* c1, const char* c2) {
    T_tele_xcode r;
    r.Data = {byte(c0), byte(c1), byte(c2)};
    r.empfangen = true;
    return r;
}

// Date and time are ready-made texts, so the expected rows below can be compared in full.
const Timestamp kWhen{QStringLiteral("15.12.2026"), QStringLiteral("10:11:12")};

}  // namespace

TEST(Xcode, TextAndLetters) {
    struct Case {
        const char *c0, *c1, *c2, *text, *letters;
    };
    // Each letter stands for two bits: 00 is -, 01 is u, 10 is o and 11 is +. The first letter
    // comes from the lowest two bits of c2, then four from c1 and four from c0, high bits first.
    // For 03E41B that is 11, then 11 10 01 00, then 00 01 10 11, giving ++ou--uo+.
    const Case cases[] = {
        {"86", "0", "1", "010056", "u----uuuo"},
        {"255", "255", "255", "FFFFFF", "+++++++++"},
        {"0", "0", "0", "000000", "---------"},
        {"0", "15", "2", "020F00", "o--++----"},       // c1 below 16 keeps two digits
        {"170", "170", "254", "FEAAAA", "ooooooooo"},  // the high half of c2 holds no output
        {"27", "228", "3", "03E41B", "++ou--uo+"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = xcode_text(byte(c.c0), byte(c.c1), byte(c.c2));
        EXPECT_EQ(text, QString::fromLatin1(c.text));
        EXPECT_EQ(xcode_letters(text), QString::fromLatin1(c.letters)) << c.text;
    }
}

TEST(Xcode, KindByLastDigit) {
    // Digits without a kind, such as 0, 2, A and F, give an empty text and not an error.
    const std::pair<const char*, const char*> cases[] = {{"000003", "Service"},
                                                         {"000005", "Sonne hell"},
                                                         {"000001", "Sonne dunkel"},
                                                         {"000009", "Regen"},
                                                         {"00000D", "Kein Regen"},
                                                         {"000007", "Wind schwach"},
                                                         {"000006", "Wind stark"},
                                                         {"000000", ""},
                                                         {"00000F", ""},
                                                         {"000002", ""},
                                                         {"00000A", ""}};
    for (const auto& [code, kind] : cases)
        EXPECT_EQ(xcode_kind(QString::fromLatin1(code)), QString::fromLatin1(kind)) << code;
}

TEST(Xcode, RowNameByFirstFiveDigits) {
    sensor_codes_t codes;
    EXPECT_EQ(xcode_row_name("010056", codes), QStringLiteral("unbekannt"));  // none received

    codes[0] = QStringLiteral("01005A");
    // 01005A and 010056 differ only in the last digit, which the row lookup ignores.
    EXPECT_EQ(xcode_row_name("010056", codes), QStringLiteral("Nord Oben"));
    // Here the fifth digit differs, 6 against 5, so the code belongs to no row.
    EXPECT_EQ(xcode_row_name("010066", codes), QStringLiteral("unbekannt"));

    codes[4] = QStringLiteral("010053");  // a later row with the same first digits wins
    EXPECT_EQ(xcode_row_name("010056", codes), QStringLiteral("Ost Mitte"));
    codes[12] = QStringLiteral("010050");
    EXPECT_EQ(xcode_row_name("010056", codes), QStringLiteral("Regen extra"));

    sensor_codes_t all;
    // Each round fills a single slot of a fresh array, so the name found can only come from slot
    // k.
    for (std::size_t k = 0; k < all.size(); ++k) {
        sensor_codes_t one;
        one[k] = QStringLiteral("ABCDE0");
        EXPECT_EQ(xcode_row_name("ABCDE7", one), row_names()[k]);
    }
    EXPECT_EQ(row_names()[6], QStringLiteral("Süd Oben"));
    EXPECT_EQ(row_names()[11], QStringLiteral("West Unten"));
}

TEST(Xcode, EmptyEntryNeverMatches) {
    sensor_codes_t codes;
    codes[3] = QStringLiteral("");
    EXPECT_EQ(xcode_row_name("000000", codes), QStringLiteral("unbekannt"));
}

TEST(Xcode, ShownFromRecord) {
    sensor_codes_t codes;
    codes[0] = QStringLiteral("01005A");
    const XcodeShown s = make_xcode_shown(record("86", "0", "1"), codes);
    EXPECT_EQ(s.letters, QStringLiteral("u----uuuo"));
    EXPECT_EQ(s.kind, QStringLiteral("Wind stark"));
    EXPECT_EQ(s.row_name, QStringLiteral("Nord Oben"));
}

TEST(Xcode, CsvAndLogLine) {
    EXPECT_EQ(xcode_csv_header(),
              QStringLiteral("Empfangener Code;Befehlsart;Bekannter Code;Datum;Uhrzeit"));
    const XcodeShown s{QStringLiteral("u----uuuo"), QStringLiteral("Wind stark"),
                       QStringLiteral("Nord Oben")};
    EXPECT_EQ(xcode_csv_row(s, kWhen),
              QStringLiteral("|u----uuuo|;Wind stark;Nord Oben;15.12.2026;10:11:12"));
    EXPECT_EQ(xcode_log_line(s, kWhen),
              QStringLiteral("Protkoll empfangen: |u----uuuo| ,Nord Oben,Wind stark,15.12.2026: "
                             "Uhrzeit = 10:11:12"));
    // Without a kind the column stays empty but keeps its semicolon, so the row still splits into
    // the five columns of the header.
    const XcodeShown no_kind{QStringLiteral("---------"), QString(), QStringLiteral("unbekannt")};
    const QString row = xcode_csv_row(no_kind, kWhen);
    EXPECT_EQ(row, QStringLiteral("|---------|;;unbekannt;15.12.2026;10:11:12"));
    EXPECT_EQ(row.split(u';').size(), 5);
}
