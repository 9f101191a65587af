#pragma once
// Reads the controller afresh for the service report: program version,
// error memory, configuration and sensor status, one request after the
// other. A request left without an answer in its time is noted as such and
// the next one goes out. The window and zk3ctl feed it the answers.

#include "link/konvert.h"
#include "link/telegramme.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

struct ReportReadings {
    std::optional<QString> version;
    std::optional<int> error_code;
    std::optional<konfig_block_t> konfig;
    std::optional<T_tele_get_sensorstatus> sensor;
    Timestamp sensor_time;
};

class ReportReader {
  public:
    enum class Ask { Version, ErrorMemory, Konfig, SensorStatus };
    // Sends the request; the owner logs it as it likes.
    using Send = std::function<void(Ask)>;

    ReportReader(Send send, Clock clock);

    void start();
    // Once per main tick: the time of the request under way.
    void tick();
    // The answers; each says whether it was the reader's, so that the owner
    // does not show it as its own (a configuration claimed is not spread).
    bool version(const QString& name);
    bool error_memory(int code);
    bool konfig(const konfig_block_t& block);
    bool sensor_status(const T_tele_get_sensorstatus& record);

    bool running() const { return at_.has_value(); }
    const ReportReadings& readings() const { return readings_; }
    // Told once, when the last answer came or its time ran out.
    std::function<void()> on_done;
    // Asked when a request's time ran out: true sends it once more instead
    // of noting it unanswered (zk3ctl --retries).
    std::function<bool(Ask)> ask_again;

    // The time each answer has.
    static int answer_ticks(Ask ask);

  private:
    void ask(Ask what);
    void next();
    bool awaiting(Ask what) const { return at_ == what; }

    Send send_;
    Clock clock_;
    ReportReadings readings_;
    std::optional<Ask> at_;
    int ticks_left_ = 0;
};
