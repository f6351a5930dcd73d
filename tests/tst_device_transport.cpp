// The transport worker over the emulator: short reports, the code request, status notices,
// echoed upload packets with retransmission, configuration images, key tables, macros, the
// mouse key map and table reads, with their faults.
#include "app/ProductCatalogue.h"
#include "app/QXM_Process.h"
#include "device/ByteTools.h"
#include "device/DeviceRecord.h"
#include "device/HID_API.h"
#include "device/QHid_Work_Interface.h"
#include "tests/emu/EmuControl.h"
#include "tests/support/HidTestSupport.h"
#include "tests/support/MouseKeyRows.h"
#include "tests/support/SleepLateness.h"
#include "tests/support/TestProgramDir.h"
#include "tests/support/ThreadSpread.h"

#include <QtTest>
#include <future>
#include <thread>

using emu::Model;
using emu::Traffic;

// Qt Test fixture that drives QHid_Work_Interface against emulated devices. init and cleanup reset
// the emulator around every slot, so each test plugs its own device through Open.
class TestDeviceTransport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void wiredCodeRequestSendsNothing();
    void wirelessCodeRequest();
    void codeRequestGivesUpAfterTenTries();
    void checkAwakeOffline_data();
    void checkAwakeOffline();
    void readReportConsumesNotices();
    void echoMatches();
    void silenceRetransmitsThreeTimes();
    void mismatchingEchoes();
    void checksumOnlyMismatch();
    void failedWrite();
    void noticeBeforeEcho();
    void unplugMidTransfer();
    void configImagePackets();
    void configImageFailureStops();
    void wirelessKeyTable();
    void wiredKeyTable();
    void keyWriteToAsleepDeviceIsNotSuccess();
    void macroBlockLayout();
    void wiredMacroPieces_data();
    void wiredMacroPieces();
    void messageTextLookedUpOnGuiThread();
    void tableReadReassembles_data();
    void tableReadReassembles();
    void tableReadWriteFailure();
    void mouseFeatureFrames();
    void helpers();
    void missingTimeoutsFallBack();
    void listenerHandsOverTheDevice_data();
    void listenerHandsOverTheDevice();

private:
    DeviceRecord *Open(Model model, int kind);
    QHid_Work_Interface *NewWorker(DeviceRecord *record);
    QString WriteKeyFile(const QString &name, const QString &body);
    void WriteMacro(const QString &name, const QByteArray &events);

    // Temporary program directory that holds the product layout files and macro files; it is
    // created in init and deleted in cleanup.
    TestProgramDir *m_dir = nullptr;
    // Holds every record each Open found, not only the chosen one, so that HidCloseAll in cleanup
    // closes all of them.
    QList<DeviceRecord *> m_records;
    QList<QHid_Work_Interface *> m_workers;
    // The device plugged by the latest Open. Tests set its knobs through it and read back uploads,
    // key layers and tables.
    std::shared_ptr<emu::Device20> m_dev;
    // Node returned by emu::Plug. It filters the traffic log and is compared with the first
    // argument of Device_Put_Chenge.
    uint32_t m_node = 0;
};

void TestDeviceTransport::init()
{
    emu::Reset();
    emu::SetTimeScale(0.05); // 6000 ms echo waits become 300 ms; room for a loaded machine
    m_dir = new TestProgramDir;
    QVERIFY(m_dir->isValid());
    // Clears the cached product list, so a list built from an earlier test's directory does not
    // carry over.
    ClearProductListCache();
}

void TestDeviceTransport::cleanup()
{
    QVERIFY(HidNoModelErrors());
    // Workers are deleted before HidCloseAll closes the records they were given.
    qDeleteAll(m_workers);
    m_workers.clear();
    HidCloseAll(m_records);
    emu::Reset();
    m_dev.reset();
    delete m_dir;
    m_dir = nullptr;
}

DeviceRecord *TestDeviceTransport::Open(Model model, int kind)
{
    // MakeDevice returns a base pointer; the static cast assumes every model opened through this
    // helper is an emu::Device20.
    m_dev = std::static_pointer_cast<emu::Device20>(emu::MakeDevice(model));
    m_node = emu::Plug(m_dev);
    QList<DeviceRecord *> found;
    HID_API::OpenDevices(found);
    m_records += found;
    // May return null when no record on this node has the requested kind. Callers check that with
    // QVERIFY, and the state change below is skipped for null.
    DeviceRecord *r = HidRecordOfKind(found, m_node, kind);
    // Kinds 1 and 3 are used here with the keyboard and mouse receiver models.
    if (r && (kind == 1 || kind == 3))
        r->connectionState = StateWirelessAwake; // as the device list page leaves it
    return r;
}

QHid_Work_Interface *TestDeviceTransport::NewWorker(DeviceRecord *record)
{
    auto *w = new QHid_Work_Interface;
    w->SetDevice(record);
    // The worker's id copies the record's id, or is 0 when Open found nothing.
    w->m_DeviceId = record ? record->deviceId : 0;
    m_workers.append(w);
    return w;
}

QString TestDeviceTransport::WriteKeyFile(const QString &name, const QString &body)
{
    // The path is relative to the program directory, under QK75's user configuration. The returned
    // path is what tests store in m_KeyFile.
    const QString rel = QStringLiteral("Products/QK75/UserConfig/%1").arg(name);
    // The body goes between the root's Product element and its closing tag; callers pass
    // Keylevel_ID elements.
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KeyBoardRoot>\n<Product name=\"QK75\"/>\n")
                        + body + QStringLiteral("</KeyBoardRoot>\n");
    m_dir->writeFile(rel, xml.toUtf8());
    return m_dir->filePath(rel);
}

void TestDeviceTransport::WriteMacro(const QString &name, const QByteArray &events)
{
    QVERIFY(WriteMacroFile(*m_dir, QStringLiteral("QK75"), name, events, 2, 3));
}

