// The Geehy firmware engine against the emulated QX3 mouse and the bootloader it turns into:
// the exact report traffic, images written byte for byte, and each fault ending in its text.
#include "firmware/CmdControlGeeHy.h"
#include "tests/emu/EmuControl.h"
#include "tests/emu/EmuGeehyBoot.h"
#include "tests/emu/EmuMouseYx.h"
#include "tests/support/HidTestSupport.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using emu::Traffic;
using BootKnob = std::function<void(emu::GeehyKnobs &)>;
// Registers the knob lambda type with Qt's meta-type system so the _data functions can carry it as
// a column and QFETCH can copy it out.
Q_DECLARE_METATYPE(BootKnob)

class TestFirmwareGeehy : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each test starts from a reset emulator with time running at a hundredth of real time and a
    // fresh QX3 mouse plugged in its normal mode; m_node keeps that first node.
    void init();
    void cleanup() { emu::Reset(); }
    void smallImageTraffic();
    void imagesWritten_data();
    void imagesWritten();
    void faults_data();
    void faults();

private:
    // Everything one update reported: each failure and message text in order, how many times
    // finished fired, every progress value, the wall time in milliseconds, and the engine's own
    // verdict on whether the device went away.
    struct Run
    {
        QStringList failed, messages;
        int finished = 0;
        QList<int> progress;
        qint64 ms = 0;
        bool absent = false; // the engine found its device gone
    };
    // Runs one update to its end on the calling thread: start then wait, so every signal has been
    // gathered into the returned Run before the engine is destroyed.
    Run Update(const QByteArray *file, const QVariantMap &extra = {}, qint64 stretchTo = 0);
    QVector<QByteArray> Writes(uint32_t node) const;

    QTemporaryDir m_dir;
    std::shared_ptr<emu::MouseYx> m_mouse;
    uint32_t m_node = 0;
};

void TestFirmwareGeehy::init()
{
    emu::Reset();
    emu::SetTimeScale(0.01);
    m_mouse = std::make_shared<emu::MouseYx>(true);
    m_node = emu::Plug(m_mouse, false);
}

// The bytes of each report written to the node, in the order the emulator logged them.
QVector<QByteArray> TestFirmwareGeehy::Writes(uint32_t node) const
{
    QVector<QByteArray> out;
    for (const Traffic &t : emu::TrafficLog(node, Traffic::Write))
        out.append(t.bytes);
    return out;
}

TestFirmwareGeehy::Run TestFirmwareGeehy::Update(const QByteArray *file, const QVariantMap &extra, qint64 stretchTo)
{
    // Removing any file left by an earlier row lets a null file mean that no firmware.bin exists
    // at all.
    const QString path = m_dir.filePath("firmware.bin");
    QFile::remove(path);
    if (file) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(*file);
        // Growing the file past what was written leaves zero bytes the engine can size but never
        // needs in memory; the 512 MiB row relies on this.
        if (stretchTo > 0)
            f.resize(stretchTo); // a hole: costs no disk
    }
    // Keys in extra replace these defaults, as the row with another product id does to make the
    // mouse unfindable.
    QVariantMap params{{"_fw_path", path}, {"_vid", "0x3A7C"}, {"_pid", "0x0301"}, {"_geehy_vid", "0x314b"},
                       {"_geehy_pid", "0x03ec"}, {"_version", "0x27"}, {"_packet_time", 16}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        params[it.key()] = it.value();
    CmdControlGeeHy engine;
    Run run;
    connect(&engine, &CmdControl::failed, [&](const QString &t) { run.failed << t; });
    connect(&engine, &CmdControl::message, [&](const QString &t) { run.messages << t; });
    connect(&engine, &CmdControl::finished, [&] { ++run.finished; });
    connect(&engine, &CmdControl::update_process, [&](int p) { run.progress << p; });
    // The engine is reset, given its parameters and set up before start; the lambdas write into
    // run by reference, which outlives the engine.
    engine.reset();
    engine.set_params(params);
    engine.setup();
    QElapsedTimer t;
    t.start();
    engine.start();
    engine.wait();
    run.ms = t.elapsed();
    run.absent = engine.DeviceAbsent();
    return run;
}

