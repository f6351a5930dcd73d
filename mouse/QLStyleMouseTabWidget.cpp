/*
 * The mouse settings page: a header with the exit button and product name, a column of four
 * exclusive buttons on the left, and a tab widget whose bar is hidden, so the buttons alone switch
 * between the key page, the DPI page, the settings page and the firmware and reset page.
 * LoadProductItems fills the key and DPI pages from the product folder and its data file, and
 * LoadMouseConfig fills the controls from the device's record. Each control change goes through
 * SaveMouseParam, which writes the value with MouseParamWriter and then emits the setting's code
 * to the thread manager. m_loaded gates every write, and m_fill rises on each load and clear, so
 * code that resumes after a question or a wait can tell whether the page was refilled or left
 * meanwhile. Firmware downloads are tracked in m_firmwareTasks until the download manager reports
 * them ended.
 */
#include "mouse/QLStyleMouseTabWidget.h"
#include "app/CheckedSave.h"
#include "app/DelayMs.h"
#include "app/MainWidget.h"
#include "app/NestedWait.h"
#include "app/QXM_Process.h"
#include "device/DeviceRecord.h"
#include "device/DpiConfigRecord.h"
#include "device/HID_API.h"
#include "device/MouseConfigRecord.h"
#include "device/QDpiConfigMange.h"
#include "device/QHid_Threads_Manage.h"
#include "device/QKeyLableItem.h"
#include "mouse/MouseParamWriter.h"
#include "mouse/DpiPresetFile.h"
#include "app/IniOpeners.h"
#include "mouse/QLStyleBoraWidget.h"
#include "mouse/QQuorixStyDpiPage.h"
#include "device/ZR_DLL_MouseThread.h"
#include "device/OutsideMouseDevice.h"
#include "mouse/QLineInfo.h"
#include "app/LogWriter.h"
#include "device/QHid_Work_Interface.h"
#include "device/ZR_2_0_MouseThread.h"
#include "firmware/DownTask.h"
#include "firmware/QDownTaskManage.h"
#include "firmware/QUpdataDlg.h"
#include "firmware/QWebDeviceVersionCheck.h"
#include "firmware/Q_ZR_UpdataObjectManage.h"
#include "widgets/AppFont.h"
#include "widgets/QACombxBox.h"
#include "widgets/QACombxBoxView.h"
#include "widgets/QDispRedCircle.h"
#include "widgets/QQuorixLabel.h"
#include "widgets/QSliderAlterMax.h"

#include <QButtonGroup>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

// Set in the constructor and cleared by the destructor only when it still names that object, so a
// later page is never cleared by an earlier one.
QLStyleMouseTabWidget *QLStyleMouseTabWidget::s_instance = nullptr;

namespace {
// The colour passed with the messages this page shows through the main window.
const QColor kGreyBar(178, 179, 180);
// Resource prefix put in front of every picture path in the style sheets as %1.
const char kImages[] = ":/new/prefix1/Imges/";

// A 16-bit setting the device reports as a signed value; negative (0xFFFF) means unreported.
bool Reported(uint16_t value)
{
    // Any value with its top bit set counts as unreported. For example 0xFFFF becomes -1 and
    // 0x8000 becomes -32768, so both are false, while 0x7FFF stays positive and is true.
    return static_cast<int16_t>(value) >= 0;
}

// A switch is shown only when its value is one of the drop-down's items (off 0, on 1).
bool SwitchReported(uint16_t value)
{
    // Unsigned, so only 0 and 1 pass; 0xFFFF and every value above 1 leave the drop-down inactive.
    return value <= 1;
}

// A word-wrapping label with an object name, used for the value and description cells of the
// settings grid.
QLabel *Description(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setWordWrap(true);
    return l;
}

// "rr,gg,bb[,...]|..." in hexadecimal; an item with fewer than three parts is no colour.
QVector<QColor> StageColours(const QString &text)
{
    // For example "ff,00,80|1,2" gives a single colour (255,0,128), because the second item has
    // only two parts. Parts after the third are ignored, and an item with an unparsable or
    // out-of-range part, such as "100" (256) or "-1", is skipped. The result can be empty.
    QVector<QColor> colours;
    for (const QString &item : text.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(','));
        if (parts.size() < 3)
            continue;
        bool ok[3] = {false, false, false};
        const int r = parts.at(0).trimmed().toInt(&ok[0], 16);
        const int g = parts.at(1).trimmed().toInt(&ok[1], 16);
        const int b = parts.at(2).trimmed().toInt(&ok[2], 16);
        if (ok[0] && ok[1] && ok[2] && r <= 255 && g <= 255 && b <= 255 && r >= 0 && g >= 0 && b >= 0)
            colours.append(QColor(r, g, b, 255));
    }
    return colours;
}

// Null when the HID interface does not exist or has no current device; callers check it before
// use.
DeviceRecord *CurrentDevice()
{
    HID_API *api = HID_API::instance();
    return api ? api->CurrentDevice() : nullptr;
}

bool IsOutsideDriven(const DeviceRecord *device)
{
    // True only for the two outside device kinds; null counts as false.
    return device && (device->kind == KindOutsideWired || device->kind == KindOutsideReceiver);
}
} // namespace

QLStyleMouseTabWidget::QLStyleMouseTabWidget(QWidget *parent) : QWidget(parent)
{
    // Order matters: the texts and fonts need the widgets setupUi makes. RefreshFirmwareInfo,
    // reached from on_RefreshLangual, returns early here because the page is not yet visible.
    setupUi();
    on_RefreshLangual();
    InitWidgets();
    s_instance = this;
    // ConnectSignals runs after InitWidgets, so the key page's clear, connected there, runs before
    // on_Cleared on every Cleartabs.
    ConnectSignals();
    // The update marker sits on the system button and stays hidden until LoadProductItems finds an
    // update for the current device.
    UpdateMarker = new QDispRedCircle(Butset);
    UpdateMarker->hide();
}

QLStyleMouseTabWidget::~QLStyleMouseTabWidget()
{
    // Tasks still running were created with this page as their owner; the download manager is
    // asked to free them once they end, since no TaskEnd will reach this page any more.
    if (!m_firmwareTasks.isEmpty())
        QDownTaskManage::Instance()->ReleaseWhenEnded(m_firmwareTasks);
    if (s_instance == this)
        s_instance = nullptr;
}

