/*
 * Shows one row of a user configuration list: an icon, the file name without ".xml", and on hover
 * a lighter name with an "X" delete mark. A left press in the delete area emits DeleteItem, except
 * for the two protected names; any other left press emits OPenConfigFile with the same name.
 */
#include "keyboard/QUserConfig_Item.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
QString WithoutXml(QString text)
{
    // Only one trailing, case-sensitive ".xml" is removed: "a.XML" stays as it is.
    if (text.endsWith(QLatin1String(".xml")))
        text.chop(4);
    return text;
}
} // namespace

QUserConfig_Item::QUserConfig_Item(QWidget *parent)
    : QConfigListItemBase(parent), m_picture(QStringLiteral(":/new/prefix1/Imges/ConfihFile_25px.png"))
{
    ShowWholeNameOnHover();
}

void QUserConfig_Item::SetItemInfo(const QString &left, const QString &centre, const QString &code)
{
    m_left = WithoutXml(left);
    m_centre = WithoutXml(centre);
    m_code = code;
    UpdateNameTip();
    update();
}

bool QUserConfig_Item::IsProtectedName(const QString &name)
{
    // The comparison is exact and case-sensitive.
    return name == QLatin1String("Base") || name == QLatin1String("imageAndLines");
}

void QUserConfig_Item::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The second press of a double click comes here too (QWidget's default): after the first
    // deleted this row's predecessor, it would delete the row that moved under the pointer.
    if (event->type() == QEvent::MouseButtonDblClick && InDeleteArea(event->pos()))
        return;
    // A protected name pressed in the delete area opens the file instead of deleting it.
    if (InDeleteArea(event->pos()) && !IsProtectedName(m_left))
        Q_EMIT DeleteItem(m_left);
    else
        Q_EMIT OPenConfigFile(m_left);
}

void QUserConfig_Item::enterEvent(QEvent *)
{
    m_hover = true;
    update();
}

void QUserConfig_Item::leaveEvent(QEvent *)
{
    m_hover = false;
    update();
}

void QUserConfig_Item::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(0, 7, m_picture);
    p.setPen(m_hover ? QColor(187, 187, 187) : QColor(Qt::white));
    p.drawText(NameRect(), Qt::AlignLeft | Qt::AlignVCenter, ShownText());
    // The delete mark is hidden for protected names, matching the press rule.
    if (m_hover && !IsProtectedName(m_left))
        p.drawText(DeleteArea(), Qt::AlignCenter, QStringLiteral("X"));
    PaintBorder(p);
}
