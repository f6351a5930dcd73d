/*
 * Drives one mouse over HID feature reports. It reads the mouse's 520-byte configuration image,
 * decodes it through the product's memory map into a MouseConfigRecord, and writes settings, DPI
 * stages, buttons and macros back. A setting is changed by editing a copy of the stored image,
 * sealing it with a command byte and a byte sum, and sending the whole image. A button write sends
 * a key map and then the macro reports. The decoded record is shared between threads through
 * atomic loads and stores on the device record, and each request/reply pair holds the device's io
 * lock. As a thread, run() listens for 0x0A status reports and turns wake, DPI, battery and
 * code-check events into signals.
 */
#include "device/ZR_2_0_MouseThread.h"
#include "app/AppDirPath.h"
#include "app/IniOpeners.h"
#include "app/LogWriter.h"
#include "app/MainWidget.h"
#include "app/QXM_Process.h"
#include "app/ProductCatalogue.h"
#include "device/ByteTools.h"
#include "device/DeviceRecord.h"
#include "device/DpiConfigRecord.h"
#include "device/FactoryKeyRows.h"
#include "device/MouseConfigRecord.h"
#include "device/MouseMacroSet.h"
#include "device/MouseParamFile.h"
#include "device/QDpiConfigMange.h"
#include "device/ZR_2_0_KeyboradThread.h"
#include "macros/QJsonConfing.h"
#include "mouse/QLStyleBoraWidget.h"
#include "platform/HidPlatform.h"

#include <QSettings>

#include <cstdlib>
#include <cstring>

namespace {
// Size of the configuration image and of every 0x03/0x04 report built from it.
constexpr int kImageBytes = 520;

uint8_t At(const QByteArray &b, int i)
{
    // Gives 0 for an index outside the array instead of failing, so addresses taken from map files
    // cannot read past the buffer.
    return i >= 0 && i < b.size() ? static_cast<uint8_t>(b.at(i)) : 0;
}
std::shared_ptr<MouseConfigRecord> RecordOf(DeviceRecord *d)
{
    // An atomic load, because the reading thread may replace the record with atomic_store at any
    // moment; a null device gives an empty pointer.
    return d ? std::atomic_load(&d->mouseData) : std::shared_ptr<MouseConfigRecord>();
}
void Seal(QByteArray &image, uint8_t command)
{
    // The command byte goes in before the sum, so the sum at byte 1 includes it. Byte 0 is left to
    // the caller, which puts the report id there.
    image[2] = static_cast<char>(command);
    image[1] = static_cast<char>(ByteSumFrom2(reinterpret_cast<const uchar *>(image.constData()), kImageBytes));
}
// Reports id 2 and 3 travel through the receiver, which needs longer between writes.
bool ThroughReceiver(const DeviceRecord *d)
{
    return d && (d->reportId == 2 || d->reportId == 3);
}
// The pause after a write before the busy state ends.
void SettlePause(const DeviceRecord *d)
{
    QThread::msleep(static_cast<unsigned long>(platform::HidScaledMs(ThroughReceiver(d) ? 300 : 100)));
}
// The 0x05 code request in a zeroed buffer of the given length, and the code of its reply.
QByteArray CodeRequest(int length)
{
    QByteArray request(length, '\0');
    // The reply comes back in this same buffer, and CodeOfReply reads six bytes from offset 8, so
    // the length must be at least 14.
    request[1] = 0x0D; request[2] = 0x05; request[3] = 0x01; request[4] = 0x01; request[6] = 6;
    return request;
}
QString CodeOfReply(const QByteArray &reply)
{
    // Six reply bytes from offset 8 become twelve hex digits with no spaces. Callers compare
    // against all zeros, which stands for no code reported.
    return HexDump(reinterpret_cast<const uchar *>(reply.constData()) + 8, 6).remove(QLatin1Char(' '));
}
// One byte of a macro entry: a value past a byte would widen its "%02x" and shift the whole
// eight-digit code.
int EntryByte(int v)
{
    // For example 300 becomes 255, and -1 (the index of a macro name not in the sent list) becomes
    // 0.
    return std::min(std::max(v, 0), 0xFF);
}
// The 0x03 reports of a macro block: the block itself when it fits one report, else its data
// (header dropped) in 512-byte pieces. Empty when the data need more pieces than the mouse holds.
QList<QByteArray> MacroReports(const QByteArray &block, uint8_t reportId)
{
    QList<QByteArray> reports;
    auto seal = [&](QByteArray report) {
        report[0] = static_cast<char>(reportId);
        Seal(report, 0x03);
        reports.append(report);
    };
    // A block of at most 520 bytes goes out as one report, header included, zero-padded to full
    // length.
    if (block.size() <= kImageBytes) {
        QByteArray report(kImageBytes, '\0');
        report.replace(0, block.size(), block);
        seal(report);
        return reports;
    }
    // Example: a block of 8 + 1100 bytes gives 1100 data bytes. With 512-byte pieces that is whole
    // 2 and rest 76, so 3 reports, the last holding 76 bytes followed by zeros.
    const QByteArray data = block.mid(8);
    const int piece = ZR_2_0_MouseThread::kMacroPiece;
    const int whole = data.size() / piece;
    const int rest = data.size() % piece;
    if (whole > ZR_2_0_MouseThread::kMaxMacroPieces)
        return reports;
    const int count = whole + (rest ? 1 : 0);
    for (int k = 0; k < count; ++k) {
        QByteArray report(kImageBytes, '\0');
        // Bytes 4..7 of each piece: piece count, piece index, then the piece length low byte
        // first.
        report[4] = static_cast<char>(count);
        report[5] = static_cast<char>(k);
        report[6] = static_cast<char>(piece & 0xFF); // 512 in every piece, the shorter last one too
        report[7] = static_cast<char>(piece >> 8);
        const QByteArray part = data.mid(k * piece, piece);
        report.replace(8, part.size(), part);
        seal(report);
    }
    return reports;
}
} // namespace

