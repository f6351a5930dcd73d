// The new macro dialog and the macro editor page in the main window, on a fresh program folder,
// with a fake system-wide capture: name checks, the key hook's life, what leaving the editor
// writes and tells the device pages, and the ways out that must write nothing.
#include "app/CheckedSave.h"
#include "app/MainWidget.h"
#include "app/NestedWait.h"
#include "app/QXM_Process.h"
#include "device/HID_API.h"
#include "macros/QEditMacroItemBase.h"
#include "macros/QEditMacroPage_Iner.h"
#include "macros/QEditPage.h"
#include "macros/QGenerateFile.h"
#include "macros/QJsonConfing.h"
#include "macros/QKeyHook.h"
#include "macros/QMouseHook.h"
#include "tests/support/Contrast.h"
#include "tests/support/FakeInputCapture.h"
#include "tests/support/MessageAnswerer.h"
#include "tests/support/TestProgramDir.h"
#include "widgets/QLR_PopWidget.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <functional>
#include <memory>

// A recording at the list's limit: the key releases in the file opened; then recorded, a press or a
// release as minus its key; its end: 0 Stop, 1 the event past the limit, 2 Save (Cancel), 3 the
// title bar; the rows left in the list and those stored; what is said and what is logged.
struct LimitRun { int loaded; QVector<int> keys; int end, rows, stored; QString said, logged; };
Q_DECLARE_METATYPE(LimitRun)

class TestMacroEditor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void dialogNames_data();
    void dialogNames();
    void dialogEndsWithoutName_data();
    void dialogEndsWithoutName();
    void dialogLeavesRecordingHook();
    void everyEventInView();
    void recordButtonStopsWhatever();
    void leaveMatrix();
    void openedAndLeftUnedited_data();
    void openedAndLeftUnedited();
    void resetLeavesNameOnly();
    void writesRefused_data();
    void writesRefused();
    void otherMacroOrMissingFile();
    void leftOtherwise_data();
    void leftOtherwise();
    void endSaysRefusalOnTheWindow();
    void recordingAtTheLimit_data();
    void recordingAtTheLimit();

private:
    // Runs the dialog; act is called once it is up and may end it.
    bool RunDialog(const std::function<void(QGenerateFile *)> &act, QString *name, int *mode);
    QString MacroPath(const QString &name) const { return m_dir->filePath("Products/QK75/moidefConfig/" + name + ".bin"); }
    void Record();
    QPushButton *Button(const char *name) const { return m_page->findChild<QPushButton *>(QLatin1String(name)); }
    QCheckBox *RecordButton() const { return m_page->findChild<QCheckBox *>(QStringLiteral("ButTool")); }
    // The rows lying outside the scroll area's visible width.
    int RowsOutOfView() const;

    std::unique_ptr<TestProgramDir> m_dir;
    std::unique_ptr<MainWidget> m_main;
    QEditPage *m_page = nullptr;
    FakeInputCapture *m_fake = nullptr;
};

void TestMacroEditor::initTestCase()
{
    m_dir.reset(new TestProgramDir);
    QVERIFY(m_dir->isValid());
    m_main.reset(new MainWidget);
    m_main->Start();
    m_main->OpenKeyboardPage(QStringLiteral("QK75"));
    m_page = QEditPage::Instance();
    QVERIFY(m_page);
}

void TestMacroEditor::init()
{
    m_fake = FakeInputCapture::Install();
    QFile::remove(m_dir->filePath("Products/QK75/moidefConfig"));
    QDir(m_dir->filePath("Products/QK75/moidefConfig")).removeRecursively();
    QVERIFY(QDir().mkpath(m_dir->filePath("Products/QK75/moidefConfig")));
}

void TestMacroEditor::cleanup()
{
    m_page->ResetPage();
    m_main->TabWidget()->setCurrentIndex(2);
    while (QKeyHook::Instance()->IsHooked())
        QKeyHook::Instance()->UnHook();
    while (QMouseHook::Instance()->IsHooked())
        QMouseHook::Instance()->UnHook();
    QKeyHook::Instance()->SetKeyBlock(1);
}

void TestMacroEditor::cleanupTestCase()
{
    m_main.reset();
    m_dir.reset();
}

bool TestMacroEditor::RunDialog(const std::function<void(QGenerateFile *)> &act, QString *name, int *mode)
{
    QGenerateFile dialog(nullptr);
    bool acted = false;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, &dialog, [&] {
        if (acted || !dialog.isVisible() || !dialog.NameEdit()->hasFocus())
            return;
        acted = true;
        act(&dialog);
    });
    poll.start();
    return dialog.GetResult(name, mode);
}

