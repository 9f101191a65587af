/*
 * Turns the bytes queued in the UART into checked, decoded records. receive_telegrams() is meant
 * to be called again and again: rx_ keeps a half-received frame between calls, and a complete one
 * goes through the CRC and length checks to dispatch_telegram(). The decoders there read the
 * shared buffer in order through rx_pos, fill their record and then run its hook, all inside the
 * receiving call. An observer, when set, is shown frames and skipped bytes, rejected ones
 * included.
 */
#include "link/telegramme.h"

#include <algorithm>

// --- Receiver ---

Telegramme::Telegramme(Uart& uart, Timers& timers)
    : sender([&uart](std::uint8_t b) { uart.uart_putc(b); }), uart_(uart), timers_(timers) {
    // The callback holds this object's address, so the object must stay in place for as long as
    // the UART can call it.
    uart_.rx_flush = [this] { rx_flush(); };
}

void Telegramme::register_tele_hooks(
    hook_flag_t hook_nak, hook_flag_t hook_ack, hook_flag_t hook_busy,
    hook_programmversion_t hook_programmversion, hook_flag_t hook_send_ready,
    hook_send_konfig_t hook_send_konfig, hook_send_sensorstatus_t hook_send_sensorstatus,
    hook_xcode_t hook_xcode, hook_fehlermeldung_t hook_fehlermeldung, hook_typ17_t hook_typ17) {
    // Filled by position, and several hooks share the type hook_flag_t: two of them swapped would
    // still compile.
    install_hooks(TeleHooks{std::move(hook_nak), std::move(hook_ack), std::move(hook_busy),
                            std::move(hook_programmversion), std::move(hook_send_ready),
                            std::move(hook_send_konfig), std::move(hook_send_sensorstatus),
                            std::move(hook_xcode), std::move(hook_fehlermeldung),
                            std::move(hook_typ17)});
}

void Telegramme::rx_flush() {
    while (uart_.uart_rxque() >= 1) uart_.uart_getc();
    // Whatever part of a frame was taken in is forgotten, and the next byte is judged as a
    // possible start byte.
    rx_.rx_searching = true;
    frame_pending_ = false;
}

void Telegramme::receive_telegrams() {
    // Checked before the queue is looked at, so a late frame is dropped even when its last bytes
    // have arrived by now.
    if (!rx_.rx_searching && timers_.timer_telegramm == 0) {
        // The frame came too slowly: drop it with everything queued behind it.
        if (frame_pending_) {
            // Only the header has left the queue at this point, since the rest is taken in one go;
            // so these three bytes are all there is to show. It must be reported before rx_flush()
            // clears frame_pending_.
            const std::array<std::uint8_t, 3> header{kTeleStartByte, rx_.rx_type, rx_.rx_length};
            report(FrameEvent::CutOff, header);
        }
        rx_flush();
        return;
    }
    // Bounds the work of one call. The limit is tested only while searching, so a frame once begun
    // is finished and may pass it.
    int taken = 0;
    for (;;) {
        if (rx_.rx_searching) {
            // A frame is at least five bytes; shorter stretches stay queued.
            for (;;) {
                // Five bytes are start, type, length and two of CRC. With that many queued, the
                // type and length can be read below without asking again.
                if (taken >= kMaxBytesPerCall || uart_.uart_rxque() < 5) return;
                ++taken;
                const std::uint8_t b = uart_.uart_getc();
                if (b == kTeleStartByte) break;
                report(FrameEvent::Skipped, std::span(&b, 1));
            }
            frame_pending_ = true;
            // The start byte is not part of the CRC, which begins with the type.
            rx_.crc_rx = 0xFFFF;
            timers_.timer_telegramm = kFrameTimeoutTicks;
            rx_.rx_type = uart_.uart_getc();
            rx_.crc_rx = crc16_update(rx_.crc_rx, rx_.rx_type);
            rx_.rx_length = uart_.uart_getc();
            rx_.crc_rx = crc16_update(rx_.crc_rx, rx_.rx_length);
            // The payload and its two CRC bytes: length 4 leaves 6 to read, and length 255 leaves
            // 257, more than a byte can hold.
            rx_.rx_remaining = static_cast<std::uint16_t>(rx_.rx_length + 2);
            rx_.rx_searching = false;
            taken += 2;
        }
        // The rest has not come yet: the state stays in rx_ and the next call resumes here, while
        // the timer limits the wait.
        if (uart_.uart_rxque() < rx_.rx_remaining) return;
        taken += rx_.rx_remaining;
        rx_.rx_pos = 0;
        for (std::uint16_t i = 0; i < rx_.rx_remaining; ++i) {
            const std::uint8_t b = uart_.uart_getc();
            rx_.crc_rx = crc16_update(rx_.crc_rx, b);
            rx_.rx_buffer[rx_.rx_pos++] = b;
        }
        // Set before the observer and hooks run, so the search for the next frame goes on whatever
        // the checks below decide.
        rx_.rx_searching = true;
        frame_pending_ = false;
        // Run over the payload and then over the CRC sent with it, the CRC of an intact frame
        // comes out as 0.
        if (rx_.crc_rx != 0) {
            report_frame(FrameEvent::CrcWrong);
        } else if (rx_.rx_length < payload_needed(rx_.rx_type, rx_.rx_buffer[0])) {
            // Decoded, it would read its own CRC and what earlier frames left.
            report_frame(FrameEvent::TooShort);
        } else {
            report_frame(FrameEvent::Received);
            // The read functions count on from rx_pos, which stands behind the CRC after filling.
            rx_.rx_pos = 0;
            dispatch_telegram();
        }
    }
}

