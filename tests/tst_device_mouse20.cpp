// The 20/520 mouse worker against the emulated mouse: image read and parse, change codes,
// DPI stages and colours, restore, status reports, button assignments and macros, and a mouse
// that vanishes.
#include "app/ProductCatalogue.h"
#include "app/QXM_Process.h"
#include "device/DeviceRecord.h"
#include "device/HID_API.h"
#include "device/MouseConfigRecord.h"
#include "device/QHid_Threads_Manage.h"
#include "device/ZR_2_0_MouseThread.h"
#include "mouse/QBackLineMange.h"
#include "mouse/QLStyleBoraWidget.h"
#include "mouse/QLStyleMouseTabWidget.h"
#include "tests/emu/EmuControl.h"
#include "tests/emu/EmuMouse20.h"
#include "tests/support/HidTestSupport.h"
#include "tests/support/MouseKeyRows.h"
#include "tests/support/QueuedSignalSpy.h"
#include "tests/support/TestProgramDir.h"

#include <QSignalSpy>
#include <QtTest>

using emu::Traffic;

// Tests ZR_2_0_MouseThread against an emulated mouse whose 520-byte settings image, key map and
// macro store the tests read back byte for byte. init resets the emulator and creates a temporary
// program folder holding the product files. Open plugs a wired or receiver mouse, opens the HID
// records, picks the mouse's record and binds a new worker to it, then clears the traffic log.
// Tests edit the folder's parameter ini, DPI map XML, data file and macro files, call worker
// methods directly or hand the worker to a local QHid_Threads_Manage, and compare the emulator's
// image and logged reports. cleanup stops the worker's listener before deleting it; tests that
// give the worker to a manager null m_worker first, so it is not deleted twice.
class TestDeviceMouse20 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void imageReadAndParse();
    void badImageSumDropsRecord();
    void changeCodes_data();
    void changeCodes();
    void badParamFileWritesNothing_data();
    void badParamFileWritesNothing();
    void dpiStagesAndColours();
    void mapOutsideImage();
    void restoreFromProductData();
    void statusReportsBecomeEvents();
    void dpiLevelFromMouse();
    void vanishedMouse();
    void keyMapReport();
    void macroEntriesAndBlock();
    void macroPieces_data();
    void macroPieces();
    void refusedMacros_data();
    void refusedMacros();
    void keyWritesThatFail();
    void keysThroughManager();

private:
    void SetRows(const QVector<LineKeyRecord> &records);
    void WriteMacro(const QString &name, const QByteArray &records, int runWay = 1, int runOne = 1);
    void Open(bool wired = true);
    void WriteParams(uint code, const QString &model, const QString &value);
    void WriteMap(const QString &dpis);

    TestProgramDir *m_dir = nullptr;
    QList<DeviceRecord *> m_records;
    std::shared_ptr<emu::EmuMouse20> m_dev;
    uint32_t m_node = 0;
    DeviceRecord *m_rec = nullptr;
    ZR_2_0_MouseThread *m_worker = nullptr;
    QLStyleMouseTabWidget *m_tab = nullptr;
};

// Builds one key row: send address, default code, value type, name and replacement code. In these
// tests a type 1 row names a macro through reName, and a type 2 row is left out of the key map.
static LineKeyRecord Row(uint16_t at, const QString &code, uint8_t type = 0, const QString &name = QString(),
                         const QString &recode = QString())
{
    LineKeyRecord r;
    r.sendAddress = at;
    r.defaultCode = code;
    r.valueType = type;
    r.reName = name;
    r.recode = recode;
    return r;
}

// Adds bytes 2 through the end as an 8-bit sum that wraps modulo 256, for example 0x04 plus 0xFF
// gives 0x03. Tests compare it with byte 1 of each report.
static uint8_t SumFrom2(const QByteArray &b)
{
    unsigned s = 0;
    for (int i = 2; i < b.size(); ++i)
        s += uint8_t(b[i]);
    return uint8_t(s);
}

void TestDeviceMouse20::init()
{
    // Clears every plugged device, traffic log and setting left by an earlier test.
    emu::Reset();
    emu::SetTimeScale(0.05);
    // Each test gets a fresh program folder, so a file one test edits cannot reach another.
    m_dir = new TestProgramDir;
    QVERIFY(m_dir->isValid());
    ClearProductListCache();
}

void TestDeviceMouse20::cleanup()
{
    QVERIFY(HidNoModelErrors());
    if (m_worker) {
        // The listener thread is stopped and given up to 2 s before the worker is deleted, so the
        // thread does not run on a deleted object.
        m_worker->StopListening();
        m_worker->wait(2000);
    }
    delete m_worker;
    m_worker = nullptr;
    delete m_tab;
    m_tab = nullptr;
    // The records are closed before the emulator reset removes their devices.
    HidCloseAll(m_records);
    emu::Reset();
    m_dev.reset();
    delete m_dir;
    m_dir = nullptr;
}

void TestDeviceMouse20::Open(bool wired)
{
    m_dev = std::static_pointer_cast<emu::EmuMouse20>(emu::MakeDevice(wired ? emu::Model::MouseWired : emu::Model::MouseReceiver));
    m_node = emu::Plug(m_dev);
    QList<DeviceRecord *> found;
    HID_API::OpenDevices(found);
    // Every record the scan opened is kept in m_records, so cleanup closes them all, not only the
    // mouse's.
    m_records += found;
    // Kind 2 selects the wired mouse's record and kind 3 the receiver's.
    m_rec = HidRecordOfKind(found, m_node, wired ? 2 : 3);
    QVERIFY(m_rec);
    // as the device list page leaves a mouse
    m_rec->subType = 2;
    m_rec->deviceType = 1;
    m_rec->connectionState = wired ? StateWired : StateWirelessAwake;
    m_worker = new ZR_2_0_MouseThread;
    m_worker->SetDevice(m_rec);
    // Sets the worker's id by hand, as AddWorker would when a manager registers it.
    m_worker->m_DeviceId = m_rec->deviceId;
    // Opening the device produced traffic; clearing it lets tests count only the reports they
    // cause.
    emu::ClearTraffic();
}

