/*
 * Builds and runs the keyboard settings page. Four picture buttons on the left switch between the
 * on-screen keyboard with its configuration lists, the lighting page, the function settings and
 * the firmware and restore rows, while a top bar shows titles, the lighting sub-page choices and
 * the layer box. BuildPage fills everything for one product folder from its XML and ini files, and
 * Leave empties it again. Leave raises m_fill, so callbacks that ran nested event loops can tell
 * through Stale that the page they began on is gone. Saves, resets and configuration choices reach
 * the device manager through signals, and its answers come back through on_KeysWritten and the
 * choice slots.
 */
#include "keyboard/QLStyleKeybordTabWidget.h"
#include "app/CheckedSave.h"
#include "app/AppDirPath.h"
#include "app/DelayMs.h"
#include "app/IniOpeners.h"
#include "app/LogWriter.h"
#include "app/MainWidget.h"
#include "app/NestedWait.h"
#include "app/QXM_Process.h"
#include "device/DeviceRecord.h"
#include "device/HID_API.h"
#include "device/QHid_Threads_Manage.h"
#include "device/QHid_Work_Interface.h"
#include "device/QKeyBoradMApMange.h"
#include "keyboard/ConfigItemList.h"
#include "keyboard/KeyConfigChoice.h"
#include "keyboard/QKeyBoradConfigSet.h"
#include "keyboard/QConfigList.h"
#include "keyboard/QLeftMuenTabWidget.h"
#include "keyboard/QMultifunKeyBoard.h"
#include "keyboard/Zr_KeyBord_Key_Info_toXml.h"
#include "lighting/AudioMonitor.h"
#include "lighting/QBaseEffctThread.h"
#include "lighting/QLightConfigWIdget.h"
#include "widgets/AppFont.h"
#include "widgets/QLStylRadioButton.h"
#include "widgets/QLayerNavigationBar.h"
#include "widgets/QQuorixLabel.h"
#include "widgets/RectSwitchButton.h"

#include <algorithm>
#include <QButtonGroup>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>
#include <utility>

// Set in InitWidgets and cleared by the destructor only while it still names this page, so
// instance() is null before construction and after destruction.
QLStyleKeybordTabWidget *QLStyleKeybordTabWidget::s_instance = nullptr;

namespace {
const QColor kGreyBar(178, 179, 180, 255);
const int kTabLabelPixels = 13; // the tab labels' resting font size

const char kPictures[] = ":/new/prefix1/Imges/QLStyleKeybordTabWidget/";

// The object name matters beyond lookup: the left buttons' picture paths are built from it, so
// ButBora looks for ButBora_nr.png, ButBora_hv.png and ButBora_ck.png.
template <class T> T *Make(QWidget *parent, const char *name)
{
    T *w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QRadioButton *Radio(QWidget *parent, const char *name, const QString &text = QString())
{
    auto *b = Make<QRadioButton>(parent, name);
    b->setText(text);
    return b;
}

// Builds one settings row of caption, optional info label, stretch and right-hand button, and
// hands the made widgets back through the reference parameters. A null info pointer gives a row
// with no info label, as the restore row does.
QWidget *Row(QWidget *parent, const char *name, QQuorixLabel *&caption, const char *captionName,
             const QString &captionText, QLabel **info, const char *infoName, QPushButton *&button,
             const char *buttonName, const QString &buttonText)
{
    auto *row = Make<QWidget>(parent, name);
    row->setMinimumHeight(80);
    auto *layout = new QHBoxLayout(row);
    caption = Make<QQuorixLabel>(row, captionName);
    caption->setText(captionText);
    caption->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 200);"));
    caption->setMinimumWidth(180);
    caption->setFixedHeight(40);
    layout->addWidget(caption);
    if (info) {
        *info = Make<QLabel>(row, infoName);
        (*info)->setStyleSheet(QStringLiteral("color: rgb(130, 131, 130);"));
        layout->addWidget(*info);
    }
    layout->addStretch(1);
    button = Make<QPushButton>(row, buttonName);
    button->setText(buttonText);
    button->setMinimumSize(120, 30);
    layout->addWidget(button);
    return row;
}

// The version rows show what the keyboard and its receiver report; their state lines stay hidden
// (no update is offered here) except where the state stands for the version: a keyboard reached
// through its receiver tells its own only over the cable. No receiver known: no receiver row.
void ShowFirmwareRows(DeviceRecord *record, QLabel *fw, QLabel *fwState, QLabel *rx, QLabel *rxState, QWidget *rxRow)
{
    HID_API *api = HID_API::instance();
    // With no API or no record the rows keep whatever text they showed before.
    if (!api || !record)
        return;
    api->ShowDeviceVersion(record, fw, fwState);
    // The keyboard's state line is shown only for a wireless connection, awake or asleep.
    fwState->setVisible(record->connectionState == StateWirelessAwake || record->connectionState == StateWirelessAsleep);
    // A zero result from ShowMouseDeviceVersion hides the whole receiver row.
    rxRow->setVisible(api->ShowMouseDeviceVersion(record, rx, rxState) != 0);
}
} // namespace

