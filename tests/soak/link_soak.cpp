/*
 * Drives a LinkSession against a controller model whose frames may be corrupted, and checks that
 * each frame is accounted for. The Ledger hears from both ends: the model reports a frame as it
 * leaves, a hook reports it as decoded, and a queue pairs the two in order. Requests go out tick
 * by tick until the model has sent enough frames; then the line is drained. Only after that may
 * the ledger be closed and the model's counters copied, because consistent() compares the two sets
 * of figures.
 */
#include "link_soak.h"

#include "link/link_session.h"
#include "support/frames.h"
#include "support/link_peer.h"
#include "support/model_line.h"

#include <deque>
#include <memory>
#include <sstream>
#include <vector>

namespace {

struct Sent {
    std::uint8_t type;
    Bytes payload;
    bool corrupted;  // changed, yet its CRC still checks
};

// What the receiver should hand to the hooks: the frames as they left the
// model, in order, less those whose CRC does not check.
class Ledger {
  public:
    explicit Ledger(LinkSoakResult& result) : r_(result) {}

    void sent(const Bytes& frame, bool corrupted) {
        // The CRC runs over all bytes after the start byte, the frame's own two CRC bytes
        // included; an undamaged frame then comes to 0, with no need to compare values.
        std::uint16_t crc = 0xFFFF;
        for (std::size_t i = 1; i < frame.size(); ++i) crc = crc16_update(crc, frame[i]);
        if (crc != 0) {
            // The receiver must drop it: a hook call for it would match
            // nothing below and count as unexpected.
            ++r_.corrupted_dropped;
            return;
        }
        // Corruption that leaves the CRC at 0 cannot be noticed by the receiver, so such a frame
        // is queued and expected like an intact one.
        if (corrupted) ++r_.corrupted_crc_ok;
        // Start byte and length byte are never changed by the model.
        const std::size_t n = frame[2];
        // The payload starts at byte 3 and the CRC is left out: with n = 3, bytes 3 to 5 of a
        // frame of 8.
        queue_.push_back({frame[1], Bytes(frame.begin() + 3, frame.begin() + 3 + n), corrupted});
    }

    // Pairs a hook call with the first queued frame of the same type and payload. With A, B, C
    // queued and C reported, A and B count as lost and C is taken. If nothing matches, the queue
    // stays as it is. Of two equal frames the older is taken, so if that was the lost one, the
    // loss is counted later, at a match further back or in finish().
    void decoded(std::uint8_t type, const Bytes& payload) {
        ++r_.decoded;
        ++r_.hooks_by_type[type];
        for (std::size_t k = 0; k < queue_.size(); ++k) {
            const Sent& s = queue_[k];
            if (s.type != type || s.payload != payload) continue;
            // Every frame before the match was lost.
            for (std::size_t i = 0; i < k; ++i) note_lost();
            // note_lost() has removed the k frames ahead, so the match is now at the front and k
            // no longer points to it.
            if (queue_.front().corrupted)
                ++r_.corrupted_passed;
            else
                ++r_.decoded_intact;
            queue_.pop_front();
            return;
        }
        ++r_.unexpected;
    }

    // Call only after the line is drained: a frame still on its way would be counted as lost.
    void finish() {
        while (!queue_.empty()) note_lost();
    }

  private:
    void note_lost() {
        if (queue_.front().corrupted)
            ++r_.corrupted_lost;
        else
            ++r_.intact_lost;
        queue_.pop_front();
    }

