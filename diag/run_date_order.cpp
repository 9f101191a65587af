/*
 * Collects the distinct date texts of a run's rows and settles, for each way of writing them,
 * which number is day, month and year. saw() numbers the texts row by row; decide() then matches
 * them against the known short date forms, falls back to bare numbers, and groups the texts by
 * what stands between their numbers. decide_form() picks one order per group from the valid dates,
 * then from the sequence of days, then from the given locale. day(), why_unread() and forms() have
 * their answers only after decide(). The numbers from saw() are positions in dates_, which must
 * therefore keep its order.
 */
#include "diag/run_date_order.h"

#include "files/text_file.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <map>

namespace {

using Bytes = QByteArrayView;

QString text_of(Bytes b) {
    return from_windows1252(b.toByteArray());
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// One bit per order, so that sets of orders combine with | and &: YMD is 1, DMY is 2, MDY is 4.
// decide_form() counts trailing zeros to get back from bit to order.
std::uint8_t bit(DateOrder o) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(o));
}

// Where nothing else decides: day before month, then month before day.
constexpr std::array<DateOrder, 3> kPreferred = {DateOrder::DMY, DateOrder::MDY, DateOrder::YMD};

// A month's name as C writes it ("Jan", "January"), in any case.
std::optional<int> month_of(Bytes word) {
    // Built once, at the first call. The keys are lower case, as is the word looked up, so "JAN"
    // and "jan" both give 1.
    static const QHash<QByteArray, int> names = [] {
        QHash<QByteArray, int> out;
        const QLocale c = QLocale::c();
        for (int m = 1; m <= 12; ++m)
            for (auto format : {QLocale::ShortFormat, QLocale::LongFormat})
                out.insert(c.monthName(m, format).toLatin1().toLower(), m);
        return out;
    }();
    const auto it = names.constFind(word.toByteArray().toLower());
    if (it == names.constEnd()) return std::nullopt;
    return *it;
}

// What a date text is made of: numbers, a month's name, what stands between.
struct Piece {
    enum Kind : std::uint8_t { Number, MonthName, Literal };
    Kind kind;
    Bytes text;
};

// Gives nothing unless the text holds three numbers, or two and one month's name. "4. Jan 2027"
// becomes the number 4, the literal ". ", the name, a blank and the number 2027. The pieces are
// views into t, which has to outlive them.
std::optional<std::vector<Piece>> pieces_of(Bytes t) {
    std::vector<Piece> out;
    int numbers = 0, names = 0;
    qsizetype at = 0, literal = -1;  // where the literal under way began
    const auto end_literal = [&](qsizetype end) {
        if (literal >= 0) out.push_back({Piece::Literal, t.sliced(literal, end - literal)});
        literal = -1;
    };
    while (at < t.size()) {
        qsizetype end = at + 1;
        if (is_digit(t[at])) {
            while (end < t.size() && is_digit(t[end])) ++end;
            // A year has at most four digits; the limit also keeps number() from overflowing an
            // int.
            if (end - at > 4) return std::nullopt;
            end_literal(at);
            out.push_back({Piece::Number, t.sliced(at, end - at)});
            ++numbers;
        } else if (is_letter(t[at])) {
            while (end < t.size() && is_letter(t[end])) ++end;
            if (month_of(t.sliced(at, end - at))) {
                end_literal(at);
                out.push_back({Piece::MonthName, t.sliced(at, end - at)});
                ++names;
            } else if (literal < 0) {
                literal = at;  // an era, a unit: part of what stands between
            }
        } else if (literal < 0) {
            literal = at;
        }
        at = end;
    }
    end_literal(t.size());
    if (numbers + names != 3 || names > 1) return std::nullopt;
    return out;
}

// The form a date's pieces make: what stands between them, a name or a number.
QByteArray shape_of(const std::vector<Piece>& pieces) {
    // Neither the count of digits nor the month itself enters the shape: 04.01.27 and 4.1.2027
    // give the same one and are decided together.
    QByteArray s;
    for (const Piece& p : pieces) {
        if (p.kind == Piece::Number)
            s += '\x01';
        else if (p.kind == Piece::MonthName)
            s += '\x02';
        else
            s += p.text.toByteArray();
    }
    return s;
}

struct Ymd {
    int y = 0, m = 0, d = 0;
    qsizetype year_digits = 0;
};

