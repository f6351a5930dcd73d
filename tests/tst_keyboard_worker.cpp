// The keyboard worker over the emulated keyboard, wired and through its receiver: table reads
// with their fallbacks, the listener's notices, code reads, every write command's bytes on the
// wire, round trips, the restore, and the faults (sleep, unplug, wrong replies, bad settings).
#include "app/ProductCatalogue.h"
#include "app/QXM_Process.h"
#include "device/ByteTools.h"
#include "device/DeviceRecord.h"
#include "device/HID_API.h"
#include "device/KeyboardCommandBuilder.h"
#include "device/QKeyBoradMApMange.h"
#include "device/ZR_2_0_KeyboradThread.h"
#include "keyboard/QConfigBuildManage_Pro.h"
#include "keyboard/Zr_KeyBord_Key_Info_toXml.h"
#include "tests/emu/EmuKeyboard.h"
#include "tests/support/HidTestSupport.h"
#include "tests/support/MouseKeyRows.h"
#include "tests/support/QueuedSignalSpy.h"
#include "tests/support/TestProgramDir.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

using emu::Model;
using emu::Traffic;

// Runs ZR_2_0_KeyboradThread against an emulated keyboard, wired or through its receiver. Each
// test opens its own device with Open and its own worker with NewWorker. Both are kept in the
// lists below, so cleanup can stop, delete and close whatever a test left behind, even when a test
// returns early on a failed check.
class TestKeyboardWorker : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test. It builds a fresh program folder and scales the emulator's timing
    // down.
    void init();
    // Runs after every test, whether it passed or not. It stops and deletes the workers, closes
    // the records and resets the emulator.
    void cleanup();
    void byteHelpers();
    void wiredSyncReadsEveryTable();
    void wiredAudioSleepWrittenBack();
    void receiverSyncReadsEveryTable();
    void receiverTableFaults_data();
    void receiverTableFaults();
    void wiredWrongReplyKeepsBlock();
    void listenerNotices();
    void wakeWithoutCodeAsksForIt();
    void wiredCodeIsReadEachTime();
    void lightingModelBytes_data();
    void lightingModelBytes();
    void colourWritesBlockThenMap_data();
    void colourWritesBlockThenMap();
    void asleepSendsNothing();
    void roundTrips_data();
    void roundTrips();
    void listenerStoppedDuringCommands();
    void settingsOutOfRange_data();
    void settingsOutOfRange();
    void sleepMidCommand();
    void unplugMidCommand();
    void restoreWired();
    void restoreReceiverAndMissingDefaults();
    void keysAndMacros();
    void keysOnEveryLayer();

private:
    // Plugs a new emulated device of the given model and opens every HID record the API finds. It
    // returns the record on that device's node whose kind matches, or null if none does. Kind 1 is
    // marked wireless and awake, any other kind wired.
    DeviceRecord *Open(Model model, int kind);
    // Takes the record as its device. A null record gives device id 0 instead of a crash. The
    // worker is kept for cleanup.
    ZR_2_0_KeyboradThread *NewWorker(DeviceRecord *record);
    // Writes ChangeLight/<key> into the product's data ini. This is where the lighting commands
    // read their model, colour, speed, luminance and multi-colour settings, so a test sets values
    // here first and then calls a ChangeLight command.
    void SetLight(const QString &key, const QVariant &value);
    QString DataIni() const { return m_dir->filePath(QStringLiteral("Products/QK75/QK75_data.ini")); }
    // Returns the logged reports of one kind, in the order they were logged, whose second byte is
    // the given command byte. Reports shorter than two bytes are skipped.
    QVector<QByteArray> Sent(Traffic::Op op, uint8_t command) const;

    // Owned here. It is created in init and deleted in cleanup, so every test starts from fresh
    // product files.
    TestProgramDir *m_dir = nullptr;
    // Every record any Open call found, not only the ones returned. All of them are closed in
    // cleanup.
    QList<DeviceRecord *> m_records;
    QList<ZR_2_0_KeyboradThread *> m_workers;
    // The device from the most recent Open call. A later Open replaces it, and m_node with it.
    std::shared_ptr<emu::EmuKeyboard> m_dev;
    uint32_t m_node = 0;
};

void TestKeyboardWorker::init()
{
    // Cleared here as well as in cleanup, so traffic, knobs and plugged devices from any earlier
    // run never reach this test.
    emu::Reset();
    // 6000 ms echo waits become 300 ms, the 2500 ms table-read window 125 ms: short enough for
    // a quick run, long enough for a loaded machine under the sanitizers
    emu::SetTimeScale(0.05);
    m_dir = new TestProgramDir;
    // The remaining tests write into this folder, so there is no point running them if it could
    // not be created.
    QVERIFY(m_dir->isValid());
    // The catalogue is cached, and each test has its own folder, so the cache is cleared for every
    // test's products to come from its own folder.
    ClearProductListCache();
}

void TestKeyboardWorker::cleanup()
{
    // Every listener is stopped before the emulator's error check and before the workers are
    // deleted. This way no listener still reads from a device while the emulator is checked and
    // reset.
    for (ZR_2_0_KeyboradThread *w : m_workers)
        w->StopListening();
    // Fails the test if the emulator logged a model error while the test ran.
    QVERIFY(HidNoModelErrors());
    qDeleteAll(m_workers);
    m_workers.clear();
    HidCloseAll(m_records);
    // The emulator is reset before the last device pointer is dropped. The emulated device
    // therefore goes away with the rest of the emulator state.
    emu::Reset();
    m_dev.reset();
    delete m_dir;
    m_dir = nullptr;
}

DeviceRecord *TestKeyboardWorker::Open(Model model, int kind)
{
    // The cast holds for the keyboard models this file opens: both the wired model and the
    // receiver model make an EmuKeyboard.
    m_dev = std::static_pointer_cast<emu::EmuKeyboard>(emu::MakeDevice(model));
    m_node = emu::Plug(m_dev);
    QList<DeviceRecord *> found;
    // Opens every device present, not just the new one. That is why all found records join
    // m_records, to be closed later.
    HID_API::OpenDevices(found);
    m_records += found;
    DeviceRecord *r = HidRecordOfKind(found, m_node, kind);
    if (r)
        r->connectionState = kind == 1 ? StateWirelessAwake : StateWired;
    return r;
}

ZR_2_0_KeyboradThread *TestKeyboardWorker::NewWorker(DeviceRecord *record)
{
    auto *w = new ZR_2_0_KeyboradThread;
    // The device id is set by hand, and it falls back to 0 when no record was found.
    w->SetDevice(record);
    w->m_DeviceId = record ? record->deviceId : 0;
    m_workers.append(w);
    return w;
}

