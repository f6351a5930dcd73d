/*
 * A single frameless, translucent tooltip label stands in for a window while it minimises or
 * restores. AnimateMinimize copies the window's picture and geometry onto the label, minimises the
 * real window and flies the label toward the bottom-right corner of the screen under the cursor.
 * AnimateRestore flies the label back to the saved geometry before showing the window again.
 * startAnimation takes its duration and end rectangle from m_mode, which each caller sets just
 * before calling it.
 */
#include "app/QAnimationEffectsLable.h"
#include "app/DelayMs.h"
#include "widgets/ScreenAtCursor.h"

#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>

QAnimationEffectsLable *QAnimationEffectsLable::instance()
{
    static QAnimationEffectsLable *label = new QAnimationEffectsLable;
    return label;
}

QAnimationEffectsLable::QAnimationEffectsLable()
    : QLabel(nullptr)
    , m_animation(new QPropertyAnimation(this, "geometry", this))
    , m_hideTimer(new QTimer(this))
{
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
    setAttribute(Qt::WA_TranslucentBackground);
    m_hideTimer->setSingleShot(true);
    connect(m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
}

void QAnimationEffectsLable::startAnimation()
{
    // Stopping first lets a flight still running restart from the label's current geometry.
    m_animation->stop();
    m_animation->setLoopCount(1);
    m_animation->setStartValue(geometry());
    if (m_mode == Minimize) {
        m_animation->setDuration(220);
        // With a screen at 0,0 of 1920x1080 the end is QRect(1920, 1080, 100, 100): the label
        // shrinks to 100x100 past the corner.
        m_animation->setEndValue(QRect(m_screen.x() + m_screen.width(), m_screen.y() + m_screen.height(), 100, 100));
    } else if (m_mode == Restore) {
        m_animation->setDuration(250);
        m_animation->setEndValue(m_saved);
    } else {
        // Any other mode starts nothing.
        return;
    }
    m_animation->start();
}

void QAnimationEffectsLable::AnimateMinimize(QWidget *w)
{
    if (!w)
        return;
    const QPixmap snapshot = w->grab();
    m_saved = w->geometry();
    setGeometry(m_saved);
    setPixmap(snapshot);

    // The window is transparent while it minimises, and opaque again for its later restore.
    w->setWindowOpacity(0);
    w->showMinimized();
    w->setWindowOpacity(1);

    show();
    m_mode = Minimize;
    QScreen *screen = ScreenAtCursor();
    // Without a screen the empty rectangle makes the end QRect(0, 0, 100, 100).
    m_screen = screen ? screen->geometry() : QRect();
    startAnimation();
    // 300 ms outlasts the 220 ms flight.
    m_hideTimer->start(300);
}

void QAnimationEffectsLable::AnimateRestore(QWidget *w)
{
    if (!w)
        return;
    // Stops a pending hide from a minimise so it cannot cut this flight short.
    m_hideTimer->stop();
    // Nothing was minimised through here, so there is no snapshot to fly back.
    if (m_saved.isValid()) {
        show();
        m_mode = Restore;
        startAnimation();
        // 300 ms covers the 250 ms flight.
        DelayMs(300);
        // On a busy machine the flight may still be short of the window: land it before hiding.
        if (m_animation->state() != QAbstractAnimation::Stopped)
            m_animation->setCurrentTime(m_animation->duration());
        hide();
    }
    w->setVisible(true);
}
