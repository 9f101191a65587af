/*
 * Compares the German and English texts about the line and its ports with their exact wording.
 * Most tests pass plain values to one text function. The connection texts need a LinkSession on
 * in-memory ports, because how the session was started decides how the port is named. Port numbers
 * count from 0 in the code and from 1 in the COM names shown.
 */
#include "session/link_texts.h"

#include "support/memory_wsc32.h"

#include <gtest/gtest.h>

TEST(LinkTexts, StatusLineNamesEveryFigure) {
    // The eight figures all differ, so two of them swapped in the text would show.
    const LinkCounts c{.requests = 31,
                       .answers = 24,
                       .crc_wrong = 5,
                       .cut_off = 2,
                       .too_short = 1,
                       .unanswered = 7,
                       .discarded_bytes = 12,
                       .late = 3};
    // The text has its own order: late answers come before skipped bytes, the reverse of the
    // struct.
    EXPECT_EQ(link_status_text(c),
              QStringLiteral("Anfragen 31 | Antworten 24 | Verworfen: CRC falsch 5, abgebrochen 2, "
                             "zu kurz 1 | Ohne Antwort 7 | Verspätet 3 | Bytes übersprungen 12"));
}

TEST(LinkTexts, PortEntrySaysWhatIsKnown) {
    struct Case {
        const char* name;
        PortInfo port;
        const char* text;
    } cases[] = {
        {"nothing known", {1, "/dev/pts/4", {}, {}, {}}, "COM2  /dev/pts/4"},
        {"everything known",
         {0, "/dev/ttyUSB0", "FT232R USB UART", "FTDI", "A1B2"},
         "COM1  /dev/ttyUSB0  FT232R USB UART, FTDI, Nr. A1B2"},
        {"maker only", {3, "/dev/ttyACM0", {}, "Arduino", {}}, "COM4  /dev/ttyACM0  Arduino"},
        {"same maker as description",
         {2, "/dev/ttyS2", "Intel", "Intel", {}},
         "COM3  /dev/ttyS2  Intel"},
        {"Windows name",
         {2, "COM3", "USB-SERIAL CH340", "wch.cn", {}},
         "COM3  USB-SERIAL CH340, wch.cn"},
    };
    // Number 1 gives COM2. Empty parts drop out with their commas, a maker equal to the
    // description is shown once, and a path that is already the COM name is not repeated: number 2
    // with path COM3 gives a single COM3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(port_entry_text(c.port), QString::fromUtf8(c.text));
    }
}

TEST(LinkTexts, PortInUseNamesThePort) {
    EXPECT_EQ(
        port_in_use_text(QStringLiteral("COM2 (/dev/ttyUSB1)")),
        QStringLiteral("Der Port COM2 (/dev/ttyUSB1) wird von einem anderen Programm benutzt."));
}

// The search names a port by its COM name; a port chosen by its path by both.
TEST(LinkTexts, ConnectionTextsNameThePortAsTheSearchChoseIt) {
    MemoryWsc32 sio;
    // Two ports, so that index 1 exists and COM2 can be told from index and from count.
    sio.add_port();
    sio.add_port();
    LinkSession link(sio);
    link.start();
    EXPECT_EQ(connection_failed_text(link, 1), QStringLiteral("Connection via COM2 failed!"));
    EXPECT_EQ(connected_text(link, 1), QStringLiteral("ZK3 Connected via COM2"));
    // Started again with a path, the same index 1 now reads "COM2 (memory/1)".
    link.start(QStringLiteral("memory/1"));
    EXPECT_EQ(connection_failed_text(link, 1),
              QStringLiteral("Connection via COM2 (memory/1) failed!"));
    EXPECT_EQ(connected_text(link, 1), QStringLiteral("ZK3 Connected via COM2 (memory/1)"));
    const Timestamp when{QStringLiteral("16.12.2026"), QStringLiteral("08:09:10"),
                         QDate(2026, 12, 16)};
    EXPECT_EQ(line_lost_text(link, when),
              QStringLiteral("Verbindung unterbrochen: COM2 (memory/1): 16.12.2026: Uhrzeit = "
                             "08:09:10"));
    EXPECT_EQ(line_back_text(link, when),
              QStringLiteral("Verbindung wiederhergestellt: COM2 (memory/1): 16.12.2026: "
                             "Uhrzeit = 08:09:10"));
    // Here the caller supplies the leading words, with their colon and space; port and time follow
    // as in the two texts above.
    EXPECT_EQ(port_event_text(link, QStringLiteral("ZK3 antwortet wieder: "), when),
              QStringLiteral("ZK3 antwortet wieder: COM2 (memory/1): 16.12.2026: Uhrzeit = "
                             "08:09:10"));
    link.close_port();
}

TEST(LinkTexts, TheSearchsFailures) {
    EXPECT_EQ(no_controller_text(),
              QStringLiteral("Es konnte keine Verbindung zur ZK3 hergestellt werden!! Bitte "
                             "erneut versuchen."));
    EXPECT_EQ(port_not_opened_text(),
              QStringLiteral("Der Comport konnte nicht geöffnet werden!! Fehler! Das Programm wird "
                             "beendet"));
}
