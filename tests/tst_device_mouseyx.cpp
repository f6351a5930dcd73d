// The second-family mouse worker against the emulated mouse: settings read, change frames, DPI
// pieces, status notices on the second interface, bad replies and a mouse that vanishes; button
// assignments and the macro block upload with its readiness polls.
#include "app/ProductCatalogue.h"
#include "app/QXM_Process.h"
#include "device/DeviceRecord.h"
#include "device/EmptyMacroNotice.h"
#include "device/HID_API.h"
#include "device/MouseConfigRecord.h"
#include "device/QHid_Threads_Manage.h"
#include "device/ZR_YX_MouseThread.h"
#include "mouse/LineKeyRecord.h"
#include "mouse/QLStyleBoraWidget.h"
#include "mouse/QLStyleMouseTabWidget.h"
#include "tests/emu/EmuControl.h"
#include "tests/emu/EmuMouseYx.h"
#include "tests/support/HidTestSupport.h"
#include "tests/support/MouseKeyRows.h"
#include "tests/support/QueuedSignalSpy.h"
#include "tests/support/TestProgramDir.h"

#include <QSignalSpy>
#include <QtTest>

using emu::Traffic;

// Fixture for the second-family worker. Each test calls Open once, which plugs one emulated mouse
// and builds a fresh worker over its two HID records. Rows builds the page the key writers read.
// cleanup tears everything down in the reverse order.
class TestDeviceMouseYx : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void readAllParsesImageAndInfo_data();
    void readAllParsesImageAndInfo();
    void readAllWithoutRecord_data();
    void readAllWithoutRecord();
    void changeFrames_data();
    void changeFrames();
    void changeForAnotherMouseSendsNothing();
    void dpiStagesRoundTrip();
    void badStageListsRefused_data();
    void badStageListsRefused();
    void codeQueryAndCheckOnline();
    void noticesOnTheSecondInterface();
    void vanishedMouse();
    void keysWithoutKeyFrame_data();
    void keysWithoutKeyFrame();
    // Reuses the macro upload rows, so this test runs once through the receiver and once wired.
    void everyButtonAsThePageShows_data() { macroUpload_data(); }
    void everyButtonAsThePageShows();
    void keyRowWritten_data();
    void keyRowWritten();
    void macroUpload_data();
    void macroUpload();
    void readinessNeverReached_data();
    void readinessNeverReached();
    void macrosRefused_data();
    void macrosRefused();
    void mouseVanishesDuringUpload();
    void keysFromTheManagerThread();
    void emptyMacroNotice();

private:
    // The mouse page with one column of these rows, the button key selected.
    void Rows(const QVector<LineKeyRecord> &records, uchar key);
    // Writes a macro file for product QX3 with the given event bytes and the two run settings. The
    // upload test shows these settings coming back in the button's key frame.
    void WriteMacro(const QString &name, const QByteArray &bytes, int runWay, int runOne);
    // Plugs a wired or receiver mouse and wires m_worker to its command and listening records; see
    // the definition for the order it needs.
    void Open(bool wired);
    // Returns only the feature reports sent to this node since the last traffic clear, oldest
    // first.
    QVector<QByteArray> Sent() const;
    // Writes the user config file that SetParam reads. ChangeCode and Model pick which setting
    // changes, and the section named by Model holds its value. MouseName must match the record
    // name, or the change is dropped, as changeForAnotherMouseSendsNothing checks.
    void WriteParams(uint code, const QString &model, const QString &value, const QString &name = QStringLiteral("QUORIX QX3"));

    // Temporary program directory that the worker reads config, macro files and Log.txt from; made
    // in init and deleted in cleanup.
    TestProgramDir *m_dir = nullptr;
    QList<DeviceRecord *> m_records;
    std::shared_ptr<emu::MouseYx> m_dev;
    // Emulator node of the plugged mouse; traffic is filtered by it.
    uint32_t m_node = 0;
    // Command interface record: settings frames go out on it and mouseData lives on it.
    DeviceRecord *m_cmd = nullptr;
    // Second interface record that the listener reads status notices from.
    DeviceRecord *m_listen = nullptr;
    // Owned by the fixture and deleted in cleanup. Tests that hand it to a QHid_Threads_Manage set
    // it to null first, so it is not deleted twice.
    ZR_YX_MouseThread *m_worker = nullptr;
    // Page built by Rows; the key writers read its rows and m_CurrentKeyIndex.
    QLStyleMouseTabWidget *m_tab = nullptr;
};

// Row of value type 0, a plain key. sendAddress is the button index and recode the hex code
// written for it.
static LineKeyRecord KeyRow(uint16_t key, const QString &code)
{
    LineKeyRecord r;
    r.rect = QRect(0, 0, 80, 20);
    r.defaultText = QStringLiteral("Key");
    r.defaultCode = QStringLiteral("00000000");
    r.sendAddress = key;
    r.reName = QStringLiteral("Assigned");
    r.recode = code;
    r.valueType = 0;
    return r;
}

// Row of value type 1, a macro button. The macro file is looked up by reName, and recode is left
// empty.
static LineKeyRecord MacroRow(uint16_t key, const QString &name)
{
    LineKeyRecord r = KeyRow(key, QString());
    r.reName = name;
    r.valueType = 1;
    return r;
}

// Deterministic filler bytes, each byte seed + 37*i kept to its low 8 bits. For example,
// Pattern(3, 1) gives 01 26 4B, so different seeds make macros that compare unequal.
static QByteArray Pattern(int n, int seed)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b.append(char((seed + 37 * i) & 0xFF));
    return b;
}

// Sum of the bytes as unsigned values, wrapping at 65536. It predicts the checksum that the upload
// sum frame carries.
static uint16_t Sum16(const QByteArray &b)
{
    uint16_t s = 0;
    for (char c : b)
        s = uint16_t(s + uint8_t(c));
    return s;
}

static QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Builds the 64-byte feature report the worker is expected to send. Byte 0 is fixed at 3, the
// payload starts at byte 2 and must fit in 62 bytes, and the rest is zero padding.
static QByteArray Frame(const QByteArray &from2)
{
    QByteArray f(64, '\0');
    f[0] = 3;
    for (int i = 0; i < from2.size(); ++i)
        f[2 + i] = from2[i];
    // Byte 1 is the low 8 bits of the sum of bytes 2 to 63. For payload 50 00 01 47, that is 0x50
    // + 0x01 + 0x47 = 0x98.
    unsigned s = 0;
    for (int i = 2; i < 64; ++i)
        s += uint8_t(f[i]);
    f[1] = char(s);
    return f;
}

void TestDeviceMouseYx::init()
{
    // Emulator state and the product list cache are cleared before each test, so no mouse or
    // catalogue entry carries over from the one before.
    emu::Reset();
    emu::SetTimeScale(0.05);
    m_dir = new TestProgramDir;
    QVERIFY(m_dir->isValid());
    ClearProductListCache();
}

void TestDeviceMouseYx::cleanup()
{
    // Checked first, so a model error raised during the test fails that test rather than a later
    // one.
    QVERIFY(HidNoModelErrors());
    if (m_worker) {
        // The listener thread must stop before the worker is deleted. The wait is bounded at 2 s
        // so a stuck thread cannot hang the run.
        m_worker->StopListening();
        m_worker->wait(2000);
    }
    delete m_worker;
    m_worker = nullptr;
    delete m_tab;
    m_tab = nullptr;
    HidCloseAll(m_records);
    // The emulator is reset after the HID records are closed, and only then is the fixture's
    // device pointer dropped.
    emu::Reset();
    m_dev.reset();
    delete m_dir;
    m_dir = nullptr;
}

void TestDeviceMouseYx::Open(bool wired)
{
    // Wired mice expose record kinds 6 and 8, and receivers 7 and 9; the command record comes
    // first and the listening record second.
    m_dev = std::static_pointer_cast<emu::MouseYx>(
        emu::MakeDevice(wired ? emu::Model::SecondFamilyWired : emu::Model::SecondFamilyReceiver));
    m_node = emu::Plug(m_dev);
    QList<DeviceRecord *> found;
    HID_API::OpenDevices(found);
    m_records += found;
    m_cmd = HidRecordOfKind(found, m_node, wired ? 6 : 7);
    m_listen = HidRecordOfKind(found, m_node, wired ? 8 : 9);
    QVERIFY(m_cmd && m_listen);
    // Both interfaces must share one device id, because the manager keys a single worker by it.
    QCOMPARE(m_cmd->deviceId, m_listen->deviceId); // one device id: one worker for both
    m_cmd->name = m_listen->name = QStringLiteral("QUORIX QX3");
    // as the device list page's code read leaves them
    m_cmd->connectionState = m_listen->connectionState = wired ? StateWired : StateWirelessAwake;
    // The worker gets the command record for frames and the listening record for notices. Its
    // m_DeviceId is set by hand because nothing here registers it with a manager.
    m_worker = new ZR_YX_MouseThread;
    m_worker->SetCommandDevice(m_cmd);
    m_worker->SetDevice(m_listen);
    m_worker->m_DeviceId = m_cmd->deviceId;
    // Cleared last, so Sent() sees only what the test itself triggers.
    emu::ClearTraffic();
}

QVector<QByteArray> TestDeviceMouseYx::Sent() const
{
    QVector<QByteArray> out;
    for (const Traffic &t : emu::TrafficLog(m_node, Traffic::SendFeature))
        out.append(t.bytes);
    return out;
}

void TestDeviceMouseYx::WriteParams(uint code, const QString &model, const QString &value, const QString &name)
{
    const QString text = QStringLiteral("[Zr_Mouse]\nMouseName=%1\n[ChangeParam]\nChangeCode=%2\nModel=%3\n[%3]\nvalue=%4\n"
                                        "[MotionSync]\nvalue=true\n[modified]\nvalue=false\n[Ripple]\nvalue=true\n")
                             .arg(name).arg(code).arg(model, value);
    QVERIFY(m_dir->writeFile(QStringLiteral("Products/QX3/UserConfig/MouseParamConfig.ini"), text.toUtf8()));
}

void TestDeviceMouseYx::readAllParsesImageAndInfo_data()
{
    QTest::addColumn<bool>("wired");
    QTest::addColumn<int>("rateDigit");
    // rateDigit is the reportRate the record must show for that connection, with the emulator's
    // default image.
    QTest::newRow("wired: high digit") << true << 1;
    QTest::newRow("receiver: low digit") << false << 2;
}

void TestDeviceMouseYx::readAllParsesImageAndInfo()
{
    QFETCH(bool, wired);
    QFETCH(int, rateDigit);
    Open(wired);
    QByteArray image = m_dev->Image();
    // Byte 2 keeps the current stage in its high nibble and the stage count in its low nibble:
    // 0x35 is stage 3 of 5.
    image[1] = 0x12;
    image[2] = 0x35;         // stage 3 of 5
    // The sleep byte holds twice the value: 0x3C is 60, read back as 30.
    image[8] = 0x3C;         // sleep 30
    // With 0x13 in byte 19 and 0 in byte 20, the fifth stage reads back as 1000.
    image[19] = char(0x13);  // fifth stage 1000
    image[20] = 0;
    image[55] = char(0xAB);  // a byte no setting names survives
    m_dev->SetImage(image);
    m_worker->SynchronizingDeviceData();
    const std::shared_ptr<MouseConfigRecord> r = m_cmd->mouseData;
    QVERIFY(r);
    // A full read takes eight exchanges. Only the first and last frames are pinned here.
    QCOMPARE(Sent().size(), 8);
    QCOMPARE(Sent().at(0), Frame(Hex("5000024f80")));
    QCOMPARE(Sent().at(7), Frame(Hex("50000f4f45")));
    QCOMPARE(r->currentStage, uint8_t(3));
    QCOMPARE(r->stageCount, uint8_t(5));
    QCOMPARE(r->dpiValues, QVector<uint32_t>({400, 800, 1600, 3200, 1000}));
    // currentDpi is the entry of the current stage, counting from 1: stage 3 of {400, 800, 1600,
    // ...} gives 1600.
    QCOMPARE(r->currentDpi, 1600u);
    QCOMPARE(r->sleep, 30u);
    QCOMPARE(r->reportRate, uint16_t(rateDigit));
    QCOMPARE(r->sensorCode, uint8_t(0xD7));
    QCOMPARE(r->liftOff, uint16_t(1));
    QCOMPARE(r->debounce, uint16_t(6));
    QCOMPARE(r->motionSync, uint16_t(1));
    QCOMPARE(r->angleSnapping, uint16_t(1));
    QCOMPARE(r->rippleControl, uint16_t(0));
    QCOMPARE(r->modeBits, uint16_t(1));
    QCOMPARE(r->lightEffect, uint16_t(0xFFFF));
    QCOMPARE(r->secondFamily, uint8_t(1));
    QCOMPARE(r->batteryLevel, uint8_t(77));
    QCOMPARE(r->maxReportRate, 8000u);
    QCOMPARE(r->maxDpi, 26000u);
    QCOMPARE(r->image, image); // the image read back is the mouse's, byte for byte
}

