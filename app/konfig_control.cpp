/*
 * Links the configuration page to the session, the configuration files and the history. Sending,
 * comparing and saving first turn the page's values into a konfig_block_t, and a page that fails
 * the checks stops them with a box. In the other direction, a file, a history entry or a
 * configuration read back replaces the page, and the state before it is kept as a single undo
 * step. typed_ runs through all of this: edits set it, sending, saving and loading clear it, and
 * undo puts it back. start() has to run before a file is loaded, since it creates the reader and
 * grid that loading dereferences.
 */
#include "app/konfig_control.h"

#include "app/mnemonics.h"
#include "app/page_host.h"
#include "app/window_texts.h"
#include "config/konfig_compare.h"
#include "config/konfig_file_load.h"
#include "config/str_to_int.h"
#include "config/ui/konfig_history_dialog.h"
#include "config/ui/konfig_page.h"
#include "files/csv_reader.h"
#include "files/konfig_file.h"
#include "files/string_grid.h"
#include "files/text_file.h"
#include "session/zk3_session.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSpinBox>

namespace {

const FileDialogOptions kKonfigFileDialog{QStringLiteral("txt"), QStringLiteral("C:"),
                                          QStringLiteral("Text - Dateien (*.txt)"), 1};

}  // namespace

KonfigControl::KonfigControl(KonfigPage& page, Zk3Session& session, PageHost& host)
    : page_(page), model_(page.model()), session_(session), host_(host) {
    session_.add_listener(this);
    const LinkSession& link = session_.link();
    // The three buttons that talk to the controller are wired with the link. File, history and
    // undo buttons use on_click, which is not given the link.
    on_send_click(host_, link, page_.bt_get_KonfigZK3, [this] { request_konfig(); });
    on_send_click(host_, link, page_.bt_konfig_senden, [this] { send_konfig(); });
    on_send_click(host_, link, page_.bt_vergleich, [this] { compare_konfig(); });
    on_click(host_, page_.Button_SP_KONFIG, [this] { save_konfig_to_file(); });
    on_click(host_, page_.Button_LADE_KONFIG, [this] { load_konfig_from_file(); });
    on_click(host_, page_.open_history, [this] { open_history(); });
    on_click(host_, page_.page_undo, [this] { undo_page(); });
    QObject::connect(&page_, &KonfigPage::edited, &page_, [this] { typed_ = true; });
}

// The session was given a plain pointer to this object, so it must be taken back before the object
// is gone.
KonfigControl::~KonfigControl() {
    session_.remove_listener(this);
}

void KonfigControl::start() {
    konfig_block_.fill(0);
    grid_ = std::make_unique<StringGrid>();
    reader_ = std::make_unique<TCSVReader>(nullptr);
    model_.tick_start_boxes();
}

void KonfigControl::request_konfig() {
    session_.request_konfig();
    log_konfig_request();
}

void KonfigControl::log_konfig_request() {
    host_.log_asked(LinkFigures::RequestKind::ReadKonfig);
}

void KonfigControl::use_history(KonfigHistory history) {
    session_.use_history(std::move(history));
}

KonfigHistory& KonfigControl::history() {
    return session_.history();
}

// After the box, the focus goes to the control the refusal named.
bool KonfigControl::build_block_or_report(const KonfigPageValues& values, konfig_block_t& block) {
    QString named;
    // point_at is a factory: each call copies the present content of named into a new callback. It
    // must therefore be called after build_konfig_block() has filled named; a callback made
    // earlier would carry an empty name. The QPointer covers a page destroyed before the callback
    // runs.
    const auto point_at = [this, &named] {
        return [page = QPointer<KonfigPage>(&page_), named] {
            if (page) page->point_at(named);
        };
    };
    // A refusal arrives in one of two ways: as a returned text, shown as a message, or as an
    // EConvertError, shown as an error. True is returned when neither happened, and only then may
    // the caller use the block.
    std::optional<QString> failed;
    try {
        failed = build_konfig_block(values, block, &named);
    } catch (const EConvertError& e) {
        host_.boxes().error(e.message(), point_at());
        return false;
    }
    if (failed) host_.boxes().message(*failed, point_at());
    return !failed;
}