    LinkSoakResult& r_;
    // Frames whose CRC checks and which no hook has reported yet, oldest first.
    std::deque<Sent> queue_;
};

// Every frame a hook sees goes to the ledger, with its type and payload.
void install_ledger_hooks(LinkSession& link, Ledger& ledger) {
    // These hooks bring no payload, so the call matches only a frame of length 0. The ledger is
    // held by reference and must outlive the link's use of the hooks.
    auto flag = [&ledger](std::uint8_t type) {
        return [&ledger, type](bool) { ledger.decoded(type, {}); };
    };
    link.install_hooks({
        .hook_nak = flag(1),
        .hook_ack = flag(2),
        .hook_busy = flag(3),
        .hook_programmversion =
            [&ledger](T_tele_programmversion& r) {
                // Latin-1 gives one byte per character, so the name can be compared with the
                // payload bytes.
                const QByteArray text = r.name.toLatin1();
                ledger.decoded(5, Bytes(text.begin(), text.end()));
            },
        .hook_send_ready = flag(16),
        .hook_send_konfig =
            [&ledger](T_tele_get_konfig_ZK3& r) {
                ledger.decoded(18, Bytes(r.Data.begin(), r.Data.end()));
            },
        .hook_send_sensorstatus =
            [&ledger](T_tele_get_sensorstatus& r) {
                ledger.decoded(19, Bytes(r.Data.begin(), r.Data.end()));
            },
        .hook_xcode =
            [&ledger](T_tele_xcode& r) {
                // The receiver hands over the first payload byte separately as telegr_nr; it goes
                // back in front, because the ledger compares whole payloads.
                Bytes payload{r.telegr_nr};
                payload.insert(payload.end(), r.Data.begin(), r.Data.end());
                ledger.decoded(12, payload);
            },
        .hook_fehlermeldung = [&ledger](T_tele_fehlermeldung r) { ledger.decoded(6, {r.code}); },
        .hook_typ17 = [&ledger](T_tele_typ17&) { ledger.decoded(17, {}); },
    });
}

// The model on the line, every frame it sends recorded in the ledger.
void attach_recording_model(ControllerModel& model, const std::shared_ptr<MemoryDevice>& device,
                            const LinkSoakOptions& options, Ledger& ledger,
                            LinkSoakResult& result) {
    attach_model(model, device);
    // Set after attach_model so that this sink is the one in force; it counts the bytes and then
    // puts them on the line.
    model.sink = [&result, device](const Bytes& bytes) {
        result.bytes_to_pc += bytes.size();
        device->send_to_pc(bytes);
    };
    model.on_send = [&ledger](const Bytes& frame, bool corrupted) {
        ledger.sent(frame, corrupted);
    };
    model.faults = options.faults;
    model.error_code = 2;
    model.set_xcode_interval_ms(options.xcode_interval_ms);
}

// A different request every tick, each with its own answer type; the
// unknown request 0x99 is answered with NAK.
class RequestCycle {
  public:
    explicit RequestCycle(Telegramme& tele) : tele_(tele) {}

    void send_next() {
        switch (turn_++ % 6) {
            case 0:
                tele_.sender.tele_get_programmversion();
                break;
            case 1:
                tele_.sender.tele_get_fehlerspeicher();
                break;
            case 2:
                tele_.sender.tele_get_konfig_ZK3();
                break;
            case 3:
                tele_.sender.tele_get_sensorstatus();
                break;
            case 4:
                // turn_ has already been raised by the switch, so the first block carries 5, the
                // next 11. The cast keeps the low 8 bits, and values come round again after 128
                // blocks, but two in a row always differ.
                block_[94] = static_cast<std::uint8_t>(turn_);  // a new block each time
                for (std::size_t i = 0; i < block_.size(); ++i) konfig_[i] = block_[i];
                tele_.sender.tele_set_konfig_ZK3(konfig_);
                break;
            default:
                tele_.sender.send_telegram(0x99, {});
                break;
        }
    }

  private:
    Telegramme& tele_;
    sim_konfig_t block_ = ControllerModel::default_konfig();
    konfig_block_t konfig_{};
    std::uint64_t turn_ = 0;
};

// Both the main loop and drain() receive through here, so ticks covers the two together.
void receive(LinkSession& link, LinkSoakResult& result) {
    link.receive();
    ++result.ticks;
}

// Lets everything on its way arrive and be taken.
void drain(LinkSession& link, ControllerModel& model, const MemoryDevice& device,
           const LinkSoakOptions& options, LinkSoakResult& result) {
    // X-codes are switched off first, or the model would go on sending of its own accord. The loop
    // ends after 20 quiet rounds in a row; anything pending sets the count back to 0. Should the
    // line never fall quiet, 10000 rounds are the limit, and what remains shows up in bytes_left.
    model.set_xcode_interval_ms(0);
    int quiet = 0;
    for (int round = 0; quiet < 20 && round < 10000; ++round) {
        receive(link, result);
        model.advance(options.tick_ms);
        quiet = model.output_pending() || !device.to_pc.empty() ? 0 : quiet + 1;
    }
}

}  // namespace

