/*
 * Joins port, telegrams, search, line guard and figures into one session driven by its owner's
 * ticks. In each tick receive() comes first and step() after it, so the search and the guard act
 * on what has just been read; take_frames() reads between ticks without counting time. Every frame
 * event passes through frame_seen() to the figures, the silence watch and then the listener.
 */
#include "link/link_session.h"

QString com_name(std::int32_t port) {
    // Port numbers count from 0, so port 0 is COM1.
    return QStringLiteral("COM%1").arg(port + 1);
}

LinkSession::LinkSession(Wsc32& sio, LinkListener* listener)
    : sio_(sio),
      listener_(listener),
      uart_(sio),
      tele_(uart_, timers_),
      connection_(sio, uart_, timers_, tele_.sender),
      line_guard_(uart_, [this] { tele_.sender.tele_get_programmversion(); }),
      silence_([this] { return clock_().time; }) {
    uart_.opening = [this] {
        timers_.reset_timers();
        if (listener_) listener_->port_opening(line_guard_.interrupted());
    };
    uart_.byte_read = [this] {
        if (listener_) listener_->byte_received();
    };
    tele_.observe_frames([this](FrameEvent event, std::span<const std::uint8_t> frame) {
        frame_seen(event, frame);
    });
}

LinkSession::~LinkSession() = default;

void LinkSession::install_hooks(TeleHooks hooks) {
    hooks.hook_programmversion =
        [this, owner = std::move(hooks.hook_programmversion)](T_tele_programmversion& record) {
            // The search and the guard read the name before the owner's hook, which gets the
            // record by reference and could change it.
            connection_.heard_version(record.name);
            line_guard_.version_received(record.name);
            if (owner) owner(record);
        };
    tele_.install_hooks(std::move(hooks));
}

void LinkSession::connect(const QString& path) {
    sio_.SioDone(uart_.port_nr);
    line_guard_.stop();
    silence_.reset();
    figures_.reset();
    // Only a search over the table needs a fresh list of ports; a given path is looked up by
    // itself.
    if (path.isEmpty()) sio_.rescan_ports();
    start(path);
}

void LinkSession::start(const QString& path) {
    if (path.isEmpty())
        connection_.restart();
    else
        connection_.restart_on(sio_.port_number(path));
    report_figures();
}

void LinkSession::receive() {
    timers_.count_down_timers();
    tele_.receive_telegrams();
    // After the receiver, so that an answer read in this tick reaches its watch before the watch
    // is ticked.
    figures_.tick();
}

void LinkSession::step() {
    report_step(connection_.step());
    switch (line_guard_.tick()) {
        case LineGuard::Event::Lost:
            silence_.reset();
            if (listener_) listener_->line_lost();
            break;
        case LineGuard::Event::Back:
            if (listener_) listener_->line_back();
            break;
        case LineGuard::Event::None:
            break;
    }
    // Comes after the guard, so that a line lost in this tick no longer counts as connected and
    // cannot be reported as silent.
    watch_silence();
    report_figures();
}

void LinkSession::take_frames() {
    tele_.receive_telegrams();
    if (const auto found = connection_.step_if_answered()) report_step(*found);
    report_figures();
}

void LinkSession::report_step(const ConnectionStep& found) {
    // The guard starts before the listener is told, so a listener that asks the guard finds it
    // already started.
    if (found.kind == ConnectionStep::Kind::Connected) line_guard_.watch();
    if (found.kind != ConnectionStep::Kind::Waiting && listener_) listener_->connection_step(found);
}

void LinkSession::watch_silence() {
    if (!connected()) {
        silence_.reset();
        return;
    }
    switch (silence_.tick(figures_.waiting(), figures_.counts().unanswered)) {
        case SilenceWatch::Event::Began:
            if (listener_) listener_->silence_began(silence_.since());
            break;
        case SilenceWatch::Event::Ended:
            if (listener_) listener_->silence_ended();
            break;
        case SilenceWatch::Event::None:
            break;
    }
}

bool LinkSession::busy() const {
    return timers_.any_running() || !connection_.done() || figures_.waiting() ||
           line_guard_.interrupted();
}

bool LinkSession::connected() const {
    return line_guard_.watching() && !line_guard_.interrupted();
}

void LinkSession::frame_seen(FrameEvent event, std::span<const std::uint8_t> frame) {
    figures_.see(event, frame);
    // A damaged frame still counts as heard, since something on the line is sending; skipped bytes
    // alone do not.
    if (event == FrameEvent::Sent)
        silence_.sent();
    else if (event != FrameEvent::Skipped)
        silence_.heard();
    if (listener_) listener_->frame(event, frame);
}

void LinkSession::report_figures() {
    const LinkCounts counts = figures_.counts();
    // figures_reported_ is empty at first, so even all-zero figures are reported once. It is
    // updated without a listener too: one set later hears only the next change.
    if (counts == figures_reported_) return;
    figures_reported_ = counts;
    if (listener_) listener_->figures_changed(counts);
}
