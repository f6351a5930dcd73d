/*
 * Drives the second-family mouse through feature reports on the command device. Every command is a
 * frame built by Frame (report id, a check byte, then the payload) and sent by SendOnly, with
 * ReadBack fetching the reply and Exchange pairing the two under the device's io lock. Reads fill
 * a MouseConfigRecord from a settings image and an info block and publish it atomically, while
 * SetParam and SendStages patch that image and send the changed bytes. Key writes send one frame
 * per button and upload macros as a sized block of small pieces, with readiness polling after each
 * step. A listener thread turns 0xFA input notices into wake, battery and DPI signals, and
 * SynchronizingDeviceData waits for an arrival read announced by ExpectArrivalRead to end in
 * ReadArrivalData before reading settings.
 */
#include "device/ZR_YX_MouseThread.h"
#include "app/AppDirPath.h"
#include "app/IniOpeners.h"
#include "app/LogWriter.h"
#include "app/MainWidget.h"
#include "app/QXM_Process.h"
#include "app/ProductCatalogue.h"
#include "device/ByteTools.h"
#include "device/DeviceRecord.h"
#include "device/FactoryKeyRows.h"
#include "device/MouseConfigRecord.h"
#include "device/MouseMacroSet.h"
#include "device/MouseParamFile.h"
#include "firmware/CmdControlPixArtVersion.h"
#include "macros/QJsonConfing.h"
#include "mouse/QLStyleBoraWidget.h"

#include <QDebug>
#include <QSettings>

#include <cstring>
#include <memory>

namespace {
// Keeps only each value's low byte; every command payload is built this way.
QByteArray Bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list)
        b.append(static_cast<char>(v));
    return b;
}
// Any index outside the array, including on an empty reply, reads as 0, so short replies count as
// "no" instead of faulting.
uint8_t At(const QByteArray &b, int i)
{
    return i >= 0 && i < b.size() ? static_cast<uint8_t>(b.at(i)) : 0;
}
// The atomic load keeps the record alive while in use even if another thread publishes a new one;
// a null device gives an empty pointer.
std::shared_ptr<MouseConfigRecord> RecordOf(DeviceRecord *d)
{
    return d ? std::atomic_load(&d->mouseData) : std::shared_ptr<MouseConfigRecord>();
}
} // namespace

ZR_YX_MouseThread::ZR_YX_MouseThread(QObject *parent) : QHid_Work_Interface(parent) {}

int ZR_YX_MouseThread::FrameLength() const
{
    // Frames are as long as the command device's feature report, or 64 bytes when that length is
    // unknown or zero.
    DeviceRecord *c = m_CommandDevice;
    return c && c->featureLength > 0 ? c->featureLength : 64;
}

QByteArray ZR_YX_MouseThread::Frame(const QByteArray &fromByte2) const
{
    DeviceRecord *c = m_CommandDevice;
    const int length = FrameLength();
    // Payload goes from byte 2 and is cut at the frame's end, so a 64-byte frame carries at most
    // 62 payload bytes. Byte 1 is filled last, by ByteSumFrom2 over the finished frame while that
    // byte still holds 0; with no device the report id is 0.
    QByteArray f(length, '\0');
    f[0] = static_cast<char>(c ? c->reportId : 0);
    for (int i = 0; i < fromByte2.size() && 2 + i < length; ++i)
        f[2 + i] = fromByte2.at(i);
    f[1] = static_cast<char>(ByteSumFrom2(reinterpret_cast<const uchar *>(f.constData()), length));
    return f;
}

bool ZR_YX_MouseThread::Exchange(const QByteArray &frame, QByteArray *reply, int waitMs, bool readBack)
{
    DeviceRecord *c = m_CommandDevice;
    if (!c)
        return false;
    // One transaction at a time on the command device: the GUI thread's code read, the
    // listener's wake handling and the manager's commands must not interleave their pairs.
    std::lock_guard<DeviceIoLock> lock(c->io);
    // A failed send skips the read and leaves reply untouched.
    if (!SendOnly(frame, waitMs))
        return false;
    if (!readBack)
        return true;
    // The reply's bytes are taken as they come: the mouse need not echo the tag or sum its reply.
    QByteArray buffer;
    const bool ok = ReadBack(buffer);
    // On a failed read the caller gets an empty reply, which At then reads as zeros.
    if (reply)
        *reply = ok ? buffer : QByteArray();
    return ok;
}

void ZR_YX_MouseThread::SetBothStates(uint8_t state)
{
    // The command and listening devices may be separate records; both carry the state so each
    // thread sees the same connection state.
    if (m_CommandDevice)
        m_CommandDevice->connectionState = state;
    if (m_Device)
        m_Device->connectionState = state;
}

bool ZR_YX_MouseThread::IsDeviceOnline()
{
    DeviceRecord *c = m_CommandDevice;
    if (!c)
        return false;
    const uint8_t s = c->connectionState;
    // No query for the none and wired states, which count as online at once. Over the receiver,
    // byte 6 of the query's reply decides: 0 means the mouse sleeps.
    if (s == StateNone || s == StateWired)
        return true;
    QByteArray reply;
    if (!Exchange(Frame(Bytes({0x50, 0x00, 0x01, 0x47})), &reply, 100))
        return false;
    return At(reply, 6) != 0;
}

ProductRecord ZR_YX_MouseThread::FindProductByCode(const QString &code)
{
    // The catalogue's own lookup reads the file afresh: the cached list belongs to the GUI
    // thread, which empties it at quit.
    return FindProductRecord(code);
}

