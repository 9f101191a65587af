/*
 * Each request keeps its watch's counters as they stood when it went out; take_missed() compares
 * them with the current ones to settle its fate.
 */
#include "app/asked_requests.h"

#include <algorithm>

void AskedRequests::asked(const LinkFigures& figures, Kind kind, const QString& text,
                          const QString& time) {
    const AnswerWatch& w = figures.watch(kind);
    asked_.push_back({kind, text, time, w.misses_counted(), w.answers(), w.requests()});
}

QStringList AskedRequests::take_missed(const LinkFigures& figures) {
    QStringList notices;
    std::erase_if(asked_, [&](const Asked& a) {
        const AnswerWatch& w = figures.watch(a.kind);
        // Tested before the misses: stored at 5 requests, a count of 6 means a newer one, so a
        // miss is dropped without notice.
        if (w.requests() > a.requests) return true;
        if (w.misses_counted() > a.missed) {
            notices.append(no_answer_notice(a.text, a.time));
            return true;
        }
        return w.answers() > a.answers || !w.waiting();
    });
    return notices;
}

QString no_answer_notice(const QString& request, const QString& time) {
    return QStringLiteral("Keine Antwort auf %1 (%2)").arg(request, time);
}
