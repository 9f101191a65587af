/*
 * Runs the guided check as a small state machine: current_ names the one step under way, and
 * results_ keeps what each step read and how it ended. tick() counts time, sends the requests and
 * ends a step on silence or time-out, while reading() picks the step's value out of the record and
 * passes it to take_start() or take_later(), which may end the step too. Each ending goes through
 * end_step(), which stores the verdict, tells the listeners and then begins the next step or
 * finishes. So after a call that can end a step, current_ may already name the next one. The text
 * and CSV functions only read the results.
 */
#include "diag/sensor_check.h"

#include "diag/sensor_status.h"
#include "files/text_file.h"

#include <algorithm>
#include <bit>

namespace {

// Relies on the enum's order: the sun steps stand last in CheckStep, so a step added behind them
// would be taken for a sun step here and in the default branches of the switches below.
bool is_sun(CheckStep step) {
    return step >= CheckStep::SonneNord;
}

// Index of the facade's brightness in the sensor state.
std::size_t sun_index(CheckStep step) {
    // The brightness values start at Data[2] in the order of the enum, so SonneNord gives 2 and
    // SonneWest 5. Valid for sun steps only: for an earlier step the unsigned subtraction would
    // wrap to a huge index.
    return 2 + static_cast<std::size_t>(step) - static_cast<std::size_t>(CheckStep::SonneNord);
}

// A clear fall: to half the start or to the dark limit, and below the start
// in any case.
int sun_limit(int first) {
    // A start of 40 gives 20, a start of 3 gives 2 because half of it falls under the dark limit.
    // At a start of 2 the dark limit equals the start, and first - 1 lowers the limit to 1;
    // without it an unchanged reading would pass.
    return std::min(first - 1, std::max(first / 2, SensorCheck::kDarkKlx));
}

QString klx(int v) {
    return QStringLiteral("%1 klx").arg(v);
}

QString kmh(int v) {
    return QStringLiteral("%1 km/h").arg(v);
}

QString yes_no(int v) {
    return v != 0 ? QStringLiteral("Ja") : QStringLiteral("Nein");
}

// Whole seconds are shown as seconds, anything else in milliseconds, so the division never drops a
// remainder.
QString wait_text(int ticks) {
    const int ms = ticks * kTickMs;
    return ms % 1000 == 0 ? QStringLiteral("%1 s").arg(ms / 1000) : QStringLiteral("%1 ms").arg(ms);
}

// A field of the house's CSV holds no ";" and no line end; a free text that
// does is quoted as spreadsheets read it.
QString csv_field(const QString& text) {
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\r') &&
        !text.contains(u'\n'))
        return text;
    // Inner quotes are doubled before the outer pair is added, otherwise the outer pair would be
    // doubled as well: a;"b" becomes "a;""b""".
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

}  // namespace

QString check_step_name(CheckStep step) {
    switch (step) {
        case CheckStep::Windrad:
            return QStringLiteral("Windrad");
        case CheckStep::Windfahne:
            return QStringLiteral("Windfahne");
        case CheckStep::Regen:
            return QStringLiteral("Regen");
        case CheckStep::SonneNord:
            return QStringLiteral("Sonne Nord");
        case CheckStep::SonneOst:
            return QStringLiteral("Sonne Ost");
        case CheckStep::SonneSued:
            return QStringLiteral("Sonne Süd");
        case CheckStep::SonneWest:
            break;
    }
    return QStringLiteral("Sonne West");
}

QString check_step_instruction(CheckStep step) {
    switch (step) {
        case CheckStep::Windrad:
            return QStringLiteral("Das Windrad drehen.");
        case CheckStep::Windfahne:
            return QStringLiteral("Die Windfahne einmal ganz herum drehen.");
        case CheckStep::Regen:
            return QStringLiteral("Den Regensensor benetzen.");
        default:
            break;
    }
    // mid(6) cuts off the six characters of "Sonne " and leaves the facade, "Nord" for example.
    // The sun names in check_step_name() must keep that prefix.
    return QStringLiteral("Den Sonnensensor der Fassade %1 abdecken.")
        .arg(check_step_name(step).mid(6));
}