// A year of one or two digits is counted from 2000, so 27 is 2027; a longer one is taken as it
// stands. Dates the calendar lacks, such as 30 February, give nothing, which is how impossible
// orders drop out.
std::optional<std::int64_t> day_of(const Ymd& r) {
    const QDate date(r.year_digits <= 2 ? 2000 + r.y : r.y, r.m, r.d);
    if (!date.isValid()) return std::nullopt;
    return date.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
}

// The order in which a Qt date format names day, month and year.
std::optional<DateOrder> order_of(const QString& format) {
    // Each field letter counts at its first appearance and quoted text is passed over, so dd.MM.yy
    // leaves "dMy". An order without an enumerator, such as year, day, month, yields nothing.
    QString seen;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'') quoted = !quoted;
        if (quoted || (c != u'd' && c != u'M' && c != u'y') || seen.contains(c)) continue;
        seen += c;
    }
    if (seen == QStringLiteral("dMy")) return DateOrder::DMY;
    if (seen == QStringLiteral("Mdy")) return DateOrder::MDY;
    if (seen == QStringLiteral("yMd")) return DateOrder::YMD;
    return std::nullopt;
}

// One short date format, as the CSV files write it (digits Latin, no
// direction marks), to be matched against a date text.
struct Form {
    struct Item {
        enum Kind : std::uint8_t { Literal, Day, Month, MonthName, Year };
        Kind kind = Literal;
        QByteArray text;
        qsizetype min = 1, max = 4;
        bool unpadded = false;  // "d", "M": never a leading zero
    };
    std::vector<Item> items;
    DateOrder order = DateOrder::DMY;

    std::optional<Ymd> match(Bytes t) const;
};

// Eats the text from the left, item by item, and has to use it up entirely. It checks the form
// alone: 32.01.27 passes dd.MM.yy, and day_of() is what refuses the day 32.
std::optional<Ymd> Form::match(Bytes t) const {
    Ymd r;
    qsizetype at = 0;
    for (const Item& it : items) {
        const Bytes rest = t.sliced(at);
        qsizetype n = 0;
        if (it.kind == Item::Literal) {
            if (!rest.startsWith(it.text)) return std::nullopt;
            at += it.text.size();
            continue;
        }
        if (it.kind == Item::MonthName) {
            while (n < rest.size() && is_letter(rest[n])) ++n;
            const auto m = month_of(rest.first(n));
            if (!m) return std::nullopt;
            r.m = *m;
            at += n;
            continue;
        }
        // Reads up to one digit more than max allows, so that a run which is too long is noticed:
        // for a day, 123 stops at n = 3 and fails.
        int v = 0;
        while (n < rest.size() && is_digit(rest[n]) && n <= it.max) v = v * 10 + (rest[n++] - '0');
        // This tells padded formats from unpadded ones: "d" takes 4 and 14 but not 04, while "dd"
        // has min 2 and needs 04.
        if (n < it.min || n > it.max || (it.unpadded && n > 1 && rest[0] == '0'))
            return std::nullopt;
        at += n;
        if (it.kind == Item::Day) r.d = v;
        if (it.kind == Item::Month) r.m = v;
        if (it.kind == Item::Year) r.y = v, r.year_digits = n;
    }
    if (at != t.size()) return std::nullopt;
    return r;
}

// Nothing for a format whose text Windows-1252 cannot hold (the files then
// have yyyy-MM-dd) or that has fields a date of the files never shows.
std::optional<Form> compile(const QString& format) {
    Form f;
    const auto order = order_of(format);
    if (!order) return std::nullopt;
    f.order = *order;
    QString literal;
    // Signs and quoted text gather in one string, which becomes an item when the next field begins
    // or the format ends.
    const auto flush = [&]() -> bool {
        if (literal.isEmpty()) return true;
        if (!windows1252_holds(literal)) return false;
        f.items.push_back({Form::Item::Literal, to_windows1252(literal)});
        literal.clear();
        return true;
    };
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c.category() == QChar::Other_Format) continue;
        if (c == u'\'') {
            const qsizetype end = format.indexOf(u'\'', i + 1);
            if (end < 0) return std::nullopt;
            literal += end == i + 1 ? QStringLiteral("'") : format.mid(i + 1, end - i - 1);
            i = end;
            continue;
        }
        if (c != u'd' && c != u'M' && c != u'y') {
            if (c.isLetter()) return std::nullopt;
            literal += c;
            continue;
        }
        qsizetype n = 1;
        while (i + n < format.size() && format[i + n] == c) ++n;
        i += n - 1;
        if (!flush()) return std::nullopt;
        Form::Item it;
        if (c == u'y') {
            it.kind = Form::Item::Year;
            it.min = n == 2 || n == 4 ? n : 1;
            it.max = n == 2 ? 2 : 4;
        } else if (n >= 3) {
            if (c == u'd') return std::nullopt;  // a weekday's name
            it.kind = Form::Item::MonthName;
        } else {
            it.kind = c == u'd' ? Form::Item::Day : Form::Item::Month;
            it.min = n;
            it.max = 2;
            it.unpadded = n == 1;
        }
        f.items.push_back(it);
    }
    if (!flush()) return std::nullopt;
    return f;
}

