// The lighting page against the emulated keyboard, wired and through the receiver: the bytes a
// choice leaves in the keyboard, the edit walks, refusals and vanishing keyboards, the preview.
#include "tests/support/MessageAnswerer.h"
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
#include "keyboard/QLStyleKeybordTabWidget.h"
#include "keyboard/QMultifunKeyBoard.h"
#include "keyboard/QMultifunKeyButton.h"
#include "lighting/QBaseEffctThread.h"
#include "lighting/QLightConfigWIdget.h"
#include "tests/emu/EmuControl.h"
#include "tests/emu/EmuKeyboard.h"
#include "tests/support/TestProgramDir.h"
#include "widgets/QEditColourDialog.h"
#include "widgets/QSliderAlterMax.h"
#include "widgets/QWaitingAnimationDlg.h"
#include "widgets/RectSwitchButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QtTest>
#include <cerrno>
#include <memory>

using Wire = emu::Model;

class TestLightingPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { emu::SetTimeScale(0.05); m_dir.reset(new TestProgramDir); }
    void cleanup();
    void wires_data();
    void fullEditChoice_data();
    void fullEditChoice();
    void editWalks();
    void refusalsAndVanishing_data() { wires_data(); }
    void refusalsAndVanishing();
    void previewFollowsDevice_data() { wires_data(); }
    void previewFollowsDevice();
    void userWalk_data() { wires_data(); }
    void userWalk();
    void languageAndForm();

private:
    void Open(Wire wire, int speedSteps = 5);
    void Click(int model);
    void Ack(const std::function<void()> &action, int relay);
    QString Ini(const char *key) const;
    uint8_t BlockAt(int pos) const { return uint8_t(m_dev->Block().at(pos)); }
    static bool Busy() { QWaitingAnimationDlg *d = QWaitingAnimationDlg::Existing(); return d && d->isVisible(); }

    std::unique_ptr<TestProgramDir> m_dir;
    std::unique_ptr<MainWidget> m_main;
    std::shared_ptr<emu::EmuKeyboard> m_dev;
    uint32_t m_node = 0;
    QLStyleKeybordTabWidget *m_page = nullptr;
    QLightConfigWIdget *m_light = nullptr;
    QHid_Threads_Manage *m_manager = nullptr;
};

void TestLightingPage::cleanup()
{
    m_main.reset();
    m_dev.reset();
    QVERIFY(emu::Errors().isEmpty());
    emu::Reset();
    m_dir.reset();
}

void TestLightingPage::wires_data()
{
    QTest::addColumn<int>("wire");
    QTest::newRow("wired") << int(Wire::KeyboardWired);
    QTest::newRow("receiver") << int(Wire::KeyboardReceiver);
}

// The sample layout with models 81 and 82 fully editable and the given speed step count.
void TestLightingPage::Open(Wire wire, int speedSteps)
{
    const QString layout = QStringLiteral("Products/QK75/QK75_KeyBoed.xml");
    QString xml = QString::fromUtf8(m_dir->readFile(layout));
    for (const char *code : {"81\" luminance_Speedindex=\"20\"", "82\" luminance_Speedindex=\"22\" Colour_Index=\"11\""}) {
        const QString head = QStringLiteral("NameCode=\"") + QLatin1String(code);
        const int at = xml.indexOf(head);
        QVERIFY(at > 0);
        const int value = xml.indexOf(QLatin1String("EditModel=\""), at) + 11;
        xml.replace(value, xml.indexOf(QLatin1Char('"'), value) - value, QStringLiteral("EDIT_A"));
    }
    xml.replace(QStringLiteral("Speed=\"5\""), QStringLiteral("Speed=\"%1\"").arg(speedSteps));
    QVERIFY(m_dir->writeFile(layout, xml.toUtf8()));
    m_dev = std::static_pointer_cast<emu::EmuKeyboard>(emu::MakeDevice(wire));
    m_node = emu::Plug(m_dev);
    m_main.reset(new MainWidget);
    m_main->Start();
    m_main->show();
    HID_API *api = HID_API::instance();
    QTRY_VERIFY_WITH_TIMEOUT(api->TileMap().value(m_node) && api->Manager()->Worker(m_node), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!api->TileMap().value(m_node)->ProductFolder().isEmpty(), 5000);
    api->TileMap().value(m_node)->on_test();
    m_page = QLStyleKeybordTabWidget::instance();
    m_light = m_page->LightPage();
    m_manager = api->Manager();
    m_page->ButLight->click();
    QVERIFY(m_light->isVisible());
}