bool ZR_YX_MouseThread::QueryCode(bool receiver, QByteArray *reply, QString *code)
{
    DeviceRecord *c = m_CommandDevice;
    // The receiver and the wired mouse answer different queries, and their six code bytes start at
    // reply byte 7 and byte 8 respectively.
    const QByteArray query = receiver ? Bytes({0x50, 0x00, 0x01, 0x47}) : Bytes({0x50, 0x00, 0x02, 0x4F, 0x80});
    if (!c || !Exchange(Frame(query), reply, 100)) {
        if (c)
            WriteLogLine(QStringLiteral("second-family code query failed: ") + c->LastError());
        return false;
    }
    const int from = receiver ? 7 : 8;
    *code = HexDump(reinterpret_cast<const uchar *>(reply->constData()) + from, 6).remove(QLatin1Char(' '));
    const ProductRecord product = FindProductByCode(*code);
    // HexDump gives lower case while catalogues write upper case: compare as the lookup does.
    if (!product.deviceCode.isEmpty() && product.deviceCode.compare(*code, Qt::CaseInsensitive) == 0) {
        c->SetCodeText(*code);
        PostDeviceName(c, product.name);
        if (DeviceRecord *listening = m_Device) {
            listening->SetCodeText(*code);
            PostDeviceName(listening, product.name);
        }
    }
    return true;
}

QString ZR_YX_MouseThread::ReadDeviceCode()
{
    DeviceRecord *c = m_CommandDevice;
    if (!c)
        return QString();
    // A successful receiver reply also sets both states from byte 6 (awake when nonzero), a wired
    // reply sets wired; a failed query changes no state and returns an empty code.
    const bool receiver = c->kind == KindSecondFeatureReceiver;
    QByteArray reply;
    QString code;
    if (!QueryCode(receiver, &reply, &code))
        return QString();
    if (receiver)
        SetBothStates(At(reply, 6) ? StateWirelessAwake : StateWirelessAsleep);
    else
        SetBothStates(StateWired);
    return code;
}

// Must come before the arrival read starts, so SynchronizingDeviceData waits for it instead of
// reading settings alongside it.
void ZR_YX_MouseThread::ExpectArrivalRead()
{
    std::lock_guard<std::mutex> lock(m_arrivalLock);
    m_arrivalPending = true;
}

QString ZR_YX_MouseThread::ReadArrivalData()
{
    const QString code = ReadDeviceCode();
    DeviceRecord *c = m_CommandDevice;
    if (c && c->kind == KindSecondFeatureReceiver) {
        // Receivers also get their firmware version read after a 200 ms pause; the text is parsed
        // as hex, e.g. "0105" gives 0x105, and unparsable text gives 0.
        msleep(200);
        CmdControlPixArtVersion version;
        version.AttachRecord(c);
        m_Version = version.ReadWiredVersion().toUShort(nullptr, 16);
    }
    {
        std::lock_guard<std::mutex> lock(m_arrivalLock);
        m_arrivalPending = false;
    }
    m_arrivalEnded.notify_all();
    return code;
}

bool ZR_YX_MouseThread::CheckOnline()
{
    DeviceRecord *c = m_CommandDevice;
    if (!c)
        return false;
    // Wired mice count as online without any query; only the receiver needs the awake check.
    if (c->kind != KindSecondFeatureReceiver) {
        SetBothStates(StateWired);
        return true;
    }
    QByteArray reply;
    QString code;
    if (!QueryCode(true, &reply, &code))
        return false; // a failed transfer is not "online"
    if (At(reply, 6) == 0)
        return false; // an asleep mouse would take nothing that follows
    SetBothStates(StateWirelessAwake);
    return true;
}

bool ZR_YX_MouseThread::ResetDevice()
{
    return Exchange(Frame(Bytes({0x50, 0x00, 0x0F, 0x06, 0xFF})), nullptr, 100, false);
}

void ZR_YX_MouseThread::RecoverConfig()
{
    DeviceRecord *c = m_CommandDevice;
    // The task slot is freed before any early return, so a missing mouse leaves no task pending.
    m_TaskCode = 0;
    if (!c || !CheckOnline()) {
        WriteLogLine(QStringLiteral("second-family restore: the mouse is not there to take it"));
        return;
    }
    Q_EMIT ShowBusy();
    // The reset frame goes out without a read-back.
    if (ResetDevice()) {
        // The reset leaves the buttons as the firmware has them, which need not be the factory
        // profile the page shows afterwards: each gets its row, as "Use default keys" writes it.
        MouseMacroSet none;
        // Rows with an index above one byte or a type other than key or macro are skipped, as
        // WriteKeyRow takes a one-byte index; a macro row with nothing to play gets its button's
        // own code.
        for (const MouseKeyRow &row : FactoryKeyRows(ProductFolder(), none)) {
            if (row.sendAddress > 0xFF || (row.valueType != 0 && row.valueType != 1))
                continue;
            const QString code = none.PlaysNothing(row) ? MouseMacroSet::OwnCode(row) : row.currentCode;
            // A failed row is passed over while the handle stays open.
            if (!WriteKeyRow(static_cast<uint8_t>(row.sendAddress), code) && !c->handle)
                break; // gone: nothing more would arrive
        }
    } else {
        WriteLogLine(QStringLiteral("second-family factory reset not sent: ") + c->LastError());
    }
    // The record is read again whether or not the reset was sent, so the page shows what the mouse
    // now holds.
    ReadSettings();
    Q_EMIT HideBusy();
}

void ZR_YX_MouseThread::ApplyDefaults()
{
    if (!CheckOnline())
        return;
    // Same frame as ResetDevice's except the last byte, and this one waits for a reply.
    Exchange(Frame(Bytes({0x50, 0x00, 0x0F, 0x06, 0x01})), nullptr, 100);
    Q_EMIT HideBusy();
}