void TestKeyboardWorker::SetLight(const QString &key, const QVariant &value)
{
    // QSettings writes the change to the file when it is destroyed at the end of this function.
    // The worker therefore sees the value on its next read.
    QSettings ini(DataIni(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("ChangeLight/") + key, value);
}

QVector<QByteArray> TestKeyboardWorker::Sent(Traffic::Op op, uint8_t command) const
{
    QVector<QByteArray> out;
    for (const Traffic &t : emu::TrafficLog(m_node, op))
        if (t.bytes.size() > 1 && static_cast<uint8_t>(t.bytes.at(1)) == command)
            out.append(t.bytes);
    return out;
}

// Copies n bytes of a raw buffer into a QByteArray. This lets the store's malloc'd copies be
// compared with the emulator's QByteArray tables.
static QByteArray Bytes(const uint8_t *p, int n)
{
    return QByteArray(reinterpret_cast<const char *>(p), n);
}

// ---- helpers shared with the mouse workers ----------------------------------------------------

void TestKeyboardWorker::byteHelpers()
{
    // Shows how each item is parsed. "ff" gives ff. The non-hex "zz" gives 00. The padded " 1a "
    // is trimmed to 1a. "100" does not fit a byte and gives 00. The empty item gives 00. Every
    // slot after the last item stays zero.
    uint8_t *b = ParseByteList520({QStringLiteral("ff"), QStringLiteral("zz"), QStringLiteral(" 1a "), QStringLiteral("100"), QString()});
    QCOMPARE(Bytes(b, 6), QByteArray::fromHex("ff001a000000"));
    free(b);
    QStringList many;
    for (int i = 0; i < 600; ++i)
        many << QStringLiteral("7");
    b = ParseByteList520(many); // items past 520 are dropped, never written past the buffer
    // The 520th item still lands in the last slot, so the cut falls exactly at the buffer's end.
    QCOMPARE(b[519], uint8_t(7));
    free(b);
    uint8_t high = 9, low = 9;
    // The high and low digits of 0x15 come out as 1 and 5. Both values start at 9, so a digit the
    // helper never wrote would show.
    HexByteToNibbles(0x15, &high, &low);
    QCOMPARE(int(high), 1);
    QCOMPARE(int(low), 5);
    const uint8_t frame[5] = {0x06, 0x00, 0xF0, 0x20, 0x01};
    // The expected value is the sum from index 2 kept to a byte: F0 + 20 + 01 = 0x111, and its low
    // byte is 0x11. Summing all five bytes would give 0x17.
    QCOMPARE(int(ByteSumFrom2(frame, 5)), 0x11);
    int r = 0, g = 0, bl = 0;
    // A six-digit colour splits into 255, 128 and 0. A colour with four digits, or with a non-hex
    // digit, is refused.
    QVERIFY(KeyboardCommandBuilder::ParseColour(QStringLiteral("#ff8000"), &r, &g, &bl));
    QCOMPARE(QVector<int>({r, g, bl}), QVector<int>({255, 128, 0}));
    QVERIFY(!KeyboardCommandBuilder::ParseColour(QStringLiteral("#ff80"), &r, &g, &bl));
    QVERIFY(!KeyboardCommandBuilder::ParseColour(QStringLiteral("#gg8000"), &r, &g, &bl));
}

// ---- table reads ------------------------------------------------------------------------------

void TestKeyboardWorker::wiredSyncReadsEveryTable()
{
    DeviceRecord *r = Open(Model::KeyboardWired, 0);
    QVERIFY(r);
    ZR_2_0_KeyboradThread *w = NewWorker(r);
    // Only the reports the sync itself sends are counted below.
    emu::ClearTraffic();
    w->SynchronizingDeviceData();
    QVERIFY(w->isRunning()); // the listener runs again after the reads
    // Compares the first eight bytes of the first request sent for each of the three tables.
    QCOMPARE(Sent(Traffic::SendFeature, 0x84).value(0).left(8), QByteArray::fromHex("0684000001008000"));
    QCOMPARE(Sent(Traffic::SendFeature, 0x8A).value(0).left(8), QByteArray::fromHex("068a000001000002"));
    QCOMPARE(Sent(Traffic::SendFeature, 0x86).value(0).left(8), QByteArray::fromHex("0686000001008001"));
    QVERIFY(Sent(Traffic::SendFeature, 0x04).isEmpty()); // byte 32 is not 20: nothing written back
    QKeyBoradMApMange *store = r->keyboardStore;
    QVERIFY(store);
    // The store hands out a malloc'd copy, freed after the check. Only the block's first 150 bytes
    // are compared with the device.
    uint8_t *block = store->KeyBlockCopy(520);
    QCOMPARE(Bytes(block, 150), m_dev->Block().left(150));
    free(block);
    uint8_t *base = store->BaseColorMapCopy(520);
    QCOMPARE(Bytes(base + 8, 504), m_dev->BaseMap().mid(8, 504));
    // The base map's last eight bytes, from 512 on, must hold this fixed tail, not device bytes.
    QCOMPARE(Bytes(base + 512, 8), QByteArray::fromHex("00005aa500000000"));
    free(base);
    uint8_t *diy = store->DiyColorMapCopy(520);
    QCOMPARE(Bytes(diy + 8, 384), m_dev->DiyMap().mid(8, 384));
    free(diy);
    QCOMPARE(store->KeyMap().size(), 18); // the layout was loaded after the reads
    QSettings ini(DataIni(), QSettings::IniFormat); // the self-defined map is kept locally
    // The saved value's first 29 characters must equal the device map's first ten bytes as
    // comma-separated hex: 10 bytes of two digits plus 9 commas.
    QCOMPARE(ini.value(QStringLiteral("DiyColorMap/coloMap")).toString().left(29),
             QString::fromLatin1(m_dev->DiyMap().left(10).toHex(',')));
}

void TestKeyboardWorker::wiredAudioSleepWrittenBack()
{
    DeviceRecord *r = Open(Model::KeyboardWired, 0);
    QByteArray block = m_dev->Block();
    // Setting byte 32 to 20 is the case in which the wired read writes the block back, as the sync
    // check above shows for other values.
    block[32] = 20;
    m_dev->SetBlock(block);
    ZR_2_0_KeyboradThread *w = NewWorker(r);
    // ReadDeviceTables returns how many table reads failed, as the fault rows below count them. A
    // value of 0 means every table came from the device.
    QCOMPARE(w->ReadDeviceTables(), 0);
    const QVector<QByteArray> writes = Sent(Traffic::SendFeature, 0x04);
    // Exactly one block write is expected. The device's own block must also hold the value the
    // write carried.
    QCOMPARE(writes.size(), 1);
    QCOMPARE(int(uint8_t(writes.first().at(32))), 10); // "user/KeybordAudioSleep"
    QCOMPARE(int(uint8_t(m_dev->Block().at(32))), 10);
}

void TestKeyboardWorker::receiverSyncReadsEveryTable()
{
    DeviceRecord *r = Open(Model::KeyboardReceiver, 1);
    QVERIFY(r);
    QByteArray block = m_dev->Block();
    block[32] = 20; // through the receiver it is never written back
    m_dev->SetBlock(block);
    ZR_2_0_KeyboradThread *w = NewWorker(r);
    // Counts message boxes, so a read that falls back quietly can be told from one that warns the
    // user.
    QSignalSpy box(w, &ZR_2_0_KeyboradThread::MessgBox);
    QCOMPARE(w->ReadDeviceTables(), 0);
    QCOMPARE(box.count(), 0);
    // No block upload reaches the keyboard through the receiver, even with byte 32 at 20.
    QCOMPARE(m_dev->UploadCount(0x04), 0);
    QKeyBoradMApMange *store = r->keyboardStore;
    uint8_t *b = store->KeyBlockCopy(520);
    // Through the receiver, each table keeps an eight-byte header in the store. Fewer device bytes
    // are compared than for the wired reads: 128 of the block, 490 of the base map and 378 of the
    // DIY map.
    QCOMPARE(Bytes(b, 8), QByteArray::fromHex("0684000001008000"));
    QCOMPARE(Bytes(b + 8, 128), m_dev->Block().mid(8, 128));
    free(b);
    b = store->BaseColorMapCopy(520);
    QCOMPARE(Bytes(b, 8), QByteArray::fromHex("068a000001000002"));
    QCOMPARE(Bytes(b + 8, 490), m_dev->BaseMap().mid(8, 490));
    QCOMPARE(Bytes(b + 512, 8), QByteArray::fromHex("00005aa500000000"));
    free(b);
    b = store->DiyColorMapCopy(520);
    QCOMPARE(Bytes(b, 8), QByteArray::fromHex("0686000001000100"));
    QCOMPARE(Bytes(b + 8, 378), m_dev->DiyMap().mid(8, 378));
    free(b);
}

void TestKeyboardWorker::receiverTableFaults_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("failures");
    // Columns: the emulator fault to switch on, and how many table reads ReadDeviceTables must
    // report as failed.
    QTest::newRow("short table: local tables") << 0 << 3;
    QTest::newRow("corrupt packet: asked again") << 1 << 0;
    QTest::newRow("packets reversed and repeated") << 2 << 0;
    QTest::newRow("wrong command byte: local tables") << 3 << 3;
}

