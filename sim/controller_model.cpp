/*
 * Simulates the controller on a clock that only advance() moves. Bytes from receive() collect in
 * input_ until parse_input() finds a frame whose CRC is right; handle_request() then picks the
 * answer, queue_frame() applies the faults and puts timed pieces into outbox_, and flush_due()
 * passes them to sink. advance() also steps the weather, sends the reports and gives up stalled
 * requests. Faults, weather and reports draw from three random streams derived from one seed.
 */
#include "sim/controller_model.h"

#include "config/konfig_layout.h"
#include "link/telegramme.h"
#include "link/wsc32.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// --- SimRandom ---

std::uint64_t SimRandom::next() {
    // The state moves by an odd constant, so it passes through all 2^64 values before it repeats;
    // the lines below only scramble the output.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint32_t SimRandom::below(std::uint32_t n) {
    return static_cast<std::uint32_t>((next() >> 32) % n);
}

int SimRandom::between(int lo, int hi) {
    // hi must not be below lo. For -3 and 3, below(7) gives 0 to 6 and the result is -3 to 3.
    return lo + static_cast<int>(below(static_cast<std::uint32_t>(hi - lo + 1)));
}

bool SimRandom::chance(double p) {
    // The two certain cases return without drawing, so a share of 0 leaves the stream where it
    // was.
    if (p <= 0.0) return false;
    if (p >= 1.0) return true;
    return static_cast<double>(next() >> 11) * 0x1.0p-53 < p;
}

// --- ControllerModel ---

namespace {

// Separate streams, so that switching a fault on does not change the weather.
constexpr std::uint64_t kFaultSalt = 0x6661756C74ULL;
constexpr std::uint64_t kWeatherSalt = 0x77656174686572ULL;
constexpr std::uint64_t kXcodeSalt = 0x78636F6465ULL;

constexpr int kDayLengthMs = 20 * 60 * 1000;  // a whole day passes in twenty minutes

// The digits d6 that carry a kind of command (A8 and A9).
constexpr std::array<std::uint8_t, 7> kCommandKinds = {0x3, 0x5, 0x1, 0x9, 0xD, 0x7, 0x6};

}  // namespace

ControllerModel::ControllerModel(std::uint64_t seed)
    : fault_rng_(seed ^ kFaultSalt),
      weather_rng_(seed ^ kWeatherSalt),
      xcode_rng_(seed ^ kXcodeSalt),
      konfig_(default_konfig()) {
    wind_dir_ = weather_rng_.between(1, 8);
}

sim_konfig_t ControllerModel::default_konfig() {
    sim_konfig_t k{};
    // Zone rows: the facade's output (A1 north .. A4 west) goes "+", "0" or
    // "u" for the top, middle and bottom zone; the rain row drives A5 and A6.
    for (int r = 0; r < 13; ++r) {
        std::array<int, 6> outputs{};
        if (r < 12) {
            // Row 0 gives output 0 the value 3, row 1 the value 2 and row 2 the value 1; row 3
            // starts again at 3 with output 1.
            outputs[static_cast<std::size_t>(r / 3)] = 3 - r % 3;
        } else {
            outputs[4] = 3;
            outputs[5] = 3;
        }
        const auto bytes = row_code_bytes(pack_row_code(outputs));
        // Three bytes a row fill 0 to 38 for the 13 rows, so the flags can start at 39.
        for (std::size_t b = 0; b < 3; ++b)
            k[static_cast<std::size_t>(3 * r) + b] = static_cast<std::uint8_t>(bytes[b]);
    }
    k[39] = 0xFF;  // all rows active, the rain row in bit 3
    k[40] = 0xF8;
    for (int z = 0; z < 12; ++z) {
        const auto zi = static_cast<std::size_t>(z);
        // With z up to 11 the sun thresholds fill 41 to 52, the wind thresholds 55 to 66 and the
        // pairs of delays 70 to 93; the bytes between them are set after the loop.
        k[41 + zi] = 50;      // sun threshold, klx
        k[55 + zi] = 40;      // wind threshold, km/h
        k[70 + 2 * zi] = 5;   // sun delay out, minutes
        k[71 + 2 * zi] = 10;  // sun delay in, minutes
    }
    k[53] = 0xFF;  // sun on every zone
    k[54] = 0xF0;
    k[67] = 55;    // storm threshold, km/h
    k[68] = 0xFF;  // wind on every zone and the storm threshold
    k[69] = 0xF8;
    k[94] = 10;  // wind delay, seconds
    k[95] = 0;   // no Ethernet
    return k;
}

