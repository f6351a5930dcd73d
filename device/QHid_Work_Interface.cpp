/*
 * Drives one HID device record from a worker thread: it sends short 20-byte reports that end in a
 * sum byte, and feature reports of up to 520 bytes, and reads their replies, sorting out status
 * notices that arrive between them. A code request checks that a wireless device answers, and the
 * key writes, macro uploads, mouse key maps and multi-packet reads all depend on it. Key tables
 * are built per layer from the key file, the product data and the layout, and only changed layers
 * are sent; m_SentLayers remembers what the keyboard holds. Every write-and-read exchange holds
 * the record's io lock, so the listener thread cannot take its reply. Results go back to the main
 * widget through queued signals.
 */
#include "device/QHid_Work_Interface.h"
#include "app/AppDirPath.h"
#include "app/DelayMs.h"
#include "app/IniOpeners.h"
#include "app/LogWriter.h"
#include "app/MainWidget.h"
#include "app/ProductCatalogue.h"
#include "app/QXM_Process.h"
#include "device/ByteTools.h"
#include "device/DeviceRecord.h"
#include "keyboard/KeyConfigChoice.h"
#include "keyboard/QConfigBuildManage_Pro.h"
#include "keyboard/Zr_KeyBord_Key_Info_toXml.h"
#include "device/QKeyBoradMApMange.h"
#include "macros/QJsonConfing.h"
#include "mouse/MouseButtonPlaces.h"
#include "platform/HidPlatform.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
// Size of the staging buffer FeatureCall copies a report into; any longer length is cut down to
// it.
const int kFeatureStage = 2050;

// The sum is kept to 8 bits: bytes 0xF0 and 0x20 add to 0x110 and give 0x10. When from >= to,
// nothing is added and the result is 0.
uint8_t SumRange(const uchar *b, int from, int to) // bytes from .. to-1
{
    unsigned s = 0;
    for (int i = from; i < to; ++i)
        s += b[i];
    return static_cast<uint8_t>(s);
}

// A code that tells the device answered: at least 10 characters and not all zeros.
bool IsAnswer(const QString &code)
{
    // The fixed text RequestGrabCode returns for a wired device is 18 characters long and not all
    // zeros, so it counts as an answer. "0000000000" does not.
    if (code.size() < 10)
        return false;
    for (QChar c : code)
        if (c != QLatin1Char('0'))
            return true;
    return false;
}
} // namespace

// Every wait and time-out in this worker passes through here, so the platform layer can scale all
// of them together.
int QHid_Work_Interface::Ms(int ms)
{
    return platform::HidScaledMs(ms);
}

// The signals are wired only when a main widget already exists; otherwise they reach nobody.
QHid_Work_Interface::QHid_Work_Interface(QObject *parent) : QThread(parent)
{
    if (MainWidget *main = MainWidget::instance()) {
        connect(this, &QHid_Work_Interface::MessgBox, main, &MainWidget::on_CloroMessgBox);
        connect(this, &QHid_Work_Interface::ErrorPop, main, &MainWidget::on_ErrorMessgeBox);
        connect(this, &QHid_Work_Interface::ShowBusy, main, QOverload<>::of(&MainWidget::on_Show_busy_Status));
        connect(this, &QHid_Work_Interface::HideBusy, main, &MainWidget::on_Hide_busy_Status);
        connect(this, &QHid_Work_Interface::DomPopMessge, main, &MainWidget::on_PopBottomWindow);
    }
}

QHid_Work_Interface::~QHid_Work_Interface() = default;

// This object lives on the GUI thread: from the worker's thread the call is queued there.
void QHid_Work_Interface::PostMessgBox(uint textId)
{
    // invokeMethod with a functor queues the call when the caller is on another thread, and runs
    // it directly on the object's own thread. The text is looked up when the call is delivered.
    QMetaObject::invokeMethod(this, [this, textId] { Q_EMIT MessgBox(GetLangText(textId)); });
}

void QHid_Work_Interface::PostDomPopMessge(uint titleId, uint messageId)
{
    QMetaObject::invokeMethod(this, [this, titleId, messageId] {
        Q_EMIT DomPopMessge(GetLangText(titleId), GetLangText(messageId));
    });
}

void QHid_Work_Interface::PostDeviceName(DeviceRecord *record, const QString &name)
{
    if (!record)
        return;
    // On the object's own thread the name is set at once; only calls from another thread need the
    // queued check below.
    if (QThread::currentThread() == thread()) {
        record->SetName(name);
        return;
    }
    // Dropped with the worker; a record the worker no longer holds may be closed by then.
    QMetaObject::invokeMethod(this, [this, record, name] {
        // The record is named only if it is still one of the two this worker holds when the queued
        // call runs.
        if (record == m_Device || record == m_CommandDevice)
            record->SetName(name);
    });
}

void QHid_Work_Interface::SetReplyTimeout(int ms)
{
    // Zero or a negative value restores the default instead of disabling the wait.
    m_ReplyTimeout = ms > 0 ? ms : kDefaultReplyTimeoutMs;
}

void QHid_Work_Interface::SetRetransmissions(int count)
{
    m_Retransmissions = count > 0 ? count : kDefaultRetransmissions;
}

// ---- base operations: do nothing ------------------------------------------------------------

void QHid_Work_Interface::SetOptionFlag(uchar) {}
void QHid_Work_Interface::ReadStatusOnce(uchar) {}
QString QHid_Work_Interface::ReadDeviceCode() { return QString(); }
// With no arrival data of its own, this falls back to the device code read, which is empty here.
QString QHid_Work_Interface::ReadArrivalData() { return ReadDeviceCode(); }
bool QHid_Work_Interface::CheckOnline() { return false; }
void QHid_Work_Interface::WriteKeys() {}
void QHid_Work_Interface::WriteDpiTable() {}
void QHid_Work_Interface::WriteConfigBlock() {}
void QHid_Work_Interface::RestartListening() {}
void QHid_Work_Interface::WriteDiyColorMap() {}
void QHid_Work_Interface::RecoverConfig() {}
void QHid_Work_Interface::ApplyDefaults() {}
void QHid_Work_Interface::SynchronizingDeviceData() {}
void QHid_Work_Interface::ChangeLightModel() {}
void QHid_Work_Interface::ChangeLightMColor() {}
void QHid_Work_Interface::ChangeLightColor() {}
void QHid_Work_Interface::ChangeLightSpeedLuminance() {}
// Takes ownership of the buffer, so a caller must pass an array allocated with new[] and must not
// use it afterwards.
void QHid_Work_Interface::QueueCommand(uchar *buffer, int, int) { delete[] buffer; }
void QHid_Work_Interface::CommandMarker(uchar *) {}
void QHid_Work_Interface::SetParam(uchar, uint, uint, uint, uint, uint, uint) {}
void QHid_Work_Interface::StartListening() {}
void QHid_Work_Interface::StopListening() {}

// ---- short reports, notices, the code request, the listener ------------------------------

void QHid_Work_Interface::SetDevice(DeviceRecord *device)
{
    // A running listener reads the pointer: the same record is not written again under it.
    if (m_Device != device)
        m_Device = device;
}

void QHid_Work_Interface::SetDevices(DeviceRecord *command, DeviceRecord *listening)
{
    // isRunning() together with another calling thread means the listener is live; from inside
    // run() itself, wait() would block on its own thread, so it is skipped there.
    const bool running = isRunning() && QThread::currentThread() != this;
    const bool restart = running && m_ListenFlag;
    if (running) {
        StopListening();
        // The listener must have ended before either pointer changes, because it reads them
        // without a lock.
        wait();
    }
    // A null argument leaves that pointer as it was.
    if (command)
        m_CommandDevice = command;
    if (listening)
        SetDevice(listening);
    // The listener is restarted only if it was listening before the swap.
    if (restart)
        StartListening();
}

