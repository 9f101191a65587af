/*
 * Runs a service report from the button click to the saved files. A click collects the fields,
 * asks for a path and checks it, and only then starts the reader, whose requests go out through
 * send(). Answers and ticks come back in through the small forwarding methods, and the reader's
 * end calls write(), which joins the readings with what the rest of the window supplies. fields_
 * and path_ are set before the reader starts and read again in write(), so they must stay
 * unchanged in between. The free functions at the end build the questions and the dialog and keep
 * no state.
 */
#include "app/service_report_control.h"

#include "app/mnemonics.h"
#include "app/page_host.h"
#include "app/settings.h"
#include "diag/request_texts.h"
#include "program_version.h"
#include "report/report_pdf.h"
#include "session/zk3_session.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <array>

const QString ServiceReportControl::kSaved =
    QStringLiteral("Der Servicebericht wurde gespeichert: %1");

// The callbacks given to the reader and the button hold this, so the object must stay at its
// address and outlive them.
ServiceReportControl::ServiceReportControl(QPushButton* button, Zk3Session& session, PageHost& host,
                                           const Clock& clock, Sources sources)
    : button_(button),
      session_(session),
      host_(host),
      clock_(clock),
      sources_(std::move(sources)),
      reader_([this](ReportReader::Ask ask) { send(ask); }, clock) {
    // Set here, so a replacement has to be assigned after construction. The window is looked up at
    // each call, so the button may still be put into its window later.
    ask_fields = [this](const ReportFields& start, const QStringList& recent_sites) {
        return ask_report_fields(button_->window(), start, recent_sites);
    };
    reader_.on_done = [this] { write(); };
    on_send_click(host_, session_.link(), button_, [this] { start(); });
}

// Any step before the assignments may end the attempt, and fields_ and path_ then still hold the
// values of the report before.
void ServiceReportControl::start() {
    // A second start would overwrite the fields_ and path_ that write() still needs for the run
    // going on.
    if (reader_.running()) return;
    const std::optional<ReportFields> fields = ask_until_complete();
    if (!fields) return;
    const std::optional<QString> path = ask_path(*fields);
    if (!path || !may_write(*path)) return;
    // Set before remember(), which takes the site and the technician from fields_ and gets only
    // the path as an argument.
    fields_ = *fields;
    path_ = *path;
    remember(path_);
    // Disabled before the reader starts, because write() enables it again: in the reverse order a
    // reader that finished within start() would leave the button disabled.
    button_->setEnabled(false);
    reader_.start();
}

// Asked again, with what was typed, until an empty Techniker or Anlage is
// meant so.
std::optional<ReportFields> ServiceReportControl::ask_until_complete() {
    // Customer, order and unit stay for another report of this run; the note does not.
    ReportFields start = fields_;
    start.note.clear();
    QStringList sites;
    // With settings, the remembered technician and site replace those of fields_; without them the
    // values of the last report of this run stay and the list of sites is empty.
    if (settings_) {
        start.technician = settings_->report_technician();
        start.site = settings_->report_site();
        sites = settings_->report_sites();
    }
    for (;;) {
        std::optional<ReportFields> fields = ask_fields(start, sites);
        if (!fields) return std::nullopt;
        const QString question = report_empty_fields_question(*fields);
        // A yes accepts the empty fields as they are; a no goes round the loop again.
        if (question.isEmpty() || host_.boxes().ask(question)) return fields;
        // Takes over everything typed, the note included, so a no to the question loses no input.
        start = *fields;
    }
}

// Needs the finished fields, since the suggested file name is made from the site and the clock's
// day.
std::optional<QString> ServiceReportControl::ask_path(const ReportFields& fields) {
    // The question about replacing is the report's own: it names both files.
    const FileDialogOptions pdf_dialog{QStringLiteral("pdf"),
                                       QString(),
                                       QStringLiteral("PDF - Dateien (*.pdf)"),
                                       1,
                                       false,
                                       suggested_report_name(fields.site, clock_().day)};
    return host_.ask_file(DialogFolder::Report, pdf_dialog, BoxQueue::FileDialog::Save);
}