QString TestLightingPage::Ini(const char *key) const
{
    QSettings ini(m_dir->filePath(QStringLiteral("Products/QK75/QK75_data.ini")), QSettings::IniFormat);
    return ini.value(QLatin1String("ChangeLight/") + QLatin1String(key)).toString();
}

// Runs a user action and waits for the relay (1 model, 2 colour, 3 speed/brightness, 4 multi-colour).
void TestLightingPage::Ack(const std::function<void()> &action, int relay)
{
    using M = QHid_Threads_Manage;
    void (M::*const relays[])() = {&M::mChangeResetLightModelSucceed, &M::mChangeLightColorSucceed,
                                   &M::mCHangeLightSleep_LuminaSucceed, &M::mChangeMoreColorSucceed};
    QSignalSpy spy(m_manager, relays[relay - 1]);
    action();
    QTRY_VERIFY_WITH_TIMEOUT(spy.count() >= 1 && m_manager->Idle(), 15000);
    QTRY_VERIFY(!Busy());
}

void TestLightingPage::Click(int model)
{
    QListWidget *list = m_light->ui->LightListWidget;
    const int row = m_light->ModelIds().indexOf(uchar(model));
    list->setCurrentRow(row);
    Q_EMIT list->itemClicked(list->item(row));
}

// Every model of the sample layout, wired and through the receiver: the keys written, the keys
// a model without editing keeps, and the model byte the keyboard holds (flag at 17, mode code at
// 18, which the layout gives as model - 80).
void TestLightingPage::fullEditChoice_data()
{
    QTest::addColumn<int>("wire");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("speedLevel");
    QTest::newRow("wired") << int(Wire::KeyboardWired) << 5 << 3;
    QTest::newRow("receiver") << int(Wire::KeyboardReceiver) << 5 << 3;
    QTest::newRow("wired, 8 speed steps") << int(Wire::KeyboardWired) << 8 << 6;
}

