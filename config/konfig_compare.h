#pragma once
// What differs between the configuration on the page and the one the
// controller holds, field by field as the page's controls show it.

#include "config/konfig_build.h"
#include "config/str_to_int.h"
#include "link/telegramme.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

struct KonfigDifference {
    QString control;  // "NO_A3", "SW_NO", "Byte 0"
    QString meaning;  // "Nord Oben, Ausgang A3", "Schwellwert Sonne Nord Oben"
    QString page_value;
    QString controller_value;
    bool operator==(const KonfigDifference&) const = default;
};

// A configuration file's 96 fields as a block; throws EConvertError for a
// field that is not a whole number.
konfig_block_t konfig_block_from_texts(const std::array<QString, 96>& texts);
// The block's bytes as decimal texts, as the page and a file line hold them.
std::array<QString, 96> konfig_texts(const konfig_block_t& block);
// The block a configuration telegram carried.
konfig_block_t received_block(const T_tele_get_konfig_ZK3& record);

// Every control whose value differs, in block order, each value as the
// control would show it; then every byte whose bits without a control differ
// (A7 to A9, unused flag bits). page is the block that sending builds; with
// page_values, a threshold or delay whose edit is disabled (sent as 0) says so.
std::vector<KonfigDifference> compare_konfig(const konfig_block_t& page,
                                             const konfig_block_t& controller,
                                             const KonfigPageValues* page_values = nullptr);

// What a file holds that the block built from it does not carry: a value of
// a disabled edit (sent as 0) or bits that no control holds. page_value is
// the sent value, controller_value the file's. fields are the file's 96
// texts (an empty one counts as 0), block the one sending builds from them.
std::vector<KonfigDifference> konfig_not_carried(const std::array<QString, 96>& fields,
                                                 const konfig_block_t& block);
// A header and one line per value: "SW_NO (Schwellwert Sonne Nord Oben):
// In der Datei 77, gesendet 0"; nothing for an empty list.
QStringList konfig_not_carried_lines(const std::vector<KonfigDifference>& not_carried);
