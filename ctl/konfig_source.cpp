#include "ctl/konfig_source.h"

#include "ctl/ctl_options.h"
#include "files/csv_reader.h"
#include "files/konfig_file.h"
#include "files/string_grid.h"
#include "files/text_file.h"
#include "link/konvert.h"

#include <utility>

namespace {

// The page's controls as far as values() reads them, starting as start-up
// leaves them: every box ticked, every edit enabled. A box's rule runs only
// when its state changes, as QCheckBox::toggled does.
class ValuesSink : public KonfigSink {
  public:
    ValuesSink() {
        v.row_active.fill(true);
        for (KonfigZoneValues& zone : v.zones) {
            zone.CB_Sonne = true;
            zone.CB_WI = true;
        }
        v.CB_Sturm = true;
        v.CB_ETNET = true;
    }

    KonfigPageValues v;

    void set_output(int row, int output, int code) override {
        v.outputs[row][output] = code_to_item(code);
    }

    void set_box(KonfigBox box, int index, int bit) override {
        const bool on = bit == 1;
        switch (box) {
            case KonfigBox::Row:
                if (std::exchange(v.row_active[index], on) != on && index < kKonfigZones)
                    row_rule(index);
                return;
            case KonfigBox::Sonne:
                if (std::exchange(v.zones[index].CB_Sonne, on) != on) sun_rule(index, on);
                return;
            case KonfigBox::Wind:
                if (std::exchange(v.zones[index].CB_WI, on) != on)
                    v.zones[index].SW_WI.enabled = on;
                return;
            case KonfigBox::Sturm:
                if (std::exchange(v.CB_Sturm, on) != on) v.SW_Sturm.enabled = on;
                return;
            case KonfigBox::Etnet:
                v.CB_ETNET = on;
                return;
        }
    }

    void set_edit(KonfigEdit edit, int index, const QString& text) override {
        switch (edit) {
            case KonfigEdit::SW:
                v.zones[index].SW.text = text;
                return;
            case KonfigEdit::SW_WI:
                v.zones[index].SW_WI.text = text;
                return;
            case KonfigEdit::SW_Sturm:
                v.SW_Sturm.text = text;
                return;
            case KonfigEdit::VZ_OUT:
                v.zones[index].VZ_OUT.text = text;
                return;
            case KonfigEdit::VZ_IN:
                v.zones[index].VZ_IN.text = text;
                return;
            case KonfigEdit::VZ_Wind:
                v.VZ_Wind = text;
                return;
        }
    }

  private:
    void sun_rule(int zone, bool on) {
        KonfigZoneValues& z = v.zones[zone];
        z.SW.enabled = z.VZ_OUT.enabled = z.VZ_IN.enabled = on;
    }
    // Off disables the zone's edits; on enables those whose own box is ticked.
    void row_rule(int zone) {
        KonfigZoneValues& z = v.zones[zone];
        if (!v.row_active[zone]) {
            sun_rule(zone, false);
            z.SW_WI.enabled = false;
            return;
        }
        if (z.CB_Sonne) sun_rule(zone, true);
        if (z.CB_WI) z.SW_WI.enabled = true;
    }
};

}  // namespace

KonfigPageValues konfig_values_from_fields(const std::array<QString, 96>& fields) {
    ValuesSink sink;
    spread_konfig_fields(fields, sink);
    return sink.v;
}

std::variant<KonfigSource, CtlFailure> load_konfig_source(const QString& path) {
    try {
        StringGrid grid;
        TCSVReader reader(nullptr);
        reader.setCommaSeparator(u';');
        reader.setGrid(&grid);
        load_konfig_file(reader, path);
        const KonfigFileLine line = konfig_file_line(reader, grid);
        if (const auto fault = check_konfig_fields(line.fields, line.field_count))
            return CtlFailure{ctl_exit::kFile, konfig_load_fault_message(path, line.line, *fault)};
        KonfigSource source;
        source.values = konfig_values_from_fields(line.fields);
        if (const auto failed = build_konfig_block(source.values, source.block))
            return CtlFailure{ctl_exit::kFile, path + QStringLiteral(": ") + *failed};
        source.not_carried = konfig_not_carried(line.fields, source.block);
        return source;
    } catch (const EInOutError& e) {
        return CtlFailure{ctl_exit::kFile, file_failure_text(path, e)};
    } catch (const EConvertError& e) {
        return CtlFailure{ctl_exit::kFile, path + QStringLiteral(": ") + e.message() + u'.'};
    }
}