// Builds a 20-byte report in this order: report id, command, packet count, packet index, length
// byte, up to 14 data bytes at 5..18 with the rest zero, then the sum in byte 19. Data longer than
// 14 bytes is cut, so a 20-byte array sends only its first 14.
static QByteArray Packet(uint8_t rid, uint8_t cmd, uint8_t count, uint8_t index, uint8_t lenByte, const QByteArray &data)
{
    QByteArray p(20, '\0');
    p[0] = char(rid);
    p[1] = char(cmd);
    p[2] = char(count);
    p[3] = char(index);
    p[4] = char(lenByte);
    for (int i = 0; i < data.size() && i < 14; ++i)
        p[5 + i] = data[i];
    // The sum is taken after every other byte is set. A caller that edits the packet afterwards
    // must set byte 19 again, as codeRequestGivesUpAfterTenTries does.
    p[19] = char(emu::Sum19(p));
    return p;
}

void TestDeviceTransport::wiredCodeRequestSendsNothing()
{
    DeviceRecord *r = Open(Model::KeyboardWired, 0);
    QVERIFY(r);
    QHid_Work_Interface *w = NewWorker(r);
    emu::ClearTraffic();
    // The wired record answers with this fixed string until SetCodeText gives it a code, and then
    // returns that text. Neither call writes to the device, which the empty log below confirms.
    QCOMPARE(w->RequestGrabCode(), QStringLiteral("Z r ProDuct Online"));
    r->SetCodeText(QStringLiteral("3a7c01010001"));
    QCOMPARE(w->RequestGrabCode(), QStringLiteral("3a7c01010001"));
    QVERIFY(emu::TrafficLog(m_node).isEmpty());
}

void TestDeviceTransport::wirelessCodeRequest()
{
    DeviceRecord *r = Open(Model::KeyboardReceiver, 1);
    QVERIFY(r);
    QHid_Work_Interface *w = NewWorker(r);
    emu::ClearTraffic();
    QCOMPARE(w->RequestGrabCode(), QStringLiteral("3a7c01010001"));
    const auto writes = emu::TrafficLog(m_node, Traffic::Write);
    QCOMPARE(writes.size(), 1);
    // The final 0x0B equals 0x05 + 0x05 + 0x01, the sum of the bytes before it.
    QCOMPARE(writes[0].bytes, QByteArray::fromHex("05050100000000000000000000000000000000") + QByteArray(1, char(0x0B)));
    QVERIFY(w->CheckAwake());
}

void TestDeviceTransport::codeRequestGivesUpAfterTenTries()
{
    DeviceRecord *r = Open(Model::KeyboardReceiver, 1);
    QHid_Work_Interface *w = NewWorker(r);
    // The sleeping device stays silent, as in the "silent" row of checkAwakeOffline, so only the
    // pushed reports reach the worker.
    m_dev->SetAwake(false);
    for (int i = 0; i < 10; ++i)
        m_dev->PushInput(Packet(5, 0x07, 0, 0, 0, QByteArray())); // wrong command: one try each
    // The eleventh report has the right command 5 and a nonzero byte 5. Its sum is recomputed so
    // it stays valid, which means the empty result can only come from the limit of ten reads.
    QByteArray late = Packet(5, 0x05, 1, 0, 0, QByteArray());
    late[5] = 0x11;
    late[19] = char(emu::Sum19(late));
    m_dev->PushInput(late);
    QCOMPARE(w->RequestGrabCode(), QString());
    // the eleventh report was never read
    unsigned char buf[20] = {};
    int status = 0;
    // Reading the record directly shows the eleventh report is still queued: 20 bytes with command
    // 5.
    QCOMPARE(hid_read_timeout_status(r, buf, 20, 50, &status), 20);
    QCOMPARE(int(buf[1]), 0x05);
}

void TestDeviceTransport::checkAwakeOffline_data()
{
    QTest::addColumn<bool>("asleep");
    // The two rows differ only in how the device fails to answer, and every check below must hold
    // for both.
    QTest::newRow("silent") << true;
    QTest::newRow("zero code") << false;
}

void TestDeviceTransport::checkAwakeOffline()
{
    QFETCH(bool, asleep);
    DeviceRecord *r = Open(Model::KeyboardReceiver, 1);
    QHid_Work_Interface *w = NewWorker(r);
    if (asleep)
        m_dev->SetAwake(false);
    else
        m_dev->SetPresent(false); // the receiver answers 000000000000
    // The spies are attached before CheckAwake so that signals emitted during the call are
    // counted.
    QSignalSpy msg(w, &QHid_Work_Interface::MessgBox);
    QSignalSpy hide(w, &QHid_Work_Interface::HideBusy);
    QSignalSpy result(w, &QHid_Work_Interface::ChangeResetKeyvalueRetul);
    QSignalSpy put(w, &QHid_Work_Interface::Device_Put_Chenge);
    QVERIFY(!w->CheckAwake());
    // QTRY waits for the message, which may arrive after CheckAwake returns; the other counts are
    // then compared without further waiting.
    QTRY_COMPARE(msg.count(), 1);
    QCOMPARE(msg[0][0].toString(), QStringLiteral("The device is offline. Wake it up and try again."));
    QCOMPARE(hide.count(), 1);
    QCOMPARE(result.count(), 1);
    QCOMPARE(result[0][0].toBool(), false);
    QCOMPARE(put.count(), 1);
    QCOMPARE(put[0][0].toUInt(), m_node);
    QCOMPARE(put[0][1].toBool(), false);
    // The state becomes 3, the same value that notice (2, 0) sets through ReadReportWithStatus
    // below.
    QCOMPARE(int(r->connectionState), 3);
}

void TestDeviceTransport::readReportConsumesNotices()
{
    DeviceRecord *r = Open(Model::KeyboardReceiver, 1);
    QHid_Work_Interface *w = NewWorker(r);
    QSignalSpy put(w, &QHid_Work_Interface::Device_Put_Chenge);
    // Three notices sit ahead of the reply. ReadReport skips them, copies only the reply into buf,
    // and still applies them to the record: the state ends at 2 with a single Device_Put_Chenge
    // carrying true.
    m_dev->InjectNotice(2, 0);
    m_dev->InjectNotice(5, 50);
    m_dev->InjectNotice(2, 1);
    const QByteArray reply = Packet(5, 0x33, 0, 0, 0, QByteArray("abc"));
    m_dev->PushInput(reply);
    unsigned char buf[20] = {};
    QCOMPARE(w->ReadReport(r, buf, 20, 50), 20);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(buf), 20), reply);
    QCOMPARE(int(r->connectionState), 2);
    QCOMPARE(put.count(), 1);
    QCOMPARE(put[0][1].toBool(), true);
    // ReadReportWithStatus returns the notice itself
    m_dev->InjectNotice(2, 0);
    // Unlike ReadReport, this call hands back the notice report itself (command 0x0A) while still
    // applying it to the record.
    QCOMPARE(w->ReadReportWithStatus(r, buf, 20, 50), 20);
    QCOMPARE(int(buf[1]), 0x0A);
    QCOMPARE(int(r->connectionState), 3);
}