void QHid_Work_Interface::MarkAsleep()
{
    if (m_Device)
        m_Device->connectionState = StateWirelessAsleep;
    // The signal is sent even when no record is held, so the page still shows the device as
    // asleep.
    Q_EMIT Device_Put_Chenge(m_DeviceId, false);
}

int QHid_Work_Interface::ReadReport(DeviceRecord *device, uchar *buffer, int length, int timeoutMs)
{
    // A negative return means no read was made; callers treat it like a lost device.
    if (!device || !buffer || length < 1)
        return -1;
    int status = 0;
    int sleepWake = 0;
    QElapsedTimer cap; // the notice loop never outlasts the reply time-out
    cap.start();
    int n = hid_read_timeout_status(device, buffer, length, Ms(timeoutMs), &status);
    // Replies whose byte 1 is 0x0A are status notices, not the answer being waited for. They are
    // read past, and the last non-zero status they carry is kept as the sleep or wake state.
    while (n >= 2 && buffer[1] == 0x0A) {
        if (status != 0)
            sleepWake = status;
        else if (n >= 7)
            WriteLogLine(QStringLiteral("status notice during a command: ") + HexDump(buffer, std::min(n, 20)));
        // Cleared so that the bytes of a notice cannot remain behind a shorter report read next.
        std::memset(buffer, 0, static_cast<size_t>(length));
        // Even a stream of notices ends once the reply time-out has passed, and 0 is returned as
        // if nothing came.
        if (cap.elapsed() > Ms(m_ReplyTimeout)) {
            n = 0;
            break;
        }
        n = hid_read_timeout_status(device, buffer, length, Ms(timeoutMs), &status);
    }
    // A positive status means awake and a negative one means asleep. Only the last one seen
    // decides, and the page is told once, after the loop.
    if (sleepWake > 0) {
        device->connectionState = StateWirelessAwake;
        Q_EMIT Device_Put_Chenge(m_DeviceId, true);
    } else if (sleepWake < 0) {
        device->connectionState = StateWirelessAsleep;
        Q_EMIT Device_Put_Chenge(m_DeviceId, false);
    }
    return n;
}

int QHid_Work_Interface::ReadReportWithStatus(DeviceRecord *device, uchar *buffer, int length, int timeoutMs)
{
    // Unlike ReadReport, this has no notice loop: a notice is returned to the caller, and its
    // status only updates the record.
    if (!device)
        return -1;
    int status = 0;
    // The listener's read keeps its real period under the tests' time scale: it decides how long
    // another thread waits for the device, and a shortened one would hide such a wait.
    const int n = hid_read_timeout_status(device, buffer, length, timeoutMs, &status);
    // Reports shorter than 2 bytes change no state, whatever status came with them.
    if (n >= 2 && status > 0) {
        device->connectionState = StateWirelessAwake;
        Q_EMIT Device_Put_Chenge(m_DeviceId, true);
    } else if (n >= 2 && status < 0) {
        device->connectionState = StateWirelessAsleep;
        Q_EMIT Device_Put_Chenge(m_DeviceId, false);
    }
    return n;
}

QString QHid_Work_Interface::RequestGrabCode()
{
    DeviceRecord *d = m_Device;
    if (!d)
        return QString();
    const uint8_t state = d->connectionState;
    // A wired or unknown-state device is taken as present without asking it. Its stored code is
    // used, or a fixed text that IsAnswer accepts.
    if (state == StateNone || state == StateWired) {
        const QString code = d->CodeText();
        return code.isEmpty() ? QStringLiteral("Z r ProDuct Online") : code;
    }
    uchar request[20] = {};
    request[0] = d->reportId;
    request[1] = 0x05;
    request[2] = 0x01;
    // The request is report id, 0x05, 0x01, then zeros, with ByteSum19's sum byte last.
    request[19] = ByteSum19(request);
    // The listener may still be running beside this request (the manager asks it before a key
    // write): holding the record's lock from the write to the last read waits for the
    // listener's current read and keeps it from taking the reply.
    std::unique_lock<DeviceIoLock> exchange(d->io);
    if (RecordWrite(d, request, 20) < 1)
        return QString();
    WriteLogLine(QStringLiteral("发送请求命令: ") + HexDump(request, 20));
    // Never more than 20 bytes are read, and fewer when the record's output length is shorter.
    const int readLength = std::min<int>(20, d->outputLength > 0 ? d->outputLength : 20);
    for (int attempt = 1; attempt <= 10; ++attempt) {
        uchar reply[20] = {};
        // Up to 10 reads of 200 ms each, so about 2 s before giving up. Replies with another
        // command byte are skipped.
        const int n = ReadReport(d, reply, readLength, 200);
        if (n > 0 && reply[1] == 0x05) {
            // Bytes 5 to 10 of the reply become the code, as hex text with the spaces of HexDump
            // removed.
            const QString code = HexDump(reply + 5, 6).remove(QLatin1Char(' '));
            WriteLogLine(QStringLiteral("截取密码成功 :") + code);
            // The lock is released before the pause so the listener can read again during it.
            exchange.unlock();
            msleep(static_cast<unsigned long>(Ms(100)));
            return code;
        }
        WriteLogLine(QString::asprintf("截取密码失败第%d次 :", attempt));
        if (n < 0)
            break; // the device is gone: every further read fails at once
    }
    return QString();
}

bool QHid_Work_Interface::CheckAwake()
{
    const QString code = RequestGrabCode();
    // On no answer, the key write is reported failed with text 970 and the device is marked
    // asleep, so callers need do nothing more.
    if (!IsAnswer(code)) {
        WriteLogLine(QStringLiteral("键值未写入: 设备未应答 ") + m_KeyFile);
        if (SaysKeyRefusal(970))
            PostMessgBox(970);
        Q_EMIT HideBusy();
        Q_EMIT ChangeResetKeyvalueRetul(false, m_KeyFile, m_ChangedLayer, 970);
        MarkAsleep();
        return false;
    }
    return true;
}

bool QHid_Work_Interface::SaysKeyRefusal(uint unsent) const
{
    // Silent whenever m_QuietKeyRefusal is set. With a non-zero unsent text, it is also silent
    // when KeyConfigChoice::SaysUnsent already speaks for this key file.
    return !m_QuietKeyRefusal && !(unsent && KeyConfigChoice::SaysUnsent(m_KeyFile));
}

