/*
 * Splits the endurance tests into a base class that fixes the flow and two subclasses that answer
 * its questions: which test it is, how it starts, and which figures and counts it has. The base
 * reaches the session's test only through these virtuals.
 */
#pragma once
// zk3ctl sensor-test and reception-test: the window's endurance tests into
// a CSV file, a row a line (or a JSON object), until SIGINT, SIGTERM or
// --duration, then the run's figures.

#include "ctl/commands/command.h"

class EnduranceCommand : public Command {
  public:
    using Command::Command;
    std::optional<int> prepare() override;
    void begin() override;
    bool long_run() const override { return true; }
    QString progress_text() const override;
    void summary() override;

  protected:
    // Picks the CSV header, the captions and the test name in the refusal text, so it must give
    // the same answer for the whole run.
    virtual bool sensor() const = 0;
    virtual void start_test() = 0;
    // One text per caption in the same order, the running time first and the file last; summary
    // picks these two by position.
    virtual QStringList figures() const = 0;
    // Adds to an object that already holds summary, running_time, running_seconds and file.
    // Inserting one of these keys again would overwrite its value.
    virtual void insert_counts(QJsonObject& o) const = 0;
    QString header() const;
    QStringList captions() const;
};

class SensorTestCommand : public EnduranceCommand {
  public:
    using EnduranceCommand::EnduranceCommand;
    std::int64_t running_ms() const override;
    void near_duration(std::int64_t duration_ms) override;
    void test_row(const SensorView& view, const Timestamp& when) override;

  private:
    bool sensor() const override { return true; }
    void start_test() override;
    QStringList figures() const override;
    void insert_counts(QJsonObject& o) const override;
};

class ReceptionTestCommand : public EnduranceCommand {
  public:
    using EnduranceCommand::EnduranceCommand;
    std::int64_t running_ms() const override;
    void xcode_named(const XcodeShown& shown, const Timestamp& when) override;

  private:
    bool sensor() const override { return false; }
    void start_test() override;
    QStringList figures() const override;
    void insert_counts(QJsonObject& o) const override;
};
