#pragma once
// A file's 96 fields against the controls they feed: which controls each
// field writes, the check of a line before it is loaded, and the message
// that names a field that cannot be loaded.

#include <QString>

#include <array>
#include <optional>

// The controls that field 0..95 feeds, in the order written ("NO_A6",
// "NO_CB, NM_CB, ..."); for the fixed bits of a row code only its output.
QString konfig_field_controls(int field);

// Why a file's line cannot be loaded. field counts from 0.
struct KonfigFieldFault {
    int field;
    QString reason;  // "'abc' ist kein gültiger Integerwert", ...
};

// Checks a file's fields before anything is loaded: the line must have 96
// fields (field_count counts those of the line, 0 for a file without data),
// row code and flag fields must be whole numbers, and a threshold or delay
// field may hold digits only, as its edit does. Nothing when all is well.
std::optional<KonfigFieldFault> check_konfig_fields(const std::array<QString, 96>& fields,
                                                    int field_count);

// "Die Konfiguration wurde nicht geladen: ..." naming file, line (from 1),
// field (from 1) and its controls.
QString konfig_load_fault_message(const QString& path, int line, const KonfigFieldFault& fault);
