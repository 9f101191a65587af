/*
 * Keeps a combo box of ports whose list can be rebuilt without losing the selection. refresh notes
 * the chosen path, refills the list and selects that path again; showPopup and choose rely on it.
 * "Netzwerk…" is an action and not a port: chosen_index_ remembers the last real entry, so that
 * activated_entry can go back to it before asking for an address.
 */
#include "app/port_choice.h"
#include "session/link_texts.h"

PortChoice::PortChoice(PortList list_ports, Addresses recent, QWidget* parent)
    : QComboBox(parent), list_ports_(std::move(list_ports)), recent_(std::move(recent)) {
    setObjectName(QStringLiteral("PortChoice"));
    setAccessibleName(QStringLiteral("Port"));
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    refresh();
    connect(this, &QComboBox::activated, this, [this](int index) { activated_entry(index); });
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && !itemData(index, kNetworkRole).toBool()) chosen_index_ = index;
    });
}

void PortChoice::refresh() {
    // Both are read before clear(), which drops them. The text comes from kEntryRole and not from
    // the shown caption, or "  (nicht vorhanden)" would be appended once more at each refresh.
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
    if (recent_)
        for (const QString& address : recent_())
            if (findData(address) < 0) add(address, address);
    // A chosen port that went away stays chosen, so the choice is not lost.
    if (!chosen.isEmpty() && findData(chosen) < 0) {
        add(chosen_text, chosen);
        setItemText(count() - 1, chosen_text + QStringLiteral("  (nicht vorhanden)"));
    }
    // Last, so that it never takes a chosen port's place.
    if (recent_) {
        addItem(QStringLiteral("Netzwerk…"), QString());
        setItemData(count() - 1, true, kNetworkRole);
    }
    // findData gives -1 for no match; the first entry is taken then.
    setCurrentIndex(std::max(0, findData(chosen)));
}

void PortChoice::choose(const QString& path) {
    if (findData(path) < 0) {
        refresh();
        if (findData(path) < 0) {
            // Goes in before "Netzwerk…", which stays last: with five entries the new one lands at
            // index 4.
            insertItem(count() - (recent_ ? 1 : 0), path, path);
            setItemData(findData(path), path, kEntryRole);
        }
    }
    setCurrentIndex(findData(path));
}

void PortChoice::activated_entry(int index) {
    took_choice_ = true;
    if (!itemData(index, kNetworkRole).toBool()) return;
    const int before = chosen_index_;
    // "Netzwerk…" is already the current entry here; the old one is put back first, so a cancelled
    // question changes nothing. If the callback chooses another entry, the index differs from
    // before and took_choice_ becomes true.
    setCurrentIndex(before);
    if (network_asked_) network_asked_();
    took_choice_ = currentIndex() != before || chosen_index_ != before;
}

void PortChoice::showPopup() {
    refresh();
    QComboBox::showPopup();
}
