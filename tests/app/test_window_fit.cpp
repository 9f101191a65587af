// The window on a 1366x768 laptop screen (this binary's offscreen screen), run
// once for each look of tests/app/CMakeLists.txt: the scale (QT_SCALE_FACTOR),
// the font's dots per inch (QT_FONT_DPI) and the style (QT_STYLE_OVERRIDE). It
// opens inside the screen, and no page scrolls sideways. Up to 125 % every
// button and check box is in sight, the configuration page shows its 13 rows
// and the chart its plot and legend; beyond, everything is reached by
// scrolling down, with the buttons of the column and of the configuration page
// in sight.

#include "app/settings.h"
#include "config/ui/konfig_page.h"
#include "diag/ui/sensor_chart.h"
#include "form_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChart>
#include <QGuiApplication>
#include <QLabel>
#include <QLegend>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>

namespace {

// How much larger than at 100 % and 96 dpi the window is drawn.
qreal enlargement() {
    return QGuiApplication::primaryScreen()->devicePixelRatio();
}

// Up to 125 % the window shows a page at once; beyond, it scrolls down.
bool roomy() {
    return enlargement() < 1.25 + 1e-6;
}

class LaptopTest : public FormTest {
  protected:
    void SetUp() override {
        const QSize screen = QGuiApplication::primaryScreen()->size() * enlargement();
        ASSERT_NEAR(screen.width(), 1366, 2);
        ASSERT_NEAR(screen.height(), 768, 2);
        RecordProperty("look", look().toStdString());
        start();
        peer(form).main_timer()->stop();  // no ticks: the connection column stays as it is
        form->show();
        QCoreApplication::processEvents();
    }
    static QString look() {
        return QStringLiteral("%1 %, %2 dpi, %3")
            .arg(qRound(enlargement() * 100))
            .arg(QGuiApplication::primaryScreen()->logicalDotsPerInch())
            .arg(QApplication::style()->name());
    }
    QTabWidget* pages() const { return peer(form).pages(); }
    // With ZK3_LAPTOP_PICTURES naming a folder: the page as shown, for a look at it
    // (page<N>_<scale>_<dpi>_<style>.png).
    void save_picture(int index) const {
        const QString folder = qEnvironmentVariable("ZK3_LAPTOP_PICTURES");
        if (folder.isEmpty()) return;
        const QString file = QStringLiteral("%1/page%2_%3_%4_%5.png")
                                 .arg(folder)
                                 .arg(index + 1)
                                 .arg(qRound(enlargement() * 100))
                                 .arg(QGuiApplication::primaryScreen()->logicalDotsPerInch())
                                 .arg(QApplication::style()->name());
        EXPECT_TRUE(form->grab().save(file)) << file.toStdString();
    }
    void show_page(int index) {
        pages()->setCurrentIndex(index);
        QCoreApplication::processEvents();
    }
    QScrollArea* window_scroll() const {
        return form->findChild<QScrollArea*>(QStringLiteral("ScrollBox"));
    }
    // The scroll area of the page around w, if w scrolls with its page.
    QScrollArea* page_scroll(QWidget* w) const {
        for (QWidget* p = w->parentWidget(); p && p != form.get(); p = p->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(p);
                scroll && scroll->objectName() != QStringLiteral("ScrollBox"))
                return scroll;
        return nullptr;
    }
    // The whole of w lies in the window and, if it scrolls with its page,
    // in the page's view.
    bool in_sight(QWidget* w) const {
        const QRect in_window(w->mapTo(form.get(), QPoint(0, 0)), w->size());
        if (!form->rect().contains(in_window)) return false;
        QScrollArea* scroll = page_scroll(w);
        if (!scroll) return true;
        const QRect in_view(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
        return scroll->viewport()->rect().contains(in_view);
    }
    // The buttons and check boxes the page shows, with those of the frame.
    std::vector<QAbstractButton*> shown_buttons() const {
        std::vector<QAbstractButton*> shown;
        for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
            if (b->isVisibleTo(form.get()) && !b->objectName().isEmpty()) shown.push_back(b);
        return shown;
    }
    // Labels, buttons and check boxes whose text does not fit their width.
    QStringList cut_texts() const {
        QStringList cut;
        for (QLabel* l : form->findChildren<QLabel*>()) {
            if (!l->isVisibleTo(form.get()) || l->text().isEmpty() || l->wordWrap()) continue;
            if (l->fontMetrics().horizontalAdvance(l->text()) > l->contentsRect().width())
                cut << l->objectName() + u'=' + l->text();
        }
        for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
            if (!b->isVisibleTo(form.get()) || b->text().isEmpty()) continue;
            if (b->width() < b->sizeHint().width()) cut << b->objectName() + u'=' + b->text();
        }
        return cut;
    }
    // The scroll areas inside the page that scroll sideways.
    QStringList sideways() const {
        QStringList scrolling;
        for (QScrollArea* s : form->findChildren<QScrollArea*>())
            if (s->isVisibleTo(form.get()) && s->horizontalScrollBar()->maximum() > 0)
                scrolling << s->objectName();
        return scrolling;
    }
};

// Too small for the built 1098x932: the whole free area, width included.
TEST_F(LaptopTest, TheWindowFillsTheScreenItDoesNotFitWidthIncluded) {
    SCOPED_TRACE(look().toStdString());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(form->frameGeometry())) << form->frameGeometry();
    EXPECT_GE(form->frameGeometry().width(), screen.width() - 8) << form->frameGeometry();
    EXPECT_GE(form->frameGeometry().height(), screen.height() - 40) << "not needlessly small";
}

