/*
 * Turns a configuration file into page values and a block on a model that lives only for the call;
 * each failure handled here comes back as a CtlFailure with kFile.
 */
#include "ctl/konfig_source.h"

#include "config/konfig_file_load.h"
#include "config/konfig_model.h"
#include "config/str_to_int.h"
#include "ctl/ctl_options.h"
#include "files/csv_reader.h"
#include "files/file_errors.h"
#include "files/string_grid.h"
#include "files/text_file.h"

std::variant<KonfigSource, CtlFailure> load_konfig_source(const QString& path) {
    try {
        StringGrid grid;
        TCSVReader reader(nullptr);
        KonfigModel model;
        // Before the load, so that the file is laid over the start-up state.
        model.tick_start_boxes();
        auto result = load_konfig_file_onto(model, reader, grid, path);
        // This text goes out unchanged; a refusal gets the path in front.
        if (const auto* fault = std::get_if<QString>(&result))
            return CtlFailure{ctl_exit::kFile, *fault};
        KonfigFileLoaded& loaded = std::get<KonfigFileLoaded>(result);
        if (loaded.refused)
            return CtlFailure{ctl_exit::kFile, path + QStringLiteral(": ") + *loaded.refused};
        return KonfigSource{model.values(), loaded.block, std::move(loaded.not_carried)};
    } catch (const EInOutError& e) {
        return CtlFailure{ctl_exit::kFile, file_failure_text(path, e)};
    } catch (const EConvertError& e) {
        // Path "a.csv" and message "x" give "a.csv: x."
        return CtlFailure{ctl_exit::kFile, path + QStringLiteral(": ") + e.message() + u'.'};
    }
}