QLStyleKeybordTabWidget::QLStyleKeybordTabWidget(QWidget *parent) : QWidget(parent)
{
    // The groups exist before setupUi, which adds its radio buttons to them at its end.
    LeftButtonGroup = new QButtonGroup(this);
    ConfigButtonGroup = new QButtonGroup(this);
    LightButtonGroup = new QButtonGroup(this);
    m_choice = new KeyConfigChoice(this);
    // InitWidgets works on the widgets setupUi made and sets s_instance, so the order of these two
    // calls is fixed.
    setupUi();
    InitWidgets();
    connect(m_choice, &KeyConfigChoice::SendLayer, this, &QLStyleKeybordTabWidget::on_ChoiceSends);
    connect(m_choice, &KeyConfigChoice::Finished, this, &QLStyleKeybordTabWidget::on_ChoiceFinished);

    connect(ButExit, &QPushButton::clicked, this, &QLStyleKeybordTabWidget::ButExit_on_clicked);
    // Leave emits KeybortCleartabs, so the keyboard frees its buttons whenever the page is
    // emptied.
    connect(this, &QLStyleKeybordTabWidget::KeybortCleartabs, KeyBoardWidget_Pro, &QMultifunKeyBoard::on_freeButton);
    connect(LevaCombox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &QLStyleKeybordTabWidget::on_LayerbarButtonChange);
    connect(this, &QLStyleKeybordTabWidget::_TabChangeLayerkeyWidget, KeyBoardWidget_Pro,
            &QMultifunKeyBoard::on_TabChangeLayerkeyWidget);
    // The display switch drives the lighting page's preview; TurnOffDisplaySwitch also emits this
    // signal directly to stop a preview still running.
    connect(ButDIpsAc, &RectSwitchButton::statusChanged, LightValueSet, &QLightConfigWIdget::on_SwtchDispStatic);
    connect(LightValueSet, &QLightConfigWIdget::AudioOutputFound, this, &QLStyleKeybordTabWidget::ShowSpeakerState);
    // The lighting group's ids 0 to 2 are the ids on_RestDispText switches on.
    connect(LightButtonGroup, &QButtonGroup::idClicked, this,
            &QLStyleKeybordTabWidget::on_RestDispText);
    // The left group's handler compares button pointers, not ids.
    connect(LeftButtonGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &QLStyleKeybordTabWidget::on_butlefit_on_buttonClicked);
    connect(this, &QLStyleKeybordTabWidget::PageChange, KeyBoardWidget_Pro, &QMultifunKeyBoard::on_PageChange);
    // The tab buttons' group is connected once for the page's life: BuildConfigButtons only
    // fills it, so reopening adds no connection.
    connect(ConfigButtonGroup, &QButtonGroup::idClicked, this,
            &QLStyleKeybordTabWidget::on_TabBarClicked);
    connect(ButResetConfing, &QPushButton::clicked, this, &QLStyleKeybordTabWidget::on_ButResetConfing_clicked);
    if (HID_API *api = HID_API::instance()) {
        if (QHid_Threads_Manage *manager = api->Manager()) {
            // m_deviceId is read when the signal fires, not when it is connected, so each save
            // goes to the keyboard BuildPage last recorded, or to 0 after Leave.
            connect(this, &QLStyleKeybordTabWidget::SetKeyboardKeys, manager, [this, manager](const QString &file, uchar layer) {
                manager->QueueKeyWrite(file, layer, false, m_deviceId);
            });
            connect(this, &QLStyleKeybordTabWidget::ResetKeyboradConfig, manager,
                    &QHid_Threads_Manage::on_ResetKeyboradConfig);
            connect(manager, &QHid_Threads_Manage::mThreadInputKeyBoradLightChange, this,
                    &QLStyleKeybordTabWidget::on_InputKeyBoradLightChange);
            connect(manager, &QHid_Threads_Manage::mThreadInputKeyBoradLuckWinChange, this,
                    &QLStyleKeybordTabWidget::on_InputKeyBoradLuckWinChange);
            connect(manager, &QHid_Threads_Manage::mChangeResetKeyvalueRetul, this,
                    &QLStyleKeybordTabWidget::on_KeysWritten);
            // A put-back's refusal is said by the choice's own message.
            connect(m_choice, &KeyConfigChoice::SendLayer, manager, [this, manager](const QString &file, uchar layer) {
                manager->QueueKeyWrite(file, layer, KeyConfigChoice::IsPutBack(file), m_deviceId);
            });
        }
    }
    if (MainWidget *main = MainWidget::instance())
        connect(main, &MainWidget::LangualChange, this, &QLStyleKeybordTabWidget::on_LanguageChange);
}

QLStyleKeybordTabWidget::~QLStyleKeybordTabWidget()
{
    // The pop-up has no parent, so it would outlive the page unless it is deleted here.
    HidePopup();
    if (s_instance == this)
        s_instance = nullptr;
}

QLStyleKeybordTabWidget *QLStyleKeybordTabWidget::instance()
{
    return s_instance;
}

