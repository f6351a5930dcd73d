/*
 * Draws one key of the on-screen keyboard as a label whose look depends on the board's current
 * page. On pages 1 and 2 it shows a rounded fill in the key's own colour. On page 0 it shows a
 * hover tint, an icon for hidden keys, and an outline or coloured text that tells the kind of
 * assignment. on_BuildButtonInfo fixes the key's position data and layout border, on_setChangobj
 * attaches an assignment record and derives a display type from it, and on_Resetdefault or a right
 * click on page 0 drops it again. On page 1, with model 97 selected and the display on, clicks
 * paint or clear the key's colour and report each real change through DiyColorChange.
 */
#include "keyboard/QMultifunKeyButton.h"
#include "app/QXM_Process.h"
#include "keyboard/KeyValueInfo.h"
#include "keyboard/QLStyleKeybordTabWidget.h"
#include "keyboard/QMultifunKeyBoard.h"
#include "lighting/QLightConfigWIdget.h"
#include "widgets/QLR_PopWidget.h"
#include "widgets/RectSwitchButton.h"

#include <QHash>
#include <QMouseEvent>
#include <QPainter>

namespace {
// Falls back to page 0 when no board exists, so keys without a board behave as on the assignment
// page.
uchar BoardPage()
{
    const QMultifunKeyBoard *board = QMultifunKeyBoard::instance();
    return board ? board->CurrentPage : 0;
}
} // namespace

QMultifunKeyButton::QMultifunKeyButton(QWidget *parent) : QLabel(parent)
{
    // The connection is made only if the board already exists when the key is built; a key built
    // earlier never reaches on_DiyColorChange.
    if (QMultifunKeyBoard *board = QMultifunKeyBoard::instance())
        connect(this, &QMultifunKeyButton::DiyColorChange, board, &QMultifunKeyBoard::on_DiyColorChange);
}

void QMultifunKeyButton::on_BuildButtonInfo(int Mkeypos, int Mffectpos, QString MKeyValue, uchar MButDiypos,
                                            bool border, bool dehide)
{
    keypos = Mkeypos;
    Effectpos = Mffectpos;
    KeyValue = MKeyValue;
    Diypos = MButDiypos;
    BorderMode = border ? 1 : 0;
    // Keeps the layout's own border value, because assignments force BorderMode to 1 and resets
    // must restore what the layout asked for.
    m_layoutBorder = BorderMode;
    Hidden = dehide ? 1 : 0;
    // Display type 0 means no assignment: in border mode PaintAssignment then draws nothing.
    DisplayType = 0;
}

void QMultifunKeyButton::on_Resetdefault()
{
    setText(DefaultText);
    DisplayType = 0;
    PictureMode = 0;
    // Only the key's pointer is dropped here; nothing asks the board to remove the record, unlike
    // the right-click path.
    Record = nullptr;
    // An assignment turned the border on; the layout's own value brings a cap text back.
    BorderMode = m_layoutBorder;
}

void QMultifunKeyButton::on_setChangobj(_KeyValueInfo *Info)
{
    Record = Info;
    if (!Info) {
        DisplayType = 0;
        return;
    }
    // Record types map to display types: 3 gives 3, 5 gives 2, 1, 2 and 4 give 1 with picture
    // mode, 0, 6 and 7 give 1 without it, and 8 gives 4. Any other type keeps the previous display
    // type and picture mode. For example, a type 4 record leaves PictureMode 1, so the key is
    // outlined in red rather than blue.
    switch (Info->type) {
    case 3: DisplayType = 3; break;
    case 5: DisplayType = 2; break;
    case 1: case 2: case 4: PictureMode = 1; DisplayType = 1; break;
    case 0: case 6: case 7: PictureMode = 0; DisplayType = 1; break;
    case 8: DisplayType = 4; break;
    default: break;
    }
    // Every non-null record switches the key to border mode, so it shows an outline instead of its
    // cap text until it is reset.
    BorderMode = 1;
    update();
}

void QMultifunKeyButton::on_dispText(QString Text)
{
    setText(Text);
    // Text replaces any picture, so picture mode is cleared and the paint path draws the text
    // again.
    PictureMode = 0;
}

void QMultifunKeyButton::on_disphover(bool h)
{
    Hover = h ? 1 : 0;
    update();
}

QColor QMultifunKeyButton::KeyColor() const
{
    // The stored alpha is ignored here: the returned colour is always opaque.
    return QColor(R, G, B, 255);
}