void QHid_Work_Interface::GrabCodeTask(int &result)
{
    DeviceRecord *d = m_Device;
    // Result 0 means not answered. Every path that leaves 0 hides the busy view, while a result of
    // 1 leaves the view to the caller.
    result = 0;
    if (!d) {
        Q_EMIT HideBusy();
        return;
    }
    if (d->connectionState == StateWired) {
        result = 1;
        return;
    }
    // This kind of receiver is asked through a feature report, and byte 8 of its reply is the
    // result itself. At least 501 bytes of feature length are needed for the exchange.
    if (d->deviceType == 1 && d->subType == 2 && d->featureLength >= 501) {
        uchar report[520] = {};
        report[1] = 0x09;
        report[2] = 0x07;
        report[4] = 1;
        report[6] = 1;
        const int len = std::min<int>(d->featureLength, 520);
        SetFeatureReport(d, report, len);
        msleep(static_cast<unsigned long>(Ms(10)));
        GetFeatureReport(d, report, len);
        result = report[8];
        if (result == 0)
            Q_EMIT HideBusy();
        return;
    }
    // This kind sends the same code request as RequestGrabCode, but takes up to 200 short reads of
    // 20 ms and stores the code in the record.
    if (d->deviceType == 2 && d->outputLength >= 20) {
        uchar request[20] = {};
        request[0] = d->reportId;
        request[1] = 0x05;
        request[2] = 0x01;
        request[19] = ByteSum19(request);
        std::lock_guard<DeviceIoLock> exchange(d->io); // the reply is this request's alone
        if (RecordWrite(d, request, 20) < 1)
            return;
        for (int i = 0; i < 200; ++i) {
            uchar reply[20] = {};
            const int n = ReadReport(d, reply, 20, 20);
            if (n > 0 && reply[1] == 0x05) {
                d->SetCodeText(HexDump(reply + 5, 6).remove(QLatin1Char(' ')));
                result = 1;
                return;
            }
            // A negative read means the device is gone, and further reads would fail at once.
            if (n < 0)
                break;
        }
        Q_EMIT HideBusy();
        return;
    }
    Q_EMIT HideBusy();
}

void QHid_Work_Interface::ReadDeviceId(QString &idText)
{
    DeviceRecord *d = m_Device;
    if (!d)
        return;
    uchar report[520] = {};
    // Each kind needs its own request bytes. One kind has no id and gets twelve zeros, and other
    // devices leave idText as it was.
    if (d->deviceType == 2) {
        report[1] = 0x82;
        report[2] = 0x01;
        report[4] = 1;
        report[6] = 6;
    } else if (d->deviceType == 1 && d->subType == 2) {
        report[1] = 0x0D;
        report[2] = 0x05;
        report[3] = 0x01;
        report[4] = 0x01;
        report[6] = 6;
    } else if (d->deviceType == 1 && d->subType == 4) {
        idText = QStringLiteral("000000000000");
        return;
    } else {
        return;
    }
    SetFeatureReport(d, report, 520);
    msleep(static_cast<unsigned long>(Ms(10)));
    GetFeatureReport(d, report, 520);
    // Bytes 8 to 13 of the reply form the 12-digit id: 01 02 0A 0B 0C 0D gives "01020A0B0C0D".
    idText = QString::asprintf("%02X%02X%02X%02X%02X%02X", report[8], report[9], report[10], report[11], report[12],
                               report[13]);
}

bool QHid_Work_Interface::IsSpecialReceiver() const
{
    const DeviceRecord *d = m_Device;
    if (!d)
        return false;
    const uint8_t s = d->connectionState;
    // Only this one vendor, product and version, in connection state 2 or 3, counts. SendPackets
    // gives it 6000 ms and 3 retransmissions.
    return d->vendorId == 0x3554 && d->productId == 0xFA09 && d->version == 0x0102 && (s == 2 || s == 3);
}

void QHid_Work_Interface::StartTask()
{
    DeviceRecord *d = m_Device;
    const uint8_t state = d ? d->connectionState.load() : 0;
    // A type 1 device, or one in state 2 or 3, gets the listening thread. start() does nothing
    // when the thread is already running.
    if ((d && d->deviceType == 1) || state == 2 || state == 3) {
        m_ListenFlag = 1;
        start(QThread::InheritPriority);
    } else {
        m_ListenFlag = 0;
        // Otherwise listening is turned off and the thread's event loop is asked to quit.
        quit();
    }
}

void QHid_Work_Interface::StopListener()
{
    m_ListenFlag = 0;
}

QKeyBoradMApMange *QHid_Work_Interface::KeyMap()
{
    return GetDeviceKeyMap(m_Device);
}

uchar *QHid_Work_Interface::DiyColorMap()
{
    QKeyBoradMApMange *store = KeyMap();
    // The caller gets a 520-byte copy from the record's key map store, or null when the record has
    // none.
    return store ? store->DiyColorMapCopy(520) : nullptr;
}

uchar QHid_Work_Interface::ReadBatteryLevel()
{
    DeviceRecord *d = m_Device;
    // Anything that is not a type 1 device reports a full battery without being asked.
    if (!d || d->deviceType != 1)
        return 100;
    uchar report[520] = {};
    report[2] = 0x09;
    report[3] = 0x01;
    report[4] = 1;
    report[6] = 1;
    // Byte 1 holds the 8-bit sum of bytes 2 to 519. With 0x09, 1, 1 and 1 set, that is 0x0C.
    report[1] = SumRange(report, 2, 520);
    SetFeatureReport(d, report, 520);
    msleep(static_cast<unsigned long>(Ms(10)));
    GetFeatureReport(d, report, 520);
    // Byte 8 of the reply is the level.
    return report[8];
}

void QHid_Work_Interface::run()
{
    // The thread runs one task per start, chosen by m_TaskCode before start() is called.
    RunTask(m_TaskCode);
}

void QHid_Work_Interface::RunTask(uint8_t code)
{
    switch (code) {
    // Each handled code clears m_TaskCode afterwards; 130 and the default keep it.
    case 7: {
        int result = 0;
        GrabCodeTask(result);
        m_GrabResult = result;
        m_TaskCode = 0;
        break;
    }
    case 130: {
        QString id = m_DeviceIdText;
        ReadDeviceId(id);
        m_DeviceIdText = id;
        break;
    }
    case 241: {
        const QString code = RequestGrabCode();
        // Unlike CheckAwake, this path always posts text 970, with no SaysKeyRefusal check.
        if (!IsAnswer(code)) {
            PostMessgBox(970);
            Q_EMIT HideBusy();
            Q_EMIT ChangeResetKeyvalueRetul(false, m_KeyFile, m_ChangedLayer, 970);
            MarkAsleep();
        } else {
            msleep(static_cast<unsigned long>(Ms(50)));
            bool sent = false;
            uint refusal = 0;
            const bool ok = WriteKeyTable(false, &sent, &refusal);
            // A refusal text from WriteKeyTable takes the place of the general 773.
            const uint text = refusal ? refusal : 773;
            m_OperationResult = ok ? 1 : 0;
            // The text is 0, meaning none, when the write succeeded or when some of it reached the
            // device; then the page is not told it failed outright.
            Q_EMIT ChangeResetKeyvalueRetul(ok, m_KeyFile, m_ChangedLayer, ok || sent ? 0 : text);
            Q_EMIT HideBusy();
            if (!ok)
                PostMessgBox(text);
        }
        m_TaskCode = 0;
        break;
    }
    case 248: {
        const QString code = RequestGrabCode();
        if (IsAnswer(code)) {
            Q_EMIT HideBusy();
            // An answer turns listening back on for the listener loop; no answer marks the device
            // asleep and posts 970.
            m_ListenFlag = 1;
        } else {
            Q_EMIT HideBusy();
            MarkAsleep();
            DelayMs(10);
            PostMessgBox(970);
        }
        m_TaskCode = 0;
        break;
    }
    case 249:
    case 255:
        // Sends report id, 0x06, 0x01 with the sum byte. The write's result is not checked.
        if (DeviceRecord *d = m_Device) {
            uchar report[20] = {};
            report[0] = d->reportId;
            report[1] = 0x06;
            report[2] = 0x01;
            report[19] = ByteSum19(report);
            RecordWrite(d, report, 20);
        }
        m_TaskCode = 0;
        break;
    case 250:
        // Any code longer than 10 characters counts, including the fixed wired text.
        m_CodePresent = RequestGrabCode().size() > 10;
        m_TaskCode = 0;
        break;
    case 224: case 225: case 226: case 227:
        m_TaskCode = 0;
        break;
    default: // 5, 243 to 247 and unknown codes: nothing, the code stays
        break;
    }
}