void TestDeviceMouse20::WriteParams(uint code, const QString &model, const QString &value)
{
    // For example, code 1, model Seep and value 45 give ChangeCode=1 and Model=Seep under
    // ChangeParam, then a Seep section with value=45.
    const QString text = QStringLiteral("[ChangeParam]\nChangeCode=%1\nModel=%2\n[%2]\nvalue=%3\n").arg(code).arg(model, value);
    QVERIFY(m_dir->writeFile(QStringLiteral("Products/QM8/UserConfig/MouseParamConfig.ini"), text.toUtf8()));
}

void TestDeviceMouse20::WriteMap(const QString &dpis)
{
    QByteArray xml = m_dir->readFile(QStringLiteral("Products/QM8/DpiEditConfig.xml"));
    QString text = QString::fromUtf8(xml);
    // Replaces every self-closing MouseDPisAddress element with the given text and keeps the rest
    // of the map as it is.
    text.replace(QRegularExpression(QStringLiteral("<MouseDPisAddress[^>]*/>")), dpis);
    xml = text.toUtf8();
    QVERIFY(m_dir->writeFile(QStringLiteral("Products/QM8/DpiEditConfig.xml"), xml));
}

void TestDeviceMouse20::imageReadAndParse()
{
    Open();
    m_dev->SetBattery(64);
    // Reads the whole image and parses it into m_rec->mouseData.
    m_worker->SynchronizingDeviceData();
    const std::shared_ptr<MouseConfigRecord> r = m_rec->mouseData;
    QVERIFY(r);
    const QVector<Traffic> sent = emu::TrafficLog(m_node, Traffic::SendFeature);
    QVERIFY(!sent.isEmpty());
    QCOMPARE(sent.at(0).bytes.left(8), QByteArray::fromHex("0600440001009001"));
    QCOMPARE(r->sensorCode, uint8_t(24));
    // Each value is (stored + 1) × step. Stage 2 of the four is 1600, which is also the currentDpi
    // checked below.
    QCOMPARE(r->dpiValues, QVector<uint32_t>({800, 1600, 3200, 6400})); // a step of 100 for sensor 24
    QCOMPARE(r->currentStage, uint8_t(2));
    QCOMPARE(r->stageCount, uint8_t(4));
    QCOMPARE(r->currentDpi, 1600u);
    QCOMPARE(r->reportRate, uint16_t(4));
    QCOMPARE(r->moveUp, uint16_t(1));
    QCOMPARE(r->liftOff, uint16_t(2));
    QCOMPARE(r->motionSync, uint16_t(1));
    QCOMPARE(r->debounce, uint16_t(6));
    QCOMPARE(r->rippleControl, uint16_t(0));
    QCOMPARE(r->angleSnapping, uint16_t(1));
    QCOMPARE(r->sleep, 30u);
    QCOMPARE(r->lightEffect, uint16_t(2));
    QCOMPARE(r->modeBits, uint16_t(0xFFFF));
    QCOMPARE(r->batteryLevel, uint8_t(64));
    // Comparison starts at byte 3. In the reports checked here, byte 1 is the checksum and byte 2
    // the command.
    QCOMPARE(r->image.mid(3), m_dev->Image().mid(3));
    // and back: an unchanged record written out gives the mouse the same settings
    m_worker->WriteDpiTable();
    // Exactly one image write, and the image is unchanged: for an unchanged record, writing back
    // undoes the parse.
    QCOMPARE(m_dev->ImageWrites(), 1);
    QCOMPARE(m_dev->Image().mid(3), r->image.mid(3));
    // a sensor other than 24 halves the step
    QByteArray image = m_dev->Image();
    // Byte 11 holds the sensor code; restoreFromProductData writes 24 there. Code 7 makes the step
    // 50, so the stored value that meant 800 now reads as 400.
    image[11] = 7;
    m_dev->SetImage(image);
    m_worker->SynchronizingDeviceData();
    QCOMPARE(m_rec->mouseData->dpiValues.first(), 400u);
}

void TestDeviceMouse20::badImageSumDropsRecord()
{
    Open();
    m_worker->SynchronizingDeviceData();
    // held keeps the old record alive, as a page would; dropping m_rec->mouseData must not free
    // it.
    const std::shared_ptr<MouseConfigRecord> held = m_rec->mouseData; // a page still shows it
    QVERIFY(held);
    m_dev->SetBadImageSum(true);
    m_worker->SynchronizingDeviceData();
    // A bad checksum drops the record instead of keeping stale values.
    QVERIFY(!m_rec->mouseData);
    QCOMPARE(held->dpiValues.size(), 4);
    // With no record there is no image to change, so SetParam writes nothing.
    m_worker->SetParam(9, 0, 0, 0, 0, 0, 0); // nothing to write without a record
    QCOMPARE(m_dev->ImageWrites(), 0);
}

void TestDeviceMouse20::changeCodes_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("byte");
    // Each row gives the change code, section name, value, the image offset expected to change and
    // the byte expected there. Bytes 10, 13 and 14 hold two settings each: the parse gave motion
    // sync 1 and debounce 6, and the expected 0x06 for motion sync 0 and 0x19 for debounce 9 fit
    // motion sync in the high nibble of byte 13 and debounce in the low one.
    QTest::newRow("1 sleep") << 1u << "Seep" << "45" << 82 << 45;
    QTest::newRow("2 rate 500") << 2u << "Ror" << "500" << 9 << 3;
    QTest::newRow("2 rate 8000") << 2u << "Ror" << "8000" << 9 << 4;
    QTest::newRow("3 motion sync") << 3u << "MotionSync" << "0" << 13 << 0x06;
    QTest::newRow("5 debounce") << 5u << "Shake" << "9" << 13 << 0x19;
    QTest::newRow("4 angle") << 4u << "modified" << "0" << 14 << 0x00;
    QTest::newRow("6 ripple") << 6u << "Ripple" << "1" << 14 << 0x11;
    QTest::newRow("7 lift-off") << 7u << "Lod" << "1" << 10 << 0x11;
    QTest::newRow("10 move-up") << 10u << "MoveUp" << "2" << 10 << 0x22;
}

