/*
 * Holds the shared state of a configuration-list row: a left text and a centre text, each possibly
 * tied to a language-text id, plus a code string. SetItemInfo resolves "@<id>" texts and keeps
 * their ids, so that the language slot connected in the constructor can reload them. Both paths
 * then refresh the optional whole-name tool tip and repaint. Geometry helpers give the name and
 * delete areas and draw the bottom border.
 */
#include "keyboard/QConfigListItemBase.h"
#include "app/QXM_Process.h"

#include <QEvent>
#include <QPainter>
#include <QToolTip>

namespace {
// "@<id>" shows the text of that id and stores the id; "" stores id 0; other texts leave it.
QString Resolve(const QString &text, quint16 &id)
{
    if (text.isEmpty()) {
        id = 0;
        return text;
    }
    if (!text.startsWith(QLatin1Char('@')))
        return text;
    // Every "@" is removed, so "@12" stores id 12 and shows the text of 12; text that does not
    // parse as a number gives id 0, which the language slot skips.
    QString number = text;
    number.remove(QLatin1Char('@'));
    id = static_cast<quint16>(number.toUInt());
    return GetLangText(id);
}
} // namespace

QConfigListItemBase::QConfigListItemBase(QWidget *parent) : QWidget(parent)
{
    connect(QXM_Process::instance(), &QXM_Process::LanguageChange, this, &QConfigListItemBase::on_LangueChange);
}

int QConfigListItemBase::ItemType() const
{
    return -1;
}

bool QConfigListItemBase::IsCollapsed() const
{
    return false;
}

void QConfigListItemBase::SetItemInfo(const QString &left, const QString &centre, const QString &code)
{
    m_left = Resolve(left, m_leftId);
    m_centre = Resolve(centre, m_centreId);
    m_code = code;
    // The tip is brought up to date before the repaint, so hovering shows the whole name of the
    // new text.
    UpdateNameTip();
    update();
}

QString QConfigListItemBase::DragText() const
{
    return m_centre.isEmpty() ? m_left : m_centre;
}

QRect QConfigListItemBase::NameRect() const
{
    // A QRect built from two corners counts both ends, so a row 300 wide gives a name area from x
    // 30 to 229, 200 pixels.
    return QRect(QPoint(30, 5), QPoint(width() - 71, height() + 4));
}

QString QConfigListItemBase::ShownText() const
{
    // qMax keeps the width at 0 on a row narrower than the margins, where the area's width would
    // be negative.
    return fontMetrics().elidedText(m_left, Qt::ElideRight, qMax(0, NameRect().width()));
}

void QConfigListItemBase::ShowWholeNameOnHover()
{
    m_nameTip = true;
    // The lists' containers make every widget below them transparent, the tip window included:
    // it came up as an empty dark box. The row gives its tip the tip colours of the rest of the
    // program.
    const QPalette tip = QToolTip::palette();
    setStyleSheet(QStringLiteral("QToolTip { color: %1; background-color: %2; border: 1px solid %1; padding: 1px; }")
                      .arg(tip.color(QPalette::ToolTipText).name(), tip.color(QPalette::ToolTipBase).name()));
    UpdateNameTip();
}

void QConfigListItemBase::UpdateNameTip()
{
    // An empty tip removes it, so a name that fits whole shows no tip.
    if (m_nameTip)
        setToolTip(ShownText() == m_left ? QString() : m_left);
}

void QConfigListItemBase::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    UpdateNameTip();
}

void QConfigListItemBase::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        UpdateNameTip();
}

void QConfigListItemBase::on_LangueChange()
{
    // Id 0 marks a plain text, which stays as it was set.
    if (m_leftId)
        m_left = GetLangText(m_leftId);
    if (m_centreId)
        m_centre = GetLangText(m_centreId);
    UpdateNameTip();
    update();
}

void QConfigListItemBase::PaintBorder(QPainter &painter) const
{
    painter.setPen(QPen(QColor(64, 65, 66), 2));
    painter.drawLine(0, height() - 1, width(), height() - 1);
}

QRect QConfigListItemBase::DeleteArea() const
{
    // The last 20 pixels of the row, from width - 20 to width - 1.
    return QRect(QPoint(width() - 20, 5), QPoint(width() - 1, height() + 4));
}

bool QConfigListItemBase::InDeleteArea(const QPoint &pos) const
{
    return DeleteArea().contains(pos);
}