ZR_2_0_MouseThread::ZR_2_0_MouseThread(QObject *parent) : QHid_Work_Interface(parent) {}

void ZR_2_0_MouseThread::SetDeviceName(DeviceRecord *record, const QString &name)
{
    if (record)
        record->SetName(name);
}

uint8_t ZR_2_0_MouseThread::RateCode(uint32_t rate)
{
    // For example 500 gives 3; 8000 falls to the default and gives 4.
    switch (rate) {
    case 500: return 3;
    case 250: return 2;
    case 125: return 1;
    default: return 4; // 1000 Hz and every rate the mouse has no code for
    }
}

DpiConfigRecord *ZR_2_0_MouseThread::ReadMap() const
{
    // The map is read afresh from the product folder on each call. Callers wrap the result in
    // unique_ptr and treat null as no map.
    return QDpiConfigMange().Read(ProductFolder());
}

// One request and its reply as one transaction on the device: the listener's code and battery
// reads must not slip between them.
bool ZR_2_0_MouseThread::Transaction(QByteArray &buffer, int waitMs)
{
    DeviceRecord *d = m_Device;
    if (!d)
        return false;
    // The lock is held across write, wait and read, so no other exchange on this device can land
    // between request and reply.
    std::lock_guard<DeviceIoLock> lock(d->io);
    if (!SetFeatureReport(d, reinterpret_cast<uchar *>(buffer.data()), buffer.size()))
        return false;
    // The reply overwrites the request in the same buffer.
    msleep(static_cast<unsigned long>(Ms(waitMs)));
    return GetFeatureReport(d, reinterpret_cast<uchar *>(buffer.data()), buffer.size());
}

bool ZR_2_0_MouseThread::ReadConfigImage()
{
    DeviceRecord *d = m_Device;
    if (!d)
        return false;
    // A buffer of at least 520 bytes: the sum covers bytes 2..519 whatever the feature length.
    QByteArray buffer(std::max<int>(kImageBytes, d->featureLength), '\0');
    // A feature length below 520 cannot carry the image, so no request is sent and the failure
    // path below logs the device's last error.
    bool ok = d->featureLength >= kImageBytes;
    if (ok) {
        buffer[2] = 0x44;
        buffer[4] = 1;
        buffer[6] = static_cast<char>(400 & 0xFF);
        buffer[7] = static_cast<char>(400 >> 8);
        // Only featureLength bytes are exchanged. The reply is copied back into the wider buffer
        // so the sum check always sees 520 bytes.
        QByteArray exchange = buffer.left(d->featureLength);
        ok = Transaction(exchange, 100);
        buffer.replace(0, exchange.size(), exchange);
    }
    const auto *b = reinterpret_cast<const uchar *>(buffer.constData());
    if (ok && b[1] == ByteSumFrom2(b, kImageBytes) && ParseConfigImage(buffer.left(kImageBytes)))
        return true;
    WriteLogLine(QStringLiteral("mouse configuration image not read: ")
                 + (ok ? QStringLiteral("bad sum or no memory map") : d->LastError()));
    // The record is cleared on failure, so RecordOf gives empty and SetParam and WriteDpiTable
    // return without writing.
    std::atomic_store(&d->mouseData, std::shared_ptr<MouseConfigRecord>());
    return false;
}

