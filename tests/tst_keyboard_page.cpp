// The keyboard page opened from its tile against the emulated keyboard, wired and through the
// receiver: tabs, layers, settings reaching the device's block, restore, and the faults while
// it opens; the configuration list file and its drops.
#include "tests/support/FileSizeLimit.h"
#include "tests/support/MessageAnswerer.h"
#include "tests/support/MouseKeyRows.h"
#include "app/CheckedSave.h"
#include "app/MainWidget.h"
#include "app/NestedWait.h"
#include "app/QXM_Process.h"
#include "device/DeviceRecord.h"
#include "device/HID_API.h"
#include "device/QHid_Threads_Manage.h"
#include "device/QHid_Work_Interface.h"
#include "device/QKeyBoradMApMange.h"
#include "device/QKeyLableItem.h"
#include "keyboard/KeyConfigChoice.h"
#include "keyboard/ConfigItemList.h"
#include "keyboard/QConfigBuildManage_Pro.h"
#include "keyboard/QConfigList.h"
#include "keyboard/QConfigListItemBase.h"
#include "keyboard/QCreateUserConfigButton.h"
#include "keyboard/QKeyBoradConfigSet.h"
#include "keyboard/QLStyleKeybordTabWidget.h"
#include "keyboard/QLeftMuenTabWidget.h"
#include "keyboard/QMacro_Item.h"
#include "keyboard/QMultifunKeyBoard.h"
#include "keyboard/QMultifunKeyButton.h"
#include "lighting/AudioMonitor.h"
#include "lighting/QAudioEffctBass.h"
#include "lighting/QLightConfigWIdget.h"
#include "lighting/Ui_QLightConfigWIdget.h"
#include "tests/emu/EmuControl.h"
#include "tests/emu/EmuKeyboard.h"
#include "tests/support/QueuedSignalSpy.h"
#include "tests/support/TestProgramDir.h"
#include "widgets/QACombxBox.h"
#include "widgets/QACombxBoxView.h"
#include "widgets/QSliderAlterMax.h"
#include "widgets/QDottomMessgDlg.h"
#include "widgets/QLR_PopWidget.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QStackedWidget>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

namespace {
// The settings bytes of the sample layout.
enum Pos { Os = 8, Lock = 9, Sleep = 10, Debounce = 11, Rate = 13 };
} // namespace

class TestKeyboardPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void opensFromTile_data();
    void opensFromTile();
    void settingsReachDevice_data();
    void settingsReachDevice();
    void receiverAsleep();
    void changeMatrix_data();
    void changeMatrix();
    void showMatrix_data();
    void showMatrix();
    void positionsOutsideBlock_data();
    void positionsOutsideBlock();
    void restoreAndDrop();
    void missingFilesAndBadConfigName();
    void leftWhileOpening();
    void itemListFile_data();
    void itemListFile();
    void dropRecords_data();
    void dropRecords();
    void chooseConfiguration();
    void macroRenameNotStoredSaid();

private:
    // Open plugs an emulated keyboard of the given model, starts and shows the main widget, waits
    // for the device's tile and worker, and opens the page through the tile's on_test.
    void Open(emu::Model model);
    // The key-settings store belongs to whichever device HID_API currently reports, so Store() is
    // only meaningful after Open has made the plugged keyboard current.
    QKeyBoradMApMange *Store() const { return HID_API::instance()->CurrentDevice()->keyboardStore; }
    // SetBlockByte changes one byte of the store's 150-byte block; StoreBlock reads the block
    // back.
    void SetBlockByte(int pos, uint8_t v);
    QByteArray StoreBlock() const;
    void Pick(QACombxBox *box, int index);

    // m_dir is replaced in init and released last in cleanup. m_main and m_dev are released
    // earlier in cleanup, so nothing still uses the folder when it goes.
    std::unique_ptr<TestProgramDir> m_dir;
    std::unique_ptr<MainWidget> m_main;
    std::shared_ptr<emu::EmuKeyboard> m_dev;
    // m_node is the id that emu::Plug returned; the traffic log, the tile map and the worker are
    // all looked up by it.
    uint32_t m_node = 0;
    // m_page is the page's shared instance; m_set is its key-settings widget, whose boxes the
    // settings tests pick from.
    QLStyleKeybordTabWidget *m_page = nullptr;
    QKeyBoradConfigSet *m_set = nullptr;
};

void TestKeyboardPage::init()
{
    // A fresh program folder per test function means every test starts from the sample product
    // files.
    m_dir.reset(new TestProgramDir);
    QVERIFY(m_dir->isValid());
    // No sound server: the audio light sub-page finds no speaker, whatever server runs here.
    qputenv("PULSE_SERVER", "unix:" + m_dir->filePath(QStringLiteral("no-server")).toLocal8Bit());
}

void TestKeyboardPage::cleanup()
{
    // The main widget is destroyed first, then the test's hold on the emulated keyboard. Only then
    // are the emulator's recorded errors required to be empty and its state reset, and the program
    // folder is removed last.
    m_main.reset();
    m_dev.reset();
    QVERIFY(emu::Errors().isEmpty());
    emu::Reset();
    m_dir.reset();
}

void TestKeyboardPage::Open(emu::Model model)
{
    // MakeDevice returns a general device, cast here to the keyboard type, whose block, layers and
    // knobs the tests use.
    m_dev = std::static_pointer_cast<emu::EmuKeyboard>(emu::MakeDevice(model));
    m_node = emu::Plug(m_dev);
    m_main.reset(new MainWidget);
    m_main->Start();
    m_main->show();
    HID_API *api = HID_API::instance();
    // Waits up to 5 seconds until the node has both a tile and a worker.
    QTRY_VERIFY_WITH_TIMEOUT(api->TileMap().value(m_node) && api->Manager()->Worker(m_node), 5000);
    QKeyLableItem *tile = api->TileMap().value(m_node);
    // on_test is called only once the tile reports a product folder.
    QTRY_VERIFY_WITH_TIMEOUT(!tile->ProductFolder().isEmpty(), 5000);
    tile->on_test();
    m_page = QLStyleKeybordTabWidget::instance();
    m_set = m_page->KeyBoradConfigSet;
    // After opening, the main tab widget must be on index 2 and the page must have been built for
    // QK75; later tests read index 0 as the device list.
    QCOMPARE(m_main->TabWidget()->currentIndex(), 2);
    QCOMPARE(m_page->BuiltProduct(), QStringLiteral("QK75"));
}

void TestKeyboardPage::SetBlockByte(int pos, uint8_t v)
{
    // The block is copied, one byte is changed, and the copy is handed back with the flag true.
    // StoreBlock, by contrast, frees its copy with free().
    uint8_t *b = Store()->KeyBlockCopy(150);
    b[pos] = v;
    Store()->SetKeyBlock(b, 150, true);
}

QByteArray TestKeyboardPage::StoreBlock() const
{
    // Reads 150 bytes and frees the copy with free(), so the caller gets its own QByteArray.
    uint8_t *b = Store()->KeyBlockCopy(150);
    const QByteArray bytes(reinterpret_cast<const char *>(b), 150);
    free(b);
    return bytes;
}

void TestKeyboardPage::Pick(QACombxBox *box, int index)
{
    // What the box does for a user's pick: the index, then the signal.
    box->setCurrentIndex(index);
    // setCurrentIndex on its own may not notify the page, so the signal is emitted by hand to
    // reach the page's handler exactly once.
    Q_EMIT box->currentIndexChanged(index);
}

void TestKeyboardPage::opensFromTile_data()
{
    // Every check runs once with the wired keyboard and once with the one behind the receiver.
    QTest::addColumn<int>("model");
    QTest::newRow("wired") << int(emu::Model::KeyboardWired);
    QTest::newRow("receiver") << int(emu::Model::KeyboardReceiver);
}