void TestDeviceMouse20::changeCodes()
{
    QFETCH(uint, code);
    QFETCH(QString, model);
    QFETCH(QString, value);
    QFETCH(int, at);
    QFETCH(int, byte);
    // Through the receiver, so the record's state is awake wireless.
    Open(false);
    m_worker->SynchronizingDeviceData();
    const QByteArray before = m_dev->Image();
    WriteParams(code, model, value);
    // Counts HideBusy to check that the change ends its busy state once.
    QSignalSpy busy(m_worker, &QHid_Work_Interface::HideBusy);
    m_worker->SetParam(uchar(code), 0, 0, 0, 0, 0, 0);
    QCOMPARE(busy.count(), 1);
    const QByteArray after = m_dev->Image();
    // The written image is 520 bytes, with command 0x04 in byte 2 and the checksum of bytes 2
    // onward in byte 1.
    QCOMPARE(after.size(), 520);
    QCOMPARE(uint8_t(after[2]), uint8_t(0x04));
    QCOMPARE(uint8_t(after[1]), SumFrom2(after));
    QCOMPARE(uint8_t(after[at]), uint8_t(byte));
    // Every byte from 3 on except the target matches the image read before, so only one setting
    // moved.
    for (int i = 3; i < 520; ++i)
        if (i != at)
            QVERIFY2(after[i] == before[i], qPrintable(QString::number(i))); // nothing else moved
}

void TestDeviceMouse20::badParamFileWritesNothing_data()
{
    QTest::addColumn<uint>("fileCode");
    QTest::addColumn<QString>("value");
    // 16 does not fit one hex digit, 300 does not fit a byte, and the last row's file names code 2
    // while the call sends 5.
    QTest::newRow("debounce above a hex digit") << 5u << "16";
    QTest::newRow("negative lift-off") << 7u << "-1";
    QTest::newRow("sleep above a byte") << 1u << "300";
    QTest::newRow("not a number") << 5u << "many";
    QTest::newRow("file names another change") << 2u << "3";
}

void TestDeviceMouse20::badParamFileWritesNothing()
{
    QFETCH(uint, fileCode);
    QFETCH(QString, value);
    Open();
    m_worker->SynchronizingDeviceData();
    WriteParams(fileCode, QStringLiteral("V"), value);
    // Only the row whose file says 2 is called with code 5; every other row sends the code its
    // file names.
    const uchar code = fileCode == 2 ? 5 : uchar(fileCode);
    QSignalSpy busy(m_worker, &QHid_Work_Interface::HideBusy);
    m_worker->SetParam(code, 0, 0, 0, 0, 0, 0);
    // Even a refused file ends the busy state exactly once.
    QCOMPARE(busy.count(), 1); // the busy state still ends
    QCOMPARE(m_dev->ImageWrites(), 0);
}

void TestDeviceMouse20::dpiStagesAndColours()
{
    Open();
    m_worker->SynchronizingDeviceData();
    // Keeps the stage colours at bytes 100 to 123 to compare after the write.
    const QByteArray colours = m_dev->Image().mid(100, 24);
    std::shared_ptr<MouseConfigRecord> r = m_rec->mouseData;
    // With step 100 each value is stored as value/100 − 1 in two bytes, low byte first: 100 → 0,
    // 400 → 3, 26000 → 259 (03 01), 1200 → 11 (0b), 2000 → 19 (13). These are the ten bytes
    // checked at 16.
    r->dpiValues = {100, 400, 26000, 1200, 2000};
    r->currentStage = 5;
    m_worker->WriteDpiTable();
    const QByteArray img = m_dev->Image();
    // 0x55 is stage 5 of 5. Byte 12 holds the current stage in its high nibble and the stage count
    // in its low nibble, as 0x34 and 0x22 in dpiLevelFromMouse also show.
    QCOMPARE(uint8_t(img[12]), uint8_t(0x55));
    QCOMPARE(img.mid(16, 10), QByteArray::fromHex("0000030003010b001300"));
    // The table at 48 gets the same five entries as the one at 16.
    QCOMPARE(img.mid(48, 10), img.mid(16, 10));
    QCOMPARE(img.mid(100, 24), colours); // the stage colours stay as the mouse has them
    // The slots after the fifth stage, up to 48, are cleared.
    QCOMPARE(img.mid(26, 22), QByteArray(22, '\0'));
    m_worker->SynchronizingDeviceData();
    QCOMPARE(m_rec->mouseData->dpiValues, QVector<uint32_t>({100, 400, 26000, 1200, 2000}));
    // The current DPI follows stage 5, 2000.
    QCOMPARE(m_rec->mouseData->currentDpi, 2000u);
    // lists the image cannot hold are refused
    for (const QVector<uint32_t> &bad : {QVector<uint32_t>(), QVector<uint32_t>(16, 800), QVector<uint32_t>({800, 50})}) {
        m_rec->mouseData->dpiValues = bad;
        m_rec->mouseData->currentStage = 1;
        m_worker->WriteDpiTable();
        QCOMPARE(m_dev->ImageWrites(), 1);
    }
}

