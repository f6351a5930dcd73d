// Time to write a 64 KiB and a 128 KiB firmware image, PixArt over the cable, PixArt through the
// receiver and Geehy, with every report taking 1 ms in the emulator at time scale 1; printed
// with its ratio to the floor: the reports on the wire times 1 ms plus the waits the protocol
// mandates for what was sent (post-delays, packet time, polls, fixed sleeps; re-enumeration
// runs during the engine's own fixed sleeps). Then the whole update of a 128 KiB PixArt image
// from the tile's Yes to the mouse's tile back at its new version (download, dialog, worker stop,
// re-enumeration and arrival included), as a ratio to the engine's write time of the run above
// plus the arrival wait of the device list (100 ms), a reference rather than a floor, as the two
// runs vary. Runs for minutes.
#include "app/MainWidget.h"
#include "app/ProductCatalogue.h"
#include "device/DeviceRecord.h"
#include "device/HID_API.h"
#include "device/QKeyLableItem.h"
#include "firmware/CmdControlGeeHy.h"
#include "firmware/CmdControlPixArt.h"
#include "firmware/CmdThread.h"
#include "firmware/QUpdataDlg.h"
#include "firmware/Q_ZR_UpdataObjectManage.h"
#include "platform/HidPlatform.h"
#include "tests/emu/EmuControl.h"
#include "tests/emu/EmuGeehyBoot.h"
#include "tests/emu/EmuMouseYx.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/MessageAnswerer.h"
#include "tests/support/TestProgramDir.h"

#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QtTest>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstdio>

enum class Path { PixArtWired, PixArtReceiver, Geehy };

static double Measure(Path path, int kib, const QString &file)
{
    emu::Reset();
    auto mouse = std::make_shared<emu::MouseYx>(path != Path::PixArtReceiver);
    mouse->SetFeatureDelayMs(1);
    emu::Knobs knobs;
    knobs.writeDelayMs = 1;
    mouse->setKnobs(knobs);
    emu::GeehyKnobs boot;
    mouse->SetBootKnobs(boot);
    emu::Plug(mouse, false);
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    QByteArray image(kib * 1024, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 7 + i / 253);
    f.write(image);
    f.close();

    CmdControl *engine = nullptr;
    QVariantMap params{{"_fw_path", file}, {"_packet_time", 16}};
    if (path == Path::Geehy) {
        engine = new CmdControlGeeHy;
        params.insert({{"_vid", "0x3A7C"}, {"_pid", "0x0301"}, {"_version", "0x27"}});
    } else {
        engine = new CmdControlPixArt;
        params.insert({{"_verify_password", "3a7c03010001"}, {"_verify_vid", "0x3A7C"},
                       {"_verify_pid", path == Path::PixArtWired ? "0x0301" : "0x0302"}, {"_retry_cnt", 1000},
                       {"_wireless_mode", path == Path::PixArtReceiver},
                       {"_dongles", QJsonArray{QJsonObject{{"vid", "0x3A7C"}, {"pid", "0x0302"}}}}});
    }
    bool ok = false;
    QObject::connect(engine, &CmdControl::finished, [&] { ok = true; });
    engine->reset();
    engine->set_params(params);
    engine->setup();
    emu::ClearTraffic();
    const qint64 waitsBefore = FirmwareWaitTotalMs();
    QElapsedTimer t;
    t.start();
    engine->start();
    engine->wait();
    const double ms = t.nsecsElapsed() / 1e6;
    const qint64 waits = FirmwareWaitTotalMs() - waitsBefore;
    int reports = 0;
    for (const emu::Traffic &x : emu::TrafficLog())
        if (x.op == emu::Traffic::SendFeature || x.op == emu::Traffic::GetFeature || x.op == emu::Traffic::Write)
            ++reports;
    delete engine;
    const char *name = path == Path::PixArtWired ? "PixArt cable" : path == Path::PixArtReceiver ? "PixArt receiver" : "Geehy";
    const double floor = reports + double(waits);
    std::printf("%-16s %4d KiB: %8.1f s  floor %8.1f s (%6d reports, %8.1f s waits)  ratio %.3f %s\n", name, kib,
                ms / 1000, floor / 1000, reports, waits / 1000.0, ms / floor, ok ? "" : "(FAILED)");
    std::fflush(stdout);
    return ms;
}

