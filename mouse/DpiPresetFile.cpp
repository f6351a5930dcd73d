/*
 * Stores a mouse's DPI preset as an INI file and loads it back. Write puts the product name, then
 * each list with its selection under its own group; Read takes them back through Text and List.
 * Write refuses while the open page's device is going. A list whose joined text is too short is
 * left out of the file together with its selection.
 */
#include "mouse/DpiPresetFile.h"
#include "app/CheckedSave.h"
#include "device/HID_API.h"
#include "app/IniOpeners.h"

#include <QSettings>

#include <memory>

QString DpiPresetFile::Text(const QSettings &ini, const QString &key)
{
    // QSettings reads an unquoted value that holds commas as a string list, so the list is joined
    // again to get the single text back: a stored 400,800 comes back as ["400","800"] and is
    // returned as "400,800".
    const QVariant v = ini.value(key);
    if (v.type() == QVariant::StringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

QStringList DpiPresetFile::List(const QSettings &ini, const QString &key)
{
    const QString text = Text(ini, key);
    // A missing or empty key gives an empty list rather than the one empty item that split would
    // give.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char(','));
}

bool DpiPresetFile::Write(const QString &path, const DpiPreset &preset)
{
    if (HID_API::PageDeviceGoing())
        return false; // the mouse went: its presets stay as they were
    std::unique_ptr<QSettings> ini(OpenIniFile(path));
    ini->setValue(QStringLiteral("Product/name"), preset.productName);
    auto list = [&](const QString &group, const QStringList &values, const QString &select, int longerThan) {
        const QString joined = values.join(QLatin1Char(','));
        // A group is only written when its joined text is longer than longerThan characters. For
        // example, a single count "4" (1 character, limit 1) writes neither DpiCountCombox/values
        // nor its select.
        if (joined.size() <= longerThan)
            return;
        ini->setValue(group + QStringLiteral("/values"), joined);
        ini->setValue(group + QStringLiteral("/select"), select);
    };
    list(QStringLiteral("DpiCountCombox"), preset.countValues, preset.countSelect, 1);
    list(QStringLiteral("MinvalueCombox"), preset.minValues, preset.minSelect, 2);
    list(QStringLiteral("MaxvalueCombox"), preset.maxValues, preset.maxSelect, 2);
    const QString rows = preset.stageValues.join(QLatin1Char(','));
    if (rows.size() > 2) {
        ini->setValue(QStringLiteral("QDpiListWidget/values"), rows);
        ini->setValue(QStringLiteral("QDpiListWidget/select"), preset.select);
    }
    // The result only says whether the file was saved; no cause is logged here.
    return CheckedSave::SyncAndClose(ini); // the caller names the cause
}

DpiPreset DpiPresetFile::Read(const QString &path)
{
    std::unique_ptr<QSettings> ini(OpenIniFile(path));
    DpiPreset p;
    p.productName = Text(*ini, QStringLiteral("Product/name"));
    p.countValues = List(*ini, QStringLiteral("DpiCountCombox/values"));
    p.countSelect = Text(*ini, QStringLiteral("DpiCountCombox/select"));
    p.minValues = List(*ini, QStringLiteral("MinvalueCombox/values"));
    p.minSelect = Text(*ini, QStringLiteral("MinvalueCombox/select"));
    p.maxValues = List(*ini, QStringLiteral("MaxvalueCombox/values"));
    p.maxSelect = Text(*ini, QStringLiteral("MaxvalueCombox/select"));
    p.stageValues = List(*ini, QStringLiteral("QDpiListWidget/values"));
    // A missing or non-numeric select reads as 0 through toInt.
    p.select = Text(*ini, QStringLiteral("QDpiListWidget/select")).toInt();
    return p;
}