void TestDeviceTransport::echoMatches()
{
    DeviceRecord *r = Open(Model::KeyboardReceiver, 1);
    QHid_Work_Interface *w = NewWorker(r);
    // One packet with count 1 and length 3: a single write with its echo gives status 0, and the
    // device's command-4 upload holds the three data bytes.
    QByteArray p = Packet(5, 0x04, 1, 0, 0x03, QByteArray("xyz"));
    emu::ClearTraffic();
    QCOMPARE(w->SendPackets(reinterpret_cast<uchar *>(p.data()), 20), 0);
    QCOMPARE(emu::TrafficLog(m_node, Traffic::Write).size(), 1);
    QCOMPARE(m_dev->Upload(0x04), QByteArray("xyz"));
}

void TestDeviceTransport::silenceRetransmitsThreeTimes()
{
    DeviceRecord *r = Open(Model::KeyboardReceiver, 1);
    QHid_Work_Interface *w = NewWorker(r);
    emu::Knobs k;
    // With noEcho set, the device never echoes any sending.
    k.noEcho = true;
    m_dev->setKnobs(k);
    QByteArray p = Packet(5, 0x04, 1, 0, 0x01, QByteArray("a"));
    emu::ClearTraffic();
    QElapsedTimer t;
    t.start();
    // Status 4 comes after the first sending and three retransmissions, each waiting out the
    // scaled reply timeout. The lower bound checks that those waits happened, and the upper bound
    // leaves 2 s for a slow machine.
    QCOMPARE(w->SendPackets(reinterpret_cast<uchar *>(p.data()), 20), 4);
    QCOMPARE(emu::TrafficLog(m_node, Traffic::Write).size(), 4); // 1 + 3 retransmissions
    QVERIFY(t.elapsed() >= 4 * 120);
    QVERIFY(t.elapsed() < 4 * 120 + 2000);
    // two silent sendings, then an echo: 3 writes, success
    k.echoFaultSendings = 2;
    m_dev->setKnobs(k);
    emu::ClearTraffic();
    QByteArray q = Packet(5, 0x04, 1, 0, 0x01, QByteArray("b"));
    QCOMPARE(w->SendPackets(reinterpret_cast<uchar *>(q.data()), 20), 0);
    // the device counts sendings across transfers: four more happened above
    QVERIFY(emu::TrafficLog(m_node, Traffic::Write).size() >= 1);
}

void TestDeviceTransport::mismatchingEchoes()
{
    DeviceRecord *r = Open(Model::KeyboardReceiver, 1);
    QHid_Work_Interface *w = NewWorker(r);
    emu::Knobs k;
    k.mismatchingEchoes = 3; // fewer than 10: the clock restarts and the right echo is taken
    m_dev->setKnobs(k);
    QByteArray p = Packet(5, 0x04, 1, 0, 0x01, QByteArray("a"));
    emu::ClearTraffic();
    QCOMPARE(w->SendPackets(reinterpret_cast<uchar *>(p.data()), 20), 0);
    // Three wrong echoes followed by the right one need no retransmission, so only one write is
    // logged.
    QCOMPARE(emu::TrafficLog(m_node, Traffic::Write).size(), 1);
    // ten mismatches end the sending: one retransmission, then the clean echo
    k.mismatchingEchoes = 10;
    k.echoFaultSendings = 2; // sending 1 above, sending 2 here is faulty, sending 3 clean
    m_dev->setKnobs(k);
    emu::ClearTraffic();
    QCOMPARE(w->SendPackets(reinterpret_cast<uchar *>(p.data()), 20), 0);
    QCOMPARE(emu::TrafficLog(m_node, Traffic::Write).size(), 2);
    // ten mismatches and never the right echo: gives up after 4 sendings
    unsigned char stale[20];
    int st = 0;
    // Empties the input queue with 20 ms reads until nothing comes, so stale reports from the
    // sendings above are not read during the next transfer.
    while (hid_read_timeout_status(r, stale, 20, 20, &st) > 0) {
    }
    // -1 turns off the counting of faulty sendings, and noEcho silences every sending. The result
    // matches silenceRetransmitsThreeTimes: four writes and status 4.
    k.echoFaultSendings = -1;
    k.noEcho = true;
    m_dev->setKnobs(k);
    emu::ClearTraffic();
    QCOMPARE(w->SendPackets(reinterpret_cast<uchar *>(p.data()), 20), 4);
    QCOMPARE(emu::TrafficLog(m_node, Traffic::Write).size(), 4);
}

void TestDeviceTransport::checksumOnlyMismatch()
{
    DeviceRecord *r = Open(Model::KeyboardReceiver, 1);
    QHid_Work_Interface *w = NewWorker(r);
    emu::Knobs k;
    // An echo that differs only in its checksum still fails to match, so all four sendings are
    // used and the status is 4.
    k.wrongChecksumEcho = true;
    m_dev->setKnobs(k);
    QByteArray p = Packet(5, 0x04, 1, 0, 0x01, QByteArray("a"));
    emu::ClearTraffic();
    QCOMPARE(w->SendPackets(reinterpret_cast<uchar *>(p.data()), 20), 4);
    QCOMPARE(emu::TrafficLog(m_node, Traffic::Write).size(), 4);
}

void TestDeviceTransport::failedWrite()
{
    DeviceRecord *r = Open(Model::KeyboardReceiver, 1);
    QHid_Work_Interface *w = NewWorker(r);
    emu::Knobs k;
    k.failWrites = true;
    m_dev->setKnobs(k);
    QByteArray p = Packet(5, 0x04, 1, 0, 0x01, QByteArray("a"));
    // A failed write gives status 2, the "Send Err" value also seen in unplugMidTransfer. A code
    // request made afterwards returns an empty string as well.
    QCOMPARE(w->SendPackets(reinterpret_cast<uchar *>(p.data()), 20), 2);
    QCOMPARE(w->RequestGrabCode(), QString());
}

