// The system-wide capture on a real X server (Xvfb): keys and buttons injected with XTest arrive
// through RECORD, the hooks and the event list as the right 4-byte records.
#include "app/MainWidget.h"
#include "app/QXM_Process.h"
#include "macros/QEditMacroPage_Iner.h"
#include "macros/QEditPage.h"
#include "macros/QJsonConfing.h"
#include "macros/QKeyHook.h"
#include "macros/QMouseHook.h"
#include "platform/linux/X11InputCapture.h"
#include "tests/support/MessageAnswerer.h"
#include "tests/support/TestProgramDir.h"
#include "tests/support/XvfbDisplay.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QtTest>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

class TestPlatformInputX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void injectedInputBecomesRecords();
    void editorRecordsIntoItsFile_data();
    void editorRecordsIntoItsFile();
    void noServer();

private:
    XvfbDisplay *m_xvfb = nullptr;
    Display *m_inject = nullptr;
};

void TestPlatformInputX11::initTestCase()
{
    // As under the program's X11 window system: the X library locks each display.
    XInitThreads();
    m_xvfb = new XvfbDisplay;
    if (m_xvfb->Name().isEmpty())
        QSKIP(qPrintable(m_xvfb->Why()));
    m_inject = XOpenDisplay(m_xvfb->Name().constData());
    QVERIFY2(m_inject, m_xvfb->Name().constData());
    int a, b, c, d;
    QVERIFY(XTestQueryExtension(m_inject, &a, &b, &c, &d));
}

void TestPlatformInputX11::cleanupTestCase()
{
    GlobalInputCapture::SetInstance(nullptr);
    if (m_inject)
        XCloseDisplay(m_inject);
    delete m_xvfb;
}

void TestPlatformInputX11::injectedInputBecomesRecords()
{
    TestProgramDir dir;
    GlobalInputCapture::SetInstance(std::make_unique<X11InputCapture>(m_xvfb->Name()));
    QWidget page;
    auto *list = new QEditMacroPage_Iner(&page);
    list->on_ActivatestudionTime(false);
    QVERIFY(list->StartHooks());
    QSignalSpy keys(QKeyHook::Instance(), &QKeyHook::HookKeyCodeValue);
    QSignalSpy buttons(QMouseHook::Instance(), &QMouseHook::HookMouseValue);

    // A, held about 120 ms. The server stamps each event while it handles it: the press between
    // `outer` starting and its sync, the release between the wait's end and its sync.
    QElapsedTimer outer;
    outer.start();
    XTestFakeKeyEvent(m_inject, 38, True, CurrentTime);
    XSync(m_inject, False);
    QElapsedTimer inner;
    inner.start();
    QTest::qWait(120);
    const qint64 heldAtLeast = inner.elapsed();
    XTestFakeKeyEvent(m_inject, 38, False, CurrentTime);
    XSync(m_inject, False);
    const qint64 heldAtMost = outer.elapsed();
    XTestFakeKeyEvent(m_inject, 104, True, CurrentTime); // keypad Enter
    XTestFakeKeyEvent(m_inject, 104, False, CurrentTime);
    for (uint button : {1u, 2u, 3u, 8u, 9u}) {
        XTestFakeButtonEvent(m_inject, button, True, CurrentTime);
        XTestFakeButtonEvent(m_inject, button, False, CurrentTime);
    }
    XSync(m_inject, False);
    QTRY_COMPARE_WITH_TIMEOUT(buttons.count(), 10, 5000);
    QCOMPARE(keys.count(), 4);
    list->StopHooks();

    const QByteArray records = list->EncodeMacro();
    QCOMPARE(records.size(), 14 * 4);
    auto delay = [&](int i) { return (uint(uchar(records[4 * i]) & 0x0F) << 16) | (uint(uchar(records[4 * i + 1])) << 8) | uchar(records[4 * i + 2]); };
    // kind and code of each record, without the delay
    QByteArray kinds;
    for (int i = 0; i < 14; ++i)
        kinds.append(char(uchar(records[4 * i]) & 0xF0)).append(records[4 * i + 3]);
    QCOMPARE(kinds.toHex(), QByteArray("0004" "8004" "0058" "8058" "2001" "a001" "2004" "a004" "2002" "a002" "2008" "a008" "2010" "a010"));
    QCOMPARE(delay(0), 0u); // the first key-down after the start
    // the hold as the server timed it, within what truly elapsed here (5 ms for the server clock's steps)
    QVERIFY2(delay(1) + 5 >= heldAtLeast && delay(1) <= heldAtMost + 5,
             qPrintable(QStringLiteral("%1 ms, held %2..%3 ms").arg(delay(1)).arg(heldAtLeast).arg(heldAtMost)));
    for (int i = 2; i < 14; ++i)
        QVERIFY2(delay(i) < 1000, qPrintable(QStringLiteral("record %1: %2 ms").arg(i).arg(delay(i))));
}