void TestDeviceMouse20::mapOutsideImage()
{
    Open();
    // X at 600 lies past the 520-byte image, Y is negative and the current-DPI address is 70000.
    WriteMap(QStringLiteral("<MouseDPisAddress XsAddress=\"600\" YsAddress=\"-1\" ColorsAddress=\"100\" CurrntDpiAddress=\"70000\"/>"));
    QByteArray xml = m_dir->readFile(QStringLiteral("Products/QM8/DpiEditConfig.xml"));
    // Moves the entry that sat at address 82 to 520, one past the last byte.
    xml.replace("Address=\"82\"", "Address=\"520\"");
    QVERIFY(m_dir->writeFile(QStringLiteral("Products/QM8/DpiEditConfig.xml"), xml));
    m_worker->SynchronizingDeviceData();
    const std::shared_ptr<MouseConfigRecord> r = m_rec->mouseData;
    QVERIFY(r);
    QCOMPARE(r->sleep, 0xFFFFFFFFu); // past the image: absent, not a read past the buffer
    // No stages are read from a table that lies outside the image.
    QVERIFY(r->dpiValues.isEmpty());
    r->dpiValues = {800};
    r->currentStage = 1;
    m_worker->WriteDpiTable();
    // With no readable table the DPI write is refused.
    QCOMPARE(m_dev->ImageWrites(), 0);
    // a table too close to the end of the image for its stages reads only what fits
    WriteMap(QStringLiteral("<MouseDPisAddress XsAddress=\"515\" YsAddress=\"48\" ColorsAddress=\"100\" CurrntDpiAddress=\"12\"/>"));
    m_worker->SynchronizingDeviceData();
    QCOMPARE(m_rec->mouseData->dpiValues.size(), 2);
    // table addresses past 255 wrap into bytes 0..255, and so does a table running past 255
    WriteMap(QStringLiteral("<MouseDPisAddress XsAddress=\"300\" YsAddress=\"254\" ColorsAddress=\"100\" CurrntDpiAddress=\"12\"/>"));
    m_worker->SynchronizingDeviceData();
    const std::shared_ptr<MouseConfigRecord> wrapped = m_rec->mouseData;
    QVERIFY(wrapped);
    wrapped->dpiValues = {800, 1600};
    wrapped->currentStage = 1;
    m_worker->WriteDpiTable();
    QCOMPARE(m_dev->ImageWrites(), 1);
    const QByteArray image = m_dev->Image();
    const int step = wrapped->sensorCode == 24 ? 100 : 50;
    // With step 100, 800 → 7 and 1600 → 15, each followed by a zero high byte.
    const QByteArray first = QByteArray(1, char(800 / step - 1)) + QByteArray(1, '\0');
    const QByteArray second = QByteArray(1, char(1600 / step - 1)) + QByteArray(1, '\0');
    QCOMPARE(image.mid(44, 4), first + second); // X at 300 - 256
    QCOMPARE(image.mid(254, 2), first);         // Y at 254, its second entry wrapped to 0..1
    // 0x12 is stage 1 of 2.
    QCOMPARE(uint8_t(image.at(12)), uint8_t(0x12));
}

void TestDeviceMouse20::restoreFromProductData()
{
    Open();
    // The sample's factory buttons: what a key write of the page's factory rows sends, byte for byte.
    QVector<LineKeyRecord> factory;
    // Collects the rows of every picture in the factory key profile into one list.
    for (const auto &picture : QBackLineMange().Read(m_dir->filePath("Products/QM8/UserConfig/Base/Base.xml"), nullptr, nullptr, nullptr))
        factory += picture;
    QCOMPARE(factory.size(), 8);
    SetRows(factory);
    // The key image written from the factory rows becomes the reference that RecoverConfig must
    // reproduce.
    QVERIFY(m_worker->WriteKeyTable());
    const QByteArray written = m_dev->KeyImage();
    m_worker->RecoverConfig();
    QCOMPARE(m_dev->KeyImage().toHex(), written.toHex());
    QStringList base;
    // The data file's 520 image bytes as hex: 24 at 11, 0x13 at 12 (stage 1 of 3), 7 at 16, and
    // zero everywhere else.
    for (int i = 0; i < 520; ++i)
        base << QString::asprintf("%02x", i == 12 ? 0x13 : (i == 16 ? 0x07 : (i == 11 ? 24 : 0)));
    QSettings ini(m_dir->filePath(QStringLiteral("Products/QM8/QM8_data.ini")), QSettings::IniFormat);
    // The table of a folder made before it held every button: six buttons, no count or length.
    QStringList keys = ini.value(QStringLiteral("MouseConfig/Keys")).toString().split(QLatin1Char(','));
    for (int i : {4, 6, 32, 33, 36, 37})
        keys[i] = QStringLiteral("00");
    ini.setValue(QStringLiteral("MouseConfig/Base"), base.join(QLatin1Char(',')));
    ini.setValue(QStringLiteral("MouseConfig/Keys"), keys.join(QLatin1Char(',')));
    ini.sync();
    m_worker->RecoverConfig();
    // RecoverConfig wrote the data file's image: the first entry 7 gives (7 + 1) × 100 = 800, and
    // each zero entry gives 100.
    QCOMPARE(m_dev->ImageWrites(), 2);
    QCOMPARE(uint8_t(m_dev->Image()[12]), uint8_t(0x13));
    QCOMPARE(m_rec->mouseData->dpiValues, QVector<uint32_t>({800, 100, 100})); // stage 1 of 3
    // The key image still matches the factory profile even though the data file's Keys table was
    // altered, so the profile is used when it exists.
    QCOMPARE(m_dev->KeyImage().toHex(), written.toHex());
    // without a memory map to read it the factory image still goes out, and without the factory
    // profile the data file's table does
    QVERIFY(m_dir->removeFile(QStringLiteral("Products/QM8/DpiEditConfig.xml")));
    QVERIFY(m_dir->removeFile(QStringLiteral("Products/QM8/UserConfig/Base/Base.xml")));
    m_worker->RecoverConfig();
    QCOMPARE(m_dev->ImageWrites(), 3);
    QCOMPARE(uint8_t(m_dev->Image()[12]), uint8_t(0x13));
    const QByteArray k = m_dev->KeyImage();
    // The key report carries command 0x01 and its checksum. Bytes 3 onward equal the data file's
    // Keys table read as hex.
    QCOMPARE(uint8_t(k[2]), uint8_t(0x01));
    QCOMPARE(uint8_t(k[1]), SumFrom2(k));
    QCOMPARE(k.mid(3).toHex(), QByteArray::fromHex(keys.join(QString()).toLatin1()).mid(3).toHex());
}