void QLStyleKeybordTabWidget::setupUi()
{
    setObjectName(QStringLiteral("QLStyleKeybordTabWidget"));
    resize(1442, 790);
    auto *outer = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    TopLayerbarWidget = Make<QLayerNavigationBar>(this, "TopLayerbarWidget");
    TopLayerbarWidget->setMinimumWidth(50);
    TopLayerbarWidget->setFixedHeight(45);
    TopLabel = Make<QLabel>(this, "TopLabel");
    TopLabel->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255);"));
    TopLabel->setFixedHeight(45);
    LightModelWidget = Make<QWidget>(this, "LightModelWidget");
    LightModelWidget->setMinimumWidth(100);
    auto *lightRow = new QHBoxLayout(LightModelWidget);
    // These texts are set again by on_LanguageChange.
    ButBaseLight = Radio(LightModelWidget, "ButBaseLight", GetLangText(187));
    ButAudionLight = Radio(LightModelWidget, "ButAudionLight", GetLangText(167));
    ButTileLight = Radio(LightModelWidget, "ButTileLight", GetLangText(850));
    lightRow->addWidget(ButBaseLight);
    lightRow->addWidget(ButAudionLight);
    lightRow->addWidget(ButTileLight);
    // The page is black: the palette's dark text would leave the sub-page names unseen.
    for (QRadioButton *b : {ButBaseLight, ButAudionLight, ButTileLight}) {
        QPalette palette = b->palette();
        palette.setColor(QPalette::Active, QPalette::WindowText, Qt::white);
        palette.setColor(QPalette::Inactive, QPalette::WindowText, Qt::white);
        b->setPalette(palette);
    }
    label = Make<QLabel>(this, "label");
    LevaCombox = Make<QComboBox>(this, "LevaCombox");
    // Its names are filled again in each language: the box fits them every time, not only at
    // its first show.
    LevaCombox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ButExit = Make<QPushButton>(this, "ButExit");
    ButExit->setFixedSize(28, 25);
    ButExit->setStyleSheet(QStringLiteral("QPushButton{border:none;border-image:url(%1ButExit_nr.png);}"
                                          "QPushButton:hover,QPushButton:pressed{border-image:url(%1ButExit_hv.png);}")
                               .arg(QLatin1String(kPictures)));
    top->addWidget(TopLayerbarWidget);
    top->addWidget(TopLabel);
    top->addWidget(LightModelWidget);
    top->addStretch(1);
    top->addWidget(label);
    top->addWidget(LevaCombox);
    top->addWidget(ButExit);
    outer->addLayout(top);

    auto *body = new QHBoxLayout;
    LiftButtons = Make<QWidget>(this, "LiftButtons");
    auto *leftColumn = new QVBoxLayout(LiftButtons);
    ButBora = Radio(LiftButtons, "ButBora");
    ButLight = Radio(LiftButtons, "ButLight");
    ButKeyFour = Radio(LiftButtons, "ButKeyFour");
    ButSysSet = Radio(LiftButtons, "ButSysSet");
    // Picture only: normal, under the pointer, and checked for the area shown.
    for (QRadioButton *b : {ButBora, ButLight, ButKeyFour, ButSysSet}) {
        b->setMinimumSize(45, 45);
        b->setStyleSheet(QStringLiteral("QRadioButton::indicator{width:40px;height:40px;image:url(%1%2_nr.png);}"
                                        "QRadioButton::indicator:hover{image:url(%1%2_hv.png);}"
                                        "QRadioButton::indicator:checked{image:url(%1%2_ck.png);}")
                             .arg(QLatin1String(kPictures), b->objectName()));
        leftColumn->addWidget(b);
    }
    leftColumn->addStretch(1);
    body->addWidget(LiftButtons);

    MainTabWidget = Make<QTabWidget>(this, "MainTabWidget");
    // The pages are made without a parent; addTab gives them the tab widget as parent.
    tab = Make<QWidget>(nullptr, "tab");
    KeyBoardSet = Make<QWidget>(nullptr, "KeyBoardSet");
    FunctionSet = Make<QWidget>(nullptr, "FunctionSet");
    SysTimeSet = Make<QWidget>(nullptr, "SysTimeSet");
    // The tab bar is hidden in InitWidgets, so these titles never show; the left buttons choose
    // the tab by index.
    MainTabWidget->addTab(tab, QStringLiteral("键盘灯效"));
    MainTabWidget->addTab(KeyBoardSet, QStringLiteral("键盘设置"));
    MainTabWidget->addTab(FunctionSet, QStringLiteral("功能设置"));
    MainTabWidget->addTab(SysTimeSet, QStringLiteral("全局设置"));
    body->addWidget(MainTabWidget, 1);
    auto *functionLayout = new QVBoxLayout(FunctionSet);
    functionLayout->setContentsMargins(0, 0, 0, 0);
    KeyBoradConfigSet = Make<QKeyBoradConfigSet>(FunctionSet, "QKeyBoradConfigSet");
    functionLayout->addWidget(KeyBoradConfigSet);
    outer->addLayout(body, 1);

    // Tab 0: the lighting page or the configuration list beside the on-screen keyboard,
    // placed by the layout rule of the event filter.
    EffctAndKeyboardTab = Make<QStackedWidget>(tab, "EffctAndKeyboardTab");
    // The lighting page sits at index 0 of the stack and the key page at index 1, the indices that
    // BuildPage and the left-button handler pass to setCurrentIndex.
    LightValueSet = Make<QLightConfigWIdget>(nullptr, "LightValueSet");
    KeyValueSet = Make<QWidget>(nullptr, "KeyValueSet");
    EffctAndKeyboardTab->addWidget(LightValueSet);
    EffctAndKeyboardTab->addWidget(KeyValueSet);
    // Outside any layout the stack would take its pages' preferred size, wider than the
    // lighting page's own form, and push the on-screen keyboard off the page's right edge.
    EffctAndKeyboardTab->resize(LightValueSet->size());
    auto *keyValueLayout = new QVBoxLayout(KeyValueSet);
    LeftWidget = Make<QWidget>(KeyValueSet, "LeftWidget");
    LeftWidget->setMaximumWidth(300);
    keyValueLayout->addWidget(LeftWidget);
    auto *leftLayout = new QVBoxLayout(LeftWidget);
    TopButtonWidget = Make<QWidget>(LeftWidget, "TopButtonWidget");
    auto *topButtons = new QHBoxLayout(TopButtonWidget);
    // These three buttons are kept in no field and stay hidden with their row.
    for (const char *name : {"ButConfig", "ButResetRects", "ButLock_LeftWidget"})
        topButtons->addWidget(Make<QPushButton>(TopButtonWidget, name));
    leftLayout->addWidget(TopButtonWidget);
    // Outside the hidden button row, so that the configuration in use is always in sight; light
    // on the page's black.
    ConfigenameLabel = Make<QLabel>(LeftWidget, "ConfigenameLabel");
    ConfigenameLabel->setStyleSheet(QStringLiteral("color: rgb(200, 214, 235);"));
    ConfigenameLabel->setWordWrap(true);
    leftLayout->addWidget(ConfigenameLabel);
    Tab_BarWidget = Make<QWidget>(LeftWidget, "Tab_BarWidget");
    Tab_BarWidget->setMinimumHeight(30);
    Tab_Button_Layout = new QHBoxLayout(Tab_BarWidget);
    Tab_Button_Layout->setObjectName(QStringLiteral("Tab_Button_Layout"));
    Tab_Button_Layout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(Tab_BarWidget);
    KeyBoradValueWdiget = Make<QLeftMuenTabWidget>(LeftWidget, "KeyBoradValueWdiget");
    KeyBoradValueWdiget->setMinimumWidth(295);
    leftLayout->addWidget(KeyBoradValueWdiget, 1);
    // The keyboard, info line and display switch are children of tab with no layout; PlaceWidgets
    // positions them.
    KeyBoardWidget_Pro = Make<QMultifunKeyBoard>(tab, "KeyBoardWidget_Pro");
    DispInfoLabel = Make<QLabel>(tab, "DispInfoLabel");
    DispInfoLabel->setMaximumHeight(50);
    DispInfoLabel->setAlignment(Qt::AlignCenter);
    DispInfoLabel->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255);"));
    SelectDIspWidget = Make<QWidget>(tab, "SelectDIspWidget");
    auto *selectRow = new QHBoxLayout(SelectDIspWidget);
    label_7 = Make<QLabel>(SelectDIspWidget, "label_7");
    label_7->setText(GetLangText(344));
    label_7->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255);"));
    ButDIpsAc = Make<RectSwitchButton>(SelectDIspWidget, "ButDIpsAc");
    ButDIpsAc->setFixedSize(50, 24);
    selectRow->addWidget(label_7);
    selectRow->addWidget(ButDIpsAc);

    // Tab 3: firmware rows and the restore row.
    auto *sys = new QVBoxLayout(SysTimeSet);
    // The firmware row has an info label; the restore row below passes null for it and so has
    // none.
    widget = Row(SysTimeSet, "widget", FwLabel, "FwLabel", GetLangText(70) + QStringLiteral(":"), &FwInfoLabel, "FwInfoLabel",
                 FwButUpdata, "FwButUpdata", QStringLiteral("暂无更新"));
    FwButUpdata->setMaximumWidth(150);
    RX_FW_Widget = Row(SysTimeSet, "RX_FW_Widget", RxLabel, "RxLabel", GetLangText(349) + QStringLiteral(":"), &RxFwInfoLabel,
                       "RxFwInfoLabel", RxButupdata, "RxButupdata", QStringLiteral("检查软件更新"));
    widget_2 = Row(SysTimeSet, "widget_2", label_5, "label_5", GetLangText(78), nullptr, nullptr,
                   ButResetConfing, "ButResetConfing", GetLangText(68));
    sys->addWidget(widget);
    sys->addWidget(RX_FW_Widget);
    sys->addWidget(widget_2);
    sys->addStretch(1);

    // Ids 0 to 3 follow the order of the tab pages, though the click handler chooses by pointer.
    LeftButtonGroup->addButton(ButBora, 0);
    LeftButtonGroup->addButton(ButLight, 1);
    LeftButtonGroup->addButton(ButKeyFour, 2);
    LeftButtonGroup->addButton(ButSysSet, 3);
    LightButtonGroup->addButton(ButBaseLight, 0);
    LightButtonGroup->addButton(ButAudionLight, 1);
    LightButtonGroup->addButton(ButTileLight, 2);
}

void QLStyleKeybordTabWidget::InitWidgets()
{
    // The layer bar is closed, and it is not shown again on this page.
    TopLayerbarWidget->close();
    s_instance = this;
    MainTabWidget->tabBar()->hide();
    ApplyAppFont(ConfigenameLabel, 15);
    ApplyAppFont(TopLabel, 30);
    ApplyAppFont(LevaCombox, 20);
    ApplyAppFont(label_5, 18);
    for (QWidget *w : {static_cast<QWidget *>(ButResetConfing), static_cast<QWidget *>(ButBaseLight),
                       static_cast<QWidget *>(ButAudionLight), static_cast<QWidget *>(ButTileLight),
                       static_cast<QWidget *>(label_7)})
        ApplyAppFont(w, 15);
    ApplyAppFont(DispInfoLabel, 13);
    ApplyAppFont(ButDIpsAc, 13);
    for (QWidget *w : {static_cast<QWidget *>(FwLabel), static_cast<QWidget *>(FwInfoLabel),
                       static_cast<QWidget *>(FwButUpdata), static_cast<QWidget *>(RxLabel),
                       static_cast<QWidget *>(RxFwInfoLabel), static_cast<QWidget *>(RxButupdata)})
        ApplyAppFont(w, 15);
    // These filters let eventFilter run PlaceWidgets when tab is shown and when the keyboard or
    // the stack changes size.
    tab->installEventFilter(this);
    EffctAndKeyboardTab->installEventFilter(this);
    KeyBoardWidget_Pro->installEventFilter(this);
    // Only the base and audio lighting sub-pages can be chosen.
    ButTileLight->setEnabled(false);
    label->hide();
    LevaCombox->hide();
    TopButtonWidget->hide();
    // No firmware updates are offered yet: the update rows show no buttons or versions.
    FwButUpdata->hide();
    RxButupdata->hide();
    FwInfoLabel->hide();
    RxFwInfoLabel->hide();
}