QLStyleMouseTabWidget *QLStyleMouseTabWidget::instance()
{
    return s_instance;
}

// ---- the form ----

void QLStyleMouseTabWidget::setupUi()
{
    setObjectName(QStringLiteral("QLStyleMouseTabWidget"));
    resize(1157, 959);
    auto *outer = new QVBoxLayout(this);

    auto *header = new QHBoxLayout;
    ButExit = new QPushButton(this);
    ButExit->setObjectName(QStringLiteral("ButExit"));
    ButExit->setMinimumSize(25, 28);
    ButExit->setMaximumSize(30, 30);
    ButExit->setStyleSheet(QStringLiteral("QPushButton{border-image:url(%1HID_API/exit_nv.png);}"
                                          "QPushButton:hover,QPushButton:pressed{border-image:url(%1HID_API/exit_hv.png);}")
                               .arg(QLatin1String(kImages)));
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setStyleSheet(QStringLiteral("color:#ffffff;"));
    ProductLabel = new QLabel(this);
    ProductLabel->setObjectName(QStringLiteral("ProductLabel"));
    ProductLabel->setStyleSheet(QStringLiteral("color:#898989;"));
    header->addWidget(ButExit);
    header->addWidget(label);
    header->addStretch(1);
    header->addWidget(ProductLabel);
    outer->addLayout(header);

    auto *body = new QHBoxLayout;
    auto *LiftButtons = new QWidget(this);
    LiftButtons->setObjectName(QStringLiteral("LiftButtons"));
    auto *column = new QVBoxLayout(LiftButtons);
    m_buttons = new QButtonGroup(this);
    m_buttons->setExclusive(true);
    // The button ids 0 to 3 match the order of the tabs added below, and butlefit_on_buttonClicked
    // uses an id directly as the tab index.
    const struct { QRadioButton **button; const char *name; const char *picture; } left[] = {
        {&ButKeySet, "ButKeySet", "KeyBoard/KeyBoradFunctionPage.png"},
        {&ButDpi, "ButDpi", "Mouse/DpiSetPage.png"},
        {&ButConfigPar, "ButConfigPar", "Mouse/MouseValuePage.png"},
        {&Butset, "Butset", "Mouse/SystimePage.png"},
    };
    for (int id = 0; id < 4; ++id) {
        auto *b = new QRadioButton(LiftButtons);
        b->setObjectName(QLatin1String(left[id].name));
        b->setStyleSheet(QStringLiteral("QRadioButton::indicator{image:url(%1QUORIX_IMGS/%2);}"
                                        "QRadioButton:checked,QRadioButton:hover,QRadioButton:pressed"
                                        "{background:#305284;border-radius:8px;}")
                             .arg(QLatin1String(kImages), QLatin1String(left[id].picture)));
        m_buttons->addButton(b, id);
        column->addWidget(b);
        *left[id].button = b;
    }
    column->addStretch(1);
    body->addWidget(LiftButtons);

    auto *CentWidget = new QWidget(this);
    CentWidget->setObjectName(QStringLiteral("CentWidget"));
    auto *centre = new QVBoxLayout(CentWidget);
    // Tabs 0 key page, 1 DPI page, 2 settings, 3 firmware and reset;
    // on_MaIntabwidget_currentChanged treats index 1 as the DPI page.
    MaIntabwidget = new QTabWidget(CentWidget);
    MaIntabwidget->setObjectName(QStringLiteral("MaIntabwidget"));
    MaIntabwidget->setStyleSheet(QStringLiteral("QTabWidget::pane{border:none;background:transparent;}"));
    m_LStyleBoraWidget = new QLStyleBoraWidget(MaIntabwidget);
    MaIntabwidget->addTab(m_LStyleBoraWidget, QString());
    m_DPIWidget = new QQuorixStyDpiPage(MaIntabwidget);
    MaIntabwidget->addTab(m_DPIWidget, QString());
    tab = BuildSettingsPage();
    MaIntabwidget->addTab(tab, QString());
    tab_2 = BuildResetPage();
    MaIntabwidget->addTab(tab_2, QString());
    centre->addWidget(MaIntabwidget);
    body->addWidget(CentWidget, 1);
    outer->addLayout(body, 1);
    MaIntabwidget->setCurrentIndex(0);
}

QWidget *QLStyleMouseTabWidget::BuildSettingsPage()
{
    auto *page = new QWidget(MaIntabwidget);
    page->setObjectName(QStringLiteral("tab"));
    page->setStyleSheet(QStringLiteral("QLabel{color:#898989;}"));
    auto *grid = new QGridLayout(page);
    const QString comboStyle = QStringLiteral("QPushButton{background:#262626;color:#a6a6a6;border-radius:8px;}");
    int row = 0;
    // Each setting takes two grid rows: the title, the control and an optional value label on the
    // first, and the description across columns 1 and 2 on the second. A textId of 0 keeps the
    // literal title, which on_RefreshLangual then leaves alone.
    auto addRow = [&](uint textId, const QString &title, QWidget *control, QLabel *value, QLabel *description) {
        auto *t = new QQuorixLabel(page);
        t->setProperty("textId", textId); // read again on a language change
        t->setText(textId ? GetLangText(textId) : title);
        grid->addWidget(t, row, 0);
        grid->addWidget(control, row, 1);
        if (value)
            grid->addWidget(value, row, 2);
        grid->addWidget(description, row + 1, 1, 1, 2);
        row += 2;
    };
    auto combo = [&](const char *name) {
        auto *c = new QACombxBox(page);
        c->setObjectName(QLatin1String(name));
        c->setMinimumSize(120, 35);
        c->setStyleSheet(comboStyle);
        return c;
    };
    auto slider = [&](const char *name) {
        auto *s = new QSliderAlterMax(page);
        s->setObjectName(QLatin1String(name));
        s->setMinimumWidth(300);
        return s;
    };
    // The order of these calls is the order of the rows on the page, from top to bottom.
    SleepSlider = slider("SleepSlider");
    label_26 = Description(page, "label_26");
    label_2 = Description(page, "label_2");
    addRow(862, QString(), SleepSlider, label_26, label_2);
    LodCombox = combo("LodCombox");
    label_25 = Description(page, "label_25");
    addRow(863, QString(), LodCombox, nullptr, label_25);
    MotionCombox = combo("MotionCombox");
    label_4 = Description(page, "label_4");
    addRow(0, QStringLiteral("Motion Sync"), MotionCombox, nullptr, label_4);
    modifiedCombox = combo("modifiedCombox");
    label_16 = Description(page, "label_16");
    addRow(864, QString(), modifiedCombox, nullptr, label_16);
    ShakeSlider = slider("ShakeSlider");
    label_27 = Description(page, "label_27");
    label_19 = Description(page, "label_19");
    addRow(865, QString(), ShakeSlider, label_27, label_19);
    RippleCombox = combo("RippleCombox");
    label_22 = Description(page, "label_22");
    addRow(866, QString(), RippleCombox, nullptr, label_22);
    // A stretching empty row after the last setting keeps the rows packed at the top.
    grid->setRowStretch(row, 1);
    return page;
}