namespace {

struct VerdictNames {
    QString text;
    const char* code;
};

// Text and code of a verdict sit side by side, so a new verdict gets both at once. The last case
// leaves the switch by break, which gives the function a return on every path.
VerdictNames verdict_names(StepVerdict verdict) {
    switch (verdict) {
        case StepVerdict::NotChecked:
            return {QStringLiteral("nicht geprüft"), "not_checked"};
        case StepVerdict::Running:
            return {QStringLiteral("läuft"), "running"};
        case StepVerdict::Passed:
            return {QStringLiteral("bestanden"), "passed"};
        case StepVerdict::Failed:
            return {QStringLiteral("nicht bestanden"), "failed"};
        case StepVerdict::NotTestable:
            return {QStringLiteral("nicht prüfbar"), "not_testable"};
        case StepVerdict::Skipped:
            return {QStringLiteral("übersprungen"), "skipped"};
        case StepVerdict::Interrupted:
            return {QStringLiteral("unterbrochen"), "interrupted"};
        case StepVerdict::Stopped:
            break;
    }
    return {QStringLiteral("abgebrochen"), "stopped"};
}

}  // namespace

QString verdict_text(StepVerdict verdict) {
    return verdict_names(verdict).text;
}

QString verdict_code(StepVerdict verdict) {
    // The code points to a string literal, so it stays valid after the temporary VerdictNames is
    // gone.
    return QLatin1String(verdict_names(verdict).code);
}

QString check_direction_text(int code) {
    const QString name = wind_direction_name(code);
    return name.isEmpty() ? QStringLiteral("Code %1").arg(code) : name;
}

// --- One step's readings ---

int CheckStepResult::directions_seen() const {
    // Each direction code owns one bit, so a direction seen again counts once: codes 1, 3, 3 set
    // bits 0 and 2 and give 2.
    return std::popcount(directions);
}

QString CheckStepResult::target_text(const CheckSettings& settings) const {
    switch (step) {
        case CheckStep::Windrad:
            // With a start value the target is an absolute speed: start 4 and a rise of 10 give 14
            // km/h. Where the sum would exceed kMaxReading the sensor could never show it, so the
            // target stays relative, as it does before the start value is known.
            if (first && *first + settings.wind_kmh <= SensorCheck::kMaxReading)
                return QStringLiteral("mind. ") + kmh(*first + settings.wind_kmh);
            return QStringLiteral("mind. %1 über dem Startwert").arg(kmh(settings.wind_kmh));
        case CheckStep::Windfahne:
            return QStringLiteral("%1 von 8 Richtungen, kein Fehler WF")
                .arg(SensorCheck::kMinVaneDirections);
        case CheckStep::Regen:
            if (first && *first != 0) return QStringLiteral("Regenmeldung erst Nein, dann Ja");
            return QStringLiteral("Regenmeldung Ja");
        default:
            break;
    }
    // A start below kDarkKlx ends the step as not testable, so no limit is worked out from it and
    // the general rule is shown, as without a start value.
    if (!first || *first < SensorCheck::kDarkKlx)
        return QStringLiteral("höchstens die Hälfte oder %1").arg(klx(SensorCheck::kDarkKlx));
    return QStringLiteral("höchstens ") + klx(sun_limit(*first));
}

QString CheckStepResult::first_text() const {
    if (!first) return {};
    switch (step) {
        case CheckStep::Windrad:
            return kmh(*first);
        case CheckStep::Windfahne:
            return check_direction_text(*first);
        case CheckStep::Regen:
            return yes_no(*first);
        default:
            return klx(*first);
    }
}

QString CheckStepResult::reached_text() const {
    // reading() sets first, last and best together, so a present last also means a present best.
    // Rain shows last and not best, because after a wet start best is 1 from the beginning and
    // would tell nothing.
    if (!last) return {};
    switch (step) {
        case CheckStep::Windrad:
            return kmh(*best);
        case CheckStep::Windfahne:
            if (vane_fault) return QStringLiteral("Fehler WF");
            return QStringLiteral("%1 von 8 Richtungen").arg(directions_seen());
        case CheckStep::Regen:
            return yes_no(*last);
        default:
            return klx(*best);
    }
}

QString CheckStepResult::live_text() const {
    // shown is also filled by answers within the answer wait, so a live value can appear while
    // first_text() is still empty.
    if (!shown) return QStringLiteral("noch kein Wert");
    switch (step) {
        case CheckStep::Windrad:
            return kmh(*shown);
        case CheckStep::Windfahne:
            return check_direction_text(*shown) +
                   QStringLiteral(", %1 von 8 Richtungen").arg(directions_seen());
        case CheckStep::Regen:
            return QStringLiteral("Regenmeldung ") + yes_no(*shown);
        default:
            return klx(*shown);
    }
}

// --- The check ---

