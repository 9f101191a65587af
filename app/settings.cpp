/*
 * Keeps the remembered values in a QSettings store, which it owns. Each setter writes its key and
 * ends in a sync, so a change does not wait for the program's end. Most getters check the stored
 * type, and the numbers their range too, and fall back to a default instead of reporting an error.
 * Numbers and check boxes are stored as text, because an INI file gives them back as strings and
 * the type checks rely on that.
 */
#include "app/settings.h"

#include "link/network_address.h"

#include "files/konfig_history.h"

#include "diag/endurance_test.h"

#include <QSettings>

namespace {

// The key texts are the format of the stored settings: after a change to one, the value saved
// under the old key is no longer found.
const QString kWindowGeometry = QStringLiteral("window/geometry");
const QString kSplitter = QStringLiteral("window/splitter");
const QString kSensorInterval = QStringLiteral("sensor_test/interval");
const QString kPort = QStringLiteral("connection/port");
// A value of kPort and not a key; port() and set_port() translate it to and from the empty path.
const QString kAutomatisch = QStringLiteral("Automatisch");
// Only the beginning of a key: a number from 1 to 5 is added, as in "connection/address1".
const QString kRecent = QStringLiteral("connection/address");

QString folder_key(DialogFolder dialog) {
    // Csv shares the last return with any value outside the enum, so the key is never empty.
    switch (dialog) {
        case DialogFolder::Konfig:
            return QStringLiteral("folders/konfig");
        case DialogFolder::Csv:
            break;
        case DialogFolder::Report:
            return QStringLiteral("folders/report");
    }
    return QStringLiteral("folders/csv");
}

QString option_key(Option option) {
    switch (option) {
        case Option::CheckAfterSend:
            return QStringLiteral("konfig/check_after_send");
        case Option::LogTimes:
            return QStringLiteral("log/times");
        case Option::LogHex:
            return QStringLiteral("log/hex");
    }
    return {};
}

}  // namespace

// QSettings takes the organisation and application name from QCoreApplication, so both must be set
// before this constructor runs.
Settings::Settings() : settings_(std::make_unique<QSettings>()) {
    start();
}

Settings::Settings(const QString& file)
    : settings_(std::make_unique<QSettings>(file, QSettings::IniFormat)) {
    start();
}

// Defined here because the header only declares QSettings, and unique_ptr needs the complete type
// to delete it.
Settings::~Settings() = default;

void Settings::start() {
    // Whatever Qt made of a broken file is not trusted.
    if (settings_->status() == QSettings::FormatError) settings_->clear();
}

