// Figures of the mouse key page. Left lists: building the configuration list tabs (reading the
// item list and making every row) from an item list of 500 commands in ten groups, as a ratio
// to parsing the same file with QDomDocument alone. Key page: building it (lists and a profile of
// two pictures with 30 rows each) as a ratio to parsing both files alone, and the save that
// follows a drop as a ratio to writing the same bytes through QSaveFile.
#include "app/MainWidget.h"
#include "keyboard/ConfigItemList.h"
#include "keyboard/QLeftMuenTabWidget.h"
#include "mouse/QLStyleBoraWidget.h"
#include "tests/support/TestProgramDir.h"

#include <QApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
// The first tab holds ten EXPANDE groups of commands / 10 commands each, so any remainder is
// dropped; 500 gives 50 per group. Each code is "0x0200" followed by the hex of 0x1000 + g*100 +
// i, e.g. g=0, i=0 gives "0x02001000". The macro and user-config tabs each get a single child
// item.
QByteArray ItemList(int commands)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ItemConfig>\n    <Tab Text=\"@620\" Hint=\"@621\" Bar=\"Command\">\n";
    for (int g = 0; g < 10; ++g) {
        xml += "        <EXPANDE Text=\"Group " + QByteArray::number(g) + "\">\n";
        for (int i = 0; i < commands / 10; ++i)
            xml += "            <childItem ItemTyp=\"COMMANDE_ITEM\" Lift_text=\"Command " + QByteArray::number(g * 100 + i)
                   + "\" Cent_text=\"@244\" Code=\"0x0200" + QByteArray::number(0x1000 + g * 100 + i, 16) + "\"/>\n";
        xml += "        </EXPANDE>\n";
    }
    xml += "    </Tab>\n    <Tab Text=\"@624\" Hint=\"@625\" Bar=\"Macro\">\n"
           "        <childItem ItemTyp=\"CREAT_MACROBUTTON_ITEM\" Lift_text=\"@637\"/>\n    </Tab>\n"
           "    <Tab Text=\"@626\" Hint=\"@627\" Bar=\"UserConfig\">\n"
           "        <childItem ItemTyp=\"USER_ADD_CONFIGFILE_BUTTON\" Lift_text=\"@638\"/>\n    </Tab>\n</ItemConfig>\n";
    return xml;
}

// Returns the middle of the sorted timings, taking the upper middle when the count is even; rounds
// must be at least 1, or the index reads an empty vector.
double MedianMs(int rounds, const std::function<void()> &work)
{
    std::vector<double> ms;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

void ListBuild()
{
    TestProgramDir dir;
    MainWidget main;
    main.Start();
    main.OpenMousePage(QStringLiteral("QM8"));
    const QString path = dir.filePath(QStringLiteral("Products/QM8/ConfigItemList.xml"));
    // The item list is written after the mouse page is open, so both timed loops read the
    // 500-command file rather than whatever the page loaded.
    if (!dir.writeFile(QStringLiteral("Products/QM8/ConfigItemList.xml"), ItemList(500))) {
        std::printf("item list not written\n");
        return;
    }
    int rows = 0;
    const double parse = MedianMs(15, [&] {
        QFile file(path);
        QDomDocument doc;
        if (file.open(QIODevice::ReadOnly))
            doc.setContent(&file);
    });
    const double build = MedianMs(15, [&] {
        QLeftMuenTabWidget tabs;
        QVector<QString> keys;
        ConfigItemList::ItemMap items = ConfigItemList::Load(path, keys);
        // One list tab is added per key, in the order the loader returned the keys.
        for (const QString &key : qAsConst(keys))
            tabs.AddListTab(key, key, 0, nullptr, items.value(key));
        // The items are freed in every round, once the tabs have been built from them.
        ConfigItemList::Free(items);
        // The tab count is printed as the number of tabs in the result line.
        rows = tabs.count();
    });
    std::printf("left lists, 500 commands in %d tabs: parse alone median %.2f ms, list tabs built median %.2f ms;"
                " ratio %.1f\n", rows, parse, build, build / parse);
}
// Rows are laid out three across: x is 10, 300 or 590 and y is 10 + 60 × (i / 3), so i=4 gives
// 300,70. SendAdderss is 8 + 4i, so i=29 gives 124. Direction alternates between SRight and BLeft.
QByteArray Profile(int rowsPerPicture)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Backinfos>\n    <USer_Defined_Keylevel Names=\"NULL\"/>\n"
                     "    <imageInfo Images=\"QM8_top.png|QM8_side.png\" MinImage=\"QM8_min.png\" Count=\"2\"/>\n";
    for (const char *picture : {"QM8_side.png", "QM8_top.png"}) {
        xml += QByteArray("    <Lines>\n        <levelMap image=\"") + picture + "\"/>\n";
        for (int i = 0; i < rowsPerPicture; ++i)
            xml += "        <SubLine Rect=\"" + QByteArray::number(10 + (i % 3) * 290) + "," + QByteArray::number(10 + (i / 3) * 60)
                   + ",280,50\" DefaultText=\"@244\" DefaultCode=\"01010000\" Slope=\"Linelose\" Direction=\""
                   + QByteArray(i % 2 ? "BLeft" : "SRight") + "\" SendAdderss=\"" + QByteArray::number(8 + 4 * i)
                   + "\" Change=\"1\" ReName=\"NULL\" Recode=\"NULL\" ValueTyp=\"CODITEM\"/>\n";
        xml += "    </Lines>\n";
    }
    return xml + "</Backinfos>\n";
}

