// The on-screen keyboard built from the sample QK75: drops saved and sent to the emulated
// keyboard, the Fn rule over every layer, refusals, and what the keys show.
#include "tests/support/MessageAnswerer.h"
#include "app/QXM_Process.h"
#include "app/MainWidget.h"
#include "device/DeviceRecord.h"
#include "device/HID_API.h"
#include "device/QHid_Threads_Manage.h"
#include "keyboard/QConfigBuildManage_Pro.h"
#include "keyboard/QLStyleKeybordTabWidget.h"
#include "keyboard/QMultifunKeyBoard.h"
#include "keyboard/QMultifunKeyButton.h"
#include "tests/emu/EmuControl.h"
#include "tests/emu/EmuKeyboard.h"
#include "tests/support/TestProgramDir.h"
#include "widgets/QDottomMessgDlg.h"

#include <QLabel>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Builds a heap key record for Drop; up to the first four bytes of code go into value, and
// valueLength is code.size(), so the one-byte 0d code gives length 1.
_KeyValueInfo *Record(int type, const QByteArray &code, const QString &left)
{
    auto *r = new _KeyValueInfo;
    r->type = type;
    r->LeftValue = left;
    r->valueLength = static_cast<uint8_t>(code.size());
    for (int i = 0; i < code.size() && i < 4; ++i)
        r->value[i] = static_cast<uint8_t>(code.at(i));
    return r;
}

// Blends an RGB colour over under with alpha a out of 255, the way the board paints a key; e.g.
// top 250 over 100 at alpha 120 gives (30000 + 13500) / 255 = 170.
QColor Over(const QColor &under, int r, int g, int b, int a)
{
    auto mix = [a](int top, int bottom) { return (top * a + bottom * (255 - a)) / 255; };
    return QColor(mix(r, under.red()), mix(g, under.green()), mix(b, under.blue()));
}

// Alpha is ignored, and up to 3 per channel absorbs the rounding gap between the painted pixels
// and Over's integer sums.
bool Near(const QColor &x, const QColor &y)
{
    return qAbs(x.red() - y.red()) <= 3 && qAbs(x.green() - y.green()) <= 3 && qAbs(x.blue() - y.blue()) <= 3;
}
} // namespace

class TestKeyboardBoard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void typeEightDropReachesDevice();
    void fnRuleOverLayers();
    void refusedDrops();
    void framesAndPixels();

private:
    void Open(bool withKeyboard);
    bool Drop(const QString &keyName, _KeyValueInfo *record);
    KeyProfileLayers Saved();
    // Every configuration file of the sample keyboard lives under its UserConfig folder in the
    // test program directory.
    QString Config(const QString &file) const { return m_dir->filePath(QStringLiteral("Products/QK75/UserConfig/") + file); }

    std::unique_ptr<TestProgramDir> m_dir;
    std::unique_ptr<MainWidget> m_main;
    std::shared_ptr<emu::EmuKeyboard> m_dev;
    // Both pointers are set by Open from the keyboard page instance and its board.
    QLStyleKeybordTabWidget *m_page = nullptr;
    QMultifunKeyBoard *m_board = nullptr;
};

void TestKeyboardBoard::init()
{
    // Each test gets a fresh program directory, so files written by one test never reach the next.
    m_dir.reset(new TestProgramDir);
    QVERIFY(m_dir->isValid());
}

void TestKeyboardBoard::cleanup()
{
    // Teardown runs in the reverse order of setup: window, emulated device, emulator state, then
    // the directory.
    m_main.reset();
    m_dev.reset();
    emu::Reset();
    m_dir.reset();
}

void TestKeyboardBoard::Open(bool withKeyboard)
{
    uint32_t node = 0;
    // The keyboard is plugged before the window starts, so the start finds it.
    if (withKeyboard) {
        m_dev = std::static_pointer_cast<emu::EmuKeyboard>(emu::MakeDevice(emu::Model::KeyboardWired));
        node = emu::Plug(m_dev);
    }
    m_main.reset(new MainWidget);
    m_main->Start();
    HID_API *api = HID_API::instance();
    if (withKeyboard) {
        // Waits up to 5 s for the manager to run a worker for the node, then selects it in both
        // the API and the manager, so later writes go to it.
        QTRY_VERIFY_WITH_TIMEOUT(api->Manager()->Worker(node), 5000);
        api->SetCurrentDeviceById(node);
        api->Manager()->SetCurrentDeviceId(node);
    }
    m_main->show();
    m_main->OpenKeyboardPage(QStringLiteral("QK75"));
    m_page = QLStyleKeybordTabWidget::instance();
    m_board = m_page->KeyBoard();
    // The page must have built the sample's keys and its three layers before any test uses them.
    QVERIFY(m_board->KeyByName(QStringLiteral("Esc")));
    QCOMPARE(m_board->LayerCount(), 3);
}

