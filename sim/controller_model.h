#pragma once
// A model of the ZK3 controller that speaks the wire protocol. It is a plain
// object: bytes from the PC go in through receive(), bytes to the PC leave
// through sink, and time only moves when advance() is called, so a test or
// the zk3sim program decides what "now" is.

#include "link/frame.h"

#include <QString>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using sim_konfig_t = std::array<std::uint8_t, 96>;
using sim_sensorstatus_t = std::array<std::uint8_t, 7>;

// Ways to misbehave. Random choices come from the model's seeded generator,
// so a run with the same seed and the same calls repeats exactly.
struct SimFaults {
    bool silent = false;         // takes no request and sends nothing at all
    int delay_ms = 0;            // answers leave this much later than the request
    double corrupt_share = 0.0;  // probability 0..1 that a frame has one byte changed
    bool split = false;          // frames leave in 2 to 4 pieces, up to 20 ms apart
    bool noise = false;          // 1 to 8 random bytes before a frame
    // Noise normally never contains the start byte 0xA5, so a receiver in
    // search skips it and no intact frame is lost. With this set it may, and
    // a false start byte can then swallow the frames behind it.
    bool noise_start_bytes = false;
};
// A corrupted frame keeps its start byte and its length byte (the change hits
// the type, the payload or the CRC), so the receiver stays in step and drops
// exactly that frame on its CRC.

struct SimCounters {
    std::uint64_t requests = 0;          // CRC-correct frames taken from the PC
    std::uint64_t requests_bad = 0;      // start bytes that began no good request
    std::uint64_t garbage_bytes = 0;     // bytes skipped while looking for a start byte
    std::uint64_t frames_sent = 0;       // every frame handed to the line
    std::uint64_t frames_intact = 0;     // of those, sent as built
    std::uint64_t frames_corrupted = 0;  // of those, with one byte changed
    std::uint64_t noise_bytes = 0;
    std::array<std::uint64_t, 256> intact_by_type{};  // intact frames per telegram type
};

// Fixed-sequence pseudo-random numbers (splitmix64), the same on every platform.
class SimRandom {
  public:
    explicit SimRandom(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    std::uint32_t below(std::uint32_t n);  // 0 .. n-1; n > 0
    int between(int lo, int hi);           // lo .. hi inclusive
    bool chance(double p);

  private:
    std::uint64_t state_;
};

class ControllerModel {
  public:
    using Sink = std::function<void(const std::vector<std::uint8_t>&)>;

    explicit ControllerModel(std::uint64_t seed = 1);

    // Bytes to the PC.
    Sink sink;
    // Observers for a log: each CRC-correct request frame, bytes dropped while
    // searching or with a bad frame, and each frame sent (as it went out).
    std::function<void(const std::vector<std::uint8_t>&)> on_request;
    std::function<void(const std::vector<std::uint8_t>&)> on_garbage;
    std::function<void(const std::vector<std::uint8_t>&, bool corrupted)> on_send;

    QString version_text = QStringLiteral("ZK3 V1.07");  // sent as ISO 8859-1
    std::uint8_t error_code = 0;
    SimFaults faults;

    // 0 stops the reports; otherwise the first one follows one interval from now.
    void set_xcode_interval_ms(int ms);
    int xcode_interval_ms() const { return xcode_interval_ms_; }

    void receive(std::uint8_t byte);
    void advance(int ms);

    const sim_konfig_t& konfig() const { return konfig_; }
    void set_konfig(const sim_konfig_t& block) { konfig_ = block; }
    // The 18-bit row code of row 0..12 of the stored block.
    std::uint32_t row_code(int row) const;
    sim_sensorstatus_t sensor_status() const;

    // Readings held where the technician put them (zk3sim --control); the
    // weather goes on underneath and shows again once a reading is let go.
    struct HeldWeather {
        std::optional<int> wind_speed;  // km/h, 0..255
        std::optional<int> direction;   // code 0..255; 0 is the vane's fault
        std::optional<bool> rain;
        std::array<std::optional<int>, 4> sun;  // klx per facade N, O, S, W
    };
    HeldWeather held;

    // The block the program builds from its page as it starts, with each row
    // given outputs of its own so that every row code is different.
    static sim_konfig_t default_konfig();

    const SimCounters& counters() const { return counters_; }
    std::int64_t now_ms() const { return now_ms_; }
    // Frames (or pieces) waiting for their time to leave.
    bool output_pending() const { return !outbox_.empty(); }

    // A partial request older than this is given up and searched again.
    static constexpr int request_timeout_ms = 500;
    static constexpr int weather_step_ms = 1000;

  private:
    struct Piece {
        std::int64_t due;
        std::vector<std::uint8_t> bytes;
    };

    void parse_input();
    void drop_start_byte();
    void handle_request(std::uint8_t type, const std::vector<std::uint8_t>& payload);
    void answer(TeleType type, const std::vector<std::uint8_t>& payload);
    void queue_frame(std::uint8_t type, const std::vector<std::uint8_t>& payload, std::int64_t due);
    void flush_due();
    void send_xcode();
    void weather_step();

    std::int64_t now_ms_ = 0;
    SimRandom fault_rng_;
    SimRandom weather_rng_;
    SimRandom xcode_rng_;
    SimCounters counters_;

    std::vector<std::uint8_t> input_;
    std::int64_t input_start_ms_ = 0;  // when the pending start byte came

    std::deque<Piece> outbox_;
    std::int64_t last_due_ = 0;

    sim_konfig_t konfig_;
    int xcode_interval_ms_ = 0;
    std::int64_t next_xcode_ms_ = 0;
    std::uint8_t xcode_nr_ = 0;

    std::int64_t next_weather_ms_ = weather_step_ms;
    int wind_dir_ = 1;         // 1..8, north clockwise
    double wind_speed_ = 8.0;  // km/h
    double cloud_ = 0.3;       // 0 clear .. 1 overcast
    double day_phase_ = 0.3;   // 0..1, daylight in the first half
    bool rain_ = false;
    std::uint8_t service_bits_ = 0;  // bits 6..3, one per facade
};

// Plugs the model into an in-memory port: what the program writes to the
// port goes to the model, what the model sends waits in the port's queue.
// The model must outlive the attachment; detach_model() ends it.
