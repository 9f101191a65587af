/*
 * Records sensor readings while a test runs and draws either them or an opened past run as lines,
 * report marks and grey bands. tick() and add() feed the live series; redraw() reduces the series
 * that shown() gives to the plot's pixel width and sets axes, lines, marks and bands from that one
 * result. The series last drawn and its revision are remembered, so that ticks and show events
 * without news cost little. Saving lays out the same chart at a larger size, paints it with a
 * title and writes it as a PNG.
 */
#include "diag/ui/sensor_chart.h"

#include "diag/ui/page_style.h"
#include "files/file_errors.h"
#include "files/text_file.h"

#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLegendMarker>
#include <QLocale>
#include <QPainter>
#include <QSaveFile>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using diag_style::name;

namespace {

constexpr std::uint32_t kTicksPerMinute = 60 * kTicksPerSecond;
// A double, so that the divisions and lane centres below are not cut to whole numbers.
constexpr double kLanes = SensorSeries::kMarks;
// The mark axis puts lane m (rain first, on top) into the bottom share.
constexpr double kMarkAxisTop = kLanes / SensorChart::kLaneShare;
// The centre of a lane of height 1: lane 0 (rain) lies at 4.5, lane 4 at 0.5.
constexpr double lane_y(std::size_t m) {
    return kLanes - 0.5 - static_cast<double>(m);
}

// Labels on whole steps counted from 0, as many as fit.
void set_round_steps(QValueAxis* axis, double step) {
    // Ticks are multiples of the step, not divisions of the range: a window from 3.4 with step 1
    // is labelled 4, 5, 6, and the labels move along with the data.
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(step);
    axis->setLabelFormat(step < 1 ? QStringLiteral("%.1f") : QStringLiteral("%.0f"));
}

// Labels at 0, step, ... steps * step; below 0 the lanes, unlabelled.
void set_category_steps(QCategoryAxis* axis, double step, int steps) {
    // The old labels must go first: the axis takes a label only once and wants rising values.
    for (const QString& label : axis->categoriesLabels()) axis->remove(label);
    const double top = step * steps;
    // Solves lanes / (lanes + top) = kLaneShare. With a share of 0.2 and a top of 50, lanes is
    // 12.5, and 12.5 / 62.5 = 0.2.
    const double lanes = top * SensorChart::kLaneShare / (1 - SensorChart::kLaneShare);
    // The first category runs from -lanes to 0; labels stand on a category's end value, so its
    // label "0" sits on the zero line.
    axis->setStartValue(-lanes);
    axis->setRange(-lanes, top);
    // Without a decimal, a step of 0.5 would yield the same label twice, and the axis would drop
    // the second.
    const char* format = step < 1 ? "%.1f" : "%.0f";
    for (int i = 0; i <= steps; ++i) axis->append(QString::asprintf(format, i * step), i * step);
}

// Whole values without decimals, others with one and a German comma: 10 gives "10", 2.5 gives
// "2,5".
QString number(double value) {
    return QLocale(QLocale::German).toString(value, 'f', value == std::round(value) ? 0 : 1);
}

// A negative y means that the points keep their own; otherwise they all move to that height. Lane
// centres start at 0.5, so they cannot be mistaken for the sign to keep.
QList<QPointF> scaled(const QList<QPointF>& points, double seconds_per_unit, double y) {
    QList<QPointF> out;
    out.reserve(points.size());
    for (const QPointF& p : points) out.append({p.x() / seconds_per_unit, y < 0 ? p.y() : y});
    return out;
}

}  // namespace

