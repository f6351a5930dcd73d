/*
 * Runs the main window's busy overlays through Qt Test: the tick thread's rate, prompt stop and
 * restart, destroying a running ticker and spinner, the shared busy dialog's lifetime, shape and
 * cursor following, and the grey mask in both modes. init gives each case a fresh TestProgramDir.
 * cleanup releases the shared dialog before that directory goes, so a dialog left by one case,
 * even a failed one, never reaches the next. Ticks arrive from another thread, so counts are
 * polled with QTRY_ waits.
 */
#include "app/MainWidget.h"
#include "widgets/QLabelThread.h"
#include "widgets/QMaskGrayLabel.h"
#include "widgets/QWaitLabel.h"
#include "widgets/QWaitingAnimationDlg.h"
#include "tests/support/QueuedSignalSpy.h"
#include "tests/support/TestProgramDir.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <memory>

// The busy spinner, its tick threads, and the grey mask's way out of a wait on the main window.
// The shared busy dialog is process-wide, so these cases have their own executable.
namespace {
// False both when the window has no QMaskGrayLabel child and when it has a hidden one.
bool maskVisible(MainWidget &main)
{
    auto *mask = main.findChild<QMaskGrayLabel *>();
    return mask && mask->isVisible();
}
} // namespace

class TstWidgetsOverlaysBusy : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestProgramDir> m_dir;

