/*
 * Drives the application's main window, MainWidget, through Qt Test slots that check its start-up,
 * page switching, waits, closing paths, messages, product file paths and repainting, often with
 * emulated keyboards and mice plugged through emu::Plug. Each test builds its own MainWidget and
 * calls Start before using it, and calls show only when the check needs the window on screen.
 * Helpers in the anonymous namespace turn what is on screen into something a test can assert on:
 * paint regions, backing-store images, the toasts present and the texts a user could not read.
 * Emulated devices, the product-list cache and the program-folder override outlive a single test,
 * so the tests that set them reset them at their end.
 */
#include "app/AppDirPath.h"
#include "app/DelayMs.h"
#include "app/InerWidget.h"
#include "app/MainWidget.h"
#include "app/NestedWait.h"
#include "app/ProductCatalogue.h"
#include "app/QLeftMenuPop.h"
#include "app/QXM_Process.h"
#include "app/TrayIcon.h"
#include "device/DeviceRecord.h"
#include "device/HID_API.h"
#include "device/QHid_Threads_Manage.h"
#include "device/QKeyLableItem.h"
#include "keyboard/QLStyleKeybordTabWidget.h"
#include "macros/QEditPage.h"
#include "macros/QGenderConfigInput.h"
#include "mouse/QLStyleMouseTabWidget.h"
#include "widgets/QDottomMessgDlg.h"
#include "widgets/QQuorixLabel.h"
#include "widgets/QLR_PopWidget.h"
#include "widgets/QMaskGrayLabel.h"
#include "widgets/QWaitGifWidget.h"
#include "widgets/infotext.h"
#include "tests/emu/EmuControl.h"
#include "tests/support/Contrast.h"
#include "tests/support/MessageAnswerer.h"
#include "tests/support/TestProgramDir.h"
#include "tests/support/WaitSweep.h"

#include <QAction>
#include <QButtonGroup>
#include <QTextDocument>
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QBackingStore>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPaintEvent>
#include <QSettings>
#include <QTabBar>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <climits>
#include <memory>

namespace {
// Records the paint events of watched widgets, their regions in the window's coordinates.
class PaintRecorder : public QObject
{
public:
    // Installs itself as event filter on each watched widget only, so paints of their children are
    // not recorded unless a child is passed as well.
    PaintRecorder(QWidget *window, const QList<QWidget *> &watched) : m_window(window)
    {
        for (QWidget *w : watched)
            w->installEventFilter(this);
    }
    // Union of every recorded paint region in m_window's coordinates, so it can be compared
    // directly with a rectangle mapped with mapTo(window).
    QRegion painted;
    // Number of paint events seen per watched widget, keyed by that widget.
    QMap<QObject *, int> count;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            auto *w = static_cast<QWidget *>(watched);
            // The event's region is in the widget's own coordinates and is shifted by the widget's
            // offset in the window: a 10x10 region at (0,0) of a label placed at (300,400) is
            // recorded as the 10x10 square at (300,400).
            painted += static_cast<QPaintEvent *>(event)->region().translated(w->mapTo(m_window, QPoint(0, 0)));
            ++count[watched];
        }
        // Returning false passes every event, paints included, on to the widget, so recording does
        // not change what gets drawn.
        return false;
    }

private:
    QWidget *m_window;
};

// What the window's backing store holds: what is on screen, partial repaints included (the
// offscreen platform keeps no alpha there; grab() renders the window whole, alpha included).
QImage onScreen(QWidget *window)
{
    // When the backing store paints into a QImage, that image keeps the pixels of earlier frames,
    // so a repaint of one area shows as a change only there.
    QPaintDevice *device = window->backingStore()->paintDevice();
    if (device->devType() == QInternal::Image)
        return static_cast<QImage *>(device)->convertToFormat(QImage::Format_ARGB32);
    // Other backing stores fall back to a full render of the window.
    return window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Counts each top-level infotext as a toast, shown or hidden; tests use the list's size and first
// entry.
QList<infotext *> toasts()
{
    QList<infotext *> found;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<infotext *>(w))
            found.append(t);
    }
    return found;
}

