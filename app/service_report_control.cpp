#include "app/service_report_control.h"

#include "app/page_host.h"
#include "app/settings.h"
#include "program_version.h"
#include "report/report_pdf.h"
#include "session/zk3_session.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <array>

const QString ServiceReportControl::kSaved =
    QStringLiteral("Der Servicebericht wurde gespeichert: %1");

ServiceReportControl::ServiceReportControl(QPushButton* button, Zk3Session& session, PageHost& host,
                                           Clock clock, Sources sources)
    : button_(button),
      session_(session),
      host_(host),
      clock_(clock),
      sources_(std::move(sources)),
      reader_([this](ReportReader::Ask ask) { send(ask); }, clock) {
    ask_fields = [this](const ReportFields& remembered) {
        return ask_report_fields(button_->window(), remembered);
    };
    reader_.on_done = [this] { write(); };
    on_send_click(host_, session_.link(), button_, [this] { start(); });
}

void ServiceReportControl::start() {
    if (reader_.running()) return;
    ReportFields remembered;
    if (settings_) remembered = {settings_->report_technician(), settings_->report_site(), {}};
    const std::optional<ReportFields> fields = ask_fields(remembered);
    if (!fields) return;
    static const FileDialogOptions pdf_dialog{QStringLiteral("pdf"), QString(),
                                              QStringLiteral("PDF - Dateien (*.pdf)"), 1, true};
    const std::optional<QString> chosen =
        host_.ask_file(DialogFolder::Csv, pdf_dialog, BoxQueue::FileDialog::Save);
    if (!chosen) return;
    fields_ = *fields;
    if (settings_) {
        settings_->set_report_technician(fields_.technician);
        settings_->set_report_site(fields_.site);
    }
    path_ = *chosen;
    button_->setEnabled(false);
    reader_.start();
}

void ServiceReportControl::send(ReportReader::Ask ask) {
    // In the order of ReportReader::Ask.
    static const std::array<QString, 4> sent{
        QStringLiteral("Sende Get Programmversion"), QStringLiteral("Sende Get Fehlerspeicher"),
        QStringLiteral("Sende Get Konfig ZK3"), QStringLiteral("Sende Get Sensorstatus")};
    session_.request_for_report(ask);
    host_.log_senden(sent[static_cast<std::size_t>(ask)]);
}

void ServiceReportControl::tick() {
    reader_.tick();
}

bool ServiceReportControl::konfig(const konfig_block_t& block) {
    if (!reader_.konfig(block)) return false;
    host_.log_empfang(QStringLiteral("tele_send_konfig_ZK3 empfangen "));
    return true;
}

void ServiceReportControl::write() {
    button_->setEnabled(true);
    ReportInput in;
    in.made = clock_();
    in.fields = fields_;
    in.tool_version = QStringLiteral(ZK3_VERSION);
    in.port = sources_.port();
    in.readings = reader_.readings();
    in.file = sources_.file();
    in.check = sources_.check();
    in.runs = sources_.runs();
    in.link = session_.link().figures().counts();
    save_service_report(path_, in);
    host_.boxes().message(kSaved.arg(QDir::toNativeSeparators(path_)));
}

std::optional<ReportFields> ask_report_fields(QWidget* parent, const ReportFields& remembered) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("Servicebericht"));
    dialog.setWindowTitle(QStringLiteral("Servicebericht"));
    auto* form = new QFormLayout(&dialog);
    auto* technician = new QLineEdit(remembered.technician);
    technician->setObjectName(QStringLiteral("SB_Techniker"));
    technician->setAccessibleName(QStringLiteral("Techniker"));
    auto* site = new QLineEdit(remembered.site);
    site->setObjectName(QStringLiteral("SB_Anlage"));
    site->setAccessibleName(QStringLiteral("Anlage"));
    auto* note = new QPlainTextEdit;
    note->setObjectName(QStringLiteral("SB_Notiz"));
    note->setAccessibleName(QStringLiteral("Notiz"));
    note->setTabChangesFocus(true);
    form->addRow(QStringLiteral("Techniker"), technician);
    form->addRow(QStringLiteral("Anlage"), site);
    form->addRow(QStringLiteral("Notiz"), note);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return ReportFields{technician->text().trimmed(), site->text().trimmed(),
                        note->toPlainText().trimmed()};
}