void TestKeyboardWorker::receiverTableFaults()
{
    QFETCH(int, fault);
    QFETCH(int, failures);
    DeviceRecord *r = Open(Model::KeyboardReceiver, 1);
    emu::Knobs k;
    k.shortTable = fault == 0;
    k.corruptTable = fault == 1;
    // One row both shuffles and repeats the table packets. The reader must still put the table
    // together from them.
    k.shuffleTable = k.duplicateTable = fault == 2;
    m_dev->setKnobs(k);
    // Row 3 makes the keyboard answer with a wrong command byte. All three tables must then come
    // from the local copies.
    m_dev->SetWrongReplyCommand(fault == 3);
    ZR_2_0_KeyboradThread *w = NewWorker(r);
    QSignalSpy box(w, &ZR_2_0_KeyboradThread::MessgBox);
    QCOMPARE(w->ReadDeviceTables(), failures);
    // A message box is shown only when at least two tables failed. A failure count of 0 shows
    // none.
    QCOMPARE(box.count(), failures >= 2 ? 1 : 0);
    uint8_t *base = r->keyboardStore->BaseColorMapCopy(520);
    QSettings ini(DataIni(), QSettings::IniFormat);
    // The saved map can read back as one string or as a list. Joining it on commas and splitting
    // again lets both parse to the same 520 bytes.
    uint8_t *local = ParseByteList520(
        ini.value(QStringLiteral("BaseColorMap/coloMap")).toStringList().join(QLatin1Char(',')).split(QLatin1Char(',')));
    if (failures)
        QCOMPARE(Bytes(base, 520), Bytes(local, 520)); // 489 bytes or foreign packets: the saved map
    else
        QCOMPARE(Bytes(base + 8, 490), m_dev->BaseMap().mid(8, 490));
    free(base);
    free(local);
}

void TestKeyboardWorker::wiredWrongReplyKeepsBlock()
{
    DeviceRecord *r = Open(Model::KeyboardWired, 0);
    ZR_2_0_KeyboradThread *w = NewWorker(r);
    QCOMPARE(w->ReadConfigBlock(), 0);
    uint8_t *before = r->keyboardStore->KeyBlockCopy(520);
    // The keyboard now answers with a wrong command byte. The read must return -1, and the store's
    // block must stay as the good read left it.
    m_dev->SetWrongReplyCommand(true);
    QCOMPARE(w->ReadConfigBlock(), -1);
    uint8_t *after = r->keyboardStore->KeyBlockCopy(520);
    QCOMPARE(Bytes(after, 150), Bytes(before, 150));
    free(before);
    free(after);
    emu::Knobs k;
    // Failing feature reports also give -1 for the block. The base map read still returns 0
    // because it can fall back to the saved copy.
    k.failFeatures = true;
    m_dev->setKnobs(k);
    QCOMPARE(w->ReadConfigBlock(), -1);
    QCOMPARE(w->ReadBaseColorMap(), 0); // served from the saved map
    uint8_t *base = r->keyboardStore->BaseColorMapCopy(520);
    QCOMPARE(int(base[8]), (8 * 11) & 0xFF);
    free(base);
}

// ---- listener and code ------------------------------------------------------------------------

void TestKeyboardWorker::listenerNotices()
{
    DeviceRecord *r = Open(Model::KeyboardReceiver, 1);
    // The code is known before the listener starts, so a wake notice counts as a known device and
    // needs no code request.
    r->SetCodeText(QStringLiteral("3a7c01010001"));
    ZR_2_0_KeyboradThread *w = NewWorker(r);
    // The listener thread sends these.
    QueuedSignalSpy put(w, &ZR_2_0_KeyboradThread::Device_Put_Chenge);
    QueuedSignalSpy power(w, &ZR_2_0_KeyboradThread::mouse_Pow_Chenge);
    QueuedSignalSpy check(w, &ZR_2_0_KeyboradThread::Code_Check_Retult);
    // The listener runs on its own thread. The spies above queue its signals, and the QTRY checks
    // wait for them to arrive.
    w->StartListening();
    // Notice 2 with 0 reports the keyboard asleep. It must emit a put-change with false and mark
    // the record asleep.
    m_dev->InjectNotice(2, 0);
    QTRY_COMPARE(put.count(), 1);
    QCOMPARE(put.at(0).at(1).toBool(), false);
    QCOMPARE(int(r->connectionState), int(StateWirelessAsleep));
    m_dev->InjectNotice(2, 1); // a known code: awake at once
    QTRY_COMPARE(put.count(), 2);
    QCOMPARE(put.at(1).at(1).toBool(), true);
    QCOMPARE(int(r->connectionState), int(StateWirelessAwake));
    // The battery notice carries 64 and 0x15. The level becomes 64, the low digit 5 becomes status
    // 1, and the high digit 1 becomes status 2.
    m_dev->InjectNotice(5, 64, 0x15);
    QTRY_COMPARE(power.count(), 1);
    QCOMPARE(int(r->batteryLevel), 64);
    QCOMPARE(int(r->batteryStatus1), 5);
    QCOMPARE(int(r->batteryStatus2), 1);
    // Notice 6 gives a code-check result of false.
    m_dev->InjectNotice(6, 0);
    QTRY_COMPARE(check.count(), 1);
    QCOMPARE(check.at(0).at(1).toBool(), false);
    m_dev->InjectNotice(9, 1); // unknown sub-codes are ignored
    QTest::qWait(50);
    // Four signals in all: two put-changes, one battery and one code check. The 50 ms wait gives
    // the listener time to act on notice 9 if it were going to.
    QCOMPARE(put.count() + power.count() + check.count(), 4);
    // The first argument of a put-change is the record's device id.
    QCOMPARE(put.at(0).at(0).toUInt(), r->deviceId);
}

void TestKeyboardWorker::wakeWithoutCodeAsksForIt()
{
    DeviceRecord *r = Open(Model::KeyboardReceiver, 1);
    // The name is cleared, so only a lookup done after the code read can fill it back in.
    r->name.clear();
    ZR_2_0_KeyboradThread *w = NewWorker(r);
    QueuedSignalSpy put(w, &ZR_2_0_KeyboradThread::Device_Put_Chenge); // from the listener thread
    // the GUI thread's cached catalogue is not the worker's: it reads the file as it is now
    QVERIFY(!GetProductList().isEmpty());
    // The product's name in the file is changed after the catalogue was cached. Only a fresh read
    // of the file can give the "Pro" name checked below.
    QVERIFY(m_dir->writeFile(QStringLiteral("YProduct.xml"),
                             m_dir->readFile(QStringLiteral("YProduct.xml")).replace("\"QUORIX QK75\"", "\"QUORIX QK75 Pro\"")));
    w->StartListening();
    // With no code known, the wake notice must make the worker send a code request. It stores the
    // reply and names the device from the catalogue.
    emu::ClearTraffic();
    m_dev->InjectNotice(2, 1);
    QTRY_COMPARE(put.count(), 1);
    QCOMPARE(r->CodeText(), QStringLiteral("3a7c01010001"));
    QCOMPARE(r->name, QStringLiteral("QUORIX QK75 Pro"));
    QCOMPARE(Sent(Traffic::Write, 0x05).value(0), QByteArray::fromHex("050501000000000000000000000000000000000b"));
    // a stop during the wake handling returns quickly and leaves no reader behind
    r->SetCodeText(QString());
    m_dev->SetAsleep(true); // the code request now goes unanswered
    m_dev->InjectNotice(2, 1);
    // Gives the listener time to reach the code request that will go unanswered before the stop is
    // asked for.
    QTest::qWait(20);
    QElapsedTimer t;
    t.start();
    w->StopListening();
    QVERIFY(!w->isRunning());
    // The stop must not wait out the unanswered request. It has to return within a second.
    QVERIFY(t.elapsed() < 1000);
}