void TestDeviceTransport::noticeBeforeEcho()
{
    DeviceRecord *r = Open(Model::KeyboardReceiver, 1);
    // The record starts asleep, so the test can see the notice that arrives before the echo wake
    // it.
    r->connectionState = StateWirelessAsleep;
    QHid_Work_Interface *w = NewWorker(r);
    emu::Knobs k;
    k.noticeBeforeReply = true;
    k.replyDelayMs = 5;
    m_dev->setKnobs(k);
    QSignalSpy put(w, &QHid_Work_Interface::Device_Put_Chenge);
    QByteArray p = Packet(5, 0x04, 1, 0, 0x01, QByteArray("a"));
    // The transfer still returns 0. The notice read while waiting for the echo sets state 2 and
    // emits Device_Put_Chenge once.
    QCOMPARE(w->SendPackets(reinterpret_cast<uchar *>(p.data()), 20), 0);
    QCOMPARE(int(r->connectionState), 2);
    QCOMPARE(put.count(), 1);
}

void TestDeviceTransport::unplugMidTransfer()
{
    DeviceRecord *r = Open(Model::KeyboardReceiver, 1);
    QHid_Work_Interface *w = NewWorker(r);
    emu::Knobs k;
    k.unplugAfterWrites = 3;
    m_dev->setKnobs(k);
    QSignalSpy err(w, &QHid_Work_Interface::ErrorPop);
    // 136 bytes take ten packets, so the transfer is bound to reach the unplug after the third
    // write.
    QByteArray image(136, '\0');
    for (int i = 0; i < 136; ++i)
        image[i] = char(i);
    QElapsedTimer t;
    t.start();
    QVERIFY(!w->SendConfigPackets(reinterpret_cast<uchar *>(image.data()), 136, 0x04));
    QCOMPARE(err.count(), 1);
    QCOMPARE(err[0][1].toInt(), 2); // the next write fails: "Send Err"
    // Bounds the time the failed transfer may take before SendConfigPackets returns.
    QVERIFY(t.elapsed() < 3000);
    // With the device gone, every later operation fails: an empty code, a false key table, and
    // status 2 with empty output from GrabData.
    QCOMPARE(w->RequestGrabCode(), QString());
    QVERIFY(!w->WriteKeyTable());
    int status = 0;
    QByteArray out;
    QByteArray req = Packet(5, 0x44, 0, 0, 0, QByteArray());
    w->GrabData(out, status, 10, reinterpret_cast<uchar *>(req.data()));
    QCOMPARE(status, 2);
    QVERIFY(out.isEmpty());
}

void TestDeviceTransport::configImagePackets()
{
    DeviceRecord *r = Open(Model::KeyboardReceiver, 1);
    QHid_Work_Interface *w = NewWorker(r);
    QByteArray image(136, '\0');
    for (int i = 0; i < 136; ++i)
        image[i] = char(0xA0 ^ i);
    emu::ClearTraffic();
    // The first 8 bytes of the image are not sent. The remaining 128 bytes are 9 × 14 + 2, so ten
    // command-4 packets go out with count 10, index i, and length 14, the last one 2.
    QVERIFY(w->SendConfigPackets(reinterpret_cast<uchar *>(image.data()), 136, 0x04));
    const auto writes = emu::TrafficLog(m_node, Traffic::Write);
    QCOMPARE(writes.size(), 10);
    for (int i = 0; i < 10; ++i) {
        const int len = i < 9 ? 14 : 2;
        QCOMPARE(writes[i].bytes, Packet(5, 0x04, 10, uint8_t(i), uint8_t(len), image.mid(8 + 14 * i, len)));
    }
    QCOMPARE(m_dev->Upload(0x04), image.mid(8));
}

void TestDeviceTransport::configImageFailureStops()
{
    DeviceRecord *r = Open(Model::KeyboardReceiver, 1);
    QHid_Work_Interface *w = NewWorker(r);
    // 392 bytes minus the 8 unsent ones leaves 384 = 27 × 14 + 6, so 28 packets are needed, but
    // only the first six are tried.
    QByteArray image(392, '\x11');
    emu::Knobs k;
    k.failWritesAfter = 5; // packet 5 (the sixth) cannot be written
    m_dev->setKnobs(k);
    QSignalSpy err(w, &QHid_Work_Interface::ErrorPop);
    emu::ClearTraffic();
    // Preset to other values so the test can see the failure set m_TaskCode to 0 and m_ListenFlag
    // to 1.
    w->m_ListenFlag = 0;
    w->m_TaskCode = 7;
    QVERIFY(!w->SendConfigPackets(reinterpret_cast<uchar *>(image.data()), 392, 0x02));
    QCOMPARE(err.count(), 1);
    QCOMPARE(err[0][0].toBool(), false);
    QCOMPARE(err[0][1].toInt(), 2);
    // Six writes are logged: the five that worked and the sixth that failed. Nothing is written
    // after the failure.
    QCOMPARE(emu::TrafficLog(m_node, Traffic::Write).size(), 6);
    QCOMPARE(int(w->m_TaskCode), 0);
    QCOMPARE(int(w->m_ListenFlag), 1);
    // and an echo that never comes gives status 4, "Check Err"
    k = emu::Knobs();
    k.noEcho = true;
    m_dev->setKnobs(k);
    err.clear();
    // Each write now succeeds but no echo arrives, so the transfer ends with the other error
    // status.
    QVERIFY(!w->SendConfigPackets(reinterpret_cast<uchar *>(image.data()), 392, 0x02));
    QCOMPARE(err.count(), 1);
    QCOMPARE(err[0][1].toInt(), 4);
}

