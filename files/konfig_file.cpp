/*
 * Turns a block into its one-line text file and a loaded file back into 96 text fields. Saving
 * takes two steps: konfig_target_path picks a free name through the caller's exists test, then
 * save_konfig_file creates it, while replace_konfig_file writes over a chosen file. Loading fills
 * the caller's TCSVReader; konfig_file_line then takes the fields from the grid and the counts
 * from the reader, so both must come from the same load.
 */
#include "files/konfig_file.h"

#include "files/file_errors.h"
#include "files/text_file.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

QString konfig_line(const konfig_block_t& block) {
    QString line;
    line.reserve(static_cast<qsizetype>(block.size()) * 4);
    for (std::size_t i = 0; i < block.size(); ++i) {
        if (i > 0) line.append(u';');
        line.append(QString::number(block[i] & 0xFF));
    }
    return line;
}

std::optional<QString> konfig_target_path(const QString& chosen,
                                          const std::function<bool(const QString&)>& exists) {
    if (!exists(chosen)) return chosen;
    QString base = chosen.left(std::max<qsizetype>(chosen.size() - 4, 0));
    const qsizetype n = base.size();
    // "a(3).txt" gives the base "a(3)", cut to "a", so the first candidate is "a(1).txt" and not
    // "a(3)(1).txt". "a(12).txt" keeps its group, because its "(" is not third from the end.
    if (n >= 3 && base.indexOf(u')') == n - 1 && base.indexOf(u'(') == n - 3) base.chop(3);
    for (int k = 1; k <= 99; ++k) {
        const QString candidate = base + u'(' + QString::number(k) + QStringLiteral(").txt");
        if (!exists(candidate)) return candidate;
    }
    return std::nullopt;
}

void save_konfig_file(const QString& path, const konfig_block_t& block) {
    create_text_file(path, konfig_line(block));
}

void replace_konfig_file(const QString& path, const konfig_block_t& block) {
    replace_text_file(path, konfig_line(block));
}

void load_konfig_file(TCSVReader& reader, const QString& path) {
    refuse_special_file(path);
    const QFileInfo info(path);
    // A missing file passes this test and is left to LoadFromFilename.
    if (info.isFile() && info.size() > kKonfigFileMaxBytes)
        throw EInOutError(EFBIG, QStringLiteral("Zu groß für eine Konfigurationsdatei "
                                                "(mehr als 1 MiB): ") +
                                     QDir::toNativeSeparators(path));
    reader.LoadFromFilename(path);
}

std::array<QString, 96> konfig_fields(const StringGrid& grid) {
    std::array<QString, 96> fields;
    for (int i = 0; i < 96; ++i) fields[static_cast<std::size_t>(i)] = grid.Cells(i, 0);
    return fields;
}

KonfigFileLine konfig_file_line(const TCSVReader& reader, const StringGrid& grid) {
    return {konfig_fields(grid), std::max(reader.Fieldscount(), 0),
            std::max(reader.SourceLine(0), 0) + 1};
}

QString konfig_saved_text(const QString& path) {
    return QStringLiteral("Es wurde erfolgreich in ") + path + QStringLiteral(" gespeichert!");
}
