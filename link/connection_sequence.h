#pragma once
// The search for the controller: ask each port in turn for the program
// version and stay on the first that answers as a ZK3. One step runs per
// main tick; the window paints what the step returns.

#include "link/line_fault.h"
#include "link/timers.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class Wsc32;
class Uart;
class TeleSender;

struct ConnectionStep {
    enum class Kind {
        Waiting,     // nothing to do in this tick
        Probing,     // the version was asked on `port`
        Connected,   // the controller answered on `port`
        NoPort,      // no port is left to try
        OpenFailed,  // `port` was found but did not open
    };
    Kind kind = Kind::Waiting;
    std::int32_t port = 0;
    // A port asked in an earlier step that did not answer as a ZK3.
    std::optional<std::int32_t> failed_port;
    // Ports of this step that another program has open.
    std::vector<std::int32_t> ports_in_use;
    // Why failed_port failed, where its line can tell.
    LineFault fault;
};

// A version text that names a ZK3: the controller the tool speaks to.
inline bool is_zk3(const QString& version) {
    return version.left(3) == QStringLiteral("ZK3");
}

class ConnectionSequence {
  public:
    ConnectionSequence(Wsc32& sio, Uart& uart, Timers& timers, TeleSender& sender);

    // Arms the search from the first port; start-up and "Connect to ZK3".
    void restart();
    // Arms a connection to this port only, whose answer may take a second.
    void restart_on(std::int32_t port);
    // The port chosen by restart_on; none for the search.
    std::optional<std::int32_t> only_port() const { return only_port_; }
    // A chosen port has a second to answer, a port of the search 100 ms.
    static constexpr int kChosenPortTicks = kTicksPerSecond;
    static constexpr int kProbeTicks = ticks_of_ms(100);
    // A network line may take this long to connect and negotiate before a
    // port's time to answer begins; a line that is not up by then failed.
    static constexpr int kConnectTicks = 2 * kTicksPerSecond;
    // Gives every port, searched or chosen, this many ticks to answer.
    void set_answer_ticks(int ticks) { probe_ticks_ = chosen_ticks_ = ticks; }
    ConnectionStep step();
    // The step that ends the search, taken as soon as a ZK3 has answered
    // rather than at the next tick; nothing while no such answer is in.
    std::optional<ConnectionStep> step_if_answered();
    // The hook of the version answer hands over the text.
    void heard_version(const QString& name) { device_kennung_ = name.left(3); }
    // Ends the search where it stands.
    void stop() { done_ = true; }

    bool done() const { return done_; }
    bool ports_exhausted() const { return ports_exhausted_; }
    const QString& device_kennung() const { return device_kennung_; }

  private:
    Wsc32& sio_;
    Uart& uart_;
    Timers& timers_;
    TeleSender& sender_;
    bool done_ = false;
    std::int32_t attempts_ = 0;
    bool ports_exhausted_ = false;
    QString device_kennung_;
    std::optional<std::int32_t> only_port_;
    int ticks_left_ = 0;
    int connect_ticks_left_ = 0;
    bool connecting_ = false;
    int probe_ticks_ = kProbeTicks;
    int chosen_ticks_ = kChosenPortTicks;

    ConnectionStep step_on_chosen_port();
    // Ticks to wait before a probe is judged: a network line still connecting
    // is waited for tick by tick within its time, and once it is up the answer
    // gets its full time. 0 when it is judged now.
    int connect_wait(int answer_ticks);
    // The port failed: released, with why and whether its server is busy.
    void fail(ConnectionStep& out, std::int32_t port);
};
