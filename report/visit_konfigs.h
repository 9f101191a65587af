#pragma once
// The configurations of one visit, in the order they came and went, and what
// the visit changed: every field that differs between the first
// configuration received and the last one the controller acknowledged or
// sent back. QtCore only.

#include "link/telegramme.h"

#include <QString>

#include <optional>
#include <vector>

struct VisitKonfig {
    enum class Answer {
        Received,  // the controller sent it (a read-back, a compare, a check)
        Pending,   // sent, no answer yet
        Ack,
        Refused,  // NAK or BUSY
    };
    konfig_block_t block{};
    Answer answer = Answer::Received;
    bool sent() const { return answer != Answer::Received; }
};

class VisitKonfigs {
  public:
    void received(const konfig_block_t& block);
    void sent(const konfig_block_t& block);
    // The controller's short answer to the last block sent; a second answer,
    // or one without a send, changes nothing.
    void acknowledged();
    void refused();

    const std::vector<VisitKonfig>& konfigs() const { return konfigs_; }
    void clear() { konfigs_.clear(); }

  private:
    VisitKonfig* awaiting();
    std::vector<VisitKonfig> konfigs_;
};

struct KonfigChange {
    QString field;  // the control's name: "SW_OO"
    QString name;   // "Schwellwert Sonne Ost Oben"
    QString before;
    QString after;
    QString unit;  // "klx", "km/h", "min", "s" or none
    bool confirmed = true;
};

struct VisitChanges {
    enum class Known {
        Yes,
        BeforeUnknown,  // a block went out before any came in
        NotRecorded,    // nothing of the visit was kept
    };
    Known known = Known::NotRecorded;
    // What the controller holds now against what it held first, in block
    // order; then what a send left unconfirmed changes on top of that.
    std::vector<KonfigChange> changes;
};

VisitChanges visit_changes(const std::vector<VisitKonfig>& konfigs);
// The unit of a control's value, by its name.
QString konfig_unit(const QString& field);