void TestDeviceMouseYx::readAllWithoutRecord_data()
{
    QTest::addColumn<int>("fault");
    QTest::newRow("receiver asleep") << 0;
    // Fault 0 marks the receiver asleep, 1 and 2 corrupt the reply's tag or sum, and 3 makes every
    // feature report fail.
    QTest::newRow("reply with a wrong tag: read all the same") << 1;
    QTest::newRow("reply with a wrong sum: read all the same") << 2;
    QTest::newRow("feature reports fail") << 3;
}

void TestDeviceMouseYx::readAllWithoutRecord()
{
    QFETCH(int, fault);
    Open(false);
    // Starts with a record in place, so the test can show that a failed read removes it.
    m_cmd->mouseData = std::make_shared<MouseConfigRecord>();
    if (fault == 0)
        m_cmd->connectionState = StateWirelessAsleep;
    if (fault == 1)
        m_dev->SetBadReplyTag(true);
    if (fault == 2)
        m_dev->SetBadReplySum(true);
    if (fault == 3) {
        emu::Knobs k;
        k.failFeatures = true;
        m_dev->setKnobs(k);
    }
    m_worker->SynchronizingDeviceData();
    if (fault == 1 || fault == 2) { // the reply bytes are used, not their tag or sum
        QVERIFY(m_cmd->mouseData);
        QCOMPARE(m_cmd->mouseData->image, m_dev->Image());
        return;
    }
    QVERIFY(!m_cmd->mouseData); // no record of zeros
    // When the mouse is asleep, the read is refused before any frame goes out.
    if (fault == 0)
        QVERIFY(Sent().isEmpty());
    else
        QVERIFY(Sent().size() <= 1); // stops at the first bad exchange
}

void TestDeviceMouseYx::changeFrames_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("imageByte");
    QTest::addColumn<int>("imageValue");
    // Each row gives the setting code and section, the value, the frame expected, and the image
    // byte the change must land in. For example, sleep 45 is stored as 0x5A (90) in byte 8.
    QTest::newRow("1 sleep") << 1u << "Seep" << "45" << Hex("5001313508" "5a") << 8 << 0x5A;
    QTest::newRow("2 rate 4000 at 8000") << 2u << "Ror" << "4000" << Hex("5001313501" "55") << 1 << 0x55;
    QTest::newRow("2 rate 300") << 2u << "Ror" << "300" << Hex("5001313501" "00") << 1 << 0x00;
    // the bytes the change does not concern are the mouse's own (lift-off 1, debounce 6, flags 0x61)
    QTest::newRow("5 debounce") << 5u << "Shake" << "9" << Hex("5003323503" "010961") << 4 << 9;
    QTest::newRow("7 lift-off") << 7u << "Lod" << "2" << Hex("5003323503" "020661") << 3 << 2;
    QTest::newRow("3 flags") << 3u << "MotionSync" << "1" << Hex("5003323503" "010670") << 5 << 0x70;
}

void TestDeviceMouseYx::changeFrames()
{
    QFETCH(uint, code);
    QFETCH(QString, model);
    QFETCH(QString, value);
    QFETCH(QByteArray, frame);
    QFETCH(int, imageByte);
    QFETCH(int, imageValue);
    Open(true);
    // SetParam builds its frame from the image the read leaves, so the read must come first.
    m_worker->SynchronizingDeviceData();
    QVERIFY(m_cmd->mouseData);
    WriteParams(code, model, value);
    emu::ClearTraffic();
    m_worker->SetParam(uchar(code), 0, 0, 0, 0, 0, 0);
    // A change sends exactly one frame.
    QCOMPARE(Sent().size(), 1);
    QCOMPARE(Sent().at(0), Frame(frame));
    // Both the mouse's image and the record's copy must take the new byte, so a later frame built
    // from the record carries it.
    QCOMPARE(uint8_t(m_dev->Image().at(imageByte)), uint8_t(imageValue));
    QCOMPARE(uint8_t(m_cmd->mouseData->image.at(imageByte)), uint8_t(imageValue));
}

// Three changes that must be dropped without sending: a config naming another mouse, a sleep value
// too big for its byte, and a debounce change with no image to take the other bytes from.
void TestDeviceMouseYx::changeForAnotherMouseSendsNothing()
{
    Open(true);
    m_worker->SynchronizingDeviceData();
    WriteParams(1, QStringLiteral("Seep"), QStringLiteral("20"), QStringLiteral("QUORIX QM8"));
    emu::ClearTraffic();
    m_worker->SetParam(1, 0, 0, 0, 0, 0, 0);
    QVERIFY(Sent().isEmpty());
    WriteParams(1, QStringLiteral("Seep"), QStringLiteral("200"));
    m_worker->SetParam(1, 0, 0, 0, 0, 0, 0); // 400 does not fit the sleep byte
    QVERIFY(Sent().isEmpty());
    m_cmd->mouseData.reset();
    WriteParams(5, QStringLiteral("Shake"), QStringLiteral("3"));
    m_worker->SetParam(5, 0, 0, 0, 0, 0, 0); // no image: the other two bytes are unknown
    QVERIFY(Sent().isEmpty());
}