void TestLightingPage::fullEditChoice()
{
    QFETCH(int, wire);
    QFETCH(int, steps);
    QFETCH(int, speedLevel);
    Open(Wire(wire), steps);
    if (steps == 5) { // the walk over every model, once per wire
        for (int model = 98; model >= 81; --model) {
            const QStringList kept = {Ini("Color"), Ini("MColor"), Ini("Speed"), Ini("Luminance")};
            Ack([&] { Click(model); }, 1);
            QCOMPARE(Ini("Model").toInt(), model);
            QCOMPARE(Ini("Name"), GetLangText(uint(model)));
            // a click saves with the controls of the model chosen: what they do not allow is kept
            const Ui_QLightConfigWIdget *ui = m_light->ui.get();
            const bool enabled[] = {ui->ColourWidget_Back->IsGradientRampEnabled(), ui->ColourWidget_Back->IsMColorButtonEnabled(),
                                    ui->Backlight_Slider->isEnabled(), ui->Back_Slider_Lumin->isEnabled()};
            const QStringList now = {Ini("Color"), Ini("MColor"), Ini("Speed"), Ini("Luminance")};
            for (int i = 0; i < 4 && model < 98; ++i)
                if (!enabled[i])
                    QCOMPARE(now.at(i), kept.at(i));
            QCOMPARE(int(BlockAt(17)), model == 97 ? 1 : 0);
            QCOMPARE(int(BlockAt(18)), model - 80);
            // the colour field shows the model's own colour (self-define: the paint colour)
            const QMultifunKeyBoard *b = m_page->KeyBoard();
            const QByteArray own = m_dev->BaseMap().mid(HID_API::instance()->CurrentDevice()->keyboardStore->KeyMap().value(model).B, 3);
            if (ui->ColourWidget_Back->IsGradientRampEnabled()) {
                QCOMPARE(ui->ColourWidget_Back->HexText(), model == 97 ? QColor(b->LightR, b->LightG, b->LightB).name().toUpper()
                                                                       : QLatin1Char('#') + QString::fromLatin1(own.toHex().toUpper()));
                QCOMPARE(Ini("Color"), ui->ColourWidget_Back->HexText()); // the file names the colour in use
            }
        }
    }
    // model 82: brightness at 22, speed digit and colour mode at 23, colour at 11 of the base map
    Ack([&] { Click(82); }, 1);
    QEditColourDialog *colour = m_light->ui->ColourWidget_Back;
    Ack([&] { colour->SetColour(0x0A, 0x14, 0x1E); Q_EMIT colour->ChickColorChange(0x0A, 0x14, 0x1E); }, 2);
    QCOMPARE(Ini("Color"), QStringLiteral("#0A141E"));
    QCOMPARE(m_dev->BaseMap().mid(11, 3), QByteArray::fromHex("0a141e"));
    QCOMPARE(int(BlockAt(23) & 0x0F), 0);
    m_light->ui->Backlight_Slider->setValue(30);
    m_light->ui->Back_Slider_Lumin->setValue(40);
    Ack([&] { Q_EMIT m_light->ui->Backlight_Slider->sliderReleased(); }, 3);
    QCOMPARE(Ini("Speed").toInt(), speedLevel);
    QCOMPARE(Ini("Luminance").toInt(), 4);
    QCOMPARE(int(BlockAt(22)), 4);
    QCOMPARE(int(BlockAt(23)), speedLevel << 4);
    colour->SetMColorButtonChecked(true);
    Ack([&] { Q_EMIT colour->MoreColorChange(true); }, 4);
    QCOMPARE(Ini("MColor").toInt(), 1);
    QCOMPARE(int(BlockAt(23)), (speedLevel << 4) | 7);
    colour->SetMColorButtonChecked(false);
    Ack([&] { Q_EMIT colour->MoreColorChange(false); }, 2);
    QCOMPARE(Ini("MColor").toInt(), 0);
    QCOMPARE(int(BlockAt(23)), speedLevel << 4);
    QCOMPARE(m_dev->BaseMap().mid(11, 3), QByteArray::fromHex("0a141e"));
    QCOMPARE(int(BlockAt(18)), 2);

    // Device values beyond the sliders: shown as the nearest step and written back as one.
    uint8_t *block = HID_API::instance()->CurrentDevice()->keyboardStore->KeyBlockCopy(150);
    block[22] = 200, block[23] = 0x90;
    HID_API::instance()->CurrentDevice()->keyboardStore->SetKeyBlock(block, 150, true);
    m_light->BuildEffectList(LayoutEffectTable{{82, LayoutEffectEntry{82, 22, 11, 2, QStringLiteral("EDIT_A")}}},
                             QString(), 17, 0, 2); // fewer than 4 steps count as 4
    m_light->SelectEffect(82);
    QCOMPARE(m_light->ui->Backlight_Slider->Value(), 40u);
    QCOMPARE(m_light->ui->Back_Slider_Lumin->Value(), 40u);
    Ack([&] { Q_EMIT m_light->ui->Back_Slider_Lumin->sliderReleased(); }, 3);
    QCOMPARE(QStringList({Ini("Speed"), Ini("Luminance")}), QStringList({QStringLiteral("4"), QStringLiteral("4")}));
    // reopened: the choice comes back from the keyboard, not from what the store held
    QKeyBoradMApMange *store = HID_API::instance()->CurrentDevice()->keyboardStore;
    store->SetKeyBlock(static_cast<uint8_t *>(calloc(150, 1)), 150, true);
    HID_API::instance()->TileMap().value(m_node)->on_test();
    QCOMPARE(m_light->CurrentEffectFlag(), 82);
    QCOMPARE(m_light->ui->ColourWidget_Back->HexText(), QStringLiteral("#0A141E"));
    QCOMPARE(m_light->ui->Back_Slider_Lumin->Value(), 40u);
}