void TestMacroEditor::dialogNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("modeButton");
    QTest::addColumn<int>("refusal"); // text id shown, 0 none
    QTest::addColumn<int>("mode");
    QTest::newRow("ten characters, mode untouched") << "abcdefghij" << "" << 0 << 1;
    QTest::newRow("ten Chinese characters") << QString::fromUtf8("宏宏宏宏宏宏宏宏宏宏") << "But_Othr" << 0 << 2;
    QTest::newRow("while held") << "hold" << "ButRePress" << 0 << 4;
    QTest::newRow("eleven characters") << "abcdefghijk" << "" << 108 << 0;
    QTest::newRow("existing file") << "taken" << "" << 140 << 0;
    QTest::newRow("slash") << "a/b" << "" << 108 << 0;
    QTest::newRow("backslash") << "a\\b" << "" << 108 << 0;
    QTest::newRow("dot dot") << ".." << "" << 108 << 0;
    QTest::newRow("dots inside") << "a..b" << "" << 108 << 0;
    QTest::newRow("leading dot: never listed") << ".x" << "" << 108 << 0;
    QTest::newRow("control character") << QString("a\tb") << "" << 108 << 0;
    QTest::newRow("NUL") << QString::fromLatin1("a\0b", 3) << "" << 108 << 0;
}

void TestMacroEditor::dialogNames()
{
    QFETCH(QString, typed);
    QFETCH(QString, modeButton);
    QFETCH(int, refusal);
    QFETCH(int, mode);
    QVERIFY(m_dir->writeFile("Products/QK75/moidefConfig/taken.bin", "{}"));
    MessageAnswerer answer;
    bool hookedWhileUp = false;
    uchar blockWhileUp = 1;
    QString name;
    int gotMode = 0;
    const bool ok = RunDialog([&](QGenerateFile *d) {
        hookedWhileUp = QKeyHook::Instance()->IsHooked();
        blockWhileUp = QKeyHook::Instance()->KeyBlock();
        if (!modeButton.isEmpty())
            d->findChild<QPushButton *>(modeButton)->click();
        d->NameEdit()->setText(typed);
        QTest::keyClick(d->NameEdit(), Qt::Key_Return);
        if (d->isVisible()) // refused: the dialog stays with the text until Esc
            m_fake->Key(true, 27, 10);
    }, &name, &gotMode);
    QVERIFY(hookedWhileUp);
    QCOMPARE(blockWhileUp, uchar(0));
    QVERIFY(!QKeyHook::Instance()->IsHooked());
    QCOMPARE(QKeyHook::Instance()->KeyBlock(), uchar(1));
    QCOMPARE(ok, refusal == 0);
    if (refusal) {
        QCOMPARE(answer.count(), 1);
        QVERIFY(answer.shown().contains(GetLangText(uint(refusal))));
        QVERIFY(name.isEmpty());
    } else {
        QCOMPARE(answer.count(), 0);
        QCOMPARE(name, typed);
        QCOMPARE(gotMode, mode);
    }
    QCOMPARE(QDir(m_dir->filePath("Products/QK75/moidefConfig")).entryList(QDir::Files), QStringList{"taken.bin"});
}

void TestMacroEditor::dialogEndsWithoutName_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("Esc pressed through the capture") << 0;
    QTest::newRow("Esc pressed and released through the capture") << 1;
    QTest::newRow("Qt's own Escape") << 2;
    QTest::newRow("window closed") << 3;
    QTest::newRow("Enter on an empty field") << 4;
}

void TestMacroEditor::dialogEndsWithoutName()
{
    QFETCH(int, way);
    MessageAnswerer answer;
    QString name;
    int mode = 0;
    const bool ok = RunDialog([&](QGenerateFile *d) {
        if (way != 4)
            d->NameEdit()->setText("typed");
        switch (way) {
        case 0: m_fake->Key(true, 27, 5); break;
        case 1: m_fake->Key(true, 27, 5); m_fake->Key(false, 27, 9); break;
        case 2: QTest::keyClick(d, Qt::Key_Escape); break;
        case 3: d->close(); break;
        default: QTest::keyClick(d->NameEdit(), Qt::Key_Return); break;
        }
    }, &name, &mode);
    QVERIFY(!ok);
    QVERIFY(name.isEmpty());
    QCOMPARE(mode, 1);
    QCOMPARE(answer.count(), 0);
}

void TestMacroEditor::dialogLeavesRecordingHook()
{
    QVERIFY(m_page->EventList()->StartHooks());
    QString name;
    RunDialog([&](QGenerateFile *) { m_fake->Key(true, 27, 5); }, &name, nullptr);
    QVERIFY(QKeyHook::Instance()->IsHooked());
    QVERIFY(m_fake->KeysOn());
    m_page->EventList()->StopHooks();
    QVERIFY(!QKeyHook::Instance()->IsHooked());
}