void TestDeviceMouse20::statusReportsBecomeEvents()
{
    // A receiver mouse, which sends the status reports injected below.
    Open(false);
    QHid_Threads_Manage manager;
    ZR_2_0_MouseThread *worker = m_worker;
    m_worker = nullptr; // the manager owns it now
    QVERIFY(manager.AddWorker(m_rec->deviceId, worker));
    QSignalSpy events(&manager, &QHid_Threads_Manage::UpdataHidDevice);
    // Sent by the listener thread.
    QueuedSignalSpy levels(worker, QOverload<uint, uchar>::of(&QHid_Work_Interface::Mouse_Dpi_Chenge));
    m_dev->SetBattery(55);
    m_dev->InjectStatus(2, 1); // connected without a code: code and battery are read
    QTRY_COMPARE(events.count(), 2);
    // The two events can arrive in either order, so their kinds are sorted before they are
    // compared.
    QList<int> kinds{events.at(0).at(1).value<uchar>(), events.at(1).at(1).value<uchar>()};
    std::sort(kinds.begin(), kinds.end());
    QCOMPARE(kinds, QList<int>({2, 11}));
    QCOMPARE(m_rec->CodeText(), QStringLiteral("3a7c02010001"));
    QCOMPARE(m_rec->batteryLevel.load(), uint8_t(55));
    QCOMPARE(m_rec->connectionState.load(), uint8_t(StateWirelessAwake));
    // A kind 5 report with 33 and 0x21 sets the battery to 33. The two status values, 1 and 2, are
    // the low and high nibbles of 0x21.
    m_dev->InjectStatus(5, 33, 0x21);
    QTRY_COMPARE(events.count(), 3);
    QCOMPARE(events.at(2).at(1).value<uchar>(), uchar(5));
    QCOMPARE(m_rec->batteryLevel.load(), uint8_t(33));
    QCOMPARE(m_rec->batteryStatus1.load(), uint8_t(1));
    QCOMPARE(m_rec->batteryStatus2.load(), uint8_t(2));
    // A kind 3 report reaches the worker's Mouse_Dpi_Chenge on the listener thread.
    m_dev->InjectStatus(3, 3);
    QTRY_COMPARE(levels.count(), 1);
    // A kind 2 report with 0 marks the record asleep.
    m_dev->InjectStatus(2, 0);
    QTRY_COMPARE(events.count(), 4);
    QCOMPARE(m_rec->connectionState.load(), uint8_t(StateWirelessAsleep));
    // Removed while the local manager still exists, before both go out of scope.
    manager.RemoveWorker(m_rec->deviceId);
}

void TestDeviceMouse20::dpiLevelFromMouse()
{
    Open();
    QHid_Threads_Manage manager;
    ZR_2_0_MouseThread *worker = m_worker;
    m_worker = nullptr;
    QVERIFY(manager.AddWorker(m_rec->deviceId, worker));
    QSignalSpy dpi(&manager, &QHid_Threads_Manage::ThreadDPichange);
    emu::Knobs slow;
    slow.writeDelayMs = 500; // the data read's first transfer alone takes this long
    m_dev->setKnobs(slow);
    QElapsedTimer gui;
    gui.start();
    manager.on_Mouse_Dpi_Chenge(m_rec->deviceId, uchar(3)); // no record yet: it is read first, off this thread
    // Returns within 400 ms even though the first transfer alone takes 500, so the read is not
    // done on the calling thread.
    QVERIFY2(gui.elapsed() < 400 && dpi.isEmpty(), qPrintable(QString::number(gui.elapsed())));
    QTRY_COMPARE_WITH_TIMEOUT(dpi.count(), 1, 10000);
    m_dev->setKnobs(emu::Knobs());
    const std::shared_ptr<MouseConfigRecord> r = m_rec->mouseData;
    QVERIFY(r);
    QCOMPARE(r->currentStage, uint8_t(3));
    // 0x34 is stage 3 of 4.
    QCOMPARE(uint8_t(r->image[12]), uint8_t(0x34));
    QCOMPARE(dpi.count(), 1);
    // Stage 3 of 800, 1600, 3200 and 6400 is 3200.
    QCOMPARE(dpi.at(0).at(1).toInt(), 3200);
    // Only four stages exist, so 9 matches none.
    manager.on_Mouse_Dpi_Chenge(m_rec->deviceId, uchar(9)); // no such stage: nothing changes
    QCOMPARE(r->currentStage, uint8_t(3));
    QCOMPARE(dpi.count(), 1);
    manager.SetCurrentDeviceId(m_rec->deviceId);
    // 700 is the second value of the new list, so the current stage becomes 2 before the call
    // returns; the image write follows on the manager's thread.
    manager.on_ChangeDpis({500, 700}, 700);
    QCOMPARE(r->currentStage, uint8_t(2));
    QVERIFY(manager.WaitIdle(5000));
    QCOMPARE(uint8_t(m_dev->Image()[12]), uint8_t(0x22));
    // Stages changed again and again while they are sent: every image carries one whole set.
    const auto stages = [](const QByteArray &image) { return image.mid(12, 1) + image.mid(16, 2 * (image[12] & 0x0F)); };
    // stages takes byte 12 and the entries whose count its low nibble gives: the part of the image
    // that a DPI write sets.
    const QByteArray two = stages(m_dev->Image());
    manager.on_ChangeDpis({400, 800, 1600}, 400);
    QVERIFY(manager.WaitIdle(5000));
    const QByteArray three = stages(m_dev->Image());
    emu::ClearTraffic();
    QElapsedTimer changing;
    // For half a second the loop alternates between the two-stage and three-stage lists, so
    // changes arrive while earlier writes are still being sent.
    for (int i = (changing.start(), 0); changing.elapsed() < 500; ++i)
        manager.on_ChangeDpis(i % 2 ? QVector<uint>{500, 700} : QVector<uint>{400, 800, 1600}, i % 2 ? 700 : 400);
    // More than two reports shows that writes overlapped the changes being made.
    QVERIFY(manager.WaitIdle(5000) && emu::TrafficLog(m_node, emu::Traffic::SendFeature).size() > 2);
    for (const emu::Traffic &t : emu::TrafficLog(m_node, emu::Traffic::SendFeature))
        QVERIFY2(stages(t.bytes) == two || stages(t.bytes) == three, stages(t.bytes).toHex().constData());
    manager.RemoveWorker(m_rec->deviceId);
}

