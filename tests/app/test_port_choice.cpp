#include "app/port_choice.h"
#include "support/memory_wsc32.h"

#include <gtest/gtest.h>

namespace {

QStringList entries(const QComboBox& box) {
    QStringList out;
    for (int i = 0; i < box.count(); ++i) out << box.itemText(i);
    return out;
}

}  // namespace

TEST(PortChoice, AutomaticFirstThenEveryPortReadAnewOnOpening) {
    MemoryWsc32 sio;
    auto first = sio.add_port();
    first->info.description = QStringLiteral("USB-Seriell");
    PortChoice choice([&sio] { return sio.list_ports(); });
    EXPECT_EQ(choice.objectName(), QStringLiteral("PortChoice"));
    EXPECT_EQ(entries(choice),
              (QStringList{"Automatisch", "COM1  " + first->info.path + "  USB-Seriell"}));
    EXPECT_EQ(choice.currentIndex(), 0);
    EXPECT_TRUE(choice.chosen_path().isEmpty());

    // An adapter plugged in later is there the next time the list opens.
    auto later = sio.add_port();
    choice.showPopup();
    choice.hidePopup();
    ASSERT_EQ(choice.count(), 3);
    EXPECT_EQ(choice.itemData(2).toString(), later->info.path);

    // The chosen port stays chosen; when it goes away it is marked, not dropped.
    choice.setCurrentIndex(2);
    later->unplug();
    choice.refresh();
    EXPECT_EQ(choice.chosen_path(), later->info.path);
    EXPECT_EQ(choice.currentText(), "COM2  " + later->info.path + "  (nicht vorhanden)");
    later->replug();
    choice.refresh();
    EXPECT_EQ(choice.currentText(), "COM2  " + later->info.path);
    EXPECT_EQ(choice.count(), 3);
}