void TestKeyboardWorker::wiredCodeIsReadEachTime()
{
    DeviceRecord *r = Open(Model::KeyboardWired, 0);
    ZR_2_0_KeyboradThread *w = NewWorker(r);
    QCOMPARE(w->ReadDeviceCode(), QStringLiteral("3a7c01010001"));
    // The wired read returns the code but does not store it on the record. That is why a second
    // call sends a second request.
    QVERIFY(r->CodeText().isEmpty());
    QCOMPARE(w->ReadDeviceCode(), QStringLiteral("3a7c01010001"));
    const QVector<QByteArray> requests = Sent(Traffic::SendFeature, 0x82);
    QCOMPARE(requests.size(), 2);
    // Only the first eight bytes of the first code request are compared.
    QCOMPARE(requests.first().left(8), QByteArray::fromHex("0682010001000600"));
    // Reading the code leaves the listener running.
    QVERIFY(w->isRunning());
    emu::Unplug(m_node);
    // After the unplug, the read returns an empty code rather than a stale one.
    QVERIFY(w->ReadDeviceCode().isEmpty()); // a vanished keyboard gives no code, no crash
}

// ---- write commands -----------------------------------------------------------------------------

void TestKeyboardWorker::lightingModelBytes_data()
{
    QTest::addColumn<int>("kind");
    // Rows: wired (kind 0) and receiver (kind 1).
    QTest::newRow("wired") << 0;
    QTest::newRow("receiver") << 1;
}

void TestKeyboardWorker::lightingModelBytes()
{
    QFETCH(int, kind);
    DeviceRecord *r = Open(kind ? Model::KeyboardReceiver : Model::KeyboardWired, kind);
    ZR_2_0_KeyboradThread *w = NewWorker(r);
    // The tables are read first, so the store holds a block for the model command to change.
    QCOMPARE(w->ReadDeviceTables(), 0);
    SetLight(QStringLiteral("Model"), 97);
    QSignalSpy done(w, &ZR_2_0_KeyboradThread::ChangeResetLightModelSucceed);
    QSignalSpy hide(w, &ZR_2_0_KeyboradThread::HideBusy);
    emu::ClearTraffic();
    w->ChangeLightModel();
    // Each command emits one succeed signal and one HideBusy.
    QCOMPARE(done.count(), 1);
    QCOMPARE(hide.count(), 1);
    QVERIFY(w->isRunning());
    QByteArray block = m_dev->Block();
    QCOMPARE(int(uint8_t(block.at(17))), 1);  // the self-define flag
    QCOMPARE(int(uint8_t(block.at(18))), 17); // the mode code of model 97
    if (kind == 0) {
        // Wired, the whole block goes as one 520-byte feature report, and its first byte must be
        // 6.
        const QVector<QByteArray> sent = Sent(Traffic::SendFeature, 0x04);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().size(), 520);
        QCOMPARE(int(uint8_t(sent.first().at(0))), 6);
    } else {
        // Through the receiver, the block goes as ten output reports. The first report's byte 19
        // must equal the emulator's sum of its bytes, so the check byte is computed per packet.
        const QVector<QByteArray> packets = Sent(Traffic::Write, 0x04);
        QCOMPARE(packets.size(), 10);
        QCOMPARE(packets.first().left(5), QByteArray::fromHex("05040a000e"));
        QCOMPARE(packets.last().left(5), QByteArray::fromHex("05040a0902")); // 9 * 14 + 2 = 128
        QCOMPARE(int(uint8_t(packets.first().at(19))), int(emu::Sum19(packets.first())));
    }
    // a dropped echo is a failed write, and the page still hears of it
    emu::Knobs k;
    k.noEcho = true;
    // No echo comes back and feature reports fail, so this model write cannot reach the device.
    k.failFeatures = true;
    m_dev->setKnobs(k);
    SetLight(QStringLiteral("Model"), 81);
    w->ChangeLightModel();
    // The succeed signal is still emitted for the failed write, so the page always gets an answer.
    QCOMPARE(done.count(), 2);
    QCOMPARE(int(uint8_t(m_dev->Block().at(17))), 1); // the device kept its last setting
}

void TestKeyboardWorker::colourWritesBlockThenMap_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("wired") << 0;
    QTest::newRow("receiver") << 1;
}

void TestKeyboardWorker::colourWritesBlockThenMap()
{
    QFETCH(int, kind);
    DeviceRecord *r = Open(kind ? Model::KeyboardReceiver : Model::KeyboardWired, kind);
    ZR_2_0_KeyboradThread *w = NewWorker(r);
    QCOMPARE(w->ReadDeviceTables(), 0);
    SetLight(QStringLiteral("Model"), 82); // colour at 11
    SetLight(QStringLiteral("Color"), QStringLiteral("#ff8000"));
    QSignalSpy done(w, &ZR_2_0_KeyboradThread::ChangeLightColorSucceed);
    emu::ClearTraffic();
    w->ChangeLightColor();
    QCOMPARE(done.count(), 1);
    // The new colour lands in bytes 11 to 13 of the device's base map.
    QCOMPARE(m_dev->BaseMap().mid(11, 3), QByteArray::fromHex("ff8000"));
    QCOMPARE(int(uint8_t(m_dev->Block().at(23)) & 0x0F), 0); // single-colour mode digit
    if (kind == 0) {
        // Collects the first two bytes of every feature report, in order. Wired, exactly two
        // reports must go: the block first, then the map.
        const QVector<QByteArray> all = [&] {
            QVector<QByteArray> v;
            for (const Traffic &t : emu::TrafficLog(m_node, Traffic::SendFeature))
                v.append(t.bytes.left(2));
            return v;
        }();
        QCOMPARE(all, QVector<QByteArray>({QByteArray::fromHex("0604"), QByteArray::fromHex("060a")}));
    } else {
        // Through the receiver, the colour map goes as 37 output reports. The uploaded map's bytes
        // 506 and 507 must hold a fixed pair.
        QCOMPARE(Sent(Traffic::Write, 0x09).size(), 37);
        QCOMPARE(m_dev->Upload(0x09).mid(506, 2), QByteArray::fromHex("5aa5"));
    }
    QSettings ini(DataIni(), QSettings::IniFormat); // the new map is saved locally
    // Each byte takes three characters ("xx,") in the saved string. Byte 11 therefore starts at
    // character 11 × 3 = 33, and three bytes span eight characters.
    QCOMPARE(ini.value(QStringLiteral("BaseColorMap/coloMap")).toString().mid(33, 8), QStringLiteral("ff,80,00"));
}

void TestKeyboardWorker::asleepSendsNothing()
{
    DeviceRecord *r = Open(Model::KeyboardReceiver, 1);
    ZR_2_0_KeyboradThread *w = NewWorker(r);
    // The record is marked asleep after opening, so every command below finds the device asleep.
    r->connectionState = StateWirelessAsleep;
    SetLight(QStringLiteral("Model"), 85);
    QSignalSpy done(w, &ZR_2_0_KeyboradThread::ChangeResetLightModelSucceed);
    emu::ClearTraffic();
    w->ChangeLightModel();
    w->ChangeLightSpeedLuminance();
    w->WriteDiyColorMap();
    // Of the three commands, only the model command emits its signal, once. None of them writes
    // anything.
    QCOMPARE(done.count(), 1);
    QVERIFY(emu::TrafficLog(m_node, Traffic::Write).isEmpty());
    // nothing sent is reported as a failed write, not as the previous result
    SetLight(QStringLiteral("Model"), 81);
    r->connectionState = StateWirelessAwake;
    w->ChangeLightModel();
    r->connectionState = StateWirelessAsleep;
    w->ChangeLightModel();
    // Three signals in all, counting the one above. The asleep write emitted one too.
    QCOMPARE(done.count(), 3);
    QCOMPARE(Sent(Traffic::Write, 0x04).size(), 10); // only the awake write
}