private Q_SLOTS:
    void init()
    {
        m_dir.reset(new TestProgramDir);
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        // Release with no dialog does nothing, so this is harmless for cases that never made one.
        QWaitingAnimationDlg::Release();
        m_dir.reset();
    }

    void tickThreadTicksAndStopsPromptly()
    {
        QLabelThread ticker;
        QueuedSignalSpy ticks(&ticker, &QLabelThread::Runone); // ticks come from the thread
        QElapsedTimer running;
        running.start();
        ticker.on_StateThred();
        // One tick at the start, then one a 100 ms: never more than the time it truly ran allows.
        QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 8, 5000);
        const int counted = ticks.count();
        const qint64 ran = running.elapsed();
        // Upper bound on the rate: after 750 ms, at most 750 / 100 + 1 = 8 ticks may have arrived.
        QVERIFY2(counted <= ran / 100 + 1, qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(counted).arg(ran)));
        QElapsedTimer clock;
        clock.start();
        // The stop must return with the thread already finished and within 50 ms, so it cannot
        // sleep out a whole 100 ms tick.
        ticker.on_StopThred();
        QVERIFY(ticker.isFinished());
        QVERIFY2(clock.elapsed() < 50, qPrintable(QString::number(clock.elapsed())));

        // It starts again after a stop, also when restarted straight away.
        QCoreApplication::processEvents(); // ticks sent before the stop
        ticks.clear();
        // Start, stop and start back to back: the second start must not be lost while the first
        // run winds down, and two ticks show it runs.
        ticker.on_StateThred();
        ticker.on_StopThred();
        ticker.on_StateThred();
        QTRY_VERIFY(ticks.count() >= 2);
    }

    void runningTickThreadsCanBeDestroyed()
    {
        auto *ticker = new QLabelThread;
        ticker->on_StateThred();
        QTest::qWait(30);
        delete ticker; // must join, not abort

        auto *spinner = new QWaitLabel;
        QPointer<QWaitLabel> watch = spinner;
        spinner->resize(52, 52);
        spinner->show();
        QVERIFY(spinner->IsSpinning());
        // The angle only grows while the spinner ticks, so 20 shows it has turned.
        QTRY_VERIFY(spinner->Angle() >= 20);
        spinner->close(); // deletes itself
        // Deletion happens later in the event loop, so the guard pointer is polled.
        QTRY_VERIFY(watch.isNull());
    }

    void busyDialogIsSharedAndReleased()
    {
        QVERIFY(!QWaitingAnimationDlg::Existing());
        QWaitingAnimationDlg::Release(); // none: nothing happens
        QWaitingAnimationDlg *dlg = QWaitingAnimationDlg::Instance();
        QCOMPARE(QWaitingAnimationDlg::Instance(), dlg);
        QCOMPARE(dlg->objectName(), QStringLiteral("WaitingAnimationDlgface"));
        QCOMPARE(dlg->size(), QSize(55, 55));
        const Qt::WindowFlags flags = dlg->windowFlags();
        // Masks the type bits so the type must be exactly Tool, not merely share bits with it.
        QVERIFY((flags & Qt::WindowType_Mask) == Qt::Tool);
        QVERIFY(flags & Qt::FramelessWindowHint);
        QVERIFY(flags & Qt::WindowStaysOnTopHint);
        QWaitingAnimationDlg::Release();
        QVERIFY(!QWaitingAnimationDlg::Existing());
        // After a release, Instance makes a new dialog; cleanup releases that one.
        QVERIFY(QWaitingAnimationDlg::Instance() != nullptr);
    }

    void busyDialogFollowsTheCursorAndReleasesWhileShown()
    {
        QCursor::setPos(200, 150);
        QWaitingAnimationDlg *dlg = QWaitingAnimationDlg::Instance();
        dlg->show();
        // The dialog sits 10 px right of and below the cursor: (200, 150) gives (210, 160).
        QTRY_COMPARE(dlg->pos(), QPoint(210, 160));
        QCursor::setPos(300, 100);
        QTRY_COMPARE(dlg->pos(), QPoint(310, 110));
        QWaitLabel *spinner = dlg->Spinner();
        QTRY_VERIFY(spinner->Angle() >= 20);

        // Once stopped, the angle must not move across 250 ms of running events.
        StopWaitSpinner();
        QVERIFY(!spinner->IsSpinning());
        const int angle = spinner->Angle();
        QTest::qWait(250);
        QCOMPARE(spinner->Angle(), angle);

        // Still shown, its own tick running: released all the same.
        QVERIFY(dlg->isVisible());
        QWaitingAnimationDlg::Release();
        QVERIFY(!QWaitingAnimationDlg::Existing());
        StopWaitSpinner(); // no dialog: nothing to stop
        QTest::qWait(150);
    }

    void hidingTheBusyStateReleasesTheSpinner()
    {
        MainWidget main;
        main.Start();
        main.show();
        // With true, the busy dialog shows and the mask covers the window without text.
        main.ShowBusyAt(true);
        QPointer<QWaitingAnimationDlg> dlg = QWaitingAnimationDlg::Existing();
        QVERIFY(dlg && dlg->isVisible());
        auto *mask = main.findChild<QMaskGrayLabel *>();
        QVERIFY(mask && mask->isVisible());
        QVERIFY(!mask->m_ShowText);

        // The QPointer is null straight away, so hiding destroys the dialog at once rather than
        // later.
        main.on_Hide_busy_Status();
        QVERIFY(dlg.isNull());
        QVERIFY(!mask->isVisible());
    }

    void escapeButtonEndsTheDeviceWait()
    {
        MainWidget main;
        main.Start();
        main.show();
        main.ShowBusyAt(false);
        QVERIFY(maskVisible(main));
        auto *mask = main.findChild<QMaskGrayLabel *>();
        QVERIFY(mask->m_ShowText);
        QVERIFY(mask->EscapeButton()->isHidden());
        // Runs inside the event loop that WaitDeviceSync keeps while it waits: twelve timeouts go
        // through the mask's slot by hand, then the escape button is clicked.
        QTimer::singleShot(300, mask, [mask] {
            for (int i = 0; i < 12; ++i)
                QMetaObject::invokeMethod(mask, "on_timeOut");
            mask->EscapeButton()->click();
        });
        QElapsedTimer clock;
        clock.start();
        // Must return true once escape ends the wait, well before 2 s.
        const bool ended = main.WaitDeviceSync();
        QVERIFY(ended);
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!main.IsSyncWaiting());
        QVERIFY(!mask->isVisible());
    }
};

QTEST_MAIN(TstWidgetsOverlaysBusy)
#include "tst_widgets_overlays_busy.moc"
