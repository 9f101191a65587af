#pragma once
// The guided sensor check ("Sensorprüfung") without a window: the steps,
// their pass rules and their time, counted in main ticks. The window's
// dialog and zk3ctl sensor-check both drive it and show its state.
//
// A step passes only on a change seen during it. The sensor state carries no
// sign of the request it answers, so an answer that comes within one answer
// wait of the step's begin may still be the step before's: the step's start
// value is the first answer after that wait, and only a later one can pass.

#include "files/file_errors.h"
#include "link/konvert.h"
#include "link/telegramme.h"
#include "link/timers.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

enum class CheckStep { Windrad, Windfahne, Regen, SonneNord, SonneOst, SonneSued, SonneWest };
inline constexpr int kCheckSteps = 7;

enum class StepVerdict {
    NotChecked,   // not reached
    Running,      // the step under way
    Passed,       // the only verdict that counts as passed
    Failed,       // its time ran out, or the vane reported its fault
    NotTestable,  // the reading could not show the change; the reason says why
    Skipped,
    Interrupted,  // the line was lost or the controller went silent during it
    Stopped,      // the check ended during the step
};
using Verdict = StepVerdict;

// "Windrad", ... "Sonne Süd", ...
QString check_step_name(CheckStep step);
// What the technician does: "Windrad drehen", ...
QString check_step_instruction(CheckStep step);
// "bestanden", "nicht bestanden", "nicht prüfbar", "übersprungen", ...
QString verdict_text(StepVerdict verdict);
// The verdict's stable name in JSON: "passed", "failed", "not_testable", ...
QString verdict_code(StepVerdict verdict);
// A wind direction as the check shows it: its name, "Code 9" for a code without one.
QString check_direction_text(int code);

struct CheckSettings {
    int wind_kmh = 10;      // the Windrad's rise from its start
    int step_seconds = 60;  // each step's time
    // Answers sooner than this after a step began may answer the step before.
    int answer_wait_ticks = kTicksPerSecond;
};

// One step: what was read during it and how it ended.
struct CheckStepResult {
    CheckStep step = CheckStep::Windrad;
    StepVerdict verdict = StepVerdict::NotChecked;
    Timestamp started;         // when the step began
    std::uint32_t ticks = 0;   // how long it ran
    int readings = 0;          // the step's own answers, from its start value on
    std::optional<int> first;  // the start value: wind speed, direction code, rain 0/1, sun
    std::optional<int> last;
    std::optional<int> best;      // the highest wind, the lowest sun
    std::optional<int> shown;     // the last answer of all, for the live view
    std::uint8_t directions = 0;  // bit n-1 for direction code n seen
    bool vane_fault = false;      // "Fehler WF" seen
    bool dried = false;           // rain: "Nein" seen after a wet start
    QString reason;               // why "nicht prüfbar" or "unterbrochen"
    QString note;                 // the skip's note

    int directions_seen() const;
    // The target as shown: "mind. 14 km/h", "6 von 8 Richtungen", ...
    QString target_text(const CheckSettings& settings) const;
    // The start value and the reading that decides, as shown; empty without one.
    QString first_text() const;
    QString reached_text() const;
    // The last answer, as the dialog shows it live.
    QString live_text() const;
    int seconds() const { return static_cast<int>(ticks / kTicksPerSecond); }
};

class SensorCheck {
  public:
    static constexpr int kMinVaneDirections = 6;
    static constexpr int kDarkKlx = 2;
    static constexpr int kMaxReading = 255;
    // The controller is silent: this long without an answer, or this many
    // requests in a row left unanswered past the answer wait.
    static constexpr int kSilentTicks = 3 * kTicksPerSecond;
    static constexpr int kMissedInARow = 3;

    // ask sends tele_get_sensorstatus; the clock stamps each step's start.
    SensorCheck(std::function<void()> ask, Clock clock);

    // From the first step; the results of an earlier check are replaced.
    void start(const CheckSettings& settings);
    // Ends the check; the step under way is marked as stopped.
    void stop();
    // The line was lost: the step under way is interrupted ("Verbindung
    // verloren"); the check goes on with the next step, or ends when go_on is false.
    void line_lost(bool go_on = true);
    // Once per main tick: the step's time, the silence, and a request once a second.
    void tick();
    // A sensor state arrived.
    void reading(const T_tele_get_sensorstatus& record);
    // Skips the step under way, with an optional note.
    void skip(const QString& note = QString());
    // The first step the line or a stop cut short (interrupted or stopped).
    std::optional<int> cut_step() const;
    // Runs that step again, the other results kept; the check then goes on
    // with the steps not yet run. False when there is none or a step runs.
    bool repeat_cut_step();

    bool running() const { return current_.has_value(); }
    // Ever started: there are results to show.
    bool started() const { return started_; }
    std::optional<int> current() const { return current_; }
    const CheckSettings& settings() const { return settings_; }
    const std::array<CheckStepResult, kCheckSteps>& results() const { return results_; }
    // Seconds left of the step under way, rounded up.
    int seconds_left() const;
    // Every step passed.
    bool all_passed() const;
    // A step was interrupted or the check stopped: the line or the user, not a sensor.
    bool cut_short() const;

    // Told when a step begins and when one ends (with its result), and once
    // when the check is over.
    std::function<void(int step)> on_step_begun;
    std::function<void(const CheckStepResult&)> on_step_ended;
    std::function<void()> on_finished;

  private:
    void reset_results();
    void reset_result(int step);
    void begin_step(int step);
    void end_step(StepVerdict verdict, const QString& reason = QString(), bool go_on = true);
    void take_start(CheckStepResult& r);
    void take_later(CheckStepResult& r, int v);
    bool passes(const CheckStepResult& r) const;
    void time_out(const CheckStepResult& r);
    std::optional<QString> silence() const;

    std::function<void()> ask_;
    Clock clock_;
    CheckSettings settings_;
    std::array<CheckStepResult, kCheckSteps> results_{};
    std::optional<int> current_;
    bool started_ = false;
    // The step's silence: ticks since it began or was last answered, and the
    // ticks of its requests since then.
    int quiet_ticks_ = 0;
    std::vector<std::uint32_t> unanswered_;
};

// The results in the house's CSV form: a header and one row per step,
// fields joined by ";" (a note that holds one is quoted). Date and time of
// each step's start.
QString sensor_check_csv_header();
QString sensor_check_csv_row(const CheckStepResult& result, const CheckSettings& settings);
QStringList sensor_check_csv(const SensorCheck& check);
// Writes the file whole (Windows-1252, CR LF); raises EInOutError.
void save_sensor_check_csv(const QString& path, const SensorCheck& check);