QWidget *QLStyleMouseTabWidget::BuildResetPage()
{
    auto *page = new QWidget(MaIntabwidget);
    page->setObjectName(QStringLiteral("tab_2"));
    page->setStyleSheet(QStringLiteral("QLabel{color:#d6d6d6;}"));
    auto *grid = new QGridLayout(page);
    auto makeLabel = [page](const char *name) {
        auto *l = new QLabel(page);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    // Grid row 0 is the mouse firmware, row 1 the receiver firmware in its own widget, and row 2
    // the reset; the texts are filled later by RefreshFirmwareInfo and on_RefreshLangual.
    FwLabel = makeLabel("FwLabel");
    FwInfoLabel = makeLabel("FwInfoLabel");
    FwButUpdata = new QPushButton(page);
    FwButUpdata->setObjectName(QStringLiteral("FwButUpdata"));
    grid->addWidget(FwLabel, 0, 0);
    grid->addWidget(FwInfoLabel, 0, 1);
    grid->addWidget(FwButUpdata, 0, 2);
    RX_FW_Widget = new QWidget(page);
    RX_FW_Widget->setObjectName(QStringLiteral("RX_FW_Widget"));
    auto *rx = new QHBoxLayout(RX_FW_Widget);
    rx->setContentsMargins(0, 0, 0, 0);
    RxLabel = new QLabel(RX_FW_Widget);
    RxLabel->setObjectName(QStringLiteral("RxLabel"));
    RxInfoLabel = new QLabel(RX_FW_Widget);
    RxInfoLabel->setObjectName(QStringLiteral("RxInfoLabel"));
    RxButupdata = new QPushButton(RX_FW_Widget);
    RxButupdata->setObjectName(QStringLiteral("RxButupdata"));
    rx->addWidget(RxLabel);
    rx->addWidget(RxInfoLabel);
    rx->addWidget(RxButupdata);
    grid->addWidget(RX_FW_Widget, 1, 0, 1, 3);
    label_33 = makeLabel("label_33");
    label_33->setText(GetLangText(68));
    label_34 = makeLabel("label_34");
    ButResetConfig = new QPushButton(page);
    ButResetConfig->setObjectName(QStringLiteral("ButResetConfig"));
    ButResetConfig->setText(GetLangText(68));
    grid->addWidget(label_33, 2, 0);
    grid->addWidget(label_34, 2, 1);
    grid->addWidget(ButResetConfig, 2, 2);
    grid->setRowStretch(3, 1);
    return page;
}

void QLStyleMouseTabWidget::InitWidgets()
{
    ApplyAppFont(label, 30);
    // The key page empties its lists on every Cleartabs, whether emitted by a reset, a leave or
    // CloseTabs.
    connect(this, &QLStyleMouseTabWidget::Cleartabs, m_LStyleBoraWidget, &QLStyleBoraWidget::on_ClearItems);
    // With the bar hidden, only the left buttons and LoadProductItems change the tab.
    MaIntabwidget->tabBar()->hide();
    // Every setting starts disabled and stays so until a device record reports it.
    ResetControls();
}

void QLStyleMouseTabWidget::ConnectSignals()
{
    connect(ButExit, &QPushButton::clicked, this, &QLStyleMouseTabWidget::ButExit_on_clicked);
    connect(QXM_Process::instance(), &QXM_Process::LanguageChange, this, &QLStyleMouseTabWidget::on_RefreshLangual);
    connect(m_buttons, &QButtonGroup::idClicked, this,
            &QLStyleMouseTabWidget::butlefit_on_buttonClicked);
    connect(ButResetConfig, &QPushButton::clicked, this, &QLStyleMouseTabWidget::on_ButResetConfigClicked);
    // The four drop-downs share one slot, which tells them apart through sender().
    for (QACombxBox *box : {LodCombox, RippleCombox, MotionCombox, modifiedCombox})
        connect(box, &QACombxBox::currentIndexChanged, this, &QLStyleMouseTabWidget::on_currentIndexChanged);
    connect(SleepSlider, &QSliderAlterMax::valueChanged, this, &QLStyleMouseTabWidget::on_SleepSlider_valueChanged);
    // QOverload picks the uint form of the overloaded released signal.
    connect(SleepSlider, QOverload<uint>::of(&QSliderAlterMax::sliderReleased), this,
            &QLStyleMouseTabWidget::on_SleepSlider_sliderReleased);
    connect(ShakeSlider, &QSliderAlterMax::valueChanged, this, &QLStyleMouseTabWidget::on_ShakeSlider_valueChanged);
    connect(ShakeSlider, QOverload<uint>::of(&QSliderAlterMax::sliderReleased), this,
            &QLStyleMouseTabWidget::on_ShakeSlider_sliderReleased);
    connect(MaIntabwidget, &QTabWidget::currentChanged, this, &QLStyleMouseTabWidget::on_MaIntabwidget_currentChanged);
    connect(this, &QLStyleMouseTabWidget::Cleartabs, this, &QLStyleMouseTabWidget::on_Cleared);
    connect(FwButUpdata, &QPushButton::clicked, this, &QLStyleMouseTabWidget::on_FW_ButUpdata_clicked);
    connect(RxButupdata, &QPushButton::clicked, this, &QLStyleMouseTabWidget::on_RX_ButUpdata_clicked);
    HID_API *api = HID_API::instance();
    // The manager is looked up only once, here; if none exists at construction, the parameter and
    // reset signals reach no one.
    if (QHid_Threads_Manage *manager = api ? api->Manager() : nullptr) {
        connect(this, &QLStyleMouseTabWidget::UpdataMouseConfigPram, manager, &QHid_Threads_Manage::on_MouseUpdataConfigPram);
        connect(this, &QLStyleMouseTabWidget::ResetMouseCofig, manager, &QHid_Threads_Manage::on_ResetMouseCofig);
        connect(manager, &QHid_Threads_Manage::ThreadDPichange, this, &QLStyleMouseTabWidget::on_ThreadDPichange);
    }
}

void QLStyleMouseTabWidget::SetActive(QACombxBox *box, bool active)
{
    // CanUnfold decides whether the drop-down opens; the repaint shows the new state at once.
    box->CanUnfold = active;
    box->update();
}

// ---- texts ----

void QLStyleMouseTabWidget::on_RefreshLangual()
{
    for (QWidget *w : {static_cast<QWidget *>(LodCombox), static_cast<QWidget *>(MotionCombox),
                       static_cast<QWidget *>(modifiedCombox), static_cast<QWidget *>(RippleCombox)})
        ApplyAppFont(w, 20);
    for (QLabel *l : {label_2, label_25, label_4, label_16, label_19, label_22, label_26, label_27})
        ApplyAppFont(l, 15);
    for (QWidget *w : {static_cast<QWidget *>(FwLabel), static_cast<QWidget *>(FwInfoLabel),
                       static_cast<QWidget *>(FwButUpdata), static_cast<QWidget *>(RxLabel),
                       static_cast<QWidget *>(RxInfoLabel), static_cast<QWidget *>(RxButupdata),
                       static_cast<QWidget *>(label_33), static_cast<QWidget *>(label_34),
                       static_cast<QWidget *>(ButResetConfig)})
        ApplyAppFont(w, 18);
    // A loaded mouse keeps its sleep range and its choices: only the item texts change.
    if (!m_sleepRangeLoaded) {
        // Default bounds in slider units, ten per shown unit: 10 to 300 show as 1 to 30.
        SleepSlider->min = 10;
        SleepSlider->max = 300;
        // The current value is set again so that it is taken under the new bounds.
        SleepSlider->setValue(SleepSlider->Value());
    }
    // One step of 10 moves the shown value by one.
    SleepSlider->stepSize = 10;
    label_33->setText(GetLangText(68));
    ButResetConfig->setText(GetLangText(68));
    // Titles are retranslated from the id stored when the row was made; titles with id 0 keep
    // their literal text.
    for (QQuorixLabel *title : tab->findChildren<QQuorixLabel *>())
        if (const uint id = title->property("textId").toUInt())
            title->setText(GetLangText(id));
    // Item 0 and item 1 in the order the switches use as off and on; SaveMouseParam treats any
    // index above 0 as on.
    const QStringList onOff{GetLangText(98), GetLangText(316)};
    auto refill = [](QACombxBox *box, const QStringList &items) {
        // The chosen index is kept across the new items when it is still in range, so a language
        // change does not move a loaded choice.
        const int index = box->currentIndex();
        box->setItems(items);
        if (index >= 0 && index < items.size())
            box->setCurrentIndex(index);
    };
    refill(LodCombox, {QStringLiteral("1mm"), QStringLiteral("2mm")});
    refill(MotionCombox, onOff);
    refill(modifiedCombox, onOff);
    refill(RippleCombox, onOff);
    RefreshFirmwareInfo(); // the firmware rows' texts and tips follow the language too
}

void QLStyleMouseTabWidget::butlefit_on_buttonClicked(int buttonId)
{
    // Choosing the DPI page sets it up again each time; an id outside 0 to 3 leaves both the title
    // and the tab unchanged.
    switch (buttonId) {
    case 0: label->setText(GetLangText(190)); break;
    case 1:
        m_DPIWidget->InitPage();
        label->setText(GetLangText(260) + GetLangText(161));
        break;
    case 2: label->setText(GetLangText(333)); break;
    case 3: label->setText(GetLangText(205)); break;
    default: return;
    }
    MaIntabwidget->setCurrentIndex(buttonId);
}

// ---- opening a product and a device ----

void QLStyleMouseTabWidget::LoadProductItems(const QString &productFolder)
{
    // Raising the fill counter makes any question or deferred leave begun under the previous
    // product give up when it resumes.
    ++m_fill;
    m_product = productFolder;
    ProductLabel->setText(productFolder);
    MainWidget *main = MainWidget::instance();
    const QString productDir = main ? main->ProductDir() : QString();
    // The key page is cleared before it takes the new product folder, so no row of the previous
    // product is saved under it.
    m_LStyleBoraWidget->on_ClearItems();
    m_DPIWidget->ClearPage(); // nothing of the previous product may be written into this one's folder
    m_LStyleBoraWidget->SetProductDir(productDir);
    // The configuration buttons and lists are built before LoadProduct fills the columns from the
    // user configuration.
    m_LStyleBoraWidget->BuildConfigButtons(productDir + QStringLiteral("/ConfigItemList.xml"));
    QString userConfig;
    if (main) {
        std::unique_ptr<QSettings> ini(main->OpenProductDataIni());
        if (ini) {
            // The data file names the user configuration whose file, in the user configuration
            // folder, fills the key columns.
            userConfig = ini->value(QStringLiteral("default/UserConfig")).toString();
            const QVector<QColor> colours = StageColours(DpiPresetFile::Text(*ini, QStringLiteral("default/DpiItemColors")));
            // The DPI stage colours change only when the stored text yields at least one colour;
            // otherwise the page keeps its current ones.
            if (!colours.isEmpty())
                m_DPIWidget->SetStageColors(colours);
        }
    }
    m_LStyleBoraWidget->LoadProduct(QStringLiteral("%1/%2.xml").arg(main ? main->UserConfigDir() : QString(), userConfig));
    m_LStyleBoraWidget->SetDpiConfig(productDir + QStringLiteral("/DpiEditConfig.xml"));
    MaIntabwidget->setCurrentIndex(0);
    ButKeySet->setChecked(true);
    label->setText(GetLangText(190));
    HID_API *api = HID_API::instance();
    DeviceRecord *device = CurrentDevice();
    // The marker follows the device's tile in the device list; without a device or tile it is
    // hidden.
    QKeyLableItem *tile = api && device ? api->TileMap().value(device->deviceId, nullptr) : nullptr;
    UpdateMarker->setVisible(tile && tile->HasUpdate());
}

void QLStyleMouseTabWidget::ConfigMouse(MouseConfigRecord *record)
{
    // A null record changes nothing on the page.
    if (record)
        LoadMouseConfig(*record);
}

void QLStyleMouseTabWidget::LoadMouseConfig(const MouseConfigRecord &record)
{
    // Setting values from the program emits nothing: loading never writes the settings file.
    MainWidget *main = MainWidget::instance();
    if (main) {
        const std::unique_ptr<QSettings> base(OpenIniFile(main->ProductDir() + QStringLiteral("/DpiConfig/Base/Base.ini")));
        // The DPI range comes from the selections stored in the product's base preset; text that
        // does not parse as a number gives 0.
        m_DPIWidget->SetDpiRange(DpiPresetFile::Text(*base, QStringLiteral("MaxvalueCombox/select")).toUInt(),
                                 DpiPresetFile::Text(*base, QStringLiteral("MinvalueCombox/select")).toUInt());
    }
    // The record's stages are copied into the unsigned list the DPI page takes.
    QVector<uint> stages;
    for (uint32_t v : record.dpiValues)
        stages.append(v);
    m_DPIWidget->AddStageRow(stages);
    m_DPIWidget->SyncStageCount();
    m_DPIWidget->MarkStage(record.currentDpi); // shown, not stored: the preset keeps what it held
    // All controls are disabled first, and each reported setting below enables only its own, so
    // settings the device does not report stay off.
    ResetControls();
    // From here SaveMouseParam and on_ThreadDPichange act for this mouse; on_Cleared turns this
    // off again.
    m_loaded = true;
    // May be null when the product has no memory map; the sleep and debounce sliders then stay
    // disabled.
    std::unique_ptr<DpiConfigRecord> map(QDpiConfigMange().Read(m_product));
    m_DPIWidget->SetupReportRate(CurrentDevice(), &record);
    // The sleep and debounce ranges come from the product's memory map: without it both stay
    // unavailable.
    const int32_t sleep = static_cast<int32_t>(record.sleep);
    // A sleep value that is negative as a signed 32-bit number counts as unreported.
    if (map && sleep >= 0) {
        // The map's bounds and the record's value are scaled by ten into slider units. For example
        // a range of 1 to 30 gives 10 to 300, and a sleep of 5 gives 50, shown as "5".
        SleepSlider->max = 10u * map->sleepRangeSecond;
        SleepSlider->min = 10u * map->sleepRangeFirst;
        // Keeps on_RefreshLangual from putting back the default bounds over the mouse's own.
        m_sleepRangeLoaded = true;
        SleepSlider->setValue(10u * static_cast<uint>(sleep));
        label_26->setText(QStringLiteral("%1").arg(sleep) + GetLangText(129));
        SleepSlider->setEnabled(true);
        label_2->setText(GetLangText(370));
    }
    if (SwitchReported(record.motionSync)) {
        SetActive(MotionCombox, true);
        label_4->setText(GetLangText(367));
        // The reported 0 or 1 is used directly as the item index.
        MotionCombox->setCurrentIndex(record.motionSync);
    }
    if (SwitchReported(record.angleSnapping)) {
        SetActive(modifiedCombox, true);
        label_16->setText(GetLangText(372));
        modifiedCombox->setCurrentIndex(record.angleSnapping);
    }
    if (map && Reported(record.debounce)) {
        ShakeSlider->setEnabled(true);
        ShakeSlider->max = 10u * map->shakeRangeSecond;
        ShakeSlider->min = 10u * map->shakeRangeFirst;
        ShakeSlider->setValue(10u * record.debounce);
        // A reported debounce of 0 sets the slider to 0 but is labelled 1; once the slider moves,
        // on_ShakeSlider_valueChanged labels the value divided by ten.
        label_27->setText(QStringLiteral("%1").arg(record.debounce == 0 ? 1 : record.debounce) + GetLangText(127));
        label_19->setText(GetLangText(369));
    }
    if (SwitchReported(record.rippleControl)) {
        SetActive(RippleCombox, true);
        RippleCombox->setCurrentIndex(record.rippleControl);
        label_22->setText(GetLangText(373));
    }
    // Only 1 and 2 are shown, as items 0 and 1; SaveMouseParam adds one back when writing.
    if (record.liftOff == 1 || record.liftOff == 2) {
        SetActive(LodCombox, true);
        LodCombox->setCurrentIndex(record.liftOff - 1);
        label_25->setText(GetLangText(368));
    }
    // The firmware rows are brought up to date for the device whose record was just loaded.
    RefreshFirmwareInfo();
}

void QLStyleMouseTabWidget::ResetControls()
{
    // The sleep value label is emptied, and every description shows the same unavailable text
    // until LoadMouseConfig replaces it.
    SleepSlider->setEnabled(false);
    label_26->clear();
    label_2->setText(GetLangText(366));
    ShakeSlider->setEnabled(false);
    label_19->setText(GetLangText(366));
    for (QACombxBox *box : {LodCombox, MotionCombox, modifiedCombox, RippleCombox})
        SetActive(box, false);
    for (QLabel *l : {label_25, label_4, label_16, label_22})
        l->setText(GetLangText(366));
}

// ---- firmware and receiver rows ----

void QLStyleMouseTabWidget::RefreshFirmwareInfo()
{
    // While an update runs the rows keep what they showed when it started.
    const QUpdataDlg *dialog = QUpdataDlg::ExistingInstance();
    HID_API *api = HID_API::instance();
    DeviceRecord *device = CurrentDevice();
    // The rows keep their texts while the page is hidden or when there is no interface or current
    // device.
    if (!isVisible() || (dialog && dialog->isVisible()) || !api || !device)
        return;
    // A second-family mouse is described through the record its worker holds; that record
    // learns the code only from the current device.
    DeviceRecord *receiverRow = device;
    // For products whose record has family 4, the receiver row is filled from the record held by
    // the device's worker when there is one; otherwise it is filled from the current device.
    if (HID_API::FindProductRecord(device->CodeText()).family == 4) {
        QHid_Work_Interface *worker = api->Manager() ? api->Manager()->Worker(device->deviceId) : nullptr;
        if (DeviceRecord *held = worker ? worker->Device() : nullptr) {
            // The code is copied only when the held record has none, so one it already holds is
            // never overwritten.
            if (held->CodeText().isEmpty())
                held->SetCodeText(device->CodeText());
            receiverRow = held;
        }
    }
    // The statuses returned by the row fillers are kept for the update buttons, which act on them
    // when clicked.
    m_RxFirmwareStatus = uchar(api->ShowMouseDeviceVersion(receiverRow, RxLabel, RxInfoLabel));
    m_FirmwareStatus = uchar(api->ShowDeviceVersion(device, FwLabel, FwInfoLabel));
    SetButtonTextFitted(FwButUpdata, GetLangText(313));
    SetButtonTextFitted(RxButupdata, GetLangText(313));
}

void QLStyleMouseTabWidget::SetButtonTextFitted(QPushButton *button, const QString &text)
{
    button->setText(text);
    // The width is estimated from the font height per character plus a margin. For example 4
    // characters at height 16 give 4*16+20 = 84, used as both the minimum and the maximum.
    const int width = text.size() * button->fontMetrics().height() + 20;
    button->setMinimumWidth(width);
    button->setMaximumWidth(width);
}

void QLStyleMouseTabWidget::on_FW_ButUpdata_clicked()
{
    // Each row passes its own stored status and the text to show when that status is 0.
    OnFirmwareButton(m_FirmwareStatus, 418);
}

void QLStyleMouseTabWidget::on_RX_ButUpdata_clicked()
{
    OnFirmwareButton(m_RxFirmwareStatus, 419);
}

void QLStyleMouseTabWidget::OnFirmwareButton(uchar status, uint unavailableText)
{
    // Status 0 shows the row's unavailable text and starts nothing.
    if (status == 0) {
        if (MainWidget *main = MainWidget::instance())
            main->ShowMessage(QColor(178, 179, 180), GetLangText(unavailableText), true);
        return;
    }
    if (status == HID_API::FirmwareNotListed || status == HID_API::FirmwareCurrent
        || status == HID_API::FirmwareNotChecked) {
        // Nothing to fetch: the click says why, as the row does, rather than doing nothing.
        const QString text = status == HID_API::FirmwareNotChecked
            ? QWebDeviceVersionCheck::Instance()->CheckFailureText()
            : GetLangText(status == HID_API::FirmwareCurrent ? 389 : 391);
        if (MainWidget *main = MainWidget::instance())
            main->ShowMessage(QColor(178, 179, 180), text, true);
        return;
    }
    // Any other status asks to download.
    StartFirmwareDownload();
}

void QLStyleMouseTabWidget::StartFirmwareDownload()
{
    // One batch at a time: a click while this page's downloads run adds nothing; another
    // device's update under way refuses this one, and says so.
    if (!m_firmwareTasks.isEmpty() || Q_ZR_UpdataObjectManage::RefuseWhileUnderWay())
        return;
    MainWidget *main = MainWidget::instance();
    // Only a reply of 1 to the question goes on.
    if (!main || main->ShowMessage(QColor(178, 179, 180), GetLangText(355), false) != 1)
        return;
    // Checked again because another device's update may have started while the question was open.
    if (Q_ZR_UpdataObjectManage::RefuseWhileUnderWay())
        return;
    // Looked up after the question: the device may have gone while it was open.
    HID_API *api = HID_API::instance();
    DeviceRecord *device = CurrentDevice();
    QKeyLableItem *tile = api && device ? api->TileMap().value(device->deviceId, nullptr) : nullptr;
    if (!tile || !tile->Device())
        return;
    QDownTaskManage *downloads = QDownTaskManage::Instance();
    auto offer = [&](DeviceRecord *record) {
        // A task whose url and folder are both ten characters or shorter counts as having nothing
        // to fetch.
        DownTask *task = QDownTaskManage::MakeFirmwareTask(record, this);
        if (task->url.size() > 10 || task->folder.size() > 10) {
            downloads->AddTask(task);
            m_firmwareTasks.append(task);
        } else {
            DeleteDownTasks(&task, 1); // nothing to fetch: the task never reaches the manager
        }
    };
    // The mouse's task is made before the receiver's; on_TaskEnd keeps this order when it starts
    // the updates.
    if (tile->FirstUpdateFound())
        offer(tile->Device());
    if (tile->SecondUpdateFound()) {
        QHid_Work_Interface *worker = api->Manager() ? api->Manager()->Worker(tile->DeviceId()) : nullptr;
        if (DeviceRecord *held = worker ? worker->Device() : nullptr) {
            // A held record without a name takes the tile device's name before its task is made.
            if (held->name.isEmpty())
                ZR_2_0_MouseThread::SetDeviceName(held, tile->Device()->name);
            offer(held);
        }
    }
    // With nothing to fetch, no connection is made and the download manager is not started.
    if (m_firmwareTasks.isEmpty())
        return;
    // Remembered so that on_TaskEnd can tell whether this device went during the downloads.
    m_firmwareDevice = tile->DeviceId();
    // Connected once per batch; on_TaskEnd drops the connection when the page's last task has
    // ended.
    if (!m_taskEndConnection)
        m_taskEndConnection = connect(downloads, &QDownTaskManage::TaskEnd, this, &QLStyleMouseTabWidget::on_TaskEnd);
    // Starts the tasks added above.
    downloads->on_statr();
    WriteLogLine(QStringLiteral("QKeyLableItem 530"));
}

void QLStyleMouseTabWidget::on_TaskEnd(DownTask **Tasks, int Count)
{
    // A batch can hold other requesters' tasks: only this page's are taken, copied out first
    // (the array is valid during this call only) and kept in the order the page made them, so
    // that a mouse goes before its receiver whatever download ended first.
    QVector<DownTask *> ended;
    for (int i = 0; i < Count; ++i) {
        if (Tasks && Tasks[i] && Tasks[i]->owner == this && m_firmwareTasks.contains(Tasks[i]))
            ended.append(Tasks[i]);
    }
    if (ended.isEmpty())
        return;
    QVector<DownTask *> mine;
    // Walking m_firmwareTasks rather than the array keeps creation order. For example, if the
    // receiver's download ends first, both still go out mouse first once both have ended together.
    for (DownTask *task : qAsConst(m_firmwareTasks)) {
        if (ended.contains(task))
            mine.append(task);
    }
    for (DownTask *task : qAsConst(mine))
        m_firmwareTasks.removeOne(task);
    // A batch whose tasks end over several calls keeps the connection until the last one.
    if (m_firmwareTasks.isEmpty()) {
        disconnect(m_taskEndConnection);
        m_taskEndConnection = {};
    }
    DelayMs(1000);
    // The grey mask comes off before the update starts.
    if (MainWidget *main = MainWidget::instance())
        main->HideMaskGray();
    // A mouse that went during the wait stays listed until the wait has returned: its update
    // would only look for it in vain.
    HID_API *api = HID_API::instance();
    if (api && api->DeviceMap().contains(m_firmwareDevice) && !api->DeviceById(m_firmwareDevice)) {
        DeleteDownTasks(mine.data(), mine.size());
        return;
    }
    // Only the tasks ended in this call are handed on.
    Q_ZR_UpdataObjectManage::StartUpdate(mine);
}

// ---- changes ----

void QLStyleMouseTabWidget::on_SleepSlider_valueChanged(uint value)
{
    // The slider counts in tenths of the shown value: 150 shows as "15".
    label_26->setText(QStringLiteral("%1").arg(value / 10) + GetLangText(129));
}

void QLStyleMouseTabWidget::on_ShakeSlider_valueChanged(uint value)
{
    label_27->setText(QStringLiteral("%1").arg(value / 10) + GetLangText(127));
}

void QLStyleMouseTabWidget::on_SleepSlider_sliderReleased(uint)
{
    // Moving the slider only updates the label; the value is written when the slider is released,
    // and only while there is a device.
    if (CurrentDevice())
        SaveMouseParam(SleepSlider);
}

void QLStyleMouseTabWidget::on_ShakeSlider_sliderReleased(uint)
{
    if (CurrentDevice())
        SaveMouseParam(ShakeSlider);
}

void QLStyleMouseTabWidget::on_currentIndexChanged(int)
{
    // Any other sender falls through to SaveMouseParam's last branch and writes nothing.
    if (auto *box = qobject_cast<QWidget *>(sender()))
        SaveMouseParam(box);
}

void QLStyleMouseTabWidget::SaveMouseParam(QWidget *control)
{
    // Once the mouse is gone (or the page was left) nothing more is written for it.
    if (!m_loaded || !CurrentDevice())
        return;
    using namespace MouseParamWriter;
    uchar code = 0;
    // Every switch write passes all three switch states together, each on when its index is above
    // 0, so changing one switch writes the other two as they stand.
    auto switches = [this](const QString &model, uchar c) {
        return WriteSwitches(model, c, MotionCombox->currentIndex() > 0, modifiedCombox->currentIndex() > 0,
                             RippleCombox->currentIndex() > 0);
    };
    if (control == SleepSlider) {
        code = SleepCode;
        // Slider units are divided by ten before writing, so 150 is written as 15.
        WriteValue(QStringLiteral("SleepSlider"), code, int(SleepSlider->Value() / 10));
    } else if (control == ShakeSlider) {
        code = DebounceCode;
        WriteValue(QStringLiteral("ShakeSlider"), code, int(ShakeSlider->Value() / 10));
    } else if (control == LodCombox) {
        code = LiftOffCode;
        // Item 0 is written as 1 and item 1 as 2, matching how LoadMouseConfig read them.
        WriteValue(QStringLiteral("LOD"), code, LodCombox->currentIndex() + 1);
    } else if (control == MotionCombox) {
        code = MotionSyncCode;
        switches(QStringLiteral("MotionSync"), code);
    } else if (control == modifiedCombox) {
        code = AngleSnappingCode;
        switches(QStringLiteral("modified"), code);
    } else if (control == RippleCombox) {
        code = RippleCode;
        switches(QStringLiteral("Ripple"), code);
    } else {
        // Unknown controls write nothing and emit nothing.
        return;
    }
    // The manager receives the code of the setting just written, so it can send that setting to
    // the mouse.
    Q_EMIT UpdataMouseConfigPram(code);
}

void QLStyleMouseTabWidget::on_UpdataMouseRor()
{
    // Emitted without writing anything here; only the report rate code is passed on.
    Q_EMIT UpdataMouseConfigPram(MouseParamWriter::ReportRateCode);
}

void QLStyleMouseTabWidget::on_ThreadDPichange(uint comid, int v)
{
    // Another mouse's DPI button must not mark stages of the mouse shown here.
    DeviceRecord *device = CurrentDevice();
    // A non-positive stage or a page without a loaded mouse is ignored too.
    if (!m_loaded || !device || device->deviceId != comid || v <= 0)
        return;
    m_DPIWidget->SelectStage(static_cast<uint>(v));
}

// ---- reset, macro change, leaving ----

bool QLStyleMouseTabWidget::StoreBaseInUse(MainWidget &main)
{
    // False only when the data file cannot be opened or its save fails; a file that already names
    // Base is left unwritten.
    std::unique_ptr<QSettings> ini(main.OpenProductDataIni());
    if (!ini)
        return false;
    if (ini->value(QStringLiteral("default/UserConfig")).toString() == QLatin1String("Base"))
        return true;
    ini->setValue(QStringLiteral("default/UserConfig"), QStringLiteral("Base"));
    return CheckedSave::SyncSettings(*ini);
}

void QLStyleMouseTabWidget::on_ButResetConfigClicked()
{
    MainWidget *main = MainWidget::instance();
    DeviceRecord *device = CurrentDevice();
    if (!main || !device)
        return;
    // Captured before the question; a different counter afterwards means the page was refilled or
    // cleared while it was open.
    const quint64 fill = m_fill;
    if (main->ShowMessage(kGreyBar, GetLangText(357), false) != 1)
        return;
    // The mouse or the page may have gone while the question was open.
    main = MainWidget::instance();
    device = CurrentDevice();
    // The reset also stops while a page device is being removed.
    if (!main || !device || !m_loaded || fill != m_fill || HID_API::PageDeviceGoing())
        return;
    // The mouse takes its factory stages, which no preset need hold: the DPI page shows the
    // mouse's own until a preset is chosen. Forgetting first is true whatever follows; not
    // recorded, the mouse is not reset under a page that would name the old preset.
    if (!QQuorixStyDpiPage::ForgetChosenPreset()) {
        main->ShowMessage(kGreyBar, CheckedSave::FailureText(CheckedSave::Settings), true);
        return;
    }
    // The base profile is replaced whole, and only when its source is there to replace it. One
    // that cannot be stored stops the reset: the mouse is not reset under a profile that is not.
    const QString dir = main->ProductDir() + QStringLiteral("/UserConfig");
    // If the source cannot be opened, the copy and the Base entry are both skipped, yet the reset
    // still goes ahead.
    QFile source(dir + QStringLiteral("/Base/Base.xml"));
    if (source.open(QIODevice::ReadOnly) && !CheckedSave::WriteFile(dir + QStringLiteral("/Base.xml"), source.readAll())) {
        main->ShowMessage(kGreyBar, CheckedSave::FailureText(CheckedSave::Configuration), true);
        return;
    }
    // The mouse takes its factory buttons: the page opens the factory profile with them, not
    // another configuration whose assignments the mouse no longer holds.
    if (source.isOpen() && !StoreBaseInUse(*main)) {
        main->ShowMessage(kGreyBar, CheckedSave::FailureText(CheckedSave::Settings), true);
        return;
    }
    main->on_Show_busy_Status(true);
    // The device list under the mask is not ready before the reset's wait is over.
    const QPointer<MainWidget> busy(main);
    busy->HoldBusy(true);
    // Outside devices get the reset signal and a 1 second wait before the page is left; the other
    // devices have the manager recover the mouse, leave the page, then wait 3 seconds.
    if (IsOutsideDriven(device)) {
        Q_EMIT ResetMouseCofig();
        DelayMs(1000);
        main->SetPageIndex();
        Q_EMIT Cleartabs();
    } else {
        HID_API *api = HID_API::instance();
        if (QHid_Threads_Manage *manager = api ? api->Manager() : nullptr)
            manager->on_RecoverMouseConfig();
        main->SetPageIndex();
        Q_EMIT Cleartabs();
        DelayMs(3000);
    }
    if (busy)
        busy->HoldBusy(false);
}

void QLStyleMouseTabWidget::on_MacroFileChangge(const QString &file)
{
    MainWidget *main = MainWidget::instance();
    if (!main || !CurrentDevice() || !m_loaded)
        return;
    // Columns are searched in key order; only the first row that plays this macro (value type 1
    // with that name) leads to a question, and the method returns after it.
    const auto map = m_LStyleBoraWidget->LineValueMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        for (QLineInfo *row : it.value()) {
            if (row->ValueType() != 1 || row->ReName() != file)
                continue;
            const QPointer<QLStyleMouseTabWidget> self(this);
            const uchar key = static_cast<uchar>(row->SendAddress() & 0xFF); // the row may go in the question
            if (main->ShowMessage(kGreyBar, GetLangText(117), false) != 1)
                return;
            // The page itself may have been deleted while the question was open, which the
            // QPointer shows.
            if (!self || !m_loaded || !CurrentDevice()) {
                WriteLogLine(QStringLiteral("buttons of macro %1 not sent again: the mouse page was left").arg(file));
                return;
            }
            // The button of that row: a second-family mouse writes it and every other button of
            // an emptied macro with it.
            m_CurrentKeyIndex = key;
            m_LStyleBoraWidget->on_LineValueDtdaChange();
            return;
        }
    }
}