// The order counts here: an axis and a series must both have been added to the chart before
// attachAxis can join them, and series added later are drawn on top.
SensorChart::SensorChart(QWidget* parent) : QWidget(parent) {
    name(this, QStringLiteral("SensorChart"), QStringLiteral("Verlauf der Sensordaten"));
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignRight);
    // Eleven entries beside a laptop's plot.
    QFont legend_font = chart->legend()->font();
    legend_font.setPointSizeF(legend_font.pointSizeF() * 0.85);
    chart->legend()->setFont(legend_font);
    // Lines as lines and marks in their own shape, so the legend tells them apart.
    chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    chart->setMargins(QMargins(2, 8, 2, 2));  // room for the top label
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);

    time_axis = new QValueAxis;
    time_axis->setLabelFormat(QStringLiteral("%.0f"));
    wind_axis = new QCategoryAxis;
    wind_axis->setTitleText(QStringLiteral("Wind [km/h]"));
    sun_axis = new QCategoryAxis;
    sun_axis->setTitleText(QStringLiteral("Sonne [klx]"));
    for (QCategoryAxis* axis : {wind_axis, sun_axis})
        axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // The grid is the left axis'; the right one's labels sit on the same lines.
    sun_axis->setGridLineVisible(false);
    // Qt cuts the right axis' numbers to "..." on a low chart; they are short.
    for (QAbstractAxis* axis :
         std::initializer_list<QAbstractAxis*>{time_axis, wind_axis, sun_axis})
        axis->setTruncateLabels(false);
    auto* mark_axis = new QValueAxis;
    // Lanes of height 1 fill the range from 0 to kLanes, which is kLaneShare of the whole axis.
    // The value axes keep the same share free below 0, so marks never lie over the lines.
    mark_axis->setRange(0, kMarkAxisTop);
    mark_axis->setVisible(false);
    auto* band_axis = new QValueAxis;
    // Fixed at 0 to 1, so a band reaches over the full height whatever the value axes show.
    band_axis->setRange(0, 1);
    band_axis->setVisible(false);
    chart->addAxis(time_axis, Qt::AlignBottom);
    chart->addAxis(wind_axis, Qt::AlignLeft);
    chart->addAxis(sun_axis, Qt::AlignRight);
    chart->addAxis(mark_axis, Qt::AlignRight);
    chart->addAxis(band_axis, Qt::AlignRight);

    // First, so that it lies under every line and mark.
    band_edge_ = new QLineSeries(this);  // the area does not own its edge
    bands = new QAreaSeries(band_edge_);
    bands->setName(QStringLiteral("Lücke/Ausfall"));
    bands->setColor(QColor(150, 150, 150, 90));
    bands->setBorderColor(QColor(150, 150, 150, 90));
    chart->addSeries(bands);
    bands->attachAxis(time_axis);
    bands->attachAxis(band_axis);

    const QString line_names[SensorSeries::kLines] = {
        // Short names, so the legend shows them whole; the units are on the axes.
        QStringLiteral("Wind"), QStringLiteral("Sonne N"), QStringLiteral("Sonne O"),
        QStringLiteral("Sonne S"), QStringLiteral("Sonne W")};
    const QColor line_colours[SensorSeries::kLines] = {Qt::black, QColor(0, 90, 200),
                                                       QColor(230, 140, 0), QColor(210, 30, 30),
                                                       QColor(0, 150, 60)};
    for (std::size_t l = 0; l < SensorSeries::kLines; ++l) {
        lines[l] = new QLineSeries;
        lines[l]->setName(line_names[l]);
        lines[l]->setPen(QPen(line_colours[l], l == 0 ? 2.0 : 1.5));
        chart->addSeries(lines[l]);
        lines[l]->attachAxis(time_axis);
        lines[l]->attachAxis(l == 0 ? wind_axis : sun_axis);
    }
    const QString mark_names[SensorSeries::kMarks] = {
        QStringLiteral("Regen"), QStringLiteral("Service N"), QStringLiteral("Service O"),
        QStringLiteral("Service S"), QStringLiteral("Service W")};
    const QColor mark_colours[SensorSeries::kMarks] = {QColor(60, 60, 255), QColor(0, 90, 200),
                                                       QColor(230, 140, 0), QColor(210, 30, 30),
                                                       QColor(0, 150, 60)};
    for (std::size_t m = 0; m < SensorSeries::kMarks; ++m) {
        marks[m] = new QScatterSeries;
        marks[m]->setName(mark_names[m]);
        // Service marks are triangles outlined in black, each on its lane.
        marks[m]->setMarkerShape(m == 0 ? QScatterSeries::MarkerShapeCircle
                                        : QScatterSeries::MarkerShapeTriangle);
        marks[m]->setMarkerSize(m == 0 ? 6 : 9);
        marks[m]->setColor(mark_colours[m]);
        marks[m]->setBorderColor(m == 0 ? mark_colours[m] : QColor(Qt::black));
        chart->addSeries(marks[m]);
        marks[m]->attachAxis(time_axis);
        marks[m]->attachAxis(mark_axis);
    }

    view = new QChartView(chart);
    name(view, QStringLiteral("SensorChartView"), QStringLiteral("Verlauf der Sensordaten"));
    view->setRenderHint(QPainter::Antialiasing, false);
    // A plot of 200 px and the legend's eleven entries whole: on top of it the
    // margins, the time axis's labels and title, and the ticks' room.
    const int around = chart->margins().top() + chart->margins().bottom() +
                       QFontMetrics(time_axis->labelsFont()).height() +
                       QFontMetrics(time_axis->titleFont()).height() + 8;
    // The frame counts on both sides. The height is never less than 254, however small the fonts
    // are.
    view->setMinimumSize(300, std::max(254, 200 + around + 2 * view->frameWidth()));

    ChartAll = new QCheckBox(QStringLiteral("Ganzer Lauf"));
    name(ChartAll, QStringLiteral("ChartAll"), QStringLiteral("Ganzer Lauf"));
    ChartAll->setToolTip(QStringLiteral("Den ganzen Lauf zeigen statt der letzten 10 Minuten"));
    SaveChart = new QPushButton(QStringLiteral("Diagramm speichern"));
    name(SaveChart, QStringLiteral("SaveChart"), QStringLiteral("Diagramm speichern"));

    open_run = new QPushButton(QStringLiteral("Lauf öffnen…"));
    name(open_run, QStringLiteral("OpenRun"), QStringLiteral("Lauf öffnen…"));
    open_run->setToolTip(
        QStringLiteral("Zeigt einen vergangenen Lauf aus seiner CSV-Datei: Diagramm und Zahlen"));

    // The controls beside the chart, the height all for the plot and its legend.
    auto* controls = new QVBoxLayout;
    controls->addWidget(ChartAll);
    controls->addWidget(open_run);
    controls->addWidget(SaveChart);
    controls->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view, 1);
    layout->addLayout(controls);

    connect(ChartAll, &QCheckBox::toggled, this, [this] { redraw(); });
    connect(SaveChart, &QPushButton::clicked, this, &SensorChart::save_requested);
    connect(open_run, &QPushButton::clicked, this, &SensorChart::open_requested);
    // Gives the axes their ranges and labels before the first reading arrives.
    redraw();
}

