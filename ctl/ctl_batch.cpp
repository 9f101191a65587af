/*
 * Reads a batch script as a whole, parses it into lines_ and steps through them. The running line
 * is lines_[at_]; advance() moves to the next and sets due_, which take_due() hands out once.
 */
#include "ctl/ctl_batch.h"

#include "files/file_errors.h"
#include "files/text_file.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <utility>

namespace {

// Standard input up to `at_most` bytes: whatever it is, it is never read whole.
QByteArray read_stdin(qint64 at_most) {
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) return {};
    QByteArray bytes;
    // A piece is at most 64 KiB and never more than what is left; an empty one, at the end or on
    // an error, stops the loop.
    while (bytes.size() < at_most) {
        const QByteArray piece = in.read(std::min<qint64>(at_most - bytes.size(), 1 << 16));
        if (piece.isEmpty()) break;
        bytes += piece;
    }
    return bytes;
}

}  // namespace

std::optional<CtlFailure> CtlBatch::read(const QString& file) {
    file_ = file;
    const bool from_stdin = file == u'-';
    const QString name = from_stdin ? QStringLiteral("Standardeingabe") : file;
    const auto too_large = [&name] {
        return CtlFailure{ctl_exit::kUsage,
                          name + QStringLiteral(": größer als %1 KiB; ein batch ist kürzer.")
                                     .arg(kMaxScriptBytes / 1024)};
    };
    QByteArray bytes;
    if (from_stdin) {
        // One byte above the limit is asked for: 262145 bytes show a script that is too long,
        // while exactly 262144 pass.
        bytes = read_stdin(kMaxScriptBytes + 1);
    } else {
        try {
            refuse_special_file(file);
            if (QFileInfo(file).size() > kMaxScriptBytes) return too_large();
            bytes = read_file_bytes(file, kMaxScriptBytes + 1);
        } catch (const EInOutError& e) {
            return CtlFailure{ctl_exit::kFile, file_failure_text(file, e)};
        }
    }
    // Decides for standard input, and for a file that gave more bytes than the size it reported.
    if (bytes.size() > kMaxScriptBytes) return too_large();
    QString error;
    lines_ = parse_batch(QString::fromUtf8(bytes), &error);
    if (error.isEmpty()) return std::nullopt;
    // active() goes by lines_ alone, so nothing may remain in it after an error.
    lines_.clear();
    return CtlFailure{ctl_exit::kUsage, name + QStringLiteral(", ") + error};
}

// A line whose command takes no file adds an empty string.
QStringList CtlBatch::files() const {
    QStringList named{file_};
    for (const BatchLine& line : lines_) named << line.options.file;
    return named;
}

void CtlBatch::tag(QJsonObject& object) const {
    if (!active()) return;
    object.insert(QStringLiteral("line"), line().number);
    object.insert(QStringLiteral("command"), line().text);
}

// Call only while has_next() is true, as at_ is not checked here. due_ starts out false, so
// take_due() does not announce the first line.
const BatchLine& CtlBatch::advance() {
    ++at_;
    printed_ = false;
    due_ = true;
    return line();
}

bool CtlBatch::take_due() {
    return std::exchange(due_, false);
}
