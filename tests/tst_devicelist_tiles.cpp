// The tile grid, the tile's views of its record, the product matches and the code reader's
// pairing of requests and replies.
#include "app/MainWidget.h"
#include "app/ProductCatalogue.h"
#include "app/QXM_Process.h"
#include "device/DeviceRecord.h"
#include "device/QHID_TempWokThred.h"
#include "device/QHidListWidget.h"
#include "device/QHid_Work_Interface.h"
#include "device/QKeyLableItem.h"
#include "platform/HidAccess.h"
#include "device/HID_API.h"
#include "tests/support/Contrast.h"
#include "tests/support/HidTestSupport.h"
#include "tests/support/TestProgramDir.h"
#include "widgets/Battery.h"

#include <QFile>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolTip>
#include <QtTest>
#include <atomic>

namespace {
// A worker whose device answers the code request after a set time.
class TimedCodeWorker : public QHid_Work_Interface
{
public:
    // Holds the code to return and how long each read blocks; the two workers below differ only in
    // these.
    TimedCodeWorker(const QString &code, int delayMs) : m_code(code), m_delay(delayMs) {}
    QString ReadDeviceCode() override
    {
        ++calls;
        // Blocks whichever thread calls the read; at 3400 ms the slow worker outlasts the 3000 ms
        // the reader waits, so its request reports false.
        QThread::msleep(static_cast<unsigned long>(m_delay));
        return m_code;
    }
    // Atomic so the test thread can load the count whatever thread ran the reads.
    std::atomic<int> calls{0};

private:
    QString m_code;
    int m_delay;
};

// Creates n empty widgets parented to the list and adds each through on_PushWidget, returning them
// in push order; as the list's children they are destroyed with it, so tests need not free them.
QList<QWidget *> MakeTiles(QHidListWidget &list, int n)
{
    QList<QWidget *> tiles;
    for (int i = 0; i < n; ++i) {
        auto *w = new QWidget(&list);
        list.on_PushWidget(w);
        tiles.append(w);
    }
    return tiles;
}
} // namespace

class TstDeviceListTiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void gridOfThreeColumns();
    void laterRowsStackBelowEachOther();
    void threeTilesFillARowAtAnyWidth();
    void hideShowAndRemove();
    void scrollBarGoesWhenFourTilesRemain();
    void tileFollowsConnectionStates();
    void productMatches();
    void clickWithoutCodeOpensNothing();
    void codeReaderPairsRepliesWithRequests();
    void accessProblemLoggedOnce();
};

// At width 900 the three columns leave equal 45-pixel gaps, since 45 + 240 + 45 + 240 + 45 + 240 +
// 45 = 900, so columns start at 45, 330 and 615. Rows start at 20 and step by 182 + 20 = 202,
// which puts the fourth tile at y 222 and the second row's bottom at 404.
void TstDeviceListTiles::gridOfThreeColumns()
{
    QHidListWidget list;
    list.resize(900, 300);
    const QList<QWidget *> tiles = MakeTiles(list, 4);
    QCOMPARE(tiles[0]->size(), QSize(240, 182));
    QCOMPARE(tiles[0]->pos(), QPoint(45, 20));
    QCOMPARE(tiles[1]->pos(), QPoint(330, 20));
    QCOMPARE(tiles[2]->pos(), QPoint(615, 20));
    QCOMPARE(tiles[3]->pos(), QPoint(45, 222));
    // the list grows to hold the second row
    QVERIFY(list.minimumHeight() >= 222 + 182);
}

void TstDeviceListTiles::laterRowsStackBelowEachOther()
{
    QHidListWidget list;
    list.resize(900, 300);
    const QList<QWidget *> tiles = MakeTiles(list, 8);
    // Tiles 6 and 7 open the third row: 222 + 202 = 424, in the first two columns.
    QCOMPARE(tiles[6]->pos(), QPoint(45, 424));
    QCOMPARE(tiles[7]->pos(), QPoint(330, 424));
    for (int i = 0; i < tiles.size(); ++i)
        for (int j = i + 1; j < tiles.size(); ++j)
            QVERIFY2(!tiles[i]->geometry().intersects(tiles[j]->geometry()), qPrintable(QStringLiteral("%1/%2").arg(i).arg(j)));
    // QRect::bottom() is y + height - 1, here 424 + 181 = 605, so the list must be at least that
    // tall to hold the third row.
    QVERIFY(list.minimumHeight() >= tiles[7]->geometry().bottom());
}

