#include "ctl/ctl_batch.h"

#include "files/file_errors.h"
#include "files/text_file.h"

#include <QFile>

#include <utility>

std::optional<CtlFailure> CtlBatch::read(const QString& file) {
    file_ = file;
    QByteArray bytes;
    if (file == u'-') {
        QFile in;
        if (in.open(stdin, QIODevice::ReadOnly)) bytes = in.readAll();
    } else {
        try {
            bytes = read_file_bytes(file);
        } catch (const EInOutError& e) {
            return CtlFailure{ctl_exit::kFile, file + QStringLiteral(": ") + e.message() + u'.'};
        }
    }
    QString error;
    lines_ = parse_batch(QString::fromUtf8(bytes), &error);
    if (error.isEmpty()) return std::nullopt;
    lines_.clear();
    const QString name = file == u'-' ? QStringLiteral("Standardeingabe") : file;
    return CtlFailure{ctl_exit::kUsage, name + QStringLiteral(", ") + error};
}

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

const BatchLine& CtlBatch::advance() {
    ++at_;
    printed_ = false;
    due_ = true;
    return line();
}

bool CtlBatch::take_due() {
    return std::exchange(due_, false);
}
