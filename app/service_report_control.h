#pragma once
// The window's face of the service report: "Servicebericht…" asks for the
// visit's fields and where the report goes, checks both files, reads the
// controller afresh and writes the PDF with its JSON beside it.

#include "report/report_reader.h"
#include "report/service_report.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class PageHost;
class QPushButton;
class QWidget;
class Settings;
class Zk3Session;

class ServiceReportControl {
  public:
    // What the report takes from the rest of the window when it is written.
    struct Sources {
        std::function<const SensorCheck*()> check;
        std::function<std::vector<RunSummary>()> runs;
        std::function<std::optional<ReportKonfigFile>()> file;
        std::function<QString()> port;
    };

    ServiceReportControl(QPushButton* button, Zk3Session& session, PageHost& host,
                         const Clock& clock, Sources sources);

    // Technician, the last sites and the folder are remembered here;
    // without, only for the run.
    void use_settings(Settings& settings) { settings_ = &settings; }
    // Asks for the fields, starting from those given; nothing when
    // cancelled. A dialog of the window unless a test puts its own.
    std::function<std::optional<ReportFields>(const ReportFields& start,
                                              const QStringList& recent_sites)>
        ask_fields;

    void start();
    void tick();
    void version(const QString& name) { reader_.version(name); }
    void error_memory(int code) { reader_.error_memory(code); }
    // True when the configuration was the report's: it is not spread.
    bool konfig(const konfig_block_t& block);
    void sensor_status(const T_tele_get_sensorstatus& record) { reader_.sensor_status(record); }

    bool running() const { return reader_.running(); }

    static const QString kSaved;

  private:
    std::optional<ReportFields> ask_until_complete();
    std::optional<QString> ask_path(const ReportFields& fields);
    bool may_write(const QString& pdf_path);
    void remember(const QString& pdf_path);
    void send(ReportReader::Ask ask);
    void write();

    QPushButton* button_;
    Zk3Session& session_;
    PageHost& host_;
    Clock clock_;
    Sources sources_;
    Settings* settings_ = nullptr;
    ReportReader reader_;
    ReportFields fields_;
    QString path_;
};

// "Ohne Techniker speichern?" and its kin for the fields left empty; empty
// when both are given.
QString report_empty_fields_question(const ReportFields& fields);
// The question before replacing: it names both files, and which exist.
QString report_replace_question(const QString& pdf_path, const QStringList& existing);

// The window's dialog for the fields.
std::optional<ReportFields> ask_report_fields(QWidget* parent, const ReportFields& start,
                                              const QStringList& recent_sites);