void TestDeviceMouse20::vanishedMouse()
{
    Open();
    m_worker->SynchronizingDeviceData();
    m_worker->StartListening();
    // Gives the listener time to start before the mouse goes.
    QTest::qWait(30);
    emu::Unplug(m_node);
    // The listener thread ends once its device is unplugged.
    QTRY_VERIFY(!m_worker->isRunning());
    QElapsedTimer t;
    t.start();
    WriteParams(1, QStringLiteral("Seep"), QStringLiteral("20"));
    m_worker->SetParam(1, 0, 0, 0, 0, 0, 0);
    m_worker->WriteDpiTable();
    m_worker->SynchronizingDeviceData();
    QVERIFY(!m_rec->mouseData);
    QVERIFY(m_worker->ReadDeviceCode().isEmpty());
    // After the mouse is gone, the change, the DPI write and the read all give up within 3 s
    // together. The read leaves no record, and reading the device code returns empty.
    QVERIFY(t.elapsed() < 3000);
}

// The mouse page with one column of rows, as the key-definition page builds it.
void TestDeviceMouse20::SetRows(const QVector<LineKeyRecord> &records)
{
    // Tests delete m_tab before calling this again, and cleanup deletes the last page.
    m_tab = ShowKeyRows(QStringLiteral("QM8.png"), records);
}

void TestDeviceMouse20::WriteMacro(const QString &name, const QByteArray &records, int runWay, int runOne)
{
    // Writes a macro file for QM8 with the given event bytes, run way and run count.
    QVERIFY(WriteMacroFile(*m_dir, QStringLiteral("QM8"), name, records, runWay, runOne));
}

void TestDeviceMouse20::keyMapReport()
{
    Open();
    // an empty-code row still takes its place; a type-2 row is skipped
    SetRows({Row(8, "00010004"), Row(12, "00000000", 0, "Fire", "0x00020010"), Row(16, ""), Row(20, "0000002c"),
             Row(24, "11111111", 2)});
    QSignalSpy shown(m_worker, &QHid_Work_Interface::ShowBusy), hidden(m_worker, &QHid_Work_Interface::HideBusy);
    QSignalSpy done(m_worker, &QHid_Work_Interface::DomPopMessge);
    // 18 marks the worker's task as the key command; a finished write resets it to 0.
    m_worker->m_TaskCode = 18;
    QVERIFY(m_worker->WriteKeyTable());
    QByteArray want(520, '\0');
    // The expected report: 6 in byte 0, command 1 in byte 2, then each row's four bytes at its own
    // address.
    want[0] = 6; want[2] = 1; want[4] = 1; want[6] = 72;
    want.replace(8, 4, QByteArray::fromHex("00010004"));
    // Row 12's code 00000000 is sent as its replacement 0x00020010.
    want.replace(12, 4, QByteArray::fromHex("00020010"));
    want.replace(20, 4, QByteArray::fromHex("0000002c"));
    want[1] = char(SumFrom2(want.left(4 * 4 + 10))); // four entries: bytes 2..25
    QCOMPARE(m_dev->KeyImage().toHex(), want.toHex());
    // Row 16 has an empty code, so its four bytes stay zero.
    QCOMPARE(m_dev->KeyAt(16), QByteArray(4, '\0'));
    // No macro rows means no macro report.
    QCOMPARE(m_dev->MacroReports(), 0);
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(0).toString(), GetLangText(274));
    QCOMPARE(done.at(0).at(1).toString(), GetLangText(275));
    QCOMPARE(hidden.count(), 1);
    QCOMPARE(m_worker->m_TaskCode.load(), uint8_t(0));
    // no rows: nothing is sent and no busy state
    delete m_tab;
    SetRows({});
    emu::ClearTraffic();
    m_worker->m_TaskCode = 18;
    // With no rows the write returns false and sends nothing. ShowBusy stays at 1, from the first
    // write, so no busy state is shown.
    QVERIFY(!m_worker->WriteKeyTable());
    QVERIFY(emu::TrafficLog(m_node, Traffic::SendFeature).isEmpty());
    QCOMPARE(shown.count(), 1);
    QCOMPARE(m_worker->m_TaskCode.load(), uint8_t(0));
    // a row in the map's head (another mouse's key index): nothing goes out, and why is said
    delete m_tab;
    // A row at address 0 falls inside the map's head, so nothing is written and the refusal is
    // reported with text 1297.
    SetRows({Row(8, "00010004"), Row(0, "01010000")});
    QSignalSpy box(m_worker, &QHid_Work_Interface::MessgBox);
    QVERIFY(!m_worker->WriteKeyTable());
    QVERIFY(emu::TrafficLog(m_node, Traffic::SendFeature).isEmpty());
    // Polled, because the message box signal may arrive through the event loop.
    QTRY_VERIFY(box.count() == 1 && box.at(0).at(0).toString() == GetLangText(1297));
}