// The edit-capability walk on a page without a device; a model the layout does not list.
void TestLightingPage::editWalks()
{
    QLStyleKeybordTabWidget page;
    QLightConfigWIdget *light = page.LightPage();
    const QList<QPair<QString, QString>> cases = {{QStringLiteral("EDIT_S,EDIT_N,EDIT_L"), QStringLiteral("S")},
                                                  {QStringLiteral("EDIT_A,EDIT_N"), QStringLiteral("SLCM")},
                                                  {QStringLiteral("EDIT_C,,EDIT_M,edit_s"), QStringLiteral("CM")},
                                                  {QString(), QString()}};
    for (const auto &c : cases) {
        light->BuildEffectList(LayoutEffectTable{{84, LayoutEffectEntry{84, 26, 17, 4, c.first}}}, QString(), 17, 4, 4);
        light->SelectEffect(84);
        QString on;
        on += light->ui->Backlight_Slider->isEnabled() && light->ui->Backlight_Speed->isEnabled() ? QStringLiteral("S") : QString();
        on += light->ui->Back_Slider_Lumin->isEnabled() && light->ui->Back_Lumin_Value->isEnabled() ? QStringLiteral("L") : QString();
        on += light->ui->ColourWidget_Back->IsGradientRampEnabled() ? QStringLiteral("C") : QString();
        on += light->ui->ColourWidget_Back->IsMColorButtonEnabled() ? QStringLiteral("M") : QString();
        QCOMPARE(on, c.second);
    }
    QCOMPARE(QLightConfigWIdget::SliderLevel(30, 4), 3);
    QCOMPARE(QLightConfigWIdget::SliderLevel(30, 8), 6);
    QCOMPARE(QLightConfigWIdget::SliderLevel(30, 0), 3);
    // no current row: nothing written, nothing requested, no busy left behind
    QSignalSpy requests(light, &QLightConfigWIdget::KeyBoradLightSleep_Lumina);
    light->ui->LightListWidget->setCurrentRow(-1);
    Q_EMIT light->ui->Backlight_Slider->sliderReleased();
    QCOMPARE(requests.count(), 0);
    QCOMPARE(light->CurrentEffectFlag(), -1);
}