// Every locale's short date, and ISO's.
const std::vector<Form>& known_forms() {
    // Going through all locales is done once, at the first call; a format that several of them
    // share is compiled a single time.
    static const std::vector<Form> forms = [] {
        QStringList formats{QLocale::c().dateFormat(QLocale::ShortFormat),
                            QStringLiteral("yyyy-MM-dd")};
        for (const QLocale& l : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                         QLocale::AnyTerritory))
            formats << l.dateFormat(QLocale::ShortFormat);
        formats.removeDuplicates();
        std::vector<Form> out;
        for (const QString& f : formats)
            if (auto form = compile(f)) out.push_back(std::move(*form));
        return out;
    }();
    return forms;
}

int year_digits(const Piece& p) {
    return static_cast<int>(p.text.size());
}

int number(const Piece& p) {
    int v = 0;
    for (char c : p.text) v = v * 10 + (c - '0');
    return v;
}

// A date that no known form reads, as its numbers stand: a four-digit year in
// front is year, month, day; otherwise the year is last.
std::vector<std::pair<DateOrder, Ymd>> plain_readings(const std::vector<Piece>& pieces) {
    // f holds exactly three pieces, as pieces_of() has seen to; the fixed indices below rely on
    // it.
    std::vector<const Piece*> f;
    for (const Piece& p : pieces)
        if (p.kind != Piece::Literal) f.push_back(&p);
    const auto num = [&](std::size_t k) { return number(*f[k]); };
    const auto digits = [&](std::size_t k) { return static_cast<qsizetype>(year_digits(*f[k])); };
    std::vector<std::pair<DateOrder, Ymd>> out;
    // The name fixes the month, which leaves one reading. A name in third place matches no branch
    // and gives none.
    if (f[0]->kind == Piece::MonthName) {
        out.push_back({DateOrder::MDY, {num(2), *month_of(f[0]->text), num(1), digits(2)}});
    } else if (f[1]->kind == Piece::MonthName) {
        if (digits(0) == 4)
            out.push_back({DateOrder::YMD, {num(0), *month_of(f[1]->text), num(2), 4}});
        else
            out.push_back({DateOrder::DMY, {num(2), *month_of(f[1]->text), num(0), digits(2)}});
    } else if (f[2]->kind == Piece::Number) {
        if (digits(0) == 4) {
            out.push_back({DateOrder::YMD, {num(0), num(1), num(2), 4}});
        } else {
            // Nothing in 04/01/27 says which number comes first, so both readings go out, 4
            // January and 1 April, and decide_form() has to choose.
            out.push_back({DateOrder::DMY, {num(2), num(1), num(0), digits(2)}});
            out.push_back({DateOrder::MDY, {num(2), num(0), num(1), digits(2)}});
        }
    }
    return out;
}

// "TT.MM.JJ", "TT MMM JJJJ", "JJ. MM. TT.": the form with the order's fields.
QString order_text(const std::vector<Piece>& pieces, DateOrder order) {
    static const std::map<DateOrder, std::array<char, 3>> kFields = {
        {DateOrder::DMY, {'d', 'm', 'y'}},
        {DateOrder::MDY, {'m', 'd', 'y'}},
        {DateOrder::YMD, {'y', 'm', 'd'}}};
    QString out;
    // Counts the fields alone, not the literals. With DMY, 04.01.27 becomes TT.MM.JJ and
    // 04.01.2027 becomes TT.MM.JJJJ, a J for each digit of the year.
    std::size_t field = 0;
    for (const Piece& p : pieces) {
        if (p.kind == Piece::Literal) {
            out += text_of(p.text);
            continue;
        }
        const char f = kFields.at(order)[field++];
        if (p.kind == Piece::MonthName)
            out += QStringLiteral("MMM");
        else if (f == 'd')
            out += QStringLiteral("TT");
        else if (f == 'm')
            out += QStringLiteral("MM");
        else
            out += QString(year_digits(p), u'J');
    }
    return out;
}

}  // namespace