void TestKeyboardWorker::roundTrips_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("wired") << 0;
    QTest::newRow("receiver") << 1;
}

void TestKeyboardWorker::roundTrips()
{
    QFETCH(int, kind);
    DeviceRecord *r = Open(kind ? Model::KeyboardReceiver : Model::KeyboardWired, kind);
    ZR_2_0_KeyboradThread *w = NewWorker(r);
    QCOMPARE(w->ReadDeviceTables(), 0);
    QKeyBoradMApMange *store = r->keyboardStore;
    // settings page: edit the block; DIY page: edit the map; lighting: speed and brightness
    uint8_t *block = store->KeyBlockCopy(520);
    block[40] = 0x33;
    block[41] = 0x44;
    // The edited bytes 40 and 41 go into the store, and WriteConfigBlock sends the store's block.
    store->SetKeyBlock(block, 520, true);
    w->WriteConfigBlock();
    uint8_t *diy = store->DiyColorMapCopy(520);
    for (int i = 8; i < 392; ++i)
        diy[i] = static_cast<uint8_t>(255 - i);
    store->SetDiyColorMap(diy, 520, true);
    w->WriteDiyColorMap();
    SetLight(QStringLiteral("Model"), 84);
    SetLight(QStringLiteral("Speed"), 3);
    SetLight(QStringLiteral("Luminance"), 5);
    w->ChangeLightSpeedLuminance();
    SetLight(QStringLiteral("MColor"), 1);
    w->ChangeLightMColor();
    // a second store reads everything back from the device; the commands restarted the
    // listener, which must not take the table replies (the sync stops it the same way)
    w->StopListening();
    // With the store deleted, the next ReadDeviceTables has to build a new one from device replies
    // alone. That is why the pointer is read again afterwards.
    delete r->keyboardStore;
    r->keyboardStore = nullptr;
    QCOMPARE(w->ReadDeviceTables(), 0);
    store = r->keyboardStore;
    uint8_t speed = 0, luminance = 0, multi = 0, red = 0, green = 0, blue = 0;
    // Model 84's speed, luminance and multi-colour flag must come back as set, read from the
    // device's tables.
    QVERIFY(store->KeyInfo(84, &speed, &luminance, &multi, &red, &green, &blue));
    QCOMPARE(int(speed), 3);
    QCOMPARE(int(luminance), 5);
    QCOMPARE(int(multi), 1);
    block = store->KeyBlockCopy(520);
    QCOMPARE(Bytes(block + 40, 2), QByteArray::fromHex("3344"));
    free(block);
    diy = store->DiyColorMapCopy(520);
    // The receiver check stops at 386, since its DIY read covers fewer bytes than the wired one.
    for (int i = 8; i < (kind ? 386 : 392); ++i)
        QCOMPARE(int(diy[i]), (255 - i) & 0xFF);
    free(diy);
}

void TestKeyboardWorker::listenerStoppedDuringCommands()
{
    DeviceRecord *r = Open(Model::KeyboardReceiver, 1);
    ZR_2_0_KeyboradThread *w = NewWorker(r);
    r->SetCodeText(QStringLiteral("3a7c01010001"));
    w->StartListening();
    QVector<bool> runningMidCommand;
    // Records whether the listener was running, or its flag was set, at the moment each command
    // emits its result. The direct connections run the probe inside the emitting call. All five
    // results must be false.
    auto probe = [&] { runningMidCommand.append(w->isRunning() || w->m_ListenFlag); };
    connect(w, &ZR_2_0_KeyboradThread::ChangeResetLightModelSucceed, this, probe, Qt::DirectConnection);
    connect(w, &ZR_2_0_KeyboradThread::ChangeLightColorSucceed, this, probe, Qt::DirectConnection);
    connect(w, &ZR_2_0_KeyboradThread::ChangeMoreColorSucceed, this, probe, Qt::DirectConnection);
    connect(w, &ZR_2_0_KeyboradThread::CHangeLightSleep_LuminaSucceed, this, probe, Qt::DirectConnection);
    connect(w, &ZR_2_0_KeyboradThread::ChangeResetKeyvalueRetul, this, probe, Qt::DirectConnection);
    SetLight(QStringLiteral("Model"), 83);
    w->ChangeLightModel();
    // After each command, the listener runs again.
    QVERIFY(w->isRunning());
    w->ChangeLightColor();
    QVERIFY(w->isRunning());
    w->ChangeLightMColor();
    QVERIFY(w->isRunning());
    w->ChangeLightSpeedLuminance();
    QVERIFY(w->isRunning());
    w->m_KeyFile = m_dir->filePath(QStringLiteral("Products/QK75/UserConfig/none.xml"));
    w->WriteKeys();
    QVERIFY(w->isRunning());
    w->WriteConfigBlock();
    QVERIFY(w->isRunning());
    // Restarting a listener that already runs must leave it running.
    w->RestartListening();
    QVERIFY(w->isRunning());
    QCOMPARE(runningMidCommand, QVector<bool>(5, false));
    // a notice sent while nobody listened is heard once the listener runs again
    QueuedSignalSpy put(w, &ZR_2_0_KeyboradThread::Device_Put_Chenge);
    m_dev->InjectNotice(2, 0);
    QTRY_COMPARE(put.count(), 1);
}

void TestKeyboardWorker::settingsOutOfRange_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    // The missing model is tried with the multi-colour command (4), which reads the model too.
    QTest::addColumn<int>("command"); // 1 model, 2 colour, 3 speed/luminance, 4 multi-colour
    QTest::newRow("model 200") << "Model" << QVariant(200) << 1;
    QTest::newRow("model missing") << "Model" << QVariant() << 4;
    QTest::newRow("colour not hex") << "Color" << QVariant("#12zz56") << 2;
    QTest::newRow("colour short") << "Color" << QVariant("#fff") << 2;
    QTest::newRow("speed 12") << "Speed" << QVariant(12) << 3;
    QTest::newRow("luminance -1") << "Luminance" << QVariant(-1) << 3;
}

void TestKeyboardWorker::settingsOutOfRange()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(int, command);
    DeviceRecord *r = Open(Model::KeyboardWired, 0);
    ZR_2_0_KeyboradThread *w = NewWorker(r);
    QCOMPARE(w->ReadDeviceTables(), 0);
    {
        QSettings ini(DataIni(), QSettings::IniFormat);
        if (value.isValid())
            ini.setValue(QStringLiteral("ChangeLight/") + key, value);
        else
            ini.remove(QStringLiteral("ChangeLight/") + key);
    }
    const QByteArray before = m_dev->Block();
    QSignalSpy box(w, &ZR_2_0_KeyboradThread::MessgBox);
    QSignalSpy hide(w, &ZR_2_0_KeyboradThread::HideBusy);
    emu::ClearTraffic();
    switch (command) {
    case 1: w->ChangeLightModel(); break;
    case 2: w->ChangeLightColor(); break;
    case 3: w->ChangeLightSpeedLuminance(); break;
    default: w->ChangeLightMColor(); break;
    }
    QCOMPARE(box.count(), 0); // no message without a text of its own: the log says why
    // The refusal is written to the log file.
    QVERIFY(m_dir->readFile(QStringLiteral("Log.txt")).contains("lighting request refused"));
    QCOMPARE(hide.count(), 1);
    // No feature report is sent, and the device's block stays byte for byte as before.
    QVERIFY(emu::TrafficLog(m_node, Traffic::SendFeature).isEmpty());
    QCOMPARE(m_dev->Block(), before);
}