void TestDeviceMouse20::macroEntriesAndBlock()
{
    Open(false); // through the receiver: the awake test goes first
    // m1 runs with run way 2 and count 5. m2 has count 300, which does not fit a byte. m3 uses run
    // way 0 and count 1. m0 has no events.
    WriteMacro("m1", QByteArray::fromHex("0a0b0c0d"), 2, 5);
    WriteMacro("m2", QByteArray::fromHex("1122334455667788"), 0, 300); // a count past a byte
    WriteMacro("m3", QByteArray::fromHex("77777777"), 0, 1);
    WriteMacro("m0", QByteArray()); // no events: its button keeps its own function, said by name
    SetRows({Row(8, "", 1, "m1"), Row(12, "00010004"), Row(16, "", 1, "m2"), Row(20, "", 1, "m1"), Row(24, "", 1, "m3"),
             Row(28, "00010001", 1, "m0")});
    QSignalSpy done(m_worker, &QHid_Work_Interface::DomPopMessge), box(m_worker, &QHid_Work_Interface::MessgBox);
    QVERIFY(m_worker->WriteKeyTable());
    QCOMPARE(m_dev->KeyAt(28).toHex(), QByteArray("00010001"));
    QTRY_VERIFY(box.count() == 1 && box.at(0).at(0).toString() == GetLangText(1183).arg("m0"));
    // m1's entry: 03, run way 2, count 5, macro index 0.
    QCOMPARE(m_dev->KeyAt(8).toHex(), QByteArray("03020500"));
    QCOMPARE(m_dev->KeyAt(12).toHex(), QByteArray("00010004"));
    // m2's count of 300 is sent as ff, at index 1.
    QCOMPARE(m_dev->KeyAt(16).toHex(), QByteArray("0300ff01"));
    QCOMPARE(m_dev->KeyAt(20).toHex(), QByteArray("03020500")); // the same macro, the same index
    QCOMPARE(m_dev->KeyAt(24).toHex(), QByteArray("03000102")); // run mode presets 0 and 1
    const QVector<Traffic> sent = emu::TrafficLog(m_node, Traffic::SendFeature);
    QCOMPARE(sent.size(), 3);
    // The three reports are the awake test (0x07), the key map (0x01) and then the macro block.
    QCOMPARE(uint8_t(sent.at(0).bytes[2]), uint8_t(0x07)); // awake test, key map, macro block
    QCOMPARE(uint8_t(sent.at(1).bytes[2]), uint8_t(0x01));
    const QByteArray block = sent.at(2).bytes;
    QCOMPARE(uint8_t(block[0]), uint8_t(5));
    QCOMPARE(uint8_t(block[1]), SumFrom2(block));
    QCOMPARE(block.mid(2, 6).toHex(), QByteArray("030001001c00")); // one report, 28 bytes of data
    // A directory of three entries, each an offset and a length in two bytes, low byte first:
    // offsets 12, 16 and 24, just after the 12-byte directory, with lengths 4, 8 and 4. The three
    // macros' events follow. m0 gets no entry.
    const QByteArray data = QByteArray::fromHex("0c000400" "10000800" "18000400" "0a0b0c0d" "1122334455667788" "77777777");
    QCOMPARE(m_dev->MacroData().toHex(), data.toHex());
    QCOMPARE(m_dev->MacroReports(), 1);
    QCOMPARE(done.count(), 0);
    // Two more writes, and the box count stays at 1.
    QVERIFY(m_worker->WriteKeyTable() && m_worker->WriteKeyTable()); // the empty macro said once over three writes
    QCoreApplication::processEvents();
    QCOMPARE(box.count(), 1);
}

void TestDeviceMouse20::macroPieces_data()
{
    QTest::addColumn<int>("dataBytes"); // directory entries plus records
    QTest::addColumn<int>("macros");    // a macro file holds at most 2048 bytes: big blocks take several
    QTest::addColumn<int>("reports");
    QTest::newRow("block of 520 in one report") << 512 << 1 << 1;
    QTest::newRow("524 cut into pieces") << 516 << 1 << 2;
    QTest::newRow("8 whole pieces") << 8 * 512 << 3 << 8;
    QTest::newRow("8 whole pieces and a rest") << 8 * 512 + 100 << 3 << 9;
}

void TestDeviceMouse20::macroPieces()
{
    QFETCH(int, dataBytes);
    QFETCH(int, macros);
    QFETCH(int, reports);
    Open();
    // words is the number of 4-byte records, shared among the macros, with the first ones taking
    // one extra when the split is uneven. Example: 8 × 512 + 100 = 4196 bytes with 3 macros leaves
    // 4184 after the 12-byte directory, which is 1046 words, split 349, 349, 348.
    const int words = (dataBytes - 4 * macros) / 4;
    QByteArray entries, records;
    QVector<LineKeyRecord> rows;
    int offset = 4 * macros;
    for (int m = 0; m < macros; ++m) {
        const int n = 4 * (words / macros + (m < words % macros ? 1 : 0));
        QByteArray events(n, '\0');
        for (int i = 0; i < n; ++i)
            events[i] = char((offset + i) * 7 + 1);
        const QString name = QStringLiteral("big%1").arg(m);
        WriteMacro(name, events);
        rows.append(Row(uint16_t(8 + 4 * m), "", 1, name));
        // The directory entry: offset and length, each two bytes, low byte first.
        const char entry[] = {char(offset & 0xFF), char(offset >> 8), char(n & 0xFF), char(n >> 8)};
        entries.append(entry, 4);
        records.append(events);
        offset += n;
    }
    SetRows(rows);
    QVERIFY(m_worker->WriteKeyTable());
    const QVector<Traffic> sent = emu::TrafficLog(m_node, Traffic::SendFeature).mid(1); // after the key map
    QCOMPARE(sent.size(), reports);
    // Headers are checked only when the data is split. Each report is 520 bytes, with command 3,
    // the report count, its index and a length of 512.
    for (int k = 0; k < reports && reports > 1; ++k) {
        const QByteArray &r = sent.at(k).bytes;
        QCOMPARE(r.size(), 520);
        QCOMPARE(uint8_t(r[2]), uint8_t(0x03));
        const char head[] = {0, char(reports), char(k), 0x00, 0x02}; // count, index, 512
        QCOMPARE(r.mid(3, 5).toHex(), QByteArray(head, 5).toHex());
        QCOMPARE(uint8_t(r[1]), SumFrom2(r));
    }
    // The mouse holds the directory followed by every macro's events, from a single upload.
    QCOMPARE(m_dev->MacroData(), entries + records);
    QCOMPARE(m_dev->MacroUploads(), 1);
}

void TestDeviceMouse20::refusedMacros_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("text");
    QTest::newRow("missing file") << "gone" << 179u;
    QTest::newRow("not one path component") << "../QM8/m1" << 179u;
    QTest::newRow("no name") << "" << 179u;
    QTest::newRow("truncated file") << "cut" << 179u;
    QTest::newRow("not hex") << "odd" << 179u;
    QTest::newRow("nine whole pieces") << "big" << 131u;
    QTest::newRow("image over 2048 bytes") << "huge" << 179u;
    QTest::newRow("no run mode") << "noway" << 179u;
    QTest::newRow("name longer than the image") << "short" << 179u;
    QTest::newRow("record cut short") << "tail" << 179u;
    QTest::newRow("text before the first item") << "stray" << 179u;
}

