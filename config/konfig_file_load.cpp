/*
 * Reads a semicolon-separated file through the caller's reader and grid, checks its fields, and
 * only then spreads them onto the model and builds the block from it. A field fault returns early
 * as a message, while a refusal by the block checks is part of a normal result.
 */
#include "config/konfig_file_load.h"

#include "config/konfig_fields.h"
#include "config/konfig_model.h"
#include "config/str_to_int.h"
#include "files/csv_reader.h"
#include "files/string_grid.h"

std::variant<KonfigFileLoaded, QString> load_konfig_file_onto(KonfigModel& model,
                                                              TCSVReader& reader, StringGrid& grid,
                                                              const QString& path) {
    reader.setCommaSeparator(u';');
    reader.setGrid(&grid);
    load_konfig_file(reader, path);
    KonfigFileLoaded loaded;
    loaded.line = konfig_file_line(reader, grid);
    const std::array<QString, 96>& fields = loaded.line.fields;
    if (const auto fault = check_konfig_fields(fields, loaded.line.field_count))
        return konfig_load_fault_message(path, loaded.line.line, *fault);
    model.load_fields(fields);
    try {
        // values() comes after load_fields, so the build sees which edits the loaded boxes
        // enabled.
        loaded.refused = build_konfig_block(model.values(), loaded.block);
    } catch (const EConvertError& e) {
        loaded.refused = e.message() + u'.';
    }
    if (!loaded.refused) loaded.not_carried = konfig_not_carried(fields, loaded.block);
    return loaded;
}
