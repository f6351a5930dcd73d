/*
 * Reads a product's factory button layout and turns it into key rows for the mouse workers,
 * recording in the macro set each macro that those rows name.
 */
#include "device/FactoryKeyRows.h"
#include "app/AppDirPath.h"
#include "app/IniOpeners.h"
#include "mouse/QBackLineMange.h"

QList<MouseKeyRow> FactoryKeyRows(const QString &productFolder, MouseMacroSet &macros)
{
    QList<MouseKeyRow> rows;
    if (!IsSafeFileComponent(productFolder))
        return rows;
    const QString path = QStringLiteral("%1/Products/%2/UserConfig/Base/Base.xml").arg(AppDirPath(), productFolder);
    for (const QVector<LineKeyRecord> &picture : QBackLineMange().Read(path, nullptr, nullptr, nullptr)) {
        for (const LineKeyRecord &r : picture) {
            // A row that has both a new name and a new code sends the new code; otherwise the
            // default code is sent, so a row with an empty name keeps its default.
            const QString code = !r.reName.isEmpty() && !r.recode.isEmpty() ? r.recode : r.defaultCode;
            rows.append({r.sendAddress, r.valueType, code, r.reName, r.defaultCode});
            if (r.valueType == 1 && !macros.empty.contains(r.reName))
                macros.empty.append(r.reName);
        }
    }
    return rows;
}