void QHid_Work_Interface::on_ThreadReset()
{
    // This one-second wait uses DelayMs directly, so the Ms scaling does not apply to it.
    DelayMs(1000);
    StartTask();
}

void QHid_Work_Interface::on_MouseConfigInfo()
{
    m_ListenFlag = 0;
    // Codes 224 to 227 only clear m_TaskCode. Each of these slots stops listening, runs its code
    // inline on the caller's thread, and restarts through StartTask.
    RunTask(224);
    StartTask();
}

void QHid_Work_Interface::on_ResetKeyBoradLightMColor(int, bool)
{
    m_ListenFlag = 0;
    // 245 falls to the default case, so m_TaskCode is left unchanged.
    RunTask(245);
    StartTask();
}

void QHid_Work_Interface::on_UpdataMousePram(uchar)
{
    m_ListenFlag = 0;
    RunTask(225);
    StartTask();
}

void QHid_Work_Interface::on_RecoverMouseConfig()
{
    m_ListenFlag = 0;
    RunTask(226);
    StartTask();
}

void QHid_Work_Interface::on_MouseResetKeys()
{
    m_ListenFlag = 0;
    RunTask(227);
    StartTask();
}

QString QHid_Work_Interface::ProductFolder() const
{
    if (m_Device) {
        const QVector<ProductRecord> products = FindProduct(m_Device->vendorId, m_Device->productId, true);
        // A catalogue folder that fails IsSafeFileComponent is not used; the main widget's product
        // name is taken instead, with no such check here.
        if (!products.isEmpty() && IsSafeFileComponent(products.first().folder))
            return products.first().folder;
    }
    if (MainWidget *main = MainWidget::instance())
        return main->CurrentProductName();
    return QString();
}

// ---- helpers --------------------------------------------------------------------------------

bool IsAllZero(const uchar *bytes, int n)
{
    // A null pointer or a non-positive count counts as all zero, so callers skip such a reply.
    if (!bytes || n < 1)
        return true;
    for (int i = 0; i < n; ++i)
        if (bytes[i])
            return false;
    return true;
}

bool EndsWithTrailer(const QList<uchar> &bytes, int length)
{
    // The size must equal length exactly, and the last two bytes must be 0x5A then 0xA5.
    return bytes.size() == length && length >= 2 && bytes.at(length - 2) == 0x5A && bytes.at(length - 1) == 0xA5;
}

static bool FeatureCall(DeviceRecord *device, uchar *buffer, int length, bool get)
{
    if (!device || !buffer || length < 1)
        return false;
    // The call always goes through a 2050-byte zeroed stage, so a shorter caller buffer is never
    // read or written past length.
    const int len = std::min(length, kFeatureStage);
    std::vector<uchar> stage(kFeatureStage, 0);
    std::memcpy(stage.data(), buffer, static_cast<size_t>(len));
    // Byte 0 is always replaced with the record's report id, whatever the caller put there.
    stage[0] = device->reportId;
    const int n = get ? RecordGetFeature(device, stage.data(), len) : RecordSendFeature(device, stage.data(), len);
    if (n < 1)
        return false;
    // Only as many bytes as the call returned are copied back, and never more than len.
    std::memcpy(buffer, stage.data(), static_cast<size_t>(std::min(n, len)));
    return true;
}

bool GetFeatureReport(DeviceRecord *device, uchar *buffer, int length)
{
    return FeatureCall(device, buffer, length, true);
}

bool SetFeatureReport(DeviceRecord *device, uchar *buffer, int length)
{
    return FeatureCall(device, buffer, length, false);
}

QKeyBoradMApMange *GetDeviceKeyMap(DeviceRecord *device)
{
    if (!device)
        return nullptr;
    // One mutex shared by every record ensures that each record's store is created only once, even
    // from two threads.
    static std::mutex creation;
    std::lock_guard<std::mutex> lock(creation);
    if (!device->keyboardStore) {
        QString folder;
        // With no catalogue match, the folder stays empty and the store is still created.
        const QVector<ProductRecord> products = FindProduct(device->vendorId, device->productId, true);
        if (!products.isEmpty())
            folder = products.first().folder;
        device->keyboardStore = new QKeyBoradMApMange(folder);
    }
    return device->keyboardStore;
}

QByteArray SliceKeyTable(const uchar *buffer, int total, int index, int slice, int skip)
{
    QByteArray out;
    if (!buffer || slice < 1 || index < 0)
        return out;
    // With slice 14 and skip 8 on 520 bytes, index 36 starts at 512 and returns 8 bytes; index 37
    // starts at 526 and returns nothing.
    const int from = skip + index * slice;
    if (from >= total)
        return out;
    const int n = std::min(slice, total - from);
    out = QByteArray(reinterpret_cast<const char *>(buffer + from), n);
    return out;
}

QByteArray HexStringToBytes(const QString &text)
{
    QString t = text;
    // Every "0x" or "0X" is removed, wherever it appears in the text.
    t.remove(QStringLiteral("0x")).remove(QStringLiteral("0X"));
    if (t.size() > 8)
        return QByteArray(); // more than four bytes: not a key code
    // Short codes are padded on the left, so "0x1E" becomes "0000001E" and the bytes 00 00 00 1E,
    // most significant first.
    t = t.rightJustified(8, QLatin1Char('0'));
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const uint v = t.mid(i * 2, 2).toUInt(&ok, 16);
        // Any pair that is not hex makes the whole result empty, which callers take as "no code".
        if (!ok)
            return QByteArray();
        out[i] = static_cast<char>(v);
    }
    return out;
}

void BytesToHex(uchar byte, int &high, int &low)
{
    // 0xA7 gives high 10 and low 7.
    high = byte >> 4;
    low = byte & 0x0F;
}

uchar *HexListToBuffer(const QStringList &items)
{
    // The caller owns the 520-byte buffer and must release it with free(). Items past 520 are
    // ignored.
    auto *out = static_cast<uchar *>(calloc(520, 1));
    for (int i = 0; i < items.size() && i < 520; ++i)
        out[i] = static_cast<uchar>(items.at(i).trimmed().toUInt(nullptr, 16) & 0xFF);
    return out;
}

uchar *KeyTableFromLayout(const QString &layoutPath, int layer)
{
    Zr_KeyBord_Key_Info_toXml parser;
    LayoutKeyGroups groups = parser.ReadKeyArrs(layoutPath);
    // A layer the layout has no group for gives null, which FactoryKeyTable treats as no table.
    if (!groups.contains(layer)) {
        parser.Clear(groups);
        return nullptr;
    }
    auto *table = static_cast<uchar *>(calloc(520, 1));
    for (const LayoutKeyRecord *k : groups.value(layer)) {
        // Positions 0 to 516 are accepted, so all four code bytes fit inside the 520-byte table.
        if (k->keypos < 0 || k->keypos > 520 - 4)
            continue;
        const QByteArray code = HexStringToBytes(k->KeyValue);
        if (code.size() != 4)
            continue;
        std::memcpy(table + k->keypos, code.constData(), 4);
    }
    parser.Clear(groups);
    return table;
}

