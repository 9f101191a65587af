/*
 * Turns the state and figures of the line into the German texts of the status bar. The functions
 * taking a whole LinkQuality build on those taking only a state or a minute and add the outage.
 * Nothing is kept between calls, so a text is as old as its last call.
 */
#include "app/status_texts.h"

#include "diag/live_figures.h"

QString link_quality_text(LinkQuality::State state) {
    // Bad shares the last return with any value outside the enum, so there is always a text.
    switch (state) {
        case LinkQuality::State::Good:
            return QStringLiteral("Leitung gut");
        case LinkQuality::State::Disturbed:
            return QStringLiteral("Leitung gestört");
        case LinkQuality::State::Interrupted:
            return QStringLiteral("Leitung unterbrochen");
        case LinkQuality::State::Silent:
            return QStringLiteral("Keine Antwort");
        case LinkQuality::State::Bad:
            break;
    }
    return QStringLiteral("Leitung schlecht");
}

QString link_quality_text(const LinkQuality& quality) {
    const LinkQuality::State state = quality.state();
    // Silent must come with an outage going on, as its start is read without asking for one. A
    // start of "14:05" gives "Keine Antwort seit 14:05".
    if (state == LinkQuality::State::Silent)
        return QStringLiteral("Keine Antwort seit ") + quality.outage()->start;
    return link_quality_text(state);
}

QString link_quality_tooltip(const LinkQuality& quality) {
    QString tip = link_quality_tooltip(quality.minute());
    const auto what = [](const LinkQuality::Outage& o) {
        return o.silent ? QStringLiteral("ZK3 ohne Antwort")
                        : QStringLiteral("Leitung unterbrochen");
    };
    // An outage going on takes precedence over the last one; with neither, the minute's figures
    // stand alone.
    if (const auto& now = quality.outage())
        tip += QStringLiteral("\n%1 seit %2 (%3).")
                   .arg(what(*now), now->start, ticks_as_duration(now->ticks));
    else if (const auto& last = quality.last_outage())
        tip += QStringLiteral(
                   "\nLetzter Ausfall (%1): ab %2, Dauer %3; seitdem zählt nur die Zeit "
                   "danach.")
                   .arg(what(*last), last->start, ticks_as_duration(last->ticks));
    return tip;
}

QString link_quality_tooltip(const LinkQuality::Minute& m) {
    // Each arg() fills the lowest mark left, so the four calls must keep this order. The third
    // named here is fixed text and has to follow the rule by which LinkQuality judges.
    return QStringLiteral(
               "Letzte Minute: Anfragen %1, Antworten %2, verworfen %3, ohne Antwort %4.\n"
               "Gut: nichts verworfen, keine Antwort ausgeblieben. Schlecht: mindestens "
               "ein Drittel der Anfragen ohne Antwort oder verworfen.")
        .arg(m.requests)
        .arg(m.answers)
        .arg(m.dropped)
        .arg(m.unanswered);
}

QString link_status_tooltip() {
    // The limits of 0,5 s and 1 s are plain text and must be changed by hand along with the link's
    // own.
    return QStringLiteral(
        "Zahlen seit \"Connect to ZK3\":\n"
        "Anfragen: an die ZK3 gesendete Telegramme.\n"
        "Antworten: empfangene Antworten auf Anfragen (Programmversion, Fehlerspeicher, "
        "Konfiguration, Sensorstatus, ACK/NAK/BUSY).\n"
        "CRC falsch: Telegramme mit falscher Prüfsumme, verworfen.\n"
        "abgebrochen: Telegramme, die nicht innerhalb von 0,5 s vollständig ankamen, verworfen.\n"
        "zu kurz: Telegramme mit richtiger Prüfsumme, aber weniger Daten als ihr Typ verlangt, "
        "verworfen.\n"
        "Ohne Antwort: Anfragen, deren Antwort nicht innerhalb 1 s kam oder bevor die nächste "
        "gleiche Anfrage gesendet wurde, und die bis jetzt keine Antwort haben.\n"
        "Verspätet: Antworten, die nach dieser Zeit doch noch kamen.\n"
        "Bytes übersprungen: Bytes ohne Startbyte, beim Suchen nach einem Telegramm verworfen.");
}