void TestKeyboardPage::opensFromTile()
{
    QFETCH(int, model);
    Open(emu::Model(model));
    QMultifunKeyBoard *board = m_page->KeyBoard();
    // A freshly opened page starts on main tab 0, with tab 1 of the effect-and-keyboard tabs,
    // ButBora checked and text 386 shown.
    QCOMPARE(m_page->MainTabWidget->currentIndex(), 0);
    QCOMPARE(m_page->EffctAndKeyboardTab->currentIndex(), 1);
    QVERIFY(m_page->ButBora->isChecked());
    QCOMPARE(m_page->DispInfoLabel->text(), GetLangText(386));
    // tabs = the groups of the list, buttons "Button_n" with id n
    auto check = [this] {
        // The lambda checks four stacked tabs, four radio buttons named Button_0 to Button_3 whose
        // button-group ids equal their number, and four config lists. It is run again after
        // reopening to prove nothing was added twice.
        QCOMPARE(m_page->KeyBoradValueWdiget->count(), 4);
        const QList<QRadioButton *> buttons = m_page->Tab_BarWidget->findChildren<QRadioButton *>();
        QCOMPARE(buttons.size(), 4);
        for (int n = 0; n < 4; ++n)
            QCOMPARE(m_page->ConfigButtonGroup->id(m_page->Tab_BarWidget->findChild<QRadioButton *>(QStringLiteral("Button_%1").arg(n))), n);
        QCOMPARE(m_page->ConfigLists().size(), 4);
    };
    check();
    // the macro tab's button reloads its rows from the macro folder
    QVERIFY(m_dir->writeFile("Products/QK75/moidefConfig/Added.bin", "{}"));
    const int macros = m_page->ConfigLists().at(2)->count();
    m_page->Tab_BarWidget->findChild<QRadioButton *>(QStringLiteral("Button_2"))->click();
    QCOMPARE(m_page->KeyBoradValueWdiget->currentIndex(), 2);
    QCOMPARE(m_page->ConfigLists().at(2)->count(), macros + 1);
    // keys = layout keys, layers named by the "@_N" rule, assignments of Base.xml
    QVERIFY(board->KeyByName(QStringLiteral("Esc")));
    const QString layer = GetLangText(307);
    QCOMPARE(m_page->LevelComboItems(),
             QStringList({GetLangText(305) + layer, GetLangText(304) + layer, GetLangText(306) + layer}));
    QCOMPARE(board->LayerCount(), 3);
    // The light page starts on the effect flag that the store holds.
    QCOMPARE(m_page->LightPage()->CurrentEffectFlag(), int(Store()->KeyAtFlagPosition()));
    // The command-text table maps 0x0d010000 to Fn2 and 0x00040000 to A, the same codes that
    // dropRecords and restoreAndDrop use.
    QCOMPARE(m_main->CommandTextTable().value(0x0d010000u), QStringLiteral("Fn2"));
    QCOMPARE(m_main->CommandTextTable().value(0x00040000u), QStringLiteral("A"));

    // Opening twice leaves no tabs, buttons or worker connections behind.
    m_main->OpenKeyboardPage(QStringLiteral("QK75"));
    check();
    QHid_Work_Interface *worker = HID_API::instance()->Manager()->CurrentWorker();
    QVERIFY(worker);
    // The worker's request reaches the audio capture, which posts an idle request to the draw thread.
    AudioMonitor::instance()->on_SetAudioEffectModel(171, false, 30, 200, 100, 50, 0.0, 0.0);
    AudioMonitor::instance()->StopCapture();
    // Also sent by the capture thread while it runs.
    QueuedSignalSpy idle(AudioMonitor::instance(), &AudioMonitor::DrawKeyborad);
    // The worker's request must yield exactly one DrawKeyborad signal, with 0 as its third
    // argument.
    Q_EMIT worker->updataaudioneffct();
    QCoreApplication::processEvents();
    QCOMPARE(idle.count(), 1);
    QCOMPARE(idle.at(0).at(2).toInt(), 0);
    // left: nothing stays connected, the main page stays where it is
    m_page->ExitPage();
    QCOMPARE(m_main->TabWidget()->currentIndex(), 2);
    QCOMPARE(m_page->KeyBoradValueWdiget->count(), 0);
    QVERIFY(!AudioMonitor::instance()->CurrentEffect()); // leaving stopped the audio
    AudioMonitor::instance()->on_SetAudioEffectModel(171, false, 30, 200, 100, 50, 0.0, 0.0);
    AudioMonitor::instance()->StopCapture();
    QCoreApplication::processEvents();
    // The count is taken only after the events are processed, so a draw made before the capture
    // stopped is not blamed on the worker signal that follows.
    const int drawn = idle.count(); // the capture may have drawn once before it stopped
    Q_EMIT worker->updataaudioneffct();
    QCoreApplication::processEvents();
    QCOMPARE(idle.count(), drawn);
    // Stops the grab started by the on_SetAudioEffectModel call above, before the page is opened
    // again.
    AudioMonitor::instance()->on_StopGrabEffct();

    // The system-settings button: wired sends page 5, the receiver none and hides the selector.
    m_main->OpenKeyboardPage(QStringLiteral("QK75"));
    QSignalSpy pages(m_page, &QLStyleKeybordTabWidget::PageChange);
    m_page->ButSysSet->click();
    QCOMPARE(m_page->MainTabWidget->currentIndex(), 3);
    const bool wired = emu::Model(model) == emu::Model::KeyboardWired;
    // Wired sends exactly one PageChange, with 5 as its argument; the receiver model sends none.
    QCOMPARE(pages.count(), wired ? 1 : 0);
    if (wired)
        QCOMPARE(pages.at(0).at(0).toInt(), 5);
    // On the system-settings tab, both the level selector and the light model widget are hidden.
    QVERIFY(m_page->LevaCombox->isHidden());
    QVERIFY(m_page->LightModelWidget->isHidden());
    // the audio light sub-page keeps its speaker message while no output is found
    QVERIFY(!AudioMonitor::instance()->Initialised);
    m_page->ButLight->click();
    m_page->ButAudionLight->click();
    QCOMPARE(m_page->DispInfoLabel->text(), GetLangText(851));
    m_page->ButBora->click();
    m_page->ButLight->click();
    QCOMPARE(m_page->DispInfoLabel->text(), GetLangText(851));
    QVERIFY(m_page->LightPage()->Masked());
    AudioMonitor::instance()->Initialised = true;
    m_page->ButBaseLight->click();
    m_page->ButAudionLight->click();
    QVERIFY(m_page->DispInfoLabel->text().isEmpty());
    QVERIFY(!m_page->LightPage()->Masked());
    if (!wired)
        return;
    // a wired restore: the keyboard takes the factory block, and the pages opened again show what it holds
    {
        // The MessageAnswerer answers the restore question with yes and only lives inside this
        // block.
        MessageAnswerer yes(true);
        m_page->ButResetConfing->click();
    }
    QTRY_COMPARE_WITH_TIMEOUT(int(m_dev->Block().at(Rate)), 3, 10000); // 1000 Hz, not the rate it held
    // The page is opened again through the tile, so the settings and light pages are rebuilt from
    // what the keyboard now holds.
    HID_API::instance()->TileMap().value(m_node)->on_test();
    m_page->ButKeyFour->click();
    QCOMPARE(m_set->ReportRateCombox->currentText(), QStringLiteral("1000"));
    m_page->ButLight->click();
    QTRY_COMPARE(m_page->LightPage()->CurrentEffectFlag(), 81); // the block's effect code
    // The brightness slider shows byte 20 of the device block multiplied by 10.
    QCOMPARE(m_page->LightPage()->ui->Back_Slider_Lumin->Value(), uint(m_dev->Block().at(20)) * 10); // effect 81's brightness
}

void TestKeyboardPage::settingsReachDevice_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("index");
    // The bytes column holds pairs of position and value; every value differs from 0x55, which is
    // the filler written before the pick.
    QTest::addColumn<QByteArray>("bytes"); // position, value pairs that must differ
    // Each row names a box, the index to pick, and the bytes the device must then hold.
    const struct
    {
        const char *name, *box;
        int index;
        QByteArray bytes;
    } rows[] = {
        {"sleep 5 min", "SleepCombox", 4, QByteArray("\x0a\x0a", 2)},
        {"250 Hz", "ReportRateCombox", 2, QByteArray("\x0d\x01", 2)},
        {"debounce on", "DebbounceCombox", 1, QByteArray("\x0b\x02", 2)},
        {"mac mode", "SystimeCombox", 0, QByteArray("\x08\x01", 2)},
        {"win lock", "WinLockCombox", 0, QByteArray("\x09\x01", 2)},
    };
    // Every row is added once per model, and the row name is given a "wired " or "receiver "
    // prefix.
    for (int m : {int(emu::Model::KeyboardWired), int(emu::Model::KeyboardReceiver)})
        for (const auto &r : rows)
            QTest::newRow(QByteArray(m == int(emu::Model::KeyboardWired) ? "wired " : "receiver ").append(r.name))
                << m << QString::fromLatin1(r.box) << r.index << r.bytes;
}

void TestKeyboardPage::settingsReachDevice()
{
    QFETCH(int, model);
    QFETCH(QString, box);
    QFETCH(int, index);
    QFETCH(QByteArray, bytes);
    Open(emu::Model(model));
    // ButKeyFour shows the key-settings widget whose boxes are picked below.
    m_page->ButKeyFour->click();
    QVERIFY(m_set->isVisible());
    // a block whose settings bytes differ from every value chosen below
    QByteArray block = m_dev->Block();
    // Bytes 8 to 13 are set to 0x55 in both the device and the store, so any byte the pick writes
    // stands out from the rest.
    for (int p = Os; p <= Rate; ++p)
        block[p] = char(0x55);
    m_dev->SetBlock(block);
    uint8_t *copy = Store()->KeyBlockCopy(150);
    for (int p = Os; p <= Rate; ++p)
        copy[p] = 0x55;
    Store()->SetKeyBlock(copy, 150, true);
    // The traffic log is cleared so that only what the pick sends is counted below.
    emu::ClearTraffic();
    Pick(m_set->findChild<QACombxBox *>(box), index);
    // The expected block is the device block with each position and value pair of the row applied.
    QByteArray expected = block;
    for (int i = 0; i < bytes.size(); i += 2)
        expected[uchar(bytes.at(i))] = bytes.at(i + 1);
    if (box == QLatin1String("SystimeCombox"))
        expected[Lock] = 0; // Mac mode unlocks the Windows key
    // The first 150 bytes are compared as hex, which makes a mismatch readable; the device has up
    // to 5 seconds to get there.
    QTRY_COMPARE_WITH_TIMEOUT(m_dev->Block().mid(0, 150).toHex(), expected.mid(0, 150).toHex(), 5000);
    if (emu::Model(model) == emu::Model::KeyboardWired) {
        // For wired, exactly one feature report is sent: 520 bytes long, with 4 at index 1.
        const QVector<emu::Traffic> sent = emu::TrafficLog(m_node, emu::Traffic::SendFeature);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).bytes.size(), 520);
        QCOMPARE(int(sent.at(0).bytes.at(1)), 4);
    }
}