QByteArray BuildMacroBlock(const QList<QByteArray> &macros, bool *tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    // An empty list, or any empty macro, gives an empty block with tooLarge left false.
    if (macros.isEmpty())
        return QByteArray();
    int dataLength = 0;
    for (const QByteArray &m : macros) {
        if (m.isEmpty())
            return QByteArray();
        // Each macro adds its bytes plus 4 bytes of index entry: a 2-byte offset and a 2-byte
        // size.
        dataLength += m.size() + 4;
    }
    if (8 + dataLength > 0xFFFF) {
        if (tooLarge)
            *tooLarge = true;
        return QByteArray(); // would not fit the 16-bit lengths and the 65535-byte work area
    }
    QByteArray block;
    block.reserve(8 + dataLength);
    // The 8-byte head is 06 05 00 00 01 00, followed by dataLength as 16 bits, low byte first.
    block.append('\x06').append('\x05').append('\0').append('\0').append('\x01').append('\0');
    block.append(static_cast<char>(dataLength & 0xFF)).append(static_cast<char>((dataLength >> 8) & 0xFF));
    // Offsets count from the start of the area after the head, so the first macro begins right
    // after the index. For macros of 10 and 6 bytes: dataLength is 24, the entries are offset 8
    // size 10 and offset 18 size 6, and the block is 32 bytes.
    int offset = 4 * macros.size();
    for (const QByteArray &m : macros) {
        block.append(static_cast<char>(offset & 0xFF)).append(static_cast<char>((offset >> 8) & 0xFF));
        block.append(static_cast<char>(m.size() & 0xFF)).append(static_cast<char>((m.size() >> 8) & 0xFF));
        offset += m.size();
    }
    for (const QByteArray &m : macros)
        block.append(m);
    return block;
}

// ---- packet transfers ---------------------------------------------------------------------

bool QHid_Work_Interface::ComparePacket(const uchar *sent, const uchar *received, int length)
{
    // A reply counts as the echo only if it matches the packet byte for byte. Byte 3, the packet
    // number, is logged.
    const bool equal = std::memcmp(sent, received, static_cast<size_t>(length)) == 0;
    WriteLogLine(HexDump(received, length)
                 + QString::asprintf(equal ? "比对正常 接收 第%d包" : "比对异常 接收 第%d包", length > 3 ? received[3] : 0));
    return equal;
}

int QHid_Work_Interface::SendPackets(uchar *packet, int length)
{
    DeviceRecord *d = m_Device;
    // Returns 0 when the echo matched, 2 for bad input or a failed write, and 4 when every sending
    // went unanswered or mismatched.
    if (!d || !packet || length < 4 || length > 64)
        return 2;
    int timeout = m_ReplyTimeout > 0 ? m_ReplyTimeout : kDefaultReplyTimeoutMs;
    int retransmissions = m_Retransmissions > 0 ? m_Retransmissions : kDefaultRetransmissions;
    if (IsSpecialReceiver()) {
        timeout = 6000;
        retransmissions = 3;
    }
    uchar copy[64] = {};
    // The packet is copied once; every retransmission sends the same copy.
    std::memcpy(copy, packet, static_cast<size_t>(length));
    int sendings = 0;
    for (;;) {
        msleep(static_cast<unsigned long>(Ms(10)));
        WriteLogLine(HexDump(copy, length) + QString::asprintf("  发送 第%d包", copy[3]));
        // The packet and its echo hold the record's lock together: a thread reading beside
        // this one (the audio light's status read) never takes the echo away.
        std::unique_lock<DeviceIoLock> exchange(d->io);
        if (RecordWrite(d, copy, length) < 1) {
            WriteLogLine(QStringLiteral("发送数据异常"));
            return 2;
        }
        ++sendings;
        int mismatches = 0;
        QElapsedTimer clock;
        clock.start();
        bool gone = false;
        // Each sending waits up to the time-out, in reads of 10 ms. A mismatch restarts the clock,
        // and 10 mismatches end that sending early.
        while (clock.elapsed() < Ms(timeout)) {
            uchar reply[64] = {};
            const int n = ReadReport(d, reply, length, 10);
            if (n < 0) {
                gone = true; // the device is gone: the next write fails
                break;
            }
            // Empty reads and all-zero reports are not replies, and do not count as mismatches.
            if (n == 0 || IsAllZero(reply, length))
                continue;
            if (ComparePacket(copy, reply, length))
                return 0;
            ++mismatches;
            if (mismatches >= 10)
                break;
            WriteLogLine(QString::asprintf("校验异常 次数%d", mismatches));
            clock.restart();
        }
        Q_UNUSED(gone);
        exchange.unlock();
        // With retransmissions of 3 there are at most 4 writes before giving up with 4.
        if (sendings >= 1 + retransmissions) {
            WriteLogLine(QString::asprintf("校验 第%d包失败", copy[3]));
            return 4;
        }
        WriteLogLine(QString::asprintf(" 重传 第%d包 第%d次", copy[3], sendings));
        msleep(static_cast<unsigned long>(Ms(20)));
    }
}

bool QHid_Work_Interface::SendConfigPackets(const uchar *buffer, int total, uchar command, int start, int packetSize)
{
    DeviceRecord *d = m_Device;
    if (!d || !buffer || total <= start || packetSize != 20)
        return false;
    // Each packet carries 14 data bytes: for total 100 and start 8, the 92 bytes take 7 packets,
    // the last holding 8.
    const int packets = (total - start + 13) / 14;
    // The packet count goes into a single byte, so more than 255 packets cannot be sent.
    if (packets > 255)
        return false;
    uchar packet[20] = {};
    packet[0] = d->reportId;
    packet[1] = command;
    packet[2] = static_cast<uchar>(packets);
    for (int i = 0; i < packets; ++i) {
        std::memset(packet + 3, 0, 17);
        packet[3] = static_cast<uchar>(i);
        const QByteArray data = SliceKeyTable(buffer, total, i, 14, start);
        // Byte 4 holds the number of data bytes, 14 except in the last packet. The 17 bytes from 3
        // on are cleared first, so a short last packet carries no stale data.
        packet[4] = static_cast<uchar>(data.size());
        std::memcpy(packet + 5, data.constData(), static_cast<size_t>(data.size()));
        packet[19] = ByteSum19(packet);
        msleep(static_cast<unsigned long>(Ms(30)));
        const int status = SendPackets(packet, 20);
        if (status != 0) {
            // On failure the page is told the status code, the task ends, and listening resumes.
            Q_EMIT ErrorPop(false, status);
            m_TaskCode = 0;
            m_ListenFlag = 1;
            return false;
        }
    }
    return true;
}