void Telegramme::observe_frames(FrameObserver observer) {
    observer_ = std::move(observer);
    if (!observer_) {
        // The sender's callback calls observer_ without testing it, so it has to go when the
        // observer does; calling an empty std::function throws.
        sender.observe({});
        return;
    }
    sender.observe(
        [this](std::span<const std::uint8_t> frame) { observer_(FrameEvent::Sent, frame); });
}

void Telegramme::report(FrameEvent event, std::span<const std::uint8_t> bytes) const {
    if (observer_) observer_(event, bytes);
}

void Telegramme::report_frame(FrameEvent event) const {
    if (!observer_) return;
    // Room for the largest frame: 3 header bytes, 255 of payload and 2 of CRC. The observer gets a
    // view of this local array and must copy what it wants to keep.
    std::array<std::uint8_t, 3 + 257> frame{kTeleStartByte, rx_.rx_type, rx_.rx_length};
    std::copy_n(rx_.rx_buffer.begin(), rx_.rx_remaining, frame.begin() + 3);
    observer_(event, std::span(frame.data(), 3u + rx_.rx_remaining));
}

// The least payload a type's decoder reads; longer ones pass and their surplus is ignored. For an
// empty Typ0 the byte given is one of the CRC, but the answer is at least 1, so length 0 still
// fails.
int payload_needed(std::uint8_t type, std::uint8_t first_payload_byte) {
    switch (static_cast<TeleType>(type)) {
        case TeleType::Typ0:  // its subtype byte and what the subtype carries
            if (first_payload_byte == 0) return 1 + 3 * 2;
            if (first_payload_byte == 2) return 1 + 32;
            return 1;
        case TeleType::Fehlermeldung:
        case TeleType::Bytes14:
            return 1;
        case TeleType::Word8:
        case TeleType::Bytes11:
            return 2;
        case TeleType::Dword7:
        case TeleType::Bytes9:
        case TeleType::Bytes10:
        case TeleType::Xcode:
        case TeleType::Bytes15:
            return 4;
        case TeleType::Counter17:
            return 5;
        case TeleType::Bytes13:
            return 6;
        case TeleType::SendSensorstatus:
            return 7;
        case TeleType::SendKonfig:
            return 96;
        default:  // the flags, the version (what it carries) and unknown types
            return 0;
    }
}

std::uint8_t Telegramme::read_byte() {
    // The modulo only keeps the index inside the buffer. That a decoder stays within its payload
    // rests on the payload_needed() check before it.
    const std::uint8_t b = rx_.rx_buffer[rx_.rx_pos % rx_.rx_buffer.size()];
    ++rx_.rx_pos;
    return b;
}

std::uint16_t Telegramme::read_word() {
    // Low byte first, in separate statements to fix the order of the reads: 34 12 becomes 0x1234.
    const std::uint16_t lo = read_byte();
    const std::uint16_t hi = read_byte();
    return static_cast<std::uint16_t>(lo | (hi << 8));
}

std::uint32_t Telegramme::read_dword() {
    const std::uint32_t lo = read_word();
    const std::uint32_t hi = read_word();
    // Low word first as well: 78 56 34 12 becomes 0x12345678.
    return lo | (hi << 16);
}

void Telegramme::call_flag(const hook_flag_t& hook, T_tele_flag& record) {
    // The decoders only ever set empfangen; none of them clears it.
    record.empfangen = true;
    if (hook) hook(record.empfangen);
}

// The record's size decides how much is read, so payload_needed() must ask for at least N bytes
// for its type.
template <std::size_t N>
void Telegramme::read_bytes(T_tele_bytes<N>& record) {
    for (auto& b : record.bytes) b = read_byte();
    record.empfangen = true;
}

// Needs a frame that passed both checks, with rx_pos at 0.
void Telegramme::dispatch_telegram() {
    TeleRecords& r = records;
    switch (static_cast<TeleType>(rx_.rx_type)) {
        case TeleType::Typ0:
            decode_typ0();
            break;
        case TeleType::Nak:
            call_flag(hooks_.hook_nak, r.t_tele_nak);
            break;
        case TeleType::Ack:
            call_flag(hooks_.hook_ack, r.t_tele_ack);
            break;
        case TeleType::Busy:
            call_flag(hooks_.hook_busy, r.t_tele_busy);
            break;
        case TeleType::Programmversion:
            decode_programmversion();
            break;
        case TeleType::Fehlermeldung:
            r.t_tele_fehlermeldung.code = read_byte();
            r.t_tele_fehlermeldung.empfangen = true;
            if (hooks_.hook_fehlermeldung) hooks_.hook_fehlermeldung(r.t_tele_fehlermeldung);
            break;
        case TeleType::Xcode:
            decode_xcode();
            break;
        case TeleType::SendReady:
            call_flag(hooks_.hook_send_ready, r.t_tele_send_ready);
            break;
        case TeleType::Counter17:
            decode_typ17();
            break;
        case TeleType::SendKonfig:
            decode_konfig();
            break;
        case TeleType::SendSensorstatus:
            decode_sensorstatus();
            break;
        default:
            decode_kept(static_cast<TeleType>(rx_.rx_type));
            break;
    }
}

