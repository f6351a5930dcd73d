/*
 * Builds catalogue files and finds and drives device records for the HID transport tests. Lines
 * made by HidProductLine are wrapped in a YProduct root and written to the program folder, and the
 * product list cache is then cleared. Records from a scan are filtered by node and kind. A
 * listener class is chosen from a record's kind. The emulator's model errors are reported and
 * cleared after each check.
 */
#include "tests/support/HidTestSupport.h"
#include "device/ZR_2_0_KeyboradThread.h"
#include "device/ZR_2_0_MouseThread.h"
#include "device/ZR_YX_MouseThread.h"
#include "app/ProductCatalogue.h"

#include <QFile>
#include <QtTest>

QString HidProductLine(const QString &dir, int type, const QString &name, const QString &code, const QString &blue,
                       const QString &usb, const QString &core, bool zrRtu)
{
    return QStringLiteral("    <SubProduct ProductDir=\"%1\" ProductTyp=\"%2\" ProductName=\"%3\" Productimage=\"x.png\" "
                          "MInImage=\"x.png\" Productpassword=\"%4\" ProductBlue=\"%5\" Productusb=\"%6\" "
                          "ProductHardware=\"H\" dataLength=\"520\" dataLength24g=\"20\" isZrRtu=\"%7\" Core=\"%8\" maxRor=\"1000\"/>")
        .arg(dir).arg(type).arg(name, code, blue, usb).arg(zrRtu ? 1 : 0).arg(core);
}

bool HidWriteCatalogue(const QString &programDir, const QStringList &lines)
{
    QFile f(programDir + QStringLiteral("/YProduct.xml"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<YProduct>\n") + lines.join(QLatin1Char('\n'))
                         + QStringLiteral("\n</YProduct>\n");
    f.write(text.toUtf8());
    f.close();
    // Clearing the cache after the write makes the next catalogue lookup read this file rather
    // than a list kept from before.
    ClearProductListCache();
    return true;
}

QList<DeviceRecord *> HidRecordsOfNode(const QList<DeviceRecord *> &records, uint32_t node)
{
    QList<DeviceRecord *> out;
    for (DeviceRecord *r : records)
        if (r->deviceId == node)
            out.append(r);
    return out;
}

DeviceRecord *HidRecordOfKind(const QList<DeviceRecord *> &records, uint32_t node, int kind)
{
    for (DeviceRecord *r : records)
        if (r->deviceId == node && r->kind == kind)
            return r;
    // Null when the node has no record of that kind; otherwise the first match in list order is
    // returned.
    return nullptr;
}

QHid_Work_Interface *HidStartListener(DeviceRecord *record)
{
    QHid_Work_Interface *listener = nullptr;
    // Any kind other than the keyboard receiver and the wired mouse gets the second-family
    // listener.
    if (record->kind == KindKeyboardReceiver)
        listener = new ZR_2_0_KeyboradThread;
    else if (record->kind == KindMouseWired)
        listener = new ZR_2_0_MouseThread;
    else
        listener = new ZR_YX_MouseThread;
    // The state is set before SetDevice and StartListening, so the listener starts from it.
    record->connectionState = record->kind == KindKeyboardReceiver ? StateWirelessAwake : StateWired;
    listener->SetDevice(record);
    listener->StartListening();
    return listener;
}

void HidCloseAll(QList<DeviceRecord *> &records)
{
    for (DeviceRecord *r : records)
        CloseDeviceRecord(r);
    records.clear();
}

bool HidNoModelErrors()
{
    const QStringList errors = emu::Errors();
    // Cleared before reporting, so one test's errors do not also fail the next check.
    emu::ClearErrors();
    if (errors.isEmpty())
        return true;
    qWarning().noquote() << "model errors:\n" << errors.join(QLatin1Char('\n'));
    return false;
}
