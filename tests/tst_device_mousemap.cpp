// The mouse memory map read from "DpiEditConfig.xml", and the outside-object mouse worker
// driven by a scripted device object.
#include "device/DeviceRecord.h"
#include "device/DpiConfigRecord.h"
#include "device/MouseConfigRecord.h"
#include "device/QDpiConfigMange.h"
#include "device/ZR_DLL_MouseThread.h"
#include "tests/support/FakeOutsideMouse.h"
#include "tests/support/TestProgramDir.h"

#include <QtTest>
#include <memory>

// Test slots run in the order declared; each one that reads files builds its own TestProgramDir,
// so nothing written by one slot is seen by another.
class TestDeviceMouseMap : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sampleMapsOfBothMice();
    void absentMarksAndRanges();
    void missingOrForeignFiles();
    void duplicatesAndCase();
    void checkedAddresses();
    void outsideObjectFillsRecord();
    void outsideObjectInvalidVersionOrNone();
};

// Writes the body under the QM8 product folder with a UTF-8 XML declaration in front, then reads
// it back through QDpiConfigMange. Each call overwrites the same file. The caller owns the
// returned record, or gets null when the read fails.
static DpiConfigRecord *ParseText(TestProgramDir &dir, const QString &body)
{
    dir.writeFile(QStringLiteral("Products/QM8/DpiEditConfig.xml"),
                  (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + body).toUtf8());
    return QDpiConfigMange().Read(QStringLiteral("QM8"));
}

void TestDeviceMouseMap::sampleMapsOfBothMice()
{
    TestProgramDir dir;
    // A fresh TestProgramDir must already hold sample files for both products. The two products
    // are expected to give identical maps.
    for (const QString &product : {QStringLiteral("QM8"), QStringLiteral("QX3")}) {
        std::unique_ptr<DpiConfigRecord> r(QDpiConfigMange().Read(product));
        QVERIFY2(r, qPrintable(product));
        QCOMPARE(r->sensorAddress, 11);
        QCOMPARE(r->sensorName, QStringLiteral("PAW3395"));
        QCOMPARE(r->rorValues, QStringList({"125", "250", "500", "1000"}));
        QCOMPARE(r->lodAddress, 10);
        QCOMPARE(r->lodPort, uint8_t(2));
        QCOMPARE(r->moveUpPort, uint8_t(1));
        QCOMPARE(r->xDpiAddress, 16);
        QCOMPARE(r->yDpiAddress, 48);
        QCOMPARE(r->colorsAddress, 100);
        QCOMPARE(r->currentDpiAddress, 12);
        // the fixed write positions of the worker are the product's addresses
        QCOMPARE(r->motionSyncAddress, 13);
        QCOMPARE(r->rippleAddress, 14);
        QCOMPARE(r->sleepAddress, 82);
        QCOMPARE(r->effectAddress, 83);
        QCOMPARE(r->sleepRangeFirst, uint8_t(1));
        QCOMPARE(r->sleepRangeSecond, uint8_t(60));
        QCOMPARE(r->shakeRangeSecond, uint8_t(14));
    }
}