SensorCheck::SensorCheck(std::function<void()> ask, Clock clock)
    : ask_(std::move(ask)), clock_(std::move(clock)) {
    reset_results();
}

void SensorCheck::reset_results() {
    for (int i = 0; i < kCheckSteps; ++i) reset_result(i);
}

void SensorCheck::reset_result(int step) {
    // A default result names Windrad as its step, so each slot needs its own step set. The index
    // into results_ is the enum's value.
    CheckStepResult fresh;
    fresh.step = static_cast<CheckStep>(step);
    results_[static_cast<std::size_t>(step)] = fresh;
}

void SensorCheck::start(const CheckSettings& settings) {
    settings_ = settings;
    // Both values are later compared as unsigned ticks. A step time of 0 would time out at the
    // first tick, and a negative one would turn into a huge limit; a negative answer wait would
    // make reading() discard every answer as too early.
    settings_.step_seconds = std::max(1, settings_.step_seconds);
    settings_.answer_wait_ticks = std::max(0, settings_.answer_wait_ticks);
    reset_results();
    started_ = true;
    begin_step(0);
}

void SensorCheck::stop() {
    // go_on is false, so on_finished follows at once and the steps behind keep NotChecked, which
    // lets repeat_cut_step() go on with them.
    if (running()) end_step(StepVerdict::Stopped, QString(), false);
}

void SensorCheck::line_lost(bool go_on) {
    if (running()) end_step(StepVerdict::Interrupted, QStringLiteral("Verbindung verloren"), go_on);
}

void SensorCheck::skip(const QString& note) {
    if (!running()) return;
    // The note is stored first, because end_step() hands the result to on_step_ended and clears
    // current_.
    results_[static_cast<std::size_t>(*current_)].note = note.trimmed();
    end_step(StepVerdict::Skipped);
}

// Several steps can be cut when the line is lost repeatedly and the check goes on. The lowest one
// is returned, so each needs its own repeat.
std::optional<int> SensorCheck::cut_step() const {
    for (int i = 0; i < kCheckSteps; ++i) {
        const StepVerdict v = results_[static_cast<std::size_t>(i)].verdict;
        if (v == StepVerdict::Interrupted || v == StepVerdict::Stopped) return i;
    }
    return std::nullopt;
}

// Where the check goes after the repeat is decided in end_step(): stopped in step 2, it runs step
// 2 again and then 3 to 6; if step 3 already has a verdict, it finishes after step 2.
bool SensorCheck::repeat_cut_step() {
    const std::optional<int> step = cut_step();
    if (running() || !step) return false;
    reset_result(*step);
    begin_step(*step);
    return true;
}

void SensorCheck::begin_step(int step) {
    current_ = step;
    quiet_ticks_ = 0;
    unanswered_.clear();
    CheckStepResult& r = results_[static_cast<std::size_t>(step)];
    r.verdict = StepVerdict::Running;
    r.started = clock_();
    if (on_step_begun) on_step_begun(step);
    // The request is noted before it is sent. An answer delivered inside ask_() clears the list,
    // and noting the request afterwards would leave it counted as unanswered.
    unanswered_.push_back(0);
    ask_();
}

// A step must be under way, since current_ is read unchecked. When deciding whether to go on, the
// bound on step + 1 is tested before the next result is looked at, so the last step does not index
// past the array.
void SensorCheck::end_step(StepVerdict verdict, const QString& reason, bool go_on) {
    const int step = *current_;
    CheckStepResult& r = results_[static_cast<std::size_t>(step)];
    r.verdict = verdict;
    r.reason = reason;
    // A repeated step is followed only by steps never run.
    go_on = go_on && step + 1 < kCheckSteps &&
            results_[static_cast<std::size_t>(step) + 1].verdict == StepVerdict::NotChecked;
    // Cleared before the listeners are told, so running() is false inside on_step_ended and a
    // stop() from there does nothing. The step number was copied above because it is still needed
    // to go on.
    current_.reset();
    if (on_step_ended) on_step_ended(r);
    if (go_on) {
        begin_step(step + 1);
    } else if (on_finished) {
        on_finished();
    }
}

