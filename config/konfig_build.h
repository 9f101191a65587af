#pragma once
// Building the block from the editor's values: the checks in their fixed
// order, the range of every edit and what the checks say of one edit.

#include "config/konfig_layout.h"
#include "config/str_to_int.h"

#include <QString>

#include <array>
#include <optional>

struct KonfigEditValue {
    QString text = QStringLiteral("0");
    bool enabled = true;
};

struct KonfigZoneValues {
    KonfigEditValue SW;  // sun threshold, klx
    bool CB_Sonne = false;
    KonfigEditValue VZ_OUT;  // minutes
    KonfigEditValue VZ_IN;   // minutes
    KonfigEditValue SW_WI;   // wind threshold, km/h
    bool CB_WI = false;
};

// What the page holds, as the checks need it. The defaults are the page as
// created (before the start-up ticking).
struct KonfigPageValues {
    // Item index of xx_A1..xx_A6 per row; -1 when no item is selected.
    std::array<std::array<int, kKonfigOutputs>, kKonfigRows> outputs;
    std::array<bool, kKonfigRows> row_active{};  // xx_CB, RE_CB
    std::array<KonfigZoneValues, kKonfigZones> zones{};
    KonfigEditValue SW_Sturm;
    bool CB_Sturm = false;
    QString VZ_Wind = QStringLiteral("5");
    bool CB_ETNET = false;

    KonfigPageValues();
};

// Checks the values in their fixed order and builds the block while checking.
// Returns the message of the first failed check, or nothing when the block is
// complete. A text that is not a whole number throws EConvertError where it is
// converted. After a failure the block holds whatever was built up to then.
// named, when given, receives the objectName of the control the failed check
// (or the failed conversion) is about.
std::optional<QString> build_konfig_block(const KonfigPageValues& values, konfig_block_t& block,
                                          QString* named = nullptr);

// What the checks of build_konfig_block would say about this one edit on a
// page with these values: its range, the storm threshold against the wind
// thresholds, or a text that is no whole number. Nothing when they would
// accept it (a disabled edit that no check converts is accepted).
std::optional<QString> konfig_edit_refusal(const KonfigPageValues& values, KonfigEdit edit,
                                           int index);
// The range the checks accept, in the page's words ("SW [klx]: 1 bis 130").
QString konfig_edit_range_text(KonfigEdit edit);