void TestDeviceMouseMap::absentMarksAndRanges()
{
    TestProgramDir dir;
    // One entry per edge case. OPen="-1" drops an entry entirely. OPen="0" with data "null" still
    // leaves lod absent. A single-value range such as "5" is not taken. A range part above 255 is
    // clamped. A non-numeric Address keeps the rest of the entry.
    std::unique_ptr<DpiConfigRecord> r(ParseText(dir, QStringLiteral(
        "<DpiEditModel>"
        "<MouseROR OPen=\"-1\" Address=\"9\" port=\"BACK\" data=\"1|2\"/>"
        "<MouseLod OPen=\"0\" Address=\"10\" data=\"null\"/>"
        "<MouseMoveUp Address=\"10\" data=\"a||b\"/>"
        "<MouseSeep OPen=\"0\" Address=\"82\" data=\"5\"/>"
        "<MouseShakeTime OPen=\"0\" Address=\"13\" data=\"2|900\"/>"
        "<WheelSpeed OPen=\"-1\"/>"
        "<MouseSensor OPen=\"0\" Address=\"x1\" port=\"FRONT\" data=\"A|B\"/>"
        "</DpiEditModel>")));
    QVERIFY(r);
    // With OPen="-1", neither Address, data nor port is read, so all three keep the defaults of a
    // fresh record.
    QCOMPARE(r->rorAddress, -1);
    QVERIFY(r->rorValues.isEmpty());
    QCOMPARE(r->rorPort, uint8_t(3)); // not read after OPen=-1
    QCOMPARE(r->lodAddress, -1);
    QCOMPARE(r->moveUpAddress, 10);
    QCOMPARE(r->moveUpValues, QStringList({"a", "", "b"})); // empty parts kept
    // data="5" has no second part, so both sleep range bounds stay 0 instead of becoming 5 and 0.
    QCOMPARE(r->sleepRangeFirst, uint8_t(0));
    QCOMPARE(r->sleepRangeSecond, uint8_t(0));
    QCOMPARE(r->shakeRangeFirst, uint8_t(2));
    QCOMPARE(r->shakeRangeSecond, uint8_t(255)); // clamped, not 900 & 0xFF
    QVERIFY(!r->wheelSpeed);
    QCOMPARE(r->sensorAddress, 0); // a number that does not parse reads as 0
    // Sensor data is kept as one name, not split at '|'. Port FRONT is expected to read as 1,
    // while the ROR port that was never read stays 3.
    QCOMPARE(r->sensorName, QStringLiteral("A|B"));
    QCOMPARE(r->sensorPort, uint8_t(1));
}

void TestDeviceMouseMap::missingOrForeignFiles()
{
    TestProgramDir dir;
    QDpiConfigMange m;
    // An empty name, a name that climbs out of the Products folder, and an unknown product all
    // give null before any XML is parsed.
    QVERIFY(!m.Read(QString()));
    QVERIFY(!m.Read(QStringLiteral("../QM8")));
    QVERIFY(!m.Read(QStringLiteral("NoSuchProduct")));
    // A wrong root element and XML that ends mid-tag both make the whole read fail, rather than
    // returning a partly filled record.
    QVERIFY(!ParseText(dir, QStringLiteral("<DpiModel/>")));
    QVERIFY(!ParseText(dir, QStringLiteral("<DpiEditModel><MouseROR")));
    // An empty root still succeeds. Every address stays -1, and ranges and ports keep their
    // defaults, for example shakeRangeSecond 14.
    std::unique_ptr<DpiConfigRecord> empty(ParseText(dir, QStringLiteral("<DpiEditModel/>")));
    QVERIFY(empty);
    const DpiConfigRecord fresh;
    for (int32_t a : {empty->sensorAddress, empty->rorAddress, empty->lodAddress, empty->moveUpAddress,
                      empty->sleepAddress, empty->effectAddress, empty->motionSyncAddress, empty->shakeAddress,
                      empty->rippleAddress, empty->lineAddress, empty->currentDpiAddress, empty->xDpiAddress,
                      empty->yDpiAddress, empty->colorsAddress})
        QCOMPARE(a, -1);
    QCOMPARE(empty->shakeRangeSecond, uint8_t(14));
    QCOMPARE(empty->motionSyncPort, fresh.motionSyncPort);
}

void TestDeviceMouseMap::duplicatesAndCase()
{
    TestProgramDir dir;
    // Tag matching is case-sensitive, so mouseeffect is skipped, and XML comments are skipped too.
    // The last MouseEffect wins: address 84, with values replaced by {"3"} rather than appended to
    // {"1","2"}.
    std::unique_ptr<DpiConfigRecord> r(ParseText(dir, QStringLiteral(
        "<DpiEditModel><MouseEffect Address=\"83\" data=\"1|2\"/><mouseeffect Address=\"7\" data=\"9\"/>"
        "<!-- a comment --><MouseEffect Address=\"84\" data=\"3\"/></DpiEditModel>")));
    QVERIFY(r);
    QCOMPARE(r->effectAddress, 84);
    QCOMPARE(r->effectValues, QStringList({"3"}));
}