void QLStyleMouseTabWidget::on_MaIntabwidget_currentChanged(int index)
{
    DeviceRecord *device = CurrentDevice();
    HID_API *api = HID_API::instance();
    // Only the DPI tab of a loaded outside-driven mouse reads the device's current stage.
    if (index != 1 || !m_loaded || !IsOutsideDriven(device) || !api || !api->Manager())
        return;
    auto *worker = qobject_cast<ZR_DLL_MouseThread *>(api->Manager()->Worker(device->deviceId));
    OutsideMouseDevice *object = worker ? worker->OutsideDevice() : nullptr;
    if (!object)
        return;
    QByteArray version;
    // The stage is marked only when the version read differs from the literal checked below.
    object->Version(version);
    // Showing the tab marks the mouse's stage; only a change stores it in the preset.
    if (version != QByteArrayLiteral("00.00.00.00"))
        m_DPIWidget->MarkStage(object->CurrentDpi());
}

void QLStyleMouseTabWidget::CloseTabs()
{
    // The pages are cleared before Exit, so whatever the exit leads to finds them empty.
    Q_EMIT Cleartabs();
    Q_EMIT Exit();
}

void QLStyleMouseTabWidget::on_Cleared()
{
    // Raising the counter cancels deferred leaves and reset questions started before the clear,
    // and m_loaded stops further writes.
    ++m_fill;
    m_loaded = false;
    m_sleepRangeLoaded = false;
    ResetControls();
    m_DPIWidget->ClearPage();
}

void QLStyleMouseTabWidget::ButExit_on_clicked()
{
    // Leaving frees what a wait may hold: inside one the leave follows it, asked once however
    // often it was (a double click, a device removal), and only of the page it was asked of.
    if (NestedWait::Held(this, [this, fill = m_fill] { if (fill == m_fill) ButExit_on_clicked(); }, &m_leaveHeld))
        return;
    // An edit its file refused goes with the page: said once, on the device list.
    const bool lost = (m_LStyleBoraWidget && m_LStyleBoraWidget->TakeNotStored()) | (m_DPIWidget && m_DPIWidget->TakeNotStored());
    if (MainWidget *w = MainWidget::instance()) {
        w->SetPageIndex();
        if (lost)
            w->ShowBottomTip(GetLangText(297), GetLangText(1162));
    }
    // The device list is shown before the tabs are cleared and Exit is emitted.
    CloseTabs();
}