bool ZR_2_0_MouseThread::ParseConfigImage(const QByteArray &image)
{
    DeviceRecord *d = m_Device;
    if (!d || image.size() < kImageBytes)
        return false;
    // Without a map nothing is decoded, and the record already stored stays as it is.
    std::unique_ptr<DpiConfigRecord> map(ReadMap());
    if (!map)
        return false;
    auto r = std::make_shared<MouseConfigRecord>();
    r->batteryLevel = ReadBatteryLevel();
    r->modeBits = 0xFFFF;
    r->image = image;
    auto addr = [](int32_t a) { return DpiConfigRecord::Checked(a, kImageBytes); };
    // 0xFF, 0xFFFF and 0xFFFFFFFF mark a setting whose map address Checked rejects with a negative
    // result.
    const int sensor = addr(map->sensorAddress);
    r->sensorCode = sensor < 0 ? 0xFF : At(image, sensor);
    const int sleep = addr(map->sleepAddress);
    r->sleep = sleep < 0 ? 0xFFFFFFFFu : At(image, sleep);
    const int effect = addr(map->effectAddress);
    r->lightEffect = effect < 0 ? 0xFFFF : At(image, effect);
    const int rate = addr(map->rorAddress);
    r->reportRate = rate < 0 ? 0xFFFF : At(image, rate);
    // Two settings sharing one byte: the first element's address when it is 2 or more, else
    // the second's; a half whose own element is absent stays absent.
    auto shared = [&](int32_t first, int32_t second, uint16_t &high, uint16_t &low, bool firstIsHigh) {
        const int a = addr(first), b = addr(second);
        // Example: motion sync and shake both at 13 with byte 0x52 give motionSync 5 and debounce
        // 2. A first address of 0 or 1 falls back to the second one.
        const int at = a >= 2 ? a : b;
        uint16_t &firstField = firstIsHigh ? high : low;
        uint16_t &secondField = firstIsHigh ? low : high;
        firstField = secondField = 0xFFFF;
        if (at < 0)
            return;
        const uint8_t byte = At(image, at);
        if (a >= 0)
            firstField = firstIsHigh ? byte >> 4 : byte & 0x0F;
        if (b >= 0)
            secondField = firstIsHigh ? byte & 0x0F : byte >> 4;
    };
    shared(map->motionSyncAddress, map->shakeAddress, r->motionSync, r->debounce, true);
    shared(map->rippleAddress, map->lineAddress, r->rippleControl, r->angleSnapping, true);
    // Here firstIsHigh is false, so the low nibble goes to liftOff and the high nibble to moveUp.
    // These are the halves SetParam codes 7 and 10 write.
    shared(map->lodAddress, map->moveUpAddress, r->moveUp, r->liftOff, false);
    const int current = addr(map->currentDpiAddress);
    const int x = addr(map->xDpiAddress);
    if (current >= 0 && x >= 0) {
        const uint8_t byte = At(image, current);
        r->currentStage = byte >> 4;
        // High nibble: the 1-based current stage. Low nibble: the stage count, capped so every
        // 2-byte entry stays inside the image; with x at 500, at most 10 stages fit.
        const int count = std::min<int>(byte & 0x0F, (kImageBytes - x) / 2);
        r->stageCount = static_cast<uint8_t>(count);
        const uint32_t step = DpiStepForSensor(r->sensorCode);
        for (int i = 0; i < count; ++i) {
            const uint16_t entry = static_cast<uint16_t>(At(image, x + 2 * i) | (At(image, x + 2 * i + 1) << 8));
            // Entries hold DPI/step - 1, low byte first. For example entry 15 at a step of 50
            // reads as 800.
            r->dpiValues.append((entry + 1u) * step);
        }
        // A stage of 0 or above the count leaves currentDpi at its default.
        if (r->currentStage >= 1 && r->currentStage <= count)
            r->currentDpi = r->dpiValues.at(r->currentStage - 1);
    }
    // The record is published only once fully built, so readers never see it half filled.
    std::atomic_store(&d->mouseData, r);
    return true;
}