void KonfigControl::send_konfig() {
    if (!build_block_or_report(model_.values(), konfig_block_)) return;
    session_.send_konfig(konfig_block_);
    host_.log_asked(LinkFigures::RequestKind::SendKonfig);
    // The values count as sent once handed to the session, without waiting for the controller's
    // answer.
    typed_ = false;
    if (!page_.CB_Pruefen->isChecked()) return;
    // The check gets the very block that was sent, so edits made on the page in the meantime do
    // not show up as differences. It reads the configuration back, hence the second log entry.
    session_.verify_konfig(konfig_block_);
    log_konfig_request();
}

// The page's own checks run first: a page that cannot be sent is not compared.
void KonfigControl::compare_konfig() {
    // The values are taken once, so the block and the values passed on describe the same state of
    // the page. The block is local: comparing leaves konfig_block_ as it was.
    const KonfigPageValues values = model_.values();
    konfig_block_t block{};
    if (!build_block_or_report(values, block)) return;
    session_.compare_konfig(block, values);
    log_konfig_request();
}

void KonfigControl::short_reply(ShortReply reply) {
    host_.log_empfang(short_reply_text(reply));
}

void KonfigControl::check_result(const KonfigCheck::Outcome& outcome) {
    // The purpose decides what an empty list of differences means. After sending, zero differences
    // give the short "identical" message; a compare with zero differences still opens the
    // differences box.
    const bool compare = outcome.purpose == KonfigCheck::Purpose::Compare;
    if (!outcome.answered)
        host_.boxes().message(konfig_unanswered_text(outcome));
    else if (!compare && outcome.differences.empty())
        host_.boxes().message(meldung_geprueft_identisch);
    else
        // "Übertragen…" sends as the button does, with its checks.
        host_.boxes().konfig_differences(outcome.purpose, outcome.differences,
                                         [this] { page_.bt_konfig_senden->click(); });
}

void KonfigControl::check_late(KonfigCheck::Purpose purpose) {
    host_.notice(konfig_late_notice(purpose, host_.time_of_day()));
}

// Only the arrival is logged here; what happens to the page is dealt with in konfig_spread().
void KonfigControl::konfig_received(const std::array<QString, 96>&) {
    host_.log_empfang(QStringLiteral("tele_send_konfig_ZK3 empfangen "));
}

void KonfigControl::konfig_spread(const KonfigSpread& spread) {
    // The flag is copied first because remember_page() clears it; read afterwards, it would be
    // false every time and the notice would never appear.
    const bool typed = typed_;
    remember_page(spread.before);
    // Typed values that nothing sent or saved are not lost without a word.
    if (typed) {
        // undo_ was filled just above, so it can be dereferenced. It holds the page before the
        // read-back, and the new snapshot holds the page after it.
        const QStringList changes = KonfigModel::changes(*undo_, model_.snapshot());
        if (!changes.isEmpty()) host_.notice(overwritten_notice(changes));
    }
    if (!spread.testing) host_.boxes().message(kGeladen);
}

void KonfigControl::save_konfig_to_file() {
    // The checks come before the file dialog, so nobody picks a name for a page that cannot be
    // saved.
    if (!build_block_or_report(model_.values(), konfig_block_)) return;
    const std::optional<QString> chosen =
        host_.ask_file(DialogFolder::Konfig, kKonfigFileDialog, BoxQueue::FileDialog::Save);
    if (!chosen) {
        host_.boxes().message(QStringLiteral("Das Speichern wurde abgebrochen!!"));
        return;
    }
    // The path written may differ from the chosen one, so everything below uses target. No value
    // means no free name was found, and nothing is written.
    const std::optional<QString> target = konfig_target_path(*chosen, file_exists);
    if (!target) {
        host_.boxes().message(meldung_kein_freier_dateiname);
        return;
    }
    save_konfig_file(*target, konfig_block_);
    // The bookkeeping follows the write: if writing throws, typed_ and last_file_ keep their old
    // state.
    typed_ = false;
    last_file_ = ReportKonfigFile{*target, true, konfig_block_, false};
    session_.set_konfig_file(*target);
    host_.boxes().message(konfig_saved_text(*target));
}