// A refused choice shows its message, previews nothing and keeps the keys written; a keyboard
// that sleeps or goes away leaves no busy indicator and no crash; no data file: no request.
void TestLightingPage::refusalsAndVanishing()
{
    QFETCH(int, wire);
    Open(Wire(wire));
    Ack([&] { Click(82); }, 1);
    m_page->SetDisplayOn(true);
    Q_EMIT m_page->ButDIpsAc->statusChanged(true);
    QSignalSpy previews(m_light, &QLightConfigWIdget::ChangLightModel);
    emu::Knobs k;
    k.failWrites = k.failFeatures = true;
    m_dev->setKnobs(k);
    QEditColourDialog *colour = m_light->ui->ColourWidget_Back;
    const QList<QPair<std::function<void()>, QPair<int, uint>>> cases = {
        {[&] { Click(83); }, {1, 854}},
        {[&] { Click(82); }, {1, 854}},
        {[&] { colour->SetColour(1, 2, 3); Q_EMIT colour->ChickColorChange(1, 2, 3); }, {2, 855}},
        {[&] { colour->SetMColorButtonChecked(true); Q_EMIT colour->MoreColorChange(true); }, {4, 856}},
        {[&] { Q_EMIT m_light->ui->Backlight_Slider->sliderReleased(); }, {3, 857}}};
    for (const auto &c : cases) {
        MessageAnswerer answer;
        Ack(c.first, c.second.first);
        QTRY_COMPARE(answer.shown(), GetLangText(c.second.second));
        QCOMPARE(previews.count(), 0);
    }
    QCOMPARE(Ini("Model").toInt(), 82);
    QCOMPARE(Ini("Color"), QStringLiteral("#010203"));
    QCOMPARE(Ini("MColor").toInt(), 1);
    Q_EMIT m_page->ButDIpsAc->statusChanged(false); // refused with the preview off: reported too
    {
        MessageAnswerer answer;
        Ack([&] { Click(84); }, 1);
        QTRY_COMPARE(answer.shown(), GetLangText(854));
        QCOMPARE(Ini("Model").toInt(), 84);
    }
    m_dev->setKnobs(emu::Knobs());
    m_dev->SetAsleep(true); // a sleeping keyboard behind the receiver refuses; wired it still takes it
    MessageAnswerer answer;
    Ack([&] { Click(83); }, 1);
    QCOMPARE(Ini("Model").toInt(), 83);
    m_dev->SetAsleep(false);
    QVERIFY(m_dir->removeFile(QStringLiteral("Products/QK75/QK75_data.ini")));
    QSignalSpy requests(m_light, &QLightConfigWIdget::KeyResetLightModel);
    Click(85);
    QCOMPARE(requests.count(), 0);
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("Products/QK75/QK75_data.ini"))));
    QVERIFY(m_dir->writeFile(QStringLiteral("Products/QK75/QK75_data.ini"), "[ChangeLight]\nModel=81\n"));
    // a choice the disk refuses is said once, with its cause, and asks the keyboard nothing
    const int said = answer.count();
    CheckedSave::SetFaultForTest([](const QString &path) { return path.endsWith("QK75_data.ini") ? ENOSPC : 0; });
    Click(85);
    CheckedSave::SetFaultForTest(nullptr);
    QTRY_COMPARE(answer.count(), said + 1);
    QVERIFY(answer.shown().endsWith(CheckedSave::FailureText(CheckedSave::Settings, ENOSPC)));
    QTest::qWait(100);
    QCOMPARE(answer.count(), said + 1);
    QCOMPARE(requests.count(), 0);
    QCOMPARE(Ini("Model").toInt(), 81);
    // gone during the choice's wait: its removal tip says so, no failure message as well
    const int failures = answer.shown().count(QString::fromUtf8("灯效切换失败"));
    bool armed = true;
    NestedWait::SetEnterHook([&](const char *, int) {
        if (armed)
            emu::Unplug(m_node);
        armed = false;
    });
    Click(86);
    NestedWait::SetEnterHook(nullptr);
    QVERIFY(!armed);
    QTRY_VERIFY_WITH_TIMEOUT(!Busy(), 12000);
    QTRY_VERIFY_WITH_TIMEOUT(!HID_API::instance()->TileMap().contains(m_node), 5000);
    QTest::qWait(200);
    QCOMPARE(answer.shown().count(QString::fromUtf8("灯效切换失败")), failures);
}