void KeyPage()
{
    TestProgramDir dir;
    MainWidget main;
    main.Start();
    main.OpenMousePage(QStringLiteral("QM8"));
    QLStyleBoraWidget *frame = QLStyleBoraWidget::instance();
    const QString list = dir.filePath(QStringLiteral("Products/QM8/ConfigItemList.xml"));
    const QString profile = dir.filePath(QStringLiteral("Products/QM8/UserConfig/Bench.xml"));
    if (!frame || !dir.writeFile(QStringLiteral("Products/QM8/ConfigItemList.xml"), ItemList(500))
        || !dir.writeFile(QStringLiteral("Products/QM8/UserConfig/Bench.xml"), Profile(30))) {
        std::printf("key page not set up\n");
        return;
    }
    {
        // The inner scope destroys the QSettings, which writes the selected user config to the ini
        // file before the page is built.
        QSettings ini(dir.filePath(QStringLiteral("Products/QM8/QM8_data.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("default/UserConfig"), QStringLiteral("Bench"));
    }
    const double parse = MedianMs(15, [&] {
        for (const QString &path : {list, profile}) {
            QFile file(path);
            QDomDocument doc;
            if (file.open(QIODevice::ReadOnly))
                doc.setContent(&file);
        }
    });
    const double build = MedianMs(15, [&] {
        // Clearing first keeps each round from stacking buttons and rows on top of the previous
        // build.
        frame->on_ClearItems();
        frame->BuildConfigButtons(list);
        frame->LoadProduct(profile);
    });
    std::printf("key page, 500 commands and 2 x 30 rows: parse alone median %.2f ms, page built median %.2f ms;"
                " ratio %.1f\n", parse, build, build / parse);

    // With an odd count of 31, MedianMs returns the true middle timing.
    const double save = MedianMs(31, [&] { frame->on_ConfigChangeTofile(); });
    QFile saved(profile);
    // The saved file is read back so the plain write uses exactly the same bytes; it stays empty
    // if opening fails.
    const QByteArray bytes = saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
    const QString plain = dir.filePath(QStringLiteral("Products/QM8/UserConfig/Plain.xml"));
    const double write = MedianMs(31, [&] {
        QSaveFile out(plain);
        // The write is committed only when every byte was written; otherwise the QSaveFile is
        // discarded when destroyed.
        if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size())
            out.commit();
    });
    std::printf("save after a drop, %d rows, %d bytes: saved median %.2f ms, same bytes through QSaveFile median %.2f ms;"
                " ratio %.1f\n", frame->LineValues().size(), int(bytes.size()), save, write, save / write);
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Each part sets up its own program folder and main widget, so the two runs do not share
    // state.
    ListBuild();
    KeyPage();
    return 0;
}