// ---- filling and emptying ----

void QLStyleKeybordTabWidget::BuildPage(const QString &productFolder)
{
    // Starting with ExitPage empties whatever an earlier build left, so BuildPage can be called
    // again for another product.
    KeyBoardWidget_Pro->on_LampEffect_Stop();
    ExitPage();
    // The snapshot comes after ExitPage has raised m_fill, so Stale(fill) turns true only when a
    // later Leave runs.
    const quint64 fill = m_fill;
    MainWidget *main = MainWidget::instance();
    // An unsafe folder name or a missing main window returns with the page already emptied.
    if (!IsSafeFileComponent(productFolder) || !main)
        return;
    m_product = productFolder;
    const QString dir = QStringLiteral("%1/Products/%2").arg(AppDirPath(), productFolder);
    // The configuration buttons are built first, because they fill ConfigTabPages, which the loop
    // below connects to the keyboard.
    BuildConfigButtons(dir + QStringLiteral("/ConfigItemList.xml"));
    for (QConfigList *list : qAsConst(ConfigTabPages)) {
        connect(list, &QConfigList::DragLeftMove, KeyBoardWidget_Pro, &QMultifunKeyBoard::on_MouseDrawMove);
        connect(list, &QConfigList::Drag_KeyEditPage_RePress, KeyBoardWidget_Pro, &QMultifunKeyBoard::on_MouseDrawRePress);
    }

    // The parse on this (GUI) thread is the one that stores the parameter positions.
    QString name, id, images, audio;
    // Passed by reference to ReadKeyBoardXml; whatever values it leaves become the page's effect
    // index, DIY count, display flag, speed and luminance steps.
    uint16_t typePos = 17;
    uint8_t display = 0, speed = 4, luminance = 4, diy = 126;
    LayoutEffectTable effects;
    LayoutPositions positions;
    LayerTexts.clear();
    Zr_KeyBord_Key_Info_toXml parser;
    LayoutKeyGroups groups = parser.ReadKeyBoardXml(QStringLiteral("%1/%2_KeyBoed.xml").arg(dir, productFolder), name, id,
                                                    images, audio, LayerTexts, typePos, effects, diy, display, speed,
                                                    luminance, &positions);
    EffectTypeIndex = typePos;
    DiyCount = diy;
    LuminanceSteps = luminance;
    HID_API *api = HID_API::instance();
    // The positions are copied into the HID API only when it exists; without it they are dropped.
    if (api) {
        api->OsModePos.store(positions.OsModePos);
        api->MacModeValue.store(positions.MacModeValue);
        api->WinModeValue.store(positions.WinModeValue);
        api->WinLockPos.store(positions.WinLockPos);
        api->SleepPos.store(positions.SleepPos);
        api->DebouncePos.store(positions.DebouncePos);
        api->ReportRatePos.store(positions.ReportRatePos);
    }
    LightValueSet->BuildEffectList(effects, audio, EffectTypeIndex, speed, LuminanceSteps);
    LightValueSet->SetStripTabEnabled(false);

    // Only the first name of the "|"-separated list is used, and an unsafe name leaves the
    // background unset.
    const QString picture = images.split(QLatin1Char('|')).first();
    if (IsSafeFileComponent(picture))
        KeyBoardWidget_Pro->SetBackgroundImage(QStringLiteral("%1/%2").arg(dir, picture));
    // Only group 0 of the parsed layout becomes keys; a display value of 1 passes 1, and any other
    // value passes 0.
    KeyBoardWidget_Pro->BuildButtons(groups.value(0), display == 1 ? 1 : 0);
    // The groups are released once the keyboard has built its buttons from them.
    parser.Clear(groups);
    m_worker = api && api->Manager() ? api->Manager()->CurrentWorker() : nullptr;
    // The tile's keyboard, even when its worker is not the manager's current one.
    const DeviceRecord *shown = api ? api->CurrentDevice() : nullptr;
    // The device id comes from the device shown on the tile, else from the worker, else 0.
    m_deviceId = shown ? shown->deviceId : m_worker ? m_worker->m_DeviceId.load() : 0;
    // Kept in m_workerConnections so that Leave can disconnect it; with no worker nothing is
    // connected.
    if (m_worker)
        m_workerConnections.append(connect(m_worker.data(), &QHid_Work_Interface::updataKeyboraddui, KeyBoardWidget_Pro,
                                           QOverload<uchar *>::of(&QMultifunKeyBoard::on_DispLagEffect)));

    const QStringList layers = LayerNames();
    // Each "|" entry of LayerTexts becomes one layer, so an empty list gives 0 layers.
    KeyBoardWidget_Pro->InitLayers(static_cast<uchar>(layers.size()));
    {
        // Blocked so that filling the box does not reach on_LayerbarButtonChange, which would drop
        // unstored keys and switch layers during the build.
        const QSignalBlocker block(LevaCombox);
        LevaCombox->clear();
        LevaCombox->addItems(layers);
        LevaCombox->setCurrentIndex(0);
    }
    label->hide();
    LevaCombox->hide();

    const std::unique_ptr<QSettings> ini(main->OpenProductDataIni());
    // The configuration name comes from the product data ini; with no ini the name is empty and
    // the label is cleared.
    SetConfigName(ini ? ini->value(QStringLiteral("default/UserConfig")).toString() : QString());
    const QString config = CurrentConfigPath();
    // An empty path, whether from no name or an unsafe one, leaves the keys unloaded and only logs
    // it.
    if (config.isEmpty())
        WriteLogLine(QStringLiteral("no usable user configuration for %1").arg(productFolder));
    else
        KeyBoardWidget_Pro->LoadLayerKeyInfoFile(config);
    on_RefreshLangual();

    // Events run during the delay, and Leave may run among them.
    DelayMs(100);
    // The keyboard may have gone (and the page been left) while events ran.
    if (Stale(fill))
        return;
    DeviceRecord *device = api ? api->CurrentDevice() : nullptr;
    // The base lighting radio is checked before the effect is selected, so the lighting sub-page
    // starts on the base effect.
    ButBaseLight->setChecked(true);
    if (device && device->keyboardStore) {
        const int16_t effect = device->keyboardStore->KeyAtFlagPosition();
        // The keyboard view is opened through the same handler as a click, which also emits
        // PageChange(0).
        on_butlefit_on_buttonClicked(ButBora);
        LightValueSet->SelectEffect(effect);
    }
    // The page always opens on tab 0 with the key page of the stack, the display switch off and
    // the keyboard's info text shown.
    ButAudionLight->setEnabled(true);
    MainTabWidget->setCurrentIndex(0);
    EffctAndKeyboardTab->setCurrentIndex(1);
    ButBora->setChecked(true);
    SelectDIspWidget->hide();
    LightValueSet->on_SwtchDispStatic(false);
    ButDIpsAc->setChecked(false);
    DispInfoLabel->setText(GetLangText(386));
    LightValueSet->SetCurrentTab(0);
    // The audio connection is also recorded, so that Leave removes it with the other worker
    // connection.
    if (m_worker)
        if (AudioMonitor *audio = AudioMonitor::instance())
            m_workerConnections.append(connect(m_worker.data(), &QHid_Work_Interface::updataaudioneffct, audio,
                                               &AudioMonitor::on_updataaudioneffct));
    // A choice cut before the keyboard held one configuration whole is said once it is back.
    if (!m_choice->Running() && KeyConfigChoice::TakeCut(main->UserConfigDir()))
        main->ShowMessage(kGreyBar, GetLangText(1053), true);
}