void SensorCheck::tick() {
    if (!running()) return;
    CheckStepResult& r = results_[static_cast<std::size_t>(*current_)];
    ++r.ticks;
    ++quiet_ticks_;
    // Silence is tested before the time limit, so a controller that stops answering near the end
    // gives Interrupted and not a failed sensor. The return matters: end_step() may have begun the
    // next step and sent its request, while r still refers to the old one.
    if (const std::optional<QString> why = silence()) {
        end_step(StepVerdict::Interrupted, *why);
        return;
    }
    if (r.ticks >= static_cast<std::uint32_t>(settings_.step_seconds * kTicksPerSecond)) {
        time_out(r);
        return;
    }
    // begin_step() sends the request for tick 0, so these follow at each full second after it. The
    // tick that ends the step sends none.
    if (r.ticks % kTicksPerSecond == 0) {
        unanswered_.push_back(r.ticks);
        ask_();
    }
}

// "at any time in the step": the step's own requests and the time since it
// began or was last answered.
std::optional<QString> SensorCheck::silence() const {
    // Noted ticks come from this same counter and are never ahead of it, so now - t cannot wrap.
    // With an answer wait of 0 the requests of seconds 0, 1 and 2 all count as missed one tick
    // after second 2. With the default wait of one second that would take until one tick after
    // second 3, so the kSilentTicks test below speaks first.
    const std::uint32_t now = results_[static_cast<std::size_t>(*current_)].ticks;
    const auto missed = std::count_if(unanswered_.begin(), unanswered_.end(), [&](std::uint32_t t) {
        return now - t > static_cast<std::uint32_t>(settings_.answer_wait_ticks);
    });
    if (missed >= kMissedInARow)
        return QStringLiteral("ZK3 antwortet nicht: %1 Antworten fehlen").arg(kMissedInARow);
    if (quiet_ticks_ >= kSilentTicks)
        return QStringLiteral("ZK3 antwortet nicht: keine Antwort seit %1")
            .arg(wait_text(kSilentTicks));
    return std::nullopt;
}

// Separates a sensor that failed from a step that could prove nothing. The missing start value is
// tested first, as the next condition reads it. A rain sensor that dried but was not wetted again
// does fail.
void SensorCheck::time_out(const CheckStepResult& r) {
    if (!r.first) {
        end_step(StepVerdict::NotTestable,
                 QStringLiteral("kein Startwert: keine Antwort später als %1 nach dem Beginn")
                     .arg(wait_text(settings_.answer_wait_ticks)));
    } else if (r.step == CheckStep::Regen && *r.first != 0 && !r.dried) {
        end_step(StepVerdict::NotTestable,
                 QStringLiteral("der Regensensor war zu Beginn schon nass und ist nicht "
                                "getrocknet"));
    } else {
        end_step(StepVerdict::Failed);
    }
}

int SensorCheck::seconds_left() const {
    if (!running()) return 0;
    const auto limit = static_cast<std::uint32_t>(settings_.step_seconds * kTicksPerSecond);
    const std::uint32_t used = results_[static_cast<std::size_t>(*current_)].ticks;
    // Rounds up: of 60 seconds, 59 is shown only once a full second is used. tick() ends the step
    // when the limit is reached, so the subtraction does not go below zero while a step runs.
    return static_cast<int>((limit - used + kTicksPerSecond - 1) / kTicksPerSecond);
}

void SensorCheck::reading(const T_tele_get_sensorstatus& record) {
    if (!running()) return;
    CheckStepResult& r = results_[static_cast<std::size_t>(*current_)];
    const auto value_at = [&record](std::size_t i) { return int{record.Data[i]}; };
    int v = 0;
    // Byte 0 holds the wind direction, byte 1 the wind speed, bytes 2 to 5 the brightness and byte
    // 6 the report bits. Rain is reduced to 0 or 1, which passes() compares against.
    switch (r.step) {
        case CheckStep::Windrad:
            v = value_at(1);
            break;
        case CheckStep::Windfahne:
            v = value_at(0);
            break;
        case CheckStep::Regen:
            v = (value_at(6) & SENSOR_REPORT_BITS[0]) != 0 ? 1 : 0;
            break;
        default:
            v = value_at(sun_index(r.step));
            break;
    }
    // Done before the answer wait is looked at: an early answer does not count for the step, but
    // it shows that the controller is alive. As an answer names no request, it settles all pending
    // ones.
    r.shown = v;
    quiet_ticks_ = 0;
    unanswered_.clear();
    // Perhaps an answer to the step before's request.
    if (r.ticks < static_cast<std::uint32_t>(settings_.answer_wait_ticks)) return;
    ++r.readings;
    if (r.step == CheckStep::Windfahne) {
        // Code 0 is the vane's fault. The range check keeps the shift within the eight bits, code
        // 3 setting bit 2; a code above 8 sets nothing and is no fault. The start value's
        // direction counts too.
        if (v == 0) r.vane_fault = true;
        if (v >= 1 && v <= 8) r.directions |= static_cast<std::uint8_t>(1u << (v - 1));
    }
    if (!r.first) {
        r.first = r.last = r.best = v;
        take_start(r);
    } else {
        take_later(r, v);
    }
}

