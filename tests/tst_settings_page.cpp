/*
 * Tests the settings page, a QGlobalSetWidget whose InerWidget does the work. It covers the update
 * check against a catalogue served by LoopbackHttpServer, the installer download and start, and
 * the shared download records in QDownTaskManage. It also covers the stored tray, auto-start and
 * language switches and the DesktopExecArgument and DownloadPercent helpers. Each test runs in a
 * fresh TestProgramDir whose SysBuild.ini is written before the page reads it; the catalogue
 * address goes into Systime/UpdatadataIp before on_CheckVersionsStatic starts the check. In these
 * rows the update state reads 2 for an offer, 3 while downloading, 4 for a ready installer, 5 when
 * up to date and 6 when the check failed.
 */
#include "app/DownloadPercent.h"
#include "app/InerWidget.h"
#include "app/MainWidget.h"
#include "app/QGlobalSetWidget.h"
#include "app/QXM_Process.h"
#include "firmware/DownTask.h"
#include "firmware/QDownTaskManage.h"
#include "firmware/QWebDeviceVersionCheck.h"
#include "platform/AutoStart.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestProgramDir.h"
#include "widgets/QMaskGrayLabel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <memory>

namespace {

// One product entry whose versions attribute is the version on offer and whose path is the
// installer address; the default address is one nothing serves, for tests that never download.
QByteArray catalogue(const QByteArray &version, const QByteArray &path = "http://127.0.0.1/none.sh")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<UpdataProduct><firm name=\"QUORIX\"/>"
           "<UpdataClass Name=\"Drive\" versions=\"" + version + "\" path=\"" + path + "\" OPenUpdataKeyborad=\"on\"/>"
           "</UpdataProduct>\n";
}

void setIni(const TestProgramDir &dir, const QString &key, const QVariant &value)
{
    // QSettings writes its changes when destroyed, so the value is on disk when this returns and a
    // page built afterwards reads it.
    QSettings ini(dir.filePath("SysBuild.ini"), QSettings::IniFormat);
    ini.setValue(key, value);
}

QVariant iniValue(const TestProgramDir &dir, const QString &key)
{
    // Opened anew on each call, so it sees what the page itself stored.
    QSettings ini(dir.filePath("SysBuild.ini"), QSettings::IniFormat);
    return ini.value(key);
}

template <typename T>
T *part(QWidget *page, const char *name)
{
    // A missing child aborts the whole run with its name, rather than crashing on a null pointer
    // later.
    T *w = page->findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("no %s", name);
    return w;
}

// The page after its version check has ended.
struct CheckedPage
{
    std::unique_ptr<QGlobalSetWidget> page;
    InerWidget *iner = nullptr;
    QPushButton *button = nullptr;
    bool ended = false; // the check left the loading state in time
};

// Stores the address, builds and shows a page, starts its check and waits up to 10 s for the
// catalogue to be handled; the page is owned by the result and goes with it.
CheckedPage checkVersions(const TestProgramDir &dir, const QString &address)
{
    setIni(dir, "Systime/UpdatadataIp", address);
    CheckedPage c;
    c.page.reset(new QGlobalSetWidget);
    c.page->show();
    c.iner = c.page->Iner();
    c.button = part<QPushButton>(c.page.get(), "ButCheckUpda");
    c.iner->on_CheckVersionsStatic();
    c.ended = QTest::qWaitFor([&] { return c.iner->UpdateStateValue() != InerWidget::CatalogueLoading; }, 10000);
    return c;
}

} // namespace

class TstSettingsPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Names the auto-start entry that the auto-start test looks for in its config folder.
        QCoreApplication::setApplicationName("quorix-hub-test");
    }

    void catalogueDecidesTheOffer_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("textId");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("causeId"); // a check that could not be made: its tip, with the detail
        QTest::addColumn<QString>("detail");
        QTest::newRow("newer") << catalogue("1.0.58.0") << 200 << "/cat.xml" << 2 << 390 << true << 0 << "";
        QTest::newRow("newer minor") << catalogue("1.1.0.0") << 200 << "/cat.xml" << 2 << 390 << true << 0 << "";
        QTest::newRow("equal") << catalogue("1.0.57.0") << 200 << "/cat.xml" << 5 << 389 << false << 0 << "";
        QTest::newRow("older") << catalogue("1.0.9.0") << 200 << "/cat.xml" << 5 << 389 << false << 0 << "";
        // A 404 reply fails the check, and its detail is the status with its reason.
        QTest::newRow("missing") << QByteArray("gone") << 404 << "/cat.xml" << 6 << 1105 << false << 1107 << "HTTP 404 Other";
        QTest::newRow("refused") << QByteArray() << 200 << "refused" << 6 << 1105 << false << 1107 << "Connection refused";
        // A catalogue cut after 60 bytes and one without a usable version get the same cause text.
        QTest::newRow("malformed") << catalogue("1.0.58.0").left(60) << 200 << "/cat.xml" << 6 << 1105 << false << 1108 << "";
        QTest::newRow("no version") << catalogue("latest") << 200 << "/cat.xml" << 6 << 1105 << false << 1108 << "";
        // The blank in the path has to survive as %20 on its way to the server.
        QTest::newRow("blank in name") << catalogue("1.0.58.0") << 200 << "/update cat.xml" << 2 << 390 << true << 0 << "";
        QTest::newRow("no address") << QByteArray() << 200 << "" << 6 << 1105 << false << 1106 << "";
    }

    void catalogueDecidesTheOffer()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, address);
        QFETCH(int, state);
        QFETCH(int, textId);
        QFETCH(bool, enabled);
        QFETCH(int, causeId);
        QFETCH(QString, detail);
        TestProgramDir dir;
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        LoopbackHttpServer::Route route;
        route.status = status;
        route.body = body;
        // The route is keyed by the encoded path, so "/update cat.xml" matches the request as it
        // is sent, with %20.
        server.setRoute(QUrl(address).toEncoded(), route);
        QString url = address.isEmpty() ? QString() : server.url(address);
        // The QTcpServer takes a free port and is destroyed at the end of this block, so nothing
        // listens there when the check connects.
        if (address == "refused") { // a port nothing listens on any more
            QTcpServer gone;
            QVERIFY(gone.listen(QHostAddress::LocalHost));
            url = QStringLiteral("http://127.0.0.1:%1/cat.xml").arg(gone.serverPort());
        }

        CheckedPage c = checkVersions(dir, url);
        QVERIFY(c.ended);
        // Re-wording in another language must keep the state and give the same texts in that
        // language.
        QXM_Process::instance()->ReloadLanguage(0);
        c.iner->RefreshLangual(); // a new showing or language says the same, text and tip re-worded
        QCOMPARE(int(c.iner->UpdateStateValue()), state);
        QCOMPARE(c.button->text(), GetLangText(textId));
        QCOMPARE(c.button->isEnabled(), enabled);
        if (state == 2)
            QCOMPARE(c.button->toolTip(), GetLangText(390) + " " + QWebDeviceVersionCheck::Instance()->DriveVersion());
        if (state == 5)
            QCOMPARE(c.button->toolTip(), GetLangText(314));
        const QString cause = GetLangText(causeId);
        // Rows with cause 0 have no failure tip; a detail fills the cause text's placeholder.
        if (causeId)
            QCOMPARE(c.button->toolTip(), detail.isEmpty() ? cause : cause.arg(detail));
        // No download may be left running once the check is over.
        QCOMPARE(QDownTaskManage::Instance()->ActiveCount(), 0);
        // Puts language 1 back for the tests that follow.
        QXM_Process::instance()->ReloadLanguage(1);
    }

    void newerProgramIsDownloadedAndStartedOnClick()
    {
        TestProgramDir dir;
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        const QString marker = dir.filePath("installer-ran");
        // The installer only writes the marker file, so a run can be seen from outside.
        const QByteArray script = "#!/bin/sh\necho ran > '" + marker.toUtf8() + "'\n";
        // The file name holds encoded blanks; the saved copy has underscores in their place, as
        // checked below.
        server.setFile("/cat.xml", catalogue("1.0.58.0", server.url("/QUORIX%20Setup%202.sh").toUtf8()));
        server.setFile("/QUORIX%20Setup%202.sh", script);

        CheckedPage c = checkVersions(dir, server.url("/cat.xml"));
        QVERIFY(c.ended);
        QCOMPARE(int(c.iner->UpdateStateValue()), 2);
        auto *bar = part<QProgressBar>(c.page.get(), "progressBar");
        auto *bytes = part<QLabel>(c.page.get(), "label_10");

        // The click starts the download at once: state 3 and a disabled button.
        QTest::mouseClick(c.button, Qt::LeftButton);
        QCOMPARE(int(c.iner->UpdateStateValue()), 3);
        QVERIFY(!c.button->isEnabled());
        QVERIFY(!bar->isHidden() && !bytes->isHidden());
        // Progress reports while the installer loads, before the transfer itself has begun.
        c.iner->on_Signal_DownLoadProgress(500, 1000);
        QCOMPARE(bar->value(), 50);
        QCOMPARE(bytes->text(), QStringLiteral("500 / 1000"));
        // Totals of 0 and -1 leave the bar as it was; 40 of 50 then gives 80.
        c.iner->on_Signal_DownLoadProgress(10, 0);
        c.iner->on_Signal_DownLoadProgress(10, -1);
        QCOMPARE(bar->value(), 50);
        c.iner->on_Signal_DownLoadProgress(40, 50);
        QCOMPARE(bar->value(), 80);
        // A language change while it loads keeps the download and its display.
        c.iner->RefreshLangual();
        c.iner->LoadSystemSettings();
        QCOMPARE(int(c.iner->UpdateStateValue()), 3);
        QVERIFY(!bar->isHidden());

        // Waits up to 10 s for the download to finish and the installer to be ready.
        QTRY_COMPARE_WITH_TIMEOUT(int(c.iner->UpdateStateValue()), 4, 10000);
        QCOMPARE(c.button->text(), GetLangText(348));
        QVERIFY(c.button->isEnabled());
        QVERIFY(bar->isHidden() && bytes->isHidden());
        QCOMPARE(c.iner->InstallerPath(), dir.filePath("Buff/QUORIX_Setup_2.sh"));
        QVERIFY(!QFile::exists(marker)); // nothing runs before the user asks
        c.iner->RefreshLangual();         // showing the page again keeps the ready installer
        QCOMPARE(int(c.iner->UpdateStateValue()), 4);

        // Only this second click runs the installer.
        QTest::mouseClick(c.button, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 5000);
    }

    void brokenInstallerDownloadSaysWhyAndOffersAgain_data()
    {
        QTest::addColumn<int>("status"); // 200: cut short
        QTest::newRow("cut short") << 200;
        QTest::newRow("not found") << 404;
    }

    void brokenInstallerDownloadSaysWhyAndOffersAgain()
    {
        QFETCH(int, status);
        TestProgramDir dir;
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        server.setFile("/cat.xml", catalogue("2.0.0.0", server.url("/setup.sh").toUtf8()));
        LoopbackHttpServer::Route broken;
        broken.status = status;
        broken.body = QByteArray(4000, 'x');
        // For the 200 row the server stops after 1500 of the 4000 bytes; the 404 row keeps
        // sendBytes at -1.
        broken.sendBytes = status == 200 ? 1500 : -1;
        server.setRoute("/setup.sh", broken);

        CheckedPage c = checkVersions(dir, server.url("/cat.xml"));
        QVERIFY(c.ended);
        QCOMPARE(int(c.iner->UpdateStateValue()), 2);
        QTest::mouseClick(c.button, Qt::LeftButton);
        // Failed, and why; the offer stands, in every language, and a click tries again.
        QTRY_COMPARE_WITH_TIMEOUT(int(c.iner->UpdateStateValue()), 2, 10000);
        // The failure text and tip are checked in each of the three languages.
        for (uchar language : {1, 0, 2}) {
            QXM_Process::instance()->ReloadLanguage(language);
            c.iner->RefreshLangual();
            QCOMPARE(int(c.iner->UpdateStateValue()), 2);
            QCOMPARE(c.button->text(), GetLangText(1141));
            // The layout resizes later, hence QTRY; the button has to fit its text plus 20 pixels.
            QTRY_VERIFY(c.button->width() >= c.button->fontMetrics().horizontalAdvance(c.button->text()) + 20); // its padding
            const QStringList tip = c.button->toolTip().split('\n');
            // The first tip line is the offer and its version. The second starts with text 1142
            // with its placeholder filled by nothing, and is longer than that text, so a detail
            // was filled in. For 404 the detail has to hold the status; contains("") holds for any
            // text.
            QCOMPARE(tip.value(0), GetLangText(390) + " 2.0.0.0");
            QVERIFY2(tip.value(1).startsWith(GetLangText(1142).arg(QString())) && tip.value(1).contains(status == 404 ? "404" : "")
                         && tip.value(1).size() > GetLangText(1142).size(), qPrintable(tip.value(1)));
        }
        QXM_Process::instance()->ReloadLanguage(1);
        QVERIFY(c.button->isEnabled());
        QVERIFY(part<QProgressBar>(c.page.get(), "progressBar")->isHidden());
        QVERIFY(part<QLabel>(c.page.get(), "label_10")->isHidden());
        // A failed download leaves no installer path and no partial file.
        QVERIFY(c.iner->InstallerPath().isEmpty());
        QVERIFY(!QFile::exists(dir.filePath("Buff/setup.sh")));
        QTest::mouseClick(c.button, Qt::LeftButton);
        QCOMPARE(int(c.iner->UpdateStateValue()), 3);
        QCOMPARE(c.button->text(), GetLangText(390));
        // The retry reaches the server a second time, then fails back to the offer.
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().count("/setup.sh"), 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(int(c.iner->UpdateStateValue()), 2, 10000);
    }

    void batchRecordsOfOthersAreLeftAlone()
    {
        TestProgramDir dir;
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        server.setFile("/cat.xml", catalogue("1.0.58.0"));
        server.setFile("/fw.bin", "firmware");
        int tag = 0;
        // A record of another kind, added to the manager before the page's own, so both end in one
        // batch.
        DownTask *foreign = NewDownTask(&tag);
        foreign->type = 11;
        foreign->url = server.url("/fw.bin");
        foreign->folder = dir.filePath("Buff/fw/");
        QDownTaskManage::Instance()->AddTask(foreign);

        setIni(dir, "Systime/UpdatadataIp", server.url("/cat.xml"));
        QGlobalSetWidget page;
        page.Iner()->on_CheckVersionsStatic(); // joins the batch and starts both
        int seen = 0;
        bool foreignIntact = false;
        int pageSlotsLeft = -1;
        // TaskEnd hands over the batch as an array of record pointers; the page's own record must
        // be null in it by now.
        auto c = connect(QDownTaskManage::Instance(), &QDownTaskManage::TaskEnd, this, [&](DownTask **ptrs, int count) {
            ++seen;
            pageSlotsLeft = 0;
            for (int i = 0; i < count; ++i) {
                if (ptrs[i] == foreign)
                    foreignIntact = foreign->check == DownTaskAlive && foreign->status == DownTaskDone;
                else if (ptrs[i])
                    ++pageSlotsLeft;
            }
            // The test frees the foreign record itself, so the page must not have freed it.
            DeleteDownTasks(&foreign, 1);
        });
        QTRY_COMPARE_WITH_TIMEOUT(seen, 1, 10000);
        disconnect(c);
        QVERIFY(foreignIntact);
        QCOMPARE(pageSlotsLeft, 0); // the page freed its own record and cleared its slot
        QCOMPARE(int(page.Iner()->UpdateStateValue()), 2);
    }

    void recordOfAGonePageIsFreedOnReturn()
    {
        TestProgramDir dir;
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        server.setFile("/cat.xml", catalogue("1.0.58.0"));
        setIni(dir, "Systime/UpdatadataIp", server.url("/cat.xml"));
        // The temporary page is destroyed at the end of this statement, while its download is
        // still running.
        QGlobalSetWidget().Iner()->on_CheckVersionsStatic(); // the page goes before the download ends
        int left = -1; // records a later receiver of the batch still sees
        auto c = connect(QDownTaskManage::Instance(), &QDownTaskManage::TaskEnd, this,
                         [&](DownTask **p, int n) { left = n - int(std::count(p, p + n, nullptr)); });
        QTRY_COMPARE_WITH_TIMEOUT(left, 0, 10000);
        disconnect(c);
    }

    void switchesAreStoredAndShown()
    {
        TestProgramDir dir;
        QTemporaryDir config;
        // Auto-start entries go to a temporary config folder instead of the user's.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        // The ini is seeded before the page is built, so the lists show these stored values.
        setIni(dir, "Systime/TrayIcon", true);
        setIni(dir, "Systime/OpenAutoStart", false);
        setIni(dir, "Systime/Languageindex", 1);
        QGlobalSetWidget page;
        QSignalSpy language(&page, &QGlobalSetWidget::SetCurrLanguage);
        page.show();
        InerWidget *iner = page.Iner();
        auto *close = part<QComboBox>(&page, "CloseComboxTyp");
        auto *start = part<QComboBox>(&page, "StarteComBox");
        auto *lang = part<QComboBox>(&page, "Currn_Langue");
        QVERIFY(page.IsCloseToTray());
        QCOMPARE(close->currentIndex(), 0);
        QCOMPARE(start->currentIndex(), 1);
        QCOMPARE(lang->currentIndex(), 1);
        QCOMPARE(start->itemText(0), GetLangText(316));
        QCOMPARE(start->itemText(1), GetLangText(98));

        iner->on_CloseComboxTyp_activated(1);
        QVERIFY(!page.IsCloseToTray());
        QCOMPARE(iniValue(dir, "Systime/TrayIcon").toBool(), false);
        // An index out of range changes nothing stored.
        iner->on_CloseComboxTyp_activated(7);
        QCOMPARE(iniValue(dir, "Systime/TrayIcon").toBool(), false);
        iner->on_CloseComboxTyp_activated(0);
        QVERIFY(page.IsCloseToTray());

        // The language choice is stored and announced; the refilled lists still show the stored choices.
        iner->on_Currn_Langue_activated(0);
        QCOMPARE(iniValue(dir, "Systime/Languageindex").toUInt(), 0u);
        QCOMPARE(language.count(), 1);
        // The signal carries the chosen language as a uchar.
        QCOMPARE(language.at(0).at(0).value<uchar>(), uchar(0));
        QCOMPARE(close->currentIndex(), 0);
        QCOMPARE(start->currentIndex(), 1);

        // A saved Korean choice has no entry in the list.
        setIni(dir, "Systime/Languageindex", 2);
        iner->LoadSystemSettings();
        // -1: no entry is selected.
        QCOMPARE(lang->currentIndex(), -1);
        // Keeps the redirected config folder from reaching later tests.
        qunsetenv("XDG_CONFIG_HOME");
    }

    void autoStartRecordsWhatIsInPlace()
    {
        TestProgramDir dir;
        QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        QGlobalSetWidget page;
        page.show();
        InerWidget *iner = page.Iner();
        auto *start = part<QComboBox>(&page, "StarteComBox");
        // The entry's name is the application name set in initTestCase.
        const QString entry = config.path() + "/autostart/quorix-hub-test.desktop";

        iner->on_StarteComBox_activated(0);
        QVERIFY(QFile::exists(entry));
        QCOMPARE(iniValue(dir, "Systime/OpenAutoStart").toBool(), true);
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.startsWith("[Desktop Entry]\n"));
        // The Exec line holds the executable path as DesktopExecArgument quotes it.
        QVERIFY(text.contains("\nExec=" + DesktopExecArgument(QCoreApplication::applicationFilePath()) + "\n"));
        file.close();

        // Turning auto-start off removes the entry and stores false.
        iner->on_StarteComBox_activated(1);
        QVERIFY(!QFile::exists(entry));
        QCOMPARE(iniValue(dir, "Systime/OpenAutoStart").toBool(), false);

        // A folder that cannot be made: nothing is recorded as on, and the list says off.
        QVERIFY(QDir(config.path() + "/autostart").removeRecursively());
        QVERIFY(dir.writeFile("blocker", "x"));
        // A plain file where the folder should be makes creating the folder fail.
        QVERIFY(QFile::copy(dir.filePath("blocker"), config.path() + "/autostart"));
        // Set to on first, so the list can be seen going back to off.
        start->setCurrentIndex(0);
        iner->on_StarteComBox_activated(0);
        QCOMPARE(iniValue(dir, "Systime/OpenAutoStart").toBool(), false);
        QCOMPARE(start->currentIndex(), 1);
        qunsetenv("XDG_CONFIG_HOME");
    }

    void execLinesSurviveOddPaths()
    {
        // The path is quoted even without blanks.
        QCOMPARE(DesktopExecArgument("/opt/quorix/quorix-hub"), QStringLiteral("\"/opt/quorix/quorix-hub\""));
        QCOMPARE(DesktopExecArgument("/opt/My Apps/hub"), QStringLiteral("\"/opt/My Apps/hub\""));
        // Quoting escapes first, then the string escape doubles every backslash; "%" is doubled.
        QCOMPARE(DesktopExecArgument("/a\"b$c`d"), QStringLiteral("\"/a\\\\\"b\\\\$c\\\\`d\""));
        QCOMPARE(DesktopExecArgument("/a\\b"), QStringLiteral("\"/a\\\\\\\\b\""));
        QCOMPARE(DesktopExecArgument("/100%/hub"), QStringLiteral("\"/100%%/hub\""));
        // A name reaching outside the folder gets no path.
        QVERIFY(AutoStartEntryPath("../escape").isEmpty());
        // Nothing is written for an empty name.
        QVERIFY(!WriteAutoStartEntry("", "/bin/true", true));
    }

    void progressDividesSafely()
    {
        // The percentage rounds down: 1 of 3 gives 33.
        QCOMPARE(DownloadPercent(500, 1000), 50);
        QCOMPARE(DownloadPercent(25, 50), 50);
        QCOMPARE(DownloadPercent(1, 3), 33);
        // Totals of zero or below give -1, which is why the bar kept its value for such reports.
        QCOMPARE(DownloadPercent(0, 0), -1);
        QCOMPARE(DownloadPercent(100, -1), -1);
        // Results are clamped: more than the total gives 100 and a negative amount gives 0.
        QCOMPARE(DownloadPercent(2000, 1000), 100);
        QCOMPARE(DownloadPercent(-5, 1000), 0);
        // 4e18 times 100 would overflow a 64-bit integer, yet the result is still 50.
        QCOMPARE(DownloadPercent(Q_INT64_C(4000000000000000000), Q_INT64_C(8000000000000000000)), 50);
    }

    void mainWindowStartsTheCheck()
    {
        TestProgramDir dir;
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        server.setFile("/cat.xml", catalogue("1.0.60.0", server.url("/setup.sh").toUtf8()));
        LoopbackHttpServer::Route slow;
        // 100000 bytes in 100-byte pieces every 50 ms take about 50 s, so the download is still
        // running when it is given up.
        slow.body = QByteArray(100000, 'x');
        slow.trickleMs = 50;
        slow.trickleBytes = 100;
        server.setRoute("/setup.sh", slow);
        setIni(dir, "Systime/UpdatadataIp", server.url("/cat.xml"));
        MainWidget w;
        w.Start();
        // Tab 3 is the settings page.
        auto *page = qobject_cast<QGlobalSetWidget *>(w.TabWidget()->widget(3));
        QVERIFY(page);
        // Start alone has to run the check, with no page shown.
        QTRY_COMPARE_WITH_TIMEOUT(int(page->Iner()->UpdateStateValue()), 2, 10000);
        QVERIFY(server.requests().contains("/cat.xml"));

        // The installer's wait given up at the mask's escape: its download ends, the offer stands.
        auto *button = part<QPushButton>(page, "ButCheckUpda");
        page->Iner()->on_ButCheckUpda_clicked();
        QCOMPARE(int(page->Iner()->UpdateStateValue()), 3);
        QTRY_VERIFY(server.requests().contains("/setup.sh"));
        // Escape on the grey mask gives up the wait; the state is back at the offer at once, with
        // no wait.
        w.findChild<QMaskGrayLabel *>()->EscapeButton()->click();
        QCOMPARE(int(page->Iner()->UpdateStateValue()), 2);
        QVERIFY(button->isEnabled());
        QCOMPARE(button->text(), GetLangText(390));
        // The download is stopped and leaves no partial file.
        QTRY_COMPARE(QDownTaskManage::Instance()->ActiveCount(), 0);
        QVERIFY(!QFile::exists(dir.filePath("Buff/setup.sh")));
    }
};

QTEST_MAIN(TstSettingsPage)
#include "tst_settings_page.moc"
