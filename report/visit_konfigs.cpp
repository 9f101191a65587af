/*
 * Keeps an ordered log of configuration blocks and turns it into a list of changes. Blocks are
 * appended as they arrive or leave, and an answer from the controller settles only the newest
 * entry while that is still pending. visit_changes then reads the log without altering it: it
 * compares the first block with the last one the controller is known to hold, then walks the log
 * again for sends that remain open.
 */
#include "report/visit_konfigs.h"

#include "config/konfig_compare.h"

#include <algorithm>

namespace {

// The argument order of compare_konfig matters: the second block supplies controller_value, which
// becomes the "before" text. The braces fill KonfigChange by position, and five of its fields are
// strings, so a reordered member would still compile and swap texts.
std::vector<KonfigChange> differences(const konfig_block_t& before, const konfig_block_t& after,
                                      bool confirmed) {
    std::vector<KonfigChange> changes;
    for (const KonfigDifference& d : compare_konfig(after, before))
        changes.push_back({d.control, d.meaning, d.controller_value, d.page_value,
                           konfig_unit(d.control), confirmed});
    return changes;
}

bool known_to_controller(const VisitKonfig& k) {
    return k.answer == VisitKonfig::Answer::Received || k.answer == VisitKonfig::Answer::Ack;
}

}  // namespace

void VisitKonfigs::received(const konfig_block_t& block) {
    konfigs_.push_back({block, VisitKonfig::Answer::Received});
}

void VisitKonfigs::sent(const konfig_block_t& block) {
    konfigs_.push_back({block, VisitKonfig::Answer::Pending});
}

// Only the newest entry can be awaiting. A block received between a send and its answer therefore
// leaves that send Pending for good. The pointer is valid only until the next push_back.
VisitKonfig* VisitKonfigs::awaiting() {
    if (konfigs_.empty() || konfigs_.back().answer != VisitKonfig::Answer::Pending) return nullptr;
    return &konfigs_.back();
}

void VisitKonfigs::acknowledged() {
    if (VisitKonfig* k = awaiting()) k->answer = VisitKonfig::Answer::Ack;
}

void VisitKonfigs::refused() {
    if (VisitKonfig* k = awaiting()) k->answer = VisitKonfig::Answer::Refused;
}

VisitChanges visit_changes(const std::vector<VisitKonfig>& konfigs) {
    VisitChanges result;
    // An empty log keeps the default, NotRecorded.
    if (konfigs.empty()) return result;
    if (konfigs.front().sent()) {
        result.known = VisitChanges::Known::BeforeUnknown;
        return result;
    }
    result.known = VisitChanges::Known::Yes;
    std::size_t last = 0;
    // The front entry is a Received one here, so index 0 is a valid result even if nothing later
    // was confirmed.
    for (std::size_t i = 0; i < konfigs.size(); ++i)
        if (known_to_controller(konfigs[i])) last = i;
    const konfig_block_t& now = konfigs[last].block;
    result.changes = differences(konfigs.front().block, now, true);
    // A send the controller did not take: what it would have changed on what
    // the controller held then, where that is not what it holds now. A later
    // send replaces an earlier one field by field, also where it asks for
    // what the controller holds now (a field changed and changed back).
    std::vector<KonfigChange> open;
    std::size_t held = 0;
    for (std::size_t i = 1; i < konfigs.size(); ++i) {
        const std::vector<KonfigChange> missing = differences(now, konfigs[i].block, false);
        // Acknowledged sends clear open fields too. With 30 held, a refused 40 is open; sending 30
        // again makes the field absent from "missing", and the entry goes.
        if (konfigs[i].sent())
            std::erase_if(open, [&missing](const KonfigChange& o) {
                return std::none_of(missing.begin(), missing.end(),
                                    [&o](const KonfigChange& m) { return m.field == o.field; });
            });
        if (known_to_controller(konfigs[i])) {
            held = i;
            continue;
        }
        for (const KonfigChange& c : differences(konfigs[held].block, konfigs[i].block, false)) {
            const auto same_field = [&c](const KonfigChange& o) { return o.field == c.field; };
            // Held 30, refused 40, later read back as 40: the confirmed changes already show it.
            if (std::none_of(missing.begin(), missing.end(), same_field)) continue;
            std::erase_if(open, same_field);
            open.push_back(c);
        }
    }
    result.changes.insert(result.changes.end(), open.begin(), open.end());
    return result;
}

QString konfig_unit(const QString& field) {
    // The wind prefix must be tested before the general "SW_", which would match it as well and
    // give klx.
    if (field.startsWith(QStringLiteral("SW_WI_")) || field == QStringLiteral("SW_Sturm"))
        return QStringLiteral("km/h");
    if (field.startsWith(QStringLiteral("SW_"))) return QStringLiteral("klx");
    if (field.startsWith(QStringLiteral("VZ_OUT_")) || field.startsWith(QStringLiteral("VZ_IN_")))
        return QStringLiteral("min");
    if (field == QStringLiteral("VZ_Wind")) return QStringLiteral("s");
    return {};
}