// Both files are checked before the controller is asked anything.
bool ServiceReportControl::may_write(const QString& pdf_path) {
    // The refusal comes before the question, so nobody is asked to replace files that cannot be
    // written anyway.
    if (const auto refused = refused_report_files(pdf_path, true, QString())) {
        host_.boxes().error(*refused);
        return false;
    }
    const QStringList existing = existing_report_files(pdf_path);
    // When nothing exists yet there is nothing to ask and the path is accepted at once.
    return existing.isEmpty() || host_.boxes().ask(report_replace_question(pdf_path, existing));
}

void ServiceReportControl::remember(const QString& pdf_path) {
    // The site typed here is the visit's from now on.
    session_.set_site(fields_.site);
    // Without settings only the session learns the site; the rest lasts as long as fields_ does.
    if (!settings_) return;
    settings_->set_report_technician(fields_.technician);
    // An empty site would take one of the ten remembered places and could push a real one out. The
    // technician above is stored even when empty and so replaces the former name.
    if (!fields_.site.isEmpty()) settings_->remember_report_site(fields_.site);
    settings_->set_folder(DialogFolder::Report, QFileInfo(pdf_path).absolutePath());
}

void ServiceReportControl::send(ReportReader::Ask ask) {
    // In the order of ReportReader::Ask.
    using Kind = LinkFigures::RequestKind;
    static constexpr std::array<Kind, 4> sent{Kind::Version, Kind::ErrorMemory, Kind::ReadKonfig,
                                              Kind::SensorStatus};
    session_.request_for_report(ask);
    // The value of ask is the index: 2 gives Kind::ReadKonfig. A new Ask needs its entry in the
    // table, or the index runs past the four.
    host_.log_senden(request_text(sent[static_cast<std::size_t>(ask)]));
}

// Passed on whether or not a report is running, so the reader has to cope with idle ticks itself.
void ServiceReportControl::tick() {
    reader_.tick();
}

bool ServiceReportControl::konfig(const konfig_block_t& block) {
    // The reader decides whether the block belongs to the report. One it does not take is not
    // logged here, so the caller can treat it like any other without a double line.
    if (!reader_.konfig(block)) return false;
    host_.log_empfang(QStringLiteral("tele_send_konfig_ZK3 empfangen "));
    return true;
}

// Runs when the reader is done. Time, port, file, check, runs and counts are fetched now, so they
// show the state at the end of the reading and not at the click.
void ServiceReportControl::write() {
    // Comes before the saving, so the button works again after a failed save too.
    button_->setEnabled(true);
    ReportInput in;
    in.made = clock_();
    in.fields = fields_;
    in.tool_version = QStringLiteral(ZK3_VERSION);
    // All four sources must be set: calling an empty std::function throws.
    in.port = sources_.port();
    in.readings = reader_.readings();
    in.file = sources_.file();
    in.check = sources_.check();
    in.runs = sources_.runs();
    in.link = session_.link().figures().counts();
    in.changes = visit_changes(session_.visit().konfigs());
    // A returned value is the error text; an empty optional means the report was saved.
    if (const auto failed = save_service_report(path_, in)) {
        host_.boxes().error(*failed);
        return;
    }
    host_.boxes().message(kSaved.arg(QDir::toNativeSeparators(path_)));
}

// White space counts as empty: a technician of two blanks with the site "Halle 3" gives "Ohne
// Techniker speichern?". The empty string at the end tells ask_until_complete() that there is
// nothing to ask.
QString report_empty_fields_question(const ReportFields& fields) {
    const bool no_technician = fields.technician.trimmed().isEmpty();
    const bool no_site = fields.site.trimmed().isEmpty();
    if (no_technician && no_site) return QStringLiteral("Ohne Techniker und Anlage speichern?");
    if (no_technician) return QStringLiteral("Ohne Techniker speichern?");
    if (no_site) return QStringLiteral("Ohne Anlage speichern?");
    return {};
}