RunDates::RunDates(const QLocale& here) : here_(order_of(here.dateFormat(QLocale::ShortFormat))) {}

// Each distinct text is stored once, with the count of its rows. sequence_ records the changes
// from one date to the next, which steps_cost() needs later.
std::optional<std::uint32_t> RunDates::saw(QByteArrayView text) {
    // Rows come day by day: the date of the row before is the likely one.
    if (!dates_.empty() && QByteArrayView(dates_[last_].text) == text) {
        ++dates_[last_].rows;
        // sequence_ needs no entry here: its last element is this same date, as last_ and
        // sequence_ move together.
        return last_;
    }
    const QByteArray key = text.toByteArray();
    const auto it = index_.constFind(key);
    std::uint32_t i = 0;
    if (it != index_.constEnd()) {
        i = *it;
    } else {
        // What cannot be a date is not kept: a file of such rows stays small.
        if (!pieces_of(text)) return std::nullopt;
        i = static_cast<std::uint32_t>(dates_.size());
        index_.insert(key, i);
        Date fresh;
        fresh.text = key;
        dates_.push_back(std::move(fresh));
    }
    ++dates_[i].rows;
    if (sequence_.empty() || sequence_.back() != i) sequence_.push_back(i);
    last_ = i;
    return i;
}

// To be called when the last row has been seen. readings collects the orders that give a real
// date, fitting also those whose form matched an impossible one.
void RunDates::decide() {
    forms_.clear();
    std::map<QByteArray, std::vector<std::uint32_t>> by_shape;
    for (std::uint32_t i = 0; i < dates_.size(); ++i) {
        Date& d = dates_[i];
        const auto pieces = pieces_of(d.text);
        if (!pieces) continue;
        const auto take = [&d](DateOrder order, const Ymd& ymd) {
            d.fitting |= bit(order);
            const auto day = day_of(ymd);
            const bool known = std::any_of(d.readings.begin(), d.readings.end(),
                                           [order](const Reading& r) { return r.order == order; });
            if (day && !known) d.readings.push_back({order, *day});
        };
        for (const Form& f : known_forms())
            if (const auto r = f.match(d.text)) take(f.order, *r);
        // A date that no known form reads (another program's, Windows' own
        // M/d/yyyy) is read as its numbers stand.
        if (d.readings.empty()) {
            // Texts that fit a form but gave no real date come here too. For 32.01.2027 both
            // readings fail as well, so readings stays empty and the date remains unread.
            for (const auto& [order, ymd] : plain_readings(*pieces)) take(order, ymd);
            d.plain = true;
        }
        by_shape[shape_of(*pieces)].push_back(i);
    }
    for (const auto& [shape, members] : by_shape) decide_form(members);
}