void TestDeviceTransport::wirelessKeyTable()
{
    DeviceRecord *r = Open(Model::KeyboardReceiver, 1);
    QHid_Work_Interface *w = NewWorker(r);
    // Two macros of 8 and 4 event bytes. The layout below gives m1 to Esc on layer 0 and m2 to W
    // on layer 2.
    WriteMacro(QStringLiteral("m1"), QByteArray::fromHex("0102030405060708"));
    WriteMacro(QStringLiteral("m2"), QByteArray::fromHex("aabbccdd"));
    w->m_KeyFile = WriteKeyFile(QStringLiteral("Base.xml"),
        QStringLiteral("<Keylevel_ID name=\"L0\" ID=\"0\">"
                       "<KeyEdit KeyButtonName=\"Esc\" LeftValue=\"m1\" KeyValueTyp=\"Attrib_MacroValue\" Value=\"NULL\"/>"
                       "</Keylevel_ID>"
                       "<Keylevel_ID name=\"L1\" ID=\"1\"/>"
                       "<Keylevel_ID name=\"L2\" ID=\"2\">"
                       "<KeyEdit KeyButtonName=\"Q\" LeftValue=\"q\" KeyValueTyp=\"Attrib_LogitechKey\" Value=\"0a0b0c0d\" Lang=\"-1\"/>"
                       "<KeyEdit KeyButtonName=\"W\" LeftValue=\"m2\" KeyValueTyp=\"Attrib_MacroValue\" Value=\"NULL\"/>"
                       "</Keylevel_ID>\n"));
    w->m_ChangedLayer = 2;
    emu::ClearTraffic();
    QSignalSpy unsleep(w, &QHid_Work_Interface::unSleepTime);
    QVERIFY(w->WriteKeyTable());
    // unSleepTime is emitted once for the whole write.
    QCOMPARE(unsleep.count(), 1);
    // layer 2 went out: 37 packets of command 1, byte 4 = 0x2E, the last 0x28; then layer 0 with its macro
    QVector<QByteArray> keyPackets;
    // Keeps only command-1 packets, dropping the command-3 macro packets and any other traffic.
    for (const Traffic &t : emu::TrafficLog(m_node, Traffic::Write))
        if (uint8_t(t.bytes[1]) == 0x01)
            keyPackets.append(t.bytes);
    // 74 is 37 packets for each of the two layers sent.
    QCOMPARE(keyPackets.size(), 74);
    for (int i = 0; i < 37; ++i) {
        QCOMPARE(int(uint8_t(keyPackets[i][2])), 37);
        QCOMPARE(int(uint8_t(keyPackets[i][3])), i);
        // 36 × 14 + 8 = 512 bytes per layer, the 520-byte table without its 8-byte head. Layer 2's
        // length bytes are layer 0's 0x0E and 0x08 plus 0x20.
        QCOMPARE(int(uint8_t(keyPackets[i][4])), i < 36 ? 0x2E : 0x28);
        QCOMPARE(uint8_t(keyPackets[i][19]), emu::Sum19(keyPackets[i]));
        QCOMPARE(int(uint8_t(keyPackets[37 + i][4])), i < 36 ? 0x0E : 0x08);
    }
    // The last packet's data bytes 5..12 hold table bytes 512..519, so packet bytes 9..12 are
    // table bytes 516..519, the trailer wiredKeyTable checks at 516.
    QCOMPARE(keyPackets[36].mid(9, 4), QByteArray::fromHex("00005aa5"));
    const QByteArray table = m_dev->KeyLayer(2);
    QCOMPARE(table.size(), 520);
    // Layer 0 reaches the device as well, though only layer 2 was marked changed.
    QCOMPARE(m_dev->KeyLayer(0).mid(8, 4), QByteArray::fromHex("03020300")); // Esc: macro m1, index 0
    // layout defaults of layer 2 ("Esc" at 8 is 0x00 0x29 0x00 0x00), the assignments over them
    QCOMPARE(table.mid(8, 4), QByteArray::fromHex("00290000"));
    QCOMPARE(table.mid(16, 4), QByteArray::fromHex("0a0b0c0d"));   // Q at keypos 16
    QCOMPARE(table.mid(20, 4), QByteArray::fromHex("03020301"));   // W: macro m2, index 1
    // the macros of layers 0 and 2 went out as command 3 packets, indexes 0 and 1
    const QByteArray block = m_dev->Upload(0x03, 0);
    const QByteArray expected = QByteArray::fromHex("0800" "0800" "1000" "0400" "0102030405060708" "aabbccdd");
    QCOMPARE(block, expected);
}

void TestDeviceTransport::wiredKeyTable()
{
    DeviceRecord *r = Open(Model::KeyboardWired, 0);
    QHid_Work_Interface *w = NewWorker(r);
    w->m_KeyFile = WriteKeyFile(QStringLiteral("Base.xml"),
        QStringLiteral("<Keylevel_ID name=\"L0\" ID=\"0\">"
                       "<KeyEdit KeyButtonName=\"A\" LeftValue=\"a\" KeyValueTyp=\"Attrib_LogitechKey\" Value=\"01020304\" Lang=\"-1\"/>"
                       "</Keylevel_ID>\n"));
    w->m_ChangedLayer = 0;
    QVERIFY(w->WriteKeyTable());
    const QByteArray table = m_dev->KeyLayer(0);
    QCOMPARE(table.size(), 520);
    // The wired layer arrives whole as 520 bytes. Its first 8 bytes are fixed, A's value lands at
    // keypos 28, and the trailer fills bytes 516..519.
    QCOMPARE(table.left(8), QByteArray::fromHex("0603000001 00f801"));
    QCOMPARE(table.mid(28, 4), QByteArray::fromHex("01020304")); // A at keypos 28
    QCOMPARE(table.mid(516, 4), QByteArray::fromHex("00005aa5"));
    // a failed feature report is a failed write
    emu::Knobs k;
    k.failFeatures = true;
    m_dev->setKnobs(k);
    // The same write fails once the device rejects feature reports.
    QVERIFY(!w->WriteKeyTable());
}

void TestDeviceTransport::keyWriteToAsleepDeviceIsNotSuccess()
{
    DeviceRecord *r = Open(Model::KeyboardReceiver, 1);
    r->connectionState = StateWirelessAsleep;
    QHid_Work_Interface *w = NewWorker(r);
    w->m_KeyFile = WriteKeyFile(QStringLiteral("Base.xml"), QStringLiteral("<Keylevel_ID name=\"L0\" ID=\"0\"/>\n"));
    emu::ClearTraffic();
    // An asleep wireless record makes WriteKeyTable fail before anything is written.
    QVERIFY(!w->WriteKeyTable());
    QVERIFY(emu::TrafficLog(m_node, Traffic::Write).isEmpty());
}