// Compares the hook calls, the ledger and the model's own counters. Say the model sent 1000 intact
// and 30 corrupted frames, one of these with a CRC that checks: then decoded must be 1001,
// decoded_intact 1000, corrupted_passed 1 and corrupted_dropped 29. A corrupted frame whose CRC
// checks must reach a hook too, so corrupted_lost has to be 0.
bool LinkSoakResult::consistent() const {
    if (unexpected != 0 || intact_lost != 0 || corrupted_lost != 0 || bytes_left != 0) return false;
    if (decoded != decoded_intact + corrupted_passed) return false;
    if (decoded_intact != model.frames_intact) return false;
    if (corrupted_dropped + corrupted_crc_ok != model.frames_corrupted) return false;
    // Per type: the hooks saw exactly the intact frames (plus any corrupted
    // frame the CRC let through, which keeps its type only by chance).
    if (corrupted_passed == 0) {
        for (int type = 0; type < 256; ++type) {
            // A type no hook was called for has no entry and counts as 0.
            const auto h = hooks_by_type.find(type);
            const std::uint64_t hooks = h == hooks_by_type.end() ? 0 : h->second;
            if (hooks != model.intact_by_type[static_cast<std::size_t>(type)]) return false;
        }
    }
    return true;
}

std::string LinkSoakResult::report() const {
    std::ostringstream o;
    o << "ticks               " << ticks << '\n'
      << "requests sent       " << requests_sent << '\n'
      << "bytes to the PC     " << bytes_to_pc << '\n'
      << "frames sent         " << model.frames_sent << '\n'
      << "  intact            " << model.frames_intact << '\n'
      << "  corrupted         " << model.frames_corrupted << '\n'
      << "noise bytes         " << model.noise_bytes << '\n'
      << "hook calls          " << decoded << '\n'
      << "  intact, in order  " << decoded_intact << '\n'
      << "corrupted, CRC bad  " << corrupted_dropped << '\n'
      << "corrupted, CRC ok   " << corrupted_crc_ok << '\n'
      << "  reached a hook    " << corrupted_passed << '\n'
      << "  lost              " << corrupted_lost << '\n'
      << "unexpected frames   " << unexpected << " (hook calls matching no frame sent)\n"
      << "intact frames lost  " << intact_lost << '\n'
      << "bytes left queued   " << bytes_left << '\n'
      << "per type (intact sent / hook calls):\n";
    for (int type = 0; type < 256; ++type) {
        const std::uint64_t sent = model.intact_by_type[static_cast<std::size_t>(type)];
        const auto h = hooks_by_type.find(type);
        const std::uint64_t hooks = h == hooks_by_type.end() ? 0 : h->second;
        // Types with neither frames nor calls are left out; one with calls but no intact frame
        // still gets its line.
        if (sent != 0 || hooks != 0)
            o << "  type " << type << ": " << sent << " / " << hooks << '\n';
    }
    o << (consistent() ? "RESULT consistent" : "RESULT INCONSISTENT") << '\n';
    return o.str();
}

LinkSoakResult run_link_soak(const LinkSoakOptions& options) {
    LinkSoakResult result;
    // Declared, like result, before the link and the model, whose callbacks refer to both.
    Ledger ledger(result);

    MemoryWsc32 sio;
    const auto device = sio.add_port();
    LinkSession link(sio);
    install_ledger_hooks(link, ledger);
    ControllerModel model(options.seed);
    attach_recording_model(model, device, options, ledger, result);
    LinkSessionTestPeer(link).uart().uart_open(0);

    RequestCycle requests(LinkSessionTestPeer(link).tele());
    // options.frames is a lower limit: one advance() may send several frames, and drain() lets
    // more follow.
    while (model.counters().frames_sent < options.frames) {
        receive(link, result);
        requests.send_next();
        ++result.requests_sent;
        model.advance(options.tick_ms);
    }
    drain(link, model, *device, options, result);
    result.bytes_left = device->to_pc.size();
    detach_model(model, device);
    ledger.finish();
    // Copied after the drain, as the ledger has also recorded the frames sent during it.
    result.model = model.counters();
    return result;
}
