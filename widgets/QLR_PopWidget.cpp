#include "widgets/QLR_PopWidget.h"
#include "widgets/AppFont.h"
#include "widgets/ScreenAtCursor.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScreen>
#include <QTextLayout>
#include <QTextOption>
#include <QTimer>

#include <cmath>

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

constexpr int kMinWidth = 270;
constexpr int kHeight = 50;   // of a one-line tip
constexpr int kMargin = 12;   // left and right of the text
constexpr int kTextTop = 10;  // the text's place within a one-line tip: 10 to 34
constexpr int kTextBelow = 16;

// Breaks between words, and inside a word only where it is wider than a line.
QTextOption TextOption()
{
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// A text's width in whole pixels, never less than it takes: a line of this width holds it.
int TextWidth(const QFont &font, const QString &text)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

// The height of a text laid out in lines of this width.
int WrappedHeight(const QFont &font, const QString &text, int width)
{
    QTextLayout layout(text, font);
    layout.setTextOption(TextOption());
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        height += line.height();
    }
    layout.endLayout();
    return int(std::ceil(height));
}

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
    if (near) {
        tip->resize(tip->SizeFor(text, near->window()->size()));
        tip->placeNear(near);
    } else {
        if (tip->m_nearControl) { // back to the corner the other tips use
            tip->m_nearControl = false;
            tip->move(cornerPlace());
        }
        const QRect screen = cursorScreenRect();
        const QSize size = tip->SizeFor(text, QSize(screen.width() - 18, screen.height()));
        // A short text keeps the place; a wider one ends 9 pixels from the right edge, at the bottom.
        if (TextWidth(tip->font(), text) + 2 * kMargin >= kMinWidth)
            tip->move(rightEdge(screen) - size.width() - 9, bottomEdge(screen) - size.height());
        tip->resize(size);
    }
    tip->m_caption = caption;
    tip->m_text = text;
    tip->show();
    tip->m_elapsed = 0;
    tip->m_timer->start();
    tip->update();
}

QSize QLR_PopWidget::SizeFor(const QString &text, const QSize &room) const
{
    const int line = TextWidth(font(), text) + 2 * kMargin;
    const int width = qMax(1, qMin(qMax(line, kMinWidth), room.width()));
    if (line <= width)
        return QSize(width, kHeight);
    const int lines = WrappedHeight(font(), text, qMax(1, width - 2 * kMargin));
    return QSize(width, qMin(kTextTop + lines + kTextBelow, qMax(kHeight, room.height())));
}

QRect QLR_PopWidget::TextRect() const
{
    return QRect(kMargin, kTextTop, width() - 2 * kMargin, height() - kTextTop - kTextBelow);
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
    painter.drawText(QRectF(TextRect()), m_text, TextOption());
}
