#include "mouse/QItemInputWin.h"
#include "widgets/AppFont.h"

#include <QKeyEvent>

QItemInputWin::QItemInputWin(QWidget *parent) : QLineEdit(parent)
{
    // White on the list's selection blue, and the selected name the other way round: both read
    // at 7.9 : 1 (the grey of old read at 2.3 : 1).
    setStyleSheet(QStringLiteral("background-color: #305284;border:none;color:#ffffff;  border-radius:5px; "
                                 "selection-background-color:#ffffff;selection-color:#305284;"));
    ApplyAppFont(this, 15);
}

void QItemInputWin::keyPressEvent(QKeyEvent *event)
{
    QLineEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Escape) {
        clear();
        Q_EMIT returnPressed();
    }
}

void QItemInputWin::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Another window taking the activation is no end of the edit: the busy sign of the stages a
    // preset click sends shows while the double click opens the editor. The focus comes back
    // with the window.
    if (event->reason() == Qt::ActiveWindowFocusReason)
        return;
    clear();
    Q_EMIT returnPressed();
}
