/*
 * Checks the screen lookup at the cursor, the QLR_PopWidget tip, the QCaroonMaskLabel page mask,
 * the QMaskGrayLabel overlay and the QWaitGifWidget placeholder. The tip and the page mask are
 * each reached through a static Current(). It must return the one live instance, reuse it on a
 * repeat call and go null once the widget deletes itself. The grey mask and the placeholder have
 * their timer slots called directly, so counts are exact. Each test starts with the cursor at the
 * screen centre and ends only after any tip has gone.
 */
#include "app/QXM_Process.h"
#include "widgets/QCaroonMaskLabel.h"
#include "widgets/QLR_PopWidget.h"
#include "widgets/QMaskGrayLabel.h"
#include "widgets/QWaitGifWidget.h"
#include "widgets/ScreenAtCursor.h"
#include "tests/support/TestProgramDir.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QtTest>
#include <memory>

// Bottom tip, page mask, grey mask and the placeholder page, on the offscreen 800 x 600 screen.
class TstWidgetsOverlays : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestProgramDir> m_dir;

    // Polls for up to 3 s; a plain check would fail while the tip's bar is still running.
    static void waitTipGone()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!QLR_PopWidget::Current(), 3000);
    }

private Q_SLOTS:
    void init()
    {
        m_dir.reset(new TestProgramDir);
        QVERIFY(m_dir->isValid());
        QCursor::setPos(400, 300);
    }
    void cleanup()
    {
        waitTipGone();
        m_dir.reset();
    }

    // The first check finds the 800 x 600 screen under the centred cursor; at -3000, -3000 no
    // screen holds the cursor, and the primary one is returned.
    void screenAtCursorFallsBackToThePrimaryScreen()
    {
        QCOMPARE(ScreenAtCursor()->geometry(), QRect(0, 0, 800, 600));
        QCursor::setPos(-3000, -3000);
        QCOMPARE(ScreenAtCursor(), QGuiApplication::primaryScreen());
    }

    void tipGeometry_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("geometry"); // null: as wide as its text, 9 pixels from the right, at the bottom
        // Short texts keep a fixed 270 x 50 tip: the right edge is 521 + 270 - 1 = 790, leaving 9
        // pixels, and the bottom is 490 + 50 - 1 = 539, 60 rows above the screen's bottom edge.
        QTest::newRow("10 characters stay in place") << QString(10, QLatin1Char('x')) << QRect(521, 490, 270, 50);
        QTest::newRow("17 characters stay in place") << QString(17, QLatin1Char('x')) << QRect(521, 490, 270, 50);
        QTest::newRow("a wider text moves down and widens") << QString(40, QLatin1Char('x')) << QRect();
        QTest::newRow("Chinese refused stage") << QStringLiteral("1600已是另一个挡位的数值：此挡位保持为800。") << QRect();
        QTest::newRow("Chinese unplug") << QStringLiteral("设备已断开：宏 Burst 已保存。") << QRect();
        QTest::newRow("Korean refused stage") << QStringLiteral("1600은(는) 이미 다른 단계의 값입니다. 이 단계는 800(으)로 유지됩니다.") << QRect();
        QTest::newRow("wider than the screen wraps") << QStringLiteral("far too long ").repeated(20) << QRect();
    }
    // Every tip shows its whole text: a line of it fits the tip, or its lines fit the screen.
    void tipGeometry()
    {
        QFETCH(QString, text);
        QFETCH(QRect, geometry);
        QLR_PopWidget::Pop(QStringLiteral("caption"), text);
        QLR_PopWidget *tip = QLR_PopWidget::Current();
        QVERIFY(tip);
        if (!geometry.isNull())
            QCOMPARE(tip->geometry(), geometry);
        else
            QCOMPARE(tip->geometry().bottomRight(), QPoint(790, 599));
        QVERIFY(tip->isVisible());
        QVERIFY(tip->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(QRect(0, 0, 800, 600).contains(tip->geometry()) && tip->rect().contains(tip->TextRect()));
        // Height 50 means one line, whose text rect must be at least as wide as the text; any
        // taller tip must be wrapping a text wider than the screen across more than 700 px.
        const int advance = tip->fontMetrics().horizontalAdvance(text);
        if (tip->height() == 50) // one line
            QVERIFY2(tip->TextRect().width() >= advance, qPrintable(QStringLiteral("%1 < %2").arg(tip->TextRect().width()).arg(advance)));
        else
            QVERIFY(advance > 800 && tip->width() > 700); // lines across the screen
    }

    void tipRunsOutAndDeletesItself()
    {
        QElapsedTimer clock;
        clock.start();
        QLR_PopWidget::Pop(QString(), QStringLiteral("DPI: 1600"));
        QPointer<QLR_PopWidget> tip = QLR_PopWidget::Current();
        QVERIFY(tip);
        // QPointer turns null only after the deferred deletion; the 270 px bar at 6 px per 20 ms
        // is 45 ticks, about 900 ms, so 850 leaves timer slack.
        QTRY_VERIFY_WITH_TIMEOUT(tip.isNull(), 3000);
        QVERIFY(!QLR_PopWidget::Current());
        // 270 px at 6 px per 20 ms tick.
        QVERIFY2(clock.elapsed() >= 850, qPrintable(QString::number(clock.elapsed())));
    }

    void secondPopRestartsTheBar()
    {
        QLR_PopWidget::Pop(QStringLiteral("a"), QStringLiteral("first"));
        QLR_PopWidget *tip = QLR_PopWidget::Current();
        // Waits until the bar has run at least 60 px, so that the reset to 0 by the second Pop is
        // visible.
        QTRY_VERIFY(tip->ElapsedWidth() >= 60);
        QLR_PopWidget::Pop(QStringLiteral("b"), QStringLiteral("second"));
        QCOMPARE(QLR_PopWidget::Current(), tip);
        QCOMPARE(tip->ElapsedWidth(), 0);
        QCOMPARE(tip->Text(), QStringLiteral("second"));
        QCOMPARE(tip->Caption(), QStringLiteral("b"));
    }

    void veryLongTipStillEnds()
    {
        // Wider than a 16-bit counter can follow.
        QLR_PopWidget::Pop(QString(), QString(2300, QLatin1Char('w')));
        QPointer<QLR_PopWidget> tip = QLR_PopWidget::Current();
        QVERIFY(tip->width() <= 800 && tip->height() <= 600); // on the screen, the text wrapped
        // Drives the timer slot by hand and stops once Current is null, so the test does not wait
        // in real time.
        for (int i = 0; i < 6000 && QLR_PopWidget::Current(); ++i)
            tip->on_timeout();
        QVERIFY(!QLR_PopWidget::Current());
        QTRY_VERIFY(tip.isNull());
    }

    void pageMaskFades_data()
    {
        QTest::addColumn<bool>("targetShown");
        QTest::newRow("shown target") << true;
        QTest::newRow("hidden target") << false;
    }
    void pageMaskFades()
    {
        QFETCH(bool, targetShown);
        QWidget target;
        target.resize(300, 200);
        if (targetShown) {
            target.show();
            QVERIFY(QTest::qWaitForWindowExposed(&target));
        }
        QCaroonMaskLabel::ShowOver(&target);
        QPointer<QCaroonMaskLabel> mask = QCaroonMaskLabel::Current();
        QVERIFY(mask);
        // The mask becomes a child of the target, sized to it, and starts at opacity 0.25 whether
        // or not the target is shown.
        QCOMPARE(mask->parentWidget(), &target);
        QCOMPARE(mask->size(), target.size());
        QCOMPARE(mask->Opacity(), 0.25f);
        if (targetShown) {
            // Only a shown target is resized, and the mask must follow it.
            target.resize(500, 400);
            QCOMPARE(mask->size(), QSize(500, 400));
        }
        // The fade must finish and delete the mask within 400 ms.
        QTRY_VERIFY_WITH_TIMEOUT(mask.isNull(), 400);
        QVERIFY(!QCaroonMaskLabel::Current());
    }

    void pageMaskShownTwiceIsReused()
    {
        QWidget target;
        target.resize(300, 200);
        target.show();
        QCaroonMaskLabel::ShowOver(&target);
        QCaroonMaskLabel *mask = QCaroonMaskLabel::Current();
        // Once the fade is under way, a second ShowOver returns the same mask to 0.25 instead of
        // adding another child.
        QTRY_VERIFY(mask->Opacity() < 0.2f);
        QCaroonMaskLabel::ShowOver(&target);
        QCOMPARE(QCaroonMaskLabel::Current(), mask);
        QCOMPARE(mask->Opacity(), 0.25f);
        QCOMPARE(target.findChildren<QCaroonMaskLabel *>().size(), 1);
        QTRY_VERIFY(!QCaroonMaskLabel::Current());
    }

    void pageMaskOverAnotherTargetAndTargetGone()
    {
        auto *first = new QWidget;
        QWidget second;
        QCaroonMaskLabel::ShowOver(first);
        QCaroonMaskLabel::ShowOver(&second);
        QCOMPARE(QCaroonMaskLabel::Current()->parentWidget(), &second);
        QCaroonMaskLabel::ShowOver(first);
        delete first; // takes its mask along
        // Current must go null rather than point at the destroyed mask.
        QVERIFY(!QCaroonMaskLabel::Current());
        QCaroonMaskLabel::ShowOver(nullptr);
        QVERIFY(!QCaroonMaskLabel::Current());
        // After 250 ms the mask once placed over second is gone too.
        QTest::qWait(250);
        QCOMPARE(second.findChildren<QCaroonMaskLabel *>().size(), 0);
    }

    void greyMaskEscapeButtonAfterTwelveSeconds()
    {
        QWidget window;
        window.resize(400, 300);
        window.show();
        auto *mask = new QMaskGrayLabel(&window);
        mask->m_ShowText = true;
        mask->show();
        QCOMPARE(mask->size(), window.size());
        QPushButton *escape = mask->EscapeButton();
        QVERIFY(escape->isHidden());
        // The escape button stays hidden through 11 ticks and appears on the 12th.
        for (int i = 0; i < 11; ++i)
            QVERIFY(QMetaObject::invokeMethod(mask, "on_timeOut"));
        QVERIFY(escape->isHidden());
        QVERIFY(QMetaObject::invokeMethod(mask, "on_timeOut"));
        QVERIFY(!escape->isHidden());
        // On a 400 x 300 window, the 50 x 50 button at 341, 241 ends at 390, 290, leaving 9 pixels
        // to the right and bottom edges.
        QCOMPARE(escape->geometry(), QRect(341, 241, 50, 50));

        // Showing it again starts the count afresh.
        mask->hide();
        mask->show();
        QVERIFY(escape->isHidden());
        for (int i = 0; i < 11; ++i)
            QVERIFY(QMetaObject::invokeMethod(mask, "on_timeOut"));
        QVERIFY(escape->isHidden());

        // Without a main window the button has nothing to end, and must not crash.
        QVERIFY(QMetaObject::invokeMethod(mask, "on_timeOut"));
        escape->click();
        QVERIFY(mask->isVisible());
    }

    void greyMaskFollowsItsParent()
    {
        QWidget window;
        window.resize(400, 300);
        auto *mask = new QMaskGrayLabel(&window);
        window.show();
        mask->show();
        window.resize(640, 480);
        QCOMPARE(mask->size(), QSize(640, 480));
        // The overlay is translucent black over the window.
        const QImage picture = mask->grab().toImage();
        const QColor middle = picture.pixelColor(20, 240);
        QVERIFY2(middle.red() < 10 && middle.alpha() >= 190, qPrintable(middle.name(QColor::HexArgb)));
    }

    void placeholderPagePulses()
    {
        QXM_Process::instance()->ReloadLanguage(1);
        QWaitGifWidget page(nullptr);
        auto *text = page.findChild<QLabel *>(QStringLiteral("label_2"));
        QVERIFY(text);
        // Language 1 is loaded first and language 0 after RefreshLanguage; the label text must
        // switch with the loaded language.
        QCOMPARE(text->text(), QStringLiteral("Please connect a device"));
        QXM_Process::instance()->ReloadLanguage(0);
        page.RefreshLanguage();
        QCOMPARE(text->text(), QStringLiteral("请连接设备"));

        page.show();
        // The pulse starts at 50 on show; 120 ticks cover more than one full cycle, so the
        // extremes 42 and 242 are both reached.
        QCOMPARE(page.GreyLevel(), 50);
        int low = 255, high = 0;
        for (int i = 0; i < 120; ++i) {
            page.on_timerout();
            low = qMin(low, page.GreyLevel());
            high = qMax(high, page.GreyLevel());
        }
        QCOMPARE(high, 242);
        QCOMPARE(low, 42);
        page.hide();
        // Once hidden, the pulse must stop: the label's text colour equals the current level, and
        // 100 ms later the level is unchanged.
        const int level = page.GreyLevel();
        QCOMPARE(text->palette().color(QPalette::WindowText), QColor(level, level, level));
        QTest::qWait(100);
        QCOMPARE(page.GreyLevel(), level);
    }

    // The text's drawn grey follows the pulse: up by 8 from 50 to 242, one tick held, down by 8
    // to 42, one tick held, up again.
    void pulseColourStepsAsDrawn()
    {
        QWaitGifWidget page(nullptr);
        page.resize(600, 300);
        page.show();
        auto *text = page.findChild<QLabel *>(QStringLiteral("label_2"));
        QVERIFY(text);
        // Takes the brightest red channel in the label's area, which for grey text is its drawn
        // grey level.
        const auto drawnGrey = [&] {
            const QImage shot = page.grab(text->geometry()).toImage();
            int grey = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    grey = qMax(grey, qRed(shot.pixel(x, y)));
            return grey;
        };
        QCOMPARE(drawnGrey(), 255); // white until the first tick

        // 58 up to 242 is 24 steps, then 242 again, then 234 down to 42 is 25 steps, then 42
        // again, then 50 and 58 as the climb resumes.
        QVector<int> expected;
        for (int v = 58; v <= 242; v += 8)
            expected << v;
        expected << 242;
        for (int v = 234; v >= 42; v -= 8)
            expected << v;
        expected << 42 << 50 << 58;
        for (int i = 0; i < expected.size(); ++i) {
            page.on_timerout();
            QCOMPARE(page.GreyLevel(), expected[i]);
            QCOMPARE(drawnGrey(), expected[i]);
        }
    }
};

// Each private slot runs with init before it and with cleanup, which waits out any tip, after it.
QTEST_MAIN(TstWidgetsOverlays)
#include "tst_widgets_overlays.moc"
