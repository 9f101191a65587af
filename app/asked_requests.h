#pragma once
// The requests the user asked for by a button, followed until their answer
// watch sees the answer or counts them missed; a missed one becomes a
// notice for the user.

#include "link/link_figures.h"

#include <QString>
#include <QStringList>

#include <vector>

class AskedRequests {
  public:
    using Kind = LinkFigures::RequestKind;

    // The request has just gone out and its watch has counted it; `text` is
    // its line in the sent pane, `time` when it went out.
    void asked(const LinkFigures& figures, Kind kind, const QString& text, const QString& time);
    // After the watches' tick: the notices of the requests missed since, in
    // the order asked. Answered and missed requests are forgotten, and so is
    // one that the next request of its kind overtook (a test polling fast):
    // the watch cannot tell whose answer was missing.
    QStringList take_missed(const LinkFigures& figures);
    void clear() { asked_.clear(); }

  private:
    struct Asked {
        Kind kind;
        QString text;
        QString time;
        std::uint64_t missed;    // the watch's misses when it went out
        std::uint64_t answers;   // and its answers
        std::uint64_t requests;  // and its requests, this one counted
    };
    std::vector<Asked> asked_;
};

QString no_answer_notice(const QString& request, const QString& time);