void TestPlatformInputX11::editorRecordsIntoItsFile_data()
{
    QTest::addColumn<int>("loaded"); // rows of the macro reopened
    // injected in order: a key code (button number below 10) pressed, or released when negative
    QTest::addColumn<QVector<int>>("input");
    // what the file holds after Save; empty: the list filled, and the file holds what its rows encode
    QTest::addColumn<QByteArray>("records");
    QTest::addColumn<int>("gone"); // at the limit: recorded rows removed for the releases
    QVector<int> clicks, taps;
    // Neighbouring taps of one key within a millisecond would be taken for auto-repeat: A and B take turns.
    for (int i = 0; i < 80; ++i)
        clicks << 1 + 2 * (i % 2) << -(1 + 2 * (i % 2)), taps << 38 + 18 * (i % 2) << -(38 + 18 * (i % 2));
    // The standard delay of 50 ms stands in for the typed times.
    QTest::newRow("A, B") << 0 << taps.mid(0, 4) << QByteArray("00003204" "80003204" "00003205" "80003205") << 0;
    // Record clicked with left Ctrl held: it is let go at the end
    const QVector<int> ctrlC{37, 54, -54};
    QTest::newRow("Ctrl held after Ctrl+C") << 0 << ctrlC << QByteArray("100032e0" "00003206" "80003206" "900032e0") << 0;
    QTest::newRow("reopened, Ctrl held after Ctrl+C") << 3 << ctrlC << QByteArray("20003201" "a0003201" "20003201" "100032e0" "00003206" "80003206" "900032e0" "a0003201") << 0;
    QTest::newRow("clicks to the limit") << 0 << clicks << QByteArray() << 1;
    QTest::newRow("key taps to the limit") << 0 << taps << QByteArray() << 1;
    QTest::newRow("Shift held from the first row to the limit") << 0 << (QVector<int>{50} << taps) << QByteArray() << 2;
    // F's press finds the list full
    QTest::newRow("overlapping keys at the limit") << 0 << (taps.mid(0, 150) << 40 << 41 << -40 << -41) << QByteArray() << 1;
    // F's release finds the list full
    QTest::newRow("rolled-over keys at the limit") << 0 << (taps.mid(0, 148) << 40 << 41 << -40 << -41) << QByteArray() << 2;
    QTest::newRow("reopened full, key tap") << QEditMacroPage_Iner::kMaxRows + 1 << QVector<int>{38, -38} << QByteArray() << 0;
    QTest::newRow("reopened full, click") << QEditMacroPage_Iner::kMaxRows + 1 << QVector<int>{3, -3} << QByteArray() << 0;
}