bool TestKeyboardBoard::Drop(const QString &keyName, _KeyValueInfo *record)
{
    QMultifunKeyButton *key = m_board->KeyByName(keyName);
    // An unknown or empty name aims at (-50, -50) in board coordinates, outside the board, which
    // tests a drop on no key.
    const QPoint at = key ? key->mapToGlobal(key->rect().center()) : m_board->mapToGlobal(QPoint(-50, -50));
    m_board->on_MouseDrawMove(at);
    // False when the hover did not land on the named key, so a failed drop is not mistaken for a
    // refusal.
    if (key && m_board->HoveredKey() != key)
        return false;
    m_board->on_MouseDrawRePress(at, record);
    // True once the release has cleared the hover, which happens whether the drop was stored or
    // refused.
    return !m_board->HoveredKey();
}

KeyProfileLayers TestKeyboardBoard::Saved()
{
    // Reads what is on disk now, not the board's tables; the caller frees the result with
    // FreeKeyProfileLayers.
    return QConfigBuildManage_Pro().ReadKeyConfig(Config(QStringLiteral("Base.xml")));
}

void TestKeyboardBoard::typeEightDropReachesDevice()
{
    Open(true);
    QCOMPARE(int(HID_API::instance()->ReportRatePos.load()), 13);
    // Each stored drop is expected to save Base.xml and emit its path exactly once.
    QSignalSpy sent(m_page, &QLStyleKeybordTabWidget::SetKeyboardKeys);
    QVERIFY(Drop(QStringLiteral("W"), Record(8, QByteArray::fromHex("001d0000"), QStringLiteral("Z"))));
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.first().at(0).toString(), Config(QStringLiteral("Base.xml")));
    // The backup exists right after the save and must be gone once the device has the layer.
    QVERIFY(QFile::exists(Config(QStringLiteral(".TempBase.xml"))));
    KeyProfileLayers saved = Saved();
    QCOMPARE(saved.size(), 3);
    QVERIFY(saved.at(0)->contains(QStringLiteral("W")));
    QVERIFY(saved.at(0)->contains(QStringLiteral("CapsLock"))); // the rest of the file stays
    FreeKeyProfileLayers(saved);
    // the device takes the layer with the four bytes at W's place; the backup goes
    QTRY_COMPARE_WITH_TIMEOUT(m_dev->KeyLayer(0).mid(20, 4), QByteArray::fromHex("001d0000"), 8000);
    QCOMPARE(m_dev->KeyLayer(0).mid(28, 4), QByteArray::fromHex("00040000")); // A: the layout's own
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(Config(QStringLiteral(".TempBase.xml"))), 5000);

    // a refused write restores the file as it was before it and the keys shown; a backup left
    // behind by a write that never ended (here of another configuration) is not put back
    m_dir->writeFile(QStringLiteral("Products/QK75/UserConfig/.TempBase.xml"), "<KeyBoardRoot><Keylevel_ID ID=\"0\"/></KeyBoardRoot>");
    const QByteArray before = m_dir->readFile(QStringLiteral("Products/QK75/UserConfig/Base.xml"));
    MessageAnswerer answer;
    emu::Knobs k;
    // From here the emulated keyboard refuses feature reports, and the answerer closes the message
    // this brings up.
    k.failFeatures = true;
    m_dev->setKnobs(k);
    QVERIFY(Drop(QStringLiteral("E"), Record(8, QByteArray::fromHex("001e0000"), QStringLiteral("1"))));
    // E shows display type 4 as soon as the drop is taken, before the write to the device fails.
    QCOMPARE(m_board->KeyByName(QStringLiteral("E"))->DisplayType, uchar(4));
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(Config(QStringLiteral(".TempBase.xml"))), 8000);
    // After the failed write the file matches what it was before the drop, E's record is gone from
    // the layer and the key, and W, stored earlier, still shows type 4.
    QCOMPARE(m_dir->readFile(QStringLiteral("Products/QK75/UserConfig/Base.xml")), before);
    QVERIFY(!m_board->LayerKeyInfo(0)->contains(QStringLiteral("E")));
    QVERIFY(!m_board->KeyByName(QStringLiteral("E"))->Record);
    QCOMPARE(m_board->KeyByName(QStringLiteral("W"))->DisplayType, uchar(4));
}