// Leaves the page without going back to the device list.
void QLStyleKeybordTabWidget::ExitPage()
{
    Leave(false);
}

void QLStyleKeybordTabWidget::ButExit_on_clicked()
{
    // Leaving frees what a wait may hold: inside one the leave follows it, asked once however
    // often it was (a double click, a device removal), and only of the page it was asked of.
    if (NestedWait::Held(this, [this, fill = m_fill] { if (!Stale(fill)) Leave(true); }, &m_leaveHeld))
        return;
    // A choice on its way is a wait: the leave above follows its end, so the keyboard holds one
    // whole configuration, the new or the one before, when the page goes.
    Leave(true);
}

void QLStyleKeybordTabWidget::DropNotStored(bool reload)
{
    // std::exchange clears the flag and returns the old value, so the tip is shown at most once
    // for each refused drop.
    if (!std::exchange(m_notStored, false))
        return;
    // Leave passes false because it clears the keys itself; a layer change or a choice passes
    // true.
    if (reload)
        KeyBoardWidget_Pro->ReloadFromConfig();
    if (MainWidget *main = MainWidget::instance())
        main->ShowBottomTip(GetLangText(297), GetLangText(1162));
}

void QLStyleKeybordTabWidget::Leave(bool toDeviceList)
{
    DropNotStored(false);
    // Raised first, so that every deferred call holding the old value sees Stale before anything
    // is freed.
    ++m_fill;
    // A key deleted below never gets its leave event: its pop-up goes now.
    HidePopup();
    QBaseEffctThread::instance()->On_StopThread();
    LightValueSet->EndAudioLighting();
    if (toDeviceList)
        if (MainWidget *w = MainWidget::instance())
            w->SetPageIndex();
    KeyBoardWidget_Pro->ClearLayerKeyInfo();
    // The pages are collected before clear(), which only takes them out of the widget; they are
    // then closed and deleted here.
    QList<QWidget *> pages;
    for (int i = 0; i < KeyBoradValueWdiget->count(); ++i)
        pages.append(KeyBoradValueWdiget->widget(i));
    KeyBoradValueWdiget->clear();
    for (QWidget *page : qAsConst(pages)) {
        page->close();
        delete page;
    }
    // Only the layout items are deleted; the radio buttons are children of Tab_BarWidget and are
    // deleted in the loop below.
    while (QLayoutItem *item = Tab_Button_Layout->takeAt(0))
        delete item;
    for (QRadioButton *button : Tab_BarWidget->findChildren<QRadioButton *>()) {
        // Each button leaves the group before deletion, so the group keeps no pointer to it.
        ConfigButtonGroup->removeButton(button);
        button->hide();
        button->close();
        delete button;
    }
    // These pointers named the list pages deleted above.
    ConfigTabPages.clear();
    for (const QMetaObject::Connection &c : qAsConst(m_workerConnections))
        disconnect(c);
    m_workerConnections.clear();
    m_worker = nullptr;
    m_deviceId = 0;
    // The busy mask held since on_ConfigDirs_Itemclicked is released only when a choice is still
    // running at the leave.
    if (m_choice->Running())
        if (MainWidget *main = MainWidget::instance())
            main->HoldBusy(false);
    m_choice->Abandon();
    Q_EMIT KeybortCleartabs();
    KeyBoardWidget_Pro->on_ClearDisp();
    // An empty product makes on_ConfigDirs_Itemclicked refuse until the next BuildPage.
    m_product.clear();
}

// ---- configuration tabs ----

void QLStyleKeybordTabWidget::BuildConfigButtons(const QString &file)
{
    QVector<QString> keys;
    ConfigItemList::ItemMap items = ConfigItemList::Load(file, keys);
    // Tabs come in the order of the keys; a file whose keys and tabs disagree shows none.
    if (keys.size() == items.size()) {
        MainWidget *main = MainWidget::instance();
        for (int n = 0; n < keys.size(); ++n) {
            // Each key reads "text|caption"; with no "|" the caption is empty.
            const QStringList title = keys.at(n).split(QLatin1Char('|'));
            int textId = -1, captionId = -1;
            const QString text = QConfigList::ResolveText(title.value(0), &textId);
            const QString caption = QConfigList::ResolveText(title.value(1), &captionId);
            // A caption with no id gives -1, which is clamped to 0.
            QConfigList *list = KeyBoradValueWdiget->AddListTab(text, caption, static_cast<quint16>(std::max(captionId, 0)),
                                                                this, items.value(keys.at(n)));
            list->DropMode = 2;
            ConfigTabPages.append(list);
            auto *button = new QLStylRadioButton(Tab_BarWidget);
            button->setObjectName(QStringLiteral("Button_%1").arg(n));
            // An id above 0 means the text came from an "@" reference, so the button re-reads it
            // when the language changes.
            if (textId > 0)
                button->SetTextId(static_cast<quint16>(textId)); // follows the language
            else
                button->setText(text);
            button->setMaximumWidth(50);
            button->setMinimumHeight(25);
            ApplyAppFont(button, kTabLabelPixels);
            Tab_Button_Layout->addWidget(button, 1);
            // The group id is the tab index n, which on_TabBarClicked passes to setCurrentIndex.
            ConfigButtonGroup->addButton(button, n);
            if (!main)
                continue;
            // Only command rows (kind 1) feed the shared name table, keyed by their code read as
            // hex: "1A" gives 26. A code already present keeps its first name, and a code that
            // does not parse is skipped.
            QHash<uint, QString> &names = main->CommandTextTable();
            for (const ConfigItem *item : items.value(keys.at(n))) {
                if (item->kind != 1)
                    continue;
                bool ok = false;
                const uint code = item->code.toUInt(&ok, 16);
                const QString shown = item->centre.isEmpty() ? item->left : item->centre;
                if (ok && !names.contains(code))
                    names.insert(code, QConfigList::ResolveText(shown));
            }
        }
    }
    // Freed whether or not tabs were built from the items.
    ConfigItemList::Free(items);
}

void QLStyleKeybordTabWidget::on_TabBarClicked(int buttonid)
{
    KeyBoradValueWdiget->setCurrentIndex(buttonid);
    // The third tab, the macro list, is reloaded from the product folder at each click.
    if (buttonid == 2)
        RefreshMacroTab();
}

void QLStyleKeybordTabWidget::RefreshMacroTab()
{
    const MainWidget *main = MainWidget::instance();
    // Needs at least three tabs; with fewer, nothing is loaded.
    if (ConfigTabPages.size() > 2 && main)
        ConfigTabPages.at(2)->LoadMacroItems(main->ProductDir());
}

// ---- left buttons and lighting sub-pages ----