bool QHid_Work_Interface::SendKeyPackets(uchar *table, int layer, int length)
{
    DeviceRecord *d = m_Device;
    // The table is taken over: it is freed with free() on every path except a null table.
    if (!table)
        return false;
    if (!d || length != 520 || layer < 0 || layer > 15) {
        free(table);
        return false; // the layer must fit the high four bits of the length byte
    }
    // A wired device takes the whole table as one feature report: an 8-byte head with the layer in
    // byte 2, and the bytes 5A A5 at 518 and 519.
    if (d->connectionState == StateWired) {
        table[0] = d->reportId;
        table[1] = 0x03;
        table[2] = static_cast<uchar>(layer);
        table[3] = 0x00;
        table[4] = 0x01;
        table[5] = 0x00;
        table[6] = 0xF8;
        table[7] = 0x01;
        table[516] = 0x00;
        table[517] = 0x00;
        table[518] = 0x5A;
        table[519] = 0xA5;
        const bool sent = SetFeatureReport(d, table, 520);
        msleep(static_cast<unsigned long>(Ms(200)));
        free(table);
        return sent; // the real result, not "true" whatever happened
    }
    // Wireless sends start with a wait, 500 ms for layer 0 and 1000 ms for the others.
    msleep(static_cast<unsigned long>(Ms(layer == 0 ? 500 : 1000)));
    table[516] = 0x00;
    table[517] = 0x00;
    table[518] = 0x5A;
    table[519] = 0xA5;
    // 37 packets of 14 bytes cover bytes 8 to 519, with 8 bytes in the last packet (36 × 14 + 8 =
    // 512).
    const int packets = 37;
    for (int i = 0; i < packets; ++i) {
        uchar packet[20] = {};
        packet[0] = d->reportId;
        packet[1] = 0x01;
        packet[2] = packets;
        packet[3] = static_cast<uchar>(i);
        const QByteArray data = SliceKeyTable(table, 520, i, 14, 8);
        // The layer goes in the high four bits and the slice length in the low four: layer 2 with
        // 14 bytes gives 0x2E, and with 8 bytes gives 0x28.
        packet[4] = static_cast<uchar>(layer * 16 + data.size());
        std::memcpy(packet + 5, data.constData(), static_cast<size_t>(data.size()));
        packet[19] = ByteSum19(packet);
        if (SendPackets(packet, 20) != 0) {
            m_TaskCode = 0;
            m_ListenFlag = 1;
            free(table);
            WriteLogLine(QString::asprintf("键包: %d修改键值失败", i));
            return false;
        }
    }
    free(table);
    return true;
}

// The table a layer's unassigned keys take: the product data's Fn table when it is whole, the
// layout's group of that layer, else the keys the page shows on every layer (the layout's legends,
// group 0), as a folder made before its data had the Fn table needs. Null when none gives one.
static uchar *FactoryKeyTable(int layer, const QString &dataIni, const QString &layoutPath)
{
    // Only layer 1 consults the product data. The value is joined and split on commas, so both a
    // stored list and one comma-separated string give the items.
    if (layer == 1 && !dataIni.isEmpty()) {
        QSettings *ini = OpenIniFile(dataIni);
        const QStringList items = ini ? ini->value(QStringLiteral("Fn_default/KeyCode")).toStringList().join(QLatin1Char(','))
                                            .split(QLatin1Char(','))
                                      : QStringList();
        delete ini;
        if (items.size() >= 520)
            return HexListToBuffer(items);
        WriteLogLine(QStringLiteral("Fn_default/KeyCode: %1 of 520 items, the layout's keys taken").arg(items.size()));
    }
    if (uchar *table = KeyTableFromLayout(layoutPath, layer))
        return table;
    // Layer 0 has no fallback, while the other layers fall back to group 0.
    return layer == 0 ? nullptr : KeyTableFromLayout(layoutPath, 0);
}

bool QHid_Work_Interface::WriteKeyTable(bool causeSaid, bool *sent, uint *refusal)
{
    bool sentHere = false;
    // Callers that do not ask still get the flag written into a local, so the code below can set
    // it without checking.
    if (!sent)
        sent = &sentHere;
    *sent = false;
    if (refusal)
        *refusal = 0;
    DeviceRecord *d = m_Device;
    if (!d)
        return false;
    QVector<QStringList> keyOrder; // macros are numbered in the order of the file
    // Release frees every layer on each return below, whatever path it takes.
    KeyProfileLayers layers = QConfigBuildManage_Pro().ReadKeyConfig(m_KeyFile, &keyOrder);
    struct Release
    {
        KeyProfileLayers &layers;
        ~Release() { FreeKeyProfileLayers(layers); }
    } release{layers};
    const uint8_t state = d->connectionState;
    // Only a wired or awake wireless device is written.
    if (state != StateWired && state != StateWirelessAwake) {
        WriteLogLine(QStringLiteral("键值未写入: 设备状态 %1").arg(state));
        return false; // nothing was written: never reported as success
    }
    if (m_ChangedLayer < 0 || m_ChangedLayer >= layers.size()) {
        WriteLogLine(QString::asprintf("键层: %d 不在键值文件中", m_ChangedLayer));
        return false; // the changed layer is not in the file: nothing would be written
    }
    Q_EMIT ShowBusy();
    const QString folder = ProductFolder();
    const QString productDir = QStringLiteral("%1/Products/%2").arg(AppDirPath(), folder);
    const QString layoutPath = QStringLiteral("%1/%2_KeyBoed.xml").arg(productDir, folder);
    // key name -> position in the table, from the on-screen keyboard's keys (group 0)
    QHash<QString, int> positions;
    {
        // Group 0's position wins for a key name; the other groups only fill names that group 0
        // does not have.
        Zr_KeyBord_Key_Info_toXml parser;
        LayoutKeyGroups groups = parser.ReadKeyArrs(layoutPath);
        for (auto g = groups.cbegin(); g != groups.cend(); ++g)
            for (const LayoutKeyRecord *k : g.value())
                if (!positions.contains(k->KeyName) || g.key() == 0)
                    positions.insert(k->KeyName, k->keypos);
        parser.Clear(groups);
    }
    // Every layer is built: a macro's entry holds its place in the list of all layers' macros.
    QStringList macros, empty;
    // Built layers are compared against bases, which are the tables before any assignment, to
    // decide below which ones need sending.
    QVector<QByteArray> built(layers.size()), bases(layers.size());
    QVector<QStringList> emptyOn(layers.size()); // per layer, the empty macros its keys name
    QVector<bool> hasBase(layers.size(), true);
    const QString macroDir = productDir + QStringLiteral("/moidefConfig");
    const QString dataIni = IsSafeFileComponent(folder) ? QStringLiteral("%1/%2_data.ini").arg(productDir, folder) : QString();
    for (int L = 0; L < layers.size(); ++L) {
        uchar *table = FactoryKeyTable(L, dataIni, layoutPath);
        hasBase[L] = table != nullptr;
        // A layer with no base table is built on zeros, but hasBase stops it from being sent.
        if (!table)
            table = static_cast<uchar *>(calloc(520, 1));
        bases[L] = QByteArray(reinterpret_cast<const char *>(table), 520);
        // Keys are visited in the file's order, so macros get numbers in the order they are first
        // met across layers 0, 1 and so on.
        for (const QString &name : keyOrder.at(L)) {
            const _KeyValueInfo *a = layers.at(L)->value(name);
            const int pos = positions.value(name, -1);
            if (!a || pos < 0 || pos > 520 - 4)
                continue;
            // Type 8 copies its 4 value bytes as they are, and type 3 names a macro. Other types
            // and unknown key names leave the base entry.
            if (a->type == 8) {
                std::memcpy(table + pos, a->value, 4);
            } else if (a->type == 3) {
                // A macro without events plays nothing: its keys keep their own entry.
                if (empty.contains(a->LeftValue) || (!macros.contains(a->LeftValue) && IsEmptyMacro(a->LeftValue))) {
                    // An empty macro is listed once overall and once for each layer that names it,
                    // so TellEmptyMacros can report it by layer.
                    if (!empty.contains(a->LeftValue))
                        empty.append(a->LeftValue);
                    if (!emptyOn[L].contains(a->LeftValue))
                        emptyOn[L].append(a->LeftValue);
                    continue;
                }
                if (!macros.contains(a->LeftValue))
                    macros.append(a->LeftValue);
                int runWay = 0, runOne = 1;
                const QString file = QJsonConfing::MacroFilePath(macroDir, a->LeftValue);
                if (!file.isEmpty())
                    QJsonConfing::ReadRunMode(file, runWay, runOne);
                // A macro entry is 0x03, the run mode, the run count, and the macro's number. If
                // layer 0 names M1 and layer 1 names M2 and M1, then M1 is 0 and M2 is 1.
                table[pos] = 0x03;
                table[pos + 1] = static_cast<uchar>(runWay);
                table[pos + 2] = static_cast<uchar>(runOne);
                table[pos + 3] = static_cast<uchar>(macros.indexOf(a->LeftValue));
            }
        }
        built[L] = QByteArray(reinterpret_cast<const char *>(table), 520);
        free(table);
    }
    // A layer with no table to start from would go out as zeros for every key not assigned.
    if (!hasBase.at(m_ChangedLayer)) {
        WriteLogLine(QString::asprintf("键层: %d 无默认键值, 未写入", m_ChangedLayer));
        if (refusal)
            *refusal = 1240;
        Q_EMIT HideBusy();
        return false;
    }
    // The changed layer goes first; then every other layer the keyboard may not hold as built:
    // one sent otherwise by this worker, or, not sent since it started, one that is not its
    // factory table (Fn keys or macros the page puts on every layer, macro numbers and counts).
    QVector<int> send{m_ChangedLayer};
    // Layers that match what the keyboard last got from this worker are skipped. Layers never sent
    // are compared with their base instead.
    for (int L = 0; L < layers.size(); ++L) {
        const auto sent = m_SentLayers.constFind(L);
        // For example, layer 2 built exactly as its base and never sent stays out. After it has
        // been sent once, later writes compare it to that sent copy.
        if (L == m_ChangedLayer || built.at(L) == (sent != m_SentLayers.cend() ? sent.value() : bases.at(L)))
            continue;
        // A layer nothing gives a table for (a layout without keys) would get zeros for every key
        // not assigned: it is never sent along.
        if (!hasBase.at(L))
            WriteLogLine(QString::asprintf("键层: %d 无默认键值, 未随其他层写入", L));
        else
            send.append(L);
    }
    QStringList ownWritten; // empty macros whose keys a sent layer gave their own key
    // The changed layer goes first, so a failure stops before any other layer is written.
    for (int L : qAsConst(send)) {
        auto *table = static_cast<uchar *>(malloc(520));
        std::memcpy(table, built.at(L).constData(), 520);
        m_SentLayers.remove(L); // a failed send leaves the layer unknown
        msleep(static_cast<unsigned long>(Ms(200)));
        *sent = true; // from here the keyboard may hold part of the write
        if (!SendKeyPackets(table, L)) {
            WriteLogLine(QString::asprintf("键层: %d修改键值失败", L));
            if (MainWidget *main = MainWidget::instance())
                main->SetDeviceWriteResult(false);
            Q_EMIT HideBusy();
            return false;
        }
        // Only a completed send is remembered as the keyboard's content for that layer.
        m_SentLayers.insert(L, built.at(L));
        ownWritten += emptyOn.at(L);
        WriteLogLine(QString::asprintf("键层: %d修改键值成功", L));
    }
    // The empty-macro notice is given only after every key layer has been written, and before the
    // macros.
    TellEmptyMacros(1173, m_KeyFile, ownWritten, empty);
    if (MainWidget *main = MainWidget::instance())
        main->SetDeviceWriteResult(true);
    DelayMs(Ms(100));
    // The result of the whole write is the macro upload's result, because the key layers have
    // already succeeded by this point.
    const bool macrosSent = SendMacroData(macros);
    if (!macrosSent) {
        if (MainWidget *main = MainWidget::instance())
            main->SetDeviceWriteResult(false);
        // With causeSaid set, the caller reports the failure itself, so no second popup appears.
        if (!causeSaid)
            Q_EMIT ErrorPop(false, 8); // "Send Maocr Err"
    }
    msleep(static_cast<unsigned long>(Ms(500)));
    Q_EMIT HideBusy();
    Q_EMIT unSleepTime();
    return macrosSent;
}