std::uint32_t ControllerModel::row_code(int row) const {
    // row must be 0 to 12: row 13 would already read the flags from byte 39 on. The low byte comes
    // first.
    const auto i = 3 * static_cast<std::size_t>(row);
    return static_cast<std::uint32_t>(konfig_[i]) |
           (static_cast<std::uint32_t>(konfig_[i + 1]) << 8) |
           (static_cast<std::uint32_t>(konfig_[i + 2]) << 16);
}

sim_sensorstatus_t ControllerModel::sensor_status() const {
    constexpr double pi = std::numbers::pi;
    // The sine is positive for phases 0 to 0.5 and cut to 0 for the night half. At phase 0.25
    // light is 1 and the azimuth below is 180, due south.
    const double light = std::max(0.0, std::sin(2 * pi * day_phase_));
    // The sun rises in the east (90 degrees) and sets in the west (270).
    const double sun_azimuth = 90.0 + 360.0 * std::min(day_phase_, 0.5);
    const double facade_azimuth[4] = {0.0, 90.0, 180.0, 270.0};
    sim_sensorstatus_t s{};
    s[0] = static_cast<std::uint8_t>(wind_dir_);
    s[1] = static_cast<std::uint8_t>(std::clamp(std::lround(wind_speed_), 0L, 255L));
    for (int f = 0; f < 4; ++f) {
        const double facing =
            std::max(0.0, std::cos((sun_azimuth - facade_azimuth[f]) * pi / 180.0));
        // A facade turned away still gets a fifth of the light. At phase 0.25 without cloud the
        // south facade reads 130 and the north one 26; full cloud leaves 15 percent of either.
        const double klx = 130.0 * light * (1.0 - 0.85 * cloud_) * (0.2 + 0.8 * facing);
        s[2 + static_cast<std::size_t>(f)] =
            static_cast<std::uint8_t>(std::clamp(std::lround(klx), 0L, 130L));
    }
    s[6] = static_cast<std::uint8_t>((rain_ ? 0x80 : 0) | service_bits_);
    // Held readings are laid over the computed ones last and leave the weather state alone. The
    // casts keep only the low eight bits, so held values must already lie in 0 to 255.
    if (held.direction) s[0] = static_cast<std::uint8_t>(*held.direction);
    if (held.wind_speed) s[1] = static_cast<std::uint8_t>(*held.wind_speed);
    for (std::size_t f = 0; f < 4; ++f)
        if (held.sun[f]) s[2 + f] = static_cast<std::uint8_t>(*held.sun[f]);
    if (held.rain) s[6] = static_cast<std::uint8_t>((*held.rain ? 0x80 : 0) | service_bits_);
    return s;
}

void ControllerModel::weather_step() {
    SimRandom& r = weather_rng_;
    // One step of 1000 ms moves the phase by 1/1200 of a day.
    day_phase_ += static_cast<double>(weather_step_ms) / kDayLengthMs;
    if (day_phase_ >= 1.0) day_phase_ -= 1.0;

    // The direction is taken down to 0..7 for the modulo, and adding 7 means one step back: from 1
    // it gives (0 + 7) % 8 + 1 = 8.
    if (r.chance(0.05)) wind_dir_ = (wind_dir_ - 1 + (r.chance(0.5) ? 1 : 7)) % 8 + 1;
    // Besides the random part the speed is drawn towards 12 km/h by a twentieth of the distance,
    // so at 32 it loses 1 a step on average.
    wind_speed_ += r.between(-3, 3) + (12.0 - wind_speed_) * 0.05;
    if (r.chance(0.02)) wind_speed_ += r.between(10, 25);  // a gust
    wind_speed_ = std::clamp(wind_speed_, 0.0, 90.0);

    cloud_ = std::clamp(cloud_ + r.between(-5, 5) / 100.0, 0.0, 1.0);
    // Between 0.6 and 0.85 rain_ keeps its last value, so cloud that wavers about one limit does
    // not switch the rain at every step.
    if (cloud_ > 0.85) rain_ = true;
    if (cloud_ < 0.6) rain_ = false;

    // Toggles one of bits 3 to 6, which leaves bit 7 of the status byte to the rain.
    if (r.chance(0.002)) service_bits_ ^= static_cast<std::uint8_t>(0x08 << r.below(4));
}

void ControllerModel::set_xcode_interval_ms(int ms) {
    xcode_interval_ms_ = std::max(0, ms);
    next_xcode_ms_ = now_ms_ + xcode_interval_ms_;
}

void ControllerModel::receive(std::uint8_t byte) {
    if (faults.silent) return;
    if (input_.empty()) input_start_ms_ = now_ms_;
    input_.push_back(byte);
    parse_input();
}

