/*
 * Keeps sensor readings in the order of their ticks, together with the outages, and turns a time
 * window of them into lines, marks and bands for a chart. add() stamps each reading with now_ and
 * drops the oldest at capacity. draw() finds the window by binary search, which depends on that
 * tick order, then collects maxima, marks and bands from all readings in it; only the lines are
 * thinned, through buckets, when there are many. The functions at the end choose axis steps and
 * build the chart's title and file name.
 */
#include "diag/sensor_series.h"

#include "diag/sensor_status.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

int line_value(const SensorReading& r, std::size_t line) {
    return line == 0 ? r.wind : r.sun[line - 1];
}

QPointF point(const SensorReading& r, int value) {
    return {static_cast<double>(r.tick) / kTicksPerSecond, static_cast<double>(value)};
}

// Each line starts a new piece at its next point.
void break_lines(SensorSeries::Drawn& out) {
    // The break is the index the next point will get: with 12 points so far it is 12. It must
    // therefore be noted before that point is appended.
    for (std::size_t l = 0; l < SensorSeries::kLines; ++l)
        out.breaks[l].append(out.lines[l].size());
}

// Least and greatest value of each line in one bucket, in the order of time.
struct Bucket {
    // These point into the series' own readings, so the deque must not change while a bucket is in
    // use.
    std::array<const SensorReading*, SensorSeries::kLines> low{}, high{};
    bool empty = true;
    bool starts_piece = false;  // the first bucket after a gap

    void take(const SensorReading& r) {
        for (std::size_t l = 0; l < SensorSeries::kLines; ++l) {
            // The pointers are null until the first reading, hence the test of empty first. The
            // strict comparison keeps the earliest reading among equal ones.
            if (empty || line_value(r, l) < line_value(*low[l], l)) low[l] = &r;
            if (empty || line_value(r, l) > line_value(*high[l], l)) high[l] = &r;
        }
        empty = false;
    }
    void flush(SensorSeries::Drawn& out) {
        if (empty) return;
        if (starts_piece) break_lines(out);
        for (std::size_t l = 0; l < SensorSeries::kLines; ++l) {
            // Both extremes are drawn in the order they happened, so a short peak survives the
            // thinning: 5, 9, 3 gives the points 9 and 3. If one reading is both least and
            // greatest, as on a flat line, it gives a single point.
            const bool low_first = low[l]->tick <= high[l]->tick;
            const SensorReading* first = low_first ? low[l] : high[l];
            const SensorReading* second = low_first ? high[l] : low[l];
            out.lines[l].append(point(*first, line_value(*first, l)));
            if (second != first) out.lines[l].append(point(*second, line_value(*second, l)));
        }
        *this = Bucket{};
    }
};

using Readings = std::deque<SensorReading>;
using Bands = QList<QPair<double, double>>;

double seconds(std::uint64_t tick) {
    return static_cast<double>(tick) / kTicksPerSecond;
}

// The readings between two times, and where the lines break.
struct Shown {
    Readings::const_iterator lo, hi;
    std::uint64_t from_tick, to_tick;
    bool spaced;        // an interval is set, so a long step is a gap
    std::uint64_t gap;  // ticks

    Shown(const Readings& readings, std::uint32_t from, std::uint32_t to, std::uint32_t interval)
        : from_tick(from),
          to_tick(to),
          spaced(interval != 0),
          gap(std::uint64_t{SensorSeries::kGapIntervals} * interval) {
        // Both ends belong to the window: lo is the first reading at or after from, hi the first
        // one after to. The bounds are only right while the readings are in tick order.
        const auto by_tick = [](const SensorReading& r, std::uint32_t t) { return r.tick < t; };
        lo = std::lower_bound(readings.begin(), readings.end(), from, by_tick);
        hi = std::upper_bound(lo, readings.end(), to,
                              [](std::uint32_t t, const SensorReading& r) { return t < r.tick; });
    }

    // A reading that follows the one before by more than a few intervals
    // starts a new piece of every line: the outage is not bridged.
    bool after_gap(const Readings::const_iterator& it) const {
        // The first shown reading never starts a piece, and testing it != lo also keeps std::prev
        // from stepping before the start. A step exactly as long as gap is still joined.
        return spaced && it != lo && std::uint64_t{it->tick} - std::prev(it)->tick > gap;
    }