void QMultifunKeyButton::SetColour(uchar r, uchar g, uchar b, uchar a)
{
    // Skips the repaint when nothing changed; alpha takes part in the comparison even though
    // KeyColor drops it.
    if (r == R && g == G && b == B && a == A)
        return;
    R = r;
    G = g;
    B = b;
    A = a;
    update();
}

// Maps "@n" key names to popup titles; a name missing from the table gives an empty title.
QString QMultifunKeyButton::PopupTitle(const QString &name)
{
    static const QHash<QString, QString> titles = {
        {"@1", "[\n{"}, {"@2", "]\n}"}, {"@3", "|\n\\"}, {"@4", ":\n;"}, {"@5", "''\n'"}, {"@6", "<\n,"},
        {"@7", ">\n."}, {"@8", "/\n?"}, {"@9", "`\n~"}, {"@10", "-\n_"}, {"@11", "=\n+"}, {"@12", "/"},
        {"@13", "*"}, {"@14", QString(QChar(0x4e00))}, {"@15", "+"}, {"@16", "."}, {"@17", "Left"},
        {"@18", "Right"}, {"@19", "Up"}, {"@20", "Down"}, {"@27", "Mute"}, {"@31", "Volume up"},
        {"@32", "Volume down"}};
    return titles.value(name);
}

void QMultifunKeyButton::PaintAssignment(QPainter &p)
{
    const int w = width(), h = height();
    // In border mode only a 2-pixel rounded outline is drawn, and its colour tells the kind of
    // assignment. Picture mode wins over the display type.
    if (BorderMode) {
        if (DisplayType == 0)
            return;
        QColor colour(Qt::black);
        if (PictureMode)
            colour = QColor(255, 0, 25, 255);
        else if (DisplayType == 1)
            colour = QColor(35, 100, 239, 255);
        else if (DisplayType == 2)
            colour = QColor(51, 216, 48, 255);
        else if (DisplayType == 3)
            colour = QColor(255, 95, 21, 255);
        else if (DisplayType == 4)
            colour = QColor(24, 132, 248, 255);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(colour, 2));
        p.drawRoundedRect(QRect(1, 1, w - 2, h - 2), 3, 3);
        return;
    }
    // The magenta pen is kept only for display types outside 1 to 4.
    p.setPen(QColor(255, 0, 255, 255));
    if (PictureMode)
        return;
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // The size shrinks with the text: 12 points for one character or none, 8 for two, 6 for three
    // or more. Display types 2 to 4 then replace the font with a 9-point bold Arial whatever the
    // length.
    QFont font(QStringLiteral("Arial Black"), 12, 1);
    const int length = text().size();
    if (length == 2)
        font.setPointSize(8);
    else if (length > 2)
        font.setPointSize(6);
    switch (DisplayType) {
    case 1: p.setPen(QColor(0, 0, 255, 255)); break;
    case 2: p.setPen(QColor(51, 216, 48, 255)); font = QFont(QStringLiteral("Arial"), 9, 75); break;
    case 3: p.setPen(QColor(255, 95, 21, 255)); font = QFont(QStringLiteral("Arial"), 9, 75); break;
    case 4: p.setPen(QColor(255, 255, 255, 255)); font = QFont(QStringLiteral("Arial"), 9, 75); break;
    default: break;
    }
    p.setFont(font);
    p.drawText(rect(), Qt::AlignCenter, text());
}

void QMultifunKeyButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // geometry() is in the parent's coordinates, so the board paints its background under the key
    // only when it is the direct parent.
    if (const QMultifunKeyBoard *board = QMultifunKeyBoard::instance())
        if (board == parentWidget())
            board->PaintBackgroundUnder(p, geometry()); // the key is opaque over the picture
    const uchar page = BoardPage();
    if (page == 1 || page == 2) {
        // On the colour pages a key whose R, G and B are all zero is left unfilled; any other
        // colour is filled with alpha A, and nothing else is drawn.
        if (R + G + B != 0) {
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(R, G, B, A));
            p.drawRoundedRect(rect(), 5, 5);
        }
        return;
    }
    // Pages other than 0, 1 and 2 get only the background.
    if (page != 0)
        return;
    auto hoverFill = [&] {
        if (!Hover)
            return;
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(17, 184, 255, 150));
        p.drawRoundedRect(rect(), 5, 5);
    };
    // Visible keys get the hover tint under their assignment; hidden keys get the icon, then the
    // assignment, then the tint on top.
    if (!Hidden) {
        hoverFill();
        PaintAssignment(p);
        return;
    }
    const QString name = objectName();
    QString icon = QStringLiteral("Help.png");
    // The icon is chosen by object name; every other name falls back to "Help.png".
    if (name == QLatin1String("@27"))
        icon = QStringLiteral("Mute.png");
    else if (name == QLatin1String("@31") || name == QLatin1String("@38"))
        icon = QStringLiteral("Up.png");
    else if (name == QLatin1String("@32") || name == QLatin1String("@39"))
        icon = QStringLiteral("Down.png");
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawPixmap(QRect(2, 2, 36, 36), QPixmap(QStringLiteral(":/new/prefix1/Imges/QLStyleKeybordTabWidget/") + icon));
    PaintAssignment(p);
    hoverFill();
}