// A start value can end the step but never pass it. With a rise of 10, a start of 245 still allows
// 255, while 246 is not testable; a sun start of 1 is too dark, 2 goes on.
void SensorCheck::take_start(CheckStepResult& r) {
    const int v = *r.first;
    if (r.vane_fault) {
        end_step(StepVerdict::Failed);
    } else if (r.step == CheckStep::Windrad && v + settings_.wind_kmh > kMaxReading) {
        end_step(StepVerdict::NotTestable,
                 QStringLiteral("Startwert %1: mehr als %2 meldet der Sensor nicht")
                     .arg(kmh(v), kmh(kMaxReading)));
    } else if (is_sun(r.step) && v < kDarkKlx) {
        end_step(StepVerdict::NotTestable,
                 QStringLiteral("Startwert %1: zu dunkel, um das Abdecken zu sehen").arg(klx(v)));
    }
}

void SensorCheck::take_later(CheckStepResult& r, int v) {
    r.last = v;
    r.best = is_sun(r.step) ? std::min(*r.best, v) : std::max(*r.best, v);
    // Set before passes() is asked, which needs it for a wet start. The dry reading itself cannot
    // pass, because passes() wants the last value to be 1.
    if (r.step == CheckStep::Regen && *r.first != 0 && v == 0) r.dried = true;
    // The vane's fault cannot be passed any more: no need to wait the time out.
    if (r.vane_fault) {
        end_step(StepVerdict::Failed);
    } else if (passes(r)) {
        end_step(StepVerdict::Passed);
    }
}

// Judges the latest reading against the start value: wind from 4 with a rise of 10 passes at 14,
// sun from 40 at 20. Rain that starts wet passes on the third reading of 1, 0, 1.
bool SensorCheck::passes(const CheckStepResult& r) const {
    switch (r.step) {
        case CheckStep::Windrad:
            return *r.last >= *r.first + settings_.wind_kmh;
        case CheckStep::Windfahne:
            return r.directions_seen() >= kMinVaneDirections;
        case CheckStep::Regen:
            return *r.last == 1 && (*r.first == 0 || r.dried);
        default:
            return *r.last <= sun_limit(*r.first);
    }
}

bool SensorCheck::all_passed() const {
    return std::all_of(results_.begin(), results_.end(),
                       [](const CheckStepResult& r) { return r.verdict == StepVerdict::Passed; });
}

// Not the opposite of all_passed(): with only failed, skipped or not testable steps both are
// false.
bool SensorCheck::cut_short() const {
    return std::any_of(results_.begin(), results_.end(), [](const CheckStepResult& r) {
        return r.verdict == StepVerdict::Interrupted || r.verdict == StepVerdict::Stopped;
    });
}

// --- CSV ---

QString sensor_check_csv_header() {
    return QStringLiteral(
        "Schritt;Ergebnis;Ziel;Startwert;Erreicht;Dauer [s];Notiz;Datum;Uhrzeit;Grund");
}

QString sensor_check_csv_row(const CheckStepResult& r, const CheckSettings& settings) {
    // The order must match the ten columns of the header. The note is free text from skip(), so it
    // goes through csv_field(), as the reason does.
    return QStringList{check_step_name(r.step), verdict_text(r.verdict),
                       r.target_text(settings), r.first_text(),
                       r.reached_text(),        QString::number(r.seconds()),
                       csv_field(r.note),       r.started.date,
                       r.started.time,          csv_field(r.reason)}
        .join(u';');
}

// Steps never reached get a row as well, with their target but empty start and reached fields.
QStringList sensor_check_csv(const SensorCheck& check) {
    QStringList lines{sensor_check_csv_header()};
    for (const CheckStepResult& r : check.results())
        lines << sensor_check_csv_row(r, check.settings());
    return lines;
}

void save_sensor_check_csv(const QString& path, const SensorCheck& check) {
    QByteArray bytes;
    // Every row ends in CR LF, the last one too. All bytes are gathered first and handed over in
    // one write.
    for (const QString& line : sensor_check_csv(check)) bytes += to_windows1252(line) + "\r\n";
    write_file_bytes(path, bytes);
}