// The live time advances even while an opened run is shown or the widget is hidden; only the
// drawing is skipped then.
void SensorChart::tick() {
    if (!recording_) return;
    series_.tick();
    // Draws only if the live series is shown, no redraw is pending, there is news or an open band
    // is growing, the widget is visible and enough time has passed. drawn_at_ belongs to the
    // series drawn last; show_live redraws at once, so it is live time again before it is compared
    // here.
    if (opened_ || redraw_queued_ ||
        (drawn_revision_ == series_.revision() && !series_.open_band()) || !isVisible() ||
        series_.now() - drawn_at_ < redraw_every_)
        return;
    // Set before posting, so that further ticks before the event loop gets round to it do not
    // queue a second redraw. The drawing itself runs after the caller of tick() has returned.
    redraw_queued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            redraw_queued_ = false;
            redraw();
        },
        Qt::QueuedConnection);
}

// Readings that arrive while nothing is recorded are dropped, as the series' time stands still
// then.
void SensorChart::add(const T_tele_get_sensorstatus& record) {
    if (recording_) series_.add(record);
}

// Redraws at once: the time is back at 0, and drawn_at_ must not stay ahead of it, or the unsigned
// difference in tick() would wrap.
void SensorChart::clear() {
    series_.clear();
    redraw();
}

void SensorChart::show_opened(SensorSeries run, const QString& file, const QString& started) {
    // Only the first opened run saves the user's choice. A second one opened on top would find the
    // box already forced on and save that instead.
    if (!opened_) live_all_ = ChartAll->isChecked();
    opened_ = std::make_unique<SensorSeries>(std::move(run));
    opened_file_ = file;
    opened_started_ = started;
    // Keeps setChecked from triggering a redraw of its own through toggled; the one below is
    // enough.
    const QSignalBlocker quiet(ChartAll);
    ChartAll->setChecked(true);
    redraw();
}

void SensorChart::show_live() {
    // Without an opened run there is no saved choice to restore, so the check box must be left
    // alone.
    if (!opened_) return;
    opened_.reset();
    opened_file_.clear();
    opened_started_.clear();
    const QSignalBlocker quiet(ChartAll);
    ChartAll->setChecked(live_all_);
    redraw();
}

void SensorChart::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // tick() does not redraw a hidden chart, so what changed meanwhile is caught up on here.
    if (drawn_series_ != &shown() || drawn_revision_ != shown().revision()) redraw();
}