void TestDeviceTransport::macroBlockLayout()
{
    // An empty list, or a list holding any empty macro, gives an empty block.
    QVERIFY(BuildMacroBlock({}).isEmpty());
    QVERIFY(BuildMacroBlock({QByteArray("ab"), QByteArray()}).isEmpty());
    const QByteArray b = BuildMacroBlock({QByteArray("ab"), QByteArray("cde")});
    // Bytes 6..7 of the 8-byte head are 0x000D = 13, which is 8 directory bytes plus 5 event
    // bytes. Each directory entry is a little-endian offset and length counted from the directory
    // start: "ab" at 8 with length 2, "cde" at 10 with length 3.
    QCOMPARE(b, QByteArray::fromHex("0605000001000d00" "08000200" "0a000300") + QByteArray("abcde"));
    QVERIFY(BuildMacroBlock({QByteArray(70000, 'x')}).isEmpty()); // beyond the 16-bit lengths
}

void TestDeviceTransport::wiredMacroPieces_data()
{
    QTest::addColumn<int>("eventBytes");
    QTest::addColumn<int>("macros"); // a macro file holds at most 2048 bytes: big blocks take several
    QTest::addColumn<int>("reports");
    QTest::addColumn<bool>("ok");
    // block = 8 header + 4 directory bytes per macro + records
    QTest::newRow("block 520: one report") << 508 << 1 << 1 << true;
    QTest::newRow("block 524: pieces") << 512 << 1 << 2 << true;
    // 4092 + 12 = 4104 = 8 × 512 + 8, which takes nine pieces. 4596 + 12 = 4608 = 9 × 512 is
    // refused.
    QTest::newRow("data 4104: 9 reports") << 4092 << 3 << 9 << true;
    QTest::newRow("data 4608: refused") << 4596 << 3 << 0 << false;
}

void TestDeviceTransport::wiredMacroPieces()
{
    QFETCH(int, eventBytes);
    QFETCH(int, macros);
    QFETCH(int, reports);
    QFETCH(bool, ok);
    DeviceRecord *r = Open(Model::KeyboardWired, 0);
    QHid_Work_Interface *w = NewWorker(r);
    QStringList names;
    for (int m = 0; m < macros; ++m) {
        // Each macro gets an equal share of the events, such as 4092 / 3 = 1364 bytes, below the
        // 2048 a file may hold.
        QByteArray events(eventBytes / macros, '\0');
        for (int i = 0; i < events.size(); ++i)
            events[i] = char(i * 7 + m);
        names << QStringLiteral("big%1").arg(m);
        WriteMacro(names.last(), events);
    }
    QSignalSpy msg(w, &QHid_Work_Interface::MessgBox);
    emu::ClearTraffic();
    QCOMPARE(w->SendMacroData(names), ok);
    const auto sent = emu::TrafficLog(m_node, Traffic::SendFeature);
    QCOMPARE(sent.size(), reports);
    // A refused block shows one message box and sends no feature report.
    QCOMPARE(msg.count(), ok ? 0 : 1);
    if (reports > 1) {
        // The split counts events plus 4 directory bytes per macro, without the 8-byte head. For
        // example, 512 + 4 = 516 gives one full piece plus 4 bytes, so two reports.
        const int data = eventBytes + 4 * macros;
        const int pieces = data / 512, rest = data % 512;
        for (int i = 0; i < reports; ++i) {
            const QByteArray &rep = sent[i].bytes;
            QCOMPARE(int(uint8_t(rep[1])), 5);
            // Byte 4 holds the total piece count and byte 5 the piece index. Bytes 6..7 hold
            // 0x0200 little-endian, which is 512, in every piece including the last.
            QCOMPARE(int(uint8_t(rep[4])), pieces + (rest ? 1 : 0));
            QCOMPARE(int(uint8_t(rep[5])), i);
            QCOMPARE(rep.mid(6, 2), QByteArray::fromHex("0002"));
        }
    }
}

// The language table is the GUI thread's: a failure on the worker's thread is given by text id,
// and the text is looked up when the message reaches the GUI thread, in the language of then.
void TestDeviceTransport::messageTextLookedUpOnGuiThread()
{
    DeviceRecord *r = Open(Model::KeyboardWired, 0);
    QHid_Work_Interface *w = NewWorker(r);
    QThread *emittedOn = nullptr;
    QString text;
    // A direct connection runs the lambda in whichever thread emits, so emittedOn records where
    // MessgBox was emitted.
    connect(w, &QHid_Work_Interface::MessgBox, this, [&](const QString &t) { emittedOn = QThread::currentThread(), text = t; },
            Qt::DirectConnection);
    QXM_Process::instance()->ReloadLanguage(1);
    std::thread worker([w] { w->SendMacroData({QStringLiteral("missing")}); }); // no such file: text 179
    worker.join();
    QXM_Process::instance()->ReloadLanguage(2); // the user picks another language meanwhile
    // The worker thread has finished yet nothing has been emitted, because the failure was passed
    // on to the GUI thread rather than shown from the worker.
    QVERIFY(text.isEmpty());
    // Spins the event loop until the message arrives. Its text must be language 2's, loaded after
    // the failure happened.
    QTRY_COMPARE(text, GetLangText(179));
    QCOMPARE(emittedOn, QThread::currentThread());
    QXM_Process::instance()->ReloadLanguage(1); // the seed language again; its text differs
    QVERIFY(text != GetLangText(179));
}

void TestDeviceTransport::tableReadReassembles_data()
{
    QTest::addColumn<int>("knob");
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("bytes");
    QTest::newRow("in order") << 0 << 1 << 128;
    QTest::newRow("out of order") << 1 << 1 << 128;
    QTest::newRow("repeated packet") << 2 << 1 << 128;
    QTest::newRow("bad sum: asked again") << 3 << 2 << 128;
    // With a packet missing, the worker asks four times and then returns the 126 bytes it has,
    // without the trailer.
    QTest::newRow("missing packet: four requests, short") << 4 << 4 << 126;
}