void QLStyleKeybordTabWidget::on_butlefit_on_buttonClicked(QAbstractButton *but)
{
    // The number sent with PageChange: 0 keyboard, 1 base lighting, 2 audio lighting, 3 tile
    // lighting, 4 function settings, 5 system settings.
    int page = -1;
    if (but == ButBora) {
        if (MainTabWidget->currentIndex() != 0)
            MainTabWidget->setCurrentIndex(0);
        EffctAndKeyboardTab->setCurrentIndex(1);
        TopLabel->setText(GetLangText(190));
        SelectDIspWidget->hide();
        page = 0;
    } else if (but == ButLight) {
        if (MainTabWidget->currentIndex() != 0)
            MainTabWidget->setCurrentIndex(0);
        EffctAndKeyboardTab->setCurrentIndex(0);
        TopLabel->setText(JoinLangTexts(GetLangText(187), GetLangText(161)));
        // The info line is cleared before the sub-page's own steps, so the speaker message stays.
        DispInfoLabel->clear();
        // The sub-page comes from whichever lighting radio is checked; with neither base nor audio
        // checked it is tile lighting.
        if (ButBaseLight->isChecked()) {
            SelectDIspWidget->show();
            page = 1;
        } else if (ButAudionLight->isChecked()) {
            SelectDIspWidget->hide();
            CheckSpeaker();
            page = 2;
        } else {
            SelectDIspWidget->hide();
            page = 3;
        }
    } else if (but == ButKeyFour) {
        MainTabWidget->setCurrentIndex(2);
        TopLabel->setText(GetLangText(333));
        TurnOffDisplaySwitch();
        page = 4;
    } else if (but == ButSysSet) {
        MainTabWidget->setCurrentIndex(3);
        TopLabel->setText(GetLangText(205));
        TurnOffDisplaySwitch();
        // The worker's device is preferred and its command device taken otherwise; with no worker
        // there is no record.
        DeviceRecord *record = m_worker ? (m_worker->m_Device ? m_worker->m_Device : m_worker->m_CommandDevice) : nullptr;
        ShowFirmwareRows(record, FwLabel, FwInfoLabel, RxLabel, RxFwInfoLabel, RX_FW_Widget);
        if (!record) {
            // With no record the firmware row is hidden, and page 5 is still sent.
            widget->hide();
        } else if (record->connectionState == StateWirelessAwake || record->connectionState == StateWirelessAsleep) {
            // A wireless keyboard returns here: the layer box and the lighting row are hidden and
            // no PageChange is sent.
            LiftButtons->setEnabled(true);
            label->hide();
            LevaCombox->hide();
            LightModelWidget->hide();
            return;
        }
        page = 5;
    } else {
        return;
    }
    // The display switch stays on only for base lighting; every other page turns it off.
    if (but == ButLight) {
        LightModelWidget->show();
        if (ButAudionLight->isChecked())
            TurnOffDisplaySwitch();
    } else {
        TurnOffDisplaySwitch();
        LightModelWidget->hide();
    }
    // The layer box shows only with the on-screen keyboard.
    label->setVisible(but == ButBora);
    LevaCombox->setVisible(but == ButBora);
    if (but == ButBora)
        DispInfoLabel->setText(GetLangText(386));
    Q_EMIT PageChange(static_cast<uchar>(page));
}

void QLStyleKeybordTabWidget::on_RestDispText(int id)
{
    // The sub-page choice acts only while the lighting area is the chosen left button.
    if (LeftButtonGroup->checkedButton() != ButLight)
        return;
    if (id == 0) {
        ButDIpsAc->setChecked(false);
        Q_EMIT PageChange(1);
        LightSubPage = 1;
        SelectDIspWidget->show();
        DispInfoLabel->clear();
    } else if (id == 1) {
        const quint64 fill = m_fill;
        Q_EMIT PageChange(2); // waits: no audio effect is chosen for a page left meanwhile
        if (Stale(fill))
            return;
        LightSubPage = 2;
        CheckSpeaker();
        SelectDIspWidget->hide();
    } else if (id == 2) {
        Q_EMIT PageChange(3);
        LightSubPage = 3;
    }
    // The lighting page gets the id even for a sub-page left during the wait above; only that
    // stale case returns early.
    LightValueSet->on_LightConfigWIdget_ReChanged(id);
}

void QLStyleKeybordTabWidget::TurnOffDisplaySwitch()
{
    // Unchecking first and then sending false only if the preview still runs stops a preview that
    // was started without the switch.
    if (ButDIpsAc->isChecked())
        ButDIpsAc->setChecked(false);
    if (LightValueSet->IsPreviewRunning())
        Q_EMIT ButDIpsAc->statusChanged(false);
}

void QLStyleKeybordTabWidget::CheckSpeaker()
{
    AudioMonitor *audio = AudioMonitor::instance();
    // A sound server or output that came after the start is taken up when the page shows again.
    if (audio && !audio->Initialised)
        audio->Reinitialize();
    ShowSpeakerState();
}

void QLStyleKeybordTabWidget::ShowSpeakerState()
{
    const AudioMonitor *audio = AudioMonitor::instance();
    // The mask and message follow the monitor: a monitor that is up clears the message, and a
    // missing or unstarted one shows it.
    if (audio && audio->Initialised) {
        LightValueSet->ShowMask(true);
        DispInfoLabel->clear();
    } else {
        LightValueSet->ShowMask(false);
        DispInfoLabel->setText(GetLangText(851));
    }
    DispInfoLabel->show();
}

// ---- saving, restoring, macros ----

QString QLStyleKeybordTabWidget::CurrentConfigPath() const
{
    const MainWidget *main = MainWidget::instance();
    // Empty when there is no main window, no name, or an unsafe name; a name "Game" gives "<user
    // config dir>/Game.xml".
    if (!main || m_configName.isEmpty() || !IsSafeFileComponent(m_configName))
        return QString();
    return QStringLiteral("%1/%2.xml").arg(main->UserConfigDir(), m_configName);
}

void QLStyleKeybordTabWidget::SetConfigName(const QString &name)
{
    m_configName = name;
    // An empty name leaves the label blank, not the bare template.
    ConfigenameLabel->setText(name.isEmpty() ? QString() : GetLangText(776).arg(name));
}

void QLStyleKeybordTabWidget::ON_SAEVE(bool)
{
    const QString path = CurrentConfigPath();
    if (m_choice->Running()) {
        // The keyboard is taking another configuration: this change is not kept.
        WriteLogLine(QStringLiteral("key assignments not saved while a configuration is chosen"));
        // The backup is removed before the reload, so the keys go back to the file as it stands.
        QFile::remove(KeyBoardWidget_Pro->BackupPath());
        KeyBoardWidget_Pro->ReloadFromConfig();
        if (MainWidget *main = MainWidget::instance())
            main->ShowMessage(kGreyBar, GetLangText(777), true);
        return;
    }
    if (path.isEmpty() || !KeyBoardWidget_Pro->SaveLayerKeys(path)) {
        // Nothing is sent. A file that refused the write leaves the drop on the keys, and the
        // next save of this layer stores and sends it; otherwise the keys show the file.
        WriteLogLine(QStringLiteral("key assignments not saved to %1").arg(path));
        // Only a path whose write failed, while the device is not going away, keeps the drop as
        // unstored: an empty path or a going device gives false.
        m_notStored = !path.isEmpty() && !HID_API::PageDeviceGoing();
        // Checked before the loads below, which may change the backup.
        const bool backup = QFileInfo(KeyBoardWidget_Pro->BackupPath()).isFile();
        if (m_notStored)
            KeyBoardWidget_Pro->KeepUnstored();
        else
            KeyBoardWidget_Pro->LoadLayerKeyInfo(false);
        // The keys are reloaded from the file only when there is no backup and no kept drop.
        if (!backup && !m_notStored)
            KeyBoardWidget_Pro->ReloadFromConfig();
        if (MainWidget *main = MainWidget::instance())
            main->ShowMessage(kGreyBar, CheckedSave::WithCause(GetLangText(388)), true);
        return;
    }
    // A save that succeeded clears any unstored drop; the answer arrives through on_KeysWritten.
    m_notStored = false;
    if (MainWidget *main = MainWidget::instance())
        main->on_Show_busy_Status(true);
    // The layer sent is the one chosen in the layer box.
    Q_EMIT SetKeyboardKeys(path, static_cast<uchar>(LevelComboIndex()));
}