// A fixed image whose byte i is (i*13 + i/241) & 0xFF, so a byte sent to the wrong offset changes
// the comparison; for example, i = 242 gives 3146 + 1 = 3147, whose low byte is 75.
static QByteArray Firmware(int bytes)
{
    QByteArray f(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        f[i] = char((i * 13 + i / 241) & 0xFF);
    return f;
}

// Builds a 65-byte report: the id in byte 0, the payload from byte 1, and in byte 64 the low byte
// of the sum of bytes 1 to 63; a lone 0x11 payload gets 0x11 there.
static QByteArray Report(uint8_t id, const QByteArray &from1)
{
    QByteArray r(65, '\0');
    r[0] = char(id);
    r.replace(1, from1.size(), from1);
    unsigned sum = 0;
    for (int i = 1; i < 64; ++i)
        sum += uint8_t(r[i]);
    r[64] = char(sum & 0xFF);
    return r;
}

void TestFirmwareGeehy::smallImageTraffic()
{
    // 117 bytes are two full 58-byte packets and one of a single byte, which is why progress reads
    // 0, 33, 66.
    const QByteArray file = Firmware(117);
    const Run run = Update(&file);
    QVERIFY2(HidNoModelErrors(), "model errors");
    QCOMPARE(run.failed, QStringList());
    QCOMPARE(run.finished, 1);
    QCOMPARE(run.progress, (QList<int>{0, 33, 66}));
    // The mouse in normal mode sees exactly one report, id 9 carrying 0x11, before it turns into
    // its bootloader.
    QCOMPARE(Writes(m_node), QVector<QByteArray>{Report(9, QByteArray::fromHex("11"))});
    const std::shared_ptr<emu::GeehyBoot> boot = m_mouse->Bootloader();
    QVERIFY(boot);
    unsigned sum = 0;
    for (char c : file)
        sum += uint8_t(c);
    // The length goes as 0x75 = 117 in four little-endian bytes; the data packets count down from
    // 2 to 0 in bytes 2 and 3, with the payload length in byte 5 (58, then 1); the checksum goes
    // as the plain byte sum in eight hex digits, then the version 0x27 from the parameters, then
    // 0x55.
    const QVector<QByteArray> expected{
        Report(0, QByteArray::fromHex("25")),
        Report(0, QByteArray::fromHex("2275000000")),
        Report(0, QByteArray::fromHex("330002003a") + file.mid(0, 58)),
        Report(0, QByteArray::fromHex("330001003a") + file.mid(58, 58)),
        Report(0, QByteArray::fromHex("33000000 01") + file.mid(116)),
        Report(0, QByteArray::fromHex("44") + QByteArray::fromHex(QByteArray::number(sum, 16).rightJustified(8, '0'))),
        Report(0, QByteArray::fromHex("242700")),
        Report(0, QByteArray::fromHex("55")),
    };
    QCOMPARE(Writes(boot->node()), expected);
    QCOMPARE(boot->Written(), file);
    // The mouse comes back in normal mode and answers the status probe with the written version.
    QTRY_VERIFY(emu::DeviceOf(m_mouse->node()) && emu::PathOf(m_mouse->node()) != emu::PathOf(m_node));
    QCOMPARE(m_mouse->GeehyVersion(), uint8_t(0x27));
}

void TestFirmwareGeehy::imagesWritten_data()
{
    QTest::addColumn<int>("fileBytes");
    QTest::addColumn<bool>("startInBootloader");
    QTest::addColumn<BootKnob>("knob");
    QTest::addColumn<bool>("twin"); // another QX3 waits in its bootloader; this mouse is the chosen one
    const BootKnob none = [](emu::GeehyKnobs &) {};
    QTest::newRow("58 bytes: one packet numbered 0") << 58 << false << none << false;
    QTest::newRow("64 KiB") << 65536 << false << none << false;
    QTest::newRow("already in its bootloader: no switch") << 4096 << true << none << false;
    QTest::newRow("acks lost twice: resent") << 4096 << false << BootKnob([](emu::GeehyKnobs &k) { k.lostAcks = 2; }) << false;
    QTest::newRow("busy for three acks: resent") << 4096 << false << BootKnob([](emu::GeehyKnobs &k) { k.busyAcks = 3; }) << false;
    QTest::newRow("chosen, another mouse in its bootloader") << 4096 << false << none << true;
    QTest::newRow("chosen in its bootloader, another too") << 4096 << true << none << true;
}

void TestFirmwareGeehy::imagesWritten()
{
    QFETCH(int, fileBytes);
    QFETCH(bool, startInBootloader);
    QFETCH(BootKnob, knob);
    QFETCH(bool, twin);
    emu::GeehyKnobs knobs;
    knob(knobs);
    std::shared_ptr<emu::GeehyBoot> boot, twinBoot;
    QVariantMap chosen;
    // The other mouse is plugged and unplugged first, so only its bootloader is listed, ahead of
    // this mouse's; the path and port parameters must make the engine pass it over.
    if (twin) { // listed before this mouse's own bootloader
        auto other = std::make_shared<emu::MouseYx>(true);
        emu::Unplug(emu::Plug(other, false), false);
        twinBoot = std::make_shared<emu::GeehyBoot>(other);
        emu::Plug(twinBoot, false);
        chosen = {{"_device_path", emu::PathOf(m_node)}, {"_device_port", m_mouse->port()}};
    }
    // A mouse already in its bootloader takes the knobs directly; otherwise SetBootKnobs hands
    // them to the bootloader that the switch creates.
    if (startInBootloader) {
        emu::Unplug(m_node, false);
        boot = std::make_shared<emu::GeehyBoot>(m_mouse);
        boot->knobs = knobs;
        emu::Plug(boot, false);
    } else {
        m_mouse->SetBootKnobs(knobs);
    }
    const QByteArray file = Firmware(fileBytes);
    const Run run = Update(&file, chosen);
    QVERIFY2(HidNoModelErrors(), "model errors");
    QCOMPARE(run.failed, QStringList());
    QCOMPARE(run.finished, 1);
    if (twinBoot)
        QVERIFY(Writes(twinBoot->node()).isEmpty() && twinBoot->Written().isEmpty());
    if (!boot)
        boot = m_mouse->Bootloader();
    QVERIFY(boot);
    QCOMPARE(boot->Written(), file);
    QCOMPARE(boot->WrittenVersion(), uint16_t(0x27));
    // The normal-mode node sees writes exactly when the engine had to send the switch request.
    QCOMPARE(Writes(m_node).isEmpty(), startInBootloader);
    // Every handle the engine opened on the bootloader is closed again.
    QCOMPARE(emu::OpenHandles(boot->node()), 0);
}

void TestFirmwareGeehy::faults_data()
{
    QTest::addColumn<int>("fileBytes"); // -1: no file
    QTest::addColumn<BootKnob>("knob");
    QTest::addColumn<bool>("ignoreSwitch");
    QTest::addColumn<QVariantMap>("extra");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("switched"); // the mouse went into its bootloader
    QTest::addColumn<bool>("gone");     // the update ended because the device went
    const BootKnob none = [](emu::GeehyKnobs &) {};
    QTest::newRow("missing file") << -1 << none << false << QVariantMap() << "missing firmware.bin" << false << false;
    QTest::newRow("empty file") << 0 << none << false << QVariantMap() << "firmware data error" << false << false;
    // 65537 packets of 58 bytes, one more than the 65536 numbers that two packet-number bytes can
    // hold.
    QTest::newRow("more packets than can be numbered") << 65537 * 58 << none << false << QVariantMap()
                                                       << "firmware data error" << false << false;
    // 512 MiB is above the 64 MiB threshold in faults, so it goes to disk as a sparse file and
    // must be refused without being read.
    QTest::newRow("512 MiB: refused unread") << (512 << 20) << none << false << QVariantMap() << "firmware data error"
                                             << false << false;
    QTest::newRow("acks lost seven times") << 4096 << BootKnob([](emu::GeehyKnobs &k) { k.lostAcks = 7; }) << false
                                           << QVariantMap() << "upgrade_send_fw_data failed" << true << false;
    QTest::newRow("corrupted byte: CRC") << 4096 << BootKnob([](emu::GeehyKnobs &k) { k.corruptDataAt = 1000; })
                                         << false << QVariantMap() << "upgrade_send_crc_code failed" << true << false;
    QTest::newRow("vanishes at packet 3") << 4096 << BootKnob([](emu::GeehyKnobs &k) { k.vanishAtPacket = 3; })
                                          << false << QVariantMap() << "upgrade_send_fw_data failed" << true << true;
    QTest::newRow("image larger than the flash") << 4096 << BootKnob([](emu::GeehyKnobs &k) { k.flashSize = 4000; })
                                                 << false << QVariantMap() << "upgrade_send_fw_length failed" << true << false;
    // The mouse ignores the switch request, so no bootloader ever appears and the engine ends on
    // its status check.
    QTest::newRow("bootloader never appears") << 4096 << none << true << QVariantMap() << "unknown device status" << false << false;
    QTest::newRow("another mouse's ids") << 4096 << none << false << QVariantMap{{"_pid", "0x0305"}}
                                         << "can't find device" << false << true;
}

void TestFirmwareGeehy::faults()
{
    QFETCH(int, fileBytes);
    QFETCH(BootKnob, knob);
    QFETCH(bool, ignoreSwitch);
    QFETCH(QVariantMap, extra);
    QFETCH(QString, failure);
    QFETCH(bool, switched);
    QFETCH(bool, gone);
    emu::GeehyKnobs knobs;
    knob(knobs);
    m_mouse->SetBootKnobs(knobs);
    m_mouse->SetIgnoreBootloaderRequest(ignoreSwitch);
    // Above 64 MiB the buffer stays empty and Update stretches the file on disk to fileBytes
    // instead.
    const bool huge = fileBytes > (64 << 20);
    const QByteArray file = Firmware(huge ? 0 : std::max(fileBytes, 0));
    const Run run = Update(fileBytes < 0 ? nullptr : &file, extra, huge ? fileBytes : 0);
    QVERIFY2(HidNoModelErrors(), "model errors");
    QCOMPARE(run.failed, QStringList{failure});
    QCOMPARE(run.finished, 0);
    QCOMPARE(run.absent, gone);
    QCOMPARE(bool(m_mouse->Bootloader()), switched);
    // Without a switch, and unless the mouse ignored the request, the engine refused before
    // writing anything to the mouse, not even the switch request.
    if (!switched && !ignoreSwitch)
        QVERIFY(Writes(m_node).isEmpty()); // nothing reached the mouse
    if (const auto boot = m_mouse->Bootloader()) {
        QVERIFY(boot->Written().isEmpty());
        // Whatever reached the bootloader, the closing 0x55 report was never among it after a
        // failure.
        for (const QByteArray &w : Writes(boot->node()))
            QVERIFY(uint8_t(w[1]) != 0x55);
    }
    // Each ends within the waits its retries allow at this time scale.
    QVERIFY2(run.ms < 6000, qPrintable(QString::number(run.ms)));
    // The failed run leaves no handle open on the mouse's first node.
    QCOMPARE(emu::OpenHandles(m_node), 0);
}

// The tests need no widgets, so the application runs without a GUI.
QTEST_GUILESS_MAIN(TestFirmwareGeehy)
#include "tst_firmware_geehy.moc"