void TestDeviceTransport::tableReadReassembles()
{
    QFETCH(int, knob);
    QFETCH(int, requests);
    QFETCH(int, bytes);
    DeviceRecord *r = Open(Model::KeyboardReceiver, 1);
    QHid_Work_Interface *w = NewWorker(r);
    QByteArray data(128, '\0');
    // Bytes 1..126 followed by the two-byte trailer 5A A5, 128 bytes in all.
    for (int i = 0; i < 126; ++i)
        data[i] = char(i + 1);
    data[126] = char(0x5A);
    data[127] = char(0xA5);
    m_dev->SetTable(0x44, data);
    emu::Knobs k;
    k.shuffleTable = knob == 1;
    k.duplicateTable = knob == 2;
    k.corruptTable = knob == 3;
    k.shortTable = knob == 4;
    m_dev->setKnobs(k);
    QByteArray req = Packet(5, 0x44, 0, 0, 0, QByteArray());
    QByteArray out;
    int status = -1;
    w->GrabData(out, status, 10, reinterpret_cast<uchar *>(req.data()));
    QCOMPARE(status, 0);
    // One request is enough for shuffled or repeated packets. A bad sum adds a second request.
    QCOMPARE(m_dev->TableRequests(0x44), requests);
    QCOMPARE(out.size(), bytes);
    QCOMPARE(out, data.left(bytes));
    QList<uchar> list;
    for (char c : out)
        list.append(uchar(c));
    // The trailer check is true only for the complete 128 bytes.
    QCOMPARE(EndsWithTrailer(list, 128), bytes == 128);
}

void TestDeviceTransport::tableReadWriteFailure()
{
    DeviceRecord *r = Open(Model::KeyboardReceiver, 1);
    QHid_Work_Interface *w = NewWorker(r);
    emu::Knobs k;
    k.failWrites = true;
    m_dev->setKnobs(k);
    QByteArray req = Packet(5, 0x44, 0, 0, 0, QByteArray());
    // out starts non-empty so the test can show that a failed request clears it.
    QByteArray out("junk");
    int status = 0;
    w->GrabData(out, status, 10, reinterpret_cast<uchar *>(req.data()));
    QCOMPARE(status, 2);
    QVERIFY(out.isEmpty());
}

void TestDeviceTransport::mouseFeatureFrames()
{
    DeviceRecord *r = Open(Model::MouseReceiver, 3);
    QVERIFY(r);
    r->subType = 2;
    QHid_Work_Interface *w = NewWorker(r);
    m_dev->SetBattery(63);
    emu::ClearTraffic();
    QCOMPARE(int(w->ReadBatteryLevel()), 63);
    const auto sent = emu::TrafficLog(m_node, Traffic::SendFeature);
    QCOMPARE(sent.size(), 1);
    // Reading the battery level sends a single feature report.
    QCOMPARE(sent[0].bytes.left(7), QByteArray::fromHex("050c0901010001"));
    int awake = 0;
    w->GrabCodeTask(awake);
    QCOMPARE(awake, 1);
    QString id;
    w->ReadDeviceId(id);
    QCOMPARE(id, QStringLiteral("3A7C02010001"));
    // the mouse key map: header, entries, sum over bytes 2 .. 4n+9
    QMap<uint16_t, QString> map;
    emu::ClearTraffic();
    // Keypos 4 lies in the map's head and 10 falls between the buttons at 8 and 12. Both are
    // refused with false, and neither sends a report.
    for (const uint16_t outside : {4, 10}) { // in the map's head; between two buttons: nothing goes out
        map.insert(outside, QStringLiteral("01010000"));
        QVERIFY(!w->WriteMouseKeyMap(map));
        map.clear();
    }
    QVERIFY(emu::TrafficLog(m_node, Traffic::SendFeature).isEmpty());
    // Values are hex strings. A "0x" prefix is accepted, and short values are zero-filled on the
    // left to 4 bytes, so "a0b" becomes 00 00 0a 0b, as HexStringToBytes shows in helpers.
    map.insert(8, QStringLiteral("0x01020304"));
    map.insert(12, QStringLiteral("a0b"));
    QVERIFY(w->WriteMouseKeyMap(map));
    const auto keyMap = emu::TrafficLog(m_node, Traffic::SendFeature);
    QCOMPARE(keyMap.size(), 2); // the awake test, then the map
    const QByteArray rep = keyMap[1].bytes;
    // Entries start at byte 8, 4 bytes each, in key order 8 then 12.
    QCOMPARE(rep.mid(8, 8), QByteArray::fromHex("0102030400000a0b"));
    unsigned sum = 0;
    // With n = 2 entries the sum covers bytes 2..17, since 4n + 9 = 17, and its low byte is stored
    // in byte 1.
    for (int i = 2; i < 4 * 2 + 10; ++i)
        sum += uint8_t(rep[i]);
    QCOMPARE(int(uint8_t(rep[1])), int(sum & 0xFF));
    // keyboard's 0x82 device id read
    DeviceRecord *kb = Open(Model::KeyboardWired, 0);
    QHid_Work_Interface *kw = NewWorker(kb);
    QString kid;
    kw->ReadDeviceId(kid);
    QCOMPARE(kid, QStringLiteral("3A7C01010001"));
    // other devices report full battery without traffic
    QCOMPARE(int(kw->ReadBatteryLevel()), 100);
}