void TestKeyboardWorker::sleepMidCommand()
{
    DeviceRecord *r = Open(Model::KeyboardReceiver, 1);
    ZR_2_0_KeyboradThread *w = NewWorker(r);
    QCOMPARE(w->ReadDeviceTables(), 0);
    const QByteArray before = m_dev->BaseMap();
    SetLight(QStringLiteral("Model"), 86);
    SetLight(QStringLiteral("Color"), QStringLiteral("#010203"));
    m_dev->SetSleepAfterWrites(14); // the block (10 packets) goes through, the map does not
    QSignalSpy done(w, &ZR_2_0_KeyboradThread::ChangeLightColorSucceed);
    QSignalSpy error(w, &ZR_2_0_KeyboradThread::ErrorPop);
    QElapsedTimer t;
    t.start();
    w->ChangeLightColor();
    QVERIFY(t.elapsed() < 5000); // the scaled echo waits, not a hang
    QCOMPARE(done.count(), 1);
    // At least one error pop-up reports the map writes that went unanswered.
    QVERIFY(error.count() >= 1);
    // The device's map is compared with a copy taken before the command.
    QCOMPARE(m_dev->BaseMap(), before); // the device's map is untouched
    // The listener is running again after the failed command.
    QVERIFY(w->isRunning());
    QTRY_COMPARE(int(r->connectionState), int(StateWirelessAsleep)); // the listener heard the notice
}

void TestKeyboardWorker::unplugMidCommand()
{
    DeviceRecord *r = Open(Model::KeyboardWired, 0);
    ZR_2_0_KeyboradThread *w = NewWorker(r);
    QCOMPARE(w->ReadDeviceTables(), 0);
    const QByteArray iniBefore = m_dev->BaseMap();
    emu::Knobs k;
    k.unplugAfterWrites = 0;
    m_dev->setKnobs(k);
    SetLight(QStringLiteral("Model"), 88);
    QSignalSpy done(w, &ZR_2_0_KeyboradThread::ChangeLightColorSucceed);
    emu::Unplug(m_node);
    // Commands on the unplugged keyboard still emit their result signal, and none of them hangs.
    w->ChangeLightColor();
    QCOMPARE(done.count(), 1);
    w->WriteConfigBlock();
    w->WriteDiyColorMap();
    QCOMPARE(w->ReadDeviceTables(), 1); // the block read fails; the maps come from the saved copies
    w->StopListening();
    // The stop must end the listener even with the device gone.
    QVERIFY(!w->isRunning());
}

void TestKeyboardWorker::restoreWired()
{
    DeviceRecord *r = Open(Model::KeyboardWired, 0);
    ZR_2_0_KeyboradThread *w = NewWorker(r);
    QCOMPARE(w->ReadDeviceTables(), 0);
    {
        QSettings ini(DataIni(), QSettings::IniFormat);
        // The saved map is cut down to two bytes. The restore must replace it with the default
        // map, as checked below.
        ini.setValue(QStringLiteral("BaseColorMap/coloMap"), QStringLiteral("01,02"));
    }
    w->m_KeyFile = m_dir->filePath(QStringLiteral("Products/QK75/UserConfig/none.xml"));
    // A key file of three empty layers, for the restore to read.
    m_dir->writeFile(QStringLiteral("Products/QK75/UserConfig/none.xml"),
                     "<?xml version=\"1.0\"?>\n<KeyBoardRoot><Keylevel_ID ID=\"0\"/><Keylevel_ID ID=\"1\"/>"
                     "<Keylevel_ID ID=\"2\"/></KeyBoardRoot>\n");
    emu::ClearTraffic();
    w->RecoverConfig();
    QByteArray order;
    // The second byte of every feature report, in send order. Map writes come first, then three
    // key layers with command 0x03, and the block with 0x04 last. The other tests use these same
    // bytes for layers and block.
    for (const Traffic &t : emu::TrafficLog(m_node, Traffic::SendFeature))
        order.append(t.bytes.at(1));
    QCOMPARE(order.toHex(), QByteArray("0a0603030304"));
    // Layer 2 reaches the device as a full 520-byte table.
    QCOMPARE(m_dev->KeyLayer(2).size(), 520);
    QSettings ini(DataIni(), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("BaseColorMap/coloMap")).toStringList().join(QLatin1Char(',')),
             ini.value(QStringLiteral("default/BaseColorMap")).toStringList().join(QLatin1Char(',')));
    QCOMPARE(m_dev->BaseMap().mid(8, 4), QByteArray::fromHex("58636e79")); // the factory map
    QCOMPARE(int(m_dev->Block().at(13)), 3); // the factory block holds values the pages name: 1000 Hz
    // The store's block matches the device's from byte 2 on. The first two bytes are not compared.
    uint8_t *stored = r->keyboardStore->KeyBlockCopy(150), speed = 0, luminance = 0, multi = 0, red = 0, green = 0, blue = 0;
    QCOMPARE(Bytes(stored + 2, 148).toHex(), m_dev->Block().mid(2, 148).toHex());
    free(stored);
    // After the restore, the store reports model 81 at the flag position.
    QCOMPARE(int(r->keyboardStore->KeyAtFlagPosition()), 81);
    QVERIFY(r->keyboardStore->KeyInfo(81, &speed, &luminance, &multi, &red, &green, &blue));
    QVERIFY(speed >= 1 && speed <= 4 && luminance >= 1 && luminance <= 4); // the sliders' steps
    // the Fn layer holds the legends shown; the shipped Base, layer by layer: kinds the write sends, the rest legends
    const QString layout = m_dir->filePath(QStringLiteral("Products/QK75/QK75_KeyBoed.xml"));
    // KeyTableFromLayout returns a malloc'd table, so free is its deleter.
    const std::unique_ptr<uchar, decltype(&free)> shown(KeyTableFromLayout(layout, 0), &free);
    const QByteArray legends = Bytes(shown.get(), 520);
    // Layer 1 on the device must equal the layout's legend table from byte 8, over 508 bytes.
    QCOMPARE(m_dev->KeyLayer(1).mid(8, 508).toHex(), legends.mid(8, 508).toHex());
    // Maps each key name in the layout's group 0 to its position in the table. Clear releases the
    // groups once the map is filled.
    LayoutKeyGroups groups = Zr_KeyBord_Key_Info_toXml().ReadKeyArrs(layout);
    QHash<QString, int> at;
    for (const LayoutKeyRecord *k : groups.value(0))
        at.insert(k->KeyName, k->keypos);
    Zr_KeyBord_Key_Info_toXml().Clear(groups);
    w->m_KeyFile = m_dir->filePath(QStringLiteral("Products/QK75/UserConfig/Base.xml"));
    // Base.xml must hold exactly three layers, one for each write below.
    KeyProfileLayers base = QConfigBuildManage_Pro().ReadKeyConfig(w->m_KeyFile);
    QCOMPARE(base.size(), 3);
    for (int layer = 0; layer < 3; ++layer) {
        w->m_ChangedLayer = layer;
        w->WriteKeys();
        QCOMPARE(w->m_OperationResult.load(), 1);
        QByteArray expected = legends;
        const QByteArray table = m_dev->KeyLayer(layer);
        // The expected table starts from the legends. Each configured key's four bytes are
        // replaced: type 8 by its own value. A type 3 key must already hold 3 on the device, and
        // its device bytes are kept. Any other type, or a position below 8, fails the check.
        for (const _KeyValueInfo *a : *base.at(layer)) {
            const int p = at.value(a->KeyButtonName, -1);
            QVERIFY2(p >= 8 && (a->type == 8 || (a->type == 3 && table.at(p) == 3)), qPrintable(a->KeyButtonName));
            expected.replace(p, 4, a->type == 8 ? Bytes(a->value, 4) : table.mid(p, 4));
        }
        QCOMPARE(table.mid(8, 508).toHex(), expected.mid(8, 508).toHex());
    }
    // Releases what ReadKeyConfig allocated for the three layers.
    FreeKeyProfileLayers(base);
}

