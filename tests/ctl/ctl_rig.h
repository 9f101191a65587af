#pragma once
// A zk3ctl command on the in-memory line with the controller model behind
// it, ticked by hand, its output caught line by line.

#include "ctl/ctl_options.h"
#include "ctl/ctl_run.h"
#include "link/link_session.h"
#include "sim/controller_model.h"
#include "support/frames.h"
#include "support/memory_wsc32.h"
#include "support/model_line.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

inline const Timestamp kCtlTime{QStringLiteral("16.12.2026"), QStringLiteral("08:09:10"),
                                QDate(2026, 12, 16)};

struct CtlRig {
    MemoryWsc32 sio;
    std::shared_ptr<MemoryDevice> device = sio.add_port();
    ControllerModel model{3};
    QStringList out;
    QStringList err;
    std::unique_ptr<CtlRun> run;
    int ticks = 0;
    std::int64_t clock_jump_ms = 0;  // added to the run times' clock, 50 ms a tick
    bool frames_on_arrival = true;
    std::function<void(const QString&)> on_out;  // called with each line as it is written

    CtlRig() {
        attach_model(model, device);
        model.set_xcode_interval_ms(0);
    }
    ~CtlRig() {
        // The command goes first, while the model is still attached to the line; left to member
        // destruction it would outlive the detach.
        run.reset();
        detach_model(model, device);
    }

    // The command line after "zk3ctl"; a bad one fails the test.
    std::optional<int> start(const QStringList& words) {
        const CtlOptions options = parse_ctl_options(QStringList{QStringLiteral("zk3ctl")} + words);
        EXPECT_TRUE(options.error.isEmpty()) << options.error.toStdString();
        CtlRun::Io io;
        io.out = [this](const QString& line) {
            out << line;
            if (on_out) on_out(line);
        };
        io.err = [this](const QString& line) { err << line; };
        io.clock = [] { return kCtlTime; };
        io.monotonic = [this] { return std::int64_t{ticks} * kTickMs + clock_jump_ms; };
        io.now = [] {
            return QDateTime(QDate(2026, 12, 16), QTime(8, 9, 10, 123), Qt::OffsetFromUTC, 3600);
        };
        run = std::make_unique<CtlRun>(sio, options, io);
        return run->start();
    }

    // One tick, then, as the program does, every frame that has come since
    // taken before the next (unless frames_on_arrival is off).
    std::optional<int> tick() {
        ++ticks;
        std::optional<int> done = run->tick();
        model.advance(50);
        while (!done && frames_on_arrival && !device->to_pc.empty()) {
            const std::size_t queued = device->to_pc.size();
            done = run->take_frames();
            if (device->to_pc.size() == queued) break;  // the rest of a frame is still to come
        }
        return done;
    }

    // Ticks until the command ends; nothing when it did not within the ticks.
    std::optional<int> finish(int max_ticks = 400) {
        // The default 400 ticks move the model on by 400 * 50 = 20000.
        for (int i = 0; i < max_ticks; ++i)
            if (const auto done = tick()) return done;
        return std::nullopt;
    }

    std::optional<int> run_command(const QStringList& words, int max_ticks = 400) {
        if (const auto done = start(words)) return done;
        return finish(max_ticks);
    }

    LinkSession& link() { return run->session().link(); }

    static QJsonObject json(const QString& line) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        EXPECT_TRUE(doc.isObject()) << line.toStdString();
        // After a parse error this is an empty object, so the test goes on with the failure
        // recorded.
        return doc.object();
    }
};

// Answers the version request and nothing else.
inline void version_only(const std::shared_ptr<MemoryDevice>& device) {
    auto heard = std::make_shared<Bytes>();
    MemoryDevice* d = device.get();
    d->on_byte = [d, heard](std::uint8_t b) {
        heard->push_back(b);
        const Bytes request = frame(TeleType::GetProgrammversion);
        if (heard->size() >= request.size() &&
            std::equal(request.begin(), request.end(),
                       heard->end() - static_cast<long>(request.size())))
            d->send_to_pc(frame(TeleType::Programmversion, latin1("ZK3 V2.00")));
    };
}