void TestKeyboardPage::receiverAsleep()
{
    // a change while the receiver keyboard sleeps: nothing sent, the choice kept
    Open(emu::Model::KeyboardReceiver);
    m_page->ButKeyFour->click();
    const QByteArray device = m_dev->Block();
    // Both the device record and the emulated keyboard are marked asleep before the pick.
    HID_API::instance()->CurrentDevice()->connectionState = StateWirelessAsleep;
    m_dev->SetAsleep(true);
    emu::ClearTraffic();
    Pick(m_set->ReportRateCombox, 2);
    // After 700 ms no write has reached the device and its block is unchanged. The store's rate
    // byte is still 1 (index 2 of the rate box writes 1, as the 250 Hz row shows), and the box
    // keeps index 2.
    QTest::qWait(700);
    QCOMPARE(emu::TrafficLog(m_node, emu::Traffic::Write).size(), 0);
    QCOMPARE(m_dev->Block(), device);
    QCOMPARE(uint8_t(StoreBlock().at(Rate)), uint8_t(1));
    QCOMPARE(m_set->ReportRateCombox->currentIndex(), 2);
    // a configuration chosen meanwhile: neither it nor a put-back is sent; one message says it was
    // not chosen and why, and no cut is left
    MessageAnswerer told(true);
    // List 3 holds the configurations; the row is pressed at (40, 10), inside the row.
    QConfigList *profiles = m_page->ConfigLists().at(3);
    QTest::mousePress(profiles->Row(profiles->FindItem(QStringLiteral("Base"))), Qt::LeftButton, {}, QPoint(40, 10));
    // Waits until the choice has stopped running and the manager is idle, then expects text 1203
    // filled with "Base" and text 970, and no cut left behind in UserConfig.
    QTRY_VERIFY_WITH_TIMEOUT(!m_page->findChild<KeyConfigChoice *>()->Running() && HID_API::instance()->Manager()->WaitIdle(0), 20000);
    QCOMPARE(told.shown(), GetLangText(1203).arg("Base", GetLangText(970)));
    QVERIFY(!KeyConfigChoice::TakeCut(m_dir->filePath("Products/QK75/UserConfig")));
}

void TestKeyboardPage::changeMatrix_data()
{
    QTest::addColumn<bool>("special");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("bytes"); // position, value pairs after the change
    QTest::addColumn<int>("iniSleep");     // -1: not written
    QTest::addColumn<QString>("lockedBox"); // a box made unselectable
    // Each row names a box and index, the position and value pairs expected afterwards, the sleep
    // value stored in the ini file (-1 when none is stored), and a box that the change makes
    // unselectable.
    auto row = [](const char *name, bool special, const char *box, int index, const QByteArray &bytes, int sleep,
                  const char *locked) {
        QTest::newRow(name) << special << QString::fromLatin1(box) << index << bytes << sleep << QString::fromLatin1(locked);
    };
    // The sleep box indexes 0 to 8 write 1, 2, 3, 4, 10, 20, 30, 40 and 0; the same value goes to
    // user/KeybordAudioSleep.
    const int values[] = {1, 2, 3, 4, 10, 20, 30, 40, 0};
    for (int i = 0; i < 9; ++i)
        row(qPrintable(QStringLiteral("sleep %1").arg(i)), false, "SleepCombox", i,
            QByteArray(1, char(Sleep)) + QByteArray(1, char(values[i])), values[i], "");
    row("rate 1000", false, "ReportRateCombox", 0, QByteArray("\x0d\x03", 2), -1, "");
    row("rate 500", false, "ReportRateCombox", 1, QByteArray("\x0d\x02", 2), -1, "");
    // Mac mode writes 1 to byte 8, clears the lock byte 9 to 0 and locks WinLockCombox. Windows
    // mode writes 0 and leaves byte 9 at 7.
    row("mac", false, "SystimeCombox", 0, QByteArray("\x08\x01\x09\x00", 4), -1, "WinLockCombox");
    row("windows", false, "SystimeCombox", 1, QByteArray("\x08\x00\x09\x07", 4), -1, "");
    row("lock", false, "WinLockCombox", 0, QByteArray("\x09\x01", 2), -1, "");
    row("unlock", false, "WinLockCombox", 1, QByteArray("\x09\x00", 2), -1, "");
    // Debounce writes 0 (index 0) or 2 (index 1) to byte 11 and leaves byte 12 at 7.
    row("debounce on", false, "DebbounceCombox", 0, QByteArray("\x0b\x00\x0c\x07", 4), -1, "");
    row("debounce off", false, "DebbounceCombox", 1, QByteArray("\x0b\x02\x0c\x07", 4), -1, "");
    // For the two-byte product, bytes 11 and 12 take 3 and 10 (off, which also locks the second
    // box), 1 and 3, or 0 and 0.
    row("two-byte off", true, "DebbounceCombox", 1, QByteArray("\x0b\x03\x0c\x0a", 4), -1, "DebbounceCombox_2");
    row("two-byte fast", true, "DebbounceCombox_2", 0, QByteArray("\x0b\x01\x0c\x03", 4), -1, "");
    row("two-byte fastest", true, "DebbounceCombox_2", 1, QByteArray("\x0b\x00\x0c\x00", 4), -1, "");
}

void TestKeyboardPage::changeMatrix()
{
    QFETCH(bool, special);
    QFETCH(QString, box);
    QFETCH(int, index);
    QFETCH(QByteArray, bytes);
    QFETCH(int, iniSleep);
    QFETCH(QString, lockedBox);
    Open(emu::Model::KeyboardWired);
    // Setting TwoByteDebounceProduct to the current device's name switches the settings widget to
    // the two-byte debounce boxes.
    if (special)
        m_set->TwoByteDebounceProduct = HID_API::instance()->CurrentDevice()->name;
    // All settings bytes become 7 and the page is refreshed from the store. The user group of the
    // ini file is removed, so any stored sleep value can only come from this pick.
    for (int p = Os; p <= Rate; ++p)
        SetBlockByte(p, 7);
    m_set->RefreshPage();
    QSettings(m_dir->filePath("Products/QK75/QK75_data.ini"), QSettings::IniFormat).remove("user");
    QSignalSpy sent(m_set, &QKeyBoradConfigSet::KeyBoradConfigPramChange);
    if (special && box == QLatin1String("DebbounceCombox_2"))
        m_set->DebbounceCombox->setCurrentIndex(0);
    Pick(m_set->findChild<QACombxBox *>(box), index);
    // Exactly one KeyBoradConfigPramChange per pick.
    QCOMPARE(sent.count(), 1);
    QByteArray expected(150, 0);
    const QByteArray block = StoreBlock();
    for (int p = Os; p <= Rate; ++p)
        expected[p] = 7;
    for (int i = 0; i < bytes.size(); i += 2)
        expected[uchar(bytes.at(i))] = bytes.at(i + 1);
    // The six settings bytes 8 to 13 are compared as hex.
    QCOMPARE(block.mid(Os, 6).toHex(), expected.mid(Os, 6).toHex());
    const QVariant stored = QSettings(m_dir->filePath("Products/QK75/QK75_data.ini"), QSettings::IniFormat).value("user/KeybordAudioSleep");
    // An absent ini value counts as -1, which matches the rows that store nothing.
    QCOMPARE(stored.isValid() ? stored.toInt() : -1, iniSleep);
    if (!lockedBox.isEmpty())
        QVERIFY(!m_set->findChild<QACombxBox *>(lockedBox)->CanUnfold);
    // and shown again from the store
    m_set->RefreshPage();
    // After a refresh from the store, the box shows the index that was picked.
    QCOMPARE(m_set->findChild<QACombxBox *>(box)->currentIndex(), index);
}

void TestKeyboardPage::showMatrix_data()
{
    QTest::addColumn<bool>("special");
    // The six bytes are, in order, OS (8), lock (9), sleep (10), debounce (11), second debounce
    // (12) and rate (13).
    QTest::addColumn<QByteArray>("block");  // bytes 8..13
    QTest::addColumn<QVector<int>>("shown"); // sleep, rate, debounce, debounce 2, os, lock indexes
    QTest::addColumn<QVector<int>>("open");  // the same boxes' selectable flags
    // With "00000a000002", OS 0 shows Windows (index 1), lock 0 shows unlocked (index 1), sleep
    // 0x0a = 10 shows index 4, debounce 0 shows index 0 and rate 2 shows index 1. The second
    // debounce box is not selectable.
    QTest::newRow("windows unlocked") << false << QByteArray::fromHex("00000a000002") << QVector<int>{4, 1, 0, 0, 1, 1}
                                      << QVector<int>{1, 1, 1, 0, 1, 1};
    // With OS 1 and lock 1, both boxes show index 0, and the lock box cannot be unfolded.
    QTest::newRow("mac locked") << false << QByteArray::fromHex("0101020a0001") << QVector<int>{1, 2, 1, 0, 0, 0}
                                << QVector<int>{1, 1, 1, 0, 1, 0};
    QTest::newRow("odd values") << false << QByteArray::fromHex("0000070000ff") << QVector<int>{1, 0, 0, 0, 1, 1}
                                << QVector<int>{1, 1, 1, 0, 1, 1};
    // Two-byte rows: sleep 0 shows index 8, 0x28 = 40 index 7, 0x1e = 30 index 6. The pair 3,10
    // shows the first box at 1 with the second closed; the pairs 1,3 and 0,0 open the second box
    // at index 0 and 1.
    QTest::newRow("two-byte 3,10") << true << QByteArray::fromHex("000000030a03") << QVector<int>{8, 0, 1, 0, 1, 1}
                                   << QVector<int>{1, 1, 1, 0, 1, 1};
    QTest::newRow("two-byte 1,3") << true << QByteArray::fromHex("000028010303") << QVector<int>{7, 0, 0, 0, 1, 1}
                                  << QVector<int>{1, 1, 1, 1, 1, 1};
    QTest::newRow("two-byte 0,0") << true << QByteArray::fromHex("00001e000003") << QVector<int>{6, 0, 0, 1, 1, 1}
                                  << QVector<int>{1, 1, 1, 1, 1, 1};
}