int TestMacroEditor::RowsOutOfView() const
{
    const QWidget *view = m_page->findChild<QScrollArea *>(QStringLiteral("scrollArea"))->viewport();
    int out = 0;
    for (const QWidget *row : m_page->EventList()->Rows()) {
        const QRect r(row->mapTo(view, QPoint()), row->size());
        out += r.left() < 0 || r.right() >= view->width();
    }
    return out;
}

// The first opening of the editor lays a macro out at the visible width, and rows recorded
// after the visible area narrowed (a longer text beside it) still wrap inside it.
void TestMacroEditor::everyEventInView()
{
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    const QByteArray records = QByteArray::fromHex("00003204" "80003204" "00003205" "80003205");
    QVERIFY(QJsonConfing().WriteMacroFile("short", QJsonConfing::ImageToHex(QJsonConfing::MacroImage("short", records)), 1, 1));
    m_main->on_TabChangeEditkeysDefinition("short", true);
    const QVector<QEditMacroItemBase *> &rows = m_page->EventList()->Rows();
    QTRY_COMPARE(rows.at(3)->y(), rows.at(0)->y()); // one line, not one row per line
    QWidget *view = m_page->findChild<QScrollArea *>(QStringLiteral("scrollArea"))->viewport();
    // The press and release arrows, a selected one and the delays' units read on the canvas.
    // The delays button's circle shows that it is on: the middle of it reads against its off state.
    QRadioButton *delays = m_page->findChild<QRadioButton *>("ButEditTime");
    QStyleOptionButton option;
    option.initFrom(delays);
    const QPoint middle = delays->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, delays).center();
    const QRgb off = delays->grab().toImage().pixel(middle);
    delays->click();
    QVERIFY(Luminance(off) / Luminance(delays->grab().toImage().pixel(middle)) >= 3);
    m_page->EventList()->PluginPressEvent(rows.at(1));
    const QImage shot = view->grab().toImage();
    for (const QEditMacroItemBase *row : rows) {
        const QRect r(row->mapTo(view, QPoint()), row->size()), mark = r.adjusted(0, r.height() - (row->ClassTyp() == 3 ? 22 : 11), 0, 0);
        double best = 1;
        for (int y = mark.top(); y <= mark.bottom(); ++y)
            for (int x = mark.left(); x <= mark.right(); ++x)
                best = qMax(best, Luminance(shot.pixel(x, y)) / Luminance(shot.pixel(mark.bottomLeft())));
        QVERIFY(best >= 4.5);
    }
    const int wide = view->width();
    m_page->findChild<QLabel *>(QStringLiteral("label"))->setText(QString(40, QLatin1Char('W')));
    QTRY_VERIFY(view->width() < wide - 100);
    RecordButton()->click();
    for (uint t = 0; t < 60; ++t)
        m_fake->Key(t % 2 == 0, t % 4 < 2 ? 162 : 65, 1000 + 10 * t); // Ctrl and A
    QCOMPARE(rows.size(), 64);
    QCOMPARE(RowsOutOfView(), 0);
    // the newest row is in sight
    QVERIFY(view->rect().contains(QRect(rows.last()->mapTo(view, QPoint()), rows.last()->size())));
    RecordButton()->click();
    m_main->hide();
}