QString report_replace_question(const QString& pdf_path, const QStringList& existing) {
    QStringList names;
    for (const QString& path : existing) names << QDir::toNativeSeparators(path);
    // One arg() call with three strings fills all marks in a single pass, so a "%1" or "%3" inside
    // a path is left as it is. With two existing files the last mark becomes both paths joined by
    // " und ".
    return QStringLiteral(
               "Der Servicebericht besteht aus %1 und %2 daneben. %3 gibt es schon. Ersetzen?")
        .arg(QDir::toNativeSeparators(pdf_path), QFileInfo(report_json_path(pdf_path)).fileName(),
             names.join(QStringLiteral(" und ")));
}

std::optional<ReportFields> ask_report_fields(QWidget* parent, const ReportFields& start,
                                              const QStringList& recent_sites) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("Servicebericht"));
    dialog.setWindowTitle(QStringLiteral("Servicebericht"));
    // As the dialog's layout it makes each widget added by addRow() a child of the dialog, which
    // deletes them; the plain new calls below need no delete.
    auto* form = new QFormLayout(&dialog);
    const auto line = [form](const char* name, const QString& label, const QString& text) {
        auto* edit = new QLineEdit(text);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setAccessibleName(label);
        form->addRow(label, edit);
        return edit;
    };
    const auto lines = [form](const char* name, const QString& label, const QString& text) {
        auto* edit = new QPlainTextEdit(text);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setAccessibleName(label);
        // Otherwise the Tab key would type a tab into the text instead of moving to the next
        // field.
        edit->setTabChangesFocus(true);
        // An address of a few lines in sight.
        edit->setMinimumHeight(edit->fontMetrics().lineSpacing() * 4 + 12);
        form->addRow(label, edit);
        return edit;
    };
    QLineEdit* technician = line("SB_Techniker", QStringLiteral("Techniker"), start.technician);
    auto* recent = new QComboBox;
    recent->setObjectName(QStringLiteral("SB_Anlage_zuletzt"));
    recent->setAccessibleName(QStringLiteral("Letzte Anlagen"));
    // The empty first entry lets the box open with no site chosen; index 0 therefore means none.
    recent->addItem(QString());
    // A site may have several lines: "Werk 1\nTor 2" is listed as "Werk 1", while the item's data
    // keeps the whole text.
    for (const QString& site : recent_sites) recent->addItem(site.section(u'\n', 0, 0), site);
    recent->setEnabled(!recent_sites.isEmpty());
    form->addRow(QStringLiteral("Letzte Anlagen"), recent);
    QPlainTextEdit* site = lines("SB_Anlage", QStringLiteral("Anlage"), start.site);
    // activated is sent only for a choice by the user. It replaces the whole text of the Anlage
    // field, and the empty entry leaves that text alone.
    QObject::connect(recent, &QComboBox::activated, site, [recent, site](int index) {
        if (index > 0) site->setPlainText(recent->itemData(index).toString());
    });
    QLineEdit* customer = line("SB_Kunde", QStringLiteral("Kunde"), start.customer);
    QLineEdit* order = line("SB_Auftrag", QStringLiteral("Auftrag"), start.order);
    QLineEdit* unit = line("SB_Seriennr", QStringLiteral("Seriennr./Inventarnr."), start.unit);
    QPlainTextEdit* note = lines("SB_Notiz", QStringLiteral("Notiz"), start.note);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("SB_OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("SB_Abbrechen"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    give_mnemonics(&dialog, report_mnemonics());
    // expandedTo() takes the larger value of each side: at least 480 wide, with the height left to
    // the hint.
    dialog.resize(dialog.sizeHint().expandedTo(QSize(480, 0)));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // Filled by position, in the order of the members of ReportFields and not of the rows above,
    // where the note comes last. All six values are QString, so a swap would compile unnoticed.
    return ReportFields{technician->text().trimmed(),  site->toPlainText().trimmed(),
                        note->toPlainText().trimmed(), customer->text().trimmed(),
                        order->text().trimmed(),       unit->text().trimmed()};
}
