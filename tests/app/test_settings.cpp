/*
 * Checks how the settings go to an INI file and come back. The tests meet in one file path inside
 * a temporary folder: some write raw text there and look at what a new Settings object makes of
 * it, others set values through one object and read them with another or as raw bytes. A value
 * that is missing, out of range or of the wrong kind has to read as its default, and a file that
 * does not parse counts as no file. Using a second object matters, as the first could answer from
 * memory.
 */
#include "app/settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Every byte of a literal, zeros included.
template <std::size_t N>
QByteArray bytes(const char (&literal)[N]) {
    // N counts the terminating zero, which is cut off here. Passing the literal alone would stop
    // at its first zero byte.
    return QByteArray(literal, N - 1);
}

// The options the loops below go through. A new one belongs here and also in options_file(), or
// the case with all options on fails for it.
constexpr Option kOptions[] = {Option::CheckAfterSend, Option::LogTimes, Option::LogHex};

// Every option with the same value.
QByteArray options_file(const char* value) {
    // The first piece is made a QByteArray so that + joins text; two plain literals cannot be
    // added. With "yes" the result holds check_after_send=yes, times=yes and hex=yes under their
    // two sections.
    return QByteArray("[konfig]\ncheck_after_send=") + value + "\n[log]\ntimes=" + value +
           "\nhex=" + value + "\n";
}

