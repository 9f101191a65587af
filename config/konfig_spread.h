#pragma once
// Spreading a block's 96 texts over the editor's controls, in block order.

#include "config/konfig_layout.h"
#include "config/str_to_int.h"

#include <QString>

#include <array>

class KonfigSink {
  public:
    virtual ~KonfigSink() = default;
    // Field 0..95 whose writes follow.
    virtual void at_field(int /*field*/) {}
    // Selects the item of the output code (code_to_combo).
    virtual void set_output(int row, int output, int code) = 0;
    // Ticks the box for bit 1, clears it otherwise (bit_to_checkbox).
    virtual void set_box(KonfigBox box, int index, int bit) = 0;
    virtual void set_edit(KonfigEdit edit, int index, const QString& text) = 0;
};

// Walks the 96 texts in block order: row codes (A6 down to A1 per row), row
// flags, sun thresholds, sun flags, wind thresholds and storm threshold, wind
// flags, delays, further flags. Every row code and flag text is converted
// before the sink hears anything: one that is not a whole number throws
// EConvertError and nothing is written. Threshold and delay texts go in
// unchanged.
void spread_konfig_fields(const std::array<QString, 96>& fields, KonfigSink& sink);

// As spread_konfig_fields, without the conversion of every field first: each
// is converted when it is reached, so the sink has heard the fields before
// one that throws.
void walk_konfig_fields(const std::array<QString, 96>& fields, KonfigSink& sink);