bool ZR_2_0_MouseThread::PutDpiStages(QByteArray &image, const MouseConfigRecord::Stages &r, const DpiConfigRecord &map)
{
    // The DPI tables lie in bytes 0..255: their addresses, and every position in them, wrap at 256.
    const int current = DpiConfigRecord::Checked(map.currentDpiAddress, kImageBytes);
    // Example: an address of 300 wraps to 44.
    const int x = map.xDpiAddress < 0 ? -1 : map.xDpiAddress % 256;
    const int y = map.yDpiAddress < 0 ? -1 : map.yDpiAddress % 256;
    const int sensor = DpiConfigRecord::Checked(map.sensorAddress, kImageBytes);
    const int count = r.values.size();
    if (image.size() < kImageBytes || current < 0 || x < 0 || y < 0) {
        WriteLogLine(QStringLiteral("DPI stages not written: the memory map lacks a DPI address"));
        return false;
    }
    // Stage count from 1 to kMaxStages, and the current stage 1-based within that count.
    if (count < 1 || count > kMaxStages || r.current < 1 || r.current > count) {
        WriteLogLine(QStringLiteral("DPI stages not written: %1 stages, current %2").arg(count).arg(r.current));
        return false;
    }
    const uint32_t step = DpiStepForSensor(sensor < 0 ? 0xFF : At(image, sensor));
    for (uint32_t v : r.values)
        if (v < step || v / step - 1 > 0xFFFF) {
            WriteLogLine(QStringLiteral("DPI stages not written: DPI %1 at a step of %2").arg(v).arg(step));
            return false;
        }
    // Example: current stage 2 of 4 stages packs to 0x24, the layout ParseConfigImage decodes.
    image[current] = static_cast<char>((r.current << 4) | count);
    for (int i = 0; i < count; ++i) {
        const uint16_t entry = static_cast<uint16_t>(r.values.at(i) / step - 1);
        // The X and Y tables take the same entries.
        for (int table : {x, y}) {
            image[(table + 2 * i) % 256] = static_cast<char>(entry & 0xFF);
            image[(table + 2 * i + 1) % 256] = static_cast<char>(entry >> 8);
        }
    }
    return true;
}

bool ZR_2_0_MouseThread::SendImage(QByteArray image)
{
    DeviceRecord *d = m_Device;
    if (!d)
        return false;
    // The image is a copy taken by value, so the caller's bytes 0..2 stay as they were.
    image[0] = static_cast<char>(d->reportId);
    Seal(image, 0x04);
    // The receiver pause comes before taking the lock, so the wait does not hold up other
    // exchanges.
    if (ThroughReceiver(d))
        msleep(static_cast<unsigned long>(Ms(100)));
    std::lock_guard<DeviceIoLock> lock(d->io);
    // Anything past the feature length is not sent.
    const bool ok = SetFeatureReport(d, reinterpret_cast<uchar *>(image.data()), std::min<int>(image.size(), d->featureLength));
    if (!ok)
        WriteLogLine(QStringLiteral("mouse image not sent: ") + d->LastError());
    return ok;
}

