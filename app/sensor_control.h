#pragma once
// The logic of the page "Sensorstatus": version, error memory, sensor status,
// the continuous sensor test and its chart.

#include "link/konvert.h"
#include "link/monotonic.h"
#include "link/telegramme.h"

#include <QString>

#include <cstdint>
#include <memory>

class LinkSession;
class PageHost;
class SensorCheckControl;
class SensorDauertest;
class SensorPage;

class SensorControl {
  public:
    SensorControl(SensorPage& page, LinkSession& link, PageHost& host, Clock clock,
                  MonotonicClock monotonic);
    ~SensorControl();

    // The page's buttons.
    void request_version();
    void request_error_memory();
    void request_sensor_status();
    // A request of the check or the report: its answer opens no box.
    void ask_quietly();
    void toggle_sensor_test();
    void save_chart();

    // The hooks' parts of this page.
    void show_version(const QString& name);
    void hook_fehlermeldung(T_tele_fehlermeldung record);
    void hook_send_sensorstatus(T_tele_get_sensorstatus& record);

    // The main tick's parts: the chart's clock first, the test's step later.
    void tick_chart();
    // The chart's clock gets the ticks a resting window left out.
    void skip_ticks(std::uint32_t ticks);
    void tick_step();
    void show_figures();
    void stop();
    // The readings' time turns red and the readings are marked old while
    // the line is interrupted or the controller silent.
    void show_line_interrupted(bool interrupted);

    bool running() const;
    // The sensor test or the guided check needs the tick.
    bool busy() const;
    SensorCheckControl& check() { return *check_; }
    SensorDauertest& test() { return *test_; }

  private:
    SensorPage& page_;
    LinkSession& link_;
    PageHost& host_;
    Clock clock_;
    QString run_started_;  // date and time the last sensor test started
    std::unique_ptr<SensorDauertest> test_;
    std::unique_ptr<SensorCheckControl> check_;
    // Ticks left in which an answer still belongs to the test's last request.
    int test_answer_ticks_ = 0;
    // "Daten erfolgreich geladen!" is open or waiting.
    bool loaded_box_ = false;
};