void TestKeyboardWorker::restoreReceiverAndMissingDefaults()
{
    DeviceRecord *r = Open(Model::KeyboardReceiver, 1);
    ZR_2_0_KeyboradThread *w = NewWorker(r);
    {
        QSettings ini(DataIni(), QSettings::IniFormat);
        // No default DIY map exists, and the saved one is cut down. The restore must then leave
        // the saved map as it was.
        ini.remove(QStringLiteral("default/DiyColorMap"));
        ini.setValue(QStringLiteral("DiyColorMap/coloMap"), QStringLiteral("aa,bb"));
    }
    emu::ClearTraffic();
    // A task code set beforehand must be back at 0 after the restore.
    w->m_TaskCode = 9;
    w->RecoverConfig();
    const QVector<Traffic> writes = emu::TrafficLog(m_node, Traffic::Write);
    // Through the receiver, the restore sends a single output report, and the keyboard counts one
    // factory reset.
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes.first().bytes, QByteArray::fromHex("050601000000000000000000000000000000000c"));
    QCOMPARE(m_dev->FactoryResets(), 1);
    QCOMPARE(int(w->m_TaskCode), 0);
    QSettings ini(DataIni(), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("DiyColorMap/coloMap")).toStringList().join(QLatin1Char(',')), QStringLiteral("aa,bb"));
}

void TestKeyboardWorker::keysAndMacros()
{
    DeviceRecord *r = Open(Model::KeyboardWired, 0);
    ZR_2_0_KeyboradThread *w = NewWorker(r);
    // Writes a layer-0 key file with three keys: Esc bound to the named macro, Q with a key value,
    // and W with an unknown type. It returns the file's path.
    auto keyFile = [&](const QString &macro) {
        const QString xml = QStringLiteral("<?xml version=\"1.0\"?>\n<KeyBoardRoot><Keylevel_ID ID=\"0\">"
                                           "<KeyEdit KeyButtonName=\"Esc\" LeftValue=\"%1\" KeyValueTyp=\"Attrib_MacroValue\" Value=\"NULL\"/>"
                                           "<KeyEdit KeyButtonName=\"Q\" LeftValue=\"q\" KeyValueTyp=\"Attrib_LogitechKey\" Value=\"00150000\"/>"
                                           "<KeyEdit KeyButtonName=\"W\" LeftValue=\"w\" KeyValueTyp=\"Attrib_Unknown\" Value=\"00160000\"/>"
                                           "</Keylevel_ID></KeyBoardRoot>\n").arg(macro);
        m_dir->writeFile(QStringLiteral("Products/QK75/UserConfig/k.xml"), xml.toUtf8());
        return m_dir->filePath(QStringLiteral("Products/QK75/UserConfig/k.xml"));
    };
    // The two numbers after the macro bytes come back as Esc's entry bytes 1 and 2, 03 01 02 00
    // below. In the next test, m2 with 0, 1 gives 030001.
    QVERIFY(WriteMacroFile(*m_dir, QStringLiteral("QK75"), QStringLiteral("m1"), QByteArray::fromHex("0a0b0c0d"), 1, 2));
    // A macro file whose JSON breaks off partway through.
    m_dir->writeFile(QStringLiteral("Products/QK75/moidefConfig/bad.bin"), "{\"bad\": {\"mdfdata\": \"0a0");
    QSignalSpy result(w, &ZR_2_0_KeyboradThread::ChangeResetKeyvalueRetul);
    QSignalSpy box(w, &ZR_2_0_KeyboradThread::MessgBox);
    w->m_KeyFile = keyFile(QStringLiteral("m1"));
    w->m_ChangedLayer = 0;
    w->WriteKeys();
    QCOMPARE(result.last().at(0).toBool(), true);
    // Esc, Q and W sit at positions 8, 16 and 20 of layer 0.
    QCOMPARE(m_dev->KeyLayer(0).mid(8, 4), QByteArray::fromHex("03010200")); // Esc: macro 0
    QCOMPARE(m_dev->KeyLayer(0).mid(16, 4), QByteArray::fromHex("00150000"));
    QCOMPARE(m_dev->KeyLayer(0).mid(20, 4), QByteArray::fromHex("001a0000")); // unknown type: the layout's own
    QVERIFY(m_dev->Macros().contains(QByteArray::fromHex("0a0b0c0d")));
    // The broken file's contents are kept, to check below that the failed writes leave them
    // untouched.
    const QByteArray macroFile = m_dir->readFile(QStringLiteral("Products/QK75/moidefConfig/bad.bin"));
    // A broken macro file and a missing one each fail the write, show a message and set the result
    // to 0.
    for (const QString &macro : {QStringLiteral("bad"), QStringLiteral("missing")}) {
        w->m_KeyFile = keyFile(macro);
        w->WriteKeys();
        QCOMPARE(result.last().at(0).toBool(), false);
        QVERIFY(box.count() >= 1);
        QCOMPARE(w->m_OperationResult.load(), 0);
    }
    QCOMPARE(m_dir->readFile(QStringLiteral("Products/QK75/moidefConfig/bad.bin")), macroFile);
    // a macro file over 2048 bytes is refused with a message
    QVERIFY(WriteMacroFile(*m_dir, QStringLiteral("QK75"), QStringLiteral("big"), QByteArray(5000, 'a')));
    w->m_KeyFile = keyFile(QStringLiteral("big"));
    const int boxes = box.count();
    w->WriteKeys();
    QCOMPARE(result.last().at(0).toBool(), false);
    QVERIFY(box.count() > boxes);
    // a macro block the keyboard does not take: one message, the cause, no pop-up of its own
    QSignalSpy pops(w, &ZR_2_0_KeyboradThread::ErrorPop);
    emu::Knobs k;
    k.unplugAfterWrites = 1; // the layer goes, the block does not
    m_dev->setKnobs(k);
    w->m_KeyFile = keyFile(QStringLiteral("m1"));
    w->WriteKeys();
    // The message text must be GetLangText(772). QTRY waits in case the message arrives queued.
    QTRY_COMPARE(box.last().at(0).toString(), GetLangText(772));
    QCOMPARE(pops.count(), 0);
}