QString Settings::folder(DialogFolder dialog) const {
    const QVariant v = settings_->value(folder_key(dialog));
    // In an INI file an unquoted text with commas reads as a list; such a value counts as no
    // folder.
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

void Settings::set_folder(DialogFolder dialog, const QString& folder) {
    settings_->setValue(folder_key(dialog), folder);
    sync();
}

QString Settings::history_folder() const {
    return konfig_history_folder_beside(settings_->fileName());
}

int Settings::history_limit() const {
    const QVariant v = settings_->value(QStringLiteral("history/limit"));
    bool ok = false;
    const int files = v.toString().toInt(&ok);
    // A missing key gives an empty string, for which toInt() fails. "12" gives 12, while "0", "-3"
    // and "12x" give the default; there is no upper limit here.
    if (v.typeId() != QMetaType::QString || !ok || files < 1) return KonfigHistory::kDefaultLimit;
    return files;
}

void Settings::set_history_limit(int files) {
    settings_->setValue(QStringLiteral("history/limit"), QString::number(files));
    sync();
}

int Settings::sensor_interval() const {
    const QVariant v = settings_->value(kSensorInterval);
    bool ok = false;
    const int seconds = v.toString().toInt(&ok);
    // Zero is a valid interval, unlike in history_limit(). A value beyond the maximum gives the
    // default of 30 and not the nearest limit.
    if (v.typeId() != QMetaType::QString || !ok || seconds < 0 ||
        seconds > SensorTest::kMaxIntervalSeconds)
        return kDefaultSensorInterval;
    return seconds;
}

void Settings::set_sensor_interval(int seconds) {
    settings_->setValue(kSensorInterval, QString::number(seconds));
    sync();
}

bool Settings::option(Option option) const {
    const QVariant v = settings_->value(option_key(option));
    // Only the exact text "true" means on; a missing key, "1" or "True" reads as off.
    return v.typeId() == QMetaType::QString && v.toString() == QLatin1String("true");
}

void Settings::set_option(Option option, bool on) {
    // Written as text and not as a bool, which option() would read as off until the file had been
    // parsed again.
    settings_->setValue(option_key(option), on ? QStringLiteral("true") : QStringLiteral("false"));
    sync();
}

QString Settings::report_technician() const {
    return settings_->value(QStringLiteral("report/technician")).toString();
}

void Settings::set_report_technician(const QString& name) {
    settings_->setValue(QStringLiteral("report/technician"), name);
    sync();
}

QString Settings::report_site() const {
    return settings_->value(QStringLiteral("report/site")).toString();
}

void Settings::set_report_site(const QString& site) {
    settings_->setValue(QStringLiteral("report/site"), site);
    sync();
}

QStringList Settings::report_sites() const {
    const QVariant v = settings_->value(QStringLiteral("report/sites"));
    // An INI file gives a list of one back as its text.
    if (v.typeId() == QMetaType::QString) return {v.toString()};
    return v.typeId() == QMetaType::QStringList ? v.toStringList() : QStringList();
}

void Settings::remember_report_site(const QString& site) {
    QStringList sites = report_sites();
    // Taken out first, so a known site moves instead of standing twice: A, B, C with C chosen
    // again becomes C, A, B. The comparison is exact, so a different blank makes a different site.
    sites.removeAll(site);
    sites.prepend(site);
    while (sites.size() > kReportSites) sites.removeLast();
    settings_->setValue(QStringLiteral("report/sites"), sites);
    // Also does the sync, so the list has to be set before it.
    set_report_site(site);
}

QString Settings::port() const {
    const QVariant v = settings_->value(kPort);
    if (v.typeId() != QMetaType::QString || v.toString() == kAutomatisch) return {};
    return v.toString();
}

void Settings::set_port(const QString& path) {
    // The word is stored for an empty path, and port() turns it back into an empty string.
    settings_->setValue(kPort, path.isEmpty() ? kAutomatisch : path);
    sync();
}

QStringList Settings::recent_addresses() const {
    QStringList out;
    for (int i = 0; i < kRecentAddresses; ++i) {
        const QVariant v = settings_->value(kRecent + QString::number(i + 1));
        // Skips gaps and entries that network_address() does not accept, and goes on to the next
        // number, so one bad entry does not hide those after it.
        if (v.typeId() != QMetaType::QString || !network_address(v.toString())) continue;
        if (!out.contains(v.toString())) out << v.toString();
    }
    return out;
}

void Settings::remember_address(const QString& address) {
    QStringList recent = recent_addresses();
    recent.removeAll(address);
    recent.prepend(address);
    // Writes all five places anew. With A to E stored and F chosen, the list holds six and E is
    // not written; with a shorter list the leftover keys are removed, or old addresses would come
    // back.
    for (int i = 0; i < kRecentAddresses; ++i) {
        const QString key = kRecent + QString::number(i + 1);
        if (i < recent.size())
            settings_->setValue(key, recent[i]);
        else
            settings_->remove(key);
    }
    sync();
}

namespace {

// The INI format marks byte arrays, so their type survives the file; a value of another type is
// taken as none and not converted.
QByteArray bytes_or_none(const QVariant& v) {
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
}

}  // namespace

QByteArray Settings::window_geometry() const {
    return bytes_or_none(settings_->value(kWindowGeometry));
}

QByteArray Settings::splitter_state() const {
    return bytes_or_none(settings_->value(kSplitter));
}

void Settings::set_splitter_state(const QByteArray& state) {
    settings_->setValue(kSplitter, state);
    sync();
}

void Settings::set_window_geometry(const QByteArray& geometry) {
    settings_->setValue(kWindowGeometry, geometry);
    sync();
}

void Settings::sync() {
    // QSettings also takes in changes that another process has made to the same store meanwhile.
    settings_->sync();
}
