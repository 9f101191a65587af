/*
 * Writes to the standard streams with every result checked and turns a lost write into the exit
 * status. write() notes the first error of each stream in one of two file-wide records, and
 * finish() adds the last flushes and reads both. It must therefore run after the last output.
 */
#include "files/std_streams.h"

#include "files/file_errors.h"

#include <QString>

#include <cerrno>

namespace std_streams {

namespace {

struct Failure {
    int error_number = 0;  // 0: none
};
Failure out_failure;
Failure err_failure;

Failure& failure_of(std::FILE* stream) {
    return stream == stderr ? err_failure : out_failure;
}

void note(Failure& failure) {
    // Only the first error is kept, as later ones are often just its results; EIO stands in when
    // errno says nothing.
    if (failure.error_number == 0) failure.error_number = errno != 0 ? errno : EIO;
}

}  // namespace

bool write(std::FILE* stream, const QByteArray& bytes) {
    // Cleared so that an older errno is not blamed on this write.
    errno = 0;
    const bool ok = std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()),
                                stream) == static_cast<std::size_t>(bytes.size()) &&
                    std::fflush(stream) == 0;
    if (!ok) note(failure_of(stream));
    return ok;
}

int finish(const char* program, int status) {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) note(out_failure);
    errno = 0;
    if (std::fflush(stderr) != 0 || std::ferror(stderr) != 0) note(err_failure);
    // Skipped when standard error has failed too, since the message could not get out.
    if (out_failure.error_number != 0 && err_failure.error_number == 0)
        write(stderr, QStringLiteral("%1: Standardausgabe: %2.\n")
                          .arg(QString::fromUtf8(program), io_error_text(out_failure.error_number))
                          .toUtf8());
    return out_failure.error_number != 0 || err_failure.error_number != 0 ? kWriteFailed : status;
}

void reset() {
    out_failure = {};
    err_failure = {};
    std::clearerr(stdout);
    std::clearerr(stderr);
}

}  // namespace std_streams