void TestKeyboardWorker::keysOnEveryLayer()
{
    // Both kinds run in one test. Each round opens a new device and worker, and the earlier ones
    // stay in the lists until cleanup.
    for (const int kind : {0, 1}) { // wired, receiver
        ZR_2_0_KeyboradThread *w = NewWorker(Open(kind ? Model::KeyboardReceiver : Model::KeyboardWired, kind));
        QSignalSpy box(w, &ZR_2_0_KeyboradThread::MessgBox);
        // a folder made before its data had the Fn table: the Fn layer starts from the legends shown
        QSettings(DataIni(), QSettings::IniFormat).remove(QStringLiteral("Fn_default"));
        // layers of "key=macro" or "key=8 hex digits" written: what layer 2's F9 plays, and the tables sent
        auto write = [&](const QStringList &layers) {
            // Turns "key=8 hex digits" into a key-value edit, and any other "key=name" into a
            // macro edit. The hex pattern runs first. The attributes it writes have a quote after
            // "=", so the macro pattern leaves them alone.
            QString xml = QStringLiteral("<KeyBoardRoot>");
            for (int l = 0; l < layers.size(); ++l)
                xml += QStringLiteral("<Keylevel_ID ID=\"%1\">%2</Keylevel_ID>").arg(l).arg(QString(layers.at(l))
                           .replace(QRegularExpression(R"((\w+)=([0-9a-f]{8})\b)"),
                                    R"(<KeyEdit KeyButtonName="\1" LeftValue="x" KeyValueTyp="Attrib_LogitechKey" Value="\2"/>)")
                           .replace(QRegularExpression(R"((\w+)=(\w+))"),
                                    R"(<KeyEdit KeyButtonName="\1" LeftValue="\2" KeyValueTyp="Attrib_MacroValue" Value="\2"/>)"));
            m_dir->writeFile(QStringLiteral("Products/QK75/UserConfig/k.xml"), (xml + QStringLiteral("</KeyBoardRoot>")).toUtf8());
            w->m_KeyFile = m_dir->filePath(QStringLiteral("Products/QK75/UserConfig/k.xml"));
            emu::ClearTraffic();
            w->WriteKeys();
            // Takes layer 2's F9 entry at bytes 76 to 79, padded with zeros to four bytes if the
            // table is shorter, and the device's macro store.
            const QByteArray e = m_dev->KeyLayer(2).mid(76, 4).leftJustified(4, 0), store = m_dev->Macros();
            // The entry's last byte picks a four-byte index record. Tables count feature reports
            // with command 0x03, plus receiver writes with command 0x01 taken 37 at a time.
            const int i = 4 * uint8_t(e.at(3)), tables = Sent(Traffic::SendFeature, 0x03).size() + Sent(Traffic::Write, 0x01).size() / 37;
            // Returns a failure string when the write did not succeed, the entry's first byte is
            // not 3, or the store is too short for the index record.
            if (w->m_OperationResult.load() != 1 || e.at(0) != 3 || store.size() < i + 4)
                return QByteArray("not written, or no macro: ") + e.toHex();
            // The index record holds the macro's offset, low byte first, then its length. For
            // example, "030001:01020304/2" means entry bytes 03 00 01, macro bytes 01 02 03 04 and
            // two tables sent.
            return e.left(3).toHex() + ':' + store.mid(uint8_t(store[i]) | uint8_t(store[i + 1]) << 8, uint8_t(store[i + 2])).toHex() + '/'
                + QByteArray::number(tables);
        };
        QVERIFY(WriteMacroFile(*m_dir, QStringLiteral("QK75"), QStringLiteral("m1"), QByteArray::fromHex("0a0b0c0d"), 1, 2));
        QVERIFY(WriteMacroFile(*m_dir, QStringLiteral("QK75"), QStringLiteral("m2"), QByteArray::fromHex("01020304"), 0, 1));
        QVERIFY(WriteMacroFile(*m_dir, QStringLiteral("QK75"), QStringLiteral("e"), QByteArray()));
        QCOMPARE(write({"Esc=m1", "", "F9=m2"}), QByteArray("030001:01020304/2")); // layer 1 is its factory table
        QCOMPARE(write({"Esc=00290000", "", "F9=m2"}), QByteArray("030001:01020304/2")); // m2 is now the block's first macro
        // Rewriting m2 with 0 and 5 changes the entry's third byte to 05.
        QVERIFY(WriteMacroFile(*m_dir, QStringLiteral("QK75"), QStringLiteral("m2"), QByteArray::fromHex("01020304"), 0, 5));
        QCOMPARE(write({"Esc=00290000", "", "F9=m2"}), QByteArray("030005:01020304/2")); // a count changed
        // The trailing space in "Q=0d010000 " keeps Q apart from "F9=m2" on layer 2. All three
        // layers change each time, so three tables go.
        for (const QString q : {"Q=0d010000 ", ""}) { // an Fn key the page puts on every layer, then takes off every layer
            QCOMPARE(write({q, q, q + "F9=m2"}), QByteArray("030005:01020304/3"));
            for (int l = 0; l < 3; ++l)
                QCOMPARE(m_dev->KeyLayer(l).mid(16, 4).toHex() == "0d010000", !q.isEmpty());
        }
        // Only layer 0 differs from what was last sent, so only one table goes.
        QCOMPARE(write({"Q=00140000", "", "F9=m2"}), QByteArray("030005:01020304/1")); // a change of layer 0 alone
        QCOMPARE(write({"Esc=e Q=00140000", "", "F9=m2"}), QByteArray("030005:01020304/1")); // an empty macro: its key its own, said
        // The empty macro leaves Esc with its earlier key value. The message names the macro.
        QCOMPARE(m_dev->KeyLayer(0).mid(8, 4).toHex(), QByteArray("00290000"));
        QTRY_COMPARE(box.last().at(0).toString(), GetLangText(1173).arg("e"));
        const QString layout = QStringLiteral("Products/QK75/QK75_KeyBoed.xml"), xml = QString::fromUtf8(m_dir->readFile(layout));
        const std::unique_ptr<uchar, decltype(&free)> shown(KeyTableFromLayout(m_dir->filePath(layout), 0), &free);
        // Only layer 1 is marked changed, and every key other than W keeps its legend.
        w->m_ChangedLayer = 1; // one Fn-layer key written: every other key keeps its legend
        write({"", "W=00140000", ""});
        QCOMPARE(m_dev->KeyLayer(1).mid(8, 508).toHex(), Bytes(shown.get(), 520).replace(20, 4, QByteArray::fromHex("00140000")).mid(8, 508).toHex());
        // the second layer starts from its own group of the layout (Esc changed there), not the Fn table (put back) or the legends
        m_dir->writeFile(layout, QString(xml).replace(xml.lastIndexOf("00290000"), 8, "00050000").toUtf8());
        // The Fn table is put back as the legends. Layer 2 still must not start from it.
        QSettings(DataIni(), QSettings::IniFormat).setValue("Fn_default/KeyCode", QString(Bytes(shown.get(), 520).toHex(',')));
        w->m_ChangedLayer = 2;
        write({"", "W=00140000", "W=00140000"});
        QCOMPARE(m_dev->KeyLayer(2).mid(8, 508).toHex(), Bytes(shown.get(), 520).replace(20, 4, QByteArray::fromHex("00140000")).replace(8, 4, QByteArray::fromHex("00050000")).mid(8, 508).toHex());
        QSettings(DataIni(), QSettings::IniFormat).remove(QStringLiteral("Fn_default"));
        // With no Fn table and no key groups in the layout, there is nothing to build a layer
        // from.
        m_dir->writeFile(layout, QString(xml).remove(QRegularExpression("<KeyArrs>.*</KeyArrs>", QRegularExpression::DotMatchesEverythingOption)).toUtf8());
        write({"", "W=00140000", ""}); // no keys to start from: refused, nothing sent, said
        QVERIFY(emu::TrafficLog(m_node, Traffic::Write).isEmpty() && emu::TrafficLog(m_node, Traffic::SendFeature).isEmpty());
        QTRY_COMPARE(box.last().at(0).toString(), GetLangText(1240));
        // The layout is put back, and the changed layer reset to 0.
        m_dir->writeFile(layout, xml.toUtf8()), w->m_ChangedLayer = 0;
        // a layer whose send failed is unknown: the next write sends it, built as before the failure or as tried
        emu::Knobs fail;
        fail.failFeatures = fail.failWrites = true;
        for (const char *tried : {"F9=m1", "F9=m2"}) {
            // Both sends fail, for layer 2 with either macro. The next good write must send layer
            // 2 again with 0x0a0b0c0d, as well as layer 0.
            m_dev->setKnobs(fail), w->m_ChangedLayer = 2;
            QVERIFY(write({"Q=00140000", "W=00140000", tried}).startsWith("not written"));
            m_dev->setKnobs(emu::Knobs()), w->m_ChangedLayer = 0;
            QCOMPARE(write({"Q=00140000", "W=00140000", "F9=m1"}), QByteArray("030102:0a0b0c0d/2"));
        }
        // a restore puts the receiver's keyboard back at its factory tables: every layer unlike them goes again
        // (the wired restore writes the configuration's layers itself)
        w->RecoverConfig(), w->m_ChangedLayer = 0;
        // Through the receiver, all three layers go again after the restore. Wired, only one does.
        QCOMPARE(write({"Q=00140000", "W=00140000", "F9=m1"}), QByteArray(kind ? "030102:0a0b0c0d/3" : "030102:0a0b0c0d/1"));
    }
}

// Creates the application and runs every test slot of this class.
QTEST_MAIN(TestKeyboardWorker)
#include "tst_keyboard_worker.moc"
