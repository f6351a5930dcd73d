/*
 * Tests the slide-in navigation menu of the main window. Each test builds a MainWidget in a
 * scratch program directory and opens a QLeftMenuPop, through runMenu or the title icon. It acts
 * on the menu from timer callbacks once the slide has stopped, then checks the page shown, the
 * menu's geometry and that no menu is left. The menu's show call blocks until the menu is hidden,
 * so every action inside the menu has to be queued before that call. Further cases cover device
 * plugging and an outer wait while the menu is open, and the menu's pictures in the resource tree.
 */
#include "app/DelayMs.h"
#include "app/MainWidget.h"
#include "app/QLeftMenuPop.h"
#include "app/QTitleWin.h"
#include "app/QXM_Process.h"
#include "device/HID_API.h"
#include "tests/emu/EmuControl.h"
#include "tests/support/TestProgramDir.h"

#include <QImage>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

// Opens the menu over the window, runs `during` once the slide has ended, and returns when the
// menu's modal run is over and the menu is gone.
void runMenu(MainWidget &w, const std::function<void(QLeftMenuPop *)> &during)
{
    // Parented to the window so its geometry and findChildren work against it; it is still deleted
    // by hand once the run is over.
    auto *menu = new QLeftMenuPop(&w);
    // `during` runs once the slide has really ended: a loaded machine may take longer than
    // the slide's nominal time.
    auto *poll = new QTimer(menu);
    // Polls every 20 ms until the slide animation has stopped.
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, menu, [menu, poll, during] {
        // A missing animation counts as ended, as does a stopped one.
        const auto *slide = menu->findChild<QPropertyAnimation *>();
        if (slide && slide->state() != QAbstractAnimation::Stopped)
            return;
        poll->stop();
        during(menu);
    });
    // Polling only starts after the nominal slide time, so the first poll already has a good
    // chance of finding the slide over.
    QTimer::singleShot(QLeftMenuPop::SlideMs, poll, [poll] { poll->start(); });
    // Whatever happens in `during`, the run ends.
    QTimer::singleShot(5000, menu, [menu] { menu->hide(); });
    // Blocks here, running the event loop, until the menu is hidden.
    menu->Animationgeometry_show();
    // Deleting the menu at once means the checks after runMenu, and a following runMenu, never
    // meet the old menu.
    delete menu;
}

} // namespace