void QLStyleKeybordTabWidget::on_ConfigDirs_Itemclicked(QString itemtext)
{
    MainWidget *main = MainWidget::instance();
    // A keyboard that went (or a page that is not filled) keeps its files as they are; a choice
    // on its way is not crossed by another.
    if (!main || m_product.isEmpty() || HID_API::PageDeviceGoing() || m_choice->Running())
        return;
    KeyConfigChoice::Setup setup;
    setup.userConfigDir = main->UserConfigDir();
    setup.macroDir = main->ModifyConfigDir();
    // A product "K1" gives "<app dir>/Products/K1/K1_data.ini".
    setup.dataIni = QStringLiteral("%1/Products/%2/%2_data.ini").arg(AppDirPath(), m_product);
    setup.layerNames = LevelComboItems();
    setup.product = main->CurrentProductName();
    // An unstored drop is thrown away and the keys reloaded before the choice reads the files.
    DropNotStored(true);
    QString refusal;
    // On failure the refusal may stay empty, and then no message is shown.
    if (m_choice->Start(setup, itemtext, &refusal))
        main->HoldBusy(true); // the mask stays up between the layers, until the choice ends
    else if (!refusal.isEmpty())
        main->ShowMessage(kGreyBar, refusal, true);
}

void QLStyleKeybordTabWidget::on_ChoiceSends()
{
    if (MainWidget *main = MainWidget::instance())
        main->on_Show_busy_Status(true);
}

void QLStyleKeybordTabWidget::on_ChoiceFinished(bool chosen, QString name, QString text)
{
    // The page shows what the keyboard holds: the new configuration, or still the one before.
    // Loading it frees the keys' records, which a wait may hold: then it follows the wait.
    const auto show = [this, fill = m_fill, name] {
        if (Stale(fill))
            return;
        SetConfigName(name);
        KeyBoardWidget_Pro->LoadLayerKeyInfoFile(CurrentConfigPath());
        KeyBoardWidget_Pro->on_TabChangeLayerkeyWidget(static_cast<uchar>(LevelComboIndex()));
    };
    if (MainWidget *main = MainWidget::instance())
        main->HoldBusy(false);
    // A deferred show runs when the wait ends; otherwise it runs now. A choice that failed loads
    // nothing.
    if (chosen && !NestedWait::Held(this, show))
        show();
    if (!text.isEmpty())
        if (MainWidget *main = MainWidget::instance())
            main->ShowMessage(kGreyBar, text, true);
}

void QLStyleKeybordTabWidget::on_KeysWritten(bool succeeded, QString file, int layer, uint unsent)
{
    // An answer names what it wrote: a choice's staged copy, else the page's own save.
    if (!m_choice->on_LayerWritten(succeeded, file, layer, unsent))
        KeyBoardWidget_Pro->LoadLayerKeyInfo(succeeded);
}

void QLStyleKeybordTabWidget::on_ButResetConfing_clicked()
{
    MainWidget *main = MainWidget::instance();
    if (!main)
        return;
    const quint64 fill = m_fill;
    // The confirmation runs its own event loop, during which the page may be deleted or left; both
    // cases are checked after it.
    const QPointer<QLStyleKeybordTabWidget> self(this);
    // Yes empties the keys of the configuration in use: the question names it.
    const QString question = m_configName.isEmpty() ? GetLangText(357) : GetLangText(1085).arg(m_configName);
    // Only answer 1 goes on.
    if (main->ShowMessage(kGreyBar, question, false) != 1 || !self || Stale(fill))
        return;
    if (!AudioMonitor::instance())
        WriteLogLine(QStringLiteral(" 1305 NULL== GETAUDIOMONITORFACE "));
    const QString path = CurrentConfigPath();
    // Message 388 for no usable path, 777 while a choice is running.
    if (path.isEmpty() || m_choice->Running()) {
        main->ShowMessage(kGreyBar, GetLangText(path.isEmpty() ? 388 : 777), true);
        return;
    }
    // Every layer is written empty: the device's restore writes each layer from this file, and a
    // layer missing from it would keep its old keys there.
    KeyBoardWidget_Pro->ClearAllLayers();
    m_notStored = false; // the reset takes every key, a refused drop's too
    // The emptied keys are written to the file before anything is sent.
    if (!KeyBoardWidget_Pro->SaveLayerKeys(path)) {
        // Nothing is sent and nothing else changes: the keys show the file as it stayed.
        WriteLogLine(QStringLiteral("key assignments not restored in %1").arg(path));
        KeyBoardWidget_Pro->ReloadFromConfig();
        main->ShowMessage(kGreyBar, CheckedSave::WithCause(GetLangText(388)), true);
        return;
    }
    // Before the reset: the sleep put back after it would send the old settings over the factory ones.
    LightValueSet->EndAudioLighting();
    // The ini is opened only for this write and closed at the end of the if.
    if (const std::unique_ptr<QSettings> ini(main->OpenProductDataIni()); ini)
        ini->setValue(QStringLiteral("user/KeybordAudioSleep"), 2);
    // The button is disabled only while the emit runs.
    ButResetConfing->setEnabled(false);
    Q_EMIT ResetKeyboradConfig(path);
    ButResetConfing->setEnabled(true);
    // Ends through the exit button's path, so a running wait defers the leave to the device list.
    ButExit_on_clicked();
}

void QLStyleKeybordTabWidget::on_MacroFileChangge(const QString &file)
{
    const quint64 fill = m_fill;
    // Searches every layer for a macro key (type 3) whose left value names the changed file; the
    // first match asks once and every path then returns.
    for (int layer = 0; layer < KeyBoardWidget_Pro->LayerCount(); ++layer) {
        const KeyLayerTable *table = KeyBoardWidget_Pro->LayerKeyInfo(static_cast<uchar>(layer));
        if (!table)
            continue;
        for (const _KeyValueInfo *info : *table) {
            if (info->type != 3 || info->LeftValue != file)
                continue;
            MainWidget *main = MainWidget::instance();
            const QPointer<QLStyleKeybordTabWidget> self(this);
            // A refusal or a missing main window returns without saving, and no later key is asked
            // about.
            if (!main || main->ShowMessage(kGreyBar, GetLangText(117), false) != 1)
                return;
            if (!self || Stale(fill)) {
                WriteLogLine(QStringLiteral("keys of macro %1 not sent again: the keyboard page was left").arg(file));
                return;
            }
            // Saves the configuration and sends the layer shown in the layer box.
            ON_SAEVE(true);
            return;
        }
    }
}

