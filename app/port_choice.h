#pragma once
// The choice of port: "Automatisch" for the search over every port, then
// each serial port by name, the device servers' addresses last chosen and
// "Netzwerk…", which asks for another. The list is read anew each time it is
// opened, so an adapter plugged in later appears.

#include "link/wsc32.h"
#include "session/link_texts.h"

#include <QComboBox>

#include <functional>
#include <vector>

class PortChoice : public QComboBox {
  public:
    using PortList = std::function<std::vector<PortInfo>()>;
    using Addresses = std::function<QStringList()>;
    // recent: the addresses to list, newest first.
    explicit PortChoice(PortList list_ports, Addresses recent = {}, QWidget* parent = nullptr);
    // "Netzwerk…" was chosen; the choice stays as it was until choose().
    void on_network_asked(std::function<void()> asked) { network_asked_ = std::move(asked); }
    // Chooses a port or address, listed or not.
    void choose(const QString& path);
    // Whether the last entry activated chose a port: "Netzwerk…" cancelled did not.
    bool took_choice() const { return took_choice_; }

    // Reads the ports anew; the chosen port stays chosen while it is listed.
    void refresh();
    // The device path of the chosen port; empty for "Automatisch".
    QString chosen_path() const { return currentData().toString(); }

    void showPopup() override;

  private:
    static constexpr int kEntryRole = Qt::UserRole + 1;    // the text as listed
    static constexpr int kNetworkRole = Qt::UserRole + 2;  // true on "Netzwerk…"
    void activated_entry(int index);
    PortList list_ports_;
    Addresses recent_;
    std::function<void()> network_asked_;
    int chosen_index_ = 0;
    bool took_choice_ = true;
};
