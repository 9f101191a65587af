// The window on a 1366x768 laptop screen (this binary's offscreen screen):
// it opens inside it, and every page shows its controls whole.

#include "app/settings.h"
#include "config/ui/konfig_page.h"
#include "diag/ui/sensor_chart.h"
#include "form_fixture.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {

class LaptopTest : public FormTest {
  protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1366, 768));
        start();
        peer(form).main_timer()->stop();  // no ticks: the connection column stays as it is
        form->show();
    }
    QTabWidget* pages() const { return peer(form).pages(); }
    void show_page(int index) {
        pages()->setCurrentIndex(index);
        QCoreApplication::processEvents();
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
};

// Too small for the built 1098x932: the whole free area, width included.
TEST_F(LaptopTest, TheWindowFillsTheScreenItDoesNotFitWidthIncluded) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(form->frameGeometry())) << form->frameGeometry();
    EXPECT_GE(form->frameGeometry().width(), screen.width() - 8) << form->frameGeometry();
    EXPECT_GE(form->frameGeometry().height(), screen.height() - 40) << "not needlessly small";
}

TEST_F(LaptopTest, TheLogPanesShowSixLinesByDefault) {
    for (const char* name : {"MemoSenden", "MemoEmpfang"}) {
        SCOPED_TRACE(name);
        auto* pane = form->findChild<QAbstractScrollArea*>(QString::fromLatin1(name));
        ASSERT_NE(pane, nullptr);
        const int bar = pane->horizontalScrollBar()->sizeHint().height();
        EXPECT_GE((pane->viewport()->height() - bar) / pane->fontMetrics().height(), 6)
            << pane->viewport()->height();
    }
}

TEST_F(LaptopTest, EveryButtonAndCheckBoxIsInSightWithoutScrollingTheWindow) {
    auto* window_scroll = form->findChild<QScrollArea*>(QStringLiteral("ScrollBox"));
    ASSERT_NE(window_scroll, nullptr);
    KonfigPage* konfig = peer(form).konfig_page();
    for (int index = 0; index < pages()->count(); ++index) {
        SCOPED_TRACE(pages()->tabText(index).toStdString());
        show_page(index);
        EXPECT_EQ(window_scroll->verticalScrollBar()->maximum(), 0);
        EXPECT_EQ(window_scroll->horizontalScrollBar()->maximum(), 0);
        int seen = 0;
        for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
            if (!b->isVisibleTo(form.get()) || b->objectName().isEmpty()) continue;
            SCOPED_TRACE(b->objectName().toStdString());
            // The configuration page's buttons stay below its scrolling grid.
            const bool konfig_action = b->parentWidget() == konfig;
            if (konfig_action) {
                EXPECT_EQ(page_scroll(b), nullptr);
            }
            if (QScrollArea* scroll = page_scroll(b)) {
                scroll->ensureWidgetVisible(b, 0, 0);
                QCoreApplication::processEvents();
            }
            EXPECT_TRUE(in_sight(b));
            ++seen;
        }
        EXPECT_GT(seen, 0);
    }
}

TEST_F(LaptopTest, NoTextIsCutAtTheLaptopSizeNorAtTheBuiltSize) {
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

// The chart at a glance: it and its controls in sight without scrolling,
// the page itself not scrolled, and a plot of 200 px or more.
TEST_F(LaptopTest, TheChartAndItsControlsAreInSightWithoutScrolling) {
    show_page(0);
    auto* chart = form->findChild<SensorChart*>(QStringLiteral("SensorChart"));
    ASSERT_NE(chart, nullptr);
    auto* scroll = form->findChild<QScrollArea*>(QStringLiteral("SensorScroll"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
    for (QWidget* w :
         std::initializer_list<QWidget*>{chart->view, chart->ChartAll, chart->SaveChart}) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_TRUE(in_sight(w));
    }
    EXPECT_GE(chart->view->chart()->plotArea().height(), 200.0);
}

}  // namespace