QByteArray QHid_Work_Interface::MacroFileToPackets(const QStringList &macros, bool *tooLarge)
{
    QList<QByteArray> bytes;
    for (const QString &name : macros)
        bytes.append(QJsonConfing::ReadMacroEvents(MacroFile(name)));
    // An empty event list for any macro makes the whole block empty, through BuildMacroBlock.
    return BuildMacroBlock(bytes, tooLarge);
}

QString QHid_Work_Interface::MacroFile(const QString &name) const
{
    const QString folder = ProductFolder();
    // An unsafe folder gives no path; IsEmptyMacro then treats the macro as not empty.
    if (!IsSafeFileComponent(folder))
        return QString();
    return QJsonConfing::MacroFilePath(QStringLiteral("%1/Products/%2/moidefConfig").arg(AppDirPath(), folder), name);
}

bool QHid_Work_Interface::IsEmptyMacro(const QString &name) const
{
    const QString file = MacroFile(name);
    return !file.isEmpty() && QJsonConfing::HoldsNoEvents(file);
}

void QHid_Work_Interface::TellEmptyMacros(uint textId, const QString &config, const QStringList &written,
                                          const QStringList &empty)
{
    // m_EmptyMacros decides which names are still to be told for this config. Nothing at all is
    // shown when it returns none.
    const QStringList names = m_EmptyMacros.Take(config, written, empty);
    if (names.isEmpty())
        return;
    WriteLogLine(QStringLiteral("keys or buttons of macros without events written as their own: ") + names.join(QStringLiteral(", ")));
    // The names are joined with a quote, comma, space and quote, and go into the text's %1.
    const QString list = names.join(QLatin1String("\", \""));
    QMetaObject::invokeMethod(this, [this, textId, list] { Q_EMIT MessgBox(GetLangText(textId).arg(list)); });
}

QByteArray QHid_Work_Interface::MacroFileToBytes(const QStringList &macros, bool *tooLarge)
{
    return MacroFileToPackets(macros, tooLarge);
}

bool QHid_Work_Interface::SendMacroData(const QStringList &macros)
{
    DeviceRecord *d = m_Device;
    // No macros means nothing to send, and that counts as success.
    if (macros.isEmpty())
        return true;
    if (!d)
        return false;
    const QByteArray block = MacroFileToPackets(macros);
    if (d->connectionState == StateWired) {
        if (block.isEmpty()) {
            PostMessgBox(179);
            return false;
        }
        // A block of up to 520 bytes goes out in one feature report; FeatureCall puts the report
        // id in its byte 0.
        if (block.size() <= 520) {
            uchar report[520] = {};
            std::memcpy(report, block.constData(), static_cast<size_t>(block.size()));
            return SetFeatureReport(d, report, 520);
        }
        // Longer blocks send only the data after the 8-byte head, in 512-byte pieces. Byte 4 holds
        // the piece count and byte 5 the index: 1100 bytes give 2 full pieces and a 76-byte last
        // one, with count 3.
        const QByteArray data = block.mid(8);
        const int pieces = data.size() / 512;
        const int rest = data.size() % 512;
        // More than 8 full pieces are refused with text 131.
        if (pieces > 8) {
            PostMessgBox(131);
            return false;
        }
        bool ok = true;
        for (int i = 0; i < pieces; ++i) {
            uchar report[520] = {};
            report[1] = 0x05;
            report[4] = static_cast<uchar>(pieces + (rest ? 1 : 0));
            report[5] = static_cast<uchar>(i);
            report[6] = 0x00;
            report[7] = 0x02;
            std::memcpy(report + 8, data.constData() + i * 512, 512);
            // Every piece is sent even after one fails; ok still records the failure.
            ok = SetFeatureReport(d, report, 520) && ok;
        }
        if (rest) {
            msleep(static_cast<unsigned long>(Ms(50)));
            uchar report[520] = {};
            report[1] = 0x05;
            report[4] = static_cast<uchar>(pieces + 1);
            report[5] = static_cast<uchar>(pieces);
            report[6] = 0x00;
            report[7] = 0x02;
            std::memcpy(report + 8, data.constData() + pieces * 512, static_cast<size_t>(rest));
            ok = SetFeatureReport(d, report, 520) && ok;
        }
        return ok;
    }
    if (block.isEmpty())
        return false;
    const QByteArray data = block.mid(8);
    // Wireless pieces are also 512 bytes; up to 16 are allowed, numbered 0 to 15.
    const int pieceCount = (data.size() + 511) / 512;
    if (pieceCount > 16)
        return false; // the piece number must fit the high four bits of the length byte
    for (int p = 0; p < pieceCount; ++p) {
        const QByteArray piece = data.mid(p * 512, 512);
        const int packets = (piece.size() + 13) / 14;
        for (int i = 0; i < packets; ++i) {
            uchar packet[20] = {};
            packet[0] = d->reportId;
            packet[1] = 0x03;
            packet[2] = static_cast<uchar>(packets);
            packet[3] = static_cast<uchar>(i);
            const QByteArray part = piece.mid(i * 14, 14);
            // The piece number goes in the high four bits and the part length in the low four:
            // piece 1 with 14 bytes gives 0x1E.
            packet[4] = static_cast<uchar>(p * 16 + part.size());
            std::memcpy(packet + 5, part.constData(), static_cast<size_t>(part.size()));
            packet[19] = ByteSum19(packet);
            msleep(static_cast<unsigned long>(Ms(100)));
            WriteLogLine(QString::asprintf("发送宏数据第%d 包", p));
            if (SendPackets(packet, 20) != 0) {
                WriteLogLine(QString::asprintf("发送宏数据第%d 包异常", p));
                return false; // a failed macro upload is reported, not passed off as success
            }
        }
    }
    return true;
}

