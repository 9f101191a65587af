#pragma once
// The wait for the controller's configuration that a comparison or a check
// after sending asked for. Its answer goes to the check, not to the page or
// sensor_codes; no answer within 2 s ends the check.

#include "config/konfig_build.h"
#include "config/konfig_compare.h"
#include "link/timers.h"

#include <QString>

#include "link/frame_observer.h"

#include <array>
#include <optional>
#include <span>
#include <vector>

inline const QString meldung_keine_unterschiede = QStringLiteral("Keine Unterschiede.");
inline const QString meldung_geprueft_identisch =
    QStringLiteral("Konfiguration im ZK3 geprüft: identisch.");
inline const QString meldung_vergleich_ohne_antwort = QStringLiteral(
    "Das ZK3 hat seine Konfiguration nicht innerhalb von 2 s gesendet. Es wurde nichts "
    "verglichen.");
inline const QString meldung_nicht_bestaetigt = QStringLiteral(
    "Das ZK3 hat die gesendete Konfiguration nicht bestätigt: keine Antwort innerhalb von 2 s.");

class KonfigCheck {
  public:
    enum class Purpose { Compare, Verify };
    static constexpr int kAnswerTicks = 2 * kTicksPerSecond;

    struct Outcome {
        Purpose purpose;
        bool answered = false;
        std::vector<KonfigDifference> differences;
        // Unanswered: how the configuration came instead, when it came broken.
        std::optional<QString> fault;
    };

    // A request for the configuration has just been sent; the answer is
    // compared with expected. page marks the edits that were disabled.
    void asked(Purpose purpose, const konfig_block_t& expected,
               std::optional<KonfigPageValues> page = std::nullopt,
               int answer_ticks = kAnswerTicks);
    bool waiting() const { return purpose_.has_value(); }
    // Waiting: the tick has work to do. A late answer wakes by its own frame.
    bool busy() const { return purpose_.has_value(); }
    // A new connection: answers to the requests sent before are not awaited.
    void forget_requests();

    // One main tick: the outcome of a check whose wait has just run out.
    std::optional<Outcome> tick();

    // What became of a received configuration. One that answers a check's
    // request is taken, so that the caller leaves page and sensor_codes
    // alone; so is one that comes after its check gave up, however late
    // (`late` names that check). The first answer of a check decides its
    // outcome.
    struct Taken {
        bool taken = false;
        std::optional<Outcome> outcome;
        std::optional<Purpose> late;
    };
    Taken take(const konfig_block_t& received);
    // The next configuration received will be taken.
    bool awaits_answer() const { return unanswered_ > 0; }
    // A frame the receiver dropped; a broken configuration is told by the
    // outcome of the check that waits for it.
    void frame_dropped(FrameEvent event, std::span<const std::uint8_t> frame);

  private:
    std::optional<QString> fault_;
    std::optional<Purpose> purpose_;
    konfig_block_t expected_{};
    std::optional<KonfigPageValues> page_;
    Purpose last_purpose_ = Purpose::Compare;
    int ticks_left_ = 0;
    int unanswered_ = 0;  // requests of checks not answered yet
};

// How a received frame of the controller's configuration was broken ("zu
// kurz", ...); nothing for a whole frame or any other type.
std::optional<QString> konfig_frame_fault(FrameEvent event, std::span<const std::uint8_t> frame);
// "Die Konfiguration des ZK3 kam zu kurz an." for a fault.
QString konfig_fault_text(const QString& fault);
// The message of a check left without an answer: its documented text, or
// what broke the answer.
QString konfig_unanswered_text(const KonfigCheck::Outcome& outcome);

// The status bar's notice of an answer that came after its check gave up.
QString konfig_late_notice(KonfigCheck::Purpose purpose, const QString& time);

// Title of the window that lists the differences.
QString konfig_diff_title(KonfigCheck::Purpose purpose);
// Headers of the two value columns: page or sent, and controller.
QString konfig_diff_page_header(KonfigCheck::Purpose purpose);
inline const QString konfig_diff_controller_header = QStringLiteral("Im ZK3");
// zk3ctl compares a file, not the page.
inline const QString konfig_diff_file_header = QStringLiteral("In der Datei");
// "1 Unterschied:", "2 Unterschiede:"
QString konfig_differences_count_text(std::size_t count);

// The differences as lines of text: "NO_A3 (Nord Oben, Ausgang A3): Auf der Seite +, Im ZK3 -";
// `own_header` in place of the page's or the sent block's name where it is given.
QString konfig_differences_text(KonfigCheck::Purpose purpose,
                                const std::vector<KonfigDifference>& differences,
                                const QString& own_header = QString());
