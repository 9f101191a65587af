#include "link_soak.h"

#include "link/link_session.h"
#include "support/frames.h"
#include "support/link_peer.h"
#include "support/model_line.h"

#include <deque>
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
        std::uint16_t crc = 0xFFFF;
        for (std::size_t i = 1; i < frame.size(); ++i) crc = crc16_update(crc, frame[i]);
        if (crc != 0) {
            // The receiver must drop it: a hook call for it would match
            // nothing below and count as unexpected.
            ++r_.corrupted_dropped;
            return;
        }
        if (corrupted) ++r_.corrupted_crc_ok;
        // Start byte and length byte are never changed by the model.
        const std::size_t n = frame[2];
        queue_.push_back({frame[1], Bytes(frame.begin() + 3, frame.begin() + 3 + n), corrupted});
    }

    void decoded(std::uint8_t type, const Bytes& payload) {
        ++r_.decoded;
        ++r_.hooks_by_type[type];
        for (std::size_t k = 0; k < queue_.size(); ++k) {
            const Sent& s = queue_[k];
            if (s.type != type || s.payload != payload) continue;
            // Every frame before the match was lost.
            for (std::size_t i = 0; i < k; ++i) note_lost();
            if (queue_.front().corrupted)
                ++r_.corrupted_passed;
            else
                ++r_.decoded_intact;
            queue_.pop_front();
            return;
        }
        ++r_.unexpected;
    }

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
    std::deque<Sent> queue_;
};

}  // namespace

bool LinkSoakResult::consistent() const {
    if (unexpected != 0 || intact_lost != 0 || corrupted_lost != 0 || bytes_left != 0) return false;
    if (decoded != decoded_intact + corrupted_passed) return false;
    if (decoded_intact != model.frames_intact) return false;
    if (corrupted_dropped + corrupted_crc_ok != model.frames_corrupted) return false;
    // Per type: the hooks saw exactly the intact frames (plus any corrupted
    // frame the CRC let through, which keeps its type only by chance).
    if (corrupted_passed == 0) {
        for (int type = 0; type < 256; ++type) {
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
        if (sent != 0 || hooks != 0)
            o << "  type " << type << ": " << sent << " / " << hooks << '\n';
    }
    o << (consistent() ? "RESULT consistent" : "RESULT INCONSISTENT") << '\n';
    return o.str();
}

LinkSoakResult run_link_soak(const LinkSoakOptions& options) {
    LinkSoakResult result;
    Ledger ledger(result);

    MemoryWsc32 sio;
    const auto device = sio.add_port();
    LinkSession link(sio);
    Uart& uart = LinkSessionTestPeer(link).uart();
    Telegramme& tele = LinkSessionTestPeer(link).tele();

    auto flag = [&ledger](std::uint8_t type) {
        return [&ledger, type](bool) { ledger.decoded(type, {}); };
    };
    link.install_hooks({
        .hook_nak = flag(1),
        .hook_ack = flag(2),
        .hook_busy = flag(3),
        .hook_programmversion =
            [&ledger](T_tele_programmversion& r) {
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
                Bytes payload{r.telegr_nr};
                payload.insert(payload.end(), r.Data.begin(), r.Data.end());
                ledger.decoded(12, payload);
            },
        .hook_fehlermeldung = [&ledger](T_tele_fehlermeldung r) { ledger.decoded(6, {r.code}); },
        .hook_typ17 = [&ledger](T_tele_typ17&) { ledger.decoded(17, {}); },
    });

    ControllerModel model(options.seed);
    attach_model(model, device);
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

    uart.uart_open(0);

    // A different request every tick, each with its own answer type; the
    // unknown request 0x99 is answered with NAK.
    sim_konfig_t block = ControllerModel::default_konfig();
    konfig_block_t konfig{};
    std::uint64_t turn = 0;
    auto send_request = [&] {
        switch (turn++ % 6) {
            case 0:
                tele.sender.tele_get_programmversion();
                break;
            case 1:
                tele.sender.tele_get_fehlerspeicher();
                break;
            case 2:
                tele.sender.tele_get_konfig_ZK3();
                break;
            case 3:
                tele.sender.tele_get_sensorstatus();
                break;
            case 4:
                block[94] = static_cast<std::uint8_t>(turn);  // a new block each time
                for (std::size_t i = 0; i < block.size(); ++i) konfig[i] = block[i];
                tele.sender.tele_set_konfig_ZK3(konfig);
                break;
            default:
                tele.sender.send_telegram(0x99, {});
                break;
        }
        ++result.requests_sent;
    };

    auto tick = [&] {
        link.receive();
        ++result.ticks;
    };

    while (model.counters().frames_sent < options.frames) {
        tick();
        send_request();
        model.advance(options.tick_ms);
    }
    // Let everything on its way arrive and be taken.
    model.set_xcode_interval_ms(0);
    int quiet = 0;
    for (int drain = 0; quiet < 20 && drain < 10000; ++drain) {
        tick();
        model.advance(options.tick_ms);
        quiet = model.output_pending() || !device->to_pc.empty() ? 0 : quiet + 1;
    }
    result.bytes_left = device->to_pc.size();
    detach_model(model, device);
    ledger.finish();
    result.model = model.counters();
    return result;
}