    // The part of a span that is shown.
    void add_span(Bands& spans, std::uint64_t a, std::uint64_t b) const {
        // For a window of 100 to 200, a span of 50 to 120 becomes 100 to 120. One that ends before
        // 100 has its start moved past its end and is dropped, as is an empty one.
        a = std::max(a, from_tick);
        b = std::min(b, to_tick);
        if (a < b) spans.append({seconds(a), seconds(b)});
    }
};

void take_maxima(const Shown& s, SensorSeries::Drawn& out) {
    for (auto it = s.lo; it != s.hi; ++it) {
        out.max_wind = std::max<int>(out.max_wind, it->wind);
        out.max_sun = std::max<int>(out.max_sun, *std::max_element(it->sun.begin(), it->sun.end()));
    }
}

void add_marks(const Shown& s, SensorSeries::Drawn& out) {
    for (auto it = s.lo; it != s.hi; ++it) {
        for (std::size_t m = 0; m < SensorSeries::kMarks; ++m) {
            // A mark stands where a report bit turns on: 0, 1, 1, 0, 1 gives marks at the second
            // and fifth reading. At the window's start and after a gap the earlier state counts as
            // off, so a bit already on is marked there.
            const bool on = (it->report & SENSOR_REPORT_BITS[m]) != 0;
            const bool was = it != s.lo && !s.after_gap(it) &&
                             (std::prev(it)->report & SENSOR_REPORT_BITS[m]) != 0;
            if (on && !was) out.marks[m].append(point(*it, 0));
        }
    }
}

// The gaps between readings, and after the last up to now.
Bands gap_spans(const Shown& s, std::uint32_t now) {
    // Without an interval no step counts as long, so this stays empty and the bands come from the
    // outages alone.
    Bands spans;
    for (auto it = s.lo; it != s.hi; ++it)
        if (s.after_gap(it)) s.add_span(spans, std::prev(it)->tick, it->tick);
    if (s.spaced && s.lo != s.hi && std::uint64_t{now} - std::prev(s.hi)->tick > s.gap)
        s.add_span(spans, std::prev(s.hi)->tick, now);
    return spans;
}

// In order, merged where they touch.
Bands merged(Bands spans) {
    // Once sorted by start, a span can only touch the last band. The larger end is kept, as a span
    // may lie inside the one before: (1, 5), (3, 4), (5, 8) merge into (1, 8).
    std::sort(spans.begin(), spans.end());
    Bands bands;
    for (const auto& s : spans) {
        if (!bands.isEmpty() && s.first <= bands.back().second)
            bands.back().second = std::max(bands.back().second, s.second);
        else
            bands.append(s);
    }
    return bands;
}

void draw_every_reading(const Shown& s, SensorSeries::Drawn& out) {
    for (auto it = s.lo; it != s.hi; ++it) {
        if (s.after_gap(it)) break_lines(out);
        for (std::size_t l = 0; l < SensorSeries::kLines; ++l)
            out.lines[l].append(point(*it, line_value(*it, l)));
    }
}

void draw_buckets(const Shown& s, int buckets, SensorSeries::Drawn& out) {
    // The + 1 counts the last tick in. For ticks 0 to 99 and 10 buckets, tick 99 falls into 990 /
    // 100 = 9; without it, it would land in an eleventh bucket. The product is formed in 64 bits.
    const std::uint64_t span = s.to_tick - s.from_tick + 1;
    Bucket bucket;
    std::uint64_t current = 0;
    for (auto it = s.lo; it != s.hi; ++it) {
        const std::uint64_t b = (std::uint64_t{it->tick} - s.from_tick) * buckets / span;
        const bool gap_before = s.after_gap(it);
        // A gap ends the bucket even when the number stays the same, so no bucket mixes readings
        // from both sides of it. Flushing the still empty first bucket does nothing.
        if (b != current || gap_before) {
            bucket.flush(out);
            current = b;
        }
        // Set after the flush, which resets the bucket, and kept for the bucket's later readings.
        bucket.starts_piece = bucket.starts_piece || gap_before;
        bucket.take(*it);
    }
    // The last bucket has no successor to flush it.
    bucket.flush(out);
}

}  // namespace

void SensorSeries::add(const T_tele_get_sensorstatus& record) {
    const auto& d = record.Data;
    SensorReading r;
    r.wind = d[1];
    for (std::size_t f = 0; f < 4; ++f) r.sun[f] = d[2 + f];
    r.report = d[6];
    add(r);
}

void SensorSeries::add(const SensorReading& reading) {
    // The tick passed in is ignored and replaced by now_, which keeps the readings in order.
    SensorReading r = reading;
    r.tick = now_;
    if (readings_.size() >= capacity_) readings_.pop_front();
    readings_.push_back(r);
    ++revision_;
}