// Widths from 300 to 2000 must all keep three tiles on a row with the fourth wrapped, so the
// column count does not follow the width.
void TstDeviceListTiles::threeTilesFillARowAtAnyWidth()
{
    for (int width : {300, 640, 1139, 2000}) {
        QHidListWidget list;
        list.resize(width, 200);
        const QList<QWidget *> tiles = MakeTiles(list, 4);
        QCOMPARE(tiles[0]->y(), tiles[2]->y());
        QVERIFY(tiles[3]->y() > tiles[2]->y());
        // Fraction of the width reached by the third tile's right edge; at 900 it is (615 + 239 +
        // 1) / 900 = 0.95, and it must stay above 0.9 without passing 1.
        const double edge = double(tiles[2]->geometry().right() + 1) / width;
        QVERIFY2(edge > 0.9 && edge <= 1.0, qPrintable(QString::number(edge)));
    }
}

void TstDeviceListTiles::hideShowAndRemove()
{
    QHidListWidget list;
    list.resize(900, 300);
    QList<QWidget *> tiles = MakeTiles(list, 1);
    list.on_HideWidget(tiles[0]); // the only tile stays on screen
    QVERIFY(!tiles[0]->isHidden());

    // Once more tiles exist, hiding the first one takes effect, and the visible list keeps push
    // order.
    tiles += MakeTiles(list, 2);
    list.on_HideWidget(tiles[0]);
    QVERIFY(tiles[0]->isHidden());
    QCOMPARE(list.VisibleWidgets(), (QList<QWidget *>{tiles[1], tiles[2]}));
    QCOMPARE(tiles[1]->pos(), QPoint(45, 20)); // the others move up

    // A widget never pushed is ignored by show and hide, so the list still holds its three tiles.
    QWidget stranger;
    list.on_ShowWidget(&stranger);
    list.on_HideWidget(&stranger);
    QCOMPARE(list.Widgets().size(), 3);

    // Showing it again puts it back ahead of the others rather than appending it.
    list.on_ShowWidget(tiles[0]);
    QCOMPARE(list.VisibleWidgets().first(), tiles[0]);

    // Without the second argument, on_ReMoveWidget hides the tile and drops it from the list but
    // leaves it alive, so the test deletes it itself at the end.
    QPointer<QWidget> kept(tiles[1]);
    list.on_ReMoveWidget(tiles[1]);
    QVERIFY(kept);
    QVERIFY(kept->isHidden());
    QVERIFY(!list.Widgets().contains(kept.data()));
    // With true the widget is destroyed at once, which the QPointer shows by turning null before
    // the next check.
    QPointer<QWidget> gone(tiles[2]);
    list.on_ReMoveWidget(tiles[2], true);
    QVERIFY(!gone);
    QCOMPARE(list.Widgets(), (QList<QWidget *>{tiles[0]}));
    delete kept.data();
}

void TstDeviceListTiles::scrollBarGoesWhenFourTilesRemain()
{
    // As the device list page holds it: a resizable scroll area of the page's height.
    QScrollArea area;
    // Resizable, so the area gives the list its width, and the bar appears only once the list's
    // minimum height passes the 654 pixels.
    area.setWidgetResizable(true);
    auto *list = new QHidListWidget;
    area.setWidget(list);
    area.resize(1140, 654);
    area.show();
    // Seven tiles need three rows, more than the area holds; four fit in two.
    const QList<QWidget *> tiles = MakeTiles(*list, 7);
    // QTRY_ polls while the event loop runs, since layout and scroll bar updates arrive as events.
    QTRY_VERIFY(area.verticalScrollBar()->isVisible());
    for (int i = 4; i < 7; ++i)
        list->on_ReMoveWidget(tiles[i], true);
    QTRY_VERIFY(!area.verticalScrollBar()->isVisible());
    MakeTiles(*list, 3);
    QTRY_VERIFY(area.verticalScrollBar()->isVisible());
    for (QWidget *w : list->Widgets())
        list->on_ReMoveWidget(w, true);
    QTRY_VERIFY(!area.verticalScrollBar()->isVisible());
}

