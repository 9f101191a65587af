/*
 * Holds the buttons' letters as constant tables, one for each window or dialog, and writes them
 * into the captions. The caller first creates its buttons and sets their object names, then passes
 * itself and its table to give_mnemonics, which finds each button by that name and rewrites its
 * caption through with_mnemonic. The spans handed out point into static tables, so they stay valid
 * for the whole run.
 */
#include "app/mnemonics.h"

#include <QAbstractButton>
#include <QWidget>

namespace {

// Frame and pages: a page's letters differ from the frame's and from each
// other; two pages may share a letter, as only one is shown.
constexpr Mnemonic kWindow[] = {
    // The frame.
    {"BT_clear_memo_empfang", u'C'},
    {"bt_clear_memo_senden", u'l'},
    {"SaveSenden", u'S'},
    {"SaveEmpfang", u'p'},
    {"LogTimes", u'Z'},
    {"LogHex", u'R'},
    {"Button2", u'n'},
    {"bt_servicebericht", u't'},
    {"Bt_beenden", u'B'},
    // "Sensorstatus".
    {"bt_get_prg_version", u'g'},
    {"Button3", u'h'},
    {"Bt_get_sensordaten", u'a'},
    {"bt_sensorpruefung", u'u'},
    {"bt_ZK3_DT", u'D'},
    {"DT_OpenFolder", u'O'},
    {"ChartAll", u'e'},
    {"OpenRun", u'f'},
    {"SaveChart", u'i'},
    {"ChartLive", u'v'},
    // "ZK3 Konfiguration".
    {"Button_LADE_KONFIG", u'K'},
    {"bt_get_KonfigZK3", u'a'},
    {"Button_SP_KONFIG", u'D'},
    {"bt_vergleich", u'g'},
    {"bt_konfig_senden", u'e'},
    {"CB_ETNET", u'h'},
    {"CB_Pruefen", u'f'},
    {"OpenHistory", u'V'},
    {"PageUndo", u'u'},
    // "Dauertest Empfang".
    {"Button1", u'D'},
    {"EM_OpenRun", u'f'},
    {"EM_Live", u'v'},
};

constexpr Mnemonic kSensorCheck[] = {
    {"SC_Start", u'P'},      {"SC_Ueberspringen", u'b'}, {"SC_Speichern", u'E'},
    {"SC_Schliessen", u'S'}, {"SC_Wiederholen", u'w'},
};

constexpr Mnemonic kHistory[] = {
    {"HistoryLoad", u'l'},
    {"HistoryClose", u'S'},
};

constexpr Mnemonic kComparison[] = {
    {"KonfigDiffOK", u'O'},
    {"KonfigDiffSenden", u'b'},
};

constexpr Mnemonic kReport[] = {
    {"SB_OK", u'O'},
    {"SB_Abbrechen", u'A'},
};

constexpr Mnemonic kNetwork[] = {
    {"NetworkOK", u'O'},
    {"NetworkAbbrechen", u'A'},
};

}  // namespace

std::span<const Mnemonic> window_mnemonics() {
    return kWindow;
}

std::span<const Mnemonic> sensor_check_mnemonics() {
    return kSensorCheck;
}

std::span<const Mnemonic> history_mnemonics() {
    return kHistory;
}

std::span<const Mnemonic> comparison_mnemonics() {
    return kComparison;
}

std::span<const Mnemonic> report_mnemonics() {
    return kReport;
}

// Any '&' already there is removed first, so the result has one mark at most. The search ignores
// case and the first hit wins: "&Senden" with 'n' becomes "Senden", the letter is found at 2, and
// "Se&nden" comes back.
QString with_mnemonic(const QString& caption, QChar letter) {
    QString plain = caption;
    plain.remove(u'&');
    const qsizetype at = plain.indexOf(letter, 0, Qt::CaseInsensitive);
    if (at < 0) return plain;
    return plain.insert(at, u'&');
}

void give_mnemonics(QWidget* window, std::span<const Mnemonic> table) {
    for (const Mnemonic& m : table) {
        auto* button = window->findChild<QAbstractButton*>(QString::fromLatin1(m.name));
        // findChild gives null for a name that is not under this window; such a row is passed
        // over.
        if (!button) continue;
        QString plain = button->text();
        plain.remove(u'&');
        // A name the dialog has set itself is kept; otherwise screen readers get the caption
        // without its mark.
        if (button->accessibleName().isEmpty()) button->setAccessibleName(plain);
        button->setText(with_mnemonic(plain, m.letter));
    }
}

std::span<const Mnemonic> network_mnemonics() {
    return kNetwork;
}