// The preview follows the keyboard: a colour the keyboard took lights the keys at the static
// effect's transparency; with the switch off an acknowledgement starts nothing; quick clicks end
// on the last; a change made on the keyboard is selected and previewed.
void TestLightingPage::previewFollowsDevice()
{
    QFETCH(int, wire);
    Open(Wire(wire));
    QMultifunKeyBoard *board = m_page->KeyBoard();
    QSignalSpy previews(m_light, &QLightConfigWIdget::ChangLightModel);
    Ack([&] { Click(81); }, 1);
    QCOMPARE(previews.count(), 0); // switched off: the controls reload, nothing starts
    QCOMPARE(int(m_light->ui->Back_Slider_Lumin->Value()), qBound(1, int(BlockAt(20)), 4) * 10);
    board->on_ClearDisp();
    auto render = [board] { QImage img(board->size(), QImage::Format_RGB32); img.fill(Qt::black); board->render(&img); return img; };
    const QPoint esc = board->KeyByName(QStringLiteral("Esc"))->geometry().center();
    const QColor under = render().pixelColor(esc);
    m_page->SetDisplayOn(true);
    Q_EMIT m_page->ButDIpsAc->statusChanged(true);
    QEditColourDialog *colour = m_light->ui->ColourWidget_Back;
    Ack([&] { colour->SetColour(200, 100, 50); Q_EMIT colour->ChickColorChange(200, 100, 50); }, 2);
    QCOMPARE(previews.last().at(0).toInt(), 81);
    const int a = int(m_light->ui->Back_Slider_Lumin->Value() / 10) * 40 + 20;
    auto mix = [a](int top, int bottom) { return (top * a + bottom * (255 - a)) / 255; };
    const QColor want(mix(200, under.red()), mix(100, under.green()), mix(50, under.blue()));
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(render().pixelColor(esc).red() - want.red()) <= 3
                                 && qAbs(render().pixelColor(esc).green() - want.green()) <= 3
                                 && qAbs(render().pixelColor(esc).blue() - want.blue()) <= 3, 5000);
    // three quick clicks: the keyboard and the preview end on the third
    Click(83);
    Click(84);
    Ack([&] { Click(85); }, 1);
    QTRY_COMPARE(int(BlockAt(18)), 5);
    QTRY_COMPARE(QBaseEffctThread::instance()->CurrentModel(), 85);
    QCOMPARE(m_light->CurrentEffectFlag(), 85);
    // the keyboard changed its own lighting
    QKeyBoradMApMange *store = HID_API::instance()->CurrentDevice()->keyboardStore;
    uint8_t *block = store->KeyBlockCopy(150);
    block[18] = 13;
    store->SetKeyBlock(block, 150, true);
    Q_EMIT m_manager->CurrentWorker()->ThreadInputKeyBoradLightChange();
    QTRY_COMPARE(m_light->CurrentEffectFlag(), 93);
    QCOMPARE(previews.last().at(0).toInt(), 93);
    // a model the page's list lacks: no row, every control disabled, the list unchanged
    m_light->BuildEffectList(LayoutEffectTable{{81, LayoutEffectEntry{81, 20, 0, 1, QStringLiteral("EDIT_A")}}}, QString(), 17, 5, 5);
    Q_EMIT m_manager->CurrentWorker()->ThreadInputKeyBoradLightChange();
    QCOMPARE(m_light->CurrentEffectFlag(), -1);
    QVERIFY(!m_light->ui->Back_Slider_Lumin->isEnabled() && !m_light->ui->ColourWidget_Back->IsGradientRampEnabled());
    QCOMPARE(m_light->ModelIds(), QList<uchar>({81}));
    m_page->BuildPage(QStringLiteral("QK75"));
    // a colour picked under SELF_DEFINE is the keyboard's paint colour, and no request
    Ack([&] { Click(97); }, 1);
    QSignalSpy requests(m_light, &QLightConfigWIdget::KeyResetLightModelColor);
    Q_EMIT colour->ChickColorChange(7, 8, 9);
    QCOMPARE(QList<int>({board->LightR, board->LightG, board->LightB}), QList<int>({7, 8, 9}));
    QCOMPARE(requests.count(), 0);
    // switched off: model 98; on again, the field still shows the paint colour
    Q_EMIT m_page->ButDIpsAc->statusChanged(false);
    QCOMPARE(previews.last().at(0).toInt(), 98);
    Q_EMIT m_page->ButDIpsAc->statusChanged(true);
    QCOMPARE(colour->HexText(), QStringLiteral("#070809"));
}