// What a user cannot read on the open windows: a Han, kana or Hangul text on a widget that is
// shown or a tab click away on its page (the language list names each language in its own
// script), a text cut by the room of a shown label, button or list row, a faint drop-down list.
QStringList unreadable()
{
    // Matches one character of the listed ranges; static, so it is compiled once for all calls.
    static const QRegularExpression asian(QStringLiteral("[\\x{3040}-\\x{30ff}\\x{3400}-\\x{9fff}\\x{ac00}-\\x{d7af}]"));
    QStringList found;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        QList<QWidget *> all = top->findChildren<QWidget *>();
        all << top;
        for (QWidget *w : all) {
            // A widget is examined only if its top-level window is shown and every ancestor below
            // that window passes the test of the loop below.
            bool near = top->isVisible();
            // Climbing from w up to the top, a hidden ancestor still passes when its parent is a
            // QStackedWidget whose own parent is not the main window's tab widget, as for another
            // page of a QTabWidget; the main tab widget's pages are excluded, its tab bar being
            // hidden as startUpBuildsTheWindow expects.
            for (QWidget *a = w; a != top && near; a = a->parentWidget())
                near = !a->isHidden() || (qobject_cast<QStackedWidget *>(a->parentWidget())
                                          && a->parentWidget()->parentWidget() != MainWidget::instance()->TabWidget());
            // Currn_Langue is skipped because its entries name each language in that language's
            // own script.
            if (!near || w->objectName() == QLatin1String("Currn_Langue"))
                continue;
            // The first entry is the window title for a window and an empty string otherwise,
            // which fails both checks below.
            QStringList texts{w->isWindow() ? w->windowTitle() : QString()};
            // INT_MAX means no width limit, leaving only the script check for this widget's texts.
            int room = INT_MAX;
            auto *label = qobject_cast<QLabel *>(w);
            // the keys of the on-screen keyboard draw their caps in fonts of their own
            if (label && !w->inherits("QMultifunKeyButton") && !Qt::mightBeRichText(label->text()))
                room = label->wordWrap() ? INT_MAX : label->contentsRect().width();
            if (label || qobject_cast<QAbstractButton *>(w))
                texts << (label ? label->text() : static_cast<QAbstractButton *>(w)->text());
            if (auto *b = qobject_cast<QPushButton *>(w)) // a picture button's text is transparent
                room = b->icon().isNull() && b->palette().color(QPalette::ButtonText).alpha() ? b->contentsRect().width() : INT_MAX;
            if (auto *c = qobject_cast<QComboBox *>(w)) {
                QStyleOptionComboBox option;
                option.initFrom(c);
                // The room is the style's edit-field width, and every item is measured against it,
                // since any item can become the shown one.
                room = c->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, c).width();
                for (int i = 0; i < c->count(); ++i)
                    texts << c->itemText(i);
                // the open list's rows: in the list's text colour or the box's, on the list
                c->view()->ensurePolished();
                const QColor base = c->view()->palette().color(QPalette::Base);
                // Takes the lower of the two contrasts against the list's base: with 7 for the
                // list's text colour and 3 for the box's, the minimum 3 is under 4.5 and the box
                // is reported.
                if (qMin(Contrast(c->view()->palette().color(QPalette::Text), base), Contrast(c->palette().color(QPalette::Text), base)) < 4.5)
                    found << QStringLiteral("faint list %1").arg(c->objectName());
            }
            if (auto *bar = qobject_cast<QTabBar *>(w))
                for (int i = 0; i < bar->count(); ++i)
                    texts << bar->tabText(i);
            // The script check applies to every examined widget, shown or on a hidden page; the
            // width check only to visible widgets, and only where room is not INT_MAX.
            for (const QString &text : texts)
                if (text.contains(asian) || (w->isVisible() && w->fontMetrics().horizontalAdvance(text) > room))
                    found << QStringLiteral("%1 \"%2\" in %3").arg(w->objectName(), text).arg(room);
            auto *list = qobject_cast<QListWidget *>(w);
            // Rows are only checked when the delegate is a QStyledItemDelegate, whose displayText
            // gives the string a row draws.
            auto *rows = list ? qobject_cast<QStyledItemDelegate *>(list->itemDelegate()) : nullptr;
            for (int i = 0; rows && w->isVisible() && i < list->count(); ++i) {
                const QString text = rows->displayText(list->item(i)->text(), QLocale());
                // The row's box is the viewport width less 20 by the item's height; a row is
                // reported when its text, wrapped if the list wraps, has a bounding rectangle that
                // does not fit that box.
                const QRect row(0, 0, list->viewport()->width() - 20, list->visualItemRect(list->item(i)).height());
                if (!row.contains(QFontMetrics(list->item(i)->font()).boundingRect(row, list->wordWrap() ? Qt::TextWordWrap : 0, text))
                    || text.contains(asian))
                    found << QStringLiteral("%1 row \"%2\"").arg(w->objectName(), text);
            }
        }
    }
    return found;
}
} // namespace