class TstNavpopMenu : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void entriesSwitchPagesAndTheMenuGoes()
    {
        TestProgramDir dir;
        MainWidget w;
        w.Start();
        w.show();
        QTabWidget *tabs = w.TabWidget();
        QCOMPARE(tabs->currentIndex(), 0);
        // No menu instance may exist before the first opening.
        QVERIFY(!QLeftMenuPop::Instance());

        QRect opened;
        bool wasInstance = false;
        runMenu(w, [&](QLeftMenuPop *menu) {
            // While shown, the menu is the one Instance() reports.
            wasInstance = QLeftMenuPop::Instance() == menu;
            opened = menu->geometry();
            QCOMPARE(menu->findChild<QRadioButton *>("ButMainWidget")->text(), GetLangText(317));
            QCOMPARE(menu->findChild<QRadioButton *>("ButSetwidget")->text(), GetLangText(161));
            // The entry names come from the language table; the firmware entry stays hidden here.
            QVERIFY(menu->findChild<QRadioButton *>("ButFirmwareFix")->isHidden());
            // Choosing an entry switches the page and closes the menu, ending the run long before
            // the 5 s timer.
            QTest::mouseClick(menu->findChild<QRadioButton *>("ButSetwidget"), Qt::LeftButton);
        });
        QVERIFY(wasInstance);
        // QRect from two corners is inclusive, so the width is 300 - 5 + 1 = 296 and the height is
        // (h - 10) - 5 + 1 = h - 14.
        QCOMPARE(opened, QRect(QPoint(5, 5), QPoint(300, w.height() - 10)));
        QCOMPARE(opened.width(), 296);
        QCOMPARE(tabs->currentIndex(), 3);
        QVERIFY(!QLeftMenuPop::Instance());

        // A second opening goes back to the first page.
        runMenu(w, [&](QLeftMenuPop *menu) {
            QTest::mouseClick(menu->findChild<QRadioButton *>("ButMainWidget"), Qt::LeftButton);
        });
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY(!QLeftMenuPop::Instance());
    }

    void closeLeavesThePageAndFollowsTheWindowHeight()
    {
        TestProgramDir dir;
        MainWidget w;
        w.Start();
        w.show();
        // Starts on the settings page, so closing can be seen to leave the page as it is.
        w.on_TabChangeGlobalSet();
        const int before = w.height();
        // Grown after Start, so the menu has to take the window's current height rather than its
        // height at start.
        w.resize(w.width(), before + 60);
        QCOMPARE(w.height(), before + 60);
        QRect opened;
        QRect closed;
        runMenu(w, [&](QLeftMenuPop *menu) {
            opened = menu->geometry();
            QTest::mouseClick(menu->findChild<QPushButton *>("ButExit"), Qt::LeftButton);
            // Read right after the click, while the menu is still alive inside its run.
            closed = menu->geometry();
        });
        // The h - 14 rule from the first test, with the window 60 pixels taller.
        QCOMPARE(opened.height(), before + 60 - 14);
        QCOMPARE(closed.width(), 1); // slid shut before it was hidden
        QCOMPARE(w.TabWidget()->currentIndex(), 3);
        QVERIFY(!QLeftMenuPop::Instance());
    }

    // The menu holds nothing a device's going frees: a keyboard plugged while it is open gets
    // its tile at once.
    void devicesComeWhileTheMenuIsOpen()
    {
        TestProgramDir dir;
        MainWidget w;
        w.Start();
        w.show();
        bool listed = false;
        runMenu(w, [&](QLeftMenuPop *menu) {
            const uint32_t node = emu::Plug(emu::MakeDevice(emu::Model::KeyboardWired));
            // qWaitFor spins the event loop inside the menu's modal run for up to 3 s, so the tile
            // has to appear while the menu is open.
            listed = QTest::qWaitFor([node] { return HID_API::instance()->TileMap().contains(node); }, 3000);
            QTest::mouseClick(menu->findChild<QPushButton *>("ButExit"), Qt::LeftButton);
        });
        QVERIFY(listed);
        // Unplugs the emulated devices so they do not carry over.
        emu::Reset();
    }

    // Opened while another wait runs, the menu's page switch follows that wait.
    void pageSwitchInsideAWaitFollowsIt()
    {
        TestProgramDir dir;
        MainWidget w;
        w.Start();
        w.show();
        int inWait = -1;
        // A zero-delay timer opens the menu from inside the DelayMs below, so the menu's run is
        // nested in that wait.
        QTimer::singleShot(0, &w, [&] {
            runMenu(w, [](QLeftMenuPop *menu) {
                QTest::mouseClick(menu->findChild<QRadioButton *>("ButSetwidget"), Qt::LeftButton);
            });
            // Read as soon as the menu's run returns, while the outer wait still runs.
            inWait = w.TabWidget()->currentIndex();
        });
        DelayMs(2000);
        // The switch has not happened yet inside the wait; QTRY then waits for it to land once the
        // wait is over.
        QCOMPARE(inWait, 0);
        QTRY_COMPARE(w.TabWidget()->currentIndex(), 3);
    }

    void picturesAreInTheResourceTree()
    {
        for (const char *name : {"QUORIX_IMGS/Layer Hoem.png", "QUORIX_IMGS/LayerSet.png", "QUORIX_IMGS/Wrench_40px.png",
                                 "QUORIX_IMGS/tarvenoLog.png"}) {
            // Each name is looked up under the resource prefix; QVERIFY2 reports the one that
            // fails to load.
            const QImage img(QStringLiteral(":/new/prefix1/Imges/") + QLatin1String(name));
            QVERIFY2(!img.isNull(), name);
        }
    }

    void iconButtonOpensOneMenuAtATime()
    {
        TestProgramDir dir;
        MainWidget w;
        w.Start();
        w.show();
        QTitleWin *title = QTitleWin::Instance();
        QVERIFY(title);
        int menus = -1;
        // Fires after the slide plus a 150 ms margin, inside the menu's run that the click below
        // starts.
        QTimer::singleShot(QLeftMenuPop::SlideMs + 150, &w, [&] {
            title->on_Titleicon_clicked(); // a second click while open: returns at once
            // Counts the window's menu children, so a second menu would show as 2.
            menus = w.findChildren<QLeftMenuPop *>().size();
            QTest::mouseClick(QLeftMenuPop::Instance()->findChild<QPushButton *>("ButExit"), Qt::LeftButton);
        });
        // Blocks until the menu started by this click has closed.
        title->on_Titleicon_clicked();
        QCOMPARE(menus, 1);
        QVERIFY(!QLeftMenuPop::Instance());
        // The menu object is gone, not only hidden.
        QVERIFY(w.findChildren<QLeftMenuPop *>().isEmpty());
    }
};

QTEST_MAIN(TstNavpopMenu)
#include "tst_navpop_menu.moc"