TEST_F(LaptopTest, NoPageScrollsSideways) {
    SCOPED_TRACE(look().toStdString());
    for (int index = 0; index < pages()->count(); ++index) {
        SCOPED_TRACE(pages()->tabText(index).toStdString());
        show_page(index);
        EXPECT_EQ(sideways(), QStringList());
    }
}

// At 100 % the pages leave the log strip its six lines; where a page would
// not fit beside them, the strip starts lower, with what the pages leave,
// down to its least.
TEST_F(LaptopTest, TheLogStripTakesWhatThePagesLeave) {
    SCOPED_TRACE(look().toStdString());
    QWidget* strip = peer(form).log_splitter()->widget(0);
    if (enlargement() < 1.1) {
        for (const char* name : {"MemoSenden", "MemoEmpfang"}) {
            SCOPED_TRACE(name);
            auto* pane = form->findChild<QAbstractScrollArea*>(QString::fromLatin1(name));
            ASSERT_NE(pane, nullptr);
            const int bar = pane->horizontalScrollBar()->sizeHint().height();
            EXPECT_GE((pane->viewport()->height() - bar) / pane->fontMetrics().height(), 6)
                << pane->viewport()->height();
        }
    } else {
        EXPECT_LT(strip->height(), strip->sizeHint().height());
        EXPECT_GE(strip->height(), strip->minimumSizeHint().height());
    }
}

// A height the user gave the strip, remembered, wins over the fitting.
TEST_F(LaptopTest, ARememberedStripHeightWins) {
    SCOPED_TRACE(look().toStdString());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("zk3konfig.conf"));
    constexpr int kUsersHeight = 120;
    {
        QSplitter probe(Qt::Vertical);
        probe.addWidget(new QWidget);
        probe.addWidget(new QWidget);
        probe.setSizes({kUsersHeight, 200});
        Settings(file).set_splitter_state(probe.saveState());
    }
    Settings settings(file);
    TFormMain window(sio, dialogs, [] { return kFixedTime; });
    window.use_settings(settings);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(peer(window).log_splitter()->sizes()[0], kUsersHeight);
}

TEST_F(LaptopTest, EveryButtonAndCheckBoxIsInSightWithoutScrollingTheWindow) {
    SCOPED_TRACE(look().toStdString());
    KonfigPage* konfig = peer(form).konfig_page();
    for (int index = 0; index < pages()->count(); ++index) {
        SCOPED_TRACE(pages()->tabText(index).toStdString());
        show_page(index);
        save_picture(index);
        EXPECT_EQ(window_scroll()->horizontalScrollBar()->maximum(), 0);
        if (roomy()) {
            EXPECT_EQ(window_scroll()->verticalScrollBar()->maximum(), 0);
        }
        int seen = 0;
        for (QAbstractButton* b : shown_buttons()) {
            SCOPED_TRACE(b->objectName().toStdString());
            // The configuration page's buttons stay below its scrolling grid,
            // the column's beside the pages.
            if (b->parentWidget() == konfig || !page_scroll(b)) {
                EXPECT_EQ(page_scroll(b), nullptr);
                EXPECT_TRUE(in_sight(b));
            }
            if (QScrollArea* scroll = page_scroll(b)) {
                scroll->ensureWidgetVisible(b, 0, 0);
                QCoreApplication::processEvents();
                EXPECT_EQ(scroll->horizontalScrollBar()->value(), 0);
            }
            if (roomy()) {
                EXPECT_TRUE(in_sight(b));
            }
            ++seen;
        }
        EXPECT_GT(seen, 0);
    }
}