void ZR_2_0_MouseThread::SetParam(uchar code, uint, uint, uint, uint, uint, uint)
{
    DeviceRecord *d = m_Device;
    // Every return below goes through finish, which matches this with HideBusy after the settle
    // pause.
    Q_EMIT ShowBusy();
    std::unique_ptr<DpiConfigRecord> map(ReadMap());
    const std::shared_ptr<MouseConfigRecord> r = RecordOf(d);
    auto finish = [&] {
        SettlePause(d);
        Q_EMIT HideBusy();
    };
    QByteArray image = r ? r->ImageCopy() : QByteArray();
    // Codes 1..10 only, and only with a decoded record holding a full image.
    if (!d || !map || image.size() < kImageBytes || code < 1 || code > 10) {
        finish();
        return;
    }
    if (code == 8) {
        // Code 8 writes the record's light effect to fixed byte 83.
        image[83] = static_cast<char>(r->lightEffect & 0xFF);
    } else if (code == 9) {
        if (!PutDpiStages(image, r->StagesCopy(), *map)) {
            finish();
            return;
        }
    } else {
        QSettings *ini = OpenMouseParamFile(d);
        if (!ini) {
            finish();
            return;
        }
        // The parameter file names the change and a section, Model, whose "value" key holds the
        // new value.
        const uint change = ini->value(QStringLiteral("ChangeParam/ChangeCode")).toUInt();
        const QString model = ini->value(QStringLiteral("ChangeParam/Model")).toString();
        bool numeric = false;
        const int v = ini->value(model + QStringLiteral("/value")).toInt(&numeric);
        delete ini;
        // The file and the request must name the same change, and the value must fit its place.
        const int limit = (code == 1 || code == 2) ? (code == 1 ? 255 : 8000) : 15;
        if (change != code || !numeric || v < 0 || v > limit) {
            WriteLogLine(QStringLiteral("mouse change %1 not written: file names change %2 with value \"%3\" (0..%4)")
                             .arg(code).arg(change).arg(v).arg(limit));
            finish();
            return;
        }
        // A half given as -1 keeps its old value. For example old 0x52 with nibbles(13, -1, 3)
        // becomes 0x53.
        auto nibbles = [&](int at, int high, int low) {
            const uint8_t old = At(image, at);
            const int h = high < 0 ? old >> 4 : high & 0x0F;
            const int l = low < 0 ? old & 0x0F : low & 0x0F;
            image[at] = static_cast<char>((h << 4) | l);
        };
        // The same choice ParseConfigImage makes for the shared lift-off byte: lodAddress when it
        // is 2 or more, else moveUpAddress.
        const int lod = DpiConfigRecord::Checked(map->lodAddress >= 2 ? map->lodAddress : map->moveUpAddress, kImageBytes);
        const int rate = DpiConfigRecord::Checked(map->rorAddress, kImageBytes);
        switch (code) {
        // Sleep, motion sync, debounce, ripple control and angle snapping go to fixed bytes 82, 13
        // and 14. Report rate and the lift-off pair go to map addresses.
        case 1: r->sleep = static_cast<uint32_t>(v); image[82] = static_cast<char>(v); break;
        case 2:
            if (rate < 0) { finish(); return; }
            r->reportRate = static_cast<uint16_t>(v);
            // The record keeps the rate in Hz; the image gets the code from RateCode.
            image[rate] = static_cast<char>(RateCode(static_cast<uint32_t>(v)));
            break;
        case 3: r->motionSync = static_cast<uint16_t>(v); nibbles(13, v, -1); break;
        case 5: r->debounce = static_cast<uint16_t>(v); nibbles(13, -1, v); break;
        case 6: r->rippleControl = static_cast<uint16_t>(v); nibbles(14, v, -1); break;
        case 4: r->angleSnapping = static_cast<uint16_t>(v); nibbles(14, -1, v); break;
        case 7: case 10:
            if (lod < 0) { finish(); return; }
            if (code == 7) { r->liftOff = static_cast<uint16_t>(v); nibbles(lod, -1, v); }
            else { r->moveUp = static_cast<uint16_t>(v); nibbles(lod, v, -1); }
            break;
        }
    }
    // The record takes the edited image before the send, so the next edit starts from it.
    r->SetImage(image);
    SendImage(image);
    finish();
}

void ZR_2_0_MouseThread::WriteDpiTable()
{
    // The same write as SetParam code 9, with no busy signals and no settle pause.
    std::unique_ptr<DpiConfigRecord> map(ReadMap());
    const std::shared_ptr<MouseConfigRecord> r = RecordOf(m_Device);
    QByteArray image = r ? r->ImageCopy() : QByteArray();
    if (!map || image.size() < kImageBytes)
        return;
    if (!PutDpiStages(image, r->StagesCopy(), *map))
        return;
    r->SetImage(image);
    SendImage(image);
}

void ZR_2_0_MouseThread::RecoverConfig()
{
    DeviceRecord *d = m_Device;
    const QString folder = ProductFolder();
    // The folder is checked by IsSafeFileComponent before it becomes part of a path.
    if (!d || !IsSafeFileComponent(folder))
        return;
    QSettings *ini = OpenIniFile(QStringLiteral("%1/Products/%2/%2_data.ini").arg(AppDirPath(), folder));
    if (!ini)
        return;
    // Busy is shown only once the file is open, so the early returns above need no HideBusy.
    Q_EMIT ShowBusy();
    auto load = [&](const char *key) {
        // Joining and splitting again gives one item per byte whether the value is stored as one
        // comma string or as a list; empty items are dropped.
        const QStringList items = ini->value(QLatin1String(key)).toStringList().join(QLatin1Char(',')).split(QLatin1Char(','), Qt::SkipEmptyParts);
        // The buffer from ParseByteList520 is released with free once its first 520 bytes are
        // copied.
        uint8_t *bytes = ParseByteList520(items);
        QByteArray out(reinterpret_cast<const char *>(bytes), kImageBytes);
        free(bytes);
        return items.isEmpty() ? QByteArray() : out;
    };
    const QByteArray base = load("MouseConfig/Base");
    QByteArray keys = load("MouseConfig/Keys");
    delete ini;
    // The factory image goes out whether or not a memory map parses it; an empty list is no
    // factory image, and an all-zero one would wipe the mouse's settings.
    if (!base.isEmpty()) {
        if (!ParseConfigImage(base))
            WriteLogLine(QStringLiteral("factory mouse image sent without a memory map to read it"));
        SendImage(base);
        // Extra receiver pause between the image and the button write.
        if (ThroughReceiver(d))
            msleep(static_cast<unsigned long>(Ms(300)));
    } else {
        WriteLogLine(QStringLiteral("no factory mouse image in the product data"));
    }
    // The buttons take the factory rows the page shows after the restore, encoded as a key write
    // encodes them: a data file kept from an older program folder may lack buttons or the count
    // and length of the map. Its table goes out only where no factory rows are there to show.
    MouseMacroSet none;
    // An empty macro set, so the factory rows are encoded with no macro entries.
    const QList<MouseKeyRow> factory = FactoryKeyRows(ProductFolder(), none);
    if (!factory.isEmpty()) {
        std::lock_guard<DeviceIoLock> lock(d->io);
        if (!WriteMouseKeyMap(KeyMapOf(factory, none)))
            WriteLogLine(QStringLiteral("factory mouse buttons not written: ") + d->LastError());
    } else if (!keys.isEmpty()) {
        WriteLogLine(QStringLiteral("no factory mouse buttons: the product data's key table sent"));
        // The fallback table gets the report id, is sealed with command 0x01, and is cut to the
        // feature length.
        keys[0] = static_cast<char>(d->reportId);
        Seal(keys, 0x01);
        std::lock_guard<DeviceIoLock> lock(d->io);
        SetFeatureReport(d, reinterpret_cast<uchar *>(keys.data()), std::min<int>(keys.size(), d->featureLength));
    }
    SettlePause(d);
    Q_EMIT HideBusy();
    // The task code is cleared only on the path that reached the busy state.
    m_TaskCode = 0;
}

