#include "files/file_pair.h"

#include "files/file_errors.h"
#include "files/file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace {

std::filesystem::path fs_path(const QString& path) {
    return std::filesystem::path(QDir::toNativeSeparators(path).toStdU16String());
}

QString failed(const QString& path, int error_number) {
    return path + QStringLiteral(": ") + io_error_text(error_number) + u'.';
}

// A name beside PATH that nothing has: ".<name>.<what>-<random>".
QString free_name_beside(const QString& path, const QString& what) {
    const QFileInfo info(path);
    for (;;) {
        const QString name =
            QStringLiteral(".%1.%2-%3")
                .arg(info.fileName(), what)
                .arg(QRandomGenerator::global()->generate() & 0xFFFFFF, 6, 16, QChar(u'0'));
        QString beside = info.dir().filePath(name);
        if (!file_io::name_taken(beside)) return beside;
    }
}

// The bytes in a file of their own beside the target; its name, or the failure.
struct Written {
    QString path;
    int error = 0;
};

Written write_beside(const PairFile& file) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString beside = free_name_beside(file.path, QStringLiteral("neu"));
        QFile out(beside);
        file_io::clear_last_error();
        // NewOnly: created here and now, never an existing name or a link.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            const int err = file_io::last_error();
            if (err == EEXIST) continue;
            return {QString(), file_io::open_failure(err != 0 ? err : EIO, file.path)};
        }
        int err = file_io::write_all(out, file.bytes);
        out.close();
        if (err == 0 && out.error() != QFileDevice::NoError) err = EIO;
        if (err != 0) {
            file_io::remove_file(beside);
            return {QString(), err};
        }
        return {beside, 0};
    }
    return {QString(), EEXIST};
}

// A target moved into place: the old file at its name kept aside until the
// pair is complete.
struct Placed {
    QString aside;  // empty when there was no old file
    int error = 0;
};

Placed place(const QString& written, const QString& target, const RenameFile& rename) {
    Placed placed;
    if (file_io::name_taken(target)) {
        placed.aside = free_name_beside(target, QStringLiteral("alt"));
        if (const int err = rename(target, placed.aside); err != 0) return {QString(), err};
    }
    placed.error = rename(written, target);
    if (placed.error != 0 && !placed.aside.isEmpty() && rename(placed.aside, target) == 0)
        placed.aside.clear();
    return placed;
}

}  // namespace

std::optional<QString> refused_pair_target(const QString& path, bool may_replace,
                                           const QString& refusal) {
    if (QFileInfo(path).isSymbolicLink())
        return path + QStringLiteral(
                          ": Ist ein symbolischer Link; durch einen Link wird hier nicht "
                          "geschrieben.");
    switch (file_io::name_kind(path)) {
        case file_io::NameKind::Folder:
            return failed(path, EISDIR);
        case file_io::NameKind::Special:
            return failed(path, kNotRegularFile);
        case file_io::NameKind::Dangling:
            return failed(path, kNotAFileThere);
        case file_io::NameKind::RegularFile:
            if (!may_replace) return path + QStringLiteral(": ") + refusal;
            return std::nullopt;
        case file_io::NameKind::Free:
            if (!QFileInfo(path).absoluteDir().exists()) return failed(path, ENOTDIR);
            return std::nullopt;
    }
    return std::nullopt;
}

int rename_file(const QString& from, const QString& to) {
    std::error_code ec;
    std::filesystem::rename(fs_path(from), fs_path(to), ec);
    if (!ec) return 0;
    const int err = ec.default_error_condition().value();
    return err != 0 ? err : EIO;
}

std::optional<QString> write_file_pair(const PairFile& first, const PairFile& second,
                                       const RenameFile& rename) {
    const Written first_new = write_beside(first);
    if (first_new.error != 0) return failed(first.path, first_new.error);
    const Written second_new = write_beside(second);
    if (second_new.error != 0) {
        file_io::remove_file(first_new.path);
        return failed(second.path, second_new.error);
    }
    const Placed first_placed = place(first_new.path, first.path, rename);
    if (first_placed.error != 0) {
        file_io::remove_file(first_new.path);
        file_io::remove_file(second_new.path);
        QString text = failed(first.path, first_placed.error);
        if (!first_placed.aside.isEmpty())
            text += QStringLiteral(" Die alte Datei liegt noch als %1 daneben.")
                        .arg(QFileInfo(first_placed.aside).fileName());
        return text;
    }
    const Placed second_placed = place(second_new.path, second.path, rename);
    if (second_placed.error == 0) {
        if (!first_placed.aside.isEmpty()) file_io::remove_file(first_placed.aside);
        if (!second_placed.aside.isEmpty()) file_io::remove_file(second_placed.aside);
        return std::nullopt;
    }
    file_io::remove_file(second_new.path);
    QString text = failed(second.path, second_placed.error);
    if (!second_placed.aside.isEmpty())
        text += QStringLiteral(" Die alte Datei liegt noch als %1 daneben.")
                    .arg(QFileInfo(second_placed.aside).fileName());
    const QString first_name = QFileInfo(first.path).fileName();
    if (first_placed.aside.isEmpty()) {
        // There was no old first file: the new one goes again.
        file_io::remove_file(first.path);
        if (file_io::name_taken(first.path))
            return text +
                   QStringLiteral(" %1 konnte nicht wieder entfernt werden.").arg(first_name);
        return text + QStringLiteral(" %1 wurde wieder entfernt.").arg(first_name);
    }
    // Moved back onto a free name: not every system replaces by a rename.
    file_io::remove_file(first.path);
    if (const int err = rename(first_placed.aside, first.path); err != 0)
        return text +
               QStringLiteral(
                   " Das alte %1 konnte nicht zurückgelegt werden (%2); es liegt als %3 "
                   "daneben.")
                   .arg(first_name, io_error_text(err), QFileInfo(first_placed.aside).fileName());
    return text + QStringLiteral(" Das alte %1 ist wieder an seinem Platz.").arg(first_name);
}
