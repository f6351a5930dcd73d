// The chip-family updater against the emulated QX3 mouse, its receiver and its Geehy
// bootloader: the engine's parameters, images written byte for byte, one end step per run.
#include "app/QXM_Process.h"
#include "device/DeviceRecord.h"
#include "firmware/CmdControlPixArt.h"
#include "firmware/Q_YX_FW_Updata.h"
#include "tests/emu/EmuControl.h"
#include "tests/emu/EmuMouseYx.h"
#include "tests/support/HidTestSupport.h"
#include "tests/support/TestProgramDir.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

class TestYxUpdater : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestProgramDir> m_dir;

    // Points the record at the emulator node and picks the receiver's identity (product 0x0302,
    // wireless and awake) or the wired mouse's (0x0301, wired); both get the same code text, which
    // is what the PixArt fault row below checks the flash against.
    static void Fill(DeviceRecord &r, bool receiver, uint32_t node)
    {
        SetDevicePath(&r, emu::PathOf(node));
        r.vendorId = 0x3A7C;
        r.productId = receiver ? 0x0302 : 0x0301;
        r.connectionState = receiver ? StateWirelessAwake : StateWired;
        r.SetCodeText("3a7c03010001");
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_dir = std::make_unique<TestProgramDir>();
        QXM_Process::instance()->ReloadLanguage(0);
    }
    // Every test starts from an empty emulator, with its time scaled by 0.01 so the engines' waits
    // fit within the 30 s wait of updates().
    void init() { emu::Reset(), emu::SetTimeScale(0.01); }
    void cleanup() { emu::Reset(); }

    void engineParams()
    {
        Q_YX_FW_Updata::Target t;
        t.valid = true, t.vendorId = 0x3A7C, t.productId = 0x0302, t.code = "3a7c03010001";
        t.path = "/dev/hidraw5", t.port = "3-1.2";
        // The parameters shared by every case: ids are written as lowercase hex without leading
        // zeros, so product 0x0302 becomes "302", and the code text doubles as the verify
        // password.
        const QVariantMap common{{"_verify_password", "3a7c03010001"}, {"_verify_vid", "3a7c"}, {"_verify_pid", "302"},
                                 {"_retry_cnt", 1000}, {"_packet_time", 16}, {"_wireless_mode", false},
                                 {"_fw_path", "/p/fw.bin"}, {"_develop_mode", false},
                                 {"_device_path", "/dev/hidraw5"}, {"_device_port", "3-1.2"}};
        t.connectionState = StateWired;
        // The third argument picks the PixArt set when true and the Geehy set when false.
        QCOMPARE(Q_YX_FW_Updata::EngineParams(t, "/p/fw.bin", true), common);
        // Through the receiver the PixArt engine finds the receiver by the record's own ids.
        t.connectionState = StateWirelessAsleep;
        QVariantMap rx = common;
        rx["_wireless_mode"] = true;
        rx["_dongles"] = QJsonArray{QJsonObject{{"vid", "3a7c"}, {"pid", "302"}}};
        QCOMPARE(Q_YX_FW_Updata::EngineParams(t, "/p/fw.bin", true), rx);
        // Geehy: the catalogue's version, "0x27" only without one.
        t.connectionState = StateWired;
        QVariantMap geehy = common;
        // Geehy adds the record's own ids and fixed bootloader ids; with geehyVersion left unset
        // the version falls back to "0x27".
        geehy.insert({{"_vid", "3a7c"}, {"_pid", "302"}, {"_geehy_vid", "0x314b"}, {"_geehy_pid", "0x03ec"}, {"_version", "0x27"}});
        QCOMPARE(Q_YX_FW_Updata::EngineParams(t, "/p/fw.bin", false), geehy);
        t.geehyVersion = 0x31;
        geehy["_version"] = "0x31";
        QCOMPARE(Q_YX_FW_Updata::EngineParams(t, "/p/fw.bin", false), geehy);
        // A default Target (not valid) gets an empty map, not a partial one.
        QVERIFY(Q_YX_FW_Updata::EngineParams(Q_YX_FW_Updata::Target(), "/p/fw.bin", true).isEmpty());
    }

    void updates_data()
    {
        QTest::addColumn<bool>("pixArt");
        QTest::addColumn<bool>("receiver");
        QTest::addColumn<bool>("more"); // the receiver's PixArt update follows, started from the end step
        QTest::addColumn<bool>("fault");
        QTest::newRow("PixArt wired") << true << false << false << false;
        QTest::newRow("PixArt through the receiver") << true << true << false << false;
        QTest::newRow("Geehy wired") << false << false << false << false;
        QTest::newRow("PixArt pair") << true << false << true << false;
        QTest::newRow("PixArt, another mouse's identity") << true << false << false << true;
        QTest::newRow("Geehy pair, acks lost") << false << false << true << true;
    }
    void updates()
    {
        QFETCH(bool, pixArt);
        QFETCH(bool, receiver);
        QFETCH(bool, more);
        QFETCH(bool, fault);
        // Each run updates one emulated device; rx is only plugged when a second, receiver run
        // follows.
        auto mouse = std::make_shared<emu::MouseYx>(!receiver), rx = std::make_shared<emu::MouseYx>(false);
        emu::Plug(mouse, false);
        if (more)
            emu::Plug(rx, false);
        // This identity differs from the record's code text only in its last byte, and the
        // expected result is no bytes written and text 411 in place of the success text.
        if (fault && pixArt)
            mouse->WithFlash([](emu::PixArtFlash &f) { f.knobs.identity = QByteArray::fromHex("3a7c03010009"); });
        // Seven lost acknowledgements make the Geehy run end through UpdaterDone with text 411 and
        // nothing written.
        if (fault && !pixArt)
            mouse->SetBootKnobs([] { emu::GeehyKnobs k; k.lostAcks = 7; return k; }());
        // The pattern (i * 11 + i / 239) mod 256 rarely repeats, so a shifted or dropped byte
        // shows in the comparison; for example i = 239 gives 2629 + 1 = 2630, stored as 70.
        QByteArray file(3000, '\0');
        for (int i = 0; i < file.size(); ++i)
            file[i] = char(i * 11 + i / 239);
        QVERIFY(m_dir->writeFile("Buff/QX3/fw.bin", file));
        const QString path = m_dir->filePath("Buff/QX3/fw.bin");
        DeviceRecord record, rxRecord;
        Fill(record, receiver, mouse->node()), Fill(rxRecord, true, rx->node());

        Q_YX_FW_Updata updater;
        QStringList events; // what the dialog and the manager are told, in order
        // Counts dialogs opened; each run must open exactly one.
        int pops = 0;
        connect(&updater, &Q_YX_FW_Updata::popdlg, [&] { ++pops; });
        connect(&updater, &Q_YX_FW_Updata::hidebutton, [&] { events << "ok"; });
        connect(&updater, &Q_YX_FW_Updata::Dispmessg, [&](const QString &t) { events << t; });
        connect(&updater, &Q_YX_FW_Updata::UpdataStep, [&](int s) { events << QString::number(s); });
        connect(&updater, &Q_YX_FW_Updata::hidedlg, [&] { events << "hide"; });
        // Both end signals come here. With more set, the second run starts only while exactly one
        // "ok" is logged; the second run's own "ok" stops a third start from its end step.
        const auto end = [&](const char *what) {
            events << what;
            if (more && events.count("ok") == 1) // the second starts inside the first one's end step
                updater.SetDevices(&rxRecord, nullptr), updater.on_YXstartUpdata(path);
        };
        connect(&updater, &Q_YX_FW_Updata::UpdateEnded, [&] { end("ended"); });
        connect(&updater, &Q_YX_FW_Updata::UpdaterDone, [&] { end("done"); });
        // The PixArt record goes in the first slot and the Geehy record in the second; the other
        // slot stays null.
        updater.SetDevices(pixArt ? &record : nullptr, pixArt ? nullptr : &record);
        updater.SetMoreToCome(more);
        updater.on_YXstartUpdata(path);
        const int runs = more ? 2 : 1;
        // Finished once the end signals add up to the number of runs, whichever signal each run
        // used.
        QTRY_VERIFY_WITH_TIMEOUT(events.count("ended") + events.count("done") == runs, 30000);
        // Late signals of the ended engines (QThread::finished comes after failed runs too)
        // make no further end step.
        QTest::qWait(300);
        QVERIFY2(HidNoModelErrors(), "model errors");
        QCOMPARE(pops, runs);
        QCOMPARE(events.count("ok"), runs);
        QCOMPARE(events.count("ended") + events.count("done"), runs);
        QStringList first{"ok"};
        // The Geehy success message is text 410 followed by text 425 on a new line.
        const QString done = pixArt ? GetLangText(410) : GetLangText(410) + "\n" + GetLangText(425);
        if (fault)
            first << GetLangText(411) << "done";
        else if (more) // no 100 before a second
            first << (pixArt ? QStringList{"ended"} : QStringList{done, "ended"});
        else // the texts come before the end step: the manager may say more of the whole update
            first << QStringList{done, "100", "ended"};
        if (more)
            first << "hide";
        // The first run's sequence starts at its "ok": a failure gives text 411 and "done" with no
        // 100; a run followed by another skips 100, and "hide" comes after its end step.
        QCOMPARE(events.mid(events.indexOf("ok"), first.size()), first);
        if (more)
            QCOMPARE(events.mid(events.lastIndexOf("ok") + 1), (QStringList{GetLangText(410), "100", "ended"}));
        QVERIFY(!updater.MoreToCome() && !updater.IsBusy());
        QByteArray written, rxWritten;
        mouse->WithFlash([&](emu::PixArtFlash &f) { written = f.Written(); });
        rx->WithFlash([&](emu::PixArtFlash &f) { rxWritten = f.Written(); });
        if (!pixArt)
            written = mouse->Bootloader()->Written();
        // PixArt flash holds the image built from the file, while the Geehy bootloader holds the
        // file's bytes as they are.
        const QByteArray image = QByteArray::fromStdString(CmdControlPixArt::ImageOf(file));
        QCOMPARE(written, fault ? QByteArray() : pixArt ? image : file);
        QCOMPARE(rxWritten, more ? image : QByteArray());
    }
};

QTEST_MAIN(TestYxUpdater)
#include "tst_firmware_yx_updater.moc"