void TstDeviceListTiles::tileFollowsConnectionStates()
{
    TestProgramDir dir;
    // Cleared so product lookups read this test's program folder rather than products cached by
    // earlier tests.
    ClearProductListCache();
    MainWidget main;
    main.Start();
    DeviceRecord record;
    record.deviceType = 2;
    record.SetCodeText(QStringLiteral("3a7c01010001"));
    record.name = QStringLiteral("QUORIX QK75");
    record.batteryLevel = 60;
    QKeyLableItem tile;
    tile.SetDevice(&record);
    QSignalSpy item(&tile, &QKeyLableItem::HidItem);

    // One row per connection state: how many HidItem signals a refresh emits and with which hide
    // flag, which texts show and whether the battery gauge is visible. Only the wireless states
    // emit HidItem and show the gauge; the asleep one emits with the hide flag set and shows the
    // offline text.
    struct Row { uint8_t state; int hidItem; bool hideFlag; bool online; bool wireless; bool gauge; };
    const Row rows[] = {
        {StateNone, 0, false, false, false, false},
        {StateWired, 0, false, true, false, false},
        {StateWirelessAwake, 1, false, true, true, true},
        {StateWirelessAsleep, 1, true, false, true, true},
    };
    for (const Row &row : rows) {
        // Cleared each round so the count belongs to this refresh only.
        item.clear();
        record.connectionState = row.state;
        tile.On_UpdataItem();
        QCOMPARE(item.count(), row.hidItem);
        if (row.hidItem)
            QCOMPARE(item.first().at(1).toBool(), row.hideFlag);
        // The language text is picked by the row's flags: 331 or 332 for online, 301 or 300 for
        // wireless.
        QCOMPARE(tile.OnlineText(), GetLangText(row.online ? 331 : 332));
        QCOMPARE(tile.ConnectionText(), GetLangText(row.wireless ? 301 : 300));
        QCOMPARE(tile.Gauge()->isHidden(), !row.gauge);
    }
    // The gauge shows the record's batteryLevel of 60.
    QCOMPARE(tile.Gauge()->value(), 60.0);
    // the product refresh names the tile after the catalogue, whatever the code's case; a
    // connection refresh after it (as when a plugged device's code read ends) keeps that name
    QCOMPARE(tile.ProductFolder(), QStringLiteral("QK75"));
    record.connectionState = StateWired;
    tile.On_UpdataConnect();
    QCOMPARE(tile.ShownName(), QStringLiteral("QK75"));
    QVERIFY(!tile.UpdateButton()->isVisible());
    // its tips (the version's, the offer's) are readable on the list, whose children are all transparent
    tile.setParent(HID_API::instance()->ListWidget());
    QToolTip::showText(QPoint(10, 10), QStringLiteral("V100"), tile.UpdateButton());
    const QWidgetList tops = QApplication::topLevelWidgets();
    // The tooltip is a top-level widget of class QTipLabel, so it is found among the application's
    // top-level widgets by class name.
    const QPalette tip = (*std::find_if(tops.cbegin(), tops.cend(), [](QWidget *w) { return w->inherits("QTipLabel"); }))->palette();
    // An opaque window colour (alpha 255) keeps the transparent list from showing through the tip,
    // and the text must contrast with it by a ratio above 4.5.
    QVERIFY(Contrast(tip.color(QPalette::WindowText), tip.color(QPalette::Window)) > 4.5 && tip.color(QPalette::Window).alpha() == 255);
}

void TstDeviceListTiles::productMatches()
{
    // The catalogue goes into the test's program folder: one product with an empty code field, one
    // with three codes joined by "|", and one with a single code.
    TestProgramDir dir;
    QVERIFY(HidWriteCatalogue(dir.path(), {
        HidProductLine("EMPTY", 2, "Empty", "", "0x3A7C|0x0902|0x05", "0x3A7C|0x0901|0x06", "900"),
        HidProductLine("MULTI", 2, "Multi", "AAAA00000001|3A7C0A0A0A0A|BBBB00000001", "0x3A7C|0x0A02|0x05",
                       "0x3A7C|0x0A01|0x06", "900"),
        HidProductLine("ONE", 1, "One", "3A7C0B0B0B0B", "0x3A7C|0x0B02|0x05", "0x3A7C|0x0B01|0x06", "900"),
    }));
    // an empty "Productpassword" matches no code, not even an empty one
    QVERIFY(QKeyLableItem::ProductByDeviceCode(QString()).folder.isEmpty());
    QVERIFY(QKeyLableItem::FindProductByDeviceCode(QStringLiteral("3A7C0B0B0B0B")).folder == QStringLiteral("ONE"));
    // An empty code still finds nothing, though EMPTY's code field is empty too.
    QVERIFY(QKeyLableItem::FindProductByDeviceCode(QString()).folder.isEmpty());
    // a code in the middle of a "|" list: found by the product refresh, not by the whole compare
    QCOMPARE(QKeyLableItem::FindProductByDeviceCode(QStringLiteral("3a7c0a0a0a0a")).folder, QStringLiteral("MULTI"));
    // The whole compare takes "AAAA00000001|3A7C0A0A0A0A|BBBB00000001" as one value, so a single
    // code from it matches nothing.
    QVERIFY(QKeyLableItem::ProductByDeviceCode(QStringLiteral("3A7C0A0A0A0A")).folder.isEmpty());
    // The whole compare ignores case: a lower-case code finds ONE.
    QCOMPARE(QKeyLableItem::ProductByDeviceCode(QStringLiteral("3a7c0b0b0b0b")).folder, QStringLiteral("ONE"));
    // a part of a code is no code
    QVERIFY(QKeyLableItem::FindProductByDeviceCode(QStringLiteral("3A7C0A")).folder.isEmpty());
    // Cleared so this catalogue's products do not carry over into later tests.
    ClearProductListCache();
}

