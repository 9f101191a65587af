#pragma once
// The configuration text file: one line of the 96 block values as decimal
// numbers joined by ";", CR LF, no byte-order mark. A save never replaces an
// existing file; it writes a numbered sibling instead.

#include "files/csv_reader.h"
#include "files/file_errors.h"
#include "files/string_grid.h"
#include "link/telegramme.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

// Shown when every numbered name of the chosen base name is taken.
inline const QString meldung_kein_freier_dateiname = QStringLiteral(
    "Es konnte kein freier Dateiname gefunden werden, die Konfiguration wurde nicht "
    "gespeichert!! Bitte einen anderen Namen wählen.");

// Each entry as the byte that is sent for it (its low eight bits).
QString konfig_line(const konfig_block_t& block);

// The chosen path when it is free; otherwise the first free one of
// base(1).txt .. base(99).txt, where base is the path without its last four
// characters and without a trailing one-character group "(x)" when that holds
// the first parentheses of the path. Nothing when all 99 are taken.
std::optional<QString> konfig_target_path(const QString& chosen,
                                          const std::function<bool(const QString&)>& exists);

// Creates the file (it must not exist yet) with the line; raises EInOutError.
void save_konfig_file(const QString& path, const konfig_block_t& block);
// Replaces the file whole, or creates it: only a regular file, and through a link.
void replace_konfig_file(const QString& path, const konfig_block_t& block);
// "Es wurde erfolgreich in <path> gespeichert!"
QString konfig_saved_text(const QString& path);

// Far larger than any configuration file there is (one line of 96 numbers).
inline constexpr qint64 kKonfigFileMaxBytes = qint64{1024} * 1024;

// Reads the file into the reader; raises EInOutError naming the file when it
// is no regular file or larger than kKonfigFileMaxBytes, before reading it.
void load_konfig_file(TCSVReader& reader, const QString& path);

// Fields 0..95 of a loaded file: row 0 of the reader's grid, empty where missing.
std::array<QString, 96> konfig_fields(const StringGrid& grid);

// Where a loaded file's data stand: the fields of its line as
// konfig_fields gives them, how many the line has (0 for a file without
// data) and its number in the file, counted from 1.
struct KonfigFileLine {
    std::array<QString, 96> fields;
    int field_count = 0;
    int line = 1;
};
KonfigFileLine konfig_file_line(const TCSVReader& reader, const StringGrid& grid);
