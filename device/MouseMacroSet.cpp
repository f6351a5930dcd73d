/*
 * Sorts the macro names that key rows of value type 1 refer to into sent, empty and unreadable,
 * reading each name's file once. The macro block is built only when every named file could be
 * read.
 */
#include "device/MouseMacroSet.h"
#include "device/QHid_Work_Interface.h"
#include "macros/QJsonConfing.h"


MouseMacroSet MouseMacroSet::Read(const QList<MouseKeyRow> &rows, const std::function<QString(const QString &)> &macroFile)
{
    MouseMacroSet set;
    QList<QByteArray> data;
    for (const MouseKeyRow &row : rows) {
        const QString &name = row.reName;
        // Rows that are not macros, and names already sorted, are skipped. Each file is thus read
        // once, and `sent` keeps first-use order.
        if (row.valueType != 1 || set.sent.contains(name) || set.empty.contains(name) || set.unreadable.contains(name))
            continue;
        const QString path = macroFile(name);
        const QByteArray events = path.isEmpty() ? QByteArray() : QJsonConfing::ReadMacroEvents(path);
        if (!events.isEmpty()) {
            set.sent.append(name);
            data.append(events);
        } else if (!path.isEmpty() && QJsonConfing::HoldsNoEvents(path)) {
            set.empty.append(name);
        } else {
            set.unreadable.append(name);
        }
    }
    // One unreadable name leaves `block` empty, even when other macros have events.
    if (!data.isEmpty() && set.unreadable.isEmpty())
        set.block = BuildMacroBlock(data, &set.tooLarge);
    return set;
}