// A user's walk with the display switched on: every choice the keyboard takes is previewed;
// leaving and opening the tile again shows the choice as read back from the keyboard; under
// SELF_DEFINE the picked colour is what a click on a key paints.
void TestLightingPage::userWalk()
{
    QFETCH(int, wire);
    Open(Wire(wire));
    QTest::mouseClick(m_page->ButDIpsAc, Qt::LeftButton);
    QVERIFY(m_page->IsDisplayOn());
    QBaseEffctThread *engine = QBaseEffctThread::instance();
    QSignalSpy previews(m_light, &QLightConfigWIdget::ChangLightModel);
    QEditColourDialog *colour = m_light->ui->ColourWidget_Back;
    Ack([&] { Click(82); }, 1);
    QTRY_COMPARE(engine->CurrentModel(), 82);
    Ack([&] { colour->SetColour(0x0A, 0x14, 0x1E); Q_EMIT colour->ChickColorChange(0x0A, 0x14, 0x1E); }, 2);
    QCOMPARE(previews.last().mid(4), QVariantList({uchar(0x0A), uchar(0x14), uchar(0x1E)}));
    m_light->ui->Backlight_Slider->setValue(20);
    m_light->ui->Back_Slider_Lumin->setValue(30);
    Ack([&] { Q_EMIT m_light->ui->Back_Slider_Lumin->sliderReleased(); }, 3);
    QTRY_COMPARE(int(engine->SpeedLevel()), 2);
    QCOMPARE(int(engine->LuminanceLevel()), 3);
    colour->SetMColorButtonChecked(true);
    Ack([&] { Q_EMIT colour->MoreColorChange(true); }, 4);
    QCOMPARE(previews.last().mid(0, 2), QVariantList({82, 1}));
    QCOMPARE(m_dev->Block().mid(22, 2), QByteArray::fromHex("0327"));
    QCOMPARE(m_dev->BaseMap().mid(11, 3), QByteArray::fromHex("0a141e"));

    // Reopened from the device list with the store emptied: all of it comes from the keyboard.
    QTest::mouseClick(m_page->ButExit, Qt::LeftButton);
    QKeyBoradMApMange *store = HID_API::instance()->CurrentDevice()->keyboardStore;
    store->SetKeyBlock(static_cast<uint8_t *>(calloc(150, 1)), 150, true);
    store->SetBaseColorMap(static_cast<uint8_t *>(calloc(520, 1)), 520, true);
    colour->SetColour(0, 0, 0), colour->SetMColorButtonChecked(false);
    m_light->ui->Backlight_Slider->setValue(40), m_light->ui->Back_Slider_Lumin->setValue(40);
    QKeyLableItem *tile = HID_API::instance()->TileMap().value(m_node);
    QTRY_VERIFY(tile->isVisible());
    QTest::mouseClick(tile->findChild<QWidget *>(QStringLiteral("insideWidget")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_page->isVisible() && m_light->CurrentEffectFlag() == 82, 10000);
    m_page->ButLight->click();
    QCOMPARE(colour->HexText(), QStringLiteral("#0A141E"));
    QVERIFY(colour->IsMColorButtonChecked());
    QCOMPARE(m_light->ui->Backlight_Slider->Value(), 20u);
    QCOMPARE(m_light->ui->Back_Slider_Lumin->Value(), 30u);

    QVERIFY(!m_page->IsDisplayOn()); // leaving switched the preview off
    QTest::mouseClick(m_page->ButDIpsAc, Qt::LeftButton);
    QTRY_COMPARE(engine->CurrentModel(), 82);
    QCOMPARE(previews.last().mid(0, 4), QVariantList({82, 1, 2, 3}));
    Ack([&] { Click(97); }, 1);
    // the preview shows the keyboard's own self-define map (Esc at 8, planes DiyCount apart)
    QMultifunKeyButton *esc = m_page->KeyBoard()->KeyByName(QStringLiteral("Esc"));
    const int k = m_page->DiyCount;
    auto diy = [this, k] { const QByteArray m = m_dev->DiyMap(); return QList<int>({uchar(m[8]), uchar(m[8 + k]), uchar(m[8 + 2 * k])}); };
    QTRY_COMPARE(QList<int>({esc->R, esc->G, esc->B}), diy());
    Q_EMIT colour->ChickColorChange(7, 8, 9);
    QTest::mouseClick(esc, Qt::LeftButton);
    QCOMPARE(QList<int>({esc->R, esc->G, esc->B}), QList<int>({7, 8, 9}));
    QTRY_COMPARE_WITH_TIMEOUT(diy(), QList<int>({7, 8, 9}), 10000);
    // the keyboard's own change shows its self-define map again, from a copy the page frees
    esc->SetColour(0, 0, 0, 0);
    Q_EMIT m_manager->CurrentWorker()->ThreadInputKeyBoradLightChange();
    QTRY_COMPARE(QList<int>({esc->R, esc->G, esc->B}), QList<int>({7, 8, 9}));
}

// Texts by id in every table; the strip tab keeps its own; the interval row stays hidden.
void TestLightingPage::languageAndForm()
{
    Open(Wire::KeyboardWired);
    const QList<QPair<QWidget *, uint>> ids = {
        {m_light->ui->Back_Effict, 341}, {m_light->ui->Audion_effict, 341}, {m_light->ui->BackLightInfo, 342},
        {m_light->ui->AudionLightInfo, 342}, {m_light->ui->Backlight_Speed, 100}, {m_light->ui->Tapelight_Speed, 100},
        {m_light->ui->Backlight_Lumin, 99}, {m_light->ui->Tapelight_Lumin, 99}, {m_light->ui->Audion_Gian_Label, 165},
        {m_light->ui->Audio_Smoot_Label, 166}, {m_light->ui->Audin_Gian_Info_Label, 426},
        {m_light->ui->Audio_Smoot_Info_Label, 427}, {m_light->ui->Refulsh_Label, 343}, {m_light->ui->TapeEffict, 341},
        {m_light->ui->TapeLightInfo, 342}, {m_light->ui->label, 852}};
    // SHADOW_DISAPPEAR's rows are marked missing in the sample rows file: listed, with the tool
    // tip; FLASH_AWAY has no entry there (none), LIGHT_OFF never has one
    QListWidget *list = m_light->ui->LightListWidget;
    QCOMPARE(list->count(), 18);
    QCOMPARE(list->item(m_light->ModelIds().indexOf(89))->toolTip(), GetLangText(291));
    QVERIFY(list->item(m_light->ModelIds().indexOf(84))->toolTip().isEmpty());
    QVERIFY(list->item(m_light->ModelIds().indexOf(98))->toolTip().isEmpty());
    for (uchar lan : {0, 1, 2}) {
        m_main->on_setLanuage(lan);
        for (const auto &w : ids) {
            QCOMPARE(static_cast<QLabel *>(w.first)->text(), GetLangText(w.second));
            QVERIFY(GetLangText(w.second) != QLatin1String("not Code"));
        }
        for (uchar model : m_light->ModelIds())
            QVERIFY(GetLangText(model) != QLatin1String("not Code"));
    }
    QCOMPARE(m_light->ui->LightConfigWIdget->tabText(2), QStringLiteral("灯带"));
    QVERIFY(!m_light->ui->LightConfigWIdget->isTabEnabled(2));
    QVERIFY(m_light->ui->Refulsh_Label->isHidden() && m_light->ui->EditVertrefresh->isHidden() && m_light->ui->label_2->isHidden());
}

QTEST_MAIN(TestLightingPage)
#include "tst_lighting_page.moc"
