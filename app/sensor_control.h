#pragma once
// The page "Sensorstatus" as a face of the session: version, error memory,
// sensor status, the continuous sensor test and its chart.

#include "link/konvert.h"
#include "link/telegramme.h"
#include "session/zk3_session.h"

#include <QString>

#include <cstdint>
#include <memory>

class PageHost;
class SensorCheckControl;
class SensorTest;
class SensorPage;

// It hears the readings the session tells itself.
class SensorControl : private SessionListener {
  public:
    SensorControl(SensorPage& page, Zk3Session& session, PageHost& host, Clock clock);
    ~SensorControl() override;

    // The page's buttons.
    void request_version();
    void request_error_memory();
    void request_sensor_status();
    // A request of the check or the report: its answer opens no box.
    void ask_quietly();
    void toggle_sensor_test();
    void save_chart();

    // The session's news for this page.
    void show_version(const QString& name);
    void show_error_memory(std::uint8_t code);

    // The main tick's parts: the chart's clock first, the guided check after
    // the tests' steps.
    void tick_chart();
    // The chart's clock gets the ticks a resting window left out.
    void skip_ticks(std::uint32_t ticks);
    void tick_check();
    void show_figures();
    void stop();
    // The readings' time turns red and the readings are marked old while
    // the line is interrupted or the controller silent.
    void show_line_interrupted(bool interrupted);

    bool running() const;
    // The guided check needs the tick.
    bool busy() const;
    SensorCheckControl& check() { return *check_; }
    const SensorTest& test() const;

  private:
    // A reading before the sensor test's row, and once the row is written.
    void sensor_reading(const SensorAnswer& reading) override;
    void sensor_answered(const SensorAnswer& reading) override;

    SensorPage& page_;
    Zk3Session& session_;
    PageHost& host_;
    Clock clock_;
    QString run_started_;  // date and time the last sensor test started
    std::unique_ptr<SensorCheckControl> check_;
    // "Daten erfolgreich geladen!" is open or waiting.
    bool loaded_box_ = false;
};