// All 13 rows at once, up to 125 %.
TEST_F(LaptopTest, TheConfigurationPageShowsAllItsRows) {
    SCOPED_TRACE(look().toStdString());
    if (!roomy()) GTEST_SKIP() << "scrolls down beyond 125 %";
    show_page(1);
    KonfigPage* konfig = peer(form).konfig_page();
    EXPECT_EQ(konfig->grid_scroll->verticalScrollBar()->value(), 0);
    for (int row : {0, 12}) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(in_sight(konfig->xx_A[static_cast<std::size_t>(row)][0]));
        EXPECT_TRUE(in_sight(konfig->xx_CB[static_cast<std::size_t>(row)]));
    }
}

TEST_F(LaptopTest, NoTextIsCutAtTheLaptopSizeNorAtTheBuiltSize) {
    SCOPED_TRACE(look().toStdString());
    for (const QSize size : {form->size(), TFormMain::kBuiltSize}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        form->resize(size);
        for (int index = 0; index < pages()->count(); ++index) {
            SCOPED_TRACE(pages()->tabText(index).toStdString());
            show_page(index);
            EXPECT_EQ(cut_texts(), QStringList());
        }
    }
}

// Remembered on a larger screen, the window still opens inside this one.
TEST_F(LaptopTest, AGeometryFromALargerScreenOpensInsideThisOne) {
    SCOPED_TRACE(look().toStdString());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("zk3konfig.conf"));
    {
        QWidget probe;
        probe.setGeometry(QRect(QPoint(40, 30), TFormMain::kBuiltSize));
        Settings(file).set_window_geometry(probe.saveGeometry());
    }
    Settings settings(file);
    TFormMain window(sio, dialogs, [] { return kFixedTime; });
    window.use_settings(settings);
    window.show();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window.frameGeometry())) << window.frameGeometry();
}

// The chart at a glance: a plot of 200 px or more and the whole legend at
// every look; up to 125 % it and its controls in sight without scrolling.
TEST_F(LaptopTest, TheChartKeepsItsPlotAndLegend) {
    SCOPED_TRACE(look().toStdString());
    show_page(0);
    auto* chart = form->findChild<SensorChart*>(QStringLiteral("SensorChart"));
    ASSERT_NE(chart, nullptr);
    auto* scroll = form->findChild<QScrollArea*>(QStringLiteral("SensorScroll"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
    if (roomy()) {
        for (QWidget* w :
             std::initializer_list<QWidget*>{chart->view, chart->ChartAll, chart->SaveChart}) {
            SCOPED_TRACE(w->objectName().toStdString());
            EXPECT_TRUE(in_sight(w));
        }
    }
    EXPECT_GE(chart->view->chart()->plotArea().height(), 200.0);
    const QLegend* legend = chart->view->chart()->legend();
    EXPECT_GE(std::ceil(legend->geometry().height()),
              std::floor(legend->effectiveSizeHint(Qt::PreferredSize).height()));
    EXPECT_TRUE(chart->view->chart()->rect().contains(legend->geometry()))
        << legend->geometry().toRect();
}

// A note beside the figures gives way to them: it is shortened, the figures
// stay whole, and its tooltip holds it whole.
TEST_F(LaptopTest, ALongNoteIsShortenedTheFiguresStayWhole) {
    SCOPED_TRACE(look().toStdString());
    QString note = QStringLiteral("Keine Antwort auf „Sende Get Sensorstatus“ von 12:00:00");
    while (form->fontMetrics().horizontalAdvance(note) < form->width()) note += note;
    peer(form).notice(note);
    QLabel* figures = peer(form).link_status();
    EXPECT_GE(figures->width(), figures->sizeHint().width());
    EXPECT_TRUE(
        form->rect().contains(QRect(figures->mapTo(form.get(), QPoint()), figures->size())));
    const QString shown = form->statusBar()->currentMessage();
    EXPECT_TRUE(shown.endsWith(u'…')) << shown.toStdString();
    EXPECT_TRUE(note.startsWith(shown.chopped(1)));
    EXPECT_EQ(form->statusBar()->toolTip(), note);
}

}  // namespace