void TestPlatformInputX11::editorRecordsIntoItsFile()
{
    QFETCH(int, loaded);
    QFETCH(QVector<int>, input);
    QFETCH(QByteArray, records);
    QFETCH(int, gone);
    const int full = QEditMacroPage_Iner::kMaxRows + 1;
    TestProgramDir dir;
    GlobalInputCapture::SetInstance(std::make_unique<X11InputCapture>(m_xvfb->Name()));
    MainWidget main;
    main.Start();
    main.OpenKeyboardPage(QStringLiteral("QK75"));
    QByteArray stored; // left clicks
    for (int i = 0; i < loaded; ++i)
        stored += QByteArray::fromHex(i % 2 ? "a0003201" : "20003201");
    QVERIFY(QJsonConfing().WriteMacroFile("typed", QJsonConfing::ImageToHex(QJsonConfing::MacroImage("typed", stored)), 0, 1));
    main.on_TabChangeEditkeysDefinition(QStringLiteral("typed"), true);
    QEditPage *page = QEditPage::Instance();
    QCOMPARE(page->EventList()->Rows().size(), loaded);
    MessageAnswerer answerer;
    page->findChild<QCheckBox *>(QStringLiteral("ButTool"))->click();
    QVERIFY(page->IsRecordButtonChecked());
    auto inject = [&](int v, bool down) {
        qAbs(v) < 10 ? XTestFakeButtonEvent(m_inject, uint(qAbs(v)), down, CurrentTime) : XTestFakeKeyEvent(m_inject, uint(qAbs(v)), down, CurrentTime);
    };
    for (int v : input)
        inject(v, v > 0);
    XSync(m_inject, False);
    const bool limit = records.isEmpty();
    if (limit) { // the list's limit ends the recording and says so
        QTRY_VERIFY_WITH_TIMEOUT(!page->IsRecordButtonChecked(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(answerer.count(), 1, 5000);
        // a recorded press whose release found no room is left out, and said so
        QCOMPARE(answerer.shown(), gone ? GetLangText(1310).arg(gone) : GetLangText(147));
        QVERIFY(!QKeyHook::Instance()->IsHooked() && !QMouseHook::Instance()->IsHooked());
        QCOMPARE(page->EventList()->Rows().size(), loaded ? full : full - 1);
        records = page->EventList()->EncodeMacro().toHex();
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(page->EventList()->Rows().size(), loaded + input.size(), 5000);
        page->findChild<QCheckBox *>(QStringLiteral("ButTool"))->click();
    }
    for (int v : input) // keys still held at the server go up, unrecorded
        if (!input.contains(-v))
            inject(v, false);
    XSync(m_inject, False);
    QCOMPARE(page->EventList()->EncodeMacro().size(), 4 * page->EventList()->Rows().size()); // the list shows what is saved
    page->findChild<QPushButton *>(QStringLiteral("ButSeven"))->click();
    int way = 0, one = 0;
    const QByteArray file = QJsonConfing::MacroRecords(QJsonConfing().ReadMacroData(QStringLiteral("typed"), &way, &one));
    QCOMPARE(file.toHex(), records);
    QSet<int> held; // what the recording pressed and the file does not let go
    for (int i = 4 * loaded; i < file.size(); i += 4) {
        const int what = (uchar(file[i]) & 0x70) << 4 | uchar(file[i + 3]); // kind without the release bit, code
        uchar(file[i]) & 0x80 ? void(held.remove(what)) : void(held.insert(what));
    }
    QVERIFY(held.isEmpty());
    if (limit && !input.contains(-input.first())) { // held from the first row on: kept, and let go last
        const QByteArray press = file.mid(4 * loaded, 4);
        QCOMPARE(file.right(4).toHex(), (char(press[0] | 0x80) + press.mid(1)).toHex());
        int rows = 0;
        for (int i = 4 * loaded + 3; i < file.size(); i += 4)
            rows += file[i] == press[3];
        QCOMPARE(rows, 2);
    }
}

void TestPlatformInputX11::noServer()
{
    TestProgramDir dir;
    GlobalInputCapture::SetInstance(std::make_unique<X11InputCapture>(QByteArray(":4711")));
    QVERIFY(!QKeyHook::Instance()->InstallHook());
    QVERIFY(!QKeyHook::Instance()->IsHooked());
    QVERIFY(!QMouseHook::Instance()->InstallHook());
    QCOMPARE(dir.readFile("Log.txt").count("capture unavailable: no X server at \":4711\""), 2);
}

QTEST_MAIN(TestPlatformInputX11)
#include "tst_platform_input_x11.moc"