void TestKeyboardBoard::fnRuleOverLayers()
{
    // No device here: only the board's tables and the saved file are checked.
    Open(false);
    MessageAnswerer answer;
    // layer 0 reaches every layer, each with its own copy; removal from any layer clears all
    QVERIFY(Drop(QStringLiteral("CapsLock"), Record(8, QByteArray::fromHex("0d010000"), QStringLiteral("Fn"))));
    // Three distinct non-null pointers prove every layer holds its own copy, not one shared
    // record.
    QSet<_KeyValueInfo *> copies;
    for (uchar l = 0; l < 3; ++l)
        copies.insert(m_board->LayerKeyInfo(l)->value(QStringLiteral("CapsLock")));
    QCOMPARE(copies.size(), 3);
    QVERIFY(!copies.contains(nullptr));
    // Removing from layer 1 alone is enough to clear the key on all three layers and on the
    // button.
    m_board->RemoveKeyValue(1, m_board->LayerKeyInfo(1)->value(QStringLiteral("CapsLock")));
    for (uchar l = 0; l < 3; ++l)
        QVERIFY(!m_board->LayerKeyInfo(l)->contains(QStringLiteral("CapsLock")));
    QVERIFY(!m_board->KeyByName(QStringLiteral("CapsLock"))->Record);

    // on layer 2: a single 0d (byte 0 when dropped) is refused unless its text is "j"
    m_page->SetLevelComboIndex(2);
    m_board->on_TabChangeLayerkeyWidget(2);
    QVERIFY(Drop(QStringLiteral("Tab"), Record(8, QByteArray::fromHex("0d"), QStringLiteral("Fn2"))));
    // The refusal shows text 884 and stores nothing on layer 2.
    QCOMPARE(answer.shown(), GetLangText(884));
    QVERIFY(!m_board->LayerKeyInfo(2)->contains(QStringLiteral("Tab")));
    QVERIFY(Drop(QStringLiteral("Tab"), Record(8, QByteArray::fromHex("0d020000"), QStringLiteral("Fn3"))));
    QVERIFY(!m_board->LayerKeyInfo(2)->contains(QStringLiteral("Tab"))); // any value led by 0d
    // The same single byte with the text "j" is stored on layer 2 only; layer 0 does not get it.
    QVERIFY(Drop(QStringLiteral("Tab"), Record(8, QByteArray::fromHex("0d"), QStringLiteral("j"))));
    QVERIFY(m_board->LayerKeyInfo(2)->contains(QStringLiteral("Tab")));
    QVERIFY(!m_board->LayerKeyInfo(0)->contains(QStringLiteral("Tab")));

    // after reopening, a single 0d read from the file (byte 3) is the same Fn value
    m_dir->writeFile(QStringLiteral("Products/QK75/UserConfig/Base.xml"),
                     "<KeyBoardRoot><Keylevel_ID ID=\"0\"><KeyEdit KeyButtonName=\"G\" LeftValue=\"Fn\" KeyValueTyp=\"Attrib_LogitechKey\" Value=\"0d\"/></Keylevel_ID>"
                     "<Keylevel_ID ID=\"1\"><KeyEdit KeyButtonName=\"G\" LeftValue=\"Fn\" KeyValueTyp=\"Attrib_LogitechKey\" Value=\"0d\"/></Keylevel_ID>"
                     "<Keylevel_ID ID=\"2\"><KeyEdit KeyButtonName=\"G\" LeftValue=\"Fn\" KeyValueTyp=\"Attrib_LogitechKey\" Value=\"0d\"/></Keylevel_ID></KeyBoardRoot>");
    // The file gives G a single 0d byte on every layer; loading it must read that as the same Fn
    // value as the four-byte form.
    QVERIFY(m_board->LoadLayerKeyInfoFile(Config(QStringLiteral("Base.xml"))));
    m_page->SetLevelComboIndex(0);
    // A right click on G in layer 0 clears G on every layer, in the tables and in the saved file.
    QTest::mouseClick(m_board->KeyByName(QStringLiteral("G")), Qt::RightButton);
    for (uchar l = 0; l < 3; ++l)
        QVERIFY(!m_board->LayerKeyInfo(l)->contains(QStringLiteral("G")));
    KeyProfileLayers saved = Saved();
    QCOMPARE(saved.size(), 3);
    for (const KeyLayerTable *t : saved)
        QVERIFY(!t->contains(QStringLiteral("G")));
    FreeKeyProfileLayers(saved);
}

