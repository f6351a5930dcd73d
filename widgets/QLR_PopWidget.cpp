#include "widgets/QLR_PopWidget.h"
#include "widgets/AppFont.h"
#include "widgets/ScreenAtCursor.h"

#include <QPainter>
#include <QScreen>
#include <QTimer>

QPointer<QLR_PopWidget> QLR_PopWidget::s_shared;

namespace {
// The geometry of the screen under the cursor; an empty rectangle only without any screen.
QRect cursorScreenRect()
{
    QScreen *screen = ScreenAtCursor();
    return screen ? screen->geometry() : QRect();
}

// Edges as "x + width" and "y + height", the way the tip's placement counts them.
int rightEdge(const QRect &r) { return r.x() + r.width(); }
int bottomEdge(const QRect &r) { return r.y() + r.height(); }

QPoint cornerPlace()
{
    const QRect screen = cursorScreenRect();
    return QPoint(rightEdge(screen) - 279, bottomEdge(screen) - 110);
}
} // namespace

QLR_PopWidget::QLR_PopWidget()
    : QWidget(nullptr)
    , m_timer(new QTimer(this))
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    move(cornerPlace());
    resize(270, 30);
    connect(m_timer, &QTimer::timeout, this, &QLR_PopWidget::on_timeout);
    m_timer->setInterval(20);
    setFont(LoadAppFont(20));
}

QLR_PopWidget *QLR_PopWidget::Current()
{
    return s_shared;
}

void QLR_PopWidget::Pop(const QString &caption, const QString &text, const QWidget *near)
{
    if (!s_shared)
        s_shared = new QLR_PopWidget;
    QLR_PopWidget *tip = s_shared;
    int width = 15 * text.length();
    if (near) {
        width = qMin(qMax(width, 270), near->window()->width());
        tip->resize(width, 50);
        tip->placeNear(near);
    } else {
        if (tip->m_nearControl) { // back to the corner the other tips use
            tip->m_nearControl = false;
            tip->move(cornerPlace());
        }
        if (width >= 270) {
            const QRect screen = cursorScreenRect();
            tip->move(rightEdge(screen) - width - 9, bottomEdge(screen) - 50);
        } else {
            width = 270;
        }
    }
    tip->resize(width, 50);
    tip->m_caption = caption;
    tip->m_text = text;
    tip->show();
    tip->m_elapsed = 0;
    tip->m_timer->start();
    tip->update();
}

// Under the control, or above it where the window ends first; never past the window's edges.
void QLR_PopWidget::placeNear(const QWidget *near)
{
    m_nearControl = true;
    const QRect window = near->window()->geometry();
    QRect place(QPoint(), size());
    place.moveCenter(near->mapToGlobal(near->rect().center()));
    const int below = near->mapToGlobal(QPoint(0, near->height())).y() + 4;
    const int above = near->mapToGlobal(QPoint()).y() - 4 - height();
    place.moveTop(below + height() <= bottomEdge(window) ? below : above);
    place.moveLeft(qMax(window.left(), qMin(place.left(), rightEdge(window) - width())));
    place.moveTop(qMax(window.top(), qMin(place.top(), bottomEdge(window) - height())));
    move(place.topLeft());
}

void QLR_PopWidget::on_timeout()
{
    m_elapsed += 6;
    if (width() > m_elapsed) {
        update();
        return;
    }
    m_timer->stop();
    if (s_shared == this)
        s_shared.clear();
    hide();
    close();
}

void QLR_PopWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(10, 11, 12));
    painter.drawRoundedRect(rect(), 5, 5);
    const int barWidth = width() - m_elapsed;
    if (barWidth > 0) {
        painter.setBrush(QColor(48, 82, 132));
        painter.drawRoundedRect(QRect(0, 0, barWidth, height()), 5, 5);
    }
    painter.setPen(Qt::white);
    painter.drawText(QRect(QPoint(0, 10), QPoint(width() - 1, height() / 2 + 9)), Qt::AlignCenter, m_text);
}