void TestDeviceMouseYx::dpiStagesRoundTrip()
{
    Open(false);
    m_worker->SynchronizingDeviceData();
    std::shared_ptr<MouseConfigRecord> r = m_cmd->mouseData;
    QVERIFY(r);
    // Six stages with values from 50 to 26000, current stage 4. These are the bounds that
    // badStageListsRefused does not cross.
    r->dpiValues = {100, 1200, 2400, 26000, 50, 5000};
    r->currentStage = 4;
    emu::ClearTraffic();
    m_worker->WriteDpiTable();
    const QVector<QByteArray> sent = Sent();
    QCOMPARE(sent.size(), 7); // the receiver is asked whether the mouse is awake first
    // The receiver's wake query.
    QCOMPARE(sent.at(0), Frame(Hex("50000147")));
    QCOMPARE(sent.at(1).mid(2, 5), Hex("500a903600"));
    QCOMPARE(sent.at(6).mid(2, 5), Hex("5006953732"));
    QCOMPARE(m_dev->Image(), r->image);
    // 0x46 is stage 4 of 6, in the same nibble layout the read parses.
    QCOMPARE(uint8_t(m_dev->Image().at(2)), uint8_t(0x46));
    // Reading back closes the loop: the written table decodes to the same values, and stage 4
    // gives 26000.
    m_worker->SynchronizingDeviceData();
    QCOMPARE(m_cmd->mouseData->dpiValues, QVector<uint32_t>({100, 1200, 2400, 26000, 50, 5000}));
    QCOMPARE(m_cmd->mouseData->currentDpi, 26000u);
}

void TestDeviceMouseYx::badStageListsRefused_data()
{
    QTest::addColumn<QVector<uint32_t>>("dpis");
    QTest::addColumn<int>("stage");
    // Lists the write must refuse: no stages, 16 or 23 stages, a value of 20 below the step, a
    // current stage past the list, and stage 0.
    QTest::newRow("no stages") << QVector<uint32_t>() << 1;
    QTest::newRow("16 stages") << QVector<uint32_t>(16, 800) << 1;
    QTest::newRow("23 stages past the image") << QVector<uint32_t>(23, 800) << 1;
    QTest::newRow("below the step") << QVector<uint32_t>({800, 20}) << 1;
    QTest::newRow("stage past the list") << QVector<uint32_t>({800, 1600}) << 3;
    QTest::newRow("stage 0") << QVector<uint32_t>({800}) << 0;
}

void TestDeviceMouseYx::badStageListsRefused()
{
    QFETCH(QVector<uint32_t>, dpis);
    QFETCH(int, stage);
    Open(true);
    m_worker->SynchronizingDeviceData();
    const QByteArray before = m_dev->Image();
    m_cmd->mouseData->dpiValues = dpis;
    m_cmd->mouseData->currentStage = uint8_t(stage);
    emu::ClearTraffic();
    m_worker->WriteDpiTable();
    // Refused before any frame goes out, so the mouse's image and the record's 56-byte image are
    // both left as they were.
    QVERIFY(Sent().isEmpty());
    QCOMPARE(m_dev->Image(), before);
    QCOMPARE(m_cmd->mouseData->image.size(), 56);
}

void TestDeviceMouseYx::codeQueryAndCheckOnline()
{
    Open(false);
    // The code is read with the wake query and returned in lower case.
    QCOMPARE(m_worker->ReadDeviceCode(), QStringLiteral("3a7c03010001"));
    QCOMPARE(Sent().at(0), Frame(Hex("50000147")));
    QCOMPARE(m_cmd->CodeText(), QStringLiteral("3a7c03010001")); // stored though the catalogue is upper case
    QCOMPARE(m_listen->CodeText(), QStringLiteral("3a7c03010001"));
    QVERIFY(m_worker->CheckOnline());
    m_dev->SetAwake(false);
    // CheckOnline asks the mouse afresh; it does not reuse the earlier answer.
    QVERIFY(!m_worker->CheckOnline()); // an asleep mouse is not reported online
    emu::ClearTraffic();
    // While the mouse is asleep, defaults are not applied. A code read gives twelve zeros and
    // marks both records asleep.
    m_worker->ApplyDefaults();
    QCOMPARE(m_dev->DefaultRestores(), 0);
    QVERIFY(!m_worker->IsDeviceOnline());
    QCOMPARE(m_worker->ReadDeviceCode(), QStringLiteral("000000000000"));
    QCOMPARE(m_cmd->connectionState.load(), uint8_t(StateWirelessAsleep));
    QCOMPARE(m_listen->connectionState.load(), uint8_t(StateWirelessAsleep));
    // Even with the mouse asleep, a reset request still reaches it once.
    m_worker->ResetDevice();
    QCOMPARE(m_dev->FactoryResets(), 1);
}

