#pragma once
// The choice of port: "Automatisch" for the search over every port, then
// each serial port by name. The list is read anew each time it is opened,
// so an adapter plugged in later appears.

#include "link/wsc32.h"
#include "session/link_texts.h"

#include <QComboBox>

#include <functional>
#include <vector>

class PortChoice : public QComboBox {
  public:
    using PortList = std::function<std::vector<PortInfo>()>;
    explicit PortChoice(PortList list_ports, QWidget* parent = nullptr);

    // Reads the ports anew; the chosen port stays chosen while it is listed.
    void refresh();
    // The device path of the chosen port; empty for "Automatisch".
    QString chosen_path() const { return currentData().toString(); }

    void showPopup() override;

  private:
    static constexpr int kEntryRole = Qt::UserRole + 1;  // the text as listed
    PortList list_ports_;
};