bool ZR_YX_MouseThread::VerifyReply(const QByteArray &sent)
{
    DeviceRecord *c = m_CommandDevice;
    if (!c)
        return false;
    // Up to 20 reads spaced by Ms(20); a reply counts when its byte 5 equals byte 5 of the sent
    // frame, and a failed read with the handle closed ends the loop at once. Each miss is logged
    // with its attempt number.
    for (int attempt = 0; attempt < 20; ++attempt) {
        QByteArray buffer;
        const bool ok = ReadBack(buffer);
        const auto *b = reinterpret_cast<const uchar *>(buffer.constData());
        if (ok && At(buffer, 5) == At(sent, 5)) {
            WriteLogLine(HexDump(b, buffer.size()));
            return true;
        }
        qDebug().noquote() << HexDump(b, 20);
        WriteLogLine(QStringLiteral("RI_Daride Fail :%1").arg(attempt));
        if (!ok && !c->handle)
            return false;
        msleep(static_cast<unsigned long>(Ms(20)));
    }
    return false;
}

uint8_t ZR_YX_MouseThread::RateCode(uint32_t rate, uint32_t maxRate)
{
    // Only an 8000 Hz mouse gets the high-rate codes: rate 4000 gives 0x55 when the maximum is
    // 8000 but 0x00 when it is 1000. Any rate or maximum not listed also yields 0x00, the 1000 Hz
    // code.
    if (maxRate == 8000) {
        switch (rate) {
        case 8000: return 0x44;
        case 4000: return 0x55;
        case 2000: return 0x66;
        default: break;
        }
    }
    if (maxRate == 8000 || maxRate == 1000) {
        switch (rate) {
        case 1000: return 0x00;
        case 500: return 0x11;
        case 250: return 0x22;
        case 125: return 0x33;
        default: break;
        }
    }
    return 0x00;
}

bool ZR_YX_MouseThread::SendStages()
{
    const std::shared_ptr<MouseConfigRecord> r = RecordOf(m_CommandDevice);
    // The image is edited as a local copy and stored back with SetImage before sending, so the
    // record matches what goes out.
    QByteArray image = r ? r->ImageCopy() : QByteArray();
    if (image.size() < kImageLength) {
        WriteLogLine(QStringLiteral("DPI stages not written: no settings image of the mouse"));
        return false;
    }
    // One whole set of stages, taken at once: the page may change them meanwhile.
    const MouseConfigRecord::Stages stages = r->StagesCopy();
    const int count = stages.values.size();
    // Refused rather than sent: a count the stage byte cannot hold, a stage outside the list,
    // or a DPI below the step (its table entry would be 0xFFFF).
    if (count < 1 || count > kMaxStages || stages.current < 1 || stages.current > count) {
        WriteLogLine(QStringLiteral("DPI stages not written: %1 stages, current %2").arg(count).arg(stages.current));
        return false;
    }
    for (uint32_t v : stages.values)
        if (v < 50 || v / 50 - 1 > 0xFFFF) {
            WriteLogLine(QStringLiteral("DPI stages not written: DPI %1 out of range").arg(v));
            return false;
        }
    // Current stage in the high nibble, count in the low. E.g. stages 800 and 1600 with the second
    // current give byte 2 = 0x22, and entries 800/50-1 = 15 and 1600/50-1 = 31 land little-endian
    // at bytes 11-12 and 13-14.
    image[2] = static_cast<char>((stages.current << 4) | count);
    for (int k = 0; k < count; ++k) {
        const uint16_t entry = static_cast<uint16_t>(stages.values.at(k) / 50 - 1);
        image[11 + 2 * k] = static_cast<char>(entry & 0xFF);
        image[12 + 2 * k] = static_cast<char>(entry >> 8);
    }
    r->SetImage(image);
    // Six frames carry image bytes 0 to 55: five of ten bytes, each tagged with its start offset
    // 10*k, then bytes 50 to 55. With at most 15 stages the table ends at byte 40, inside the sent
    // part.
    for (int k = 0; k < 6; ++k) {
        QByteArray piece = k < 5 ? Bytes({0x50, 0x0A, 0x90 + k, 0x36, 10 * k}) + image.mid(10 * k, 10)
                                 : Bytes({0x50, 0x06, 0x95, 0x37, 0x32}) + image.mid(50, 6);
        const QByteArray frame = Frame(piece);
        const bool sent = SendOnly(frame, 0);
        qDebug().noquote() << HexDump(reinterpret_cast<const uchar *>(frame.constData()), 20);
        if (!sent)
            return false;
        // The reply check does not stop the sequence; only a failed send ends it.
        VerifyReply(frame.left(6));
    }
    return true;
}