void TestKeyboardPage::showMatrix()
{
    QFETCH(bool, special);
    QFETCH(QByteArray, block);
    QFETCH(QVector<int>, shown);
    QFETCH(QVector<int>, open);
    Open(emu::Model::KeyboardWired);
    if (special)
        m_set->TwoByteDebounceProduct = HID_API::instance()->CurrentDevice()->name;
    for (int i = 0; i < block.size(); ++i)
        SetBlockByte(Os + i, uint8_t(block.at(i)));
    // a language change empties the two-item boxes; the next show puts the block back
    QSignalSpy sent(m_set, &QKeyBoradConfigSet::KeyBoradConfigPramChange);
    // After the language change, the OS box text is empty and the sleep box is on index 0 until
    // ButKeyFour shows the page again.
    m_set->on_LangualChange();
    QVERIFY(m_set->SystimeCombox->text().isEmpty());
    QCOMPARE(m_set->SleepCombox->currentIndex(), 0);
    m_page->ButKeyFour->click();
    const QList<QACombxBox *> boxes{m_set->SleepCombox, m_set->ReportRateCombox, m_set->DebbounceCombox,
                                    m_set->DebbounceCombox_2, m_set->SystimeCombox, m_set->WinLockCombox};
    for (int i = 0; i < boxes.size(); ++i) {
        // Without the two-byte product, the second debounce box stays hidden and its columns are
        // not checked.
        if (i == 3 && !special) {
            QVERIFY(boxes.at(i)->isHidden());
            continue;
        }
        QCOMPARE(boxes.at(i)->currentIndex(), shown.at(i));
        QCOMPARE(int(boxes.at(i)->CanUnfold), open.at(i));
    }
    QCOMPARE(m_set->SystimeCombox->text(), m_set->SystimeCombox->currentText());
    // The debounce info label shows text 347 for the two-byte product and text 345 otherwise.
    QCOMPARE(m_set->findChild<QLabel *>("DebbounceInfoLabel")->text(), GetLangText(special ? 347 : 345));
    QCOMPARE(sent.count(), 0); // showing writes nothing
}

void TestKeyboardPage::positionsOutsideBlock_data()
{
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("special");
    // Each row puts one layout position where the page must not write: shake at -1, 0 or 150, a
    // two-byte shake at 149 (its second byte would be 150), ios 40000, RoR 0, delayed 150 or
    // LuckWin -1.
    for (const char *v : {"-1", "0", "150"})
        QTest::newRow(qPrintable(QStringLiteral("shake %1").arg(v))) << "shake" << v << "DebbounceCombox" << false;
    QTest::newRow("two-byte shake 149") << "shake" << "149" << "DebbounceCombox" << true;
    QTest::newRow("ios 40000") << "ios" << "40000" << "SystimeCombox" << false;
    QTest::newRow("RoR 0") << "RoR" << "0" << "ReportRateCombox" << false;
    QTest::newRow("delayed 150") << "delayed" << "150" << "SleepCombox" << false;
    QTest::newRow("LuckWin -1") << "LuckWin" << "-1" << "WinLockCombox" << false;
}

void TestKeyboardPage::positionsOutsideBlock()
{
    QFETCH(QString, attribute);
    QFETCH(QString, value);
    QFETCH(QString, box);
    QFETCH(bool, special);
    const QString layout = QStringLiteral("Products/QK75/QK75_KeyBoed.xml");
    QString text = QString::fromUtf8(m_dir->readFile(layout));
    // The pattern starts with a space, so only the attribute with exactly this name has its value
    // replaced in the copied layout file.
    text.replace(QRegularExpression(QStringLiteral(" %1=\"[^\"]*\"").arg(attribute)),
                 QStringLiteral(" %1=\"%2\"").arg(attribute, value));
    QVERIFY(m_dir->writeFile(layout, text.toUtf8()));
    Open(emu::Model::KeyboardWired);
    if (special)
        m_set->TwoByteDebounceProduct = HID_API::instance()->CurrentDevice()->name;
    m_page->ButKeyFour->click();
    QACombxBox *b = m_set->findChild<QACombxBox *>(box);
    // A box whose position falls outside the block cannot be unfolded.
    QVERIFY(!b->CanUnfold);
    const QByteArray before = StoreBlock();
    QSignalSpy sent(m_set, &QKeyBoradConfigSet::KeyBoradConfigPramChange);
    // Picking 1 and then 0 must emit nothing and leave the store's block byte for byte as it was.
    Pick(b, 1);
    Pick(b, 0);
    QCOMPARE(sent.count(), 0);
    QCOMPARE(StoreBlock(), before);
}