void ZR_2_0_MouseThread::WriteKeys()
{
    WriteKeyTable();
}

bool ZR_2_0_MouseThread::WriteKeyTable()
{
    DeviceRecord *d = m_Device;
    // The rows as the page last handed them over: the widgets belong to the GUI thread.
    const MouseKeySnapshot snapshot = QLStyleBoraWidget::KeySnapshot();
    // With no device the write counts as not done. With no rows it counts as written, since
    // nothing was asked for.
    if (!d || snapshot.rows.isEmpty()) {
        m_TaskCode = 0;
        // a page without buttons has nothing to write, which refuses no choice
        QLStyleBoraWidget::KeyWriteEnded(snapshot, d ? MouseKeyWriteEnd::Written : MouseKeyWriteEnd::NothingWritten);
        return false;
    }
    Q_EMIT ShowBusy();
    // told: the reason, said here unless the page says it with the choice it answers
    auto finish = [&](bool ok, MouseKeyWriteEnd::State state, uint reason = 0, bool told = true) {
        SettlePause(d);
        Q_EMIT HideBusy();
        m_TaskCode = 0;
        // The message box appears only if the page did not take the end itself, the reason is to
        // be told here, and a reason is given.
        if (!QLStyleBoraWidget::KeyWriteEnded(snapshot, state, reason) && told && reason)
            PostMessgBox(reason);
        return ok;
    };
    // Macro files are read through MacroFile. The set lists the names sent, the unreadable and
    // empty macros, and the macro block.
    const MouseMacroSet macroSet = MouseMacroSet::Read(snapshot.rows, [this](const QString &name) { return MacroFile(name); });
    const QStringList &names = macroSet.sent;
    const QMap<uint16_t, QString> keys = KeyMapOf(snapshot.rows, macroSet);
    // A configuration made for another mouse: its codes would land on places this one has no
    // button at, its map's head included.
    if (!MouseKeyMapFits(keys, ProductButtons())) {
        WriteLogLine(QStringLiteral("mouse keys not written: a button of the configuration is none of this mouse's"));
        return finish(false, MouseKeyWriteEnd::NothingWritten, 1297);
    }
    // The macro data are checked before the key map goes out: buttons pointing at macros the
    // mouse never receives would run whatever it held before.
    QList<QByteArray> macros;
    bool single = false, restPiece = false;
    if (!macroSet.unreadable.isEmpty()) {
        WriteLogLine(QStringLiteral("mouse keys not written: a macro of \"%1\" has no data").arg(macroSet.unreadable.join(QLatin1String("\", \""))));
        return finish(false, MouseKeyWriteEnd::NothingWritten, 179);
    }
    if (!names.isEmpty()) {
        const QByteArray &block = macroSet.block;
        if (block.isEmpty()) {
            WriteLogLine(QStringLiteral("mouse keys not written: macro data past the block's 16-bit lengths"));
            return finish(false, MouseKeyWriteEnd::NothingWritten, 131);
        }
        macros = MacroReports(block, d->reportId);
        if (macros.isEmpty()) {
            WriteLogLine(QStringLiteral("mouse keys not written: %1 bytes of macro data").arg(block.size() - 8));
            return finish(false, MouseKeyWriteEnd::NothingWritten, 131);
        }
        single = block.size() <= kImageBytes;
        // A last piece shorter than a full piece gets the pause below.
        restPiece = !single && (block.size() - 8) % kMacroPiece != 0;
    }
    // One lock covers the key map and all macro reports, so no other exchange slips between them.
    std::lock_guard<DeviceIoLock> lock(d->io);
    if (!WriteMouseKeyMap(keys)) {
        WriteLogLine(QStringLiteral("mouse key map not written: ") + d->LastError());
        // Not told here: the page states this reason with the choice it answers.
        return finish(false, MouseKeyWriteEnd::NothingWritten, 970, false);
    }
    // The whole map went out: every button of an empty macro now has its own function.
    TellEmptyMacros(MouseMacroSet::kEmptyText, snapshot.config, macroSet.empty, macroSet.empty);
    if (names.isEmpty()) {
        // Without macros the write ends once the map is out.
        PostDomPopMessge(274, 275);
        return finish(true, MouseKeyWriteEnd::Written);
    }
    for (int k = 0; k < macros.size(); ++k) {
        if (restPiece && k == macros.size() - 1)
            msleep(static_cast<unsigned long>(Ms(20)));
        QByteArray &report = macros[k];
        // always whole: a report cut to a shorter feature length would lose macro data unnoticed
        if (!SetFeatureReport(d, reinterpret_cast<uchar *>(report.data()), report.size())) {
            WriteLogLine(QStringLiteral("mouse macro data not sent (report %1 of %2): ").arg(k + 1).arg(macros.size())
                         + d->LastError());
            // Partly written: the key map is already on the mouse when a macro report fails.
            return finish(false, MouseKeyWriteEnd::PartlyWritten, 0, false);
        }
    }
    // A single macro report is followed by 50 ms before the busy state ends.
    if (single)
        msleep(static_cast<unsigned long>(Ms(50)));
    return finish(true, MouseKeyWriteEnd::Written);
}