void ZR_YX_MouseThread::SetParam(uchar code, uint, uint, uint, uint, uint, uint)
{
    DeviceRecord *c = m_CommandDevice;
    // Nothing is sent unless the mouse answers as online; code 9 takes the stages from the record,
    // every other code takes its value from the mouse parameter file.
    if (!c || !IsDeviceOnline())
        return;
    if (code == 9) {
        SendStages();
        return;
    }
    // The returned settings object is owned here and deleted as soon as its values are copied,
    // before any return below.
    QSettings *ini = OpenMouseParamFile(c);
    if (!ini)
        return;
    const QString mouseName = ini->value(QStringLiteral("Zr_Mouse/MouseName")).toString();
    const QString model = ini->value(QStringLiteral("ChangeParam/Model")).toString();
    const uint change = ini->value(QStringLiteral("ChangeParam/ChangeCode")).toUInt();
    const uint v = ini->value(model + QStringLiteral("/value")).toUInt();
    const bool motion = ini->value(QStringLiteral("MotionSync/value")).toBool();
    const bool angle = ini->value(QStringLiteral("modified/value")).toBool();
    const bool ripple = ini->value(QStringLiteral("Ripple/value")).toBool();
    delete ini;
    const QString name = c->Name();
    // A parameter file written for another mouse name is not applied to this one.
    if (mouseName != name) {
        WriteLogLine(QStringLiteral("mouse settings file is for \"%1\", not \"%2\"").arg(mouseName, name));
        return;
    }
    const std::shared_ptr<MouseConfigRecord> r = RecordOf(c);
    const QByteArray image = r ? r->ImageCopy() : QByteArray(); // the page may change it meanwhile
    // haveImage implies a record exists, so the r-> uses guarded by it never see null.
    const bool haveImage = image.size() >= kImageLength;
    QByteArray frame;
    switch (change) {
    case 1:
        // Stored doubled in image byte 8, which parsing halves back; e.g. 60 goes out as 120.
        if (v > 127) { // twice the value must fit the sleep byte
            WriteLogLine(QStringLiteral("sleep %1 out of range").arg(v));
            return;
        }
        if (r)
            r->sleep = v;
        if (haveImage)
            r->SetImageByte(8, uint8_t(2 * v));
        frame = Bytes({0x50, 0x01, 0x31, 0x35, 0x08, static_cast<int>(2 * v)});
        break;
    case 2: {
        // Without a record the maximum rate is unknown: 1000 Hz codes are what every mouse takes.
        const uint8_t rate = RateCode(v, r ? r->maxReportRate : 1000);
        if (r)
            r->reportRate = static_cast<uint16_t>(v);
        if (haveImage)
            r->SetImageByte(1, rate);
        frame = Bytes({0x50, 0x01, 0x31, 0x35, 0x01, rate});
        break;
    }
    case 3: case 4: case 5: case 6: case 7: {
        // The frame carries image bytes 3 to 5 together: the ones this change does not concern
        // are sent as the mouse has them, never as fixed values that would overwrite them.
        if (!haveImage) {
            WriteLogLine(QStringLiteral("change %1 not sent: no settings image of the mouse").arg(change));
            return;
        }
        if ((change == 5 || change == 7) && v > 255) {
            WriteLogLine(QStringLiteral("change %1: value %2 out of range").arg(change).arg(v));
            return;
        }
        uint8_t lod = At(image, 3), shake = At(image, 4), flags = At(image, 5);
        if (change == 7) {
            lod = static_cast<uint8_t>(v);
            r->liftOff = static_cast<uint16_t>(v);
        } else if (change == 5) {
            shake = static_cast<uint8_t>(v);
            r->debounce = static_cast<uint16_t>(v);
        } else {
            // Changes 3, 4 and 6 each rebuild all flag bits from the file's three switches, with
            // modeBits in the top two bits. E.g. mode 1 with motion sync and ripple on gives 0x40
            // | 0x20 | 0x10 = 0x70.
            flags = r->modeBits == 1 ? 0x40 : (r->modeBits == 2 ? 0x80 : 0x00);
            r->motionSync = r->angleSnapping = r->rippleControl = 0;
            if (motion) { flags |= 0x20; r->motionSync = 1; }
            if (angle) { flags |= 0x01; r->angleSnapping = 1; }
            if (ripple) { flags |= 0x10; r->rippleControl = 1; }
        }
        r->SetImageByte(3, lod);
        r->SetImageByte(4, shake);
        r->SetImageByte(5, flags);
        frame = Bytes({0x50, 0x03, 0x32, 0x35, 0x03, lod, shake, flags});
        break;
    }
    default:
        return;
    }
    // All changes share this one send, waiting 50 ms.
    Exchange(Frame(frame), nullptr, 50);
}

