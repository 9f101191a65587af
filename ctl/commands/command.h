#pragma once
// One zk3ctl command: its files checked before anything is asked, its
// requests once the controller answered, its answers and its end. The host
// (the runner) owns what every command shares: the output, the waits and
// retries, the batch and the exit.

#include "config/konfig_check.h"
#include "ctl/ctl_options.h"
#include "ctl/ctl_reasons.h"
#include "link/link_session.h"
#include "session/zk3_session.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class Command;

class CommandHost {
  public:
    virtual ~CommandHost() = default;
    virtual const CtlOptions& options() const = 0;
    virtual Zk3Session& session() = 0;
    LinkSession& link() { return session().link(); }
    virtual void out(const QString& line) = 0;  // a result line for standard output
    virtual void err(const QString& line) = 0;  // a message line for standard error
    // The progress line, redrawn; false when nobody watches.
    virtual bool draws_progress() const = 0;
    virtual void progress(const QString& line) = 0;
    virtual void emit_json(const QJsonObject& object) = 0;
    // Ends the command; a message with a code but 0 is an error.
    virtual void finish(int code, const QString& message = QString()) = 0;
    // Ends the command with an error for this reason; details go into its JSON object.
    virtual void fail(CtlReason reason, const QString& message,
                      const QJsonObject& details = {}) = 0;
    // The run has ended.
    virtual bool ended() const = 0;
    // The command the run is running now, also before the line is found
    // and after the run ended; live: its line found, the run not ended.
    virtual bool running(const Command& command) const = 0;
    virtual bool live() const = 0;
    virtual Timestamp stamp() const = 0;  // the time of a result line or row
    virtual QDateTime now() const = 0;    // the time of a monitor line
    virtual MonotonicClock monotonic() const = 0;

    // The single answer a short command waits for: the usual ticks or the --timeout.
    virtual void expect_answer(int usual_ticks) = 0;
    // True once when the awaited answer came, and the wait is over.
    virtual bool answer_came() = 0;
    virtual int answer_ticks(int usual) const = 0;
    // An answer did not come: true when --retries leaves a request to ask
    // again (said as a retry), false when none is left.
    virtual bool ask_again(const QString& why) = 0;
    // A documented "innerhalb von 2 s" with the --timeout in its place.
    virtual QString waited(const QString& message) const = 0;

    // Shorthands.
    bool json() const { return options().json; }
    const QString& file() const { return options().file; }
    // Ends the command before it began; its exit status.
    std::optional<int> refuse(int code, const QString& message) {
        finish(code, message);
        return code;
    }
};

// Why a run ends before its command did.
enum class CommandEnd { LineLost, Stopped };

class Command {
  public:
    explicit Command(CommandHost& host) : host_(host) {}
    virtual ~Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    // A command that needs no controller runs here; its exit status.
    virtual std::optional<int> at_once() { return std::nullopt; }
    // The command's files, before anything is asked; the exit status of a refusal.
    virtual std::optional<int> prepare() { return std::nullopt; }
    // The controller answered: the requests; again when a request is asked again.
    virtual void begin() = 0;
    virtual void tick() {}
    // The answer awaited did not come in time: the message.
    virtual QString no_answer() const;

    // What the session tells, with its own signatures: the runner adds
    // listener() to the session's listeners. Every frame while this is the
    // run's command, the rest only while it is live.
    SessionListener& listener() { return ear_; }
    virtual void version(const QString&) {}
    virtual void error_memory(std::uint8_t) {}
    virtual void short_reply(ShortReply) {}
    virtual void sensor_status(const T_tele_get_sensorstatus&) {}
    virtual void sensor_reading(const SensorAnswer&) {}
    virtual void konfig_loaded(const konfig_block_t&, bool /*testing*/) {}
    virtual void frame(FrameEvent, std::span<const std::uint8_t>) {}

    // What the runner makes of the session's news, told by it.
    virtual void test_row(const SensorView&, const Timestamp&) {}
    virtual void xcode_named(const XcodeShown&, const Timestamp&) {}
    // True when the configuration was the command's own.
    virtual bool konfig_offered(const konfig_block_t&) { return false; }
    // A check after sending or a compare that was answered.
    virtual void check_result(const KonfigCheck::Outcome&) {}
    // A line typed on standard input, also before the controller answered.
    virtual void input_line(const QString&) {}
    // The line was lost or SIGINT/SIGTERM came: a command may say what it
    // has before the run ends with the reason.
    virtual void end_early(CommandEnd) {}

    // What the line's loss left of the command's work, said after it; nothing
    // when nothing is to be said (send-konfig: whether its block reached the unit).
    struct Cut {
        QString konfig;  // "not_sent", "sent_unconfirmed", "confirmed"
        QString text;
    };
    virtual std::optional<Cut> cut() const { return std::nullopt; }

    // A long run ends on SIGINT, SIGTERM or --duration, with a summary.
    virtual bool long_run() const { return false; }
    virtual std::int64_t running_ms() const { return 0; }
    // Before the tests step: the step that reaches the duration sends no
    // request the run would not wait for.
    virtual void near_duration(std::int64_t /*duration_ms*/) {}
    virtual QString progress_text() const { return QString(); }
    virtual void summary() {}

  protected:
    CommandHost& host_;

  private:
    // The session's events that this command hears.
    class Ear final : public SessionListener {
      public:
        explicit Ear(Command& command) : command_(command) {}
        void version(const QString& name) override {
            if (live()) command_.version(name);
        }
        void error_memory(std::uint8_t code) override {
            if (live()) command_.error_memory(code);
        }
        void short_reply(ShortReply reply) override {
            if (live()) command_.short_reply(reply);
        }
        void sensor_status(const T_tele_get_sensorstatus& record) override {
            if (live()) command_.sensor_status(record);
        }
        void sensor_reading(const SensorAnswer& reading) override {
            if (live()) command_.sensor_reading(reading);
        }
        void konfig_loaded(const konfig_block_t& block, bool testing) override {
            if (live()) command_.konfig_loaded(block, testing);
        }
        void frame(FrameEvent event, std::span<const std::uint8_t> bytes) override {
            if (command_.host_.running(command_)) command_.frame(event, bytes);
        }

      private:
        bool live() const { return command_.host_.running(command_) && command_.host_.live(); }
        Command& command_;
    };
    Ear ear_{*this};
};

// The command of the options; batch is none, the runner runs its lines.
std::unique_ptr<Command> make_command(CtlCommand command, CommandHost& host);

// Why FILE may not be written; nothing when it may. Only a free name or a
// regular file is ever written, and an existing one only when asked.
std::optional<QString> refused_target(const QString& file, bool may_use_existing,
                                      const QString& refusal);
// The refusal of a file that exists without --force.
QString force_replaces();
