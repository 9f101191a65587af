#pragma once
// What the tool remembers between runs, one typed getter and setter per key.
// A missing or unreadable value reads as its default; a settings file that
// cannot be parsed is ignored as a whole and replaced on the next write.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

enum class DialogFolder { Konfig, Csv, Report };

// Check boxes whose state is kept: "Nach dem Senden prüfen", the log panes'
// times and hex.
enum class Option { CheckAfterSend, LogTimes, LogHex };

class Settings {
  public:
    // The program's settings, found by organisation and application name.
    Settings();
    // Settings in a file of their own (INI).
    explicit Settings(const QString& file);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // The folder a file dialog last chose from; empty when none.
    QString folder(DialogFolder dialog) const;
    void set_folder(DialogFolder dialog, const QString& folder);

    // The sensor test's interval in seconds.
    static constexpr int kDefaultSensorInterval = 30;
    int sensor_interval() const;
    void set_sensor_interval(int seconds);

    // Off unless remembered on.
    bool option(Option option) const;
    void set_option(Option option, bool on);

    // The chosen port's device path; empty for "Automatisch", the default.
    QString port() const;
    void set_port(const QString& path);
    // The device servers' addresses last chosen, newest first, at most
    // kRecentAddresses; an address chosen again moves to the front.
    static constexpr int kRecentAddresses = 5;
    QStringList recent_addresses() const;
    void remember_address(const QString& address);

    // The technician and the site of the last service report; empty when none.
    QString report_technician() const;
    void set_report_technician(const QString& name);
    QString report_site() const;
    void set_report_site(const QString& site);
    // The sites of the last service reports, the latest first, each once.
    static constexpr int kReportSites = 10;
    QStringList report_sites() const;
    // Puts the site first among them (and as report_site).
    void remember_report_site(const QString& site);

    // As QWidget::saveGeometry gives it; empty when none.
    QByteArray window_geometry() const;
    void set_window_geometry(const QByteArray& geometry);
    // How the log strip and the pages share the window, as QSplitter::saveState
    // gives it; empty when none.
    QByteArray splitter_state() const;
    void set_splitter_state(const QByteArray& state);

    // The history of configurations, beside the settings file, and how many
    // files it keeps (KonfigHistory::kDefaultLimit unless set).
    QString history_folder() const;
    int history_limit() const;
    void set_history_limit(int files);

    // Writes what is not on disk yet.
    void sync();

  private:
    void start();

    std::unique_ptr<QSettings> settings_;
};
