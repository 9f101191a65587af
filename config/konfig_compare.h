#pragma once
// What differs between the configuration on the page and the one the
// controller holds, field by field as the page's controls show it.

#include "config/konfig_block.h"

#include <QString>

#include <array>
#include <vector>

struct KonfigDifference {
    QString control;  // "NO_A3", "SW_NO", "Byte 0"
    QString meaning;  // "Nord Oben, Ausgang A3", "Schwellwert Sonne Nord Oben"
    QString page_value;
    QString controller_value;
    bool operator==(const KonfigDifference&) const = default;
};

// A received configuration's 96 decimal texts as a block; throws
// EConvertError for a text that is not a whole number.
konfig_block_t konfig_block_from_texts(const std::array<QString, 96>& texts);

// Every control whose value differs, in block order, each value as the
// control would show it; then every byte whose bits without a control differ
// (A7 to A9, unused flag bits). page is the block that sending builds; with
// page_values, a threshold or delay whose edit is disabled (sent as 0) says so.
std::vector<KonfigDifference> compare_konfig(const konfig_block_t& page,
                                             const konfig_block_t& controller,
                                             const KonfigPageValues* page_values = nullptr);