void TestKeyboardBoard::refusedDrops()
{
    // a backup left behind goes when the page opens
    QVERIFY(m_dir->writeFile(QStringLiteral("Products/QK75/UserConfig/.TempBase.xml"), "<KeyBoardRoot/>"));
    Open(false);
    QSignalSpy sent(m_page, &QLStyleKeybordTabWidget::SetKeyboardKeys);
    const QByteArray base = m_dir->readFile(QStringLiteral("Products/QK75/UserConfig/Base.xml"));
    LayoutKeyRecord hex;
    hex.KeyName = QStringLiteral("Hex");
    hex.KeyValue = QStringLiteral("0X29");
    hex.width = hex.height = 10;
    // Adds a key whose layout value is the text "0X29", used below to compare it with a one-byte
    // drop.
    m_board->BuildButtons({&hex}, 1);
    {
        MessageAnswerer answer;
        // Drops on no key, of a key's own value, of a layout value given in another form, and of a
        // missing macro; each is handled with nothing sent, no backup and Base.xml unchanged, and
        // only the macro drop shows a message, naming the macro.
        QVERIFY(Drop(QString(), Record(8, QByteArray::fromHex("001d0000"), QStringLiteral("Z")))); // on no key
        QVERIFY(Drop(QStringLiteral("W"), Record(8, QByteArray::fromHex("001a0000"), QStringLiteral("W")))); // own value
        QVERIFY(Drop(QStringLiteral("Hex"), Record(8, QByteArray::fromHex("29"), QStringLiteral("Esc")))); // "0X29" padded
        QVERIFY(Drop(QStringLiteral("Q"), Record(3, QByteArray(), QStringLiteral("Ghost")))); // no such macro file
        QCOMPARE(answer.shown(), GetLangText(885).arg(QStringLiteral("Ghost")));
    }
    QCOMPARE(sent.count(), 0);
    QVERIFY(!QFile::exists(Config(QStringLiteral(".TempBase.xml"))));
    QCOMPARE(m_dir->readFile(QStringLiteral("Products/QK75/UserConfig/Base.xml")), base);
    // a stored macro whose file went missing stops a macro drop too
    QVERIFY(m_dir->removeFile(QStringLiteral("Products/QK75/moidefConfig/Macro1.bin")));
    m_dir->writeFile(QStringLiteral("Products/QK75/moidefConfig/Other.bin"), "{\"Other\": {\"mdfdata\": \"0102\"}}");
    {
        MessageAnswerer answer;
        QVERIFY(Drop(QStringLiteral("Q"), Record(3, QByteArray(), QStringLiteral("Other"))));
        QCOMPARE(answer.shown(), GetLangText(885).arg(QStringLiteral("Macro1")));
    }
    QCOMPARE(sent.count(), 0);
    // a file of one layer keeps what it holds, on the keys and through the next save
    m_dir->writeFile(QStringLiteral("Products/QK75/UserConfig/One.xml"),
                     "<KeyBoardRoot><Keylevel_ID ID=\"0\"><KeyEdit KeyButtonName=\"W\" LeftValue=\"Z\" KeyValueTyp=\"Attrib_LogitechKey\" Value=\"001d0000\"/></Keylevel_ID></KeyBoardRoot>");
    // A file of one layer still leaves three layers on the board, and the next save writes three
    // layers with W kept on the first.
    QVERIFY(m_board->LoadLayerKeyInfoFile(Config(QStringLiteral("One.xml"))));
    QCOMPARE(m_board->LayerCount(), 3);
    QVERIFY(m_board->KeyByName(QStringLiteral("W"))->Record);
    QVERIFY(m_board->SaveLayerKeys(Config(QStringLiteral("One.xml"))));
    KeyProfileLayers one = QConfigBuildManage_Pro().ReadKeyConfig(Config(QStringLiteral("One.xml")));
    QVERIFY(one.size() == 3 && one.at(0)->contains(QStringLiteral("W")));
    FreeKeyProfileLayers(one);
    // a file that cannot be read leaves one table per layer name; one that cannot be written
    // sends nothing and the keys keep the drop for the next save
    QVERIFY(!m_board->LoadLayerKeyInfoFile(Config(QStringLiteral("missing.xml"))));
    QCOMPARE(m_board->LayerCount(), 3);
    // A folder under the file's name makes the save fail: nothing is sent, and W keeps the drop on
    // the board.
    QVERIFY(QDir().mkpath(Config(QStringLiteral("Broken.xml"))));
    m_page->SetConfigName(QStringLiteral("Broken"));
    QVERIFY(Drop(QStringLiteral("W"), Record(8, QByteArray::fromHex("001d0000"), QStringLiteral("Z"))));
    QCOMPARE(sent.count(), 0);
    QVERIFY(m_board->KeyByName(QStringLiteral("W"))->Record);
    QCOMPARE(m_board->LayerCount(), 3);
    m_page->SetConfigName(QStringLiteral("Base"));
    // the page emptied while a refusal is shown: no crash, nothing written
    m_page->SetLevelComboIndex(1);
    {
        // The answerer exits the page while the refusal is shown; Drop's result is ignored because
        // the board is emptied under it.
        MessageAnswerer answer(true, [this] { m_page->ExitPage(); m_main->SetPageIndex(); });
        Drop(QStringLiteral("Tab"), Record(8, QByteArray::fromHex("0d010000"), QStringLiteral("Fn")));
    }
    // The board must come back with no layers and no keys rather than crash.
    QCOMPARE(m_board->LayerCount(), 0);
    QVERIFY(!m_board->KeyByName(QStringLiteral("Tab")));
    QCOMPARE(sent.count(), 0);
    // no layers: nothing stored, no backup, no save
    LayoutKeyRecord k;
    k.KeyName = QStringLiteral("X");
    k.width = k.height = 40;
    // A key built after the page was emptied has no layer to store into: nothing sent, no backup,
    // Base.xml unchanged, and the log records the empty layer info.
    m_board->BuildButtons({&k}, 1);
    QVERIFY(Drop(QStringLiteral("X"), Record(8, QByteArray::fromHex("001d0000"), QStringLiteral("Z"))));
    QCOMPARE(sent.count(), 0);
    QVERIFY(!QFile::exists(Config(QStringLiteral(".TempBase.xml"))));
    QCOMPARE(m_dir->readFile(QStringLiteral("Products/QK75/UserConfig/Base.xml")), base);
    QVERIFY(m_dir->readFile(QStringLiteral("Log.txt")).contains("LayerkeyInfo size = NULL"));
}