QMap<uint16_t, QString> ZR_2_0_MouseThread::KeyMapOf(const QList<MouseKeyRow> &rows, const MouseMacroSet &macroSet) const
{
    QMap<uint16_t, QString> keys;
    QList<MouseKeyRow> macroRows;
    // Rows of any other valueType are skipped, so their buttons get no entry in the map.
    for (const MouseKeyRow &row : rows) {
        if (macroSet.PlaysNothing(row))
            keys.insert(row.sendAddress, MouseMacroSet::OwnCode(row)); // nothing of the empty macro plays
        else if (row.valueType == 1)
            macroRows.append(row);
        else if (row.valueType == 0)
            keys.insert(row.sendAddress, row.currentCode); // an empty code too: its four bytes stay 0
    }
    // The same files the macro block is read from.
    for (const MouseKeyRow &row : macroRows) {
        int runWay = 0, runOne = 1;
        // runWay and runOne keep 0 and 1 if the file does not set them.
        QJsonConfing::ReadRunMode(MacroFile(row.reName), runWay, runOne);
        // Example: runWay 2, runOne 5 and sent index 1 give "03020501".
        keys.insert(row.sendAddress, QString::asprintf("03%02x%02x%02x", EntryByte(runWay), EntryByte(runOne),
                                                       EntryByte(macroSet.sent.indexOf(row.reName))));
    }
    return keys;
}

void ZR_2_0_MouseThread::SynchronizingDeviceData()
{
    // The sync wait ends whether or not the read worked; a failed read leaves the record cleared.
    ReadConfigImage();
    if (MainWidget *main = MainWidget::instance())
        main->EndSyncWait();
}

void ZR_2_0_MouseThread::ReadCodeAndBattery(QString &code)
{
    code.clear();
    DeviceRecord *d = m_Device;
    // Only runs when the code is still unknown, the feature length is over 500, and the device is
    // of type 1, subtype 2.
    if (!d || !d->CodeText().isEmpty() || d->featureLength <= 500 || d->deviceType != 1 || d->subType != 2)
        return;
    QByteArray request = CodeRequest(d->featureLength);
    if (!Transaction(request, 10))
        return;
    code = CodeOfReply(request);
    // An all-zero code is not stored on the device but is still returned and kept in
    // m_DeviceIdText.
    if (code != QLatin1String("000000000000"))
        d->SetCodeText(code);
    m_DeviceIdText = code;
    QByteArray battery(d->featureLength, '\0');
    battery[2] = 0x09; battery[3] = 0x01; battery[4] = 1; battery[6] = 1;
    // This sum runs over the whole feature length, not the 520 bytes an image is sealed over.
    battery[1] = static_cast<char>(ByteSumFrom2(reinterpret_cast<const uchar *>(battery.constData()), battery.size()));
    if (Transaction(battery, 10))
        d->batteryLevel = At(battery, 8);
}