bool QHid_Work_Interface::MouseKeyMapFits(const QMap<uint16_t, QString> &map, const QSet<uint16_t> &buttons)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (it.key() < 8 || it.key() + 4 > 8 + 72 || (!buttons.isEmpty() && !buttons.contains(it.key())))
            return false;
    return true;
}

QSet<uint16_t> QHid_Work_Interface::ProductButtons() const
{
    const QString folder = ProductFolder();
    // An unsafe folder gives an empty set, and then only the range check applies.
    if (!IsSafeFileComponent(folder))
        return {};
    return MouseButtonPlaces::OfProduct(QStringLiteral("%1/Products/%2/UserConfig").arg(AppDirPath(), folder)).Addresses();
}

bool QHid_Work_Interface::WriteMouseKeyMap(const QMap<uint16_t, QString> &map)
{
    DeviceRecord *d = m_Device;
    // A code in the head would change what the mouse reads the map as, and one at a place that
    // is none of its buttons is another mouse's: the map is not sent at all.
    if (d && !MouseKeyMapFits(map, ProductButtons())) {
        d->SetLastError(QStringLiteral("key map holds a place that is none of this mouse's buttons"));
        return false;
    }
    int awake = 0;
    // The code request doubles as the awake check, and only a result of 1 or more continues.
    GrabCodeTask(awake);
    if (!d || awake < 1 || d->deviceType != 1)
        return false;
    uchar report[520] = {};
    report[0] = d->reportId;
    report[2] = 0x01;
    report[4] = 0x01;
    report[6] = 72;
    report[7] = 0;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const int pos = it.key();
        // Positions that MouseKeyMapFits has accepted are always within range; this check guards
        // the memcpy on its own.
        if (pos > 520 - 4)
            continue;
        const QByteArray code = HexStringToBytes(it.value());
        if (code.size() == 4)
            std::memcpy(report + pos, code.constData(), 4);
    }
    // The sum covers bytes 2 up to the end of the written entries: 3 entries give end 22, so bytes
    // 2 to 21.
    const int end = std::min(4 * map.size() + 10, 520);
    report[1] = SumRange(report, 2, end);
    const int length = d->featureLength > 0 ? std::min<int>(d->featureLength, 520) : 520;
    const bool ok = SetFeatureReport(d, report, length);
    msleep(static_cast<unsigned long>(Ms(20)));
    return ok;
}

void QHid_Work_Interface::GrabData(QByteArray &out, int &status, int expected, const uchar *request, int lengthIndex,
                                   int dataOffset)
{
    out.clear();
    status = 0;
    DeviceRecord *d = m_Device;
    // Status 2 means bad arguments or a failed request write. Otherwise status stays 0, and the
    // size of out shows how much came back.
    if (!d || !request || expected < 1 || lengthIndex < 0 || lengthIndex > 19 || dataOffset < 0 || dataOffset > 19) {
        status = 2;
        return;
    }
    const int slotCount = 50;
    QMap<int, QByteArray> stored;
    // Up to 4 requests are made. Packets kept by an earlier attempt are not replaced, so later
    // attempts only fill in the gaps.
    for (int attempt = 0; attempt < 4; ++attempt) {
        QVector<QByteArray> area(slotCount, QByteArray(20, '\0'));
        WriteLogLine(QStringLiteral("Send :") + HexDump(request, 20));
        std::unique_lock<DeviceIoLock> exchange(d->io); // the table's packets are this request's alone
        if (RecordWrite(d, request, 20) < 1) {
            WriteLogLine(QStringLiteral("Send request err!"));
            status = 2;
            out.clear();
            return;
        }
        int kept = 0;
        QElapsedTimer clock;
        clock.start();
        // Each attempt reads for at most 2500 ms, in 5 ms reads, into up to 50 slots.
        while (clock.elapsed() < Ms(2500) && kept < slotCount) {
            QByteArray &slot = area[kept];
            slot.fill('\0');
            const int n = ReadReport(d, reinterpret_cast<uchar *>(slot.data()), 20, 5);
            if (n < 0)
                break;
            if (n == 0)
                continue;
            const auto *s = reinterpret_cast<const uchar *>(slot.constData());
            WriteLogLine(QStringLiteral("Grab :") + HexDump(s, 20) + QString::asprintf("  Bag = %d", s[2]));
            // A reply is kept only when it has the request's command and its byte 2 is the next
            // expected index. Any other reply is overwritten by the next read.
            if (s[1] == request[1] && s[2] == kept) {
                ++kept;
                // The read ends early once the expected count has arrived and its last packet
                // carries expected - 1 in byte 3.
                if (kept == expected && s[3] == expected - 1)
                    break;
            }
        }
        exchange.unlock();
        for (const QByteArray &slot : area) {
            const auto *s = reinterpret_cast<const uchar *>(slot.constData());
            // Every slot is checked after the lock is released, including a last reply that did
            // not advance. Only those with the right command and a matching sum over bytes 0 to 18
            // are stored, keyed by byte 3.
            if (IsAllZero(s, 20) || s[1] != request[1])
                continue;
            if (s[19] == SumRange(s, 0, 19) && !stored.contains(s[3]))
                stored.insert(s[3], slot);
        }
        if (stored.size() >= expected)
            break;
    }
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        const auto *s = reinterpret_cast<const uchar *>(it.value().constData());
        // The QMap keeps the packets in ascending byte-3 order. Each one adds the low four bits of
        // its length byte, capped at 19 - dataOffset: with offset 5, that is at most 14 bytes, 5
        // to 18.
        const int n = std::min<int>(s[lengthIndex] & 0x0F, 19 - dataOffset); // never the sum byte
        out.append(reinterpret_cast<const char *>(s + dataOffset), n);
    }
}
