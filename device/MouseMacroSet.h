#pragma once
// The macros a mouse's buttons name, read once for one key write. Those with events go to the
// mouse in one block; a macro whose file holds no events (emptied in the editor, imported or made
// by hand) is sent nothing and its buttons keep their own function, so it never holds up the
// other buttons. A missing or damaged file still stops the write: its buttons would play
// whatever the mouse held before.
#include "mouse/MouseKeyRow.h"

#include <QByteArray>
#include <QStringList>

#include <functional>

struct MouseMacroSet
{
    // "The macro "%1" has no events: ..." said after a write that gave its buttons their own function.
    static constexpr uint kEmptyText = 1183;
    QStringList sent;       // with events, in first-use order: a button's macro index is its place here
    QStringList empty;      // readable, without events
    QStringList unreadable; // missing or damaged
    QByteArray block;       // the macro block of `sent`; empty when there is none or it is too large
    bool tooLarge = false;

    // macroFile: the file of a macro name, empty when the name is no file name.
    static MouseMacroSet Read(const QList<MouseKeyRow> &rows, const std::function<QString(const QString &)> &macroFile);
    bool PlaysNothing(const MouseKeyRow &row) const { return row.valueType == 1 && empty.contains(row.reName); }
    // The code a button is written with when its macro plays nothing: its own function.
    static QString OwnCode(const MouseKeyRow &row) { return row.defaultCode; }
};
