#include "config/konfig_check.h"

#include "link/frame.h"

#include <QStringList>

#include <utility>

void KonfigCheck::asked(Purpose purpose, const konfig_block_t& expected,
                        std::optional<KonfigPageValues> page, int answer_ticks) {
    purpose_ = purpose;
    last_purpose_ = purpose;
    expected_ = expected;
    page_ = std::move(page);
    ticks_left_ = answer_ticks;
    fault_.reset();
    ++unanswered_;
}

void KonfigCheck::frame_dropped(FrameEvent event, std::span<const std::uint8_t> frame) {
    if (!purpose_) return;
    if (auto fault = konfig_frame_fault(event, frame)) fault_ = std::move(fault);
}

std::optional<QString> konfig_frame_fault(FrameEvent event, std::span<const std::uint8_t> frame) {
    if (frame.size() < 2 || frame[1] != type_code(TeleType::SendKonfig)) return std::nullopt;
    switch (event) {
        case FrameEvent::CrcWrong:
            return QStringLiteral("beschädigt (CRC falsch)");
        case FrameEvent::TooShort:
            return QStringLiteral("zu kurz");
        case FrameEvent::CutOff:
            return QStringLiteral("unvollständig");
        default:
            return std::nullopt;
    }
}

QString konfig_fault_text(const QString& fault) {
    return QStringLiteral("Die Konfiguration des ZK3 kam %1 an.").arg(fault);
}

QString konfig_unanswered_text(const KonfigCheck::Outcome& outcome) {
    const bool compare = outcome.purpose == KonfigCheck::Purpose::Compare;
    if (!outcome.fault) return compare ? meldung_vergleich_ohne_antwort : meldung_nicht_bestaetigt;
    return konfig_fault_text(*outcome.fault) +
           (compare ? QStringLiteral(" Es wurde nichts verglichen.")
                    : QStringLiteral(" Die gesendete ist nicht bestätigt."));
}

void KonfigCheck::forget_requests() {
    purpose_.reset();
    unanswered_ = 0;
}

std::optional<KonfigCheck::Outcome> KonfigCheck::tick() {
    if (!purpose_) return std::nullopt;
    if (--ticks_left_ > 0) return std::nullopt;
    const Purpose purpose = *purpose_;
    purpose_.reset();
    return Outcome{purpose, false, {}, std::exchange(fault_, std::nullopt)};
}

// Answers come in the order asked: while a check's request is unanswered,
// the next configuration is its answer, never the page's.
KonfigCheck::Taken KonfigCheck::take(const konfig_block_t& received) {
    if (unanswered_ == 0) return {};
    --unanswered_;
    Taken taken;
    taken.taken = true;
    if (purpose_) {
        taken.outcome =
            Outcome{*purpose_, true, compare_konfig(expected_, received, page_ ? &*page_ : nullptr),
                    std::nullopt};
        purpose_.reset();
    } else {
        taken.late = last_purpose_;
    }
    return taken;
}

QString konfig_late_notice(KonfigCheck::Purpose purpose, const QString& time) {
    return QStringLiteral(
               "Konfiguration des ZK3 kam zu spät für %1 und wurde nicht übernommen (%2)")
        .arg(purpose == KonfigCheck::Purpose::Compare
                 ? QStringLiteral("den Vergleich")
                 : QStringLiteral("die Prüfung nach dem Senden"),
             time);
}

QString konfig_diff_title(KonfigCheck::Purpose purpose) {
    return purpose == KonfigCheck::Purpose::Compare
               ? QStringLiteral("Vergleich der Seite mit der Konfiguration im ZK3")
               : QStringLiteral("Konfiguration im ZK3 weicht vom Gesendeten ab");
}

QString konfig_diff_page_header(KonfigCheck::Purpose purpose) {
    return purpose == KonfigCheck::Purpose::Compare ? QStringLiteral("Auf der Seite")
                                                    : QStringLiteral("Gesendet");
}

QString konfig_differences_count_text(std::size_t count) {
    return count == 1 ? QStringLiteral("1 Unterschied:")
                      : QStringLiteral("%1 Unterschiede:").arg(count);
}

QString konfig_differences_text(KonfigCheck::Purpose purpose,
                                const std::vector<KonfigDifference>& differences,
                                const QString& own_header) {
    if (differences.empty()) return meldung_keine_unterschiede;
    const QString header = own_header.isEmpty() ? konfig_diff_page_header(purpose) : own_header;
    QStringList lines;
    for (const KonfigDifference& d : differences)
        lines << QStringLiteral("%1 (%2): %3 %4, %5 %6")
                     .arg(d.control, d.meaning, header, d.page_value, konfig_diff_controller_header,
                          d.controller_value);
    return lines.join(u'\n');
}