void TestKeyboardPage::restoreAndDrop()
{
    Open(emu::Model::KeyboardReceiver); // the receiver keyboard is the one told to reset itself
    // a row of the key tab dropped on a key: the configuration saved, the layer on the keyboard
    QConfigList *keys = m_page->ConfigLists().at(0);
    // Key rows of list 0 are dragged by announcing the target point through DragLeftMove and
    // on_MouseDrawMove, then pressing and releasing the row.
    QWidget *a = keys->Row(keys->FindItem(QStringLiteral("A")));
    QVERIFY(a);
    QMultifunKeyBoard *board = m_page->KeyBoard();
    QWidget *key = board->KeyByName(QStringLiteral("Q"));
    const QPoint at = key->mapToGlobal(key->rect().center());
    QSignalSpy sent(m_page, &QLStyleKeybordTabWidget::SetKeyboardKeys);
    emu::ClearTraffic();
    Q_EMIT keys->DragLeftMove(at);
    board->on_MouseDrawMove(at);
    QTest::mousePress(a, Qt::LeftButton);
    QTest::mouseRelease(a, Qt::LeftButton);
    QTRY_COMPARE(sent.count(), 1);
    {
        // stored as the keyboard's key table takes it: type byte 0, the usage code in byte 1
        KeyProfileLayers saved = QConfigBuildManage_Pro().ReadKeyConfig(m_dir->filePath("Products/QK75/UserConfig/Base.xml"));
        // The saved layer 0 entry for Q must have type 8 and the bytes 00 04 00 00.
        const _KeyValueInfo *stored = saved.value(0) ? saved.value(0)->value(QStringLiteral("Q")) : nullptr;
        QVERIFY(stored && stored->type == 8);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(stored->value), 4), QByteArray::fromHex("00040000"));
        FreeKeyProfileLayers(saved);
    }
    // Some write or feature report must reach the keyboard within 5 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!emu::TrafficLog(m_node, emu::Traffic::Write).isEmpty() ||
                                 !emu::TrafficLog(m_node, emu::Traffic::SendFeature).isEmpty(),
                             5000);
    // The .TempBase.xml file must be gone within 15 seconds; the later checks wait for the same
    // before going on.
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(m_dir->filePath("Products/QK75/UserConfig/.TempBase.xml")), 15000);

    // a macro row dropped on a key is stored by the macro's name; a changed macro asks to send
    QConfigList *macros = m_page->ConfigLists().at(2);
    // The macro row is released at (-5, -5) relative to the row, outside it, after the board has
    // been told the pointer is over W.
    QWidget *m1 = macros->Row(macros->FindItem(QStringLiteral("Macro1")));
    QVERIFY(m1);
    QWidget *w = board->KeyByName(QStringLiteral("W"));
    const QPoint wAt = w->mapToGlobal(w->rect().center());
    board->on_MouseDrawMove(wAt);
    QTest::mousePress(m1, Qt::LeftButton);
    QTest::mouseRelease(m1, Qt::LeftButton, {}, QPoint(-5, -5)); // let go over the keyboard
    QTRY_COMPARE(sent.count(), 2);
    {
        KeyProfileLayers saved = QConfigBuildManage_Pro().ReadKeyConfig(m_dir->filePath("Products/QK75/UserConfig/Base.xml"));
        const _KeyValueInfo *stored = saved.value(0) ? saved.value(0)->value(QStringLiteral("W")) : nullptr;
        // The saved entry for W must have type 3 and LeftValue Macro1.
        QVERIFY(stored && stored->type == 3 && stored->LeftValue == QLatin1String("Macro1"));
        FreeKeyProfileLayers(saved);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(m_dir->filePath("Products/QK75/UserConfig/.TempBase.xml")), 5000);
    {
        // With device id 0 current, a changed Macro1 asks exactly one question. Answering yes
        // emits the third SetKeyboardKeys and writes a report with 0x01 at index 1 to the page's
        // keyboard.
        MessageAnswerer yes(true);
        HID_API::instance()->Manager()->SetCurrentDeviceId(0); // another device current: the page's keyboard is sent
        emu::ClearTraffic();
        m_page->on_MacroFileChangge(QStringLiteral("Macro1"));
        QCOMPARE(yes.count(), 1);
    }
    QCOMPARE(sent.count(), 3);
    QTRY_VERIFY_WITH_TIMEOUT([this] { const QVector<emu::Traffic> log = emu::TrafficLog(m_node, emu::Traffic::Write); // the keys
        return std::any_of(log.cbegin(), log.cend(), [](const emu::Traffic &t) { return t.bytes.size() > 1 && t.bytes.at(1) == 0x01; }); }(), 5000);
    // The keyboard's node is made current again before the next steps.
    HID_API::instance()->Manager()->SetCurrentDeviceId(m_node);
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(m_dir->filePath("Products/QK75/UserConfig/.TempBase.xml")), 5000);
    {
        // the page emptied while the question is shown (its exit would follow the question):
        // nothing saved or sent
        MessageAnswerer yes(true, [this] { m_page->ExitPage(); m_main->SetPageIndex(); });
        // The answerer's callback leaves the page while the question is shown, so the answer finds
        // no page: the count stays at 3.
        m_page->on_MacroFileChangge(QStringLiteral("Macro1"));
    }
    QCOMPARE(sent.count(), 3);

    // no "default/UserConfig": a drop shows text 388, the key stays as it was, nothing is sent
    std::unique_ptr<QSettings>(m_main->OpenProductDataIni())->remove(QStringLiteral("default/UserConfig"));
    // Without default/UserConfig, dropping B on E shows one message containing text 388, and E
    // gets neither a record nor a layer 0 entry.
    m_main->OpenKeyboardPage(QStringLiteral("QK75"));
    {
        keys = m_page->ConfigLists().at(0);
        QWidget *b = keys->Row(keys->FindItem(QStringLiteral("B")));
        QMultifunKeyButton *e = board->KeyByName(QStringLiteral("E"));
        QVERIFY(b && e && !e->Record);
        const QPoint eAt = e->mapToGlobal(e->rect().center());
        MessageAnswerer ok(true);
        Q_EMIT keys->DragLeftMove(eAt);
        board->on_MouseDrawMove(eAt);
        QTest::mousePress(b, Qt::LeftButton);
        QTest::mouseRelease(b, Qt::LeftButton);
        QCOMPARE(ok.count(), 1);
        QVERIFY(ok.shown().contains(GetLangText(388)));
        QVERIFY(!e->Record && !board->LayerKeyInfo(0)->contains(QStringLiteral("E")));
    }
    QCOMPARE(sent.count(), 3);
    // The name is put back and the page reopened, so the full-disk case below starts from Base.
    std::unique_ptr<QSettings>(m_main->OpenProductDataIni())->setValue(QStringLiteral("default/UserConfig"), QStringLiteral("Base"));
    m_main->OpenKeyboardPage(QStringLiteral("QK75"));
    // a full disk: the drop says so, names the cause, and the configuration keeps what it held
    {
        // The fault hook returns ENOSPC only for paths ending in /Base.xml and is removed right
        // after the drop, so the saves that follow are not affected.
        const QByteArray before = m_dir->readFile("Products/QK75/UserConfig/Base.xml");
        keys = m_page->ConfigLists().at(0);
        QWidget *b = keys->Row(keys->FindItem(QStringLiteral("B")));
        const QPoint eAt = board->KeyByName(QStringLiteral("E"))->mapToGlobal(board->KeyByName(QStringLiteral("E"))->rect().center());
        CheckedSave::SetFaultForTest([](const QString &path) { return path.endsWith("/Base.xml") ? ENOSPC : 0; });
        MessageAnswerer ok(true);
        Q_EMIT keys->DragLeftMove(eAt);
        board->on_MouseDrawMove(eAt);
        QTest::mousePress(b, Qt::LeftButton);
        QTest::mouseRelease(b, Qt::LeftButton);
        CheckedSave::SetFaultForTest(nullptr);
        // The message names both text 388 and text 1007, and Base.xml keeps its bytes.
        QVERIFY(ok.shown().contains(GetLangText(388)) && ok.shown().contains(GetLangText(1007)));
        QCOMPARE(m_dir->readFile("Products/QK75/UserConfig/Base.xml"), before);
        // the keys keep the drop for the next save of the layer; another layer shown drops it, said
        QVERIFY(board->LayerKeyInfo(0)->contains(QStringLiteral("E")));
        // Switching to layer 1 shows pop-up text 1162 and drops the unsaved E; back on layer 0, E
        // is gone.
        m_page->SetLevelComboIndex(1);
        QVERIFY(QLR_PopWidget::Current() && QLR_PopWidget::Current()->Text() == GetLangText(1162));
        m_page->SetLevelComboIndex(0);
        QVERIFY(!board->LayerKeyInfo(0)->contains(QStringLiteral("E")));
    }
    QCOMPARE(sent.count(), 3);

    // restore into a file that cannot be written: text 388, nothing sent or changed, the page stays
    const int resets = m_dev->FactoryResets();
    // A folder named Locked.xml takes the configuration file's place, so that file cannot be
    // written.
    QVERIFY(QDir().mkpath(m_dir->filePath("Products/QK75/UserConfig/Locked.xml")));
    m_page->SetConfigName(QStringLiteral("Locked"));
    {
        QSignalSpy restored(m_page, &QLStyleKeybordTabWidget::ResetKeyboradConfig);
        MessageAnswerer yes(true);
        m_page->ButResetConfing->click();
        // Two messages are shown: the question and one containing text 388. No ResetKeyboradConfig
        // follows, the page stays, and the stored sleep value is still 10.
        QCOMPARE(yes.count(), 2);
        QVERIFY(!GetLangText(388).isEmpty() && yes.shown().contains(GetLangText(388)));
        QCOMPARE(restored.count(), 0);
    }
    QCOMPARE(m_main->TabWidget()->currentIndex(), 2);
    QCOMPARE(QSettings(m_dir->filePath("Products/QK75/QK75_data.ini"), QSettings::IniFormat).value("user/KeybordAudioSleep").toInt(), 10);
    m_page->SetConfigName(QStringLiteral("Base"));

    // restore: Cancel changes nothing; Yes runs the factory reset and shows the device list
    {
        // Cancel leaves the page on QK75 and main tab 2.
        MessageAnswerer cancel(false);
        m_page->ButResetConfing->click();
        QCOMPARE(cancel.count(), 1);
    }
    QCOMPARE(m_main->TabWidget()->currentIndex(), 2);
    QCOMPARE(m_page->BuiltProduct(), QStringLiteral("QK75"));
    {
        // With yes, the question names Base through text 1085. The main widget then shows index 0,
        // the device counts one more factory reset within 5 seconds, and the stored sleep value
        // becomes 2.
        MessageAnswerer yes(true);
        m_page->ButResetConfing->click();
        QVERIFY2(yes.shown().contains(GetLangText(1085).arg(QStringLiteral("Base"))), qPrintable(yes.shown())); // names what it empties
    }
    QCOMPARE(m_main->TabWidget()->currentIndex(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_dev->FactoryResets(), resets + 1, 5000);
    QCOMPARE(QSettings(m_dir->filePath("Products/QK75/QK75_data.ini"), QSettings::IniFormat).value("user/KeybordAudioSleep").toInt(), 2);

    // the page emptied while the restore question is shown: the question stops there
    m_main->OpenKeyboardPage(QStringLiteral("QK75"));
    // If the page is emptied while the restore question is shown, 300 ms later the device still
    // has no new factory reset.
    const int now = m_dev->FactoryResets();
    {
        MessageAnswerer yes(true, [this] { m_page->ExitPage(); m_main->SetPageIndex(); });
        m_page->ButResetConfing->click();
    }
    QCOMPARE(m_main->TabWidget()->currentIndex(), 0);
    QTest::qWait(300);
    QCOMPARE(m_dev->FactoryResets(), now);
}

void TestKeyboardPage::missingFilesAndBadConfigName()
{
    // With the item list, the layout and Base.xml all removed, the page opens with no tabs and no
    // layers, on main tab 0.
    QVERIFY(m_dir->removeFile("Products/QK75/ConfigItemList.xml"));
    QVERIFY(m_dir->removeFile("Products/QK75/QK75_KeyBoed.xml"));
    QVERIFY(m_dir->removeFile("Products/QK75/UserConfig/Base.xml"));
    Open(emu::Model::KeyboardWired);
    QCOMPARE(m_page->KeyBoradValueWdiget->count(), 0);
    QVERIFY(m_page->LevelComboItems().isEmpty());
    QCOMPARE(m_page->MainTabWidget->currentIndex(), 0);
    // "default/UserConfig" missing, empty or leaving its folder: a message, nothing written or sent
    for (const QString &name : {QString(), QStringLiteral("../x")}) {
        // An empty name would give UserConfig/.xml and "../x" would give x.xml in the product
        // folder. In both cases one message is shown, nothing is sent, and neither file appears.
        m_page->SetConfigName(name);
        QSignalSpy sent(m_page, &QLStyleKeybordTabWidget::SetKeyboardKeys);
        MessageAnswerer answer(true);
        m_page->ON_SAEVE(true);
        QCOMPARE(answer.count(), 1);
        QCOMPARE(sent.count(), 0);
        QVERIFY(!QFile::exists(m_dir->filePath("Products/QK75/x.xml")));
        QVERIFY(!QFile::exists(m_dir->filePath("Products/QK75/UserConfig/.xml")));
    }
}