// From the answer Yes on the tile's question to the tile of the re-enumerated mouse.
static double MeasureFromTile(const QByteArray &image)
{
    emu::Reset();
    ClearProductListCache();
    TestProgramDir dir;
    LoopbackHttpServer server;
    server.listen();
    const QByteArray catalogue = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<UpdataProduct><firm name=\"QUORIX\"/>"
        "<UpdataClass Name=\"QUORIX QX3_PixArt\"><Updata Typ=\"Wired_8K\" Open=\"on\" Version=\"V200\" recpath=\""
        + server.url("/fw.bin").toUtf8() + "\"/></UpdataClass></UpdataProduct>\n";
    server.setFile("/cat.xml", catalogue);
    server.setFile("/fw.bin", image);
    {
        QSettings ini(dir.filePath("SysBuild.ini"), QSettings::IniFormat);
        ini.setValue("Systime/UpdatadataIp", server.url("/cat.xml"));
    }
    auto mouse = std::make_shared<emu::MouseYx>(true);
    mouse->SetFeatureDelayMs(1);
    emu::Knobs knobs;
    knobs.writeDelayMs = 1;
    mouse->setKnobs(knobs);
    const uint32_t node = emu::Plug(mouse);

    QElapsedTimer t;
    double ms = -1;
    bool asked = false;
    MessageAnswerer yes(true, [&] {
        if (asked)
            return;
        asked = true; // the first question after the offer: the tile's
        t.start();
    });
    // Polls the end and closes the dialog (its modal loop runs the whole update).
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        HID_API *hid = HID_API::instance();
        QKeyLableItem *tile = hid ? hid->TileMap().value(mouse->node(), nullptr) : nullptr;
        if (ms < 0 && asked && mouse->node() != node && tile && tile->Device()->version == 0x200)
            ms = t.nsecsElapsed() / 1e6;
        QUpdataDlg *d = QUpdataDlg::ExistingInstance();
        if (ms >= 0 && d && d->isVisible() && d->IsOkShown())
            d->findChild<QPushButton *>("pushButton")->click();
    });
    poll.start(5);
    MainWidget w;
    w.Start();
    QTest::qWaitFor([&] {
        QKeyLableItem *tile = HID_API::instance()->TileMap().value(node, nullptr);
        return tile && tile->HasUpdate();
    }, 20000);
    asked = false;
    HID_API::instance()->TileMap().value(node)->on_ButUpdata_clicked();
    QTest::qWaitFor([&] { return ms >= 0 && !Q_ZR_UpdataObjectManage::IsBusy(); }, 600000);
    return ms;
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::HidHotplugSource::instance();
    QTemporaryDir dir;
    const QString file = dir.filePath("firmware.bin");
    double engine128 = 0;
    for (int kib : {64, 128})
        for (Path p : {Path::PixArtWired, Path::PixArtReceiver, Path::Geehy}) {
            const double ms = Measure(p, kib, file);
            if (kib == 128 && p == Path::PixArtWired)
                engine128 = ms;
        }
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    const double whole = MeasureFromTile(f.readAll());
    // Not a floor: the engine's time is that of the earlier run, and two runs differ by about 1 %,
    // so a ratio within 0.98 .. 1.02 means the rest of the path adds nothing to speak of.
    const double reference = engine128 + 100;
    std::printf("PixArt cable 128 KiB from the tile's Yes to the tile back: %8.1f s  engine's earlier run + waits "
                "%8.1f s  ratio %.3f (runs differ by about 1 %%) %s\n",
                whole / 1000, reference / 1000, whole / reference, whole < 0 ? "(FAILED)" : "");
    emu::Reset();
    return 0;
}
