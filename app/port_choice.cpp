#include "app/port_choice.h"
#include "session/link_texts.h"

PortChoice::PortChoice(PortList list_ports, QWidget* parent)
    : QComboBox(parent), list_ports_(std::move(list_ports)) {
    setObjectName(QStringLiteral("PortChoice"));
    setAccessibleName(QStringLiteral("Port"));
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    refresh();
}

void PortChoice::refresh() {
    const QString chosen = chosen_path();
    const QString chosen_text = currentData(kEntryRole).toString();
    clear();
    addItem(QStringLiteral("Automatisch"), QString());
    auto add = [this](const QString& text, const QString& path) {
        addItem(text, path);
        setItemData(count() - 1, text, kEntryRole);
        setItemData(count() - 1, text, Qt::ToolTipRole);
    };
    for (const PortInfo& port : list_ports_())
        if (port.port >= 0) add(port_entry_text(port), port.path);
    // A chosen port that went away stays chosen, so the choice is not lost.
    if (!chosen.isEmpty() && findData(chosen) < 0) {
        add(chosen_text, chosen);
        setItemText(count() - 1, chosen_text + QStringLiteral("  (nicht vorhanden)"));
    }
    setCurrentIndex(std::max(0, findData(chosen)));
}

void PortChoice::showPopup() {
    refresh();
    QComboBox::showPopup();
}
