/*
 * Tests the program's custom controls, each built fresh inside its own test: an animated slide
 * switch, a slider with public min, max and stepSize fields, an accent label and a small red dot
 * that places itself. The switch tests check that its knob glides over time, when statusChanged
 * fires and which colours it paints. The slider tests trace how a mouse x becomes a position, how
 * release snaps it to a step within the range, and the order of its signals. init and cleanup give
 * every test its own TestProgramDir.
 */
#include "app/MainWidget.h"
#include "widgets/QDispRedCircle.h"
#include "widgets/QQuorixLabel.h"
#include "widgets/QSliderAlterMax.h"
#include "widgets/RectSwitchButton.h"
#include "tests/support/TestProgramDir.h"

#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {
// Only what the widget paints itself, over transparency.
QImage ownPaint(QWidget *w)
{
    // Renders into a transparent image with only DrawChildren, so no window background is drawn.
    // Any transparent pixel is one the widget did not paint itself.
    QImage img(w->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    w->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

QColor pixel(QWidget *w, int x, int y)
{
    // Unlike ownPaint, a grab includes the background behind the widget.
    return w->grab().toImage().pixelColor(x, y);
}

// A slider whose groove maps one pixel to one position unit: width 138, margin 10, handle 18.
void unitSlider(QSliderAlterMax &s, unsigned min, unsigned max, int step)
{
    // 138 wide minus two 10 px margins minus an 18 px handle leaves 100 px of travel. With a range
    // of 0..100, x 67 then maps to position 67 − 10 = 57.
    s.resize(138, 30);
    s.min = min;
    s.max = max;
    s.stepSize = step;
    // Called after the fields are set, so value and position start at the new min.
    s.setValue(min);
}
} // namespace

class TstWidgetsControls : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestProgramDir> m_dir;

private Q_SLOTS:
    void init() { m_dir = std::make_unique<TestProgramDir>(); }
    void cleanup() { m_dir.reset(); }

    // --- slide switch ---

    void switchGlidesToItsEndSilently()
    {
        // In both sizes tested, the knob's end equals width minus height: 60 − 24 = 36 here and 9
        // − 4 = 5 below.
        RectSwitchButton sw;
        sw.resize(60, 24);
        QSignalSpy status(&sw, &RectSwitchButton::statusChanged);
        sw.setChecked(true);
        QCOMPARE(sw.Step(), 6);
        QCOMPARE(sw.KnobEndX(), 36);
        QCOMPARE(sw.KnobX(), 0); // it glides, it does not jump
        QVERIFY(sw.IsTravelling());
        // The glide is driven over time, so the test polls for up to 2 s instead of checking at
        // once.
        QTRY_VERIFY_WITH_TIMEOUT(!sw.IsTravelling(), 2000);
        QCOMPARE(sw.KnobX(), 36);
        QVERIFY(sw.isChecked());
        // setChecked from code never emits statusChanged, even after the glide ends.
        QCOMPARE(status.count(), 0);

        sw.setChecked(false);
        QTRY_VERIFY_WITH_TIMEOUT(!sw.IsTravelling(), 2000);
        QCOMPARE(sw.KnobX(), 0);
    }

    void switchTurnsBackDuringTravel()
    {
        RectSwitchButton sw;
        sw.resize(60, 24);
        sw.setChecked(true);
        // Waits until the knob has left 0, so the reversal happens mid-travel.
        QTRY_VERIFY(sw.KnobX() > 0);
        sw.setChecked(false);
        QTRY_VERIFY_WITH_TIMEOUT(!sw.IsTravelling(), 2000);
        QCOMPARE(sw.KnobX(), 0);
        QVERIFY(!sw.isChecked());
    }

    // A user click emits once at the press. The glide that follows does not emit again.
    void switchPressesEmitOnce()
    {
        RectSwitchButton sw;
        sw.resize(60, 24);
        sw.show();
        QSignalSpy status(&sw, &RectSwitchButton::statusChanged);
        QTest::mouseClick(&sw, Qt::LeftButton, {}, QPoint(10, 12));
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.at(0).at(0).toBool(), true);
        QTRY_VERIFY_WITH_TIMEOUT(!sw.IsTravelling(), 2000);
        QCOMPARE(sw.KnobX(), 36);
        QCOMPARE(status.count(), 1);

        // Any other button reports the state it leaves unchanged.
        QTest::mouseClick(&sw, Qt::RightButton, {}, QPoint(10, 12));
        // The right click leaves the switch on and still reports true a second time.
        QCOMPARE(status.count(), 2);
        QCOMPARE(status.at(1).at(0).toBool(), true);
        QVERIFY(sw.isChecked());
    }

    void switchWithoutAnimationJumps()
    {
        RectSwitchButton sw;
        sw.resize(60, 24);
        // Without animation, setChecked puts the knob at its end at once and starts no travel.
        sw.setAnimation(false);
        sw.setChecked(true);
        QCOMPARE(sw.KnobX(), 36);
        QVERIFY(!sw.IsTravelling());
    }

    void narrowSwitchStillArrives()
    {
        RectSwitchButton sw;
        // At width 9 the step still comes out as 1, so the knob can still reach its end at 5.
        sw.resize(9, 4);
        sw.setChecked(true);
        QCOMPARE(sw.Step(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!sw.IsTravelling(), 2000);
        QCOMPARE(sw.KnobX(), 5);
    }

    void switchDestroyedWhileTravelling()
    {
        auto *sw = new RectSwitchButton;
        // A 300 px track makes the glide outlast the 30 ms wait, so deletion happens mid-travel.
        sw->resize(300, 24);
        sw->setChecked(true);
        QTest::qWait(30);
        QVERIFY(sw->IsTravelling());
        delete sw; // must stop and wait for its ticker rather than abort
        // Lets any queued ticker events run after deletion, so a late callback into the deleted
        // switch would surface here.
        QTest::qWait(50);
    }

    void switchKnobFollowsLaterLayout()
    {
        QWidget page;
        auto *sw = new RectSwitchButton(&page);
        sw->setAnimation(false);
        // The knob end is worked out when the switch is checked, while the size is still the
        // default. The check below shows that it follows the geometry set later.
        sw->setChecked(true); // before layout: the switch still has its default size
        sw->setGeometry(0, 0, 60, 24);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(sw->KnobX(), 36);
        // Knob at x 36 + 5 .. in the on colour; left of it the blue background.
        QCOMPARE(pixel(sw, 46, 12), QColor(255, 255, 255));
        const QColor back = pixel(sw, 30, 1);
        QVERIFY(back.blue() > back.red());
    }

    void switchOffKnobColour()
    {
        RectSwitchButton sw;
        sw.resize(60, 24);
        sw.setAnimation(false);
        sw.setChecked(false);
        // With the switch off, the knob sits at x 0 and paints grey at its centre.
        QCOMPARE(pixel(&sw, 12, 12), QColor(180, 180, 180));
    }

    void switchTrackDrawnWhole()
    {
        // The lighting page's size: the track runs under both ends in either state, blended once.
        RectSwitchButton sw;
        sw.resize(50, 24);
        sw.setAnimation(false);
        for (const bool on : {false, true}) {
            sw.setChecked(on);
            // Both track colours are drawn at alpha 150. pixelColor un-premultiplies the image, so
            // channels may be off by 1, while an alpha above 150 would show the track drawn twice.
            const QColor track = on ? QColor(48, 82, 132) : QColor(170, 170, 170);
            const QImage img = ownPaint(&sw);
            for (const int x : {6, 20, 43}) {
                const QColor c = img.pixelColor(x, 3);
                QVERIFY2(qAbs(c.red() - track.red()) <= 1 && qAbs(c.green() - track.green()) <= 1
                             && qAbs(c.blue() - track.blue()) <= 1 && c.alpha() == 150,
                         qPrintable(QStringLiteral("x %1: %2 alpha %3").arg(x).arg(c.name()).arg(c.alpha())));
            }
        }
    }

    void switchTextsFollowLanguage()
    {
        MainWidget main;
        // The language change below needs a started MainWidget.
        main.Start();
        RectSwitchButton sw;
        QCOMPARE(sw.TextOn(), QStringLiteral("已开启"));
        QCOMPARE(sw.TextOff(), QStringLiteral("已关闭"));
        // A switch built earlier switches its texts from the default ones to English, with no call
        // made on the switch itself.
        Q_EMIT main.LangualChange();
        QCOMPARE(sw.TextOn(), QStringLiteral("On"));
        QCOMPARE(sw.TextOff(), QStringLiteral("Off"));
    }

    // --- slider ---

    void sliderSetValueClamps_data()
    {
        // Rows for a default slider spanning 10..100 fit position = (value − min) × 100 / (max −
        // min): 55 gives 45 × 100 / 90 = 50. Values outside the range are clamped first.
        QTest::addColumn<uint>("given");
        QTest::addColumn<uint>("value");
        QTest::addColumn<uint>("position");
        QTest::newRow("below min") << 5u << 10u << 0u;
        QTest::newRow("above max") << 500u << 100u << 100u;
        QTest::newRow("middle") << 55u << 55u << 50u;
        QTest::newRow("min") << 10u << 10u << 0u;
    }
    void sliderSetValueClamps()
    {
        QFETCH(uint, given);
        QFETCH(uint, value);
        QFETCH(uint, position);
        QSliderAlterMax s;
        QSignalSpy changed(&s, &QSliderAlterMax::valueChanged);
        s.setValue(given);
        QCOMPARE(s.Value(), value);
        QCOMPARE(s.Position(), position);
        // setValue from code emits no valueChanged.
        QCOMPARE(changed.count(), 0);
    }

    void sliderStepReleaseSnapsAndReportsInOrder()
    {
        QSliderAlterMax s;
        unitSlider(s, 0, 100, 5);
        s.show();
        QStringList order;
        connect(&s, &QSliderAlterMax::valueChanged, [&](uint v) { order << QStringLiteral("changed %1").arg(v); });
        connect(&s, QOverload<uint>::of(&QSliderAlterMax::sliderReleased),
                [&](uint v) { order << QStringLiteral("released %1").arg(v); });
        connect(&s, QOverload<>::of(&QSliderAlterMax::sliderReleased), [&] { order << QStringLiteral("released"); });

        // Pressing the groove moves the handle to the raw position but defers every signal.
        QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(67, 15)); // groove at position 57
        QCOMPARE(s.Position(), 57u);
        QVERIFY(order.isEmpty()); // a groove press says nothing until release
        QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(67, 15));
        // On release, 57 snaps to the step of 5 as 55, and the signals fire in this order:
        // valueChanged, then the uint release, then the plain release.
        QCOMPARE(order, (QStringList{"changed 55", "released 55", "released"}));
        QCOMPARE(s.Value(), 55u);
        QCOMPARE(s.Position(), 55u); // the handle snaps onto the value
    }

    void sliderDragReportsWhileMoving()
    {
        QSliderAlterMax s;
        // A step of −1 takes raw positions with no snapping, which is why the drag to x 40 below
        // reports 30.
        unitSlider(s, 0, 100, -1);
        s.setValue(20);
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        QSignalSpy changed(&s, &QSliderAlterMax::valueChanged);
        const QPoint handle = s.HandleRect().center();
        QTest::mousePress(&s, Qt::LeftButton, {}, handle);
        QCOMPARE(s.Position(), 20u); // pressing the handle does not move it
        QCOMPARE(changed.count(), 0);
        // Sent directly so the move carries the held left button in its buttons state.
        QMouseEvent move(QEvent::MouseMove, QPointF(40, 15), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&s, &move);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toUInt(), 30u);
        // Dragging past the end stops at max.
        QMouseEvent far(QEvent::MouseMove, QPointF(400, 15), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&s, &far);
        // A drag far past the groove's end clamps at max.
        QCOMPARE(changed.last().at(0).toUInt(), 100u);
        QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(400, 15));
        QCOMPARE(s.Value(), 100u);
    }

    void sliderSnappedValueStaysInRange()
    {
        QSliderAlterMax s;
        unitSlider(s, 10, 100, 25);
        s.show();
        QSignalSpy released(&s, QOverload<uint>::of(&QSliderAlterMax::sliderReleased));
        // With range 10..100 and step 25, snapping can land on 0, below min. The released value
        // must still be at least 10.
        QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(22, 15)); // computed 20, snapped down to 0
        QCOMPARE(released.count(), 1);
        QVERIFY(released.at(0).at(0).toUInt() >= 10u);
    }

    // The lighting page's speed and brightness: 10 to 40 in steps of 10, levels 54 px apart.
    void sliderLevelsKeepTheirHandleAndOwnTheirShare()
    {
        QSliderAlterMax s;
        // 200 − 20 − 18 leaves 162 px for three steps of 10, which is 54 px per level. Level 20's
        // mark is therefore 10 + 10 × 54 / 10 = 64.
        s.resize(200, 30);
        s.min = 10, s.max = 40, s.stepSize = 10;
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        for (uint level = 10; level <= 40; level += 10) {
            s.setValue(level);
            s.repaint(); // places the handle
            // Clicking the handle itself must keep the current level.
            QTest::mouseClick(&s, Qt::LeftButton, {}, s.HandleRect().center());
            QCOMPARE(s.Value(), level);
            const int mark = 10 + int(level - 10) * 54 / 10;
            // 21 px either side of a mark, clamped to the groove ends, must still fall within that
            // level's share. 21 is less than half the 54 px gap.
            for (int x : {qMax(10, mark - 21), qMin(189, mark + 21)}) {
                // Starts from a different level, so the click must actually move the value to this
                // one.
                s.setValue(level == 10 ? 40 : 10);
                QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(x, 15));
                QVERIFY2(s.Value() == level, qPrintable(QStringLiteral("x %1 gave %2").arg(x).arg(s.Value())));
                s.setValue(level == 10 ? 40 : 10);
                s.repaint();
                QSignalSpy shown(&s, &QSliderAlterMax::valueChanged);
                QTest::mousePress(&s, Qt::LeftButton, {}, s.HandleRect().center());
                QMouseEvent drag(QEvent::MouseMove, QPointF(x, 15), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(&s, &drag); // shown while dragging: the level a release there takes
                QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(x, 15));
                // The first value shown during the drag must already be the level that the release
                // takes.
                QCOMPARE(shown.value(0).value(0).toUInt(), level);
            }
        }
    }

    void sliderDegenerateRanges_data()
    {
        QTest::addColumn<uint>("min");
        QTest::addColumn<uint>("max");
        QTest::addColumn<int>("width");
        // Ranges of zero width and a 30 px slider narrower than margins plus handle (38 px). Only
        // the bounds of the result are checked.
        QTest::newRow("min equals max") << 50u << 50u << 138;
        QTest::newRow("zero max") << 0u << 0u << 138;
        QTest::newRow("groove narrower than handle") << 0u << 100u << 30;
    }
    void sliderDegenerateRanges()
    {
        QFETCH(uint, min);
        QFETCH(uint, max);
        QFETCH(int, width);
        QSliderAlterMax s;
        s.resize(width, 30);
        s.min = min;
        s.max = max;
        s.setValue(70);
        // setValue(70) must still land within the range whatever it is.
        QVERIFY(s.Value() >= min && s.Value() <= qMax(min, max));
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(width / 2, 15));
        QVERIFY(s.Value() >= min && s.Value() <= qMax(min, max));
    }

    void disabledSliderIgnoresMouseAndDims()
    {
        QSliderAlterMax s;
        unitSlider(s, 0, 100, -1);
        s.setValue(50);
        s.setEnabled(false);
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        QSignalSpy changed(&s, &QSliderAlterMax::valueChanged);
        QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(20, 15));
        QCOMPARE(changed.count(), 0);
        // A disabled slider ignores the click, so the position stays at 50.
        QCOMPARE(s.Position(), 50u);
        // Only the dark groove: no handle where the handle would be.
        const QColor atHandle = pixel(&s, s.HandleRect().center().x(), 15);
        // Low red at the handle's centre means only the dark groove was drawn there, with no
        // handle.
        QVERIFY(atHandle.red() < 100);
    }

    // --- accent label and red dot ---

    void accentLabelBar()
    {
        // The bar uses the same colour as the switch's on track. With a height of 30, the top 20 %
        // is 6 rows, so row 2 lies above the bar, and x 10 lies right of it.
        QWidget parent;
        auto *label = new QQuorixLabel(&parent);
        label->setText(QStringLiteral("DPI"));
        label->resize(120, 30);
        const QImage img = ownPaint(label);
        QCOMPARE(img.pixelColor(3, 25), QColor(48, 82, 132));
        QCOMPARE(img.pixelColor(3, 2).alpha(), 0); // the bar covers the lower 80 % only
        QCOMPARE(img.pixelColor(10, 25).alpha(), 0);
    }

    // Once shown, the dot makes itself 12×12 and moves 3 px in from the parent's top and right
    // edges: 200 − 12 − 3 = 185. The earlier move is overridden.
    void redDotPlacesItselfInParent()
    {
        QWidget parent;
        parent.resize(200, 100);
        auto *dot = new QDispRedCircle(&parent);
        dot->move(50, 50);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QCOMPARE(dot->size(), QSize(12, 12));
        QCOMPARE(dot->pos(), QPoint(185, 3));

        // Without a parent, the dot keeps the position it was given.
        QDispRedCircle alone;
        alone.move(40, 40);
        alone.show();
        QCOMPARE(alone.pos(), QPoint(40, 40));
    }
};

// Runs each private slot as a test, with init and cleanup around every one.
QTEST_MAIN(TstWidgetsControls)
#include "tst_widgets_controls.moc"
