/*
 * Sends a configuration file to the controller or compares the two. prepare loads the file into
 * source_, on which all later steps rest, and begin hands its block to the session. A plain send
 * ends with the controller's short reply; a send with --verify that is acknowledged, and a
 * compare, end in check_result.
 */
#include "ctl/commands/konfig_file_command.h"

#include "ctl/ctl_json.h"

#include <QJsonArray>

std::optional<int> KonfigFileCommand::prepare() {
    auto loaded = load_konfig_source(host_.file());
    // The loader's failure brings its own exit code, so different causes can end with different
    // statuses.
    if (const auto* failure = std::get_if<CtlFailure>(&loaded))
        return host_.refuse(failure->exit_code, failure->message);
    source_ = std::get<KonfigSource>(loaded);
    host_.session().set_konfig_file(host_.file());
    // In text mode these lines come before anything is sent. In JSON mode they wait and join the
    // result object through with_not_carried.
    if (!host_.json())
        for (const QString& line : konfig_not_carried_lines(source_.not_carried)) host_.out(line);
    return std::nullopt;
}

// Returns the object unchanged when sending carries everything, so a missing not_carried key means
// that nothing was left out.
QJsonObject KonfigFileCommand::with_not_carried(QJsonObject o) const {
    if (source_.not_carried.empty()) return o;
    QJsonArray list;
    // The difference type is reused with other roles: here controller_value holds what the file
    // says and page_value what is sent. In print_check controller_value is the controller's own.
    for (const KonfigDifference& d : source_.not_carried)
        list.append(QJsonObject{{QStringLiteral("control"), d.control},
                                {QStringLiteral("meaning"), d.meaning},
                                {QStringLiteral("file_value"), number_or_text(d.controller_value)},
                                {QStringLiteral("sent_value"), number_or_text(d.page_value)}});
    o.insert(QStringLiteral("not_carried"), list);
    return o;
}

// Any difference at all gives kDisagreed, for a compare as for a read-back.
void KonfigFileCommand::check_result(const KonfigCheck::Outcome& outcome) {
    print_check(outcome);
    host_.finish(outcome.differences.empty() ? ctl_exit::kDone : ctl_exit::kDisagreed);
}

void KonfigFileCommand::print_check(const KonfigCheck::Outcome& outcome) {
    const bool compare = outcome.purpose == KonfigCheck::Purpose::Compare;
    const bool same = outcome.differences.empty();
    if (host_.json()) {
        QJsonArray list;
        // The same page_value is named for where it came from: the file in a compare, the sent
        // block in a check after sending.
        const QString page_key =
            compare ? QStringLiteral("file_value") : QStringLiteral("sent_value");
        for (const KonfigDifference& d : outcome.differences)
            list.append(QJsonObject{
                {QStringLiteral("control"), d.control},
                {QStringLiteral("meaning"), d.meaning},
                {page_key, number_or_text(d.page_value)},
                {QStringLiteral("controller_value"), number_or_text(d.controller_value)}});
        QJsonObject o{{QStringLiteral("identical"), same}, {QStringLiteral("differences"), list}};
        // acknowledged repeats what short_reply noted. verified says that the block was read back,
        // not that it agreed: with differences it is still true, and identical is false.
        if (!compare) {
            o.insert(QStringLiteral("acknowledged"), acknowledged_);
            o.insert(QStringLiteral("verified"), true);
        }
        host_.emit_json(with_not_carried(o));
    } else if (same) {
        host_.out(compare ? meldung_keine_unterschiede : meldung_geprueft_identisch);
    } else {
        const QString own = compare ? konfig_diff_file_header : QString();
        for (const QString& line :
             konfig_differences_text(outcome.purpose, outcome.differences, own)
                 .split(u'\n', Qt::SkipEmptyParts))
            host_.out(line);
    }
}

void SendKonfigCommand::begin() {
    Zk3Session& session = host_.session();
    // A line already gone takes no byte of the block.
    sent_ = !host_.link().line_guard().interrupted() && !host_.link().port_lost();
    session.send_konfig(source_.block);
    // With --verify the wait belongs to the session's read-back. Without it the host waits for the
    // short reply, which short_reply must then report as come.
    if (host_.options().verify)
        session.verify_konfig(source_.block, host_.answer_ticks(KonfigCheck::kAnswerTicks));
    else
        host_.expect_answer(KonfigCheck::kAnswerTicks);
}

// Tells how far an interrupted send got, asking for the furthest state first. If the
// acknowledgement came but the read-back did not finish, the answer is "confirmed", even though
// sent_ is true as well.
std::optional<Command::Cut> SendKonfigCommand::cut() const {
    if (acknowledged_)
        return Cut{QStringLiteral("confirmed"),
                   QStringLiteral("Die Konfiguration wurde gesendet und vom ZK3 bestätigt, aber "
                                  "nicht geprüft.")};
    if (sent_)
        return Cut{QStringLiteral("sent_unconfirmed"),
                   QStringLiteral("Die Konfiguration wurde gesendet, aber nicht bestätigt: ob "
                                  "das ZK3 sie hat, ist unbekannt.")};
    return Cut{QStringLiteral("not_sent"),
               QStringLiteral("Die Konfiguration wurde nicht gesendet.")};
}

QString SendKonfigCommand::no_answer() const {
    return host_.waited(meldung_nicht_bestaetigt);
}

void SendKonfigCommand::short_reply(ShortReply reply) {
    // Only an intermediate reply: it neither confirms nor ends the command. Any reply other than
    // this and Ack ends it with kDisagreed.
    if (reply == ShortReply::SendReady) return;
    const QString log_line = short_reply_text(reply);
    if (reply != ShortReply::Ack) {
        host_.finish(ctl_exit::kDisagreed, log_line);
        return;
    }
    // Must be set before the return for --verify, since cut and print_check read it later.
    acknowledged_ = true;
    if (host_.options().verify) return;  // the read-back decides
    host_.answer_came();
    if (host_.json())
        host_.emit_json(with_not_carried(
            {{QStringLiteral("acknowledged"), true}, {QStringLiteral("verified"), false}}));
    else
        host_.out(log_line);
    host_.finish(ctl_exit::kDone);
}

// The outcome comes back through check_result, which prints it and ends the command.
void CompareCommand::begin() {
    host_.session().compare_konfig(source_.block, source_.values,
                                   host_.answer_ticks(KonfigCheck::kAnswerTicks));
}