// Ticks, seconds and axis units meet here: from and to are ticks, the drawn points are in seconds,
// and the axis is in minutes or hours.
void SensorChart::redraw() {
    const SensorSeries& series = shown();
    const std::uint32_t now = series.now();
    std::uint32_t from = 0;
    // A run shorter than the recent window is drawn from 0 into a window of full width, so the
    // lines grow to the right and the range is never empty.
    std::uint32_t to = std::max(now, kRecentTicks);
    // With a window of 12000 ticks (10 minutes) and now at 15000, ticks 3000 to 15000 are shown.
    if (!ChartAll->isChecked() && now > kRecentTicks) {
        from = now - kRecentTicks;
        to = now;
    }
    // The plot area can be tiny or empty before the first layout; the minimum of 200 also keeps
    // the division below away from zero. The buckets set the pace too: 24 hours are 1728000 ticks,
    // and over 1000 buckets that is a redraw every 1728 ticks, about 86 s.
    const int buckets = std::max(200, static_cast<int>(view->chart()->plotArea().width()));
    const SensorSeries::Drawn drawn = series.draw(from, to, buckets);
    // A redraw sooner than one bucket's time would move nothing.
    redraw_every_ =
        std::max<std::uint32_t>(kTicksPerSecond, (to - from) / static_cast<std::uint32_t>(buckets));
    drawn_at_ = now;

    // Minutes for up to two hours, hours beyond.
    const bool hours = to - from > 2 * 60 * kTicksPerMinute;
    const double unit = hours ? 3600.0 : 60.0;
    time_axis->setTitleText(hours ? QStringLiteral("Laufzeit [h]")
                                  : QStringLiteral("Laufzeit [min]"));
    // For from and to, which are in ticks. The points are already in seconds and are divided by
    // unit alone.
    const double ticks_per_unit = unit * kTicksPerSecond;
    time_axis->setRange(from / ticks_per_unit, to / ticks_per_unit);
    set_round_steps(time_axis, nice_step((to - from) / ticks_per_unit, 10));
    // Both value axes in the same number of steps: one grid for both.
    const AxisScale wind = value_scale(drawn.max_wind);
    const AxisScale sun = value_scale(drawn.max_sun);
    // The axis that needs more steps decides. Wind to 50 by 10 takes 5 steps, sun to 80 by 20
    // takes 4, so both get 5 and the sun axis ends at 100. Rounded, since the quotient may fall
    // just short of a whole number.
    const int steps =
        static_cast<int>(std::lround(std::max(wind.top / wind.step, sun.top / sun.step)));
    set_category_steps(wind_axis, wind.step, steps);
    set_category_steps(sun_axis, sun.step, steps);
    // Kept for shown_span(), so that it names the range on the chart and not the time that has
    // passed since.
    shown_from_ = from;
    shown_to_ = to;
    shown_in_hours_ = hours;
    for (std::size_t l = 0; l < SensorSeries::kLines; ++l)
        show_line(l, scaled(drawn.lines[l], unit, -1), drawn.breaks[l]);
    for (std::size_t m = 0; m < SensorSeries::kMarks; ++m)
        marks[m]->replace(scaled(drawn.marks[m], unit, lane_y(m)));
    show_bands(drawn.bands, unit);
    // Both are needed: two series can have the same revision.
    drawn_revision_ = series.revision();
    drawn_series_ = &series;
}

// One area over the whole height per band: the edge steps up at each band's
// start and down at its end.
void SensorChart::show_bands(const QList<QPair<double, double>>& spans, double seconds_per_unit) {
    QList<QPointF> edge;
    for (const auto& [from, to] : spans) {
        const double a = from / seconds_per_unit;
        const double b = to / seconds_per_unit;
        // Bands from 1 to 2 and 5 to 6 give an edge that returns to 0 at 2 and stays there until
        // 5, so nothing is filled between them.
        edge << QPointF(a, 0) << QPointF(a, 1) << QPointF(b, 1) << QPointF(b, 0);
    }
    band_edge_->replace(edge);
}