void ZR_YX_MouseThread::WriteDpiTable()
{
    // Goes through SetParam so the online check applies; code 9 ignores the other arguments.
    SetParam(9, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
}

void ZR_YX_MouseThread::SynchronizingDeviceData()
{
    {
        // The arrival's reads first (they end by their own time-outs; 10 s at most here).
        std::unique_lock<std::mutex> lock(m_arrivalLock);
        // Returns at once when no arrival read is pending; after the time-out the settings are
        // read anyway.
        m_arrivalEnded.wait_for(lock, std::chrono::seconds(10), [this] { return !m_arrivalPending; });
    }
    ReadSettings();
    if (MainWidget *main = MainWidget::instance())
        main->EndSyncWait();
}

void ZR_YX_MouseThread::ReadSettings()
{
    DeviceRecord *c = m_CommandDevice;
    if (!c)
        return;
    const uint8_t s = c->connectionState;
    // Asleep or unknown-state mice are not queried: ok starts false, so the record is cleared with
    // no transfer and no log line.
    bool ok = s != StateNone && s != StateWirelessAsleep;
    QByteArray info, image;
    // Two info replies give 20 bytes and six image replies 60, each adding reply bytes 6 to 15 in
    // order; the first failure stops further queries.
    for (int i = 0; ok && i < 2; ++i) {
        QByteArray reply;
        ok = Exchange(Frame(Bytes({0x50, 0x00, 0x02, 0x4F, 0x80 + i})), &reply, 100);
        info += reply.mid(6, 10);
    }
    for (int i = 0; ok && i < 6; ++i) {
        QByteArray reply;
        ok = Exchange(Frame(Bytes({0x50, 0x00, 0x0A + i, 0x4F, 0x40 + i})), &reply, 100);
        image += reply.mid(6, 10);
    }
    // A failed transfer leaves no record: zeros are not the mouse's settings.
    if (!ok || !ParseConfigText(image.left(kImageLength), info)) {
        // A parse refusal after good transfers also clears the record, but logs nothing.
        if (ok == false && s != StateNone && s != StateWirelessAsleep)
            WriteLogLine(QStringLiteral("second-family settings read failed: ") + c->LastError());
        std::atomic_store(&c->mouseData, std::shared_ptr<MouseConfigRecord>());
    }
}

bool ZR_YX_MouseThread::ParseConfigText(const QByteArray &image, const QByteArray &info)
{
    DeviceRecord *c = m_CommandDevice;
    if (!c || image.size() < kImageLength || info.size() < 16)
        return false;
    auto r = std::make_shared<MouseConfigRecord>();
    // Byte 0 equal to 1 sets sensor code 0xD7; otherwise the record keeps its default.
    if (At(image, 0) == 1)
        r->sensorCode = 0xD7;
    r->batteryLevel = At(info, 10);
    r->sleep = At(image, 8) >> 1;
    // 0xFFFF marks the light effect as absent for this family.
    r->lightEffect = 0xFFFF;
    r->secondFamily = 1;
    r->debounce = At(image, 4);
    r->liftOff = At(image, 3);
    const uint8_t flags = At(image, 5);
    r->motionSync = (flags >> 5) & 1;
    r->rippleControl = (flags >> 4) & 1;
    r->angleSnapping = flags & 1;
    r->modeBits = flags >> 6;
    const uint8_t state = c->connectionState;
    // The rate code is the low nibble over the receiver and the high nibble when wired.
    r->reportRate = (state == StateWirelessAwake || state == StateWirelessAsleep) ? (At(image, 1) & 0x0F) : (At(image, 1) >> 4);
    const uint8_t stage = At(image, 2) >> 4;
    // the stage byte's digits are read as decimal digits; the image holds at most 22 entries
    const int count = std::min<int>(At(image, 2) & 0x0F, (kImageLength - 11) / 2);
    const uint32_t step = r->sensorCode == 24 ? 100 : 50;
    // Each entry is a little-endian step count; DPI is (entry + 1) times the step, e.g. entry 15
    // at step 50 gives 800.
    for (int k = 0; k < count; ++k) {
        const uint16_t entry = static_cast<uint16_t>(At(image, 11 + 2 * k) | (At(image, 12 + 2 * k) << 8));
        r->dpiValues.append((entry + 1u) * step);
    }
    r->currentStage = stage;
    if (!r->dpiValues.isEmpty()) {
        r->stageCount = static_cast<uint8_t>(count);
        // Current DPI is set only for a stage inside the list; stage 0 or one past the count
        // leaves it unset while currentStage keeps the raw value.
        if (stage >= 1 && stage <= count)
            r->currentDpi = r->dpiValues.at(stage - 1);
    }
    const uint8_t maxCode = At(info, 12);
    // Info byte 12 of 4 means 1000 Hz, 7 means 8000 Hz, anything else 0, for which RateCode gives
    // only 1000 Hz-family code 0x00. Info bytes 14-15 give the maximum DPI like a table entry,
    // e.g. 0x01F3 gives (499 + 1) * 50 = 25000.
    r->maxReportRate = maxCode == 4 ? 1000 : (maxCode == 7 ? 8000 : 0);
    r->maxDpi = ((At(info, 14) | (At(info, 15) << 8)) + 1u) * 50u;
    r->image = image.left(kImageLength);
    // The whole record is replaced at once; readers holding the old one keep it alive.
    std::atomic_store(&c->mouseData, r);
    return true;
}

bool ZR_YX_MouseThread::HandleNotice(const uchar *b, int n)
{
    // Only reports of at least 4 bytes with 0xFA in byte 1 are notices; such a report returns true
    // even when its kind in byte 2 is not handled.
    if (!b || n < 4 || b[1] != 0xFA)
        return false;
    switch (b[2]) {
    case 2:
        if (b[3] == 1) {
            // Set awake before and after the code read, so the notice, not a code reply that could
            // set asleep or wired, decides the final state. The code is read only while the
            // record's code text is empty.
            SetBothStates(StateWirelessAwake);
            if (m_CommandDevice && m_CommandDevice->CodeText().isEmpty())
                ReadDeviceCode();
            SetBothStates(StateWirelessAwake);
            Q_EMIT Device_Put_Chenge(m_DeviceId, true);
        } else if (b[3] == 0) {
            // Byte 3 values other than 1 and 0 change nothing.
            SetBothStates(StateWirelessAsleep);
            Q_EMIT Device_Put_Chenge(m_DeviceId, false);
        }
        break;
    case 5:
        Q_EMIT mouse_Pow_Chenge(m_DeviceId, b[3]);
        break;
    case 3:
        Q_EMIT Mouse_Dpi_Chenge(m_DeviceId, static_cast<uchar>(b[3]));
        break;
    default:
        break;
    }
    return true;
}

uint8_t ZR_YX_MouseThread::BlockWay() const
{
    // Wireless states give 1, every other state 0; the value goes into the upload frames.
    const uint8_t s = m_CommandDevice ? m_CommandDevice->connectionState.load() : static_cast<uint8_t>(StateNone);
    return (s == StateWirelessAwake || s == StateWirelessAsleep) ? 1 : 0;
}

bool ZR_YX_MouseThread::SendOnly(const QByteArray &frame, int waitMs)
{
    DeviceRecord *c = m_CommandDevice;
    if (!c)
        return false;
    // Taken again even when the caller already holds it, as Exchange, BeginBlockWrite and
    // WriteKeyRow do.
    std::lock_guard<DeviceIoLock> lock(c->io);
    QByteArray buffer = frame;
    // A copy is sent because the feature call writes through a non-const pointer.
    if (!SetFeatureReport(c, reinterpret_cast<uchar *>(buffer.data()), buffer.size())) {
        WriteLogLine(QStringLiteral("second-family frame not sent: ")
                     + HexDump(reinterpret_cast<const uchar *>(frame.constData()), 16) + QStringLiteral(" ")
                     + c->LastError());
        return false;
    }
    // A wait of 0 returns at once; a positive one sleeps Ms(waitMs) after the send.
    if (waitMs > 0)
        msleep(static_cast<unsigned long>(Ms(waitMs)));
    return true;
}

bool ZR_YX_MouseThread::ReadBack(QByteArray &buffer)
{
    DeviceRecord *c = m_CommandDevice;
    // The buffer is resized first, so with no device the caller still gets a zeroed buffer along
    // with false.
    buffer = QByteArray(FrameLength(), '\0');
    if (!c)
        return false;
    buffer[0] = static_cast<char>(c->reportId);
    std::lock_guard<DeviceIoLock> lock(c->io);
    return GetFeatureReport(c, reinterpret_cast<uchar *>(buffer.data()), buffer.size());
}

bool ZR_YX_MouseThread::WaitReady()
{
    QByteArray buffer;
    if (!ReadBack(buffer))
        return false;
    const auto *b = reinterpret_cast<const uchar *>(buffer.constData());
    // Ready means any nonzero byte from index 5 on; a failed read or an all-zero reply counts as
    // not ready.
    for (int i = 5; i < buffer.size(); ++i)
        if (b[i])
            return true;
    return false;
}

void ZR_YX_MouseThread::PollReady(int waitMs, const QString &after)
{
    // At most 11 reads, with Ms(waitMs) between them.
    for (int poll = 0; poll < 11; ++poll) {
        if (WaitReady())
            return;
        msleep(static_cast<unsigned long>(Ms(waitMs)));
    }
    // The mouse is given its time and the operation goes on, as it does when the mouse is ready.
    WriteLogLine(QStringLiteral("second-family mouse not ready after ") + after);
}

bool ZR_YX_MouseThread::BeginBlockWrite(uint32_t size)
{
    DeviceRecord *c = m_CommandDevice;
    if (!c)
        return false;
    // The whole opening is one transaction: a code query slipped in between would break it.
    std::lock_guard<DeviceIoLock> lock(c->io);
    // Over the receiver an opening frame precedes the size, and a read-back, two 100 ms pauses and
    // one more frame the receiver must take follow it; wired uploads skip all of these.
    const uint8_t w = BlockWay();
    if (w && !SendOnly(Frame(Bytes({0x65, 0x3A, 0x00, 0x01, 0x44, 0x00, 0x09, 0x44})), 100))
        return false;
    // The size goes out little-endian in four bytes, e.g. 300 bytes as 0x2C 0x01 0x00 0x00.
    const QByteArray sizeFrame = Frame(Bytes({0x65, 0x3A, 0x01, w, 0x57, 0x01, 0x06, 0x57, 0x03,
                                              static_cast<int>(size & 0xFF), static_cast<int>((size >> 8) & 0xFF),
                                              static_cast<int>((size >> 16) & 0xFF), static_cast<int>(size >> 24)}));
    if (!Exchange(sizeFrame, nullptr, 100)) {
        WriteLogLine(QStringLiteral("second-family upload size not taken: ") + c->LastError());
        return false;
    }
    if (w) {
        msleep(static_cast<unsigned long>(Ms(30)));
        QByteArray buffer;
        if (!ReadBack(buffer)) {
            WriteLogLine(QStringLiteral("second-family receiver gone during the upload: ") + c->LastError());
            return false;
        }
        msleep(static_cast<unsigned long>(Ms(100)));
        msleep(static_cast<unsigned long>(Ms(100)));
        if (!Exchange(Frame(Bytes({0x65, 0x3A, 0x02, 0x01, 0x52, 0x02, 0x02, 0x52})), nullptr, 50)) {
            WriteLogLine(QStringLiteral("second-family receiver did not take the upload: ") + c->LastError());
            return false;
        }
    }
    msleep(static_cast<unsigned long>(Ms(100)));
    if (!SendOnly(Frame(Bytes({0x65, 0x3A, 0x03, w, 0x55, 0x03, 0x09, 0x55, 0, 0, 0, 0, 0, 0x10})), 0))
        return false;
    // A mouse that never reports ready is only logged; the upload still counts as begun.
    PollReady(200, QStringLiteral("the upload start"));
    return true;
}

bool ZR_YX_MouseThread::WriteKeyRow(uint8_t key, const QString &code)
{
    // The code must decode to exactly four bytes, e.g. "01020304", which follow the key index in
    // the frame.
    const QByteArray bytes = HexStringToBytes(code);
    if (bytes.size() != 4) {
        // sending anything else would give the button a code the user never chose
        WriteLogLine(QStringLiteral("second-family key %1 not written: code \"%2\"").arg(key).arg(code));
        return false;
    }
    QByteArray body = Bytes({0x50, 0x04, 0x20, 0x30, key});
    body += bytes;
    // no code query between the frame and its readiness reads
    std::lock_guard<DeviceIoLock> lock(m_CommandDevice->io);
    if (!SendOnly(Frame(body), 0))
        return false;
    PollReady(100, QStringLiteral("key %1").arg(key));
    return true;
}

uint ZR_YX_MouseThread::MacroRefusal(const MouseMacroSet &set) const
{
    if (!set.unreadable.isEmpty()) {
        // keys must not be pointed at data that never went out
        WriteLogLine(QStringLiteral("second-family macros not uploaded: no macro data for ")
                     + set.unreadable.join(QLatin1Char(',')));
        return 179;
    }
    // Refused are a set flagged too large, more than 256 macro names, or more than 0xFFFF bytes
    // after the block's first 8, which UploadMacros does not send. 179 and 131 are the reasons
    // passed on with each refusal.
    if (set.tooLarge || set.sent.size() > 0x100 || (!set.sent.isEmpty() && set.block.size() - 8 > 0xFFFF)) { // M is one byte
        WriteLogLine(QStringLiteral("second-family macros not uploaded: too large for the mouse"));
        return 131;
    }
    return 0;
}

bool ZR_YX_MouseThread::SendMacroBlock(const QByteArray &data)
{
    // Bytes are added modulo 65536 and the sum goes out low byte first after the pieces.
    uint16_t sum = 0;
    for (char b : data)
        sum = static_cast<uint16_t>(sum + static_cast<uint8_t>(b));
    if (!BeginBlockWrite(static_cast<uint32_t>(data.size())))
        return false;
    const uint8_t w = BlockWay();
    // Pieces of at most 25 bytes, each carrying its length; e.g. 60 bytes go as 25, 25 and 10,
    // with 10 ms after each.
    for (int at = 0; at < data.size(); at += 25) {
        const QByteArray piece = data.mid(at, 25);
        QByteArray body = Bytes({0x65, 0x3A, 0x00, w, 0x50, 0x04, piece.size()});
        body += piece;
        if (!SendOnly(Frame(body), 10))
            return false;
    }
    if (!SendOnly(Frame(Bytes({0x65, 0x3A, 0x60, w, 0x51, 0x60, 0x03, 0x51, sum & 0xFF, sum >> 8})), 0))
        return false;
    PollReady(20, QStringLiteral("the upload sum"));
    if (!SendOnly(Frame(Bytes({0x65, 0x3A, 0x70, w, 0x5E, 0x70, 0x01, 0x5E})), 0))
        return false;
    PollReady(100, QStringLiteral("the upload end"));
    return true;
}

MouseKeyWriteEnd::State ZR_YX_MouseThread::UploadMacros(const QList<MouseKeyRow> &rows, const MouseMacroSet &set,
                                                        QStringList *ownWritten)
{
    const QStringList &names = set.sent;
    // Holding the io lock keeps the block and the run-mode frames in one sequence that no code
    // query can enter.
    std::lock_guard<DeviceIoLock> lock(m_CommandDevice->io);
    // The block is sent only when some macro is to go out; run-mode frames below are written
    // either way.
    if (!names.isEmpty() && !SendMacroBlock(set.block.mid(8)))
        return MouseKeyWriteEnd::PartlyWritten; // the upload had begun
    // Run modes from the same files the data came from.
    for (const MouseKeyRow &row : rows) {
        if (row.valueType != 1)
            continue;
        // A macro with nothing to play gives its button its own function, and its name is kept for
        // the empty-macro notice.
        if (set.PlaysNothing(row) && row.sendAddress <= 0xFF) {
            if (!WriteKeyRow(static_cast<uint8_t>(row.sendAddress), MouseMacroSet::OwnCode(row)))
                return MouseKeyWriteEnd::PartlyWritten;
            ownWritten->append(row.reName);
            continue;
        }
        if (row.sendAddress > 0xFF) {
            WriteLogLine(QStringLiteral("second-family macro key %1 has no one-byte index").arg(row.sendAddress));
            continue;
        }
        int runWay = 0, runOne = 0;
        QJsonConfing::ReadRunMode(MacroFile(row.reName), runWay, runOne);
        // The number written is the macro's position in the list of macros sent.
        const int index = names.indexOf(row.reName);
        const QByteArray frame = Frame(Bytes({0x50, 0x04, 0x20, 0x30, row.sendAddress, 0x03, runWay & 0xFF,
                                              runOne & 0xFF, index}));
        if (!SendOnly(frame, 0))
            return MouseKeyWriteEnd::PartlyWritten;
        PollReady(200, QStringLiteral("macro key %1").arg(row.sendAddress));
    }
    return MouseKeyWriteEnd::Written;
}

void ZR_YX_MouseThread::WriteKeys()
{
    DeviceRecord *c = m_CommandDevice;
    // Taken once, so the whole write and its end report refer to the same rows even if the page
    // changes meanwhile.
    const MouseKeySnapshot keys = QLStyleBoraWidget::KeySnapshot();
    if (!c || !CheckOnline()) {
        m_TaskCode = 0;
        // 970 is the reason reported when the mouse is absent or asleep.
        QLStyleBoraWidget::KeyWriteEnded(keys, MouseKeyWriteEnd::NothingWritten, 970);
        return;
    }
    if (keys.rows.isEmpty()) {
        m_TaskCode = 0;
        QLStyleBoraWidget::KeyWriteEnded(keys, MouseKeyWriteEnd::Written); // nothing to write refuses nothing
        return;
    }
    Q_EMIT ShowBusy();
    const uint8_t key = keys.selectedKey;
    MouseKeyWriteEnd::State state = MouseKeyWriteEnd::Written;
    uint reason = 0;
    int written = 0; // key frames sent: a later failure leaves the mouse with a part
    bool uploaded = false; // the macro upload ran: its frames went out, whole or in part
    QStringList ownWritten; // empty macros whose buttons this write gave their own function
    // The first failed key frame fixes the state, PartlyWritten if an earlier frame went out, else
    // NothingWritten; later failures leave it.
    auto writeRow = [&](uint8_t index, const QString &code) {
        const bool ok = WriteKeyRow(index, code);
        if (ok)
            ++written;
        else if (state == MouseKeyWriteEnd::Written)
            state = written ? MouseKeyWriteEnd::PartlyWritten : MouseKeyWriteEnd::NothingWritten;
        return ok;
    };
    auto upload = [&](const MouseMacroSet &set) {
        const MouseKeyWriteEnd::State sent = UploadMacros(keys.rows, set, &ownWritten);
        uploaded = true;
        if (sent != MouseKeyWriteEnd::Written)
            state = MouseKeyWriteEnd::PartlyWritten; // the upload had begun
    };
    // Macro files are read once; the refusal checks and the upload below use this one set.
    const MouseMacroSet macroSet = MouseMacroSet::Read(keys.rows, [this](const QString &name) { return MacroFile(name); });
    // A configuration made for another mouse names key indices this one does not have: none of
    // its frames goes out (said after a macro refusal, which is told first).
    const auto foreignKeys = [&keys, buttons = ProductButtons()]() -> uint {
        // An empty product button list accepts every index; the first foreign key or macro index
        // is logged and gives reason 1297.
        for (const MouseKeyRow &row : keys.rows)
            if ((row.valueType == 0 || row.valueType == 1) && !buttons.isEmpty() && !buttons.contains(row.sendAddress)) {
                WriteLogLine(QStringLiteral("second-family keys not written: key index %1 is none of this mouse's").arg(row.sendAddress));
                return 1297;
            }
        return 0;
    };
    // Key 0xFF (every button back to its own function) writes every button as the page shows
    // it: the mouse's restore-defaults command would put its firmware's table there, which need
    // not be the configuration's default codes, and its answer tells nothing of what it took.
    if (keys.allKeys || key == 0xFF) {
        // A chosen configuration changes every button, not only the one changed last; with a
        // macro that cannot go out, none of them is written.
        reason = MacroRefusal(macroSet);
        if (!reason)
            reason = foreignKeys();
        if (reason) {
            state = MouseKeyWriteEnd::NothingWritten;
        } else {
            // Key rows go first, then the upload writes every macro row.
            for (const MouseKeyRow &row : keys.rows) {
                if (row.sendAddress > 0xFF)
                    continue;
                if (row.valueType == 0)
                    writeRow(static_cast<uint8_t>(row.sendAddress), row.currentCode);
            }
            upload(macroSet); // the macro rows, an empty macro's with its button's own function
        }
    } else {
        const MouseKeyRow *found = nullptr;
        for (const MouseKeyRow &row : keys.rows)
            if (row.sendAddress == key && (row.valueType == 0 || row.valueType == 1)) {
                found = &row;
                break;
            }
        // A selected key with no key or macro row sends nothing and still ends as Written with no
        // reason.
        if (found) {
            // Only a macro that plays something needs the upload and its refusal check; an emptied
            // macro's buttons get their own codes directly.
            const bool uploads = found->valueType == 1 && !macroSet.PlaysNothing(*found);
            reason = uploads ? MacroRefusal(macroSet) : 0;
            if (!reason)
                reason = foreignKeys();
            if (reason) {
                state = MouseKeyWriteEnd::NothingWritten;
            } else if (found->valueType == 0) {
                writeRow(key, found->currentCode);
            } else if (!uploads) {
                // Every button of the emptied macro, not only this one: none may keep playing it.
                for (const MouseKeyRow &row : keys.rows)
                    if (row.valueType == 1 && row.reName == found->reName && row.sendAddress <= 0xFF
                        && writeRow(static_cast<uint8_t>(row.sendAddress), MouseMacroSet::OwnCode(row)))
                        ownWritten.append(row.reName);
            } else {
                upload(macroSet);
            }
        }
    }
    // A write that sent nothing leaves the notice as the last one that did: the mouse still
    // holds that configuration.
    if (written > 0 || uploaded)
        TellEmptyMacros(MouseMacroSet::kEmptyText, keys.config, ownWritten, macroSet.empty);
    Q_EMIT HideBusy();
    m_TaskCode = 0;
    // A message box is posted only when the page did not take the end report and there is a reason
    // to show.
    if (!QLStyleBoraWidget::KeyWriteEnded(keys, state, reason) && reason)
        PostMessgBox(reason);
}

void ZR_YX_MouseThread::run()
{
    uchar buffer[100];
    while (m_ListenFlag) {
        DeviceRecord *d = m_Device;
        if (!d)
            break;
        std::memset(buffer, 0, sizeof buffer);
        // Reads at most the input report length, or 32 when it is unknown, never past the 100-byte
        // buffer; each read waits at most 20 ms so a cleared flag is noticed quickly.
        const int length = std::min<int>(static_cast<int>(d->inputLength > 0 ? d->inputLength : 32), sizeof buffer);
        int status = 0;
        const int n = hid_read_timeout_status(d, buffer, length, 20, &status);
        if (n < 0) {
            // The interface is gone: further reads fail at once, so stop rather than spin.
            WriteLogLine(QStringLiteral("second-family listener ends: ") + d->LastError());
            break;
        }
        if (n > 0)
            HandleNotice(buffer, n);
    }
    // Cleared on every exit, including a failed read, so the flag tells whether the listener still
    // runs.
    m_ListenFlag = 0;
}

void ZR_YX_MouseThread::StartListening()
{
    m_ListenFlag = 1;
    // The flag is set before starting, otherwise run would leave its loop at once.
    start(QThread::InheritPriority);
}

void ZR_YX_MouseThread::StopListening()
{
    m_ListenFlag = 0;
    // Clearing the flag ends run within one 20 ms read; the wait is bounded at one second.
    wait(1000);
    quit();
}
