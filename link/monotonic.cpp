/*
 * Gives the milliseconds since its own first call.
 */
#include "link/monotonic.h"

#include <QElapsedTimer>

std::int64_t steady_ms() {
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}