void KonfigControl::load_konfig_from_file() {
    const std::optional<QString> chosen =
        host_.ask_file(DialogFolder::Konfig, kKonfigFileDialog, BoxQueue::FileDialog::Open);
    if (!chosen) {
        host_.boxes().message(QStringLiteral("Das Laden wurde abgebrochen!!"));
        return;
    }
    load_konfig_path(*chosen);
}

void KonfigControl::load_konfig_path(const QString& path) {
    // The snapshot must precede the load, which writes straight onto the model. It becomes the
    // undo step only on success, so a file that fails leaves the earlier undo step in place.
    const KonfigModel::Snapshot before = model_.snapshot();
    auto result = load_konfig_file_onto(model_, *reader_, *grid_, path);
    if (const auto* fault = std::get_if<QString>(&result)) {
        host_.boxes().error(*fault);
        return;
    }
    const KonfigFileLoaded& loaded = std::get<KonfigFileLoaded>(result);
    remember_page(before);
    session_.set_konfig_file(path);
    // As the file holds it; an empty field counts as 0 (the checks let it pass).
    last_file_ = ReportKonfigFile{path, false, {}, false};
    for (std::size_t i = 0; i < loaded.line.fields.size(); ++i)
        last_file_->block[i] = loaded.line.fields[i].toInt();
    tell_not_carried(loaded.not_carried);
    host_.boxes().message(kGeladen);
}

// Without a box: the page loaded, only sending will drop these.
void KonfigControl::tell_not_carried(const std::vector<KonfigDifference>& not_carried) {
    const QStringList lines = konfig_not_carried_lines(not_carried);
    if (lines.isEmpty()) return;
    for (const QString& line : lines) host_.log_empfang(line);
    // The first line serves as the lead and the rest are listed after it: lines A, B and C become
    // "A B; C".
    host_.notice(lines.first() + u' ' + lines.mid(1).join(QStringLiteral("; ")));
}

// There is one undo step, and a second load replaces the first. The typed flag is stored with the
// snapshot, so undoing also restores the knowledge that the page held unsent values.
void KonfigControl::remember_page(const KonfigModel::Snapshot& before) {
    undo_ = before;
    undo_typed_ = typed_;
    typed_ = false;
    page_.page_undo->setEnabled(true);
}

void KonfigControl::undo_page() {
    if (!undo_) return;
    model_.restore(*undo_);
    // Set after restore(), so the remembered flag has the last word over any edit signal raised
    // while the page is refilled.
    typed_ = undo_typed_;
    undo_.reset();
    page_.page_undo->setEnabled(false);
}

QString KonfigControl::overwritten_notice(const QStringList& changes) {
    // Six changes give the first four names and " und 2 weitere"; exactly four are listed without
    // the addition.
    constexpr qsizetype kNamed = 4;
    QString named = changes.mid(0, kNamed).join(QStringLiteral(", "));
    if (changes.size() > kNamed)
        named += QStringLiteral(" und %1 weitere").arg(changes.size() - kNamed);
    return QStringLiteral(
               "Die Konfiguration vom ZK3 hat getippte, nicht gesendete Werte ersetzt "
               "(%1). Ctrl+Z („Seite zurück“) holt sie zurück.")
        .arg(named);
}