void QLStyleKeybordTabWidget::on_MarcoQuitPage() {}

// ---- small slots ----

void QLStyleKeybordTabWidget::on_LayerbarButtonChange(int id)
{
    // Only the shown layer is sent with a save: a refused drop does not outlive it.
    DropNotStored(true);
    // The keyboard switches to layer id through the connection made in the constructor.
    Q_EMIT _TabChangeLayerkeyWidget(static_cast<uchar>(id));
}

void QLStyleKeybordTabWidget::on_DispNotEffct(bool op)
{
    // True shows message 291; false clears the line.
    DispInfoLabel->setText(op ? GetLangText(291) : QString());
}

void QLStyleKeybordTabWidget::on_InputKeyBoradLightChange()
{
    // Refreshes only while both the page and its lighting part are shown; hidden, the lighting
    // part keeps its values.
    if (!isHidden() && !LightValueSet->isHidden())
        LightValueSet->RefreshFromConfig();
}

void QLStyleKeybordTabWidget::on_InputKeyBoradLuckWinChange()
{
    // Refreshed only while the page is shown.
    if (!isHidden())
        KeyBoradConfigSet->RefreshPage();
}

void QLStyleKeybordTabWidget::on_TaskRunBegin()
{
    if (MainWidget *main = MainWidget::instance())
        main->ShowMaskGray(false, true);
}

void QLStyleKeybordTabWidget::on_LanguageChange()
{
    ButBaseLight->setText(GetLangText(187));
    ButAudionLight->setText(GetLangText(167));
    ButTileLight->setText(GetLangText(850));
    label_7->setText(GetLangText(344));
    label_5->setText(GetLangText(78));
    ButResetConfing->setText(GetLangText(68));
    // Re-formats the configuration label with the template of the new language.
    SetConfigName(m_configName);
    FwLabel->setText(GetLangText(70) + QStringLiteral(":"));
    RxLabel->setText(GetLangText(349) + QStringLiteral(":"));
    // The firmware rows are filled again only while a worker is known.
    if (m_worker)
        ShowFirmwareRows(m_worker->m_Device ? m_worker->m_Device : m_worker->m_CommandDevice, FwLabel, FwInfoLabel,
                         RxLabel, RxFwInfoLabel, RX_FW_Widget);
}

QStringList QLStyleKeybordTabWidget::LayerNames() const
{
    QStringList names;
    // An empty LayerTexts gives no names, not one empty name.
    if (LayerTexts.isEmpty())
        return names;
    // Each "|" item becomes a name with text 307 added: an item holding "@_" has every "@_"
    // removed and the rest read as an id, so "@_12" gives text 12 plus text 307, and any other
    // item is kept as it is.
    for (const QString &item : LayerTexts.split(QLatin1Char('|'))) {
        if (item.contains(QLatin1String("@_")))
            names.append(GetLangText(QString(item).remove(QStringLiteral("@_")).toUInt()) + GetLangText(307));
        else
            names.append(item + GetLangText(307));
    }
    return names;
}

void QLStyleKeybordTabWidget::on_RefreshLangual()
{
    // Blocked so the refill sends no layer change; the index read before the clear is put back.
    const QSignalBlocker block(LevaCombox);
    const int index = LevaCombox->currentIndex();
    LevaCombox->clear();
    LevaCombox->addItems(LayerNames());
    // The layer shown stays the layer chosen.
    LevaCombox->setCurrentIndex(index);
}

int QLStyleKeybordTabWidget::LevelComboIndex() const
{
    return LevaCombox->currentIndex();
}

void QLStyleKeybordTabWidget::SetLevelComboIndex(int index)
{
    LevaCombox->setCurrentIndex(index);
}

QStringList QLStyleKeybordTabWidget::LevelComboItems() const
{
    QStringList items;
    for (int i = 0; i < LevaCombox->count(); ++i)
        items.append(LevaCombox->itemText(i));
    return items;
}

bool QLStyleKeybordTabWidget::IsDisplayOn() const
{
    return ButDIpsAc->isChecked();
}

void QLStyleKeybordTabWidget::SetDisplayOn(bool on)
{
    ButDIpsAc->setChecked(on);
}

// ---- layout and pop-up ----

bool QLStyleKeybordTabWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Placement follows only the tab's show and the resizes of the keyboard and the stack; other
    // events pass through untouched.
    if ((watched == tab && event->type() == QEvent::Show) ||
        ((watched == KeyBoardWidget_Pro || watched == EffctAndKeyboardTab) && event->type() == QEvent::Resize))
        PlaceWidgets();
    return QWidget::eventFilter(watched, event);
}

void QLStyleKeybordTabWidget::PlaceWidgets()
{
    // The stack stays at x 10, so its right edge is at wStack + 10.
    EffctAndKeyboardTab->move(10, 5);
    const int wTab = MainTabWidget->width(), wKb = KeyBoardWidget_Pro->width(), wStack = EffctAndKeyboardTab->width();
    // Centres the keyboard between the stack's right edge and the tab's width: a tab 1200 wide, a
    // keyboard 800 and a stack 300 give (1200 - 800 - 300 - 10) / 2 + 310 = 355, leaving 45 pixels
    // on each side.
    const int x = (wTab - wKb - wStack - 10) / 2 + wStack + 10;
    KeyBoardWidget_Pro->move(x, 180);
    // Outside any layout the line keeps the size of its first, empty text: it spans the keyboard
    // so that every message fits and stays centred under it.
    DispInfoLabel->resize(wKb, std::min(DispInfoLabel->maximumHeight(), DispInfoLabel->fontMetrics().height() + 4));
    // The line sits 20 pixels under the keyboard, which is placed at y 180.
    DispInfoLabel->move(x + (wKb - DispInfoLabel->width()) / 2, 180 + KeyBoardWidget_Pro->height() + 20);
    // The display switch is centred 20 pixels under the info line.
    SelectDIspWidget->move(DispInfoLabel->x() + (DispInfoLabel->width() - SelectDIspWidget->width()) / 2,
                           DispInfoLabel->y() + DispInfoLabel->height() + 20);
}

void QLStyleKeybordTabWidget::ShowKeyInfoPopup(const QString &title, const QString &text)
{
    // Only one pop-up at a time: a second request is ignored until HidePopup runs.
    if (m_popup)
        return;
    // Top-level, since it has no parent, and deleted on close; it opens at the cursor.
    auto *popup = new QDisplayInformation(nullptr);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->resize(130, 70);
    popup->move(QCursor::pos());
    // A title that ends in "_" (the cap "-" over "_") is shown whole.
    const QString last = title.split(QLatin1Char('_')).last();
    popup->SetValues(text, last.isEmpty() ? title : last);
    m_popup = popup;
    popup->show();
}

QDisplayInformation *QLStyleKeybordTabWidget::Popup() const
{
    return m_popup;
}

void QLStyleKeybordTabWidget::HidePopup()
{
    if (!m_popup)
        return;
    m_popup->hide();
    // Deleted at once, then cleared, so the next ShowKeyInfoPopup can make a new one.
    delete m_popup.data();
    m_popup = nullptr;
}

void QLStyleKeybordTabWidget::ShowLightingTabItems()
{
    // A macro saved or renamed in the editor shows up in the macro rows at once.
    RefreshMacroTab();
}
