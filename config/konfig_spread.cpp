/*
 * Decodes a block's 96 texts into output codes, box bits and edit texts and hands them to a sink.
 * One walk holds all the decoding, so the order of the fields and the bit positions are stated
 * once. The spreading function runs that walk twice, first into a sink that ignores everything and
 * then into the real one.
 */
#include "config/konfig_spread.h"

#include <optional>

namespace {

struct BoxRef {
    KonfigBox box;
    int index;
};

// Swallows the writes; at_field keeps the base class's empty body, so a walk into this sink does
// nothing but convert.
class NoSink : public KonfigSink {
  public:
    void set_output(int, int, int) override {}
    void set_box(KonfigBox, int, int) override {}
    void set_edit(KonfigEdit, int, const QString&) override {}
};

// The boxes of one flag word, high byte first, bit 7 first.
void walk_flag_word(const std::array<QString, 96>& fields, int offset, KonfigBox zone_box,
                    std::optional<BoxRef> bit3_box, KonfigSink& sink) {
    sink.at_field(offset);
    const int high = StrToInt(fields[offset]);
    // Zone 0 takes bit 7: 200 is 11001000 and ticks zones 0, 1 and 4.
    for (int z = 0; z < 8; ++z) sink.set_box(zone_box, z, (high >> (7 - z)) & 1);
    sink.at_field(offset + 1);
    const int low = StrToInt(fields[offset + 1]);
    // 15 - z starts again at bit 7 for zone 8, then bit 6 for zone 9.
    for (int z = 8; z < kKonfigZones; ++z) sink.set_box(zone_box, z, (low >> (15 - z)) & 1);
    if (bit3_box) sink.set_box(bit3_box->box, bit3_box->index, (low >> 3) & 1);
}

void walk_edit(const std::array<QString, 96>& fields, int field, KonfigEdit edit, int index,
               KonfigSink& sink) {
    sink.at_field(field);
    sink.set_edit(edit, index, fields[field]);
}

}  // namespace

void walk_konfig_fields(const std::array<QString, 96>& fields, KonfigSink& sink) {
    using namespace konfig_offset;

    for (int r = 0; r < kKonfigRows; ++r) {
        const int at = row_code(r);
        sink.at_field(at);
        const int low = StrToInt(fields[at]);
        sink.set_output(r, 5, (low >> 6) & 3);
        sink.at_field(at + 1);
        const int middle = StrToInt(fields[at + 1]);
        // Two bits per output, index 4 lowest: 228 is 11100100 and gives codes 0, 1, 2, 3 to
        // indexes 4, 3, 2, 1.
        for (int i = 4; i >= 1; --i) sink.set_output(r, i, (middle >> (2 * (4 - i))) & 3);
        sink.at_field(at + 2);
        const int high = StrToInt(fields[at + 2]);
        sink.set_output(r, 0, high & 3);
    }

    walk_flag_word(fields, kRowFlags, KonfigBox::Row, BoxRef{KonfigBox::Row, kRowRe}, sink);

    for (int z = 0; z < kKonfigZones; ++z)
        walk_edit(fields, sun_threshold(z), KonfigEdit::SW, z, sink);

    walk_flag_word(fields, kSunFlags, KonfigBox::Sonne, std::nullopt, sink);

    for (int z = 0; z < kKonfigZones; ++z)
        walk_edit(fields, wind_threshold(z), KonfigEdit::SW_WI, z, sink);
    walk_edit(fields, kStormThreshold, KonfigEdit::SW_Sturm, 0, sink);

    walk_flag_word(fields, kWindFlags, KonfigBox::Wind, BoxRef{KonfigBox::Sturm, 0}, sink);

    for (int z = 0; z < kKonfigZones; ++z) {
        walk_edit(fields, vz_out(z), KonfigEdit::VZ_OUT, z, sink);
        walk_edit(fields, vz_in(z), KonfigEdit::VZ_IN, z, sink);
    }
    walk_edit(fields, kWindDelay, KonfigEdit::VZ_Wind, 0, sink);

    sink.at_field(kFurtherFlags);
    const int further = StrToInt(fields[kFurtherFlags]);
    sink.set_box(KonfigBox::Etnet, 0, (further >> kEtnetBit) & 1);
}

void spread_konfig_fields(const std::array<QString, 96>& fields, KonfigSink& sink) {
    NoSink dry_run;
    // Both walks read the same const texts, so a text that fails to convert throws here, before
    // sink is called.
    walk_konfig_fields(fields, dry_run);
    walk_konfig_fields(fields, sink);
}