void QMultifunKeyButton::enterEvent(QEvent *)
{
    // The popup opens only on page 0 for a key with a record, but the hover state is set on every
    // page.
    if (BoardPage() == 0 && Record) {
        QString title = objectName(), body;
        // For type 3 the body is language text 5 with its first "%s" replaced by the record's
        // LeftValue. For other types the body is LeftValue, titled through PopupTitle when the
        // record's name contains '@'.
        if (Record->type == 3) {
            // The name is substituted as plain text: a "%" in it is never read as a directive.
            body = GetLangText(5);
            const int at = body.indexOf(QLatin1String("%s"));
            if (at >= 0)
                body.replace(at, 2, Record->LeftValue);
        } else {
            body = Record->LeftValue;
            if (Record->KeyButtonName.contains(QLatin1Char('@')))
                title = PopupTitle(Record->KeyButtonName);
        }
        if (QLStyleKeybordTabWidget *page = QLStyleKeybordTabWidget::instance())
            page->ShowKeyInfoPopup(title, body);
    }
    Hover = 1;
    update();
}

void QMultifunKeyButton::leaveEvent(QEvent *)
{
    // The popup is hidden on every leave, whether or not this key opened it.
    if (QLStyleKeybordTabWidget *page = QLStyleKeybordTabWidget::instance())
        page->HidePopup();
    Hover = 0;
    update();
}

void QMultifunKeyButton::mousePressEvent(QMouseEvent *event)
{
    QMultifunKeyBoard *board = QMultifunKeyBoard::instance();
    QLStyleKeybordTabWidget *page = QLStyleKeybordTabWidget::instance();
    const QLightConfigWIdget *light = QLightConfigWIdget::instance();
    const uchar current = BoardPage();
    // custom needs page 1, a visible key, light model 97 and a tab widget; painting additionally
    // needs the tab's display switched on.
    const bool custom = current == 1 && !Hidden && light && light->CurrentEffectFlag() == 97 && page;
    const bool painting = custom && page->IsDisplayOn();
    bool changed = false;
    // A right click on page 0 clears the assignment whatever display type the key has.
    if (event->button() == Qt::RightButton && current == 0) {
        setText(DefaultText);
        PictureMode = 0;
        DisplayType = 0;
        BorderMode = m_layoutBorder;
        if (Record) {
            // The key lets go of the record before its table releases it.
            _KeyValueInfo *record = Record;
            Record = nullptr;
            // The level comes from the tab widget's level combo, or 0 when there is no tab widget.
            if (board)
                board->RemoveKeyValue(static_cast<uchar>(page ? page->LevelComboIndex() : 0), record);
        }
    } else if (event->button() == Qt::RightButton && painting) {
        // Only keys whose components sum to more than 5 are cleared. For example, (2, 2, 1) sums
        // to 5, so it is left as it is and no signal is sent.
        if (R + G + B > 5) {
            R = G = B = 0;
            changed = true;
        }
    } else if (event->button() == Qt::LeftButton && painting && board) {
        // The colour is copied only when it differs, so repeated clicks with the same board colour
        // emit nothing.
        if (R != board->LightR || G != board->LightG || B != board->LightB) {
            R = board->LightR;
            G = board->LightG;
            B = board->LightB;
            changed = true;
        }
    } else if ((event->button() == Qt::LeftButton || event->button() == Qt::RightButton) && custom) {
        // Keys are painted on the live preview only: without it the click says so instead, beside
        // the live preview switch (the key when the switch is not shown).
        const QWidget *toggle = page->ButDIpsAc;
        QLR_PopWidget::Pop(QString(), GetLangText(1030), toggle && toggle->isVisible() ? toggle : this);
    }
    // The key repaints after every press, but DiyColorChange fires only when its colour really
    // changed.
    update();
    if (changed)
        Q_EMIT DiyColorChange(this);
}