void TstDeviceListTiles::clickWithoutCodeOpensNothing()
{
    TestProgramDir dir;
    MainWidget main;
    main.Start();
    DeviceRecord record;
    record.deviceType = 2;
    record.connectionState = StateWired; // no code text: not a known device
    QKeyLableItem tile;
    tile.SetDevice(&record);
    // Shown at a size so the click reaches a visible inside widget; QTest::mouseClick clicks its
    // centre.
    tile.resize(398, 288);
    tile.show();
    QWidget *inside = tile.findChild<QWidget *>(QStringLiteral("insideWidget"));
    QVERIFY(inside);
    const int page = main.TabWidget()->currentIndex();
    QTest::mouseClick(inside, Qt::LeftButton);
    // The main window stays on its tab: a device with no code opens no page.
    QCOMPARE(main.TabWidget()->currentIndex(), page);
    QVERIFY(!tile.IsOpening());
}

void TstDeviceListTiles::codeReaderPairsRepliesWithRequests()
{
    QHID_TempWokThred reader;
    QList<QPair<quint64, QString>> answers;
    // Each answer carries the request number and the code read, appended in arrival order.
    connect(&reader, &QHID_TempWokThred::GrabCodeAnswered, this,
            [&answers](quint64 r, const QString &c) { answers.append({r, c}); });
    TimedCodeWorker slow(QStringLiteral("AAAAAAAAAAAA"), 3400);
    TimedCodeWorker quick(QStringLiteral("BBBBBBBBBBBB"), 10);
    QVERIFY(!reader.on_GetProductPassWord(&slow)); // still reading after 3000 ms
    // the next request waits for the slow read and is then really carried out
    QVERIFY(reader.on_GetProductPassWord(&quick));
    // QTRY_COMPARE waits up to its default 5 seconds, enough for the slow read's 3.4 seconds and
    // the quick one after it.
    QTRY_COMPARE(answers.size(), 2);
    // Request numbers start at 1 and follow the order of the calls, and each code is paired with
    // its own request.
    QCOMPARE(answers[0], qMakePair(quint64(1), QStringLiteral("AAAAAAAAAAAA")));
    QCOMPARE(answers[1], qMakePair(quint64(2), QStringLiteral("BBBBBBBBBBBB")));
    // The quick worker is read exactly once, although its request had to wait.
    QCOMPARE(quick.calls.load(), 1);
    QCOMPARE(reader.LastRequest(), quint64(2));
}

void TstDeviceListTiles::accessProblemLoggedOnce()
{
    TestProgramDir dir;
    const QString reason = QStringLiteral("permission denied");
    // The first report for a node is logged and returns true; the same node, id and reason again
    // return false.
    QVERIFY(platform::LogHidAccessProblemOnce(QStringLiteral("/dev/hidraw7"), QStringLiteral("3a7c:0101"), reason));
    QVERIFY(!platform::LogHidAccessProblemOnce(QStringLiteral("/dev/hidraw7"), QStringLiteral("3a7c:0101"), reason));
    // Another node with the same id and an empty reason also returns false.
    QVERIFY(!platform::LogHidAccessProblemOnce(QStringLiteral("/dev/hidraw8"), QStringLiteral("3a7c:0101"), QString()));
    QFile log(dir.filePath("Log.txt"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromLocal8Bit(log.readAll());
    // The log names the first node once only, with the reason given.
    QCOMPARE(text.count(QStringLiteral("/dev/hidraw7")), 1);
    QVERIFY(text.contains(reason));
}

QTEST_MAIN(TstDeviceListTiles)
#include "tst_devicelist_tiles.moc"