void ControllerModel::parse_input() {
    for (;;) {
        // Without a start byte find() returns the end, the whole buffer is skipped and the size
        // check below returns.
        const auto start = std::find(input_.begin(), input_.end(), kTeleStartByte);
        if (start != input_.begin()) {
            const std::vector<std::uint8_t> skipped(input_.begin(), start);
            input_.erase(input_.begin(), start);
            input_start_ms_ = now_ms_;
            counters_.garbage_bytes += skipped.size();
            if (on_garbage) on_garbage(skipped);
        }
        // Every request type has bit 7 set; anything else cannot start a request.
        if (input_.size() >= 2 && (input_[1] & 0x80) == 0) {
            drop_start_byte();
            continue;
        }
        // Start byte, type, length and two CRC bytes make the shortest frame, 5 bytes; with a full
        // length byte a frame has 260.
        if (input_.size() < 5) return;
        const std::size_t size = std::size_t{input_[2]} + 5;
        if (input_.size() < size) return;

        // The sum runs over the two CRC bytes as well, which brings it to 0 for an intact frame,
        // so no separate comparison is needed.
        std::uint16_t crc = 0xFFFF;
        for (std::size_t i = 1; i < size; ++i) crc = crc16_update(crc, input_[i]);
        if (crc != 0) {
            // Not a frame after all: search again from the byte after the start byte.
            drop_start_byte();
            continue;
        }
        const std::vector<std::uint8_t> frame(input_.begin(),
                                              input_.begin() + static_cast<std::ptrdiff_t>(size));
        input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(size));
        input_start_ms_ = now_ms_;
        ++counters_.requests;
        if (on_request) on_request(frame);
        handle_request(frame[1], std::vector<std::uint8_t>(frame.begin() + 3, frame.end() - 2));
    }
}

// Gives up a single byte, so that a real frame behind a false start byte is still found when the
// caller searches again. input_ must begin with a start byte here. The bytes left over get a full
// timeout of their own.
void ControllerModel::drop_start_byte() {
    ++counters_.requests_bad;
    ++counters_.garbage_bytes;
    if (on_garbage) on_garbage({input_.front()});
    input_.erase(input_.begin());
    input_start_ms_ = now_ms_;
}

void ControllerModel::handle_request(std::uint8_t type, const std::vector<std::uint8_t>& payload) {
    switch (static_cast<TeleType>(type)) {
        case TeleType::GetProgrammversion: {
            // The length byte of a frame cannot state more than 255.
            QByteArray text = version_text.toLatin1().left(255);
            answer(TeleType::Programmversion, std::vector<std::uint8_t>(text.begin(), text.end()));
            break;
        }
        case TeleType::GetFehlerspeicher:
            answer(TeleType::Fehlermeldung, {error_code});
            break;
        case TeleType::SetKonfig:
            // A block of another size is refused as a whole and the stored one stays in force.
            if (payload.size() == konfig_.size()) {
                std::copy(payload.begin(), payload.end(), konfig_.begin());
                answer(TeleType::Ack, {});
            } else {
                answer(TeleType::Nak, {});
            }
            break;
        case TeleType::GetKonfig:
            answer(TeleType::SendKonfig, std::vector<std::uint8_t>(konfig_.begin(), konfig_.end()));
            break;
        case TeleType::GetSensorstatus: {
            const sim_sensorstatus_t s = sensor_status();
            answer(TeleType::SendSensorstatus, std::vector<std::uint8_t>(s.begin(), s.end()));
            break;
        }
        default:
            answer(TeleType::Nak, {});
            break;
    }
}

void ControllerModel::answer(TeleType type, const std::vector<std::uint8_t>& payload) {
    // With no delay and nothing queued ahead, an unsplit answer reaches sink before receive()
    // returns, without waiting for advance().
    queue_frame(type_code(type), payload, now_ms_ + std::max(0, faults.delay_ms));
    flush_due();
}