// One series per piece of the line; the pieces after the first share its
// pen and have no legend entry of their own.
void SensorChart::show_line(std::size_t line, const QList<QPointF>& points,
                            const QList<qsizetype>& breaks) {
    // Extra pieces are kept and reused, not deleted: a line with n breaks needs n of them, and the
    // number only grows.
    std::vector<QLineSeries*>& more = more_pieces_[line];
    while (more.size() < static_cast<std::size_t>(breaks.size())) {
        auto* piece = new QLineSeries;
        piece->setPen(lines[line]->pen());
        QChart* chart = view->chart();
        chart->addSeries(piece);
        piece->attachAxis(time_axis);
        piece->attachAxis(line == 0 ? wind_axis : sun_axis);
        // The legend has a marker for the piece only once the chart holds the series, so this
        // follows addSeries.
        for (QLegendMarker* marker : chart->legend()->markers(piece)) marker->setVisible(false);
        more.push_back(piece);
    }
    qsizetype start = 0;
    // Ten points with breaks at 4 and 7 give the pieces 0 to 3, 4 to 6 and 7 to 9. For pieces left
    // over from an earlier draw, start has already reached the end, so they are emptied and vanish
    // from the plot.
    for (std::size_t p = 0; p <= more.size(); ++p) {
        const qsizetype end = p < static_cast<std::size_t>(breaks.size())
                                  ? breaks[static_cast<qsizetype>(p)]
                                  : points.size();
        QLineSeries* piece = p == 0 ? lines[line] : more[p - 1];
        piece->replace(start < end ? points.mid(start, end - start) : QList<QPointF>());
        start = std::max(start, end);
    }
}

// Read back from the chart's series, so it tells what is on screen. Empty pieces are left out; the
// rest come in order of time.
QList<QList<QPointF>> SensorChart::drawn_pieces(std::size_t line) const {
    QList<QList<QPointF>> pieces;
    if (!lines[line]->points().isEmpty()) pieces.append(lines[line]->points());
    for (const QLineSeries* piece : more_pieces_[line])
        if (!piece->points().isEmpty()) pieces.append(piece->points());
    return pieces;
}

// Ticks 3000 to 15000 in minutes give "Laufzeit 2,5 bis 12,5 min".
QString SensorChart::shown_span() const {
    const double unit = (shown_in_hours_ ? 3600.0 : 60.0) * kTicksPerSecond;
    return QStringLiteral("Laufzeit %1 bis %2 %3")
        .arg(number(shown_from_ / unit), number(shown_to_ / unit),
             shown_in_hours_ ? QStringLiteral("h") : QStringLiteral("min"));
}

// Drawn anew at the saved size, not scaled up from the screen's pixels.
QImage SensorChart::titled_image(const QString& title) const {
    QFont font = this->font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int band = metrics.height() + 8;
    // At least kSavedSize in either direction, but never smaller than on screen with the title
    // band added.
    const QSize size = QSize(view->width(), view->height() + band).expandedTo(kSavedSize);
    QChart* chart = view->chart();
    const QSizeF shown = chart->size();
    const QSizeF drawn(size.width(), size.height() - band);
    // The live chart itself is resized for the picture, so its old size is kept and must be
    // restored before returning.
    chart->resize(drawn);
    // Lays the chart out now; otherwise that would wait for the event loop, and the picture would
    // show the old arrangement.
    if (QGraphicsLayout* layout = chart->layout()) layout->activate();
    QImage image(size, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and the title band is not covered by the chart.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(4, 0, size.width() - 8, band), Qt::AlignCenter,
                     metrics.elidedText(title, Qt::ElideMiddle, size.width() - 8));
    // Source and target have the same size, so text and lines are not stretched.
    chart->scene()->render(&painter, QRectF(QPointF(0, band), drawn),
                           QRectF(chart->scenePos(), drawn));
    painter.end();
    chart->resize(shown);
    if (QGraphicsLayout* layout = chart->layout()) layout->activate();
    return image;
}

bool SensorChart::write_png(const QImage& image, QIODevice& device) {
    return image.save(&device, "PNG");
}

// Written beside the target and renamed when whole: a full disk leaves
// neither a cut-off picture nor a damaged old one.
bool SensorChart::save_png(const QString& path, const QString& title,
                           const ImageWriter& write) const {
    // A path refused here counts as a failed save like the others: the caller sees false, not an
    // exception.
    try {
        refuse_all_but_a_file(path);
    } catch (const EInOutError&) {
        return false;
    }
    const QImage image = titled_image(title);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (!write(image, file)) {
        // Marks the save as abandoned: the temporary file is dropped and an existing picture at
        // the path stays as it was.
        file.cancelWriting();
        return false;
    }
    // The rename happens here, and write errors held back until now also make it return false.
    return file.commit();
}