void TestKeyboardPage::leftWhileOpening()
{
    // the keyboard unplugged during the 100 ms wait: the device list, no half-built page
    m_dev = std::static_pointer_cast<emu::EmuKeyboard>(emu::MakeDevice(emu::Model::KeyboardWired));
    m_node = emu::Plug(m_dev);
    m_main.reset(new MainWidget);
    m_main->Start();
    HID_API *api = HID_API::instance();
    QTRY_VERIFY_WITH_TIMEOUT(api->Manager()->Worker(m_node), 5000);
    api->SetCurrentDeviceById(m_node);
    api->Manager()->SetCurrentDeviceId(m_node);
    m_page = QLStyleKeybordTabWidget::instance();
    // The unplug fires 30 ms in, inside the 100 ms wait. The main widget must then return to index
    // 0 with no tabs, no PageChange and no built product.
    QTimer::singleShot(30, [this] { emu::Unplug(m_node); });
    QSignalSpy pages(m_page, &QLStyleKeybordTabWidget::PageChange);
    m_main->OpenKeyboardPage(QStringLiteral("QK75"));
    QTRY_COMPARE_WITH_TIMEOUT(m_main->TabWidget()->currentIndex(), 0, 5000);
    QCOMPARE(m_page->KeyBoradValueWdiget->count(), 0);
    QCOMPARE(pages.count(), 0);
    QVERIFY(m_page->BuiltProduct().isEmpty());
}

void TestKeyboardPage::itemListFile_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("rows"); // per key in the map: kinds as digits
    // The rows column has one digit string per map entry, one digit per item kind. keys lists
    // every Tab as "Text|Hint", including tabs that yield no entry.
    QTest::newRow("wrong root") << QByteArray("<Other><Tab Text=\"a\" Hint=\"b\"/></Other>") << QStringList() << QStringList();
    QTest::newRow("not xml") << QByteArray("<ItemConfig><Tab") << QStringList() << QStringList();
    // The three items of the HIDE group and the one of the empty-text group give "1110" for a|b;
    // c|d has no items and gets no entry.
    QTest::newRow("hide, empty, none")
        << QByteArray("<ItemConfig><Tab Text=\"a\" Hint=\"b\"><EXPANDE Text=\"HIDE\"><childItem ItemTyp=\"COMMANDE_ITEM\"/>"
                      "<childItem ItemTyp=\"COMMANDE_ITEM\"/><childItem ItemTyp=\"COMMANDE_ITEM\"/></EXPANDE>"
                      "<EXPANDE Text=\"\"><childItem ItemTyp=\"COMMANDE_ITEM\"/></EXPANDE></Tab>"
                      "<Tab Text=\"c\" Hint=\"d\"/></ItemConfig>")
        << QStringList{"a|b", "c|d"} << QStringList{"1110"};
    // The same key twice is listed twice, but the map keeps one entry, which holds the second
    // tab's single item.
    QTest::newRow("same key twice")
        << QByteArray("<ItemConfig><Tab Text=\"a\" Hint=\"b\"><EXPANDE Text=\"x\"/></Tab>"
                      "<Tab Text=\"a\" Hint=\"b\"><EXPANDE Text=\"HIDE\"><childItem ItemTyp=\"COMMANDE_ITEM\"/></EXPANDE></Tab></ItemConfig>")
        << QStringList{"a|b", "a|b"} << QStringList{"1"};
    // The macro tab lists the "New" button and the .bin files: Macro1.bin and Two.dots.bin, but
    // not Upper.BIN. The OTHER item of the u|h tab adds no entry, so the map holds only m|h with
    // "533".
    QTest::newRow("macro files by exact suffix")
        << QByteArray("<ItemConfig><Tab Text=\"m\" Hint=\"h\" Bar=\"Macro\"><childItem ItemTyp=\"CREAT_MACROBUTTON_ITEM\" Lift_text=\"New\"/></Tab>"
                      "<Tab Text=\"u\" Hint=\"h\" Bar=\"UserConfig\"><childItem ItemTyp=\"OTHER\"/></Tab></ItemConfig>")
        << QStringList{"m|h", "u|h"} << QStringList{"533"};
}

void TestKeyboardPage::itemListFile()
{
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, rows);
    // A separate MainWidget is started and the page opened for QK75 before the macro files and the
    // list file are written.
    MainWidget main;
    main.Start();
    main.OpenKeyboardPage(QStringLiteral("QK75"));
    QVERIFY(m_dir->writeFile("Products/QK75/moidefConfig/Two.dots.bin", "{}"));
    QVERIFY(m_dir->writeFile("Products/QK75/moidefConfig/Upper.BIN", "{}"));
    QVERIFY(m_dir->writeFile("Products/QK75/list.xml", xml));
    QVector<QString> got;
    ConfigItemList::ItemMap map = ConfigItemList::Load(m_dir->filePath("Products/QK75/list.xml"), got);
    QCOMPARE(QStringList(got.toList()), keys);
    QStringList kinds;
    for (const auto &items : map) {
        QString k;
        for (const ConfigItem *i : items)
            k += QString::number(i->kind);
        kinds << k;
    }
    QCOMPARE(kinds, rows);
    if (map.contains(QStringLiteral("m|h"))) {
        QStringList names;
        for (const ConfigItem *i : map.value(QStringLiteral("m|h")))
            names << i->left;
        names.sort();
        QCOMPARE(names, QStringList({"Macro1.bin", "New", "Two.dots.bin"}));
    }
    // The loaded items are released before the same text is used as the real item list.
    ConfigItemList::Free(map);
    // a file whose keys and tabs disagree gives the page no tabs
    QVERIFY(m_dir->writeFile("Products/QK75/ConfigItemList.xml", xml));
    main.OpenKeyboardPage(QStringLiteral("QK75"));
    // The page gets tabs only when the listed tabs and the map entries agree in number; every row
    // here comes to 0 tabs.
    QCOMPARE(QLStyleKeybordTabWidget::instance()->KeyBoradValueWdiget->count(), keys.size() == rows.size() ? keys.size() : 0);
}

void TestKeyboardPage::dropRecords_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("value"); // empty: no record
    // A "0x" or "0X" prefix is optional, and two or eight hex digits give one or four bytes. Four
    // digits, text that is not hex, and the header kind 0 give no record.
    QTest::newRow("two digits") << 1 << "0x1E" << "A" << QByteArray("\x1e", 1);
    QTest::newRow("eight digits") << 1 << "0X0d010000" << "Fn2" << QByteArray("\x0d\x01\x00\x00", 4);
    QTest::newRow("bare two") << 1 << "0d" << "Fn" << QByteArray("\x0d", 1);
    QTest::newRow("four digits") << 1 << "0x1E2F" << "A" << QByteArray();
    QTest::newRow("not hex") << 1 << "zz" << "A" << QByteArray();
    QTest::newRow("header") << 0 << "0x04" << "A" << QByteArray();
    QTest::newRow("macro") << 3 << "0x00" << "Macro1" << QByteArray();
}

void TestKeyboardPage::dropRecords()
{
    QFETCH(int, kind);
    QFETCH(QString, code);
    QFETCH(QString, text);
    QFETCH(QByteArray, value);
    // The last argument, 12, is the language expected in Lang of every type 8 record.
    std::unique_ptr<_KeyValueInfo> r(QConfigList::MakeDropRecord(uint8_t(kind), text, code, 12));
    // A macro (kind 3) always gives a record of type 3, with the text as LeftValue.
    if (kind == 3) {
        QVERIFY(r);
        QCOMPARE(r->type, 3);
        QCOMPARE(r->LeftValue, text);
        return;
    }
    QCOMPARE(bool(r), !value.isEmpty());
    if (!r)
        return;
    QCOMPARE(r->type, 8);
    QCOMPARE(r->Lang, int16_t(12));
    // valueLength bytes of the record's value must equal the row's bytes.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(r->value), r->valueLength), value);
}