void ControllerModel::queue_frame(std::uint8_t type, const std::vector<std::uint8_t>& payload,
                                  std::int64_t due) {
    SimRandom& r = fault_rng_;
    std::vector<std::uint8_t> frame = make_frame(type, payload);

    const bool corrupted = r.chance(faults.corrupt_share);
    if (corrupted) {
        // The type byte or anything after the length byte.
        const std::uint32_t k = r.below(static_cast<std::uint32_t>(frame.size() - 2));
        const std::size_t pos = k == 0 ? 1 : k + 2;
        // The mask is never 0, so the byte is sure to change.
        frame[pos] ^= static_cast<std::uint8_t>(r.between(1, 255));
        ++counters_.frames_corrupted;
    } else {
        ++counters_.frames_intact;
        ++counters_.intact_by_type[type];
    }
    ++counters_.frames_sent;
    // Called as the frame is queued, so a log shows a delayed frame before it leaves, and without
    // its noise.
    if (on_send) on_send(frame, corrupted);

    std::vector<std::uint8_t> bytes;
    if (faults.noise) {
        const int n = r.between(1, 8);
        for (int i = 0; i < n; ++i) {
            std::uint8_t b = static_cast<std::uint8_t>(r.below(256));
            while (!faults.noise_start_bytes && b == kTeleStartByte)
                b = static_cast<std::uint8_t>(r.below(256));
            bytes.push_back(b);
        }
        counters_.noise_bytes += bytes.size();
    }
    bytes.insert(bytes.end(), frame.begin(), frame.end());

    // Nothing overtakes what is queued: with an answer due at 500, a report wanted at 300 also
    // waits until 500. This keeps outbox_ sorted by due time, and flush_due() looks only at its
    // front.
    due = std::max(due, last_due_);
    if (!faults.split) {
        outbox_.push_back({due, std::move(bytes)});
    } else {
        int pieces = std::min<int>(r.between(2, 4), static_cast<int>(bytes.size()));
        std::size_t at = 0;
        while (pieces > 0) {
            const std::size_t left = bytes.size() - at;
            // The upper limit keeps one byte for each later piece: with 10 bytes left and 3 pieces
            // to go, len is 1 to 8.
            const std::size_t len =
                pieces == 1
                    ? left
                    : static_cast<std::size_t>(r.between(1, static_cast<int>(left) - pieces + 1));
            outbox_.push_back({due, std::vector<std::uint8_t>(
                                        bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                        bytes.begin() + static_cast<std::ptrdiff_t>(at + len))});
            at += len;
            --pieces;
            if (pieces > 0) due += r.between(1, 20);
        }
    }
    last_due_ = due;
}

void ControllerModel::flush_due() {
    while (!outbox_.empty() && outbox_.front().due <= now_ms_) {
        // Taken off the queue before sink runs, so a sink that leads back here does not send the
        // same piece twice.
        const Piece piece = std::move(outbox_.front());
        outbox_.pop_front();
        if (sink) sink(piece.bytes);
    }
}

void ControllerModel::send_xcode() {
    SimRandom& r = xcode_rng_;
    std::uint32_t code = row_code(static_cast<int>(r.below(13)));
    // Now and then a different kind of command: the digits A8 and A9 change.
    if (r.chance(1.0 / 3.0)) code = (code & ~0xFu) | kCommandKinds[r.below(kCommandKinds.size())];
    queue_frame(
        type_code(TeleType::Xcode),
        {xcode_nr_, static_cast<std::uint8_t>(code & 0xFF),
         static_cast<std::uint8_t>((code >> 8) & 0xFF), static_cast<std::uint8_t>(code >> 16)},
        now_ms_);
    // Eight bits wide, so 0 follows 255.
    ++xcode_nr_;
    flush_due();
}

void ControllerModel::advance(int ms) {
    const std::int64_t target = now_ms_ + std::max(0, ms);
    // Goes from one due event to the next, so that a long step still runs each at its own time:
    // advance(2500) on a new model steps the weather at 1000 and 2000 and ends at 2500.
    for (;;) {
        std::int64_t next = next_weather_ms_;
        if (!outbox_.empty()) next = std::min(next, outbox_.front().due);
        if (xcode_interval_ms_ > 0) next = std::min(next, next_xcode_ms_);
        if (!input_.empty()) next = std::min(next, input_start_ms_ + request_timeout_ms);
        if (next > target) break;
        now_ms_ = std::max(now_ms_, next);

        flush_due();
        if (now_ms_ >= next_weather_ms_) {
            weather_step();
            next_weather_ms_ += weather_step_ms;
        }
        if (xcode_interval_ms_ > 0 && now_ms_ >= next_xcode_ms_) {
            // The due time moves on while silent too, so no backlog of reports breaks out
            // afterwards.
            if (!faults.silent) send_xcode();
            next_xcode_ms_ += xcode_interval_ms_;
        }
        if (!input_.empty() && now_ms_ >= input_start_ms_ + request_timeout_ms) {
            // A request that stopped half-way: give up its start byte.
            drop_start_byte();
            // The bytes behind the false or broken start may already hold a whole request, and no
            // further byte need come to set off the search.
            parse_input();
        }
    }
    now_ms_ = target;
}
