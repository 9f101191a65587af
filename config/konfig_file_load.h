#pragma once
// A configuration file loaded onto the page's model, the same for the window
// and zk3ctl: read with the window's reader, its fields checked all or
// nothing, spread onto the model, and the page's checks run on the result.

#include "config/konfig_build.h"
#include "config/konfig_compare.h"
#include "files/file_errors.h"
#include "files/konfig_file.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

class KonfigModel;
class StringGrid;
class TCSVReader;

struct KonfigFileLoaded {
    KonfigFileLine line;  // the file's fields as read
    // The block that sending builds from the loaded page, unless the checks
    // refuse it: their message, with a full stop after a conversion error.
    konfig_block_t block{};
    std::optional<QString> refused;
    // What the file holds and the block does not carry; empty when refused.
    std::vector<KonfigDifference> not_carried;
};

// The message of a field that cannot be loaded, with the model untouched;
// a file that cannot be read throws EInOutError before anything changes.
std::variant<KonfigFileLoaded, QString> load_konfig_file_onto(KonfigModel& model,
                                                              TCSVReader& reader, StringGrid& grid,
                                                              const QString& path);