// Refused macros leave the mouse as it was: no macro data, and no key map whose buttons would
// name macros the mouse does not hold.
void TestDeviceMouse20::refusedMacros()
{
    QFETCH(QString, name);
    QFETCH(uint, text);
    Open();
    WriteMacro("m1", QByteArray(2040, '\x11'));
    WriteMacro("m2", QByteArray(2040, '\x33'));
    WriteMacro("big", QByteArray(2040, '\x22')); // with m1 and m2: over 9 x 512 bytes of data
    WriteMacro("huge", QByteArray(2044, '\x22'));
    WriteMacro("tail", QByteArray(6, '\x22'));
    // Hand-written macro files, each breaking one rule named by its data row: no RunWay field, a
    // name longer than the data, text before the first item, a file cut off mid-string, and a
    // non-hex digit.
    QVERIFY(m_dir->writeFile(QStringLiteral("Products/QM8/moidefConfig/noway.bin"),
                             "{\"noway\": {\"RunOne\": 1, \"mdfdata\": \"0x050x6e0x6f0x770x610x790x000x000x010x04\"}}"));
    QVERIFY(m_dir->writeFile(QStringLiteral("Products/QM8/moidefConfig/short.bin"),
                             "{\"short\": {\"RunWay\": 1, \"mdfdata\": \"0x090x730x68\"}}"));
    QVERIFY(m_dir->writeFile(QStringLiteral("Products/QM8/moidefConfig/stray.bin"),
                             "{\"stray\": {\"RunWay\": 1, \"mdfdata\": \"000x000x00\"}}"));
    QVERIFY(m_dir->writeFile(QStringLiteral("Products/QM8/moidefConfig/cut.bin"), "{\"cut\": {\"mdfdata\": \"0a0"));
    QVERIFY(m_dir->writeFile(QStringLiteral("Products/QM8/moidefConfig/odd.bin"), "{\"odd\": {\"mdfdata\": \"0g\"}}"));
    // The refused macro sits between two valid ones. Nothing may be sent before it is found, not
    // even the key map.
    SetRows({Row(8, "", 1, "m1"), Row(12, "", 1, name), Row(16, "", 1, "m2"), Row(20, "00010004")});
    QSignalSpy box(m_worker, &QHid_Work_Interface::MessgBox), done(m_worker, &QHid_Work_Interface::DomPopMessge);
    QSignalSpy hidden(m_worker, &QHid_Work_Interface::HideBusy);
    // The write fails, with one box carrying the row's text, no feature report at all, the busy
    // state ended once and the task code reset.
    QVERIFY(!m_worker->WriteKeyTable());
    QCOMPARE(box.count(), 1);
    QCOMPARE(box.at(0).at(0).toString(), GetLangText(text));
    QCOMPARE(done.count(), 0); // never the success texts
    QVERIFY(emu::TrafficLog(m_node, Traffic::SendFeature).isEmpty());
    QCOMPARE(hidden.count(), 1);
    QCOMPARE(m_worker->m_TaskCode.load(), uint8_t(0));
}

void TestDeviceMouse20::keyWritesThatFail()
{
    // a sleeping mouse behind its receiver fails the awake test: no key map, no success texts
    Open(false);
    // An asleep mouse behind a receiver fails the awake test.
    m_dev->SetAwake(false);
    SetRows({Row(8, "00010004")});
    QSignalSpy done(m_worker, &QHid_Work_Interface::DomPopMessge), hidden(m_worker, &QHid_Work_Interface::HideBusy);
    QVERIFY(!m_worker->WriteKeyTable());
    QCOMPARE(m_dev->KeyMapWrites(), 0);
    QCOMPARE(done.count(), 0);
    // At least one HideBusy: the busy state ends even when the awake test fails.
    QVERIFY(hidden.count() >= 1);
    // a wired mouse that is gone before the write
    m_dev->SetAwake(true);
    // Wired, so no awake test comes before the write.
    m_rec->connectionState = StateWired;
    WriteMacro("m1", QByteArray::fromHex("0a0b0c0d"));
    delete m_tab;
    SetRows({Row(8, "00010004"), Row(12, "", 1, "m1")});
    // The mouse is unplugged after the rows are set and before the write starts.
    emu::Unplug(m_node);
    const int before = hidden.count();
    QVERIFY(!m_worker->WriteKeyTable());
    // Exactly one more HideBusy for the failed write.
    QCOMPARE(hidden.count(), before + 1);
    QCOMPARE(done.count(), 0);
    QCOMPARE(m_worker->m_TaskCode.load(), uint8_t(0));
}

void TestDeviceMouse20::keysThroughManager()
{
    // command 18 runs on the manager's thread and reads the copy the page took
    Open();
    WriteMacro("m1", QByteArray::fromHex("0a0b0c0d"), 4, 1);
    SetRows({Row(8, "00010004"), Row(12, "", 1, "m1")});
    // Takes a copy of the page's rows on this thread; the manager's thread reads that copy, not
    // the live page.
    QLStyleBoraWidget::instance()->TakeKeySnapshot();
    QHid_Threads_Manage manager;
    ZR_2_0_MouseThread *worker = m_worker;
    m_worker = nullptr;
    QVERIFY(manager.AddWorker(m_rec->deviceId, worker));
    manager.SetCurrentDeviceId(m_rec->deviceId);
    // Queues command 18 for the current device.
    manager.on_MouseKeysValueCHange();
    QVERIFY(manager.WaitIdle(10000));
    QCOMPARE(m_dev->KeyAt(8).toHex(), QByteArray("00010004"));
    // m1's entry: 03, run way 4, count 1, macro index 0.
    QCOMPARE(m_dev->KeyAt(12).toHex(), QByteArray("03040100"));
    // After the single 4-byte directory entry come m1's events.
    QCOMPARE(m_dev->MacroData().mid(4).toHex(), QByteArray("0a0b0c0d"));
    manager.RemoveWorker(m_rec->deviceId);
}

QTEST_MAIN(TestDeviceMouse20)
#include "tst_device_mouse20.moc"
