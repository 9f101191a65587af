#pragma once
// The dialog of the port choice's entry "Netzwerk…": host, port and kind of a
// serial device server, filled in from the address given (the last one used).

#include <QDialog>

#include <optional>

class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QSpinBox;

// The address the three fields give, as the port table names it; none while
// they give no valid one.
std::optional<QString> network_entry(const QString& host, int port, bool rfc2217);

class NetworkDialog : public QDialog {
  public:
    explicit NetworkDialog(const QString& address, QWidget* parent = nullptr);
    std::optional<QString> address() const;

    QLineEdit* host = nullptr;  // "NetworkHost"
    QSpinBox* port = nullptr;   // "NetworkPort"
    QComboBox* kind = nullptr;  // "NetworkKind": raw TCP, RFC 2217
    QDialogButtonBox* buttons = nullptr;

  private:
    void check();
};
