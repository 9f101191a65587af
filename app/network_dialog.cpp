/*
 * Turns host, port and kind into the address text of a serial device server and offers a form for
 * entering them. network_entry does the checking; NetworkDialog::address hands it the three
 * fields, and check enables OK only while that gives an address. The constructor fills the fields
 * from the given address if it can be read.
 */
#include "app/network_dialog.h"

#include "app/mnemonics.h"

#include "link/network_address.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

std::optional<QString> network_entry(const QString& host, int port, bool rfc2217) {
    QString name = host.trimmed();
    // An IPv6 host may be typed in brackets: "[::1]" goes on as "::1". Blanks are trimmed before,
    // or the brackets might not stand at the ends.
    if (name.startsWith(u'[') && name.endsWith(u']')) name = name.mid(1, name.size() - 2);
    // The range is checked while port is still an int: the cast to 16 bits below would turn 65537
    // into 1.
    if (name.isEmpty() || port < 1 || port > 65535) return std::nullopt;
    NetworkAddress address;
    address.kind = rfc2217 ? NetworkAddress::Kind::Rfc2217 : NetworkAddress::Kind::Raw;
    address.host = name;
    address.port = static_cast<std::uint16_t>(port);
    // Written and read back: what the port table would not take is no address.
    const QString written = network_name(address);
    if (!network_address(written)) return std::nullopt;
    return written;
}

NetworkDialog::NetworkDialog(const QString& address, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("NetworkDialog"));
    setWindowTitle(QStringLiteral("Netzwerk"));
    auto* form = new QFormLayout(this);
    auto* note = new QLabel(
        QStringLiteral("Ein Geräteserver im Netz (z. B. ser2net) mit der Leitung zum ZK3. "
                       "Die Verbindung ist weder geschützt noch verschlüsselt: nur im "
                       "geschlossenen Netz oder über VPN."),
        this);
    note->setWordWrap(true);
    form->addRow(note);
    host = new QLineEdit(this);
    host->setObjectName(QStringLiteral("NetworkHost"));
    host->setAccessibleName(QStringLiteral("Host"));
    form->addRow(QStringLiteral("Host"), host);
    port = new QSpinBox(this);
    port->setObjectName(QStringLiteral("NetworkPort"));
    port->setAccessibleName(QStringLiteral("Port"));
    port->setRange(1, 65535);
    port->setValue(4001);
    form->addRow(QStringLiteral("Port"), port);
    kind = new QComboBox(this);
    kind->setObjectName(QStringLiteral("NetworkKind"));
    kind->setAccessibleName(QStringLiteral("Art"));
    // The order counts: address reads index 1 as RFC 2217, and the prefill below sets it the same
    // way.
    kind->addItem(QStringLiteral("Raw TCP (socket://)"));
    kind->addItem(QStringLiteral("RFC 2217 (rfc2217://)"));
    form->addRow(QStringLiteral("Art"), kind);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("NetworkOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("NetworkAbbrechen"));
    form->addRow(buttons);
    // Needs the object names set above, as the buttons are looked up by them.
    give_mnemonics(this, network_mnemonics());
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // An address that does not parse leaves the host empty, the port at 4001 and the kind at raw
    // TCP.
    if (const auto given = network_address(address)) {
        host->setText(given->host);
        port->setValue(given->port);
        kind->setCurrentIndex(given->kind == NetworkAddress::Kind::Rfc2217 ? 1 : 0);
    }
    // The host's text is what needs watching: the spin box holds the port within 1 to 65535. The
    // direct call afterwards sets OK for the text filled in before this connection.
    connect(host, &QLineEdit::textChanged, this, [this] { check(); });
    check();
}

std::optional<QString> NetworkDialog::address() const {
    return network_entry(host->text(), port->value(), kind->currentIndex() == 1);
}

void NetworkDialog::check() {
    buttons->button(QDialogButtonBox::Ok)->setEnabled(address().has_value());
}