void TestDeviceMouseYx::noticesOnTheSecondInterface()
{
    Open(false);
    QHid_Threads_Manage manager;
    ZR_YX_MouseThread *worker = m_worker;
    m_worker = nullptr; // the manager owns it now
    // Ownership passes to the manager, which starts the listener. It is removed at the end, and
    // the manager's destructor does not get to it first.
    QVERIFY(manager.AddWorker(m_cmd->deviceId, worker)); // starts the listener
    QSignalSpy events(&manager, &QHid_Threads_Manage::UpdataHidDevice);
    // Sent by the listener thread.
    QueuedSignalSpy levels(worker, QOverload<uint, uchar>::of(&QHid_Work_Interface::Mouse_Dpi_Chenge));
    // InjectNotice takes a kind and a value. Kind 2 with value 0 reports the mouse asleep, and
    // UpdataHidDevice carries the kind in argument 1.
    m_dev->InjectNotice(2, 0);
    QTRY_COMPARE(events.count(), 1);
    QCOMPARE(events.at(0).at(1).value<uchar>(), uchar(2));
    QCOMPARE(m_cmd->connectionState.load(), uint8_t(StateWirelessAsleep));
    QCOMPARE(m_listen->connectionState.load(), uint8_t(StateWirelessAsleep));
    m_dev->InjectNotice(2, 1); // awake without a code: the code is read on the command interface
    QTRY_COMPARE(events.count(), 2);
    QCOMPARE(m_cmd->connectionState.load(), uint8_t(StateWirelessAwake));
    QCOMPARE(m_listen->connectionState.load(), uint8_t(StateWirelessAwake));
    QCOMPARE(m_cmd->CodeText(), QStringLiteral("3a7c03010001"));
    // A kind the worker does not act on itself is still passed on to the manager.
    m_dev->InjectNotice(5, 42);
    QTRY_COMPARE(events.count(), 3);
    QCOMPARE(events.at(2).at(1).value<uchar>(), uchar(5));
    // Kind 3 is a DPI stage change. Its value reaches Mouse_Dpi_Chenge as argument 1, and no
    // device event is sent for it.
    m_dev->InjectNotice(3, 2);
    QTRY_COMPARE(levels.count(), 1);
    QCOMPARE(levels.at(0).at(1).value<uchar>(), uchar(2));
    QElapsedTimer stop;
    stop.start();
    manager.RemoveWorker(m_cmd->deviceId);
    // Removal must stop the listener promptly and not wait out a long read timeout.
    QVERIFY(stop.elapsed() < 1500);
}

void TestDeviceMouseYx::vanishedMouse()
{
    Open(true);
    m_worker->SynchronizingDeviceData();
    QVERIFY(m_cmd->mouseData);
    m_worker->StartListening();
    QTest::qWait(30);
    // The mouse is pulled while the listener is reading from it.
    emu::Unplug(m_node);
    QTRY_VERIFY(!m_worker->isRunning()); // the listener ends instead of spinning on errors
    // After the loss, every operation must return quickly without hanging. The timed read also
    // drops mouseData, so no stale settings are kept.
    WriteParams(1, QStringLiteral("Seep"), QStringLiteral("20"));
    m_worker->SetParam(1, 0, 0, 0, 0, 0, 0);
    m_worker->WriteDpiTable();
    QElapsedTimer t;
    t.start();
    m_worker->SynchronizingDeviceData();
    QVERIFY(t.elapsed() < 2000);
    QVERIFY(!m_cmd->mouseData);
    // a worker whose command interface never came
    ZR_YX_MouseThread lone;
    lone.SetDevice(m_listen);
    QVERIFY(!lone.CheckOnline());
    QVERIFY(lone.ReadDeviceCode().isEmpty());
    lone.SynchronizingDeviceData();
    lone.WriteDpiTable();
    const uchar wake[4] = {3, 0xFA, 2, 1};
    QVERIFY(lone.HandleNotice(wake, 4));
}

void TestDeviceMouseYx::Rows(const QVector<LineKeyRecord> &records, uchar key)
{
    // The page is kept in m_tab, so the test can change the selected key later and cleanup can
    // delete it.
    m_tab = ShowKeyRows(QStringLiteral("QX3.png"), records, key);
}

void TestDeviceMouseYx::WriteMacro(const QString &name, const QByteArray &bytes, int runWay, int runOne)
{
    QVERIFY(WriteMacroFile(*m_dir, QStringLiteral("QX3"), name, bytes, runWay, runOne));
}

void TestDeviceMouseYx::keysWithoutKeyFrame_data()
{
    QTest::addColumn<int>("situation");
    QTest::addColumn<int>("busy");
    // busy is how many ShowBusy and HideBusy pairs to expect. Only the case where rows exist but
    // none matches the button shows the busy indicator.
    QTest::newRow("asleep behind the receiver") << 1 << 0;
    QTest::newRow("no rows") << 2 << 0;
    QTest::newRow("no row for the button") << 3 << 1;
    QTest::newRow("no command interface") << 4 << 0;
}

void TestDeviceMouseYx::keysWithoutKeyFrame()
{
    QFETCH(int, situation);
    QFETCH(int, busy);
    Open(false);
    WriteMacro(QStringLiteral("m1"), Pattern(12, 1), 1, 1);
    // Button 7 has no row in the list below, which gives situation 3.
    const uchar key = situation == 3 ? 7 : 1;
    if (situation == 2)
        Rows({}, key);
    else
        Rows({KeyRow(1, QStringLiteral("02001000")), MacroRow(2, QStringLiteral("m1"))}, key);
    if (situation == 1)
        m_dev->SetAwake(false);
    if (situation == 4)
        m_worker->SetCommandDevice(nullptr);
    QSignalSpy shown(m_worker, &QHid_Work_Interface::ShowBusy);
    QSignalSpy hidden(m_worker, &QHid_Work_Interface::HideBusy);
    // Set beforehand to check that every way out of WriteKeys clears the task code.
    m_worker->m_TaskCode = 18;
    m_worker->WriteKeys();
    QVector<QByteArray> want;
    // Only the wake query goes out, and only when there is a command interface to send it on.
    if (situation != 4)
        want << Frame(Hex("50000147"));
    QCOMPARE(Sent(), want);
    QCOMPARE(m_dev->DefaultRestores(), 0);
    QVERIFY(m_dev->KeyAssignments().isEmpty());
    QCOMPARE(m_dev->Uploads(), 0);
    QCOMPARE(shown.count(), busy);
    QCOMPARE(hidden.count(), busy);
    QCOMPARE(int(m_worker->m_TaskCode), 0);
}

// Every button back (key 0xFF): each written with the code the page shows, not the mouse's table.
void TestDeviceMouseYx::everyButtonAsThePageShows()
{
    QFETCH(bool, wired);
    Open(wired);
    // Keys 0 and 7 share a code, so each button must get its row's code and not the first code
    // seen.
    Rows({KeyRow(0, QStringLiteral("01010000")), KeyRow(5, QStringLiteral("05000000")), KeyRow(7, QStringLiteral("01010000"))}, 0xFF);
    m_worker->WriteKeys();
    QCOMPARE(m_dev->DefaultRestores(), 0);
    QCOMPARE(m_dev->KeyAssignments(), (QMap<uint8_t, QByteArray>{{0, Hex("01010000")}, {5, Hex("05000000")}, {7, Hex("01010000")}}));
}