// A click on the record button ends the recording even when the pointer has not moved since the
// click that started it and the button has lost its hover on the way.
void TestMacroEditor::recordButtonStopsWhatever()
{
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    m_main->on_TabChangeEditkeysDefinition("stop", false);
    QCheckBox *button = RecordButton();
    const QRect place = button->geometry();
    QTest::mouseMove(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(m_page->EventList()->IsRecording());
    QTest::qWait(50);
    QCOMPARE(button->geometry(), place); // turned into Stop where it was
    QEvent leave(QEvent::Leave); // as the keyboard grab of the recording can send it
    QCoreApplication::sendEvent(button, &leave);
    const QPoint at = button->mapToGlobal(button->rect().center());
    m_fake->Button(513, 100, 0, at);
    QTest::mouseClick(button, Qt::LeftButton);
    m_fake->Button(514, 180, 0, at);
    QVERIFY(!m_page->EventList()->IsRecording());
    QVERIFY(!m_page->IsRecordButtonChecked());
    QVERIFY(m_page->EventList()->Rows().isEmpty());
    QCursor::setPos(0, 0); // off the button for the tests after
    m_main->hide();
}

// Records A down, A up, right button down and up with the standard delay of 50 ms.
void TestMacroEditor::Record()
{
    m_page->findChild<QCheckBox *>("ButTool")->click();
    QVERIFY(m_page->IsRecordButtonChecked());
    QVERIFY(m_fake->KeysOn() && m_fake->PointerOn());
    m_fake->Key(true, 65, 1000);
    m_fake->Key(false, 65, 1120);
    m_fake->Button(516, 1300);
    m_fake->Button(517, 1400);
    m_page->findChild<QCheckBox *>("ButTool")->click();
    QVERIFY(!QKeyHook::Instance()->IsHooked());
    QCOMPARE(m_page->EventList()->Rows().size(), 4);
}

void TestMacroEditor::leaveMatrix()
{
    QSignalSpy changed(m_page, &QEditPage::MacroFileChangge);
    QSignalSpy quit(m_page, &QEditPage::quitPage);

    // A new macro left unchanged writes nothing, whatever its mode.
    for (int mode : {2, 4, 1}) {
        m_main->on_TabChangeEditkeysDefinition("fresh", false);
        m_main->on_SetEditkeysDefinitionRunWay(mode);
        QVERIFY(!m_page->IsChanged());
        Button("ExitButton")->click();
        QVERIFY(!QFile::exists(MacroPath("fresh")));
    }
    QCOMPARE(quit.count(), 3);
    QCOMPARE(m_main->TabWidget()->currentIndex(), 2);

    // A new macro with rows: the file, the saved tip, and no word to the device pages.
    m_main->on_TabChangeEditkeysDefinition("fresh", false);
    m_main->on_SetEditkeysDefinitionRunWay(4);
    Record();
    Button("ButSeven")->click();
    QFile f(MacroPath("fresh"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    f.close();
    text.replace(QRegularExpression("\"Time\": \"[^\"]*\""), "\"Time\": \"T\"");
    QCOMPARE(text, QStringLiteral("{\n"
                                  "    \"fresh\": {\n"
                                  "        \"RunOne\": 1,\n"
                                  "        \"RunWay\": 4,\n"
                                  "        \"Time\": \"T\",\n"
                                  "        \"buffsize\": 22,\n"
                                  "        \"mdfdata\": \"0x050x660x720x650x730x680x000x000x320x040x800x000x320x040x200x000x320x020xa00x000x320x02\"\n"
                                  "    }\n"
                                  "}\n"));
    QCOMPARE(QLR_PopWidget::Current()->Text(), QStringLiteral("fresh.bin ") + GetLangText(296));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(m_page->MacroName(), QStringLiteral("Object"));

    // The same macro opened, its mode changed and left: the device pages hear of it.
    m_main->on_TabChangeEditkeysDefinition("fresh", true);
    QCOMPARE(m_page->EventList()->Rows().size(), 4);
    QVERIFY(!m_page->IsChanged());
    m_page->findChild<QRadioButton *>("RunKeyDown")->click();
    Button("ExitButton")->click();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("fresh"));
    int way = 0, one = 0;
    QCOMPARE(QJsonConfing().ReadMacroData("fresh", &way, &one).size(), 22);
    QCOMPARE(way, 2);

    // A count is saved however else the editor is left: by the title bar, or by the program's
    // end, which resets the page it shows and asks the device pages nothing.
    for (int count : {3, 4}) {
        m_main->on_TabChangeEditkeysDefinition("fresh", true);
        m_page->findChild<QLineEdit *>("RunModelNumbel")->setText(QString::number(count));
        count == 3 ? m_main->on_TabChangeGlobalSet() : m_page->ResetPage();
        QCOMPARE(changed.count(), 1); // the device pages are asked after the page switch, not in it
        QJsonConfing().ReadMacroData("fresh", &way, &one);
        QCOMPARE(one, count);
    }
    QTRY_COMPARE(changed.count(), 2);
    const QByteArray copy = QByteArray::fromHex("100032e0" "00003206" "80003206" "900032e0");
    QVERIFY(QJsonConfing().WriteMacroFile("copy", QJsonConfing::ImageToHex(QJsonConfing::MacroImage("copy", copy)), 1, 1));
    m_main->on_TabChangeEditkeysDefinition("copy", true);
    for (int row : {3, 2}) // Ctrl+C's releases taken out: Save lets go of both, newest first; saved again, the same
        m_page->EventList()->on_MacroRight(m_page->EventList()->Rows().at(row));
    Button("ButSeven")->click();
    const QVector<uchar> once = QJsonConfing().ReadMacroData("copy", nullptr, nullptr);
    QCOMPARE(QJsonConfing::MacroRecords(once), copy);
    m_main->on_TabChangeEditkeysDefinition("copy", true);
    m_page->findChild<QRadioButton *>("RunKeyDown")->click();
    Button("ButSeven")->click();
    QCOMPARE(QJsonConfing().ReadMacroData("copy", &way, nullptr), once);
    QCOMPARE(way, 2);

    // A full list holding Shift down: Save asks before the newest two rows give way to its
    // release; Cancel keeps the page, every row and the file. Where nobody can be asked (the
    // title bar, the device gone in the question) every row is stored, the release past the limit.
    const QByteArray full = QByteArray::fromHex("100032e1") + QByteArray::fromHex("0000320480003204").repeated(75);
    const QByteArray shiftUp = QByteArray::fromHex("900032e1");
    for (int step = 0; step < 4; ++step) {
        QVERIFY(QJsonConfing().WriteMacroFile("full", QJsonConfing::ImageToHex(QJsonConfing::MacroImage("full", full)), 1, 1));
        const QByteArray before = m_dir->readFile("Products/QK75/moidefConfig/full.bin");
        m_main->on_TabChangeEditkeysDefinition("full", true);
        m_page->findChild<QRadioButton *>("RunKeyDown")->click();
        MessageAnswerer answer(step != 0, [step] { if (step == 3) Q_EMIT HID_API::instance()->ClearKeyboardDataBuff(); });
        step == 2 ? m_main->on_TabChangeGlobalSet() : Button("ButSeven")->click();
        QCOMPARE(answer.shown(), step == 2 ? QString() : GetLangText(1250).arg(2));
        const QByteArray stored = QJsonConfing::MacroRecords(QJsonConfing().ReadMacroData("full", nullptr, nullptr));
        QCOMPARE(stored, step == 1 ? full.left(4 * 149) + shiftUp : step == 0 ? full : full + shiftUp);
        QCOMPARE(m_dir->readFile("Products/QK75/moidefConfig/full.bin") == before, step == 0);
        QCOMPARE(m_page->EventList()->Rows().size(), step == 0 ? 151 : step == 3 ? 152 : 0);
        QCOMPARE(m_main->TabWidget()->currentIndex(), step == 1 || step == 2 ? 3 : 4); // back to the settings page
        m_page->ResetPage();
    }
    m_main->OpenKeyboardPage(QStringLiteral("QK75")); // the device that went took the keyboard page's keys
}

void TestMacroEditor::openedAndLeftUnedited_data()
{
    QTest::addColumn<int>("events");
    QTest::addColumn<int>("way");
    QTest::addColumn<QByteArray>("pair"); // a press and its release
    const char *ways[] = {"exit button", "title bar", "navigation", "program's end", "device asleep"};
    for (int events : {2, 160, 300})
        for (int way = 0; way < 5; ++way)
            QTest::addRow("%d events, %s", events, ways[way]) << events << way << QByteArray("0000320480003204");
    QTest::addRow("300 clicks, exit button") << 300 << 0 << QByteArray("20003201a0003201");
}

// Opening shows the stored count and every event the list holds, and writes nothing; a macro
// longer than the list is said so and is cut only by an edit.
void TestMacroEditor::openedAndLeftUnedited()
{
    QFETCH(int, events);
    QFETCH(int, way);
    QFETCH(QByteArray, pair);
    const QByteArray records = QByteArray::fromHex(pair).repeated(events / 2);
    const int count = way + (events > 151 ? 10 : 3); // another than the field shows
    QVERIFY(QJsonConfing().WriteMacroFile("cnt", QJsonConfing::ImageToHex(QJsonConfing::MacroImage("cnt", records)), 1, count));
    const QByteArray before = m_dir->readFile("Products/QK75/moidefConfig/cnt.bin");
    MessageAnswerer answer;
    m_main->on_TabChangeEditkeysDefinition("cnt", true);
    // the list cut where an edit saves all it shows: 150 rows, the 151st a press
    QCOMPARE(answer.count(), events > 151 ? 1 : 0);
    QVERIFY(answer.shown().contains(events > 151 ? GetLangText(1090).arg(events).arg(150) : QString()));
    QCOMPARE(m_page->EventList()->Rows().size(), qMin(events, 150));
    QCOMPARE(m_page->findChild<QLineEdit *>("RunModelNumbel")->text(), QString::number(count));
    QVERIFY(!m_page->IsChanged());
    switch (way) {
    case 0: Button("ExitButton")->click(); break;
    case 1: m_main->on_TabChangeGlobalSet(); break;
    case 2: m_main->on_pushIndex(0); break;
    case 3: m_page->SaveBeforeEnd(); m_page->ResetPage(); break;
    default: Q_EMIT HID_API::instance()->CLosingUsb(); break;
    }
    QTest::qWait(0);
    QCOMPARE(m_dir->readFile("Products/QK75/moidefConfig/cnt.bin"), before);
    if (way != 0)
        return;
    // An edit saves what the list holds; an empty count is saved as 1.
    m_main->on_TabChangeEditkeysDefinition("cnt", true);
    m_page->findChild<QLineEdit *>("RunModelNumbel")->setText("");
    Button("ButSeven")->click();
    int one = 0;
    // what the list shows
    QCOMPARE(QJsonConfing().ReadMacroData("cnt", nullptr, &one).size(), 1 + 3 + 4 * qMin(events, 150));
    QCOMPARE(one, 1);
    QCOMPARE(m_page->findChild<QLineEdit *>("RunModelNumbel")->text(), QStringLiteral("1"));
}

void TestMacroEditor::resetLeavesNameOnly()
{
    QVERIFY(QJsonConfing().WriteMacroFile("rst", QJsonConfing::ImageToHex(QJsonConfing::MacroImage("rst", QByteArray::fromHex("0000320480003204"))), 2, 1));
    m_main->on_TabChangeEditkeysDefinition("rst", true);
    {
        // Refused while delays are being edited.
        MessageAnswerer answer(true);
        m_page->findChild<QRadioButton *>("ButEditTime")->click();
        Button("ButSeSet")->click();
        QCOMPARE(answer.count(), 1);
        QVERIFY(answer.shown().contains(GetLangText(118)));
        m_page->findChild<QRadioButton *>("ButEditTime")->click();
        QCOMPARE(m_page->EventList()->Rows().size(), 2);
    }
    {
        MessageAnswerer cancel(false);
        Button("ButSeSet")->click();
        QCOMPARE(cancel.count(), 1);
        QCOMPARE(m_page->EventList()->Rows().size(), 2);
    }
    QVERIFY(QJsonConfing().WriteMacroFile("Macro1", QJsonConfing::ImageToHex(QJsonConfing::MacroImage("Macro1", QByteArray::fromHex("0000320480003204"))), 2, 1));
    const QByteArray used = m_dir->readFile("Products/QK75/moidefConfig/Macro1.bin");
    m_main->on_TabChangeEditkeysDefinition("Macro1", true);
    for (bool answer : {false, true}) { // a macro keys play: the question names their configurations, Cancel keeps it;
        MessageAnswerer asked(answer);  // Yes offers to send the keys again, as a Save does
        Button("ButSeSet")->click();
        QCOMPARE(asked.shown(), GetLangText(1193).arg("Macro1", "Base") + (answer ? GetLangText(117) : QString()));
        QCOMPARE(m_dir->readFile("Products/QK75/moidefConfig/Macro1.bin") == used, !answer);
    }
    QCOMPARE(QJsonConfing().ReadMacroData("Macro1", nullptr, nullptr).size(), 7);
    m_main->on_TabChangeEditkeysDefinition("rst", true);
    MessageAnswerer yes(true);
    Button("ButSeSet")->click();
    QCOMPARE(yes.shown(), GetLangText(334)); // a macro nobody plays is asked as before
    QVERIFY(!Button("ButSeven")->isEnabled());
    int way = 0, one = 0;
    const QVector<uchar> image = QJsonConfing().ReadMacroData("rst", &way, &one);
    QCOMPARE(image, (QVector<uchar>{3, 'r', 's', 't'}));
    QCOMPARE(way, 2);

    // A reset the disk refuses is said, and the editor keeps the events the file still holds.
    QVERIFY(QJsonConfing().WriteMacroFile("rst", QJsonConfing::ImageToHex(QJsonConfing::MacroImage("rst", QByteArray::fromHex("0000320480003204"))), 2, 1));
    m_main->on_TabChangeEditkeysDefinition("rst", true);
    CheckedSave::SetFaultForTest([](const QString &path) { return path.endsWith(".bin") ? ENOSPC : 0; });
    Button("ButSeSet")->click();
    CheckedSave::SetFaultForTest(nullptr);
    QVERIFY(yes.shown().contains(CheckedSave::FailureText(CheckedSave::Macro, ENOSPC)));
    QCOMPARE(m_page->EventList()->Rows().size(), 2);
    QCOMPARE(QJsonConfing().ReadMacroData("rst", &way, &one).size(), 12);
}

void TestMacroEditor::writesRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("cause");
    QTest::newRow("name no file can carry") << "a:b" << EINVAL;
    QTest::newRow("folder cannot be written") << "blocked" << ENOTDIR;
    QTest::newRow("disk full") << "full" << ENOSPC;
}

// Save and the exit button refused keep the editor with its edit and say why (the exit button
// asks whether to leave without it); a Save once the cause is gone stores the edit.
void TestMacroEditor::writesRefused()
{
    QFETCH(QString, name);
    QFETCH(int, cause);
    CheckedSave::SetLastError(EIO); // an older failure is not named as the cause
    CheckedSave::SetFaultForTest([cause](const QString &path) { return cause == ENOSPC && path.endsWith(".bin") ? ENOSPC : 0; });
    if (cause == ENOTDIR) {
        QVERIFY(QDir(m_dir->filePath("Products/QK75/moidefConfig")).removeRecursively());
        QVERIFY(m_dir->writeFile("Products/QK75/moidefConfig", "not a folder"));
    }
    QSignalSpy changed(m_page, &QEditPage::MacroFileChangge);
    m_main->on_TabChangeEditkeysDefinition(name, false);
    Record();
    {
        MessageAnswerer no(false);
        Button("ButSeven")->click();
        Button("ExitButton")->click();
        QCOMPARE(no.count(), 2);
        QCOMPARE(no.shown().count(CheckedSave::FailureText(CheckedSave::Macro, cause)), 2);
    }
    CheckedSave::SetFaultForTest(nullptr);
    QCOMPARE(m_main->TabWidget()->currentIndex(), 4);
    QVERIFY(m_page->IsChanged() && Button("ButSeven")->isEnabled());
    QCOMPARE(m_page->EventList()->Rows().size(), 4);
    if (cause == ENOTDIR) {
        QCOMPARE(m_dir->readFile("Products/QK75/moidefConfig"), QByteArray("not a folder"));
        QVERIFY(QFile::remove(m_dir->filePath("Products/QK75/moidefConfig")) && QDir().mkpath(m_dir->filePath("Products/QK75/moidefConfig")));
    }
    MessageAnswerer yes(true);
    Button(cause == EINVAL ? "ExitButton" : "ButSeven")->click();
    QCOMPARE(yes.count(), cause == EINVAL ? 1 : 0);
    QCOMPARE(QDir(m_dir->filePath("Products/QK75/moidefConfig")).entryList(QDir::Files), cause == EINVAL ? QStringList() : QStringList(name + ".bin"));
    QCOMPARE(QJsonConfing().ReadMacroData(name, nullptr, nullptr).size(), cause == EINVAL ? 0 : 1 + name.size() + 4 * 4);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(m_main->TabWidget()->currentIndex(), 2);
}

void TestMacroEditor::otherMacroOrMissingFile()
{
    // A file renamed outside the program: its image names another macro.
    QVERIFY(QJsonConfing().WriteMacroFile("old", QJsonConfing::ImageToHex(QJsonConfing::MacroImage("old", QByteArray::fromHex("0000320480003204"))), 4, 1));
    QVERIFY(QFile::copy(MacroPath("old"), MacroPath("new")));
    m_main->on_TabChangeEditkeysDefinition("new", false);
    m_main->on_SetEditkeysDefinitionRunWay(2);
    Button("ExitButton")->click();
    const QByteArray before = m_dir->readFile("Products/QK75/moidefConfig/new.bin");
    for (const char *name : {"new", "gone"}) {
        m_main->on_TabChangeEditkeysDefinition(name, true);
        QVERIFY(m_page->EventList()->Rows().isEmpty());
        QCOMPARE(m_page->RunMode(), 2);
        QVERIFY(!m_page->IsChanged());
        Button("ExitButton")->click();
    }
    QCOMPARE(m_dir->readFile("Products/QK75/moidefConfig/new.bin"), before);
    QVERIFY(!QFile::exists(MacroPath("gone")));
}

void TestMacroEditor::leftOtherwise_data()
{
    QTest::addColumn<int>("endSignal"); // 0: the device goes; else what a logout or shutdown sends
    QTest::newRow("device gone") << 0;
    for (const int s : {SIGTERM, SIGHUP, SIGINT}) // SIGINT with a disk that refuses
        QTest::addRow("signal %d", s) << s;
}

// The device gone, or the program ended from outside during a recording as the tray's exit ends
// it, asking nobody: the rows are stored (Shift let go), a refusal is left to the log, a repeated
// signal changes nothing.
void TestMacroEditor::leftOtherwise()
{
    QFETCH(int, endSignal);
    const bool refused = endSignal == SIGINT;
    m_main->on_TabChangeEditkeysDefinition("away", false);
    RecordButton()->click();
    m_fake->Key(true, 160, 5); // Shift, still held when the device goes
    m_fake->Key(true, 65, 10);
    m_fake->Key(false, 65, 20);
    QVERIFY(m_page->IsChanged());
    QVERIFY(QKeyHook::Instance()->IsHooked());
    if (endSignal) {
        CheckedSave::SetFaultForTest([refused](const QString &path) { return refused && path.endsWith(".bin") ? ENOSPC : 0; });
        MessageAnswerer asked(true);
        QTimer::singleShot(0, [endSignal] { raise(endSignal), raise(endSignal); });
        QObject within; // the safety net ends with the test
        QTimer::singleShot(8000, &within, [] { QCoreApplication::exit(7); });
        QCOMPARE(QCoreApplication::exec(), 0);
        CheckedSave::SetFaultForTest(nullptr);
        NestedWait::ClearEndRequest();
        QCOMPARE(asked.count(), 0);
        QVERIFY(!m_main->isVisible());
    } else {
        Q_EMIT HID_API::instance()->ClearKeyboardDataBuff(); // its page left first
        Q_EMIT HID_API::instance()->CLosingUsb();
        QVERIFY(!QMouseHook::Instance()->IsHooked());
        QVERIFY(!m_page->IsRecordButtonChecked());
        QVERIFY(!m_page->IsChanged());
        QCOMPARE(m_page->MacroName(), QStringLiteral("Object"));
        QVERIFY(m_page->EventList()->Rows().isEmpty());
        // said on the device list
        QCOMPARE(QLR_PopWidget::Current()->Text(), GetLangText(1091).arg("away"));
    }
    QVERIFY(!QKeyHook::Instance()->IsHooked());
    // saved as the program's end saves it
    QCOMPARE(QJsonConfing::MacroRecords(QJsonConfing().ReadMacroData("away", nullptr, nullptr)).toHex(),
             refused ? QByteArray() : QByteArray("100032e10000320480003204900032e1"));
}

// The window system's close with a save the disk refuses: the message is up while the window is
// still shown, and the window goes once it was answered.
void TestMacroEditor::endSaysRefusalOnTheWindow()
{
    m_main->OpenKeyboardPage(QStringLiteral("QK75")); // left by the unplug before
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    m_main->on_TabChangeEditkeysDefinition("end", false);
    m_page->findChild<QRadioButton *>("RunKeyDown")->click();
    CheckedSave::SetFaultForTest([](const QString &path) { return path.endsWith(".bin") ? ENOSPC : 0; });
    // from the tray, the window hidden: it comes back to say the refusal before the end
    m_main->hide();
    bool onTheWindow = false;
    {
        MessageAnswerer tray(true, [&] { onTheWindow = m_main->isVisible(); });
        m_main->SaveEditorBeforeEnd(); // what the tray's exit asks first
        QCOMPARE(tray.count(), 1);
    }
    QVERIFY(onTheWindow);
    m_page->findChild<QRadioButton *>("RunNumBut")->click();
    onTheWindow = false;
    MessageAnswerer answer(true, [&] { onTheWindow = m_main->isVisible() && !m_main->isMinimized(); });
    m_main->close();
    CheckedSave::SetFaultForTest(nullptr);
    QCOMPARE(answer.count(), 1);
    QVERIFY(answer.shown().contains(CheckedSave::FailureText(CheckedSave::Macro, ENOSPC) + ' ' + GetLangText(1160)));
    QVERIFY(onTheWindow);
    QVERIFY(!QFile::exists(MacroPath("end")));
    QTRY_VERIFY(!m_main->isVisible());
}

void TestMacroEditor::recordingAtTheLimit_data()
{
    QTest::addColumn<LimitRun>("run");
    const QVector<int> zxc{90, 88, 67};
    QTest::newRow("Stop: the release is the 151st row") << LimitRun{149, {65}, 0, 151, 149, "", ""};
    QTest::newRow("Stop on a full list") << LimitRun{148, {160, 65, -65}, 0, 150, 148, GetLangText(1310).arg(2), "recording stopped at 151 rows; the newest 2 recorded rows gave way"};
    QTest::newRow("limit, keys held") << LimitRun{148, zxc + QVector<int>{68}, 1, 150, 148, GetLangText(1310).arg(2), "list full at 151 rows; the newest 2 recorded rows gave way"};
    QTest::newRow("limit, none held") << LimitRun{149, {65, -65, 66}, 1, 151, 149, GetLangText(147), "list full at 151 rows   "}; // nothing gave way
    QTest::newRow("Save at the limit, Cancel") << LimitRun{148, zxc, 2, 151, 148, GetLangText(1250).arg(2), ""};
    QTest::newRow("title bar at the limit: every row") << LimitRun{148, zxc, 3, 0, 154, "", ""};
}

// A recording that reaches the list's limit, ended every way: what gives way is said with its count.
void TestMacroEditor::recordingAtTheLimit()
{
    QFETCH(LimitRun, run);
    const QByteArray ups = QByteArray::fromHex("80000a04").repeated(run.loaded); // stored rows load whole
    QVERIFY(QJsonConfing().WriteMacroFile("lim", QJsonConfing::ImageToHex(QJsonConfing::MacroImage("lim", ups)), 1, 1));
    m_main->on_TabChangeEditkeysDefinition("lim", true);
    RecordButton()->click();
    MessageAnswerer answer(run.end != 2);
    for (int i = 0; i < run.keys.size(); ++i)
        m_fake->Key(run.keys.at(i) > 0, uint(qAbs(run.keys.at(i))), uint(100 * i));
    run.end == 0 ? RecordButton()->click() : run.end == 2 ? Button("ButSeven")->click() : run.end == 3 ? m_main->on_TabChangeGlobalSet() : void();
    QCOMPARE(answer.shown(), run.said);
    QVERIFY(!m_page->EventList()->IsRecording() && !m_page->IsRecordButtonChecked());
    QCOMPARE(m_page->EventList()->Rows().size(), run.rows);
    QCOMPARE(QJsonConfing::MacroRecords(QJsonConfing().ReadMacroData("lim", nullptr, nullptr)).size(), 4 * run.stored);
    QVERIFY(m_dir->readFile("Log.txt").contains(run.logged.toUtf8()));
}

QTEST_MAIN(TestMacroEditor)
#include "tst_macro_editor.moc"