// The types without a hook: decoded into their records and kept.
void Telegramme::decode_kept(TeleType type) {
    TeleRecords& r = records;
    switch (type) {
        case TeleType::Flag4:
            r.t_tele_typ4.empfangen = true;
            break;
        case TeleType::Dword7:
            r.t_tele_typ7.value = read_dword();
            r.t_tele_typ7.empfangen = true;
            break;
        case TeleType::Word8:
            r.t_tele_typ8.value = read_word();
            r.t_tele_typ8.empfangen = true;
            break;
        case TeleType::Bytes9:
            read_bytes(r.t_tele_typ9);
            break;
        case TeleType::Bytes10:
            read_bytes(r.t_tele_typ10);
            break;
        case TeleType::Bytes11:
            read_bytes(r.t_tele_typ11);
            break;
        case TeleType::Bytes13:
            read_bytes(r.t_tele_typ13);
            break;
        case TeleType::Bytes14:
            read_bytes(r.t_tele_typ14);
            break;
        case TeleType::Bytes15:
            read_bytes(r.t_tele_typ15);
            break;
        default:
            break;  // unknown types are dropped
    }
}

void Telegramme::decode_typ0() {
    // A subtype other than 0 or 2 leaves both records as they were.
    const std::uint8_t subtype = read_byte();
    if (subtype == 0) {
        auto& rec = records.t_tele_typ0_status;
        for (auto& w : rec.words) w = read_word();
        // Both flags come from the third word: 0x0180 sets the two of them.
        rec.flag_bit8 = (rec.words[2] & 0x100) != 0;
        rec.flag_bit7 = (rec.words[2] & 0x80) != 0;
        rec.empfangen = true;
    } else if (subtype == 2) {
        auto& rec = records.t_tele_typ0_daten;
        for (auto& b : rec.bytes) b = read_byte();
        rec.empfangen = true;
    }
}

void Telegramme::decode_programmversion() {
    auto& rec = records.t_tele_programmversion;
    // resize keeps the buffer of the last version text unless a hook shares it.
    rec.name.resize(rx_.rx_length);
    // data() detaches the string first if a hook kept a copy, so writing here does not change that
    // copy. With length 0 the name is empty and the hook still runs.
    QChar* out = rec.name.data();
    for (int i = 0; i < rx_.rx_length; ++i) out[i] = QChar(read_byte());  // ISO 8859-1
    rec.empfangen = true;
    if (hooks_.hook_programmversion) hooks_.hook_programmversion(rec);
}

void Telegramme::decode_xcode() {
    auto& rec = records.t_tele_xcode;
    rec.telegr_nr = read_byte();
    for (auto& b : rec.Data) b = read_byte();
    // Not carried by the frame: cleared so that nothing of an earlier use of the record remains.
    rec.ext_x_befehlscode = 0;
    rec.extendedX = false;
    rec.empfangen = true;
    if (hooks_.hook_xcode) hooks_.hook_xcode(rec);
}

void Telegramme::decode_typ17() {
    auto& rec = records.t_tele_typ17;
    // Only the top bit of the first byte and the low four bits of the second count: 80 3A gives
    // flag 1 and value 10.
    rec.flag = (read_byte() >> 7) & 1;
    rec.value = read_byte() & 0x0F;
    const std::uint32_t b2 = read_byte();
    const std::uint32_t b3 = read_byte();
    const std::uint32_t b4 = read_byte();
    // A 24-bit count, lowest byte first: 10 27 00 is 16 + 256 * 39 = 10000.
    rec.count = b2 + 256 * b3 + 65536 * b4;
    rec.empfangen = true;
    if (hooks_.hook_typ17) hooks_.hook_typ17(rec);
}

void Telegramme::decode_konfig() {
    auto& rec = records.t_tele_get_konfig_ZK3;
    // Data must not be larger than the 96 bytes payload_needed() asks for, or the loop would run
    // on into the CRC.
    for (auto& b : rec.Data) b = read_byte();
    rec.empfangen = true;
    if (hooks_.hook_send_konfig) hooks_.hook_send_konfig(rec);
}

void Telegramme::decode_sensorstatus() {
    auto& rec = records.t_tele_get_sensorstatus;
    // The same holds here with 7 bytes.
    for (auto& b : rec.Data) b = read_byte();
    rec.empfangen = true;
    if (hooks_.hook_send_sensorstatus) hooks_.hook_send_sensorstatus(rec);
}