void TestDeviceMouseYx::keyRowWritten_data()
{
    QTest::addColumn<bool>("wired");
    QTest::addColumn<int>("busyPolls");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QByteArray>("sent"); // empty: no key frame
    // busyPolls is how many busy replies the mouse gives before it is ready. An empty sent column
    // means the code is refused.
    QTest::newRow("wired, ready at once") << true << 0 << "02001000" << Hex("5004203003" "02001000");
    // A leading 0x is dropped and the hex digits are taken as bytes.
    QTest::newRow("receiver, busy for 3 reads") << false << 3 << "0x0A0B0C0D" << Hex("5004203003" "0a0b0c0d");
    // A short code is padded with zeros at the front to four bytes: 1E becomes 00 00 00 1E.
    QTest::newRow("short code is right-aligned") << true << 1 << "1E" << Hex("5004203003" "0000001e");
    QTest::newRow("code of five bytes not sent") << true << 1 << "0102030405" << QByteArray();
    QTest::newRow("code that is not hex not sent") << false << 1 << "02zz1000" << QByteArray();
}

void TestDeviceMouseYx::keyRowWritten()
{
    QFETCH(bool, wired);
    QFETCH(int, busyPolls);
    QFETCH(QString, code);
    QFETCH(QByteArray, sent);
    Open(wired);
    m_dev->SetBusyPolls(busyPolls);
    // the button's first row with key index 3 has a type the writers skip
    LineKeyRecord skipped = KeyRow(3, QStringLiteral("11111111"));
    skipped.valueType = 2;
    // Button 3 is selected. The key-3 row of type 2 comes first and must be passed over, so the
    // code written comes from the later key-3 row.
    Rows({MacroRow(1, QStringLiteral("m1")), skipped, KeyRow(3, code)}, 3);
    WriteMacro(QStringLiteral("m1"), Pattern(12, 1), 1, 1);
    QSignalSpy hidden(m_worker, &QHid_Work_Interface::HideBusy);
    m_worker->WriteKeys();
    QVector<QByteArray> frames = Sent();
    if (!wired)
        QCOMPARE(frames.takeFirst(), Frame(Hex("50000147")));
    QCOMPARE(hidden.count(), 1);
    QCOMPARE(m_dev->Uploads(), 0); // a key row uploads no macro
    if (sent.isEmpty()) {
        QVERIFY(frames.isEmpty());
        QVERIFY(m_dir->readFile(QStringLiteral("Log.txt")).contains("key 3 not written"));
        return;
    }
    QCOMPARE(frames, QVector<QByteArray>({Frame(sent)}));
    QCOMPARE(m_dev->KeyAssignments().keys(), QList<uint8_t>({3}));
    // The mouse stores the four code bytes, which are everything after the five-byte header of the
    // expected frame.
    QCOMPARE(m_dev->KeyAssignments().value(3), sent.mid(5));
    // polled until ready (every busy read and the ready one), nothing after
    const QVector<Traffic> log = emu::TrafficLog(m_node);
    int readsAfterKey = 0;
    // Counts the GetFeature reads at the end of the log, after the key frame. There must be one
    // per busy reply plus the final ready one, and no further frame after them.
    while (readsAfterKey < log.size() && log.at(log.size() - 1 - readsAfterKey).op == Traffic::GetFeature)
        ++readsAfterKey;
    QCOMPARE(readsAfterKey, busyPolls + 1);
}

void TestDeviceMouseYx::macroUpload_data()
{
    QTest::addColumn<bool>("wired");
    QTest::newRow("through the receiver") << false;
    QTest::newRow("wired") << true;
}