void TestKeyboardPage::chooseConfiguration()
{
    Open(emu::Model::KeyboardWired);
    QMultifunKeyBoard *board = m_page->KeyBoard();
    QConfigList *profiles = m_page->ConfigLists().at(3);
    // "New configuration" names a copy of the keys shown; it then gets keys of its own
    QTimer::singleShot(0, [] {
        // The single shot runs inside the create dialog's modal loop; it types Kb1 and emits
        // editingFinished, which confirms the name. With no modal widget shown, it does nothing.
        if (QWidget *popup = QApplication::activeModalWidget()) {
            auto *line = popup->findChild<QLineEdit *>(QStringLiteral("lineEdit"));
            line->setText(QStringLiteral("Kb1"));
            Q_EMIT line->editingFinished();
        }
    });
    QTest::mousePress(profiles->findChild<QCreateUserConfigButton *>(), Qt::LeftButton, {}, QPoint(40, 10));
    const QString kb1 = m_dir->filePath("Products/QK75/UserConfig/Kb1.xml");
    // The new Kb1.xml is a copy of the keys shown and holds three layers.
    KeyProfileLayers layers = QConfigBuildManage_Pro().ReadKeyConfig(kb1);
    QCOMPARE(layers.size(), 3);
    // Q in layer 0 and W in layer 2 are replaced by type 8 records with known bytes; the old
    // record is taken out and deleted before the new one is inserted.
    for (const auto &[layer, key, code] : {std::make_tuple(0, "Q", "0a0b0c0d"), std::make_tuple(2, "W", "01020304")}) {
        auto *info = new _KeyValueInfo;
        info->type = 8;
        info->KeyButtonName = QLatin1String(key);
        info->LeftValue = QStringLiteral("x");
        info->valueLength = 4;
        memcpy(info->value, QByteArray::fromHex(code).constData(), 4);
        delete layers.at(layer)->take(info->KeyButtonName);
        layers.at(layer)->insert(info->KeyButtonName, info);
    }
    QVERIFY(QConfigBuildManage_Pro().WriteKeyConfig(kb1, layers));
    FreeKeyProfileLayers(layers);

    // a click on its row: stored, shown, loaded, and every layer on the keyboard
    const auto ini = [this] {
        return QSettings(m_dir->filePath("Products/QK75/QK75_data.ini"), QSettings::IniFormat).value("default/UserConfig");
    };
    // table reads the four bytes at a key's position in one of the keyboard's layers, as hex, so
    // the check reads what the device holds rather than what the page shows.
    const auto table = [this, board](int layer, const char *key) {
        return m_dev->KeyLayer(layer).mid(board->KeyPosByName(QLatin1String(key)), 4).toHex();
    };
    QWidget *row = profiles->Row(profiles->FindItem(QStringLiteral("Kb1")));
    QVERIFY(row);
    // Pressing the Kb1 row opens a nested wait. When it closes, both changed keys are on the
    // keyboard, the label shows Kb1 through text 776, and Q's record has LeftValue "x".
    QTest::mousePress(row, Qt::LeftButton, {}, QPoint(40, 10));
    QCOMPARE(ini().toString(), QStringLiteral("Base")); // chosen only once the keyboard holds it
    QVERIFY(NestedWait::Open()); // a wait until then: page leaves and the program's end follow it
    QTRY_COMPARE_WITH_TIMEOUT(ini().toString(), QStringLiteral("Kb1"), 10000);
    QVERIFY(!NestedWait::Open());
    QCOMPARE(table(2, "W"), QByteArray("01020304"));
    QCOMPARE(table(0, "Q"), QByteArray("0a0b0c0d"));
    QCOMPARE(m_page->ConfigenameLabel->text(), GetLangText(776).arg("Kb1"));
    QVERIFY(m_page->ConfigenameLabel->isVisible());
    QCOMPARE(board->KeyByName(QStringLiteral("Q"))->Record->LeftValue, QStringLiteral("x"));
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(m_dir->filePath("Products/QK75/UserConfig/.TempBase.xml")), 5000);
    // Reopening the page still shows Kb1 and its key records.
    m_main->OpenKeyboardPage(QStringLiteral("QK75")); // the next opening shows what the keyboard holds
    QCOMPARE(m_page->ConfigenameLabel->text(), GetLangText(776).arg("Kb1"));
    QCOMPARE(board->KeyByName(QStringLiteral("Q"))->Record->LeftValue, QStringLiteral("x"));
    profiles = m_page->ConfigLists().at(3);

    // Base back the same way; a file that is no keyboard configuration changes nothing and says so
    QTest::mousePress(profiles->Row(profiles->FindItem(QStringLiteral("Base"))), Qt::LeftButton, {}, QPoint(40, 10));
    QTRY_COMPARE_WITH_TIMEOUT(ini().toString(), QStringLiteral("Base"), 10000);
    QVERIFY(table(2, "W") != QByteArray("01020304") && table(0, "Q") != QByteArray("0a0b0c0d"));

    // a layer refused: keyboard, page, name and data file back on Base, the chosen file as it was,
    // and the cause said (no answer), not the wireless interference
    int answers = 0;
    // failFeatures is set only on the first answer and cleared on every later one. So layer 0 is
    // taken, layer 1 is refused, and the two put-backs succeed, four answers in all.
    QMetaObject::Connection flip = connect(HID_API::instance()->Manager(), &QHid_Threads_Manage::mChangeResetKeyvalueRetul, [&](bool) {
        emu::Knobs k;
        k.failFeatures = ++answers == 1;
        m_dev->setKnobs(k);
    });
    const QByteArray kb1Bytes = m_dir->readFile("Products/QK75/UserConfig/Kb1.xml");
    MessageAnswerer refused(true);
    QSignalSpy tips(HID_API::instance()->Manager(), &QHid_Threads_Manage::ErrorPop);
    QTest::mousePress(profiles->Row(profiles->FindItem(QStringLiteral("Kb1"))), Qt::LeftButton, {}, QPoint(40, 10));
    QTRY_COMPARE_WITH_TIMEOUT(answers, 4, 15000); // layer 0 taken, layer 1 refused, both put back
    disconnect(flip);
    QVERIFY(HID_API::instance()->Manager()->WaitIdle(5000));
    for (const QList<QVariant> &tip : qAsConst(tips)) // the refusal's cause is its one message
        QVERIFY(tip.value(1).toInt() != 6);
    // After the refusal, the keyboard, the data file and the label are back on Base, Kb1.xml is
    // unchanged, and text 772 is shown without text 773.
    QVERIFY(table(0, "Q") != QByteArray("0a0b0c0d"));
    QCOMPARE(ini().toString(), QStringLiteral("Base"));
    QCOMPARE(m_page->ConfigenameLabel->text(), GetLangText(776).arg("Base"));
    QCOMPARE(m_dir->readFile("Products/QK75/UserConfig/Kb1.xml"), kb1Bytes);
    QTRY_VERIFY(refused.shown().contains(GetLangText(772)) && !refused.shown().contains(GetLangText(773)));

    // layer 0 answered after its time-out: that answer is not the put-back's, which still runs
    // and leaves the keyboard whole on Base; the copies it reads stay until it has answered
    auto *choice = m_page->findChild<KeyConfigChoice *>();
    // With a 2-second answer time-out and a 3-second write delay, layer 0's answer arrives late.
    // The knobs are reset as soon as a put-back file is sent, so the put-back runs at normal
    // speed.
    choice->SetAnswerTimeout(2000);
    emu::Knobs slow;
    slow.writeDelayMs = 3000;
    m_dev->setKnobs(slow);
    QMetaObject::Connection fast = connect(choice, &KeyConfigChoice::SendLayer, [this](const QString &file) {
        if (KeyConfigChoice::IsPutBack(file))
            m_dev->setKnobs(emu::Knobs());
    });
    QTest::mousePress(profiles->Row(profiles->FindItem(QStringLiteral("Kb1"))), Qt::LeftButton, {}, QPoint(40, 10));
    QTRY_VERIFY_WITH_TIMEOUT(!choice->Running(), 30000);
    disconnect(fast);
    QVERIFY(HID_API::instance()->Manager()->WaitIdle(5000));
    QCOMPARE(ini().toString(), QStringLiteral("Base"));
    QVERIFY(table(0, "Q") != QByteArray("0a0b0c0d"));
    // Once the choice is over, .Choosing.xml is removed and no cut remains; the time-out then goes
    // back to 10 seconds.
    QTRY_VERIFY(!QFile::exists(m_dir->filePath("Products/QK75/UserConfig/.Choosing.xml")));
    QVERIFY(!KeyConfigChoice::TakeCut(m_dir->filePath("Products/QK75/UserConfig")));
    choice->SetAnswerTimeout(10000);
    // the name not stored (a full disk): the keyboard goes back, the cause is said, and no later
    // reader of the settings sees the refused name
    CheckedSave::SetFaultForTest([](const QString &path) { return path.endsWith("_data.ini") ? ENOSPC : 0; });
    // The fault hook fails only the _data.ini save. The message is text 999, a space and text
    // 1007, the stored name stays Base, and a reopened page shows Base.
    QTest::mousePress(profiles->Row(profiles->FindItem(QStringLiteral("Kb1"))), Qt::LeftButton, {}, QPoint(40, 10));
    QTRY_VERIFY_WITH_TIMEOUT(!choice->Running(), 20000);
    CheckedSave::SetFaultForTest(nullptr);
    QTRY_VERIFY(refused.shown().contains(GetLangText(999) + " " + GetLangText(1007)));
    QCOMPARE(ini().toString(), QStringLiteral("Base"));
    m_main->OpenKeyboardPage(QStringLiteral("QK75"));
    QCOMPARE(m_page->ConfigenameLabel->text(), GetLangText(776).arg("Base"));
    profiles = m_page->ConfigLists().at(3);

    // a macro whose file is gone refuses the whole configuration, naming key and macro; one that
    // does not read is named by the keyboard's refusal; a macro keys play is not deleted
    QVERIFY(m_dir->writeFile("Products/QK75/UserConfig/Gone.xml", "<KeyBoardRoot><Keylevel_ID ID=\"0\"><KeyEdit KeyButtonName=\"Q\" "
                                                                  "LeftValue=\"Nope\" KeyValueTyp=\"Attrib_MacroValue\"/></Keylevel_ID></KeyBoardRoot>"));
    // Gone.xml points Q at the macro Nope, which has no file; kind 7 adds the row to the
    // configuration list. The refusal is text 770 naming Q and Nope.
    profiles->AddItem(7, QStringLiteral("Gone"), QString(), QStringLiteral("0x00"));
    QTest::mousePress(profiles->Row(profiles->FindItem(QStringLiteral("Gone"))), Qt::LeftButton, {}, QPoint(40, 10));
    QTRY_VERIFY(refused.shown().contains(GetLangText(770).arg("Q", "Nope")));
    // Once Nope.bin exists but holds "{}", the refusal is text 771 naming Nope.
    QVERIFY(m_dir->writeFile("Products/QK75/moidefConfig/Nope.bin", "{}"));
    QTest::mousePress(profiles->Row(profiles->FindItem(QStringLiteral("Gone"))), Qt::LeftButton, {}, QPoint(40, 10));
    QTRY_VERIFY_WITH_TIMEOUT(refused.shown().contains(GetLangText(771).arg("Nope")), 10000);
    const int seen = refused.count();
    {
        // Within one nested wait, two requests to delete Macro1 give a single refusal, text 774
        // naming Macro1 and "Base, Kb1", and Macro1.bin stays.
        NestedWait::Scope wait; // asked twice in one wait: refused once
        m_page->ConfigLists().at(2)->on_deleteItem(QStringLiteral("Macro1"));
        m_page->ConfigLists().at(2)->on_deleteItem(QStringLiteral("Macro1"));
    }
    QTRY_VERIFY(refused.shown().contains(GetLangText(774).arg("Macro1", "Base, Kb1")));
    QTest::qWait(200);
    QCOMPARE(refused.count(), seen + 1);
    QVERIFY(QFile::exists(m_dir->filePath("Products/QK75/moidefConfig/Macro1.bin")));
    QTRY_COMPARE_WITH_TIMEOUT(ini().toString(), QStringLiteral("Base"), 10000);
    // A file whose root is Backinfos is refused with text 396 and left as written, while the
    // stored name and the label stay Base.
    QVERIFY(m_dir->writeFile("Products/QK75/UserConfig/Odd.xml", "<Backinfos/>"));
    profiles->AddItem(7, QStringLiteral("Odd"), QString(), QStringLiteral("0x00"));
    MessageAnswerer ok(true);
    QTest::mousePress(profiles->Row(profiles->FindItem(QStringLiteral("Odd"))), Qt::LeftButton, {}, QPoint(40, 10));
    QVERIFY(ok.shown().contains(GetLangText(396)));
    QCOMPARE(m_dir->readFile("Products/QK75/UserConfig/Odd.xml"), QByteArray("<Backinfos/>"));
    QCOMPARE(ini().toString(), QStringLiteral("Base"));
    QCOMPARE(m_page->ConfigenameLabel->text(), GetLangText(776).arg("Base"));

    // a macro set too large for the keyboard: refused before anything is sent, as a sleeping
    // receiver's choice, the name in use kept
    QByteArray big = "<KeyBoardRoot><Keylevel_ID ID=\"0\">";
    // Three macros of 1996 bytes each are bound to Q, W and E. Choosing Big gives exactly one
    // message, text 1203 with Big and text 131, the same form as the sleeping receiver's refusal,
    // and leaves no cut.
    for (const char *key : {"Q", "W", "E"}) {
        QVERIFY(WriteMacroFile(*m_dir, "QK75", QStringLiteral("B") + key, QByteArray(1996, 'a')));
        big += QStringLiteral("<KeyEdit KeyButtonName=\"%1\" LeftValue=\"B%1\" KeyValueTyp=\"Attrib_MacroValue\"/>").arg(key).toUtf8();
    }
    QVERIFY(m_dir->writeFile("Products/QK75/UserConfig/Big.xml", big + "</Keylevel_ID></KeyBoardRoot>"));
    profiles->AddItem(7, QStringLiteral("Big"), QString(), QStringLiteral("0x00"));
    const int said = ok.count();
    QTest::mousePress(profiles->Row(profiles->FindItem(QStringLiteral("Big"))), Qt::LeftButton, {}, QPoint(40, 10));
    QTRY_VERIFY_WITH_TIMEOUT(ok.shown().endsWith(GetLangText(1203).arg("Big", GetLangText(131))), 10000);
    QVERIFY(ok.count() == said + 1 && !KeyConfigChoice::TakeCut(m_dir->filePath("Products/QK75/UserConfig")));
    QCOMPARE(m_page->ConfigenameLabel->text(), GetLangText(776).arg("Base"));
    // With Nope emptied, Gone is chosen and text 1173 names Nope. Q then holds 00140000, and a
    // later drop of A on Q writes 00040000 to the keyboard.
    QVERIFY(WriteMacroFile(*m_dir, "QK75", "Nope", QByteArray())); // emptied: chosen, its key its own, named; a drop there written
    QTest::mousePress(profiles->Row(profiles->FindItem(QStringLiteral("Gone"))), Qt::LeftButton, {}, QPoint(40, 10));
    QTRY_COMPARE_WITH_TIMEOUT(ini().toString(), QStringLiteral("Gone"), 10000);
    QTRY_VERIFY(ok.shown().contains(GetLangText(1173).arg("Nope")));
    QCOMPARE(table(0, "Q"), QByteArray("00140000"));
    const QPoint qAt = board->KeyByName(QStringLiteral("Q"))->mapToGlobal(board->KeyByName(QStringLiteral("Q"))->rect().center());
    Q_EMIT m_page->ConfigLists().at(0)->DragLeftMove(qAt);
    board->on_MouseDrawMove(qAt);
    QTest::mouseClick(m_page->ConfigLists().at(0)->Row(m_page->ConfigLists().at(0)->FindItem(QStringLiteral("A"))), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(table(0, "Q"), QByteArray("00040000"), 10000);
    // without a usable stored name any configuration can be chosen, and is stored
    QSettings(m_dir->filePath("Products/QK75/QK75_data.ini"), QSettings::IniFormat).setValue("default/UserConfig", "../x");
    m_main->OpenKeyboardPage(QStringLiteral("QK75"));
    profiles = m_page->ConfigLists().at(3);
    QTest::mousePress(profiles->Row(profiles->FindItem(QStringLiteral("Kb1"))), Qt::LeftButton, {}, QPoint(40, 10));
    QTRY_COMPARE_WITH_TIMEOUT(ini().toString(), QStringLiteral("Kb1"), 10000);
    // left while a layer is on its way: once the keyboard holds the whole choice, and nothing said
    MessageAnswerer quiet(true);
    // The page is left right after Base is pressed. The choice still completes, Base is stored,
    // and no message is shown.
    QTest::mousePress(profiles->Row(profiles->FindItem(QStringLiteral("Base"))), Qt::LeftButton, {}, QPoint(40, 10));
    m_page->ButExit_on_clicked();
    QTRY_VERIFY_WITH_TIMEOUT(m_page->BuiltProduct().isEmpty() && ini().toString() == QLatin1String("Base"), 10000);
    QVERIFY(HID_API::instance()->Manager()->WaitIdle(5000) && quiet.shown().isEmpty());

    // unplugged once layer 0 is on it: the refusal and "parts of both" are said, the failed
    // put-back adds nothing; back again, the page says so once
    m_main->OpenKeyboardPage(QStringLiteral("QK75"));
    // The connection unplugs the keyboard as soon as layer 1 is sent. The page then empties, text
    // 1000 is shown, and only two messages appear in all.
    profiles = m_page->ConfigLists().at(3);
    MessageAnswerer told(true);
    QMetaObject::Connection pull = connect(choice, &KeyConfigChoice::SendLayer, [this](const QString &, uchar layer) {
        if (layer == 1)
            emu::Unplug(m_node);
    });
    QTest::mousePress(profiles->Row(profiles->FindItem(QStringLiteral("Kb1"))), Qt::LeftButton, {}, QPoint(40, 10));
    QTRY_VERIFY_WITH_TIMEOUT(m_page->BuiltProduct().isEmpty(), 20000);
    disconnect(pull);
    QTRY_VERIFY(told.shown().contains(GetLangText(1000)));
    QCOMPARE(told.count(), 2);
    // After replugging and opening through the tile, the last message ends with text 1053; opening
    // the page once more adds no message, leaving the count at 3.
    m_node = emu::Plug(m_dev);
    QTRY_VERIFY_WITH_TIMEOUT(HID_API::instance()->TileMap().value(m_node)
                                 && !HID_API::instance()->TileMap().value(m_node)->ProductFolder().isEmpty(), 5000);
    HID_API::instance()->TileMap().value(m_node)->on_test();
    QTRY_VERIFY(told.shown().endsWith(GetLangText(1053)));
    m_main->OpenKeyboardPage(QStringLiteral("QK75"));
    QCOMPARE(told.count(), 3);
}