QString ZR_2_0_MouseThread::ReadDeviceCode()
{
    DeviceRecord *d = m_Device;
    if (!d)
        return QString();
    // A known code is returned with no I/O; a freshly read code is not stored here.
    const QString known = d->CodeText();
    if (!known.isEmpty())
        return known;
    // Called from another thread while the listener runs, the listener is stopped for the exchange
    // and restarted afterwards.
    const bool listening = isRunning() && QThread::currentThread() != this;
    if (listening)
        StopListening();
    // At least 14 bytes, so reply bytes 8..13 exist.
    QByteArray request = CodeRequest(std::max<int>(d->featureLength, 14));
    const bool ok = Transaction(request, 10);
    if (listening)
        StartListening();
    return ok ? CodeOfReply(request) : QString();
}

bool ZR_2_0_MouseThread::HandleStatus(const uchar *b, int n)
{
    DeviceRecord *d = m_Device;
    // Only 0x0A reports of 5 or more bytes: byte 2 gives the kind and bytes 3..4 the values. Every
    // such report returns true, unknown kinds included.
    if (!d || !b || n < 5 || b[1] != 0x0A)
        return false;
    switch (b[2]) {
    case 2:
        if (b[3] == 1) {
            if (d->CodeText().isEmpty()) {
                // On a wake with no known code, waits 100 ms and then reads the code and battery.
                msleep(static_cast<unsigned long>(Ms(100)));
                QString code;
                ReadCodeAndBattery(code);
                // An all-zero code is stored as empty, so the next wake tries again.
                d->SetCodeText(code == QLatin1String("000000000000") ? QString() : code);
                if (d->Name().isEmpty()) {
                    // The product name is looked up by code only when the device has no name yet.
                    const ProductRecord product = ZR_2_0_KeyboradThread::FindProductRecord(code);
                    if (!product.name.isEmpty())
                        PostDeviceName(d, product.name);
                }
                Q_EMIT Device_Product_Chenge(m_DeviceId);
            }
            d->connectionState = StateWirelessAwake;
            Q_EMIT Device_Put_Chenge(m_DeviceId, true);
        } else {
            d->connectionState = StateWirelessAsleep;
            Q_EMIT Device_Put_Chenge(m_DeviceId, false);
        }
        break;
    case 3:
        Q_EMIT Mouse_Dpi_Chenge(m_DeviceId, static_cast<uchar>(b[3]));
        break;
    case 5:
        if (const std::shared_ptr<MouseConfigRecord> r = RecordOf(d))
            r->batteryLevel = b[3];
        d->batteryLevel = b[3];
        // Byte 4 splits into two status nibbles, low into batteryStatus1 and high into
        // batteryStatus2.
        d->batteryStatus1 = b[4] & 0x0F;
        d->batteryStatus2 = b[4] >> 4;
        Q_EMIT mouse_Pow_Chenge(m_DeviceId, b[3]);
        break;
    case 6:
        d->statusByte = b[3];
        // A nonzero byte 3 is reported as true.
        Q_EMIT Code_Check_Retult(m_DeviceId, b[3] != 0);
        break;
    default:
        break;
    }
    return true;
}

void ZR_2_0_MouseThread::run()
{
    uchar buffer[20];
    while (m_ListenFlag) {
        DeviceRecord *d = m_Device;
        if (!d)
            break;
        // The buffer is cleared before each read, so bytes past a short report are 0 in
        // HandleStatus.
        std::memset(buffer, 0, sizeof buffer);
        // A result of 0 loops back and checks the flag again, which lets StopListening end the
        // thread within about one read.
        const int n = ReadReportWithStatus(d, buffer, 20, 50);
        if (n < 0) {
            WriteLogLine(QStringLiteral("mouse listener ends: ") + d->LastError());
            break; // the device is gone: every further read fails at once
        }
        if (n > 0)
            HandleStatus(buffer, n);
    }
}

void ZR_2_0_MouseThread::StartListening()
{
    // The flag is set before start, or the loop would end at once.
    m_ListenFlag = 1;
    start(QThread::InheritPriority);
}

void ZR_2_0_MouseThread::StopListening()
{
    m_ListenFlag = 0;
    // Waits up to 1000 ms for the loop to see the cleared flag after its current read.
    wait(1000);
    quit();
}