class SettingsTest : public ::testing::Test {
  protected:
    void write_file(const QByteArray& bytes) {
        // Opening for writing alone empties the file, so each call replaces the content of the one
        // before. The file is closed as f goes out of scope, before a Settings object reads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray on_disk() const {
        QFile f(file);
        // A file that cannot be opened reads as empty, so a missing file fails the contains()
        // checks with an empty text.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
    // Only a path: the file does not exist until a test or a Settings object writes it. It is
    // built from dir, which has to be declared first.
    QString file = dir.filePath(QStringLiteral("zk3konfig.conf"));
};

TEST_F(SettingsTest, WithoutAFileEveryKeyHasItsDefault) {
    const Settings s(file);
    EXPECT_EQ(s.folder(DialogFolder::Konfig), QString());
    EXPECT_EQ(s.folder(DialogFolder::Csv), QString());
    EXPECT_EQ(s.sensor_interval(), 30);
    EXPECT_EQ(s.window_geometry(), QByteArray());
    for (Option o : kOptions) EXPECT_FALSE(s.option(o)) << static_cast<int>(o);
    EXPECT_EQ(s.port(), QString());
    // Asking for values must not leave a file behind; only a set does.
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(SettingsTest, WhatIsSetIsOnDiskAtOnceAndReadByTheNext) {
    // Zero bytes, a semicolon, a line break and brackets: each could end or split an entry in an
    // INI file if it were stored as it is.
    const QByteArray geometry = bytes("\x01\xd9\xd0\xcb\x00\x03\x00\x00;\n=[x]");
    Settings first(file);
    first.set_folder(DialogFolder::Konfig, QStringLiteral("/home/t/Konfig ä"));
    first.set_folder(DialogFolder::Csv, QStringLiteral("/tmp/csv;1"));
    // The longest interval that is accepted; 3277 reads as the default in the next test.
    first.set_sensor_interval(3276);
    first.set_window_geometry(geometry);
    first.set_option(Option::CheckAfterSend, true);
    first.set_option(Option::LogHex, true);
    // Set twice on purpose: the later value has to replace the earlier one in the file.
    first.set_option(Option::LogTimes, true);
    first.set_option(Option::LogTimes, false);
    first.set_port(QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_A1B2-if00-port0"));
    // Written when set, not only when the program ends.
    EXPECT_TRUE(on_disk().contains("interval=3276")) << on_disk().toStdString();
    EXPECT_TRUE(on_disk().contains("hex=true")) << on_disk().toStdString();
    // The first object is still alive here, so what this one reads cannot have been written by its
    // destructor.
    const Settings next(file);
    EXPECT_EQ(next.folder(DialogFolder::Konfig), QStringLiteral("/home/t/Konfig ä"));
    EXPECT_EQ(next.folder(DialogFolder::Csv), QStringLiteral("/tmp/csv;1"));
    EXPECT_EQ(next.sensor_interval(), 3276);
    EXPECT_EQ(next.window_geometry(), geometry);
    EXPECT_TRUE(next.option(Option::CheckAfterSend));
    EXPECT_FALSE(next.option(Option::LogTimes));
    EXPECT_TRUE(next.option(Option::LogHex));
    EXPECT_EQ(next.port(), QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_A1B2-if00-port0"));
    // An empty port means automatic and is stored as a word, so the file shows the choice. Reading
    // turns the word back into an empty string.
    Settings(file).set_port(QString());
    EXPECT_TRUE(on_disk().contains("port=Automatisch")) << on_disk().toStdString();
    EXPECT_EQ(Settings(file).port(), QString());
}

TEST_F(SettingsTest, UnreadableValuesReadAsDefaults) {
    struct Case {
        const char* name;
        QByteArray file;
        // Holds a number just where the value in the file is to be accepted. That includes 0,
        // which is valid, while -1 is not.
        std::optional<int> interval;  // nullopt: the default
        bool options_on = false;
        QString port = {};
    };
    const Case cases[] = {
        {"zero seconds", "[sensor_test]\ninterval=0\n", 0},
        {"negative", "[sensor_test]\ninterval=-1\n", std::nullopt},
        {"too long", "[sensor_test]\ninterval=3277\n", std::nullopt},
        {"past int", "[sensor_test]\ninterval=99999999999\n", std::nullopt},
        {"not a number", "[sensor_test]\ninterval=abc\n", std::nullopt},
        {"fraction", "[sensor_test]\ninterval=1.5\n", std::nullopt},
        {"empty", "[sensor_test]\ninterval=\n", std::nullopt},
        {"a list", "[sensor_test]\ninterval=1, 2\n", std::nullopt},
        {"bytes", "[sensor_test]\ninterval=@ByteArray(12)\n", std::nullopt},
        {"options on", options_file("true"), std::nullopt, true},
        {"options off", options_file("false"), std::nullopt},
        {"option yes", options_file("yes"), std::nullopt},
        {"option 1", options_file("1"), std::nullopt},
        {"option empty", options_file(""), std::nullopt},
        {"option list", options_file("true, true"), std::nullopt},
        {"option bytes", options_file("@ByteArray(true)"), std::nullopt},
        {"port", "[connection]\nport=COM3\n", std::nullopt, false, "COM3"},
        {"port Automatisch", "[connection]\nport=Automatisch\n", std::nullopt},
        {"port list", "[connection]\nport=/dev/ttyS0, /dev/ttyS1\n", std::nullopt},
        {"port bytes", "[connection]\nport=@ByteArray(/dev/ttyS0)\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case replaces the whole file, so the keys it leaves out have to give their defaults
        // as well. With "option 1" the interval is expected to be 30 and the port empty.
        write_file(c.file);
        const Settings s(file);
        EXPECT_EQ(s.sensor_interval(), c.interval.value_or(30));
        // Only the exact word true switches an option on; yes, 1, a list or a byte array leave it
        // off.
        for (Option o : kOptions) EXPECT_EQ(s.option(o), c.options_on) << static_cast<int>(o);
        EXPECT_EQ(s.port(), c.port);
    }
    // A folder or a geometry of the wrong kind is none.
    write_file("[folders]\nkonfig=@ByteArray(/tmp)\ncsv=a, b\n[window]\ngeometry=klein\n");
    // The comma makes the second folder a list, and the byte array mark makes the first one
    // something other than text. Neither is turned into a path.
    const Settings s(file);
    EXPECT_EQ(s.folder(DialogFolder::Konfig), QString());
    EXPECT_EQ(s.folder(DialogFolder::Csv), QString());
    EXPECT_EQ(s.window_geometry(), QByteArray());
}

TEST_F(SettingsTest, ACorruptFileIsIgnoredAndReplacedOnTheNextWrite) {
    // Good keys in a file that does not parse are not trusted either.
    write_file(
        bytes("[folders]\nkonfig=/tmp\n[log]\nhex=true\n[sensor_test\ninterval=7\n\x00\xff\xfe"));
    {
        // The section header without its closing bracket spoils the whole file, so even the folder
        // and the option before it are ignored.
        Settings s(file);
        EXPECT_EQ(s.folder(DialogFolder::Konfig), QString());
        EXPECT_FALSE(s.option(Option::LogHex));
        EXPECT_EQ(s.sensor_interval(), 30);
        s.set_sensor_interval(12);
    }
    // The write must start from an empty set of keys. If the old ones were carried over, the
    // ignored folder would come back as a valid setting.
    EXPECT_FALSE(on_disk().contains("konfig=")) << on_disk().toStdString();
    const Settings next(file);
    EXPECT_EQ(next.sensor_interval(), 12);
    EXPECT_EQ(next.folder(DialogFolder::Konfig), QString());
}

}  // namespace

TEST_F(SettingsTest, TheAddressesLastChosenNewestFirstAndNoMore) {
    Settings s(file);
    EXPECT_TRUE(s.recent_addresses().isEmpty());
    for (int port = 1; port <= 7; ++port)
        s.remember_address(QStringLiteral("socket://10.0.0.9:%1").arg(port));
    // Seven addresses leave the five newest: 7, 6, 5, 4, 3. Choosing 5 again moves it to the front
    // without listing it twice, which gives 5, 7, 6, 4, 3.
    s.remember_address(QStringLiteral("socket://10.0.0.9:5"));
    EXPECT_EQ(Settings(file).recent_addresses(),
              (QStringList{"socket://10.0.0.9:5", "socket://10.0.0.9:7", "socket://10.0.0.9:6",
                           "socket://10.0.0.9:4", "socket://10.0.0.9:3"}));
    // What is no address is not listed.
    write_file(
        "[connection]\naddress1=/dev/ttyS0\naddress2=rfc2217://[::1]:2217\naddress3=socket://h\n");
    EXPECT_EQ(Settings(file).recent_addresses(), QStringList{"rfc2217://[::1]:2217"});
}