void KonfigControl::open_history() {
    // The dialog deletes itself on closing, which sets the QPointer to null, so the next call
    // builds a new one. If it is still open, it is reused and only its list is refreshed.
    if (!history_dialog_) {
        history_dialog_ = new KonfigHistoryDialog(page_.window());
        if (auto* box = history_dialog_->findChild<QDialogButtonBox*>())
            if (QPushButton* close = box->button(QDialogButtonBox::Close))
                close->setObjectName(QStringLiteral("HistoryClose"));
        give_mnemonics(history_dialog_, history_mnemonics());
        history_dialog_->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(history_dialog_, &KonfigHistoryDialog::chosen, history_dialog_,
                         [this](int row) { host_.guarded([&] { show_history_entry(row); }); });
        QObject::connect(history_dialog_, &KonfigHistoryDialog::load_requested, history_dialog_,
                         [this](int row) { host_.guarded([&] { load_history_entry(row); }); });
        QObject::connect(history_dialog_->limit, &QSpinBox::valueChanged, history_dialog_,
                         [this](int files) { set_history_limit(files); });
    }
    // shown_entries_ and rows are filled in step, unreadable files included, so the row number the
    // dialog reports is also the index into shown_entries_. Skipping an entry in one of them would
    // shift all later rows.
    shown_entries_.clear();
    std::vector<KonfigHistoryDialog::Row> rows;
    std::size_t unreadable = 0;
    for (KonfigHistoryEntry& e : history().list()) {
        auto content = read_konfig_history_entry(e.path);
        ShownEntry shown{std::move(e), std::move(content)};
        // why points into shown.content, so it has to be used before shown is moved into the list
        // below.
        const QString* why = std::get_if<QString>(&shown.content);
        if (why) ++unreadable;
        rows.push_back(
            {konfig_history_caption(shown.entry, why ? std::optional(*why) : std::nullopt),
             konfig_history_details(shown.entry), why == nullptr});
        shown_entries_.push_back(std::move(shown));
    }
    {
        // Without the blocker, setting the spin box from code would run set_history_limit() and
        // report the value as if the user had changed it.
        const QSignalBlocker quiet(history_dialog_->limit);
        history_dialog_->limit->setValue(history().limit());
    }
    history_dialog_->show_entries(rows, konfig_history_count_text(rows.size(), unreadable));
    history_dialog_->show();
    history_dialog_->raise();
}

// The differences in the compare's words: the page as sending would build
// it against the file's block.
void KonfigControl::show_history_entry(int row) {
    const ShownEntry& shown = shown_entries_.at(static_cast<std::size_t>(row));
    if (const auto* why = std::get_if<QString>(&shown.content)) {
        history_dialog_->show_unreadable(QStringLiteral("Nicht lesbar: ") + *why);
        return;
    }
    const konfig_block_t& file = std::get<konfig_block_t>(shown.content);
    const KonfigPageValues values = model_.values();
    // The page is built into a local block and a refusal goes into the dialog, not a box, so
    // browsing entries neither interrupts the user nor touches konfig_block_.
    konfig_block_t page{};
    std::optional<QString> refused;
    try {
        refused = build_konfig_block(values, page);
    } catch (const EConvertError& error) {
        refused = error.message();
    }
    if (refused) {
        history_dialog_->show_refusal(
            QStringLiteral("Die Seite lässt sich nicht vergleichen: %1").arg(*refused));
        return;
    }
    // The leading :: is needed: inside this class the plain name finds the member
    // compare_konfig(), which takes no arguments.
    history_dialog_->show_differences(::compare_konfig(page, file, &values));
}

// The page has changed: its differences to the entry are shown anew.
void KonfigControl::load_history_entry(int row) {
    load_konfig_path(shown_entries_.at(static_cast<std::size_t>(row)).entry.path);
    // The report names no file of the history, only where the page came from.
    if (last_file_) last_file_->from_history = true;
    // The dialog is not modal and may have been closed by now, in which case the pointer is null.
    if (history_dialog_) show_history_entry(row);
}

void KonfigControl::set_history_limit(int files) {
    history().set_limit(files);
    // The callback is optional, and calling an empty std::function would throw.
    if (on_history_limit) on_history_limit(files);
}