// Three cases follow from the orders common to all the readable dates: with none, the most rows
// win; a single one is taken; among several, the sequence of days decides, then the locale, then
// kPreferred.
void RunDates::decide_form(const std::vector<std::uint32_t>& members) {
    const auto reading = [this](std::uint32_t i, DateOrder o) -> std::optional<std::int64_t> {
        for (const Reading& r : dates_[i].readings)
            if (r.order == o) return r.day;
        return std::nullopt;
    };
    // Dates that no order reads are left out: they decide nothing.
    std::vector<std::uint32_t> read;
    // offered joins the orders of the dates, everywhere intersects them and so starts with all
    // bits set. If only DMY reads 13/01/27, while DMY and MDY read 04/01/27, DMY is left.
    std::uint8_t offered = 0, everywhere = 0xFF, fitting = 0;
    for (std::uint32_t i : members) {
        if (dates_[i].readings.empty()) continue;
        read.push_back(i);
        std::uint8_t mask = 0;
        for (const Reading& r : dates_[i].readings) mask |= bit(r.order);
        offered |= mask;
        everywhere &= mask;
        fitting |= dates_[i].fitting;
    }
    if (read.empty()) return;
    const auto pieces = *pieces_of(dates_[read.front()].text);
    // Rows of a known form outweigh any number of rows of none.
    const auto rows_read = [&](DateOrder o) {
        // Pairs compare by their first number before the second, so three rows of a known form
        // beat 500 plain ones: {3, 0} is greater than {0, 500}.
        std::int64_t known = 0, plain = 0;
        for (std::uint32_t i : read)
            if (reading(i, o)) (dates_[i].plain ? plain : known) += dates_[i].rows;
        return std::pair{known, plain};
    };

    RunDateForm form;
    DateOrder chosen = DateOrder::DMY;
    if (everywhere == 0) {
        // Dates that contradict each other: the order that reads the most rows.
        std::pair<std::int64_t, std::int64_t> best{-1, -1};
        for (DateOrder o : kPreferred)
            if ((offered & bit(o)) != 0 && rows_read(o) > best) chosen = o, best = rows_read(o);
        form.reason = QStringLiteral("die meisten Zeilen");
    } else if (std::popcount(everywhere) == 1) {
        // The place of the only bit set is the enum's value: everywhere = 2 gives 1, which is DMY.
        chosen = static_cast<DateOrder>(std::countr_zero(everywhere));
        const bool name = std::any_of(pieces.begin(), pieces.end(),
                                      [](const Piece& p) { return p.kind == Piece::MonthName; });
        const bool dm = chosen != DateOrder::YMD && (fitting & bit(DateOrder::DMY)) != 0 &&
                        (fitting & bit(DateOrder::MDY)) != 0;
        if (name)
            form.reason = QStringLiteral("Monat als Name");
        else if (fitting == bit(chosen))
            form.reason = chosen == DateOrder::YMD && year_digits(pieces.front()) == 4
                              ? QStringLiteral("Jahr vorn")
                              : QStringLiteral("durch die Form eindeutig");
        else
            form.reason = dm ? QStringLiteral("ein Wert über 12 ist der Tag")
                             : QStringLiteral("nur so gültige Daten");
    } else {
        // Each order compared here reads all the dates, so the one that makes the days follow each
        // other wins. For 04/01/27, 05/01/27, 06/01/27 DMY costs 0, while MDY goes from 1 April to
        // 1 May to 1 June and costs 29 + 30 = 59.
        std::int64_t least = -1;
        std::vector<DateOrder> tied;
        for (DateOrder o : kPreferred) {
            if ((everywhere & bit(o)) == 0) continue;
            const std::int64_t cost = steps_cost(read, o);
            if (least < 0 || cost < least) least = cost, tied.clear();
            if (cost == least) tied.push_back(o);
        }
        if (tied.size() == 1) {
            chosen = tied.front();
            form.reason = QStringLiteral("aus der Folge der Tage");
        } else {
            // A form with a single date that several orders read ends here, as it has no steps to
            // measure.
            const bool as_here = here_ && std::find(tied.begin(), tied.end(), *here_) != tied.end();
            chosen = as_here ? *here_ : tied.front();
            for (DateOrder o : tied)
                if (o != chosen) form.others << order_text(pieces, o);
            form.ambiguous = true;
            form.reason = QStringLiteral("mehrdeutig, auch %1 möglich")
                              .arg(form.others.join(QStringLiteral(" oder ")));
            if (as_here) form.reason += QStringLiteral("; wie auf diesem System");
        }
    }
    form.order = order_text(pieces, chosen);
    for (std::uint32_t i : read) {
        // This stays empty only where the dates contradicted each other; such a date keeps the
        // group's order in taken, for why_unread() to name.
        dates_[i].day = reading(i, chosen);
        if (dates_[i].day)
            form.rows += dates_[i].rows;
        else
            dates_[i].taken = form.order;
    }
    forms_.push_back(form);
}

std::int64_t RunDates::steps_cost(const std::vector<std::uint32_t>& members,
                                  DateOrder order) const {
    std::vector<char> in(dates_.size(), 0);
    for (std::uint32_t i : members) in[i] = 1;
    std::int64_t cost = 0;
    std::optional<std::int64_t> before;
    for (std::uint32_t i : sequence_) {
        if (!in[i]) continue;
        std::optional<std::int64_t> day;
        for (const Reading& r : dates_[i].readings)
            if (r.order == order) day = r.day;
        // A step of one day is free, a day back costs 2, and a pause of 730 days 400 instead of
        // 729, so that one long break does not outweigh many small steps. Both days are used
        // unchecked: the order must read every member, as the orders in everywhere do.
        if (before) cost += std::min<std::int64_t>(std::abs(*day - *before - 1), 400);
        before = day;
    }
    return cost;
}

// taken is set when the date had a reading, though not in the order chosen for its form; otherwise
// no order gave a real date.
QString RunDates::why_unread(std::uint32_t i) const {
    const Date& d = dates_[i];
    if (!d.taken.isEmpty())
        return QStringLiteral("Datum passt nicht zu %1 wie die übrigen: '%2'")
            .arg(d.taken, text_of(d.text));
    return QStringLiteral("Datum nicht lesbar: '%1'").arg(text_of(d.text));
}