void TestKeyboardBoard::framesAndPixels()
{
    Open(false);
    const QImage picture = QImage(m_dir->filePath(QStringLiteral("Products/QK75/QK75_KeyBoard.png"))).convertToFormat(QImage::Format_RGB32);
    // The board is the size of the keyboard picture, so a pixel at a key's centre can be checked
    // against the same spot in the picture.
    QCOMPARE(m_board->size(), picture.size());
    auto render = [this] {
        QImage img(m_board->size(), QImage::Format_RGB32);
        // Black under the board shows any pixel the board leaves unpainted.
        img.fill(Qt::black);
        m_board->render(&img);
        return img;
    };
    auto centre = [this](const QString &name) { return m_board->KeyByName(name)->geometry().center(); };
    // a key beyond the frame's end takes no colour and makes nothing read outside it
    LayoutKeyRecord far;
    far.KeyName = QStringLiteral("Far");
    // Far's slots run past the 520-byte frames used below: red, green and blue at 518, 519 and
    // 520, and a self-defined blue at 255 + 280 = 535, so Far must stay uncoloured.
    far.Effectpos = 518;
    far.Diypos = 255;
    far.width = far.height = 10;
    m_board->BuildButtons({&far}, 1);
    QMultifunKeyButton *hidden = m_board->KeyByName(QStringLiteral("@27"));
    // This key's colour is set by hand and must survive both frames and the clear.
    hidden->SetColour(9, 8, 7, 200);

    // Frames are fed with the board on page 1; the key-definition checks below switch back to page
    // 0.
    m_board->CurrentPage = 1;
    QByteArray frame(520, '\0');
    const int q = m_board->KeyByName(QStringLiteral("Q"))->Effectpos;
    // Q gets all three channels, E only blue, and W stays zero, which must leave the picture
    // untouched even at alpha 120.
    frame[q] = char(250), frame[q + 1] = char(20), frame[q + 2] = char(10);
    const int e = m_board->KeyByName(QStringLiteral("E"))->Effectpos;
    frame[e + 2] = char(200);
    // The frame is handed over as a raw pointer to 520 bytes, with alpha 120 for every lit key.
    std::unique_ptr<uchar[]> owned(new uchar[520]);
    memcpy(owned.get(), frame.constData(), 520);
    m_board->on_DispLagEffect(owned.get(), 120);
    QImage img = render();
    QVERIFY(Near(img.pixelColor(centre(QStringLiteral("Q"))), Over(picture.pixelColor(centre(QStringLiteral("Q"))), 250, 20, 10, 120)));
    QVERIFY(Near(img.pixelColor(centre(QStringLiteral("E"))), Over(picture.pixelColor(centre(QStringLiteral("E"))), 0, 0, 200, 120)));
    QCOMPARE(img.pixelColor(centre(QStringLiteral("W"))), picture.pixelColor(centre(QStringLiteral("W")))); // (0, 0, 0, a)
    QCOMPARE(QList<int>({hidden->R, hidden->G, hidden->B, hidden->A}), QList<int>({9, 8, 7, 200}));
    QCOMPARE(int(m_board->KeyByName(QStringLiteral("Far"))->R), 0);
    m_board->on_ClearDisp();
    // The clear leaves the hand-set colour of @27, and its pixel renders as before.
    QCOMPARE(int(hidden->A), 200);
    QCOMPARE(img.pixelColor(centre(QStringLiteral("@27"))), render().pixelColor(centre(QStringLiteral("@27"))));

    // the planar self-defined frame: red, green and blue DiyNum apart, alpha 80
    m_page->DiyCount = 140;
    const int d = m_board->KeyByName(QStringLiteral("Q"))->Diypos;
    memset(owned.get(), 0, 520);
    owned[d] = 30, owned[d + 140] = 60, owned[d + 280] = 90;
    m_board->on_DispDiyEffect(owned.get());
    QVERIFY(Near(render().pixelColor(centre(QStringLiteral("Q"))), Over(picture.pixelColor(centre(QStringLiteral("Q"))), 30, 60, 90, 80)));
    QCOMPARE(int(m_board->KeyByName(QStringLiteral("Far"))->R), 0);

    // key definition: the borders of a macro key and of a device-code key, the hover fill
    m_board->CurrentPage = 0;
    // Back on page 0, hovering Z 20 pixels into the key gives it the hover fill.
    m_board->on_MouseDrawMove(m_board->KeyByName(QStringLiteral("Z"))->mapToGlobal(QPoint(20, 20)));
    img = render();
    // One pixel inside the key's left edge, at its vertical centre, lies on the border and not on
    // the fill.
    auto border = [this](const QString &name) { const QRect g = m_board->KeyByName(name)->geometry(); return QPoint(g.x() + 1, g.center().y()); };
    QCOMPARE(img.pixelColor(border(QStringLiteral("F2"))), QColor(255, 95, 21));
    QCOMPARE(img.pixelColor(border(QStringLiteral("CapsLock"))), QColor(24, 132, 248));
    // The hover fill is a fixed colour drawn at alpha 150 over the picture.
    QVERIFY(Near(img.pixelColor(centre(QStringLiteral("Z"))), Over(picture.pixelColor(centre(QStringLiteral("Z"))), 17, 184, 255, 150)));
    // a key earlier in child order takes the mark from a later one
    m_board->on_MouseDrawMove(m_board->KeyByName(QStringLiteral("Q"))->mapToGlobal(QPoint(20, 20)));
    QCOMPARE(int(m_board->KeyByName(QStringLiteral("Z"))->Hover), 0);
    QCOMPARE(m_board->HoveredKey(), m_board->KeyByName(QStringLiteral("Q")));
}

QTEST_MAIN(TestKeyboardBoard)
#include "tst_keyboard_board.moc"