// Every slot builds its own window; most first create a TestProgramDir, whose filePath, readFile,
// writeFile and removeFile reach files such as Log.txt, SysBuild.ini and YProduct.xml.
class TstAppMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startUpBuildsTheWindow()
    {
        TestProgramDir dir;
        {
            // The QSettings is destroyed at the end of this block, so the saved index is written
            // to SysBuild.ini before MainWidget reads it.
            std::unique_ptr<QSettings> ini(new QSettings(dir.filePath("SysBuild.ini"), QSettings::IniFormat));
            ini->setValue("Systime/Languageindex", 2); // data.ini says English; the saved choice wins
        }
        MainWidget w;
        w.Start();
        // MainWidget::instance() is expected to point at this window once Start has run.
        QCOMPARE(MainWidget::instance(), &w);
        QCOMPARE(w.windowTitle(), QStringLiteral("QUORIX HUB"));
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(w.testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(w.size(), QSize(1300, 904));
        QTabWidget *tabs = w.TabWidget();
        // The tab bar stays hidden; pages are switched by the window's own calls, such as
        // on_TabChangeHID_API and on_pushIndex.
        QVERIFY(tabs->tabBar()->isHidden());
        const QStringList labels{"HIDAPI", "MouseTabWidget", "KeybordTabWidget", "GlobalSetWidget", "EditkeysDefinition"};
        QCOMPARE(tabs->count(), 5);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(tabs->tabText(i), labels[i]);
        // Tabs 0, 1, 2 and 4 are the singleton pages; tab 3 is checked only by its label.
        QCOMPARE(tabs->widget(0), static_cast<QWidget *>(HID_API::instance()));
        QCOMPARE(tabs->widget(1), static_cast<QWidget *>(QLStyleMouseTabWidget::instance()));
        QCOMPARE(tabs->widget(2), static_cast<QWidget *>(QLStyleKeybordTabWidget::instance()));
        QCOMPARE(tabs->widget(4), static_cast<QWidget *>(QEditPage::Instance()));
        QCOMPARE(tabs->currentIndex(), 0);
        // Entry 1 is read from the table of the saved index 2, not from the English one data.ini
        // names.
        QCOMPARE(GetLangText(1), QStringLiteral("확인"));

        // Start writes the opening log line; the end line is expected only after show, not after
        // Start alone.
        QVERIFY(dir.readFile("Log.txt").startsWith("OPenApp Zr Hub   "));
        QVERIFY(!dir.readFile("Log.txt").contains("OPenApp Zr Hub End"));
        w.show();
        QVERIFY(dir.readFile("Log.txt").contains("OPenApp Zr Hub End   "));
    }

    // Every page in English, each device page's areas with the emulated keyboard and mouse:
    // readable throughout.
    void englishPagesAreReadable()
    {
        TestProgramDir dir;
        // Both devices are plugged before the window exists, so discovery during start-up finds
        // them.
        const uint32_t kb = emu::Plug(emu::MakeDevice(emu::Model::KeyboardReceiver));
        const uint32_t mouse = emu::Plug(emu::MakeDevice(emu::Model::MouseWired));
        MainWidget w;
        w.Start();
        w.show();
        HID_API *api = HID_API::instance();
        // Waits up to 5 s for both tiles and for the keyboard tile's product folder, without which
        // its page can't be built.
        QTRY_VERIFY_WITH_TIMEOUT(api->TileMap().value(kb) && !api->TileMap().value(kb)->ProductFolder().isEmpty()
                                     && api->TileMap().value(mouse), 5000);
        QStringList found;
        // Lets 50 ms of events lay out the pages, then appends every unreadable text of all open
        // windows.
        const auto look = [&found] {
            QTest::qWait(50); // laid out
            found << unreadable();
        };
        look();
        // The keyboard page is seen in Chinese first, then the language switched as the settings
        // do, and the page opened again.
        const auto speak = [&w](uchar lan) {
            w.on_setLanuage(lan);
            QXM_Process::instance()->NotifyLanguageChange();
        };
        speak(0);
        // on_test on a tile opens that device's page.
        api->TileMap().value(kb)->on_test();
        QLStyleKeybordTabWidget *keyboard = QLStyleKeybordTabWidget::instance();
        keyboard->ButBora->click();
        QTest::qWait(50);
        speak(1);
        // Back to the device list and the page opened again, so it is built anew in English.
        w.on_TabChangeHID_API();
        api->TileMap().value(kb)->on_test();
        // Each area of the keyboard page's left button group is clicked and looked at in turn.
        for (QAbstractButton *area : keyboard->LeftButtonGroup->buttons()) {
            area->click();
            look();
        }
        keyboard->ButLight->click();
        keyboard->ButAudionLight->click();
        look();
        QVERIFY(keyboard->RxLabel->text().contains(QStringLiteral(":V")));
        w.on_TabChangeEditkeysDefinition();
        look();
        w.on_TabChangeHID_API();
        api->TileMap().value(mouse)->on_test();
        // Waits up to 10 s for the HID thread manager to go idle before stepping through the mouse
        // page's areas 0 to 3.
        QVERIFY(api->Manager()->WaitIdle(10000));
        for (int area = 0; area < 4; ++area) {
            QLStyleMouseTabWidget::instance()->butlefit_on_buttonClicked(area);
            look();
        }
        w.on_TabChangeGlobalSet();
        look();
        // Armed before GetFilePath, which does not return while its modal name popup is open; at
        // 100 ms the popup is looked at and then closed, letting GetFilePath return.
        QTimer::singleShot(100, &w, [&] {
            look();
            QApplication::activeModalWidget()->close();
        });
        QGenderConfigInput::GetFilePath(dir.path(), QStringLiteral(".xml")); // the name popup
        // Repeated looks report the same widgets again, so duplicates are removed before the
        // failure message is built.
        found.removeDuplicates();
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        // Resets the emulator so the two devices do not carry into later tests.
        emu::Reset();
    }

    // The program started with devices plugged in any order (every ordered pair, all six in six
    // orders): every wait entered while the window is made finds it whole; each device is listed,
    // its tile shown with its code, the first one current.
    void startsWithDevicesInAnyOrder_data()
    {
        QTest::addColumn<QString>("devices");
        const QStringList names{"keyboard", "keyboard-receiver", "mouse", "mouse-receiver", "mouse2", "mouse2-receiver"};
        // Of the 36 index pairs the 6 with equal halves are skipped, giving 30 ordered pairs; pair
        // 8 gives 8/6 = 1 and 8%6 = 2, the row "keyboard-receiver,mouse".
        for (int pair = 0; pair < 36; ++pair)
            if (pair / 6 != pair % 6)
                QTest::newRow(qPrintable(names[pair / 6] + ',' + names[pair % 6])) << names[pair / 6] + ',' + names[pair % 6];
        // An even first index counts upwards and an odd one downwards: first = 1 gives (1+6)%6 =
        // 1, then 0, 5, 4, 3, 2.
        for (int first = 0; first < 6; ++first) { // each one first, upwards and downwards in turn
            QStringList all;
            for (int i = 0; i < 6; ++i)
                all << names[(first + (first % 2 ? 6 - i : i)) % 6];
            QTest::newRow(qPrintable(all.join(','))) << all.join(',');
        }
    }
    void startsWithDevicesInAnyOrder()
    {
        QFETCH(QString, devices);
        TestProgramDir dir;
        // EmuPlugFromEnvironment reads QUORIX_EMU, plugs each named device and returns the plugged
        // nodes keyed by name.
        qputenv("QUORIX_EMU", devices.toLatin1());
        const QMultiMap<QString, uint32_t> nodes = EmuPlugFromEnvironment(); // as the emulator program does
        QStringList waits;
        // Called at every NestedWait entry; records file:line of each wait entered while the edit
        // page, HID_API or its empty-list overlay does not yet exist, that is before the window is
        // complete.
        NestedWait::SetEnterHook([&waits](const char *file, int line) {
            if (!QEditPage::Instance() || !HID_API::instance() || !HID_API::instance()->EmptyListOverlay())
                waits << QStringLiteral("%1:%2").arg(file).arg(line);
        });
        {
            MainWidget w;
            w.Start();
            // Removed once Start returns, so later waits are not counted and the lambda's
            // reference to waits is not kept past this test.
            NestedWait::SetEnterHook(nullptr);
            QVERIFY2(waits.isEmpty(), qPrintable(waits.join(' ')));
            HID_API *api = HID_API::instance();
            // The device named first in the row must be the current one.
            QCOMPARE(api->CurrentDevice(), api->DeviceById(nodes.value(devices.section(',', 0, 0))));
            for (uint32_t node : nodes)
                QTRY_VERIFY_WITH_TIMEOUT(api->TileMap().value(node) && !api->TileMap().value(node)->isHidden()
                                             && !api->DeviceById(node)->CodeText().isEmpty(), 5000);
            // Exactly one tile per plugged node, no duplicate tile for a device.
            QCOMPARE(api->TileMap().size(), nodes.size());
        }
        // Runs after the block, once the window is destroyed.
        emu::Reset();
    }

    void missingSettingsStillStart()
    {
        TestProgramDir dir;
        QVERIFY(dir.removeFile("SysBuild.ini"));
        QVERIFY(dir.removeFile("YProduct.xml"));
        QVERIFY(dir.removeFile("LingualDir/Lingual_ZH.xml"));
        MainWidget w;
        w.Start();
        // The expected text is the one the comment gives for index 0 with the table missing.
        QCOMPARE(GetLangText(1), QStringLiteral("not Code")); // index 0, table missing
        QCOMPARE(w.TabWidget()->count(), 5);
    }

    // Missing and broken files of the program folder: one log line per start, however often read.
    void damagedProgramFolderLoggedOnce_data()
    {
        QTest::addColumn<QString>("file");
        // An empty content means the file is removed rather than written.
        QTest::addColumn<QByteArray>("content"); // empty: the file is removed
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("catalogue missing") << "YProduct.xml" << QByteArray() << QByteArray("YProduct.xml missing");
        QTest::newRow("catalogue corrupt") << "YProduct.xml" << QByteArray("<YProduct><Sub") << QByteArray("YProduct.xml unreadable");
        QTest::newRow("table missing") << "LingualDir/Lingual_English.xml" << QByteArray()
                                       << QByteArray("language table LingualDir/Lingual_English missing");
        QTest::newRow("table corrupt") << "LingualDir/Lingual_English.xml" << QByteArray("<a><b")
                                       << QByteArray("language table LingualDir/Lingual_English unreadable");
        QTest::newRow("table wrong root") << "LingualDir/Lingual_English.xml" << QByteArray("<Language/>")
                                          << QByteArray("language table LingualDir/Lingual_English unreadable");
    }
    void damagedProgramFolderLoggedOnce()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, line);
        // Cleared first so the catalogue is read from this test's damaged folder, not served from
        // an earlier test, and again at the end so the damaged result is not left for later tests.
        ClearProductListCache();
        TestProgramDir dir;
        QVERIFY(content.isEmpty() ? dir.removeFile(file) : dir.writeFile(file, content));
        // Reads language 1 again with the damaged table in place.
        QXM_Process::instance()->ReloadLanguage(1); // the seed language of data.ini, read again at start
        // Discovery looks every interface up in the catalogue.
        emu::Plug(emu::MakeDevice(emu::Model::KeyboardWired));
        emu::Plug(emu::MakeDevice(emu::Model::MouseReceiver));
        {
            MainWidget w; // the saved language is English as well
            w.Start();
            w.show();
            // Gives start-up and discovery 300 ms to read the damaged file as often as they will.
            QTest::qWait(300);
            // However often it was read, the damaged file has exactly one log line for this start.
            QCOMPARE(dir.readFile("Log.txt").count(line), 1);
            // A later language change to the same table is logged again only after a good read.
            w.on_setLanuage(1);
            QCOMPARE(dir.readFile("Log.txt").count(line), 1);
        }
        emu::Reset();
        ClearProductListCache();
    }

    void missingProgramFolderStillStarts()
    {
        ClearProductListCache();
        // Points the program folder at a path that does not exist.
        SetAppDirPathOverride(QStringLiteral("/nonexistent/quorix-program-folder"));
        {
            MainWidget w;
            w.Start();
            w.show();
            QCOMPARE(w.TabWidget()->count(), 5);
            // Without a folder there is no catalogue, so the product list is empty.
            QVERIFY(GetProductList().isEmpty());
            // An error message must still be shown without any language table.
            w.ShowErrorCode(false, 1);
        }
        ClearProductListCache();
        SetAppDirPathOverride(QString());
    }

    void pageSwitchingAndRollBack()
    {
        TestProgramDir dir;
        MainWidget w;
        w.Start();
        QTabWidget *tabs = w.TabWidget();
        w.OpenKeyboardPage("QK75");
        QCOMPARE(tabs->currentIndex(), 2);
        // Opening a device page switches the tab but keeps PageState at 0.
        QCOMPARE(w.PageState(), 0); // opening a device page changes no page state
        QCOMPARE(w.CurrentProductName(), QStringLiteral("QK75"));
        QCOMPARE(QLStyleKeybordTabWidget::instance()->BuiltProduct(), QStringLiteral("QK75"));

        w.on_TabChangeGlobalSet();
        QCOMPARE(tabs->currentIndex(), 3);
        QCOMPARE(w.PageState(), 3);
        // MessageAnswerer answers the messages shown and keeps their texts; the web button's
        // message must name the maker's site.
        MessageAnswerer answer; // no browser here: the web site's address is given instead
        w.findChild<QPushButton *>("But_toWed")->click();
        QVERIFY(answer.shown().contains(QLatin1String(InerWidget::MakerWebSite)));
        // Rolling back returns to tab 2 but leaves PageState at 3.
        w.on_RollBackPage();
        QCOMPARE(tabs->currentIndex(), 2);
        QCOMPARE(w.PageState(), 3);

        QSignalSpy exitButton(&w, &MainWidget::DispExitButton);
        w.on_TabChangeGlobalSet();
        // With the global page current, exiting only emits DispExitButton(false) and keeps tab 3.
        w.on_But_ExitPage(); // not in the editor: only the signal
        QCOMPARE(tabs->currentIndex(), 3);
        QCOMPARE(exitButton.count(), 1);
        QCOMPARE(exitButton.at(0).at(0).toBool(), false);

        // The editor with a macro read from the product's macro folder.
        QVERIFY(dir.writeFile("Products/QK75/moidefConfig/m1.bin", "{\"m1\":{\"mdfdata\":\"0x020x6d0x310x000x000x320x040x800x000x050x04\",\"RunWay\":4,\"RunOne\":1}}"));
        w.on_TabChangeEditkeysDefinition("m1", true);
        QCOMPARE(tabs->currentIndex(), 4);
        QCOMPARE(w.PageState(), 4);
        // RunMode takes the file's RunWay value, 4.
        QCOMPARE(QEditPage::Instance()->MacroEvents().toHex(), QByteArray("0000320480000504"));
        QCOMPARE(QEditPage::Instance()->RunMode(), 4);
        // Leaving the editor returns to the page it was opened from, 3.
        w.on_But_ExitPage();
        QCOMPARE(tabs->currentIndex(), 3);
        { // a macro row clicked twice in a wait: the editor opens once and leads back
            // Both calls happen inside a wait; QTRY_COMPARE lets the editor appear after the scope
            // ends, and one exit must still lead back to 3.
            NestedWait::Scope wait;
            for (int click = 0; click < 2; ++click)
                w.on_TabChangeEditkeysDefinition("m1", true);
        }
        QTRY_COMPARE(tabs->currentIndex(), 4);
        w.on_But_ExitPage();
        QCOMPARE(tabs->currentIndex(), 3);
        // A macro name that leaves its folder reads nothing.
        w.on_TabChangeEditkeysDefinition("../../SysBuild", true);
        QVERIFY(QEditPage::Instance()->MacroEvents().isEmpty());

        // on_ExitPage sets PageState without switching tabs; on_pushIndex switches tabs by index,
        // and the HID_API tab resets PageState to 0.
        w.on_ExitPage(1);
        QCOMPARE(w.PageState(), 1);
        w.on_pushIndex(4);
        QCOMPARE(tabs->currentIndex(), 4);
        w.on_TabChangeHID_API();
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(w.PageState(), 0);
    }

    void leavingDevicePages()
    {
        TestProgramDir dir;
        MainWidget w;
        w.Start();
        w.show();
        QTabWidget *tabs = w.TabWidget();
        w.OpenMousePage("QM8");
        QCOMPARE(tabs->currentIndex(), 1);
        QSignalSpy cleared(QLStyleMouseTabWidget::instance(), &QLStyleMouseTabWidget::Cleartabs);
        w.BackFromDevicePage();
        QCOMPARE(tabs->currentIndex(), 0);
        // Leaving the mouse page emits Cleartabs exactly once.
        QCOMPARE(cleared.count(), 1);

        w.OpenKeyboardPage("QK75");
        w.BackFromDevicePage();
        QCOMPARE(tabs->currentIndex(), 0);
        // Leaving the keyboard page clears its built product.
        QVERIFY(QLStyleKeybordTabWidget::instance()->BuiltProduct().isEmpty());

        // BackFromDevicePage also returns from a page that is not a device page.
        w.on_pushIndex(3);
        w.BackFromDevicePage();
        QCOMPARE(tabs->currentIndex(), 0);

        // A page no longer shown is still left when another device's page opens.
        w.OpenKeyboardPage("QK75");
        w.on_TabChangeHID_API();
        w.OpenMousePage("QM8");
        // The keyboard page was only hidden behind the HID_API tab, yet opening the mouse page
        // still clears it.
        QVERIFY(QLStyleKeybordTabWidget::instance()->BuiltProduct().isEmpty());
    }

    void quitWithoutTrayClosesOnce()
    {
        TestProgramDir dir;
        {
            QSettings ini(dir.filePath("SysBuild.ini"), QSettings::IniFormat);
            // Enables the tray in the settings; the QSettings is destroyed, and so written, before
            // the window starts.
            ini.setValue("Systime/TrayIcon", true);
        }
        // On the heap so on_quit and Shutdown can be called again after the close and the window
        // deleted at the test's end.
        auto *w = new MainWidget;
        w->Start();
        w->show();
        QVERIFY(!GetProductList().isEmpty());
        QSignalSpy closed(w, &MainWidget::W_Close);
        // Offscreen there is no tray: hiding would strand the user, so the close button quits.
        w->on_quit();
        QCOMPARE(closed.count(), 1);
        // Quitting unregisters the window as MainWidget::instance().
        QVERIFY(MainWidget::instance() == nullptr);
        QVERIFY(!w->isVisible());
        QVERIFY(dir.readFile("Log.txt").contains("no system tray available"));
        // A second quit and a later Shutdown must not emit W_Close again.
        w->on_quit();
        w->Shutdown();
        QCOMPARE(closed.count(), 1);
        delete w;
    }

    void windowSystemCloseAnimatesThenCloses()
    {
        TestProgramDir dir;
        MainWidget w;
        w.Start();
        w.show();
        QSignalSpy closed(&w, &MainWidget::W_Close);
        w.close();
        // close() starts the closing animation; W_Close is not emitted during the call.
        QCOMPARE(closed.count(), 0); // animation first
        // W_Close follows within 3 s, and the window is hidden after it.
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 3000);
        QTRY_VERIFY(!w.isVisible());
        w.Shutdown();
        QCOMPARE(closed.count(), 1);
    }

    void windowSystemCloseWithNavigationOpen()
    {
        TestProgramDir dir;
        MainWidget w;
        w.Start();
        w.show();
        QSignalSpy closed(&w, &MainWidget::W_Close);
        bool visibleAfterClose = true;
        // The timer's context is the menu, so it fires only while the menu lives; the check relies
        // on Animationgeometry_show running events until the menu hides, otherwise deleting the
        // menu would drop the timer.
        auto *menu = new QLeftMenuPop(&w);
        QTimer::singleShot(QLeftMenuPop::SlideMs + 100, menu, [&] {
            w.close(); // Alt+F4 or the task bar while the menu runs
            // Read straight after close: the window must already be hidden, no animation awaited.
            visibleAfterClose = w.isVisible();
            menu->hide();
        });
        menu->Animationgeometry_show();
        delete menu;
        QVERIFY(!visibleAfterClose);
        QCOMPARE(closed.count(), 1);
    }

    // The close button, clicked 1 s into a page's data wait under the busy mask, ends the wait
    // and closes the window within about a second; the threads stop once, before the pages go.
    void closeButtonEndsTheDataWait()
    {
        TestProgramDir dir;
        auto *w = new MainWidget;
        w->Start();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QSignalSpy closed(w, &MainWidget::W_Close);
        QWidget *closer = w->findChild<QWidget *>(QStringLiteral("But_Close2"));
        QElapsedTimer clock;
        // At 1 s into the wait, the clock starts and a click is delivered to the close button
        // through the system's input path, so the wait's own event loop must handle it.
        QTimer::singleShot(1000, w, [&] {
            clock.start();
            WaitSweep::SystemClick(closer, Qt::LeftButton);
        });
        w->ShowBusyAt(true);
        // WaitDeviceSync returns false since the close, not the device, ended the wait.
        QVERIFY(!w->WaitDeviceSync());
        QVERIFY(clock.isValid());
        // The wait must return within 1 s of the click.
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        // Within 1.5 s the window is hidden and no longer MainWidget::instance().
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible() && !MainWidget::instance(), 1500);
        QCOMPARE(closed.count(), 1);
        delete w;
    }

    // The tray's exit while a question is open, or still sliding in: it closes at once as a No,
    // and one whose opening was cut short does not open.
    void trayExitClosesTheQuestion_data()
    {
        QTest::addColumn<int>("exitAfterMs");
        QTest::newRow("open") << 900;
        QTest::newRow("sliding in") << 200;
    }
    void trayExitClosesTheQuestion()
    {
        QFETCH(int, exitAfterMs);
        TestProgramDir dir;
        MainWidget w;
        w.Start();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const auto questionShown = [] {
            for (QWidget *t : QApplication::topLevelWidgets())
                if (qobject_cast<QDottomMessgDlg *>(t) && t->isVisible())
                    return true;
            return false;
        };
        QElapsedTimer clock;
        bool shownAtExit = false, shownAfterExit = false;
        int answer = -1;
        QTimer watch, safetyNet;
        // Every 10 ms after the exit, a visible question sets shownAfterExit.
        connect(&watch, &QTimer::timeout, [&] { shownAfterExit = shownAfterExit || (clock.isValid() && questionShown()); });
        watch.start(10);
        // If nothing else ends the loop within 8 s, exec returns 7 and the comparison with 0 fails
        // instead of hanging.
        connect(&safetyNet, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        safetyNet.start(8000);
        // The question runs inside exec's loop and blocks there until it is answered or closed.
        QTimer::singleShot(0, &w, [&] { answer = w.ShowMessage(QColor(0, 169, 224), QStringLiteral("Reset the mouse?"), false); });
        QTimer::singleShot(exitAfterMs, &w, [&] {
            clock.start();
            shownAtExit = questionShown();
            // Triggers the tray menu's action at index 1, the exit; shownAfterExit is also read
            // straight after it returns.
            TrayIcon::Instance()->Menu()->actions().value(1)->trigger();
            shownAfterExit = questionShown();
        });
        QCOMPARE(QCoreApplication::exec(), 0); // the program's loop ends through the tray's exit
        QVERIFY(clock.isValid());
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        // A question closed by the exit answers 0, the No.
        QCOMPARE(answer, 0);
        // At 900 ms the question is already shown; at 200 ms it is still sliding in.
        QCOMPARE(shownAtExit, exitAfterMs > 600); // the slide-in takes 600 ms
        QVERIFY(!shownAfterExit);
    }

    // The page's exit button clicked, double-clicked or given Space during a wait: the page is
    // left once the wait has returned.
    void pageExitDuringAWaitFollowsIt_data()
    {
        QTest::addColumn<int>("clicks"); // 0: Space on the focused button
        QTest::newRow("click") << 1;
        QTest::newRow("double click") << 2;
        QTest::newRow("Space") << 0;
    }
    void pageExitDuringAWaitFollowsIt()
    {
        QFETCH(int, clicks);
        TestProgramDir dir;
        MainWidget w;
        w.Start();
        w.show();
        w.activateWindow();
        // The window must be active so the Space key reaches the focused exit button.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.OpenKeyboardPage("QK75");
        QLStyleKeybordTabWidget *page = QLStyleKeybordTabWidget::instance();
        page->ButExit->setFocus();
        QString inWait;
        // At 100 ms, inside the 600 ms DelayMs wait, the key or clicks are queued to the exit
        // button.
        QTimer::singleShot(100, &w, [&] {
            if (clicks == 0)
                WaitSweep::SystemKey(&w, Qt::Key_Space, QStringLiteral(" "));
            for (int i = 0; i < clicks; ++i) // queued at once: the second click is a double click
                WaitSweep::SystemClick(page->ButExit, Qt::LeftButton);
        });
        // At 400 ms, still in the wait, the page must still be built: the exit has not run yet.
        QTimer::singleShot(400, &w, [&] { inWait = page->BuiltProduct(); });
        DelayMs(600);
        QCOMPARE(inWait, QStringLiteral("QK75"));
        // Once the wait has returned, the exit runs and the device list is current again.
        QTRY_COMPARE(w.TabWidget()->currentIndex(), 0);
        QVERIFY(page->BuiltProduct().isEmpty());
    }

    void syncWaitEndsOnPeriodBoundary()
    {
        TestProgramDir dir;
        MainWidget w;
        w.Start();
        // The worker ends the wait from another thread after 300 ms.
        std::unique_ptr<QThread> worker(QThread::create([&w] {
            QThread::msleep(300);
            w.EndSyncWait();
        }));
        QElapsedTimer clock;
        clock.start();
        worker->start();
        QVERIFY(w.WaitDeviceSync());
        const qint64 took = clock.elapsed();
        // Ended at 300 ms, the wait must still take at least 390 ms, a period boundary as the
        // test's name says, and under 3 s.
        QVERIFY2(took >= 390 && took < 3000, qPrintable(QString::number(took)));
        // The thread must have finished before the unique_ptr destroys its QThread, since
        // destroying a running QThread aborts.
        QVERIFY(worker->wait(1000));
    }

    void syncWaitGivesUp()
    {
        TestProgramDir dir;
        MainWidget w;
        w.Start();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!w.WaitDeviceSync());
        // With nobody ending it, the wait lasts at least 52*200-50 = 10350 ms and then returns
        // false.
        QVERIFY(clock.elapsed() >= 52 * 200 - 50);
        QVERIFY(dir.readFile("Log.txt").contains("device data wait gave up"));
    }

    void busyIndicatorRespectsRestore()
    {
        TestProgramDir dir;
        MainWidget w;
        w.Start();
        w.show();
        auto *mask = w.findChild<QMaskGrayLabel *>();
        QVERIFY(mask);
        QVERIFY(mask->isHidden());
        // ShowBusyAt(false) shows the mask with its text.
        w.ShowBusyAt(false);
        QVERIFY(mask->isVisible());
        QCOMPARE(mask->m_ShowText, true);
        w.SetRestoreFlag(true);
        // With the restore flag set, hiding the busy status leaves the mask shown.
        w.on_Hide_busy_Status();
        QVERIFY(mask->isVisible());
        w.SetRestoreFlag(false);
        w.on_Hide_busy_Status();
        QVERIFY(mask->isHidden());
        w.ShowBusyAt(true);
        // ShowBusyAt(true) shows the mask without its text.
        QCOMPARE(mask->m_ShowText, false);
        w.on_Hide_busy_Status();
        QVERIFY(mask->isHidden());
    }

    void toastSizes()
    {
        TestProgramDir dir;
        MainWidget w;
        w.Start();
        w.ShowInfoText("abc");
        QCOMPARE(toasts().size(), 1);
        // The toast's size depends on its text: 40x50 for "abc", 65x50 and 64x50 for the texts
        // below.
        QCOMPARE(toasts().first()->size(), QSize(40, 50));
        w.ShowInfoText("dropped while one shows");
        // While a toast shows, a new one is dropped and the first keeps its text.
        QCOMPARE(toasts().size(), 1);
        QCOMPARE(toasts().first()->text(), QStringLiteral("abc"));
        QVERIFY(w.HideInfoText());
        QCOMPARE(toasts().size(), 0);
        w.ShowInfoText(QStringLiteral("中文"));
        QCOMPARE(toasts().first()->size(), QSize(65, 50));
        // An empty text shows no toast; the toast already shown stays until hidden.
        w.ShowInfoText(QString()); // dropped
        QVERIFY(w.HideInfoText());
        w.ShowInfoText("abcdefgh");
        QCOMPARE(toasts().first()->size(), QSize(64, 50));
        QVERIFY(w.HideInfoText());
        // HideInfoText is expected to return true even with no toast left.
        QVERIFY(w.HideInfoText());
    }

    void errorCodesReachTheUser()
    {
        TestProgramDir dir;
        MainWidget w;
        w.Start();
        w.show();
        // Code 0 is always a tip, whatever the flag says.
        w.ShowErrorCode(true, 0);
        QVERIFY(QLR_PopWidget::Current());
        QCOMPARE(QLR_PopWidget::Current()->Caption(), GetLangText(296));
        QCOMPARE(QLR_PopWidget::Current()->Text(), GetLangText(275));
        w.ShowErrorCode(false, 7);
        QCOMPARE(QLR_PopWidget::Current()->Caption(), GetLangText(297));
        QCOMPARE(QLR_PopWidget::Current()->Text(), QStringLiteral("Reset Key Succed"));
        w.ShowErrorCode(false, 3);
        QCOMPARE(QLR_PopWidget::Current()->Text(), GetLangText(299));
        w.ShowErrorCode(false, 12);
        // -1 shows the same text as code 3, text 299.
        w.ShowErrorCode(false, -1);
        QCOMPARE(QLR_PopWidget::Current()->Text(), GetLangText(299));

        // With the flag set a grey message waits for the user; Return answers it.
        QString shown;
        // At 900 ms, the first visible QDottomMessgDlg's label texts are collected and Return is
        // pressed on it.
        QTimer::singleShot(900, [&shown] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (auto *dlg = qobject_cast<QDottomMessgDlg *>(top)) {
                    if (!dlg->isVisible())
                        continue;
                    for (QLabel *l : dlg->findChildren<QLabel *>())
                        shown += l->text();
                    QTest::keyClick(dlg, Qt::Key_Return);
                    return; // the answer runs events: a tip of the list may have gone meanwhile
                }
            }
        });
        // With the flag set, ShowErrorCode blocks until the message is answered.
        w.ShowErrorCode(true, 9);
        QVERIFY2(shown.contains("Recv Config Err"), qPrintable(shown));
        // Return answers the message with 1.
        QCOMPARE(int(QDottomMessgDlg::LastResult()), 1);
        // The busy mask is hidden once the message is answered.
        QVERIFY(w.findChild<QMaskGrayLabel *>()->isHidden());
    }

    void productPaths()
    {
        TestProgramDir dir;
        MainWidget w;
        w.Start();
        // No product page and no device yet: nothing outside "Products" is touched.
        std::unique_ptr<QSettings> none(w.OpenProductDataIni());
        QVERIFY(none->fileName().startsWith(dir.filePath("Products/")));
        none->setValue("x", 1);
        none->sync();
        QVERIFY(QFileInfo(none->fileName()).dir() == QDir(dir.filePath("Products")));

        DeviceRecord rec;
        // The ids select the catalogue entry whose folder is QM8; the name itself is not a folder.
        rec.name = "QUORIX QM8"; // the display name; the folder comes from the catalogue by ids
        rec.vendorId = 0x3A7C;
        rec.productId = 0x0202;
        HID_API::instance()->SetCurrentDevice(&rec);
        std::unique_ptr<QSettings> mouse(w.OpenMouseParamConfig());
        QCOMPARE(mouse->fileName(), dir.filePath("Products/QM8/UserConfig/MouseParamConfig.ini"));
        QCOMPARE(w.CurrentProductName(), QStringLiteral("QM8"));
        std::unique_ptr<QSettings> data(w.OpenProductDataIni());
        QCOMPARE(data->fileName(), dir.filePath("Products/QM8/QM8_data.ini"));
        QCOMPARE(w.ProductDir(), dir.filePath("Products/QM8"));
        QCOMPARE(w.UserConfigDir(), dir.filePath("Products/QM8/UserConfig"));
        QCOMPARE(w.ModifyConfigDir(), dir.filePath("Products/QM8/moidefConfig"));
        // The record lives on the stack, so the current device is reset before the record goes.
        HID_API::instance()->SetCurrentDevice(nullptr);

        MainWidget w2;
        w2.Start();
        DeviceRecord evil;
        // A name that climbs out of Products must not choose the data file's folder.
        evil.name = "../../etc";
        HID_API::instance()->SetCurrentDevice(&evil);
        std::unique_ptr<QSettings> refused(w2.OpenProductDataIni());
        // The refused file still lies directly in Products.
        QVERIFY(QFileInfo(refused->fileName()).dir() == QDir(dir.filePath("Products")));
        HID_API::instance()->SetCurrentDevice(nullptr);
    }

    // While the "connect a device" text pulses, nothing of the window outside the text's
    // rectangle is repainted, and the shadow around the backdrop stays drawn.
    void pulseRepaintsOnlyTheTextAndKeepsTheShadow()
    {
        TestProgramDir dir;
        MainWidget w;
        w.Start();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *backdrop = w.findChild<QWidget *>(QStringLiteral("Backdrop_Circle"));
        QVERIFY(backdrop);
        QWaitGifWidget *page = HID_API::instance()->EmptyListOverlay();
        QTRY_VERIFY(page->isVisible());
        auto *text = page->findChild<QLabel *>(QStringLiteral("label_2"));
        // The text's rectangle in window coordinates, the same frame PaintRecorder records in.
        const QRect textRect(text->mapTo(&w, QPoint(0, 0)), text->size());
        // Gives the overlay 200 ms to settle before the first image.
        QTest::qWait(200);

        // The backing-store image keeps what is on screen; grab keeps alpha, which the shadow
        // check needs.
        const QImage before = onScreen(&w);
        const QImage shadowBefore = w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QRect b = backdrop->geometry();
        // just outside the rounded rectangle: the middle of each side and the two top corners
        const QVector<QPoint> shadow{{b.left() - 1, b.center().y()}, {b.right() + 1, b.center().y()},
                                     {b.center().x(), b.top() - 1}, {b.center().x(), b.bottom() + 1},
                                     {b.left() + 2, b.top() + 2}, {b.right() - 2, b.top() + 2}};
        for (const QPoint &p : shadow) {
            const int alpha = qAlpha(shadowBefore.pixel(p));
            // Alpha strictly between 0 and 255: the shadow is drawn partly transparent, neither
            // missing nor opaque.
            QVERIFY2(alpha > 0 && alpha < 255, qPrintable(QStringLiteral("(%1, %2): alpha %3").arg(p.x()).arg(p.y()).arg(alpha)));
        }

        // Records paints of the window, the backdrop and the text for the next second.
        PaintRecorder recorder(&w, {&w, backdrop, text});
        QTest::qWait(1000);
        // A pulsing text is repainted at least 10 times in that second.
        QVERIFY2(recorder.count.value(text) >= 10, "the pulse repaints its text");
        // Any painted region left after removing the text's rectangle is a repaint beyond the
        // text.
        const QRegion outside = QRegion(recorder.painted) - textRect;
        QVERIFY2(outside.isEmpty(), qPrintable(QStringLiteral("repainted beyond the text: %1,%2 %3x%4")
                                                     .arg(outside.boundingRect().x()).arg(outside.boundingRect().y())
                                                     .arg(outside.boundingRect().width()).arg(outside.boundingRect().height())));

        const QImage shadowAfter = w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        for (const QPoint &p : shadow)
            QCOMPARE(shadowAfter.pixel(p), shadowBefore.pixel(p));
        // The backing store's pixels outside the text's rectangle must be unchanged, one by one.
        const QImage after = onScreen(&w);
        QCOMPARE(after.size(), before.size());
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (!textRect.contains(x, y) && after.pixel(x, y) != before.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("(%1, %2) changed outside the text").arg(x).arg(y)));
    }
};

// Creates the application object and runs every test slot of TstAppMainWindow.
QTEST_MAIN(TstAppMainWindow)
#include "tst_app_mainwindow.moc"