void SensorSeries::clear() {
    std::deque<SensorReading>().swap(readings_);  // gives the memory back
    // Read before the list is emptied: an outage still lasting goes on in the cleared series from
    // tick 0.
    const bool out = !outages_.empty() && !outages_.back().to;
    outages_.clear();
    now_ = 0;
    interval_ = 0;
    if (out) outages_.push_back({0, std::nullopt});
    ++revision_;
}

// Tells whether a band is still growing with now_: an outage without an end, or a last reading
// older than the gap limit.
bool SensorSeries::open_band() const {
    if (!outages_.empty() && !outages_.back().to) return true;
    return interval_ != 0 && !readings_.empty() &&
           std::uint64_t{now_} - readings_.back().tick > std::uint64_t{kGapIntervals} * interval_;
}

void SensorSeries::set_outage(bool out) {
    // Repeating the present state changes nothing, so only the newest outage can lack an end. That
    // newest one is also kept when old outages are dropped.
    const bool lasting = !outages_.empty() && !outages_.back().to;
    if (out == lasting) return;
    if (out)
        outages_.push_back({now_, std::nullopt});
    else
        outages_.back().to = now_;
    // Before the oldest reading kept it is shown nowhere.
    while (outages_.size() > 1 && outages_.front().to && !readings_.empty() &&
           *outages_.front().to < readings_.front().tick)
        outages_.pop_front();
    ++revision_;
}

SensorSeries::Drawn SensorSeries::draw(std::uint32_t from_tick, std::uint32_t to_tick,
                                       int buckets) const {
    Drawn out;
    if (to_tick < from_tick) return out;
    const Shown shown(readings_, from_tick, to_tick, interval_);
    take_maxima(shown, out);
    add_marks(shown, out);
    // Bands: the gaps between readings and the outages.
    Bands spans = gap_spans(shown, now_);
    // An outage without an end is drawn up to now_.
    for (const Span& o : outages_) shown.add_span(spans, o.from, o.to.value_or(now_));
    out.bands = merged(std::move(spans));
    buckets = std::max(buckets, 1);
    // A bucket gives at most two points per line, so up to twice as many readings as buckets are
    // drawn as they are: 600 for 300 buckets.
    if (shown.hi - shown.lo <= 2 * static_cast<std::ptrdiff_t>(buckets))
        draw_every_reading(shown, out);
    else
        draw_buckets(shown, buckets, out);
    return out;
}

double nice_step(double span, int max_steps) {
    // Written as a negation so that NaN is caught too.
    if (!(span > 0) || max_steps < 1) return 1.0;
    const double raw = span / max_steps;
    // The power of ten at or below raw; the step is the first of 1, 2, 5 or 10 times it that
    // reaches raw. 100 over 8 steps gives 12.5, so 20. The small tolerance keeps a rounding error
    // from pushing an exact match to the next step.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0})
        if (m * magnitude >= raw * (1 - 1e-9)) return m * magnitude;
    return 10.0 * magnitude;
}

// The top is a whole number of steps and at least 10: 255 gives steps of 50 up to 300, while 3
// gives steps of 2 up to 10.
AxisScale value_scale(int largest) {
    const double step = nice_step(std::max(largest, 10), 8);
    return {std::max(10.0, std::ceil(largest / step) * step), step};
}

QString chart_file_name(const QString& csv_file, const QString& date) {
    const QString base =
        csv_file.isEmpty() ? QStringLiteral("Diagramm") : QFileInfo(csv_file).completeBaseName();
    QString name = base + u'_' + date + QStringLiteral(".png");
    // Runs over the whole name, so separators in the date and spaces are replaced as well.
    // completeBaseName() dropped only the last suffix, so a.b.csv keeps a.b.
    for (QChar& c : name)
        if (QStringLiteral("/\\:*?\"<>| ").contains(c)) c = u'-';
    return name;
}

QString chart_title(const QString& csv_file, const QString& started, const QString& span) {
    const QString source = csv_file.isEmpty()
                               ? QStringLiteral("ohne Dauertest")
                               : QStringLiteral("aus ") + QFileInfo(csv_file).fileName();
    const QString start = started.isEmpty() ? QString() : QStringLiteral(", Start ") + started;
    // One arg() call fills all three places in a single pass, so a "%2" within a file name is not
    // taken for a placeholder.
    return QStringLiteral("Sensordaten %1%2, gezeigt: %3").arg(source, start, span);
}
