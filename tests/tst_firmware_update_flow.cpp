// Firmware updates from the device tile to the device coming back: the sample catalogue and
// firmware of tests/data/firmware served over loopback, the emulated QX3 (PixArt + Geehy) and a
// wired QM8 through the fake update library; then what must never reach a device.
#include "app/AppDirPath.h"
#include "app/MainWidget.h"
#include "app/ProductCatalogue.h"
#include "app/NestedWait.h"
#include "app/QXM_Process.h"
#include "app/TrayIcon.h"
#include "device/DeviceRecord.h"
#include "device/HID_API.h"
#include "device/QHID_TempWokThred.h"
#include "device/QKeyLableItem.h"
#include "firmware/CmdControlPixArt.h"
#include "firmware/DownTask.h"
#include "firmware/QDownTaskManage.h"
#include "firmware/QUpdataDlg.h"
#include "firmware/QWebDeviceVersionCheck.h"
#include "firmware/CatalogueClass.h"
#include "firmware/DeviceStatusProbe.h"
#include "firmware/Q_ZR_UpdataObjectManage.h"
#include "firmware/Q_YX_FW_Updata.h"
#include "firmware/Q_ZY_FW_Updata.h"
#include "device/QHid_Threads_Manage.h"
#include "device/QHid_Work_Interface.h"
#include "platform/HidPlatform.h"
#include "platform/UpdateLibrary.h"
#include "tests/emu/EmuControl.h"
#include "tests/emu/EmuMouseYx.h"
#include "tests/support/HidTestSupport.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/MessageAnswerer.h"
#include "tests/support/TestProgramDir.h"
#include "widgets/QMaskGrayLabel.h"

#include <QAbstractButton>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <thread>

namespace {
QByteArray Sample(const char *name)
{
    QFile f(QStringLiteral(QUORIX_SOURCE_PROGRAMDIR "/../tests/data/firmware/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The dialog's last words, read and answered (OK) once the update chain has ended.
struct DialogCloser
{
    QTimer timer;
    QString text;
    int closed = 0;
    std::function<void()> beforeOk; // runs while the ended update's dialog still waits for OK
    bool escape = false; // answered by Escape, not OK
    DialogCloser()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QUpdataDlg *d = QUpdataDlg::ExistingInstance();
            if (!d || !d->isVisible() || !d->IsOkShown() || Q_ZR_UpdataObjectManage::IsBusy())
                return;
            text = d->MessageText();
            ++closed;
            if (beforeOk)
                beforeOk();
            escape ? QTest::keyClick(d, Qt::Key_Escape) : d->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
        });
        timer.start(50);
    }
};

QKeyLableItem *TileOf(uint32_t node)
{
    HID_API *hid = HID_API::instance();
    return hid ? hid->TileMap().value(node, nullptr) : nullptr;
}

// Holds a record's device from a thread of its own, as its listener may, until released (5 s at most).
struct DeviceHolder
{
    std::atomic<bool> held{false}, release{false}, released{false};
    std::thread thread;
    explicit DeviceHolder(DeviceRecord *r) : thread([this, r] {
        std::lock_guard lock(r->io);
        held = true;
        for (QDeadlineTimer limit(5000); !release && !limit.hasExpired();)
            QThread::msleep(1);
        released = true;
    })
    {
        while (!held)
            QThread::msleep(1);
    }
    ~DeviceHolder() { release = true, thread.join(); }
};

std::shared_ptr<emu::MouseYx> PlugQx3()
{
    auto mouse = std::static_pointer_cast<emu::MouseYx>(emu::MakeDevice(emu::Model::SecondFamilyWired));
    emu::Plug(mouse);
    return mouse;
}
} // namespace

class TstFirmwareUpdateFlow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void mousePairFromTileToNewVersions();
    void wiredMouseThroughLibrary_data();
    void wiredMouseThroughLibrary();
    void libraryUpdateStopsItsOwnDevice();
    void nothingUnconfirmedOrIncompleteIsWritten_data();
    void nothingUnconfirmedOrIncompleteIsWritten();
    void tasksAndFilesRefused();
    void refusalNamesProductAndCause();
    void exitWaitsForEveryChip_data();
    void exitWaitsForEveryChip();
    void probeReadsPastNotices();
    void tileProbesOffTheWindowsThread_data();
    void tileProbesOffTheWindowsThread();
    void dialogTexts();

private:
    // Serves the sample catalogue (its addresses moved to this server) and the three files.
    void Serve(const QByteArray &pixArtOffer = "V200");

    std::unique_ptr<TestProgramDir> m_dir;
    std::unique_ptr<LoopbackHttpServer> m_server;
    // The program folder the shared library updater loaded its library from.
    std::unique_ptr<TestProgramDir> m_libraryDir;
};

void TstFirmwareUpdateFlow::initTestCase()
{
    platform::HidHotplugSource::instance();
    m_libraryDir.reset(new TestProgramDir);
    QVERIFY(QFile::copy(QStringLiteral(FAKE_UPDATE_LIBRARY), UpdateLibrary::FilePath(m_libraryDir->path())));
    QVERIFY(Q_ZY_FW_Updata::Instance()->HasLibrary());
    Q_ZY_FW_Updata::Instance()->SetRestartWaitMs(20);
}