void TestDeviceMouseMap::checkedAddresses()
{
    // Checked keeps an address only when it is below the limit: 519 passes with limit 520, while
    // 520 and 1<<30 become -1. An address already -1 stays -1.
    QCOMPARE(DpiConfigRecord::Checked(-1, 520), -1);
    QCOMPARE(DpiConfigRecord::Checked(519, 520), 519);
    QCOMPARE(DpiConfigRecord::Checked(520, 520), -1);
    QCOMPARE(DpiConfigRecord::Checked(1 << 30, 520), -1);
}

void TestDeviceMouseMap::outsideObjectFillsRecord()
{
    DeviceRecord device;
    ZR_DLL_MouseThread worker;
    worker.SetDevice(&device);
    FakeOutsideMouse fake;
    // params maps a parameter number to the values the fake answers with, and asked logs each
    // number queried. For parameter 8, 0x1A2 keeps only its low byte, 0xA2.
    fake.params = {{1, {600}}, {2, {1000}}, {3, {1}}, {4, {0}}, {5, {8}}, {6, {1}},
                   {8, {3, 0x1A2, 0x07}}, {9, {-1}}}; // 7 is never answered; battery says -1
    worker.SetOutsideDevice(&fake);
    worker.SynchronizingDeviceData();
    const std::shared_ptr<MouseConfigRecord> r = device.mouseData;
    QVERIFY(r);
    // The worker queries parameters 1 to 9 in order, and does not stop at parameter 7, which gets
    // no answer.
    QCOMPARE(fake.asked, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9}));
    QCOMPARE(r->stageCount, uint8_t(4));
    QCOMPARE(r->currentStage, uint8_t(0));
    QCOMPARE(r->currentDpi, 800u);
    QCOMPARE(r->dpiValues, QVector<uint32_t>({400, 800, 1600, 3200}));
    QCOMPARE(r->sensorCode, uint8_t(0xFF));
    QCOMPARE(r->sleep, 600u);
    QCOMPARE(r->reportRate, uint16_t(1000));
    QCOMPARE(r->debounce, uint16_t(8));
    QCOMPARE(r->liftOff, uint16_t(0xFFFF)); // unanswered: absent, not parameter 6's value
    QCOMPARE(r->lightEffect, uint16_t(3));
    QCOMPARE(r->lightParam1, uint8_t(0xA2));
    QCOMPARE(r->lightParam2, uint8_t(7));
    // A battery answer of -1 would be 255 as a byte; it is stored as 0 instead.
    QCOMPARE(r->batteryLevel, uint8_t(0)); // never 255 %
}

void TestDeviceMouseMap::outsideObjectInvalidVersionOrNone()
{
    DeviceRecord device;
    auto old = std::make_shared<MouseConfigRecord>();
    device.mouseData = old;
    ZR_DLL_MouseThread worker;
    worker.SetDevice(&device);
    // With no outside object set, the call returns without touching device.mouseData.
    worker.SynchronizingDeviceData(); // no object: the old record stays
    QCOMPARE(device.mouseData, old);
    FakeOutsideMouse fake;
    fake.version = "00.00.00.00";
    worker.SetOutsideDevice(&fake);
    // This version string counts as invalid: the record is reset to null and no parameter is
    // asked.
    worker.SynchronizingDeviceData();
    QVERIFY(!device.mouseData);
    QVERIFY(fake.asked.isEmpty());
    // The shared_ptr held by this test keeps the old record alive after the device drops it.
    QVERIFY(old); // a page still holding the old record keeps it
}

QTEST_MAIN(TestDeviceMouseMap)
#include "tst_device_mousemap.moc"