void TestKeyboardPage::macroRenameNotStoredSaid()
{
    // a macro that cannot be stored under its new name (no file may grow, not even for root)
    // keeps its name, and the page says so, naming it
    Open(emu::Model::KeyboardWired);
    QConfigList *macros = m_page->ConfigLists().at(2);
    auto *row = qobject_cast<QMacro_Item *>(macros->Row(macros->FindItem(QStringLiteral("Macro1"))));
    QVERIFY(row);
    QTimer typist;
    // The timer polls every 40 ms for a visible top-level widget named QInputDialog, types Renamed
    // into InputEdit and clicks But_Confirm, then stops.
    connect(&typist, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("QInputDialog") && w->isVisible()) {
                typist.stop();
                w->findChild<QLineEdit *>(QStringLiteral("InputEdit"))->setText(QStringLiteral("Renamed"));
                QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("But_Confirm")), Qt::LeftButton);
            }
    });
    typist.start(40);
    MessageAnswerer ok(true);
    {
        // A file size limit of 0 is in force only while Rename runs, so the macro file cannot be
        // stored under its new name.
        const FileSizeLimit none(0);
        row->Rename();
    }
    // Exactly one message, starting with text 1050 filled with Macro1. The row keeps the name
    // Macro1, Macro1.bin still exists, and no Renamed.bin was created.
    QCOMPARE(ok.count(), 1);
    QVERIFY(ok.shown().startsWith(GetLangText(1050).arg(QStringLiteral("Macro1"))));
    QCOMPARE(row->ItemText(), QStringLiteral("Macro1"));
    QVERIFY(QFile::exists(m_dir->filePath("Products/QK75/moidefConfig/Macro1.bin")));
    QVERIFY(!QFile::exists(m_dir->filePath("Products/QK75/moidefConfig/Renamed.bin")));
}

// QTEST_MAIN provides main() for this test, and the .moc include that follows supplies the
// meta-object code for the class defined in this file.
QTEST_MAIN(TestKeyboardPage)
#include "tst_keyboard_page.moc"