void TestDeviceMouseYx::macroUpload()
{
    QFETCH(bool, wired);
    Open(wired);
    // two macros of 28 bytes: a table of 2 x 4 bytes and 56 bytes of records, 64 in all
    const QByteArray m1 = Pattern(28, 3), m2 = Pattern(28, 200);
    // The last two arguments end up as bytes 2 and 3 of the button's key frame. For example, m1
    // with 2 and 5 as the second macro gives 03 02 05 01.
    WriteMacro(QStringLiteral("m1"), m1, 2, 5);
    WriteMacro(QStringLiteral("m2"), m2, 4, 1);
    WriteMacro(QStringLiteral("m0"), QByteArray(), 1, 1); // no events: nothing of it is sent
    Rows({MacroRow(1, QStringLiteral("m2")), KeyRow(2, QStringLiteral("02001000")), MacroRow(4, QStringLiteral("m1")),
          MacroRow(5, QStringLiteral("m2")), MacroRow(6, QStringLiteral("m0"))},
         4);
    // The table has one little-endian 16-bit offset and length per macro: 08 00 1C 00 is offset 8,
    // length 28, and 24 00 1C 00 is offset 36 (8 + 28). The list follows row order, so m2, named
    // first, comes before m1, and m0 has no events and gets no entry.
    const QByteArray data = Hex("08001c00" "24001c00") + m2 + m1;
    QCOMPARE(data.size(), 64);
    const uint16_t q = Sum16(data);
    QSignalSpy hidden(m_worker, &QHid_Work_Interface::HideBusy), box(m_worker, &QHid_Work_Interface::MessgBox);
    m_worker->m_TaskCode = 18;
    m_worker->WriteKeys();

    // This byte after the first three of each upload frame is 00 wired and 01 through the
    // receiver.
    const QByteArray w = wired ? Hex("00") : Hex("01");
    QVector<QByteArray> want;
    if (!wired)
        want << Frame(Hex("50000147")) << Frame(Hex("653a000144000944"));
    want << Frame(Hex("653a01") + w + Hex("570106570340000000"));
    if (!wired)
        want << Frame(Hex("653a020152020252"));
    want << Frame(Hex("653a03") + w + Hex("55030955000000000010"));
    // The 64 data bytes go out in chunks of 25, 25 and 14; 0x19 and 0x0E give the lengths.
    want << Frame(Hex("653a00") + w + Hex("500419") + data.mid(0, 25));
    want << Frame(Hex("653a00") + w + Hex("500419") + data.mid(25, 25));
    want << Frame(Hex("653a00") + w + Hex("50040e") + data.mid(50, 14));
    // The checksum is Sum16 of the data, low byte first.
    want << Frame(Hex("653a60") + w + Hex("51600351") + QByteArray(1, char(q & 0xFF)) + QByteArray(1, char(q >> 8)));
    want << Frame(Hex("653a70") + w + Hex("5e70015e"));
    // every macro row, in row order: M is the index of its name in the uploaded list
    want << Frame(Hex("5004203001" "03040100")) << Frame(Hex("5004203004" "03020501")) << Frame(Hex("5004203005" "03040100"))
         << Frame(Hex("5004203006" "00000000")); // the empty macro's button: its own function
    QCOMPARE(Sent(), want);
    if (!wired) { // the fixed sums come out of the rule
        QCOMPARE(uint8_t(Sent().at(1).at(1)), uint8_t(0x31));
        QCOMPARE(uint8_t(Sent().at(3).at(1)), uint8_t(0x4A));
    }
    QCOMPARE(m_dev->Uploads(), 1);
    QCOMPARE(m_dev->MacroData(), data);
    QCOMPARE(m_dev->KeyAssignments().keys(), QList<uint8_t>({1, 4, 5, 6}));
    QCOMPARE(m_dev->ReadinessPolls(), 7); // one busy read after U, sum, end and each macro key
    QCOMPARE(hidden.count(), 1);
    QCOMPARE(int(m_worker->m_TaskCode), 0);
    // Each write names the empty macro only while that configuration's notice has not already
    // named it. So three writes with m0 present show its message once.
    for (const uchar key : {2, 6}) // a key button, then the empty macro's: said once over three writes
        m_tab->m_CurrentKeyIndex = key, m_worker->WriteKeys();
    QCoreApplication::processEvents(); // the messages are posted
    QVERIFY(box.count() == 1 && box.at(0).at(0).toString() == GetLangText(1183).arg("m0")); // the empty macro named
    // a choice refused (m0 unreadable) writes nothing and leaves the notice as it was: not named again
    const QString m0 = m_dir->filePath(QStringLiteral("Products/QX3/moidefConfig/m0.bin"));
    QVERIFY(QFile::rename(m0, m0 + "~"));
    // With m0's file gone, the write for all buttons is refused with message 179. The later write,
    // with the file back, does not name m0 again.
    m_tab->m_CurrentKeyIndex = 0xFF, m_worker->WriteKeys();
    QVERIFY(QFile::rename(m0 + "~", m0));
    m_worker->WriteKeys();
    QCoreApplication::processEvents();
    QVERIFY(box.count() == 2 && box.at(1).at(0).toString() == GetLangText(179));
}

void TestDeviceMouseYx::readinessNeverReached_data()
{
    QTest::addColumn<int>("spell"); // the busy spell that never ends
    QTest::addColumn<QString>("logged");
    // spell selects the wait that never ends: 0 after the upload start, 1 after the sum, 2 after
    // the end, 3 after the first macro key. logged is the line expected in Log.txt.
    QTest::newRow("after the upload start") << 0 << "not ready after the upload start";
    QTest::newRow("after the sum") << 1 << "not ready after the upload sum";
    QTest::newRow("after the end") << 2 << "not ready after the upload end";
    QTest::newRow("after the first macro key") << 3 << "not ready after macro key 1";
}

void TestDeviceMouseYx::readinessNeverReached()
{
    QFETCH(int, spell);
    QFETCH(QString, logged);
    Open(false);
    WriteMacro(QStringLiteral("m1"), Pattern(32, 9), 1, 1);
    // Both buttons use m1, so there are five readiness waits in all: start, sum, end and two macro
    // keys.
    Rows({MacroRow(1, QStringLiteral("m1")), MacroRow(2, QStringLiteral("m1"))}, 1);
    m_dev->SetNeverReadyFrom(spell);
    QSignalSpy hidden(m_worker, &QHid_Work_Interface::HideBusy);
    m_worker->m_TaskCode = 18;
    m_worker->WriteKeys();
    // the upload goes on to its last frame after each wait in vain; the busy mouse takes nothing
    QCOMPARE(Sent().last().mid(2, 5), Hex("5004203002"));
    // earlier spells took one busy read each; the stuck one eleven per wait from then on
    QCOMPARE(m_dev->ReadinessPolls(), spell + 11 * (5 - spell));
    // The mouse counts an upload only once its end frame is taken, which happens only when the
    // stuck spell begins at the end or later.
    QCOMPARE(m_dev->Uploads(), spell >= 2 ? 1 : 0);
    QCOMPARE(m_dev->KeyAssignments().size(), spell == 3 ? 1 : 0);
    QVERIFY(m_dir->readFile(QStringLiteral("Log.txt")).contains(logged.toUtf8()));
    QCOMPARE(hidden.count(), 1);
    QCOMPARE(int(m_worker->m_TaskCode), 0);
}

void TestDeviceMouseYx::macrosRefused_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<uint>("text");
    // Each fault must leave the mouse untouched and show one message whose text code is given in
    // the second column.
    QTest::newRow("missing macro file") << 0 << 179u;
    QTest::newRow("malformed macro file") << 1 << 179u;
    QTest::newRow("one of two macros missing") << 2 << 179u;
    QTest::newRow("macros past 64 KiB together") << 3 << 131u;
    QTest::newRow("a key index the mouse does not have") << 4 << 1297u;
}

