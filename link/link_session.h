#pragma once
// The program's side of the line without a window: timers, port, sender and
// receiver, the search for the controller, the guard of an established line
// and the link's figures. Its owner (the window, the command line
// tool, a test) installs the hooks, runs the link's part of each main tick
// and hears what happened through a LinkListener.

#include "link/connection_sequence.h"
#include "link/frame_observer.h"
#include "link/konvert.h"
#include "link/line_guard.h"
#include "link/link_figures.h"
#include "link/silence_watch.h"
#include "link/telegramme.h"
#include "link/timers.h"
#include "link/uart.h"
#include "link/wsc32.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// What the session tells its owner. Every call comes from inside a tick or a
// call of the owner's, never from elsewhere.
class LinkListener {
  public:
    virtual ~LinkListener() = default;
    // A step of the search that did something: probing a port, connected on
    // a port, no port left, a port that would not open.
    virtual void connection_step(const ConnectionStep&) {}
    virtual void line_lost() {}
    virtual void line_back() {}
    // The controller went silent on the open line (since: the time of the
    // first request it left unanswered), and the first frame heard again.
    // A lost line or a new search ends the silence without a word.
    virtual void silence_began(const QString& /*since*/) {}
    virtual void silence_ended() {}
    // Every frame sent, received or dropped, every byte skipped.
    virtual void frame(FrameEvent, std::span<const std::uint8_t>) {}
    // Every byte read from the line, in a frame or not.
    virtual void byte_received() {}
    // A port is being opened, whether it opens or not; `again` when the line
    // guard opens the lost line's port again.
    virtual void port_opening(bool /*again*/) {}
    virtual void figures_changed(const LinkCounts&) {}
};

class LinkSession {
  public:
    explicit LinkSession(Wsc32& sio, LinkListener* listener = nullptr);
    ~LinkSession();
    LinkSession(const LinkSession&) = delete;
    LinkSession& operator=(const LinkSession&) = delete;

    void set_listener(LinkListener* listener) { listener_ = listener; }
    // The hooks by name. The session hears the version answer first: the
    // search and the line guard live on it.
    void install_hooks(TeleHooks hooks);
    // The clock of the silence's time; the system's unless given.
    void set_clock(Clock clock) { clock_ = std::move(clock); }

    // The search over the port table, or the port at `path` alone; a new
    // search releases the port and counts the figures from zero.
    void connect(const QString& path = QString());
    // The first search after start-up: the port is not released first.
    void start(const QString& path = QString());

    // The link's part of a main tick, in two halves around the owner's own
    // work: first the timers, the receiver (every hook runs here) and the
    // answer watches, then one step of the search and of the line guard.
    void receive();
    void step();
    // Between ticks, when bytes arrived: the receiver (every hook runs here)
    // and, once the controller has answered the search, its last step. No
    // timer is counted, so every timeout stays in ticks. Called from the
    // event loop, never from inside a tick or a hook.
    void take_frames();

    // A timer, the search, an answer awaited or a lost line needs ticks.
    bool busy() const;
    bool connected() const;
    // The controller left the open line unanswered (SilenceWatch).
    bool silent() const { return silence_.silent(); }

    // The search's first step comes in the next tick, not after its pause.
    void skip_search_pause() { timers_.timer_connect = 0; }
    // The port in use, or the one the search is at.
    std::int32_t port_nr() const { return uart_.port_nr; }
    // The device of the port in use has gone, whether or not the guard has seen it yet.
    bool port_lost() { return uart_.uart_lost(); }
    void close_port() { uart_.uart_close(); }
    std::vector<PortInfo> list_ports() const { return sio_.list_ports(); }
    // Bytes arrived on the open port, or its device went away.
    void on_line_event(std::function<void()> handler) { sio_.on_line_event(std::move(handler)); }

    TeleSender& sender() { return tele_.sender; }
    const ConnectionSequence& connection() const { return connection_; }
    // Every port, searched or chosen, gets this many ticks to answer.
    void set_answer_ticks(int ticks) { connection_.set_answer_ticks(ticks); }
    const LineGuard& line_guard() const { return line_guard_; }
    const LinkFigures& figures() const { return figures_; }
    // The device path of port n, empty where it has none.
    QString port_path(std::int32_t port) const { return sio_.port_path(port); }
    // Why the port in use was lost, where its line can tell (line_fault.h).
    LineFault line_fault() const { return sio_.line_fault(uart_.port_nr); }

  private:
    friend class LinkSessionTestPeer;

    void report_step(const ConnectionStep& found);
    void frame_seen(FrameEvent event, std::span<const std::uint8_t> frame);
    void report_figures();
    void watch_silence();

    Wsc32& sio_;
    LinkListener* listener_;
    Timers timers_;
    Uart uart_;
    Telegramme tele_;
    ConnectionSequence connection_;
    LineGuard line_guard_;
    LinkFigures figures_;
    Clock clock_ = system_now;
    SilenceWatch silence_;
    std::optional<LinkCounts> figures_reported_;
};

// COMn for port number n-1, as the documented port table names it.
QString com_name(std::int32_t port);
