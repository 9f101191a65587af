#pragma once
// Alt mnemonics on the buttons of the window and its dialogs: one letter each,
// distinct among the buttons a window shows at once (the frame's and one
// page's). The letters are listed in docs/controls.md.

#include <QChar>
#include <QString>

#include <span>

class QWidget;

struct Mnemonic {
    const char* name;  // the button's objectName
    QChar letter;      // underlined where it first stands in the caption, any case
};

// The window's frame and its three pages.
std::span<const Mnemonic> window_mnemonics();
// "Sensorprüfung", "Verlauf", the comparison and "Servicebericht".
std::span<const Mnemonic> sensor_check_mnemonics();
std::span<const Mnemonic> history_mnemonics();
std::span<const Mnemonic> comparison_mnemonics();
std::span<const Mnemonic> report_mnemonics();
std::span<const Mnemonic> network_mnemonics();

// The caption with '&' before the letter's first place; as it was when the
// letter is not in it.
QString with_mnemonic(const QString& caption, QChar letter);

// Gives each named button under window its letter. The accessible name stays
// the caption without '&'.
void give_mnemonics(QWidget* window, std::span<const Mnemonic> table);