void TestDeviceMouseYx::macrosRefused()
{
    QFETCH(int, fault);
    QFETCH(uint, text);
    Open(false);
    QVector<LineKeyRecord> rows = {MacroRow(1, QStringLiteral("m1")), MacroRow(2, QStringLiteral("m2"))};
    if (fault == 1)
        QVERIFY(m_dir->writeFile(QStringLiteral("Products/QX3/moidefConfig/m1.bin"), "{\"m1\": {\"mdfdata\": \"0a0"));
    if (fault == 2 || fault == 4)
        WriteMacro(QStringLiteral("m1"), Pattern(20, 1), 1, 1);
    // 33 macros of 2040 bytes make 67320 bytes, over 65536, while each file on its own is
    // accepted.
    if (fault == 3) { // each fits a macro file; together they pass the 16-bit lengths
        for (int i = 1; i <= 33; ++i) {
            WriteMacro(QStringLiteral("m%1").arg(i), Pattern(2040, i), 1, 1);
            if (i > 2)
                rows << MacroRow(uint16_t(i), QStringLiteral("m%1").arg(i));
        }
    }
    if (fault == 4) { // both macros there; a button of another mouse beside them
        WriteMacro(QStringLiteral("m2"), Pattern(20, 2), 1, 1);
        rows << KeyRow(9, QStringLiteral("01010000"));
    }
    Rows(rows, 2);
    QSignalSpy boxes(m_worker, &QHid_Work_Interface::MessgBox);
    QSignalSpy hidden(m_worker, &QHid_Work_Interface::HideBusy);
    m_worker->WriteKeys();
    // The wake query is the only frame sent, so every check runs before anything is uploaded.
    QCOMPARE(Sent(), QVector<QByteArray>({Frame(Hex("50000147"))})); // nothing but the wake query
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.at(0).at(0).toString(), GetLangText(text));
    QCOMPARE(hidden.count(), 1);
}

void TestDeviceMouseYx::mouseVanishesDuringUpload()
{
    Open(true);
    // 80 event bytes plus the 4-byte table make 84 bytes, sent as four data frames: 25, 25, 25 and
    // 9.
    WriteMacro(QStringLiteral("m1"), Pattern(80, 4), 1, 1);
    Rows({MacroRow(1, QStringLiteral("m1"))}, 1);
    m_dev->SetVanishAfterFrames(4); // W, U and two of the four data frames
    QSignalSpy hidden(m_worker, &QHid_Work_Interface::HideBusy);
    m_worker->WriteKeys();
    const QVector<Traffic> sends = emu::TrafficLog(m_node, Traffic::SendFeature);
    // The send that fails reports -1, and nothing is sent after it: no sum, end or key frame.
    QCOMPARE(sends.size(), 5); // the failed third data frame ends it
    QCOMPARE(sends.last().result, -1);
    QCOMPARE(m_dev->Uploads(), 0);
    QVERIFY(m_dev->KeyAssignments().isEmpty());
    QVERIFY(m_dir->readFile(QStringLiteral("Log.txt")).contains("second-family frame not sent"));
    QCOMPARE(hidden.count(), 1);
}

void TestDeviceMouseYx::keysFromTheManagerThread()
{
    Open(false);
    // The key write is started by the manager and runs on a thread of its own, so the results are
    // awaited with QTRY.
    QHid_Threads_Manage manager;
    ZR_YX_MouseThread *worker = m_worker;
    m_worker = nullptr; // the manager owns it now
    QVERIFY(manager.AddWorker(m_cmd->deviceId, worker));
    manager.SetCurrentDeviceId(m_cmd->deviceId);
    WriteMacro(QStringLiteral("m1"), Pattern(40, 5), 3, 0);
    Rows({KeyRow(2, QStringLiteral("02001000")), MacroRow(6, QStringLiteral("m1"))}, 6);
    // the page's change takes the copy the worker thread reads
    QLStyleBoraWidget::instance()->on_LineValueDtdaChange();
    m_tab->m_CurrentKeyIndex = 2;
    manager.on_MouseKeysValueCHange();
    // m1 is saved with 3 and 0 and is the only macro, so the frame is 03 03 00 00.
    QTRY_COMPARE(m_dev->KeyAssignments().value(6), Hex("03030000"));
    QTRY_VERIFY(!manager.isRunning());
    // A single macro has a table of offset 4 and length 40 (0x28), followed by its 40 bytes.
    QCOMPARE(m_dev->MacroData(), Hex("04002800") + Pattern(40, 5));
    QVERIFY(!m_dev->KeyAssignments().contains(2));
    manager.RemoveWorker(m_cmd->deviceId);
}

// Which macros without events a key write names: the rule all three key writers share. Each run of
// writes "configuration:written:empty=named" on a notice of its own.
void TestDeviceMouseYx::emptyMacroNotice()
{
    // An empty field must give an empty list. Splitting an empty string would give one empty name.
    const auto names = [](const QString &s) { return s.isEmpty() ? QStringList() : s.split(QLatin1Char(',')); };
    // Each step has the form configuration:written:empty=named. For example, A:m0,m1:m0,m1=m1
    // writes m0 and m1, both empty, and names only m1, because m0 was already named for A.
    for (const QString run : {"A:m0:m0=m0 A:m0:m0= A:m0,m1:m0,m1=m1", // once per configuration
                              "A:m0:m0=m0 B::m0= A:m0:m0=m0", // again after another configuration
                              "A:m0:m0=m0 A::= A:m0:m0=m0", // again once emptied again
                              "A:m1:m0,m1=m1 A:m0,m2,m0:m0,m1,m2=m0,m2"}) { // only what was written, each once
        // A fresh notice for each run, so what one run names does not carry into the next.
        EmptyMacroNotice notice;
        for (const QString &step : run.split(QLatin1Char(' '))) {
            // Splitting on both separators gives exactly four parts: configuration, written list,
            // empty list and expected names.
            const QStringList part = step.split(QRegularExpression(QStringLiteral("[:=]")));
            QVERIFY2(notice.Take(part.at(0), names(part.at(1)), names(part.at(2))) == names(part.at(3)), qPrintable(run + " at " + step));
        }
    }
}

QTEST_MAIN(TestDeviceMouseYx)
#include "tst_device_mouseyx.moc"