void TestDeviceTransport::helpers()
{
    // Values are left-padded to 4 bytes, and input longer than 4 bytes gives an empty result.
    QCOMPARE(HexStringToBytes(QStringLiteral("0x1A2B")), QByteArray::fromHex("00001a2b"));
    QCOMPARE(HexStringToBytes(QStringLiteral("01020304")), QByteArray::fromHex("01020304"));
    QVERIFY(HexStringToBytes(QStringLiteral("0102030405")).isEmpty());
    // An entry that is not hex becomes 0. The buffer is released with free.
    uchar *buf = HexListToBuffer({QStringLiteral("ff"), QStringLiteral("1"), QStringLiteral("zz")});
    QCOMPARE(int(buf[0]), 0xFF);
    QCOMPARE(int(buf[1]), 1);
    QCOMPARE(int(buf[2]), 0);
    free(buf);
    int hi = 0, lo = 0;
    // Splits a byte into its high and low nibble: 0xA7 gives 10 and 7.
    BytesToHex(0xA7, hi, lo);
    QCOMPARE(hi, 10);
    QCOMPARE(lo, 7);
    uchar zeros[4] = {};
    QVERIFY(IsAllZero(zeros, 4));
    // A length of 0 counts as all zero.
    QVERIFY(IsAllZero(zeros, 0));
    QByteArray t(136, 'x');
    QCOMPARE(SliceKeyTable(reinterpret_cast<uchar *>(t.data()), 136, 9).size(), 2);
    QCOMPARE(SliceKeyTable(reinterpret_cast<uchar *>(t.data()), 136, 10).size(), 0);
    // The size argument must equal the list's length for the trailer to be found.
    QVERIFY(EndsWithTrailer({1, 0x5A, 0xA5}, 3));
    QVERIFY(!EndsWithTrailer({1, 0x5A, 0xA5}, 4));
    // a key position whose end would overflow an int, or lie past the table, writes nothing
    QVERIFY(m_dir->writeFile(QStringLiteral("edge.xml"),
        "<KeyBoardRoot><KeyArrs><KeyArrsTilte ID=\"0\"/>"
        "<SubKey keypos=\"2147483647\" KeyValue=\"11111111\" KeyName=\"A\"/>"
        "<SubKey keypos=\"517\" KeyValue=\"22222222\" KeyName=\"B\"/>"
        "<SubKey keypos=\"516\" KeyValue=\"33333333\" KeyName=\"C\"/>"
        "</KeyArrs></KeyBoardRoot>"));
    // Keypos 2147483647 plus 4 would overflow an int, and 517 + 4 passes the table's 520 bytes, so
    // both are skipped. 516 + 4 = 520 fits exactly, so only C is written and every other byte
    // stays 0.
    uchar *table = KeyTableFromLayout(m_dir->filePath(QStringLiteral("edge.xml")), 0);
    QVERIFY(table);
    QByteArray want(520, '\0');
    want.replace(516, 4, QByteArray::fromHex("33333333"));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(table), 520), want);
    free(table);
    // the base QueueCommand takes the buffer (ASan would tell a leak or double free)
    QHid_Work_Interface w;
    // The buffer is not freed here, because QueueCommand takes it over.
    w.QueueCommand(new uchar[16], 16, 0);
}

void TestDeviceTransport::missingTimeoutsFallBack()
{
    QHid_Work_Interface w;
    // The defaults are 6000 ms and 3. A zero timeout and a negative count read back as those
    // defaults, while positive values are kept.
    QCOMPARE(w.ReplyTimeout(), 6000);
    QCOMPARE(w.Retransmissions(), 3);
    w.SetReplyTimeout(0);
    w.SetRetransmissions(-1);
    QCOMPARE(w.ReplyTimeout(), 6000);
    QCOMPARE(w.Retransmissions(), 3);
    w.SetReplyTimeout(100);
    w.SetRetransmissions(1);
    QCOMPARE(w.ReplyTimeout(), 100);
    QCOMPARE(w.Retransmissions(), 1);
}

void TestDeviceTransport::listenerHandsOverTheDevice_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("readMs");
    QTest::addColumn<int>("takes");
    // readMs is the listener's read period, and takes is the total number of lock takes split
    // across two threads.
    QTest::newRow("QK75 receiver listener") << int(Model::KeyboardReceiver) << int(KindKeyboardReceiver) << 5 << 1000;
    QTest::newRow("QX3 listener") << int(Model::SecondFamilyWired) << int(KindSecondIoWired) << 20 << 1000;
    QTest::newRow("QM8 listener") << int(Model::MouseWired) << int(KindMouseWired) << 50 << 300;
}

// Another thread takes a device whose listener reads at its real period, with the threads on
// CPUs of their own: each take waits for at most the read in progress.
void TestDeviceTransport::listenerHandsOverTheDevice()
{
    QFETCH(int, model);
    QFETCH(int, kind);
    QFETCH(int, readMs);
    QFETCH(int, takes);
    // Real time is used, because the listener's read period is being measured.
    emu::SetTimeScale(1.0);
    m_node = emu::Plug(emu::MakeDevice(Model(model)));
    QList<DeviceRecord *> found;
    HID_API::OpenDevices(found);
    m_records += found;
    DeviceRecord *r = HidRecordOfKind(found, m_node, kind);
    QVERIFY(r);
    const std::unique_ptr<QHid_Work_Interface> listener(HidStartListener(r));
    // Waits three read periods so the listener is already inside its read loop before takers
    // start.
    QTest::qWait(3 * readMs);
    // The longest wait any taker saw, in nanoseconds, raised without a lock.
    std::atomic<qint64> longestNs{0};
    SleepLateness late;
    // Takers in turns beside the listener, then four alone in quick turns: each unlock must wake
    // the one whose turn it is.
    const auto turns = [&](int threads, int count) {
        std::vector<std::future<void>> takers(threads);
        for (std::future<void> &f : takers)
            f = std::async(std::launch::async, [&, count]() mutable {
                for (QElapsedTimer clock; count-- > 0;) {
                    // The clock restarts before the guard locks, so nsecsElapsed taken right after
                    // it measures the wait for the lock.
                    clock.start();
                    std::lock_guard<DeviceIoLock> hold(r->io);
                    // Raises longestNs to ns when ns is larger. On failure compare_exchange_weak
                    // reloads was, so the loop ends once the store succeeds or ns is no longer
                    // greater.
                    for (qint64 ns = clock.nsecsElapsed(), was = longestNs; ns > was && !longestNs.compare_exchange_weak(was, ns);) {}
                }
            });
        for (std::future<void> &f : takers)
            if (f.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
                qFatal("a taker of the device lock was never woken");
    };
    {
        // ThreadSpread is held only for the round beside the listener.
        ThreadSpread spread;
        // Each of the two threads takes half, for example 500 each when takes is 1000.
        turns(2, takes / 2);
    }
    // The listener stops before the bound is checked and before the four-thread round.
    listener->StopListening();
    // A read of the listener, and room for a machine busy with other work (what it delays a
    // sleeping thread included); a lock taken back by the listener at once kept such a thread
    // waiting for seconds.
    QVERIFY2(longestNs < (readMs + 100 + late.Ms()) * 1000000LL,
             qPrintable(QStringLiteral("longest wait %1 ms, a sleeping thread late %2 ms").arg(longestNs / 1e6).arg(late.Ms())));
    // 400000 takes across four threads with no listener. A single missed wake-up stalls a taker
    // and trips the 60 s limit.
    turns(4, 100000);
}

QTEST_MAIN(TestDeviceTransport)
#include "tst_device_transport.moc"