void TstFirmwareUpdateFlow::init()
{
    emu::Reset();
    QWebDeviceVersionCheck::Instance()->NoteCheckFailed(0); // a fresh start: no check has ended yet
    // A twentieth: a download's 60 s stall time-out becomes 3 s. A file under 1 KiB (the catalogue,
    // the QM8 image) never restarts it, so its whole fetch and its sync to disk fall inside; a
    // busy machine's disk took that past the 0.6 s of a hundredth.
    emu::SetTimeScale(0.05);
    m_dir.reset(new TestProgramDir);
    ClearProductListCache();
    m_server.reset(new LoopbackHttpServer);
    QVERIFY(m_server->listen());
}

void TstFirmwareUpdateFlow::cleanup()
{
    QTRY_VERIFY_WITH_TIMEOUT(!Q_ZR_UpdataObjectManage::IsBusy(), 20000);
    QVERIFY(HidNoModelErrors());
    m_server.reset();
    m_dir.reset();
    emu::Reset();
}

void TstFirmwareUpdateFlow::Serve(const QByteArray &pixArtOffer)
{
    QByteArray xml = Sample("catalogue.xml");
    xml.replace("http://127.0.0.1:8765", m_server->url(QString()).toUtf8());
    xml.replace("\"V200\"", "\"" + pixArtOffer + "\"");
    m_server->setFile("/catalogue.xml", xml);
    for (const char *name : {"qx3_pixart_v200.bin", "qx3_geehy_v27.bin", "qm8_1.0.2.bin"})
        m_server->setFile(QByteArray("/") + name, Sample(name));
    QSettings ini(m_dir->filePath(QStringLiteral("SysBuild.ini")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Systime/UpdatadataIp"), m_server->url(QStringLiteral("/catalogue.xml")));
}

void TstFirmwareUpdateFlow::mousePairFromTileToNewVersions()
{
    Serve();
    auto mouse = PlugQx3();
    const uint32_t node = mouse->node();
    MessageAnswerer yes(true);
    DialogCloser closer;
    MainWidget w;
    w.Start();
    // The catalogue offers both chips: the button with text 339, the offered version in its tip.
    QTRY_VERIFY_WITH_TIMEOUT(TileOf(node) && TileOf(node)->FirstUpdateFound() && TileOf(node)->SecondUpdateFound(), 10000);
    QKeyLableItem *tile = TileOf(node);
    const QString code = tile->Device()->CodeText();
    QVERIFY(!code.isEmpty());
    QVERIFY(!tile->UpdateButton()->isHidden());
    QCOMPARE(qobject_cast<QAbstractButton *>(tile->UpdateButton())->text(), GetLangText(339) + "  ");
    QVERIFY(tile->UpdateButton()->toolTip().endsWith(": V200"));

    // Once the update has ended the mouse is listed again, before its dialog is answered.
    bool listedBeforeOk = false;
    closer.beforeOk = [&] { listedBeforeOk = QTest::qWaitFor([&] { return TileOf(mouse->node()); }, 5000); };
    int last = 0, stayed = 0; // Escape and a close halfway through each chip's write leave the dialog up
    connect(Q_YX_FW_Updata::Instance(), &Q_YX_FW_Updata::UpdataStep, &closer.timer, [&, d = QUpdataDlg::Instance()](int step) {
        if (std::exchange(last, step) < 50 && step >= 50)
            QTest::keyClick(d, Qt::Key_Escape), stayed += !d->close() && d->isVisible();
    });
    tile->on_ButUpdata_clicked();
    QTRY_COMPARE_WITH_TIMEOUT(closer.closed, 1, 60000);
    QCOMPARE(stayed, 2);
    QVERIFY(listedBeforeOk);
    QVERIFY(closer.text.startsWith(GetLangText(410)));
    QVERIFY(w.findChild<QMaskGrayLabel *>()->isHidden());

    // Both images as sent by the server, the second started 2000 ms after the first ended.
    QByteArray pixArt;
    mouse->WithFlash([&](emu::PixArtFlash &f) { pixArt = f.Written(); });
    QCOMPARE(pixArt, QByteArray::fromStdString(CmdControlPixArt::ImageOf(Sample("qx3_pixart_v200.bin"))));
    QVERIFY(mouse->Bootloader());
    QCOMPARE(mouse->Bootloader()->Written(), Sample("qx3_geehy_v27.bin"));
    qint64 firstEnd = 0; // the first update's last transfer (the old node's handles close later)
    for (const emu::Traffic &t : emu::TrafficLog(node))
        if (t.op != emu::Traffic::Close && t.op != emu::Traffic::Open)
            firstEnd = t.atMs;
    const qint64 secondStart = emu::TrafficLog(mouse->NodeAfterReboot(), emu::Traffic::Write).first().atMs;
    QVERIFY2(secondStart - firstEnd >= 1900, qPrintable(QString::number(secondStart - firstEnd)));

    // The mouse came back, its tile shown, with its code and new versions; nothing is offered any more.
    const uint32_t back = mouse->node();
    QTRY_VERIFY_WITH_TIMEOUT(TileOf(back) && !TileOf(back)->isHidden(), 10000);
    QCOMPARE(int(TileOf(back)->Device()->connectionState), int(StateWired));
    QCOMPARE(TileOf(back)->Device()->CodeText(), code);
    QCOMPARE(int(TileOf(back)->Device()->version), 0x200);
    QCOMPARE(int(mouse->GeehyVersion()), 0x27);
    QTRY_VERIFY_WITH_TIMEOUT(TileOf(back)->CheckCount() > 0, 5000);
    QVERIFY(!TileOf(back)->HasUpdate());
    QVERIFY(TileOf(back)->UpdateButton()->isHidden());
    QVERIFY(!HID_API::instance()->IsUpdating());
    QCOMPARE(m_server->requests().count(QStringLiteral("/qx3_pixart_v200.bin")), 1);
}

void TstFirmwareUpdateFlow::wiredMouseThroughLibrary_data()
{
    QTest::addColumn<QByteArray>("loadResult");
    QTest::addColumn<QByteArray>("states");
    QTest::addColumn<int>("textId");
    QTest::addColumn<int>("loads");
    QTest::newRow("written") << QByteArray("0") << QByteArray("0") << 410 << 1;
    QTest::newRow("file refused by the library") << QByteArray("1") << QByteArray("0") << 791 << 1;
    QTest::newRow("library never reports") << QByteArray("0") << QByteArray() << 411 << 1;
    QTest::newRow("library reports twice") << QByteArray("0") << QByteArray("3,0") << 411 << 1;
}

void TstFirmwareUpdateFlow::wiredMouseThroughLibrary()
{
    QFETCH(QByteArray, loadResult);
    QFETCH(QByteArray, states);
    QFETCH(int, textId);
    QFETCH(int, loads);
    qputenv("FAKE_UPDATE_LOAD_RESULT", loadResult);
    qputenv("FAKE_UPDATE_STATES", states);
    Serve();
    const uint32_t node = emu::Plug(emu::MakeDevice(emu::Model::MouseWired));
    MessageAnswerer yes(true);
    DialogCloser closer;
    closer.escape = true; // on the ended update's dialog, after "complete" or a failure, it is its OK
    MainWidget w;
    w.Start();
    QTRY_VERIFY_WITH_TIMEOUT(TileOf(node) && TileOf(node)->HasUpdate(), 10000);
    QVERIFY(TileOf(node)->UpdateButton()->toolTip().endsWith(": V1.0.2"));
    // the offer follows each language change after it
    for (uchar lan : {0, 1}) {
        w.on_setLanuage(lan);
        QCOMPARE(qobject_cast<QAbstractButton *>(TileOf(node)->UpdateButton())->text(), GetLangText(339) + "  ");
        QCOMPARE(TileOf(node)->UpdateButton()->toolTip(), GetLangText(399) + ": V1.0.2");
    }
    QLibrary fake(UpdateLibrary::FilePath(m_libraryDir->path()));
    auto loadCalls = reinterpret_cast<int (*)()>(fake.resolve("FakeUpdateLoadCalls"));
    auto lastFile = reinterpret_cast<const char *(*)()>(fake.resolve("FakeUpdateLastFile"));
    QVERIFY(loadCalls && lastFile);
    const int before = loadCalls();

    TileOf(node)->on_ButUpdata_clicked();
    QTRY_COMPARE_WITH_TIMEOUT(closer.closed, 1, 20000);
    // or the failure text followed by the cause
    QVERIFY2(closer.text.startsWith(GetLangText(textId)) || closer.text == GetLangText(411) + "\n" + GetLangText(textId),
             qPrintable(closer.text));
    QCOMPARE(loadCalls() - before, loads);
    QVERIFY(w.findChild<QMaskGrayLabel *>()->isHidden());
    QFile handed(QString::fromUtf8(lastFile()));
    QVERIFY(handed.open(QIODevice::ReadOnly));
    QCOMPARE(handed.readAll(), Sample("qm8_1.0.2.bin"));
    // The mouse was stopped for its update and is still plugged in: it comes back.
    QTRY_VERIFY_WITH_TIMEOUT(TileOf(node), 10000);
    QVERIFY(HID_API::instance()->Manager()->Worker(node));
    QVERIFY(!HID_API::instance()->IsUpdating());
}

void TstFirmwareUpdateFlow::libraryUpdateStopsItsOwnDevice()
{
    qputenv("FAKE_UPDATE_LOAD_RESULT", "0");
    qputenv("FAKE_UPDATE_STATES", "0");
    Serve();
    const uint32_t current = emu::Plug(emu::MakeDevice(emu::Model::MouseWired));
    const uint32_t updated = emu::Plug(emu::MakeDevice(emu::Model::MouseWired));
    MessageAnswerer yes(true);
    DialogCloser closer;
    MainWidget w;
    w.Start();
    QTRY_VERIFY_WITH_TIMEOUT(TileOf(current) && TileOf(updated) && TileOf(updated)->HasUpdate(), 10000);
    // The other mouse's page was opened last: it keeps its tile, worker and handles.
    HID_API::instance()->SetCurrentDeviceById(current);
    QPointer<QKeyLableItem> keptTile = TileOf(current);
    const int closedBefore = emu::CloseCount(current);
    TileOf(updated)->on_ButUpdata_clicked();
    QTRY_COMPARE_WITH_TIMEOUT(closer.closed, 1, 20000);
    QVERIFY2(closer.text.startsWith(GetLangText(410)), qPrintable(closer.text));
    QTRY_VERIFY_WITH_TIMEOUT(TileOf(updated), 10000);
    QVERIFY(emu::CloseCount(updated) > 0);
    QCOMPARE(emu::CloseCount(current), closedBefore);
    QVERIFY(keptTile && TileOf(current) == keptTile);
}

void TstFirmwareUpdateFlow::nothingUnconfirmedOrIncompleteIsWritten_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("pixArtStatus");   // the PixArt file's answer
    QTest::addColumn<qint64>("pixArtSent");  // sent before hanging up: -1 all, -2 no length, -3 chunked
    // 1 unplugged mid-update, 2 wrong identity, 3 that and no Geehy file, 4 no Geehy file, 5 it cut
    // short; only Geehy offered, PixArt listed at 6 the mouse's own V100, 7 an older V050; while the
    // files download 8 the other QX3's update is confirmed, 9 the mouse is unplugged; no USB port
    // read 10 (the same with another QX3: 11)
    QTest::addColumn<int>("knob");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<bool>("pixArtWritten");
    QTest::addColumn<bool>("geehyWritten");
    QTest::addColumn<int>("requests");       // firmware downloads asked for
    QTest::addColumn<int>("twin");           // another QX3 plugged 1 before this one, 2 after it
    QTest::newRow("cancel on the question") << false << 200 << qint64(-1) << 0 << false << false << false << 0 << 0;
    QTest::newRow("404") << true << 404 << qint64(-1) << 0 << false << false << true << 2 << 0;
    QTest::newRow("server error") << true << 500 << qint64(-1) << 0 << false << false << true << 2 << 0;
    QTest::newRow("short download") << true << 200 << qint64(1000) << 0 << false << false << true << 2 << 0;
    QTest::newRow("no length, ended by closing") << true << 200 << qint64(-2) << 0 << false << false << true << 2 << 0;
    QTest::newRow("chunked download") << true << 200 << qint64(-3) << 0 << false << false << true << 2 << 0;
    QTest::newRow("unplugged mid-update") << true << 200 << qint64(-1) << 1 << false << false << false << 2 << 0;
    QTest::newRow("first of the pair fails") << true << 200 << qint64(-1) << 2 << false << false << true << 2 << 0;
    QTest::newRow("fails, stays on its node") << true << 200 << qint64(-1) << 3 << false << false << false << 2 << 0;
    QTest::newRow("double click") << true << 200 << qint64(-1) << 0 << true << true << true << 2 << 0;
    QTest::newRow("second of two QX3") << true << 200 << qint64(-1) << 0 << false << true << true << 2 << 1;
    QTest::newRow("first of two QX3") << true << 200 << qint64(-1) << 0 << false << true << true << 2 << 2;
    QTest::newRow("unplugged mid-update, another QX3") << true << 200 << qint64(-1) << 1 << false << false << false << 2 << 2;
    QTest::newRow("Geehy 404") << true << 200 << qint64(-1) << 4 << false << true << false << 2 << 0;
    QTest::newRow("Geehy short download") << true << 200 << qint64(-1) << 5 << false << true << false << 2 << 0;
    QTest::newRow("only Geehy offered, PixArt current") << true << 200 << qint64(-1) << 6 << false << false << true << 1 << 0;
    QTest::newRow("only Geehy offered, PixArt listed older") << true << 200 << qint64(-1) << 7 << false << false << true << 1 << 0;
    QTest::newRow("only Geehy offered, two QX3") << true << 200 << qint64(-1) << 6 << false << false << true << 1 << 1;
    QTest::newRow("other QX3 confirmed during the downloads") << true << 200 << qint64(-1) << 8 << false << true << true << 2 << 2;
    QTest::newRow("unplugged during the downloads") << true << 200 << qint64(-1) << 9 << false << false << false << 2 << 0;
    QTest::newRow("no USB port read") << true << 200 << qint64(-1) << 10 << false << true << true << 2 << 0;
    QTest::newRow("no USB port read, another QX3") << true << 200 << qint64(-1) << 11 << false << false << false << 2 << 2;
}

void TstFirmwareUpdateFlow::nothingUnconfirmedOrIncompleteIsWritten()
{
    QFETCH(bool, confirm);
    QFETCH(int, pixArtStatus);
    QFETCH(qint64, pixArtSent);
    QFETCH(int, knob);
    QFETCH(bool, doubleClick);
    QFETCH(bool, pixArtWritten);
    QFETCH(bool, geehyWritten);
    QFETCH(int, requests);
    QFETCH(int, twin);
    const bool pair = knob != 6 && knob != 7; // both chips offered
    Serve(knob == 6 ? "V100" : knob == 7 ? "V050" : "V200");
    LoopbackHttpServer::Route route;
    route.status = pixArtStatus;
    route.body = Sample("qx3_pixart_v200.bin");
    route.sendBytes = pixArtSent >= 0 ? pixArtSent : -1;
    route.declaredLength = pixArtSent == -2 ? -2 : -1;
    route.chunked = pixArtSent == -3;
    if (knob == 8 || knob == 9)
        route.trickleMs = 25, route.trickleBytes = 64; // 1.6 s
    m_server->setRoute("/qx3_pixart_v200.bin", route);
    if (knob >= 3 && knob <= 5) // no Geehy file, or one cut short
        m_server->setRoute("/qx3_geehy_v27.bin", knob == 5 ? LoopbackHttpServer::Route{200, Sample("qx3_geehy_v27.bin"), -1, false, 1000, {}}
                                                           : LoopbackHttpServer::Route{404, {}, -1, false, -1, {}});
    const bool cut = pixArtStatus != 200 || pixArtSent != -1 || knob == 4 || knob == 5; // a download failed
    std::shared_ptr<emu::MouseYx> other = twin == 1 ? PlugQx3() : nullptr;
    auto mouse = PlugQx3();
    if (twin == 2)
        other = PlugQx3();
    const uint32_t node = mouse->node();
    for (auto &m : {mouse, other})
        if (m && knob >= 10)
            m->SetPort(QString());
    mouse->WithFlash([&](emu::PixArtFlash &f) {
        if (knob == 1)
            f.knobs.vanishAtPacket = 3;
        if (knob == 2 || knob == 3)
            f.knobs.identity = QByteArray::fromHex("3a7c030100ff");
    });
    MessageAnswerer answers(confirm);
    DialogCloser closer;
    MainWidget w;
    w.Start();
    QTRY_VERIFY_WITH_TIMEOUT(TileOf(node) && TileOf(node)->HasUpdate(), 10000);
    if (twin) // the start notice counts both mice
        QTRY_VERIFY2(answers.shown().contains(GetLangText(413).arg(2)), qPrintable(answers.shown()));
    if (!pair) // the button names the Geehy offer
        QCOMPARE(qobject_cast<QAbstractButton *>(TileOf(node)->UpdateButton())->text(), GetLangText(339) + "  ");
    const int handles = emu::OpenHandles(node);
    TileOf(node)->on_ButUpdata_clicked();
    if (doubleClick)
        TileOf(node)->on_ButUpdata_clicked(); // while its downloads run
    if (knob == 8 || knob == 9)
        QTRY_VERIFY(m_server->requests().contains("/qx3_pixart_v200.bin"));
    if (knob == 8) { // refused at once, and said so
        TileOf(other->node())->on_ButUpdata_clicked();
        QTRY_VERIFY(answers.shown().contains(GetLangText(1268)));
    }
    if (knob == 9)
        emu::Unplug(node);
    if (confirm) {
        QTRY_COMPARE_WITH_TIMEOUT(closer.closed, 1, 60000);
        if (knob == 9 || knob == 11)
            QCOMPARE(closer.text, GetLangText(411) + "\n" + GetLangText(knob == 9 ? 420 : 1269));
        else if (pair && pixArtWritten != geehyWritten) // which chip was written, and that the update is incomplete
            QVERIFY2(closer.text.startsWith(GetLangText(pixArtWritten ? 1265 : 1266)), qPrintable(closer.text));
        else // the Geehy update runs last
            QVERIFY2(closer.text.startsWith(GetLangText(geehyWritten ? 410 : 411)), qPrintable(closer.text));
        QCOMPARE(closer.text.contains(GetLangText(1086)), knob == 1); // only the unplug is named so
        QCOMPARE(closer.text.contains(GetLangText(1267)), cut && pixArtWritten != geehyWritten);
        QVERIFY(!(pixArtWritten || geehyWritten) || !closer.text.contains(GetLangText(417)));
    }
    int asked = 0;
    for (const QString &r : m_server->requests())
        asked += r.endsWith(QLatin1String(".bin"));
    QCOMPARE(asked, requests);
    QByteArray pixArt;
    mouse->WithFlash([&](emu::PixArtFlash &f) { pixArt = f.Written(); });
    QCOMPARE(!pixArt.isEmpty(), pixArtWritten);
    QCOMPARE(mouse->Bootloader() && !mouse->Bootloader()->Written().isEmpty(), geehyWritten);
    if (other) { // the other mouse was never asked to take an image, nor switched
        other->WithFlash([&](emu::PixArtFlash &f) { QVERIFY(f.Frames(0x80) + f.Frames(0x27) + f.Received().size() == 0); });
        QVERIFY(!other->Bootloader());
    }
    QVERIFY(!Q_ZR_UpdataObjectManage::IsBusy());
    QVERIFY(!HID_API::instance()->IsUpdating());
    if (knob == 1 || knob == 9) {
        // Gone mid-update: once plugged again it has its tile back.
        QTRY_VERIFY_WITH_TIMEOUT(!TileOf(node), 5000);
        const uint32_t again = emu::Plug(mouse);
        QTRY_VERIFY_WITH_TIMEOUT(TileOf(again), 10000);
    } else if (confirm) {
        // Back, on its node or a new one, holding what it held before; nothing stays open on a
        // node it left.
        QTRY_VERIFY_WITH_TIMEOUT(TileOf(mouse->node()), 10000);
        QTRY_COMPARE(emu::OpenHandles(mouse->node()), handles);
        if (mouse->node() != node)
            QCOMPARE(emu::OpenHandles(node), 0);
    }
}

void TstFirmwareUpdateFlow::tasksAndFilesRefused()
{
    Serve();
    DeviceRecord rec;
    rec.subType = 4;
    rec.kind = KindSecondFeatureWired;
    rec.connectionState = StateWired;
    rec.vendorId = 0x3A7C;
    rec.productId = 0x0301;
    // Device names that are not one plain name make no folder and no task.
    for (const QString &name : {QStringLiteral(".."), QStringLiteral("a/b"), QString()}) {
        rec.name = name;
        std::unique_ptr<DownTask> task(QDownTaskManage::MakeFirmwareTask(&rec));
        QCOMPARE(int(task->type), 0);
        QVERIFY(task->url.isEmpty() && task->folder.isEmpty());
    }
    // So do catalogue class names (a library device's folder is named after its class).
    const QByteArray entry = "><Updata Typ=\"Wired\" Open=\"on\" Version=\"V9\" recpath=\"http://127.0.0.1:1/x.bin\"/>";
    QVERIFY(m_dir->writeFile("bad.xml", "<UpdataProduct><firm name=\"QUORIX\"/><UpdataClass Name=\"..\"" + entry
                                            + "</UpdataClass><UpdataClass Name=\"a/b\"" + entry + "</UpdataClass></UpdataProduct>"));
    QWebDeviceVersionCheck *catalogue = QWebDeviceVersionCheck::Instance();
    QVERIFY(catalogue->ParseCatalogue(m_dir->filePath("bad.xml")));
    DeviceRecord wired;
    wired.subType = 1;
    wired.connectionState = StateWired;
    for (const QString &name : {QStringLiteral(".."), QStringLiteral("a/b")}) {
        QVERIFY(catalogue->ClassNamed(name) && catalogue->ClassNamed(name)->wired);
        wired.name = name;
        std::unique_ptr<DownTask> task(QDownTaskManage::MakeFirmwareTask(&wired));
        QCOMPARE(int(task->type), int(Q_ZR_UpdataObjectManage::TaskLibrary));
        QVERIFY(task->url.isEmpty() && task->folder.isEmpty());
    }
    rec.name = QStringLiteral("QUORIX QX3");
    std::unique_ptr<DownTask> good(QDownTaskManage::MakeFirmwareTask(&rec));
    QCOMPARE(int(good->type), int(Q_ZR_UpdataObjectManage::TaskPixArt));
    QCOMPARE(good->folder, AppDirPath() + "/Buff/QUORIX QX3/PixArt/");
    QCOMPARE(good->maxBytes, CmdControlPixArt::MaxImageBytes); // a larger download is refused

    // Finished downloads the dispatch still refuses: absent, a 10-character path, outside the
    // task's folder (through a link), not completed.
    const QString inside = good->folder + "fw.bin", tenCharacters = QStringLiteral("/tmp/Qx23a");
    QVERIFY(m_dir->writeFile("Buff/QUORIX QX3/PixArt/fw.bin", QByteArray(4096, 'x')));
    QVERIFY(m_dir->writeFile("outside.bin", QByteArray(4096, 'x')));
    QVERIFY(QFile::link(m_dir->filePath("outside.bin"), good->folder + "link.bin"));
    QFile::remove(tenCharacters);
    QVERIFY(QFile::copy(inside, tenCharacters));
    for (const QString &path : {good->folder + "gone.bin", tenCharacters, good->folder + "link.bin", inside}) {
        DownTask task = *good;
        task.filePath = path;
        task.status = path == inside ? DownTaskFailed : DownTaskDone;
        QVERIFY2(!Q_ZR_UpdataObjectManage::RunUpdataFile(&task, false), qPrintable(path));
    }
    QFile::remove(tenCharacters);
    QVERIFY(emu::TrafficLog().isEmpty());
    // Tasks of devices the list no longer holds (gone during their downloads) are dropped and
    // freed; the user is told.
    DialogCloser closer;
    QString product = QStringLiteral("66");
    closer.beforeOk = [&] { product = QUpdataDlg::Instance()->ButtonText(); };
    Q_ZR_UpdataObjectManage::StartUpdate({new DownTask(*good), new DownTask(*good)});
    QTRY_COMPARE(closer.closed, 1);
    QCOMPARE(closer.text, GetLangText(411) + "\n" + GetLangText(420));
    QVERIFY2(product.trimmed().isEmpty(), qPrintable(product));
    Q_ZR_UpdataObjectManage::StartUpdate({});
    QVERIFY(!Q_ZR_UpdataObjectManage::IsBusy());
}

void TstFirmwareUpdateFlow::refusalNamesProductAndCause()
{
    // Neither image comes with a length: both are refused, and the dialog that says so names
    // the mouse and the cause.
    Serve();
    LoopbackHttpServer::Route route;
    route.declaredLength = -2;
    for (const char *name : {"qx3_pixart_v200.bin", "qx3_geehy_v27.bin"}) {
        route.body = Sample(name);
        m_server->setRoute(QByteArray("/") + name, route);
    }
    SetUpdateDialogProduct(QStringLiteral("66"));
    auto mouse = PlugQx3();
    const uint32_t node = mouse->node();
    MessageAnswerer yes(true);
    DialogCloser closer;
    QString product;
    closer.beforeOk = [&] { product = QUpdataDlg::Instance()->ButtonText(); };
    MainWidget w;
    w.Start();
    QTRY_VERIFY_WITH_TIMEOUT(TileOf(node) && TileOf(node)->HasUpdate(), 10000);
    TileOf(node)->on_ButUpdata_clicked();
    QTRY_COMPARE_WITH_TIMEOUT(closer.closed, 1, 60000);
    QVERIFY2(product.trimmed().startsWith(GetLangText(415) + " "), qPrintable(product));
    QCOMPARE(closer.text, GetLangText(411) + "\n" + GetLangText(417));
    QByteArray pixArt;
    mouse->WithFlash([&](emu::PixArtFlash &f) { pixArt = f.Written(); });
    QVERIFY(pixArt.isEmpty());
    QVERIFY(!mouse->Bootloader() || mouse->Bootloader()->Written().isEmpty());
}

void TstFirmwareUpdateFlow::exitWaitsForEveryChip_data()
{
    QTest::addColumn<int>("readWriteMs"); // 0: no read; else a code read through the mouse, each write this long
    // While the tile's status probe is in an 8 s write the mouse's listener waits for it:
    // 1 the update is started, 2 the mouse is unplugged, 3 the program ends at once.
    QTest::addColumn<int>("probe");
    QTest::addColumn<int>("endSignal"); // 0: the tray's exit; else sent at every step from a fifth on
    QTest::newRow("at a fifth of the first chip") << 0 << 0 << 0;
    QTest::newRow("SIGTERM at a fifth of the first chip, and again") << 0 << 0 << int(SIGTERM);
    QTest::newRow("in the first stop's wait for a slow read") << 8000 << 0 << 0;
    QTest::newRow("started while the probe writes slowly") << 0 << 1 << 0;
    QTest::newRow("unplugged while the probe writes slowly") << 0 << 2 << 0;
    QTest::newRow("ended while the probe writes slowly") << 0 << 3 << 0;
}

// The tray's exit at a fifth of the first chip: both chips are written, then the program ends.
// Asked while the first chip's start waits for a slow read through the mouse: nothing is
// written, and the program ends before that read could have.
void TstFirmwareUpdateFlow::exitWaitsForEveryChip()
{
    QFETCH(int, readWriteMs);
    QFETCH(int, probe);
    QFETCH(int, endSignal);
    Serve();
    auto mouse = PlugQx3();
    const uint32_t node = mouse->node();
    MessageAnswerer yes(true);
    auto w = std::make_unique<MainWidget>();
    w->Start();
    QTRY_VERIFY_WITH_TIMEOUT(TileOf(mouse->node()) && TileOf(mouse->node())->HasUpdate(), 10000);
    QElapsedTimer sinceEnd; // from the last chip's end, or from the exit in the stop's wait
    QElapsedTimer sinceProbe; // from the probe's start
    if (probe) {
        DeviceRecord *io = HID_API::instance()->Manager()->Worker(node)->Device();
        QTRY_VERIFY(!DeviceStatusProbe::Running(io));
        emu::Knobs slow;
        slow.writeDelayMs = 8000, mouse->setKnobs(slow);
        QShowEvent show;
        QCoreApplication::sendEvent(TileOf(node), &show); // the tile asks its mouse again
        sinceProbe.start();
        int64_t reads = -1; // until the listener stops reading: the probe holds the mouse in its write
        while (reads != emu::ReadCalls() && sinceProbe.elapsed() < 4000)
            reads = emu::ReadCalls(), QTest::qWait(60);
        QVERIFY(DeviceStatusProbe::Running(io) && sinceProbe.elapsed() < 4000);
        mouse->setKnobs({}); // the write under way keeps its 8 s; the update's own ones are quick
    }
    if (probe == 2) {
        emu::Unplug(node);
        QTRY_VERIFY_WITH_TIMEOUT(!TileOf(node), 8000);
    }
    QObject within; // the connections end with the test
    const auto unhook = qScopeGuard([] { NestedWait::SetEnterHook(nullptr); });
    if (readWriteMs) {
        emu::Knobs slow;
        slow.writeDelayMs = readWriteMs, mouse->setKnobs(slow);
        QVERIFY(HID_API::instance()->CodeReader()->StartRead(HID_API::instance()->Manager()->Worker(mouse->node())));
        NestedWait::SetEnterHook([&](const char *file, int) {
            if (!sinceEnd.isValid() && Q_ZR_UpdataObjectManage::IsBusy() && QByteArray(file).endsWith("QHID_TempWokThred.cpp"))
                sinceEnd.start(), QTimer::singleShot(0, TrayIcon::Instance(), &TrayIcon::closeAll);
        });
    }
    connect(Q_YX_FW_Updata::Instance(), &Q_YX_FW_Updata::UpdataStep, &within, [endSignal](int step) {
        if (step >= 20)
            endSignal ? void(raise(endSignal)) : QTimer::singleShot(0, TrayIcon::Instance(), &TrayIcon::closeAll);
    });
    connect(Q_YX_FW_Updata::Instance(), &Q_YX_FW_Updata::UpdateEnded, &within, [&] { sinceEnd.start(); });
    QTimer::singleShot(60000, &within, [] { QCoreApplication::exit(1); }); // an end never carried out
    const int handles = emu::OpenHandles(mouse->node());
    if (probe < 2)
        TileOf(node)->on_ButUpdata_clicked();
    else
        sinceEnd.start(), QTimer::singleShot(0, TrayIcon::Instance(), &TrayIcon::closeAll);
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(sinceEnd.elapsed() < qMax(readWriteMs, 1000) && !Q_ZR_UpdataObjectManage::IsBusy());
    QVERIFY(!QUpdataDlg::Instance()->isVisible()); // nothing opened for the end
    QByteArray pixArt;
    mouse->WithFlash([&](emu::PixArtFlash &f) { pixArt = f.Written(); });
    const bool written = !readWriteMs && probe < 2;
    QCOMPARE(pixArt.isEmpty(), !written);
    QVERIFY(!readWriteMs || emu::OpenHandles(mouse->node()) <= handles); // nor opened again
    QCOMPARE(mouse->Bootloader() ? mouse->Bootloader()->Written() : QByteArray(), written ? Sample("qx3_geehy_v27.bin") : QByteArray());
    w.reset(); // the end waits for the probe's write, not a reply time-out (6 s) more
    QVERIFY2(probe < 2 || sinceProbe.elapsed() < 8000 + 3000, qPrintable(QString::number(sinceProbe.elapsed())));
    NestedWait::ClearEndRequest();
    TrayIcon::Destroy();
}

void TstFirmwareUpdateFlow::probeReadsPastNotices()
{
    auto mouse = PlugQx3();
    QList<DeviceRecord *> found;
    HID_API::OpenDevices(found);
    DeviceRecord *io = HidRecordOfKind(found, mouse->node(), KindSecondIoWired);
    QVERIFY(io);
    mouse->InjectNotice(1, 0x55); // waiting before the reply; its byte 3 is no version
    QCOMPARE(Q_ZR_UpdataObjectManage::ProbeDeviceStatus(io), 0x26);
    QCOMPARE(int(io->version), 0x26);
    mouse->SetGeehyVersion(0);
    QCOMPARE(Q_ZR_UpdataObjectManage::ProbeDeviceStatus(io), -1);
    QCOMPARE(int(io->version), 0);
    // Let go of while its probe waits for the device: closed only once the probe has ended, one
    // probe at a time, and the answer goes nowhere.
    auto holder = std::make_unique<DeviceHolder>(io);
    bool answered = false;
    QVERIFY(DeviceStatusProbe::Start(io, this, [&answered](int) { answered = true; }));
    QVERIFY(!DeviceStatusProbe::Start(io, this, [&answered](int) { answered = true; }));
    const auto closes = [&mouse] { return emu::TrafficLog(mouse->node(), emu::Traffic::Close).size(); };
    const int open = closes();
    found.removeOne(io);
    DeviceStatusProbe::CloseWhenFree(io);
    QVERIFY(DeviceStatusProbe::Running(io) && closes() == open);
    holder.reset();
    QTRY_VERIFY(!DeviceStatusProbe::Running(io));
    QCOMPARE(closes(), open + 1);
    QVERIFY(!answered);
    HidCloseAll(found);
}

void TstFirmwareUpdateFlow::tileProbesOffTheWindowsThread_data()
{
    QTest::addColumn<bool>("offered");
    QTest::newRow("no update address") << false;
    QTest::newRow("catalogue offers the second chip") << true;
}

// Showing a tile never waits for its device: another thread holds the device all along.
void TstFirmwareUpdateFlow::tileProbesOffTheWindowsThread()
{
    QFETCH(bool, offered);
    if (offered)
        Serve();
    auto mouse = PlugQx3();
    const uint32_t node = mouse->node();
    MainWidget w;
    w.Start();
    QTRY_VERIFY_WITH_TIMEOUT(TileOf(node) && TileOf(node)->SecondUpdateFound() == offered, 10000);
    QKeyLableItem *tile = TileOf(node);
    DeviceRecord *io = HID_API::instance()->Manager()->Worker(node)->Device();
    QTRY_VERIFY(!DeviceStatusProbe::Running(io));
    mouse->SetGeehyVersion(0x27); // what the catalogue offers: a new answer says nothing to update
    const auto probes = [node] { // the status requests (09 B1) the device was sent
        const QVector<emu::Traffic> log = emu::TrafficLog(node, emu::Traffic::Write);
        return std::count_if(log.cbegin(), log.cend(), [](const emu::Traffic &t) { return t.bytes.startsWith("\x09\xB1"); });
    };
    const auto writes = probes();
    const int checks = tile->CheckCount();
    QVERIFY(checks < 4);
    auto holder = std::make_unique<DeviceHolder>(io);
    QShowEvent show;
    QCoreApplication::sendEvent(tile, &show);
    QVERIFY(!holder->released); // returned while the device was held
    holder.reset();
    QCOMPARE(tile->CheckCount(), checks + 1);
    if (offered) // the probe ran once the device was free, and its answer reached the tile
        QTRY_VERIFY_WITH_TIMEOUT(!tile->SecondUpdateFound(), 5000);
    else // nothing offered: the device is not asked at all
        QTest::qWait(200);
    QCOMPARE(probes(), writes + (offered ? 1 : 0));
}

void TstFirmwareUpdateFlow::dialogTexts()
{
    QUpdataDlg *d = QUpdataDlg::Instance();
    for (int step : {5, 10, 15, 100})
        d->on_DispStup(step);
    const QByteArray log = m_dir->readFile(QStringLiteral("Log.txt"));
    QCOMPARE(log.count("updata: "), 2);
    QVERIFY(log.contains("updata: 10") && log.contains("updata: 100"));
    for (const QString &text : {QStringLiteral("Mouse firmware V12"), QStringLiteral("Mouse firmware ")}) {
        d->SetButtonText(text);
        d->SetButtonVersion(QStringLiteral("1012  "));
        QCOMPARE(d->ButtonText(), QStringLiteral("Mouse firmware 1012  "));
    }
    // Shown: progress 0, the opening text, no OK button until the update ended.
    d->show();
    QCOMPARE(d->Progress(), 0);
    QCOMPARE(d->MessageText(), GetLangText(414));
    QVERIFY(!d->IsOkShown());
    d->on_Hidebutton();
    QVERIFY(d->IsOkShown());
    d->on_hide();
    QVERIFY(!d->isVisible());
}

QTEST_MAIN(TstFirmwareUpdateFlow)
#include "tst_firmware_update_flow.moc"
