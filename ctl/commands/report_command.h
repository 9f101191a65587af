#pragma once
// zk3ctl report --out FILE.pdf: the service report without a window, read
// as the window reads it, with the JSON beside the PDF. Both files are
// checked before anything is asked. Exit 0 when every read was answered, 3
// when one was not (the report says so), 4 when a file cannot be written.

#include "ctl/commands/command.h"
#include "report/report_reader.h"
#include "report/service_report.h"

class ReportCommand : public Command {
  public:
    ReportCommand(CommandHost& host, QString pdf_path, ReportFields fields);

    std::optional<int> prepare() override;
    void begin() override;
    void tick() override;
    void version(const QString& name) override { reader_.version(name); }
    void error_memory(std::uint8_t code) override { reader_.error_memory(code); }
    bool konfig_offered(const konfig_block_t& block) override { return reader_.konfig(block); }
    void sensor_status(const T_tele_get_sensorstatus& record) override {
        reader_.sensor_status(record);
    }

  private:
    void write();
    VisitChanges visit_changes_kept() const;

    QString path_;
    ReportFields fields_;
    ReportReader reader_;
};
