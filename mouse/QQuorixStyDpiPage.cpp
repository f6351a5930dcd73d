#include "mouse/QQuorixStyDpiPage.h"
#include "app/CheckedSave.h"
#include "mouse/QPresetNameDelegate.h"
#include "app/DelayMs.h"
#include "app/IniOpeners.h"
#include "app/MainWidget.h"
#include "app/QXM_Process.h"
#include "device/DeviceRecord.h"
#include "device/HID_API.h"
#include "device/MouseConfigRecord.h"
#include "device/QHid_Threads_Manage.h"
#include "mouse/CurrentDeviceDpiStep.h"
#include "mouse/DpiPresetFile.h"
#include "mouse/MouseParamWriter.h"
#include "mouse/QDpiPageItem.h"
#include "mouse/QItemInputWin.h"
#include "mouse/QLStyleMouseTabWidget.h"
#include "mouse/QReghtListWidget.h"
#include "widgets/AppFont.h"
#include "widgets/QACombxBox.h"
#include "widgets/QACombxBoxView.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

QQuorixStyDpiPage *QQuorixStyDpiPage::s_instance = nullptr;
const QString QQuorixStyDpiPage::FirstPreset = QStringLiteral("灵敏度预设1");

namespace {
const QColor kGreyBar(178, 179, 180);
const QString kPrefix = QStringLiteral("灵敏度预设");
const uint kMinDpi = QDpiPageItem::kMinDpi;
const uint kMaxDpi = QDpiPageItem::kMaxDpi;
// A limit from a file past any mouse's figure is no limit: the rows' validators take it as int
// and their sliders compute in float.
const uint kMaxDpiLimit = 65535;
const uint kNoStageDpi = 1600;

// The record names no preset: it holds the key, empty (after a restore).
bool NamesNoPreset(const QSettings &ini)
{
    const QString key = QStringLiteral("DpiPreset/name");
    return ini.contains(key) && DpiPresetFile::Text(ini, key).isEmpty();
}

DeviceRecord *CurrentDevice()
{
    HID_API *api = HID_API::instance();
    return api ? api->CurrentDevice() : nullptr;
}

QStringList ComboItems(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}
} // namespace

QQuorixStyDpiPage::QQuorixStyDpiPage(QWidget *parent) : QWidget(parent), m_clickTimer(new QTimer(this))
{
    m_clickTimer->setSingleShot(true);
    connect(m_clickTimer, &QTimer::timeout, this, &QQuorixStyDpiPage::ClickTimeOver);
    setupUi();
    InitLook();
    ConnectSignals();
    s_instance = this;
    if (MainWidget *main = MainWidget::instance())
        connect(main, &MainWidget::LangualChange, this, &QQuorixStyDpiPage::on_LanguageChange);
    connect(DpiCountCombox, &QACombxBox::currentIndexChanged, this, &QQuorixStyDpiPage::on_DpiCountCombox_currentIndexChanged);
}

QQuorixStyDpiPage::~QQuorixStyDpiPage()
{
    if (s_instance == this)
        s_instance = nullptr;
}

QQuorixStyDpiPage *QQuorixStyDpiPage::instance()
{
    return s_instance;
}

// ---- the form ----

void QQuorixStyDpiPage::setupUi()
{
    setObjectName(QStringLiteral("QQuorixStyDpiPage"));
    setStyleSheet(QStringLiteral("QLabel{color:#d6d6d6;}"
                                 "QListWidget{background:transparent;border:none;color:#d6d6d6;outline:none;}"
                                 "QListWidget::item:selected{background:#305284;border-radius:8px;}"
                                 "QPushButton{background:#262626;color:#d6d6d6;border-radius:8px;padding:4px 8px;}"
                                 "QPushButton:hover{background:#305284;}"
                                 "QComboBox{background:#262626;color:#d6d6d6;border-radius:8px;padding:2px 8px;}"
                                 // The open list is dark too: its light text on the default light list was unreadable.
                                 "QComboBox QAbstractItemView{background:#262626;color:#d6d6d6;outline:none;"
                                 "selection-background-color:#305284;selection-color:#ffffff;}"));
    auto *outer = new QHBoxLayout(this);
    auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    auto makeLabel = [&](QWidget *parent, const char *name, const QString &text) {
        auto *l = new QLabel(text, parent);
        named(l, name);
        return l;
    };

    LeftWidget = named(new QWidget(this), "LeftWidget");
    LeftWidget->setStyleSheet(QStringLiteral("#LeftWidget{border:none;border-radius:15px;background:#131213;}"));
    auto *left = new QVBoxLayout(LeftWidget);
    label_3 = makeLabel(LeftWidget, "label_3", QStringLiteral("    自定义预设"));
    ConfigList = new QReghtListWidget(LeftWidget);
    named(ConfigList, "ConfigList");
    ConfigList->setItemDelegate(new QPresetNameDelegate(ConfigList));
    auto *buttons = new QHBoxLayout;
    auto makeButton = [&](const char *name, const QString &text) {
        auto *b = new QPushButton(text, LeftWidget);
        named(b, name);
        buttons->addWidget(b);
        return b;
    };
    ButAddConfig = makeButton("ButAddConfig", QStringLiteral("新增预设"));
    ButCopy = makeButton("ButCopy", GetLangText(872));
    ButResetConfig = makeButton("ButResetConfig", GetLangText(873));
    ButDelete = makeButton("ButDelete", GetLangText(874));
    // The delete button comes and goes with the chosen preset; its place is kept, so that the
    // panel always holds all four buttons and neither grows nor moves the stages beside it.
    QSizePolicy keepPlace = ButDelete->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    ButDelete->setSizePolicy(keepPlace);
    left->addWidget(label_3);
    left->addWidget(ConfigList, 1);
    left->addLayout(buttons);
    outer->addWidget(LeftWidget);

    auto *right = new QVBoxLayout;
    label_2 = makeLabel(this, "label_2", QStringLiteral("   DPI设置"));
    LabelDPIFileName = makeLabel(this, "LabelDPIFileName", QPresetNameDelegate::DisplayName(FirstPreset));
    auto *head = new QHBoxLayout;
    head->addWidget(label_2);
    head->addStretch(1);
    head->addWidget(LabelDPIFileName);
    right->addLayout(head);
    auto *limits = new QGridLayout;
    Label_DPI_Count = makeLabel(this, "Label_DPI_Count", QStringLiteral("DPI挡位"));
    DpiCountCombox = new QACombxBox(this);
    named(DpiCountCombox, "DpiCountCombox");
    Label_Min_Value = makeLabel(this, "Label_Min_Value", QStringLiteral("最小:50"));
    MinvalueCombox = new QComboBox(this);
    named(MinvalueCombox, "MinvalueCombox");
    MinvalueCombox->addItems({QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("400"),
                              QStringLiteral("800"), QStringLiteral("1600")});
    Label_Max_Value = makeLabel(this, "Label_Max_Value", QStringLiteral("最大:26000"));
    MaxvalueCombox = new QComboBox(this);
    named(MaxvalueCombox, "MaxvalueCombox");
    MaxvalueCombox->addItems({QStringLiteral("26000"), QStringLiteral("12800"), QStringLiteral("6400"), QStringLiteral("3200")});
    limits->addWidget(Label_DPI_Count, 0, 0);
    limits->addWidget(DpiCountCombox, 0, 1);
    limits->addWidget(Label_Min_Value, 0, 2);
    limits->addWidget(MinvalueCombox, 0, 3);
    limits->addWidget(Label_Max_Value, 0, 4);
    limits->addWidget(MaxvalueCombox, 0, 5);
    right->addLayout(limits);
    QDpiListWidget = new QListWidget(this);
    named(QDpiListWidget, "QDpiListWidget");
    right->addWidget(QDpiListWidget, 1);
    label = makeLabel(this, "label", QStringLiteral("鼠标右击选择dpi挡位 拖动滑块调整速度"));
    right->addWidget(label);
    auto *rate = new QHBoxLayout;
    Wired_Label = makeLabel(this, "Wired_Label", GetLangText(876));
    Mose_RorCob = new QACombxBox(this);
    named(Mose_RorCob, "Mose_RorCob");
    Mose_RorCob->setMinimumSize(120, 35);
    rate->addWidget(Wired_Label);
    rate->addWidget(Mose_RorCob);
    rate->addStretch(1);
    right->addLayout(rate);
    outer->addLayout(right, 1);
}

void QQuorixStyDpiPage::InitLook()
{
    m_colors = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255),
                QColor(0, 255, 255), QColor(255, 255, 0), QColor(255, 0, 255)};
    ApplyAppFont(label_2, 25);
    ApplyAppFont(LabelDPIFileName, 25);
    for (QWidget *w : {static_cast<QWidget *>(label_3), static_cast<QWidget *>(ConfigList),
                       static_cast<QWidget *>(Wired_Label), static_cast<QWidget *>(Mose_RorCob)})
        ApplyAppFont(w, 18);
    for (QWidget *w : {static_cast<QWidget *>(Label_DPI_Count), static_cast<QWidget *>(label),
                       static_cast<QWidget *>(Label_Min_Value), static_cast<QWidget *>(Label_Max_Value),
                       static_cast<QWidget *>(ButAddConfig), static_cast<QWidget *>(ButCopy),
                       static_cast<QWidget *>(ButResetConfig), static_cast<QWidget *>(ButDelete),
                       static_cast<QWidget *>(DpiCountCombox), static_cast<QWidget *>(MinvalueCombox),
                       static_cast<QWidget *>(MaxvalueCombox)})
        ApplyAppFont(w, 15);
    QDpiListWidget->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar{background:transparent; width:4px; margin:0px 0px 0px 0px;}"
        "            QScrollBar::handle{background:rgba(223, 223, 225, 200); border:0px; border-radius:2px; margin:0px 0px 0px 0px;}"
        "            QScrollBar::handle:hover{background:lightgray;}"
        "            QScrollBar::handle:pressed{background:rgba(200, 200, 200, 255);}"
        "            QScrollBar::sub-page{background:transparent;}"
        "            QScrollBar::add-page{background:transparent;}"
        "            QScrollBar::up-arrow{background:transparent;}"
        "            QScrollBar::down-arrow{background:transparent;}"
        "            QScrollBar::sub-line{background:transparent; height:0px;}"
        "            QScrollBar::add-line{background:transparent; height:0px;}"));
}

void QQuorixStyDpiPage::ConnectSignals()
{
    connect(ConfigList, &QReghtListWidget::RightChick, this, &QQuorixStyDpiPage::on_ListDeleteChick);
    connect(ConfigList, &QListWidget::itemClicked, this, &QQuorixStyDpiPage::WaitForSecondClick);
    connect(ConfigList, &QListWidget::itemDoubleClicked, this, &QQuorixStyDpiPage::on_ConfigList_itemDoubleClicked);
    connect(ConfigList, &QListWidget::currentItemChanged, this, &QQuorixStyDpiPage::ShowDeleteFor);
    connect(ButAddConfig, &QPushButton::clicked, this, &QQuorixStyDpiPage::on_ButAddConfig_clicked);
    connect(ButCopy, &QPushButton::clicked, this, &QQuorixStyDpiPage::on_ButCopy_clicked);
    connect(ButDelete, &QPushButton::clicked, this, &QQuorixStyDpiPage::on_ButDelete_clicked);
    connect(ButResetConfig, &QPushButton::clicked, this, &QQuorixStyDpiPage::on_ButResetConfig_clicked);
    connect(MinvalueCombox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &QQuorixStyDpiPage::on_DpiValueThreadChange);
    connect(MaxvalueCombox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &QQuorixStyDpiPage::on_DpiValueThreadChange);
    HID_API *api = HID_API::instance();
    if (QHid_Threads_Manage *manager = api ? api->Manager() : nullptr) {
        connect(this, &QQuorixStyDpiPage::ChangeDpis, manager, &QHid_Threads_Manage::on_ChangeDpis);
        connect(this, &QQuorixStyDpiPage::MouseUpdataConfigPram, manager, &QHid_Threads_Manage::on_MouseUpdataConfigPram);
    }
    connect(Mose_RorCob, &QACombxBox::currentIndexChanged, this, &QQuorixStyDpiPage::on_Mose_RorCob_currentIndexChanged);
}

void QQuorixStyDpiPage::on_LanguageChange()
{
    label_3->setText(GetLangText(375));
    label_2->setText(QStringLiteral("DPI ") + GetLangText(161));
    ButAddConfig->setText(GetLangText(376));
    for (const auto &b : {qMakePair(ButCopy, 872u), qMakePair(ButResetConfig, 873u), qMakePair(ButDelete, 874u)}) {
        b.first->setText(GetLangText(b.second));
        b.first->setToolTip(GetLangText(b.second));
    }
    Wired_Label->setText(GetLangText(Mose_RorCob->items().isEmpty() ? 876 : 877));
    ConfigList->viewport()->update();
    Label_DPI_Count->setText(QStringLiteral("DPI ") + GetLangText(377));
    // The preset shown keeps its name in the new language.
    QListWidgetItem *shown = ConfigList->currentItem();
    // No preset named while the mouse's own stages are shown.
    LabelDPIFileName->setText(shown ? QPresetNameDelegate::DisplayName(shown->text())
                                    : ConfigList->count() ? QString() : GetLangText(381) + QStringLiteral("1"));
    // The limits of a loaded mouse stay as they are shown.
    uint max = 0, min = 0;
    ShowLimits(&max, &min);
    label->setText(GetLangText(380));
    Mose_RorCob->setToolTip(GetLangText(371));
}

// ---- helpers ----

QString QQuorixStyDpiPage::PresetDir() const
{
    MainWidget *main = MainWidget::instance();
    return main ? main->ProductDir() + QStringLiteral("/DpiConfig") : QString();
}

QString QQuorixStyDpiPage::PresetPath(const QString &name) const
{
    return QStringLiteral("%1/%2.ini").arg(PresetDir(), name);
}

QStringList QQuorixStyDpiPage::PresetNames() const
{
    QStringList names;
    for (int i = 0; i < ConfigList->count(); ++i)
        names << ConfigList->item(i)->text();
    return names;
}

QListWidgetItem *QQuorixStyDpiPage::FindPreset(const QString &name) const
{
    for (int i = 0; i < ConfigList->count(); ++i)
        if (ConfigList->item(i)->text() == name)
            return ConfigList->item(i);
    return nullptr;
}

QDpiPageItem *QQuorixStyDpiPage::RowAt(int position) const
{
    QListWidgetItem *item = QDpiListWidget->item(position);
    return item ? qobject_cast<QDpiPageItem *>(QDpiListWidget->itemWidget(item)) : nullptr;
}

bool QQuorixStyDpiPage::LimitsValid(uint *max, uint *min) const
{
    const uint lo = MinvalueCombox->currentText().toUInt();
    const uint hi = MaxvalueCombox->currentText().toUInt();
    if (lo == 0 || hi == 0 || lo > hi || hi > kMaxDpiLimit)
        return false;
    *max = hi;
    *min = lo;
    return true;
}

void QQuorixStyDpiPage::ShowLimits(uint *max, uint *min)
{
    if (!LimitsValid(max, min)) {
        *max = kMaxDpi;
        *min = kMinDpi;
    }
    Label_Max_Value->setText(GetLangText(378) + QStringLiteral(":%1").arg(*max));
    Label_Min_Value->setText(GetLangText(379) + QStringLiteral(":%1").arg(*min));
}

int QQuorixStyDpiPage::ChosenStageCount() const
{
    return DpiCountCombox->currentText().trimmed().toInt();
}

QVector<uint> QQuorixStyDpiPage::SentStages() const
{
    int n = ChosenStageCount();
    if (n <= 0)
        n = QDpiListWidget->count();
    QVector<uint> values;
    for (int i = 0; i < n && i < QDpiListWidget->count(); ++i) {
        QDpiPageItem *row = RowAt(i);
        if (row && !QDpiListWidget->item(i)->isHidden())
            values.append(row->committedValue());
    }
    return values;
}

uint QQuorixStyDpiPage::SelectedOrMarkedDpi(bool withMarked) const
{
    uint dpi = kNoStageDpi;
    for (int i = 0; i < QDpiListWidget->count(); ++i) {
        QListWidgetItem *item = QDpiListWidget->item(i);
        QDpiPageItem *row = RowAt(i);
        if (row && !item->isHidden() && (item->isSelected() || (withMarked && row->isChecked())))
            dpi = row->dpiValue();
    }
    return dpi;
}

QColor QQuorixStyDpiPage::StageColor(int position) const
{
    // More stages than colours: the colours repeat.
    if (m_colors.isEmpty())
        return QColor(255, 0, 0);
    return m_colors.at(position % m_colors.size());
}

std::shared_ptr<MouseConfigRecord> QQuorixStyDpiPage::CurrentRecord() const
{
    DeviceRecord *device = CurrentDevice();
    return device ? std::atomic_load(&device->mouseData) : nullptr;
}

QVector<uint> QQuorixStyDpiPage::StageValues() const
{
    return QDpiPageItem::VisibleStageValues(QDpiListWidget);
}

uint QQuorixStyDpiPage::CheckedStageDpi() const
{
    for (int i = 0; i < QDpiListWidget->count(); ++i) {
        QDpiPageItem *row = RowAt(i);
        if (row && !QDpiListWidget->item(i)->isHidden() && row->isChecked())
            return row->dpiValue();
    }
    return 0;
}

QStringList QQuorixStyDpiPage::ReportRateItems(uint maxRate)
{
    if (maxRate == 1000)
        return {QStringLiteral("1000"), QStringLiteral("500"), QStringLiteral("250"), QStringLiteral("125")};
    if (maxRate == 8000)
        return {QStringLiteral("8000"), QStringLiteral("4000"), QStringLiteral("2000"), QStringLiteral("1000"),
                QStringLiteral("500"), QStringLiteral("250"), QStringLiteral("125")};
    return {};
}

int QQuorixStyDpiPage::ReportRateIndex(uint maxRate, uint8_t subType, uint16_t code)
{
    int index = -1;
    if (maxRate == 1000 && subType == 4) {
        index = code;
    } else if (maxRate == 1000 && subType == 2) {
        index = code == 1 ? 3 : code == 2 ? 2 : code == 3 ? 1 : 0;
    } else if (maxRate == 8000 && subType == 4) {
        static const int table[] = {3, 4, 5, 6, 0, 1, 2};
        index = code < 7 ? table[code] : 0;
    }
    // A code past the items selects nothing.
    return index < ReportRateItems(maxRate).size() ? index : -1;
}

uint QQuorixStyDpiPage::FindFreeDpiValue(const QVector<uint> &used, uint min, uint max, int step)
{
    if (step <= 0)
        return min;
    for (uint v = max; v > min && v >= uint(step); v -= uint(step))
        if (!used.contains(v))
            return v;
    return min;
}

int QQuorixStyDpiPage::PresetNumber(const QString &text)
{
    int start = text.size();
    while (start > 0 && text.at(start - 1).isDigit() && text.at(start - 1).unicode() < 128)
        --start;
    return start == text.size() ? 0 : text.mid(start).toInt();
}

int QQuorixStyDpiPage::NextPresetNumber(const QStringList &names)
{
    int highest = 0;
    for (const QString &name : names)
        if (name.contains(kPrefix))
            highest = std::max(highest, PresetNumber(name.right(3)));
    // Past a number whose name another preset is shown under (a preset the user named "Preset 3").
    QStringList shown;
    for (const QString &name : names)
        shown << QPresetNameDelegate::DisplayName(name);
    int next = highest + 1;
    while (shown.contains(QPresetNameDelegate::DisplayName(kPrefix + QString::number(next))))
        ++next;
    return next;
}

// Runs of digits compare as numbers, the rest case-insensitively; the same in every locale
// (the system collator may have no numeric mode).
static int NaturalCompare(const QString &a, const QString &b)
{
    int i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool da = a.at(i).isDigit(), db = b.at(j).isDigit();
        if (da && db) {
            int ei = i, ej = j;
            while (ei < a.size() && a.at(ei).isDigit())
                ++ei;
            while (ej < b.size() && b.at(ej).isDigit())
                ++ej;
            QStringRef na = a.midRef(i, ei - i), nb = b.midRef(j, ej - j);
            while (na.size() > 1 && na.at(0) == QLatin1Char('0'))
                na = na.mid(1);
            while (nb.size() > 1 && nb.at(0) == QLatin1Char('0'))
                nb = nb.mid(1);
            if (na.size() != nb.size())
                return na.size() < nb.size() ? -1 : 1;
            if (const int c = na.compare(nb))
                return c;
            i = ei;
            j = ej;
            continue;
        }
        const QChar ca = a.at(i).toCaseFolded(), cb = b.at(j).toCaseFolded();
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    return (a.size() - i) - (b.size() - j);
}

QStringList QQuorixStyDpiPage::SortPresetNames(QStringList names)
{
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return NaturalCompare(a, b) < 0; });
    return names;
}

bool QQuorixStyDpiPage::IsAcceptablePresetName(const QString &name, const QStringList &taken)
{
    // A dot would hide the file from the listing (only "<name>.ini" is listed); "Base" is the
    // folder of the product's own preset.
    return IsSafeFileComponent(name) && !name.contains(QLatin1Char('.')) && name != QLatin1String("Base") &&
           name.trimmed() == name && !taken.contains(name) && !taken.contains(QPresetNameDelegate::DisplayName(name));
}

// ---- stage rows ----

void QQuorixStyDpiPage::SetDpiRange(uint max, uint min)
{
    // Limits that read 0, cross or pass any mouse would clamp every stage to nonsense: the rows
    // keep their range.
    if (max > 0 && min > 0 && min <= max && max <= kMaxDpiLimit)
        ApplyStageRange(max, min);
    Label_Min_Value->setText(GetLangText(379) + QStringLiteral(":%1").arg(min));
    Label_Max_Value->setText(GetLangText(378) + QStringLiteral(":%1").arg(max));
    {
        // Resetting the limits here is no user's choice: nothing may be sent for it. The
        // drop-downs name the limits the rows were given when they offer them, so that a preset
        // saved afterwards stores the limits its stages lie within.
        const QSignalBlocker blockMin(MinvalueCombox);
        const QSignalBlocker blockMax(MaxvalueCombox);
        MinvalueCombox->setCurrentIndex(std::max(0, MinvalueCombox->findText(QString::number(min))));
        MaxvalueCombox->setCurrentIndex(std::max(0, MaxvalueCombox->findText(QString::number(max))));
    }
    ButDelete->hide();
    MinvalueCombox->setEditable(false);
    MaxvalueCombox->setEditable(false);
}

void QQuorixStyDpiPage::AddStageRow(const QVector<uint> &values)
{
    QDpiListWidget->clear(); // deletes the items and their row widgets
    m_rows.clear();
    for (uint value : values)
        AppendStageRow(value);
}

QDpiPageItem *QQuorixStyDpiPage::AppendStageRow(uint value)
{
    const int position = QDpiListWidget->count();
    auto *item = new QListWidgetItem(QDpiListWidget);
    auto *row = new QDpiPageItem;
    row->setColor(StageColor(position));
    row->setIndex(position + 1);
    // The limits before the value: a row never holds a value past them, not even at its start.
    row->setDpiRange(m_rangeMax, m_rangeMin);
    row->setDpi(value);
    item->setSizeHint(QSize(353, 62));
    QDpiListWidget->setItemWidget(item, row);
    connect(row, &QDpiPageItem::RefushDefultDpiUi, this, &QQuorixStyDpiPage::on_RefushDefultDpiUi);
    connect(row, &QDpiPageItem::valueChange, this, &QQuorixStyDpiPage::on_valueChange);
    m_rows.append(row);
    return row;
}

void QQuorixStyDpiPage::ApplyStageRange(uint max, uint min)
{
    // Every row, hidden ones included: a row shown again later, or made later, has the limits too.
    m_rangeMax = max;
    m_rangeMin = min;
    for (QDpiPageItem *row : qAsConst(m_rows))
        row->setDpiRange(max, min);
}

void QQuorixStyDpiPage::SyncStageCount()
{
    int visible = 0;
    for (int i = 0; i < QDpiListWidget->count(); ++i)
        visible += QDpiListWidget->item(i)->isHidden() ? 0 : 1;
    const int at = DpiCountCombox->items().indexOf(QString::number(visible));
    if (visible > 0 && at >= 0)
        DpiCountCombox->setCurrentIndex(at);
}

void QQuorixStyDpiPage::SelectStage(uint dpi)
{
    for (int i = 0; i < QDpiListWidget->count(); ++i) {
        QDpiPageItem *row = RowAt(i);
        if (!row || QDpiListWidget->item(i)->isHidden())
            continue;
        row->setMChecked(row->dpiValue() == dpi);
    }
    SavePresetFile();
}

void QQuorixStyDpiPage::ClearPage()
{
    if (m_clickTimer->isActive())
        ClickTimeOver(); // a preset clicked just before the page is left is the user's choice still
    EndRename();
    ConfigList->clear();
    AddStageRow({});
    m_rangeMax = kMaxDpi; // the next product's rows start from no product's limits
    m_rangeMin = kMinDpi;
    Mose_RorCob->setItems({});
    LabelDPIFileName->setText(QPresetNameDelegate::DisplayName(FirstPreset));
}

// ---- presets ----

void QQuorixStyDpiPage::ApplyBaseLists()
{
    const QString dir = PresetDir();
    m_loading = true;
    {
        const std::unique_ptr<QSettings> ini(OpenIniFile(dir + QStringLiteral("/Base/Base.ini")));
        const QStringList counts = DpiPresetFile::List(*ini, QStringLiteral("DpiCountCombox/values"));
        DpiCountCombox->setItems(counts);
        // The chosen count is the count's index as well, so that what is sent matches what is shown.
        const int at = counts.indexOf(DpiPresetFile::Text(*ini, QStringLiteral("DpiCountCombox/select")));
        if (at >= 0)
            DpiCountCombox->setCurrentIndex(at);
        SyncStageCount();
        MinvalueCombox->clear();
        MinvalueCombox->addItems(DpiPresetFile::List(*ini, QStringLiteral("MinvalueCombox/values")));
        MinvalueCombox->setCurrentText(DpiPresetFile::Text(*ini, QStringLiteral("MinvalueCombox/select")));
        MaxvalueCombox->clear();
        MaxvalueCombox->addItems(DpiPresetFile::List(*ini, QStringLiteral("MaxvalueCombox/values")));
        MaxvalueCombox->setCurrentText(DpiPresetFile::Text(*ini, QStringLiteral("MaxvalueCombox/select")));
    }
    SetDpiRange(MaxvalueCombox->currentText().toUInt(), MinvalueCombox->currentText().toUInt());
    m_loading = false;
}

void QQuorixStyDpiPage::MarkMouseStage()
{
    if (const std::shared_ptr<MouseConfigRecord> record = CurrentRecord())
        MarkStage(record->currentDpi);
}

void QQuorixStyDpiPage::MarkStage(uint dpi)
{
    if (!StageValues().contains(dpi))
        return;
    for (int i = 0; i < QDpiListWidget->count(); ++i)
        if (QDpiPageItem *row = RowAt(i); row && !QDpiListWidget->item(i)->isHidden())
            row->setMChecked(row->dpiValue() == dpi);
}

void QQuorixStyDpiPage::InitPage()
{
    if (m_clickTimer->isActive())
        ClickTimeOver();
    EndRename();
    ConfigList->clear();
    const QString dir = PresetDir();
    if (dir.isEmpty())
        return;
    QStringList names;
    for (const QFileInfo &file : QDir(dir).entryInfoList(QDir::Files))
        if (file.completeSuffix() == QLatin1String("ini") && file.baseName() != QLatin1String("Base"))
            names << file.baseName();
    // The page shows the preset the mouse was given last, as its file holds it; the first preset
    // when that one is gone or is not this product's. Showing it sends and writes nothing. After
    // a restore the mouse holds stages of no preset: they are shown, and no preset is named.
    const bool mouseOwn = MouseHoldsNoPreset();
    QString shown;
    if (!mouseOwn)
        for (const QString &name : {ChosenPresetName(), FirstPreset})
            if (shown.isEmpty() && !name.isEmpty() && names.contains(name) && LoadPreset(PresetPath(name)))
                shown = name;
    if (shown.isEmpty()) {
        ApplyBaseLists();
        if (!mouseOwn)
            shown = FirstPreset;
        // Only a missing first preset is made, from the mouse's stages the page shows.
        if (!names.contains(FirstPreset)) {
            QDir().mkpath(dir);
            if (SavePreset(PresetPath(FirstPreset)))
                names << FirstPreset;
            else if (!HID_API::PageDeviceGoing())
                SayNotSaved(1045, FirstPreset);
        }
    }
    MarkMouseStage();
    ConfigList->addItems(SortPresetNames(names));
    QListWidgetItem *current = shown.isEmpty() ? nullptr : FindPreset(shown);
    // A first preset that could not be made is not named as if it were stored.
    LabelDPIFileName->setText(current ? QPresetNameDelegate::DisplayName(shown) : QString());
    if (current)
        ConfigList->setCurrentItem(current);
    ShowDeleteFor(current);
}

QString QQuorixStyDpiPage::ChosenPresetName()
{
    MainWidget *main = MainWidget::instance();
    const std::unique_ptr<QSettings> ini(main ? main->OpenMouseParamConfig() : nullptr);
    return ini ? DpiPresetFile::Text(*ini, QStringLiteral("DpiPreset/name")) : QString();
}

bool QQuorixStyDpiPage::MouseHoldsNoPreset()
{
    MainWidget *main = MainWidget::instance();
    const std::unique_ptr<QSettings> ini(main ? main->OpenMouseParamConfig() : nullptr);
    return ini && NamesNoPreset(*ini);
}

bool QQuorixStyDpiPage::ForgetChosenPreset()
{
    MainWidget *main = MainWidget::instance();
    const std::unique_ptr<QSettings> ini(main ? main->OpenMouseParamConfig() : nullptr);
    if (!ini || NamesNoPreset(*ini))
        return true;
    ini->setValue(QStringLiteral("DpiPreset/name"), QString()); // recorded, naming none
    return CheckedSave::SyncSettings(*ini);
}

void QQuorixStyDpiPage::RecordChosenPreset(const QString &name)
{
    if (!WriteChosenPreset(name))
        SayNotSaved(1046, name);
}

bool QQuorixStyDpiPage::WriteChosenPreset(const QString &name)
{
    MainWidget *main = MainWidget::instance();
    if (!main || HID_API::PageDeviceGoing() || ChosenPresetName() == name)
        return true; // a mouse that went keeps its file as it was
    const std::unique_ptr<QSettings> ini(main->OpenMouseParamConfig());
    if (!ini)
        return true;
    ini->setValue(QStringLiteral("DpiPreset/name"), name);
    return CheckedSave::SyncSettings(*ini);
}

void QQuorixStyDpiPage::SayNotSaved(uint textId, const QString &name) const
{
    // A tip, not a question: saves run from row commits and the mouse's own DPI button, where a
    // wait would let the rows be rebuilt under their caller.
    if (MainWidget *main = MainWidget::instance())
        main->ShowBottomTip(GetLangText(297),
                            CheckedSave::WithCause(GetLangText(textId).arg(QPresetNameDelegate::DisplayName(name))));
}

bool QQuorixStyDpiPage::SavePreset(const QString &path)
{
    MainWidget *main = MainWidget::instance();
    DpiPreset p;
    p.productName = main ? main->CurrentProductName() : QString();
    p.countValues = DpiCountCombox->items();
    p.countSelect = DpiCountCombox->currentText();
    p.minValues = ComboItems(MinvalueCombox);
    p.minSelect = MinvalueCombox->currentText();
    p.maxValues = ComboItems(MaxvalueCombox);
    p.maxSelect = MaxvalueCombox->currentText();
    p.select = 3;
    for (int i = 0; i < m_rows.size(); ++i) {
        p.stageValues << QString::number(m_rows.at(i)->dpiValue()); // not a half-typed text
        if (m_rows.at(i)->isChecked())
            p.select = i;
    }
    return DpiPresetFile::Write(path, p);
}

bool QQuorixStyDpiPage::LoadPreset(const QString &path)
{
    MainWidget *main = MainWidget::instance();
    DpiPreset p = DpiPresetFile::Read(path);
    // A preset saved for another product is never applied (a missing file names none).
    if (!main || p.productName.isEmpty() || p.productName != main->CurrentProductName())
        return false;
    // A preset saved without limits (an older or hand-made file) has the product's own ones.
    if (p.minValues.isEmpty() || p.maxValues.isEmpty()) {
        const DpiPreset base = DpiPresetFile::Read(PresetDir() + QStringLiteral("/Base/Base.ini"));
        if (p.minValues.isEmpty()) {
            p.minValues = base.minValues;
            p.minSelect = base.minSelect;
        }
        if (p.maxValues.isEmpty()) {
            p.maxValues = base.maxValues;
            p.maxSelect = base.maxSelect;
        }
    }
    m_loading = true;
    DpiCountCombox->setItems(p.countValues);
    const int count = p.countValues.indexOf(p.countSelect);
    if (count >= 0)
        DpiCountCombox->setCurrentIndex(count);
    MinvalueCombox->clear();
    MinvalueCombox->addItems(p.minValues);
    MinvalueCombox->setCurrentIndex(p.minValues.indexOf(p.minSelect));
    MaxvalueCombox->clear();
    MaxvalueCombox->addItems(p.maxValues);
    MaxvalueCombox->setCurrentIndex(p.maxValues.indexOf(p.maxSelect));
    // The preset's own limits, in the labels and on every row, whether or not it held stages; a
    // stored value past them reads as the limit, on the page and in what is saved and sent.
    uint max = 0, min = 0;
    ShowLimits(&max, &min);
    ApplyStageRange(max, min);
    if (!p.stageValues.isEmpty()) {
        QVector<uint> values;
        for (const QString &v : p.stageValues)
            values << v.trimmed().toUInt();
        AddStageRow(values);
        if (QDpiPageItem *marked = RowAt(p.select)) {
            marked->setMChecked(true);
            QDpiListWidget->item(p.select)->setSelected(true);
        }
        const int visible = p.countSelect.toInt() % 256;
        for (int i = 0; i < QDpiListWidget->count(); ++i)
            QDpiListWidget->item(i)->setHidden(i >= visible);
    }
    m_loading = false;
    return true;
}

bool QQuorixStyDpiPage::SavePresetFile()
{
    // With no preset in use (the mouse's own stages after a restore) a change goes to the mouse
    // only: no preset the user did not choose is written.
    QListWidgetItem *item = ConfigList->currentItem();
    if (!item)
        return true;
    m_notStored = !SavePreset(PresetPath(item->text()));
    if (!m_notStored)
        return true;
    if (HID_API::PageDeviceGoing()) // a mouse that went keeps its presets: nothing to say
        m_notStored = false;
    else
        SayNotSaved(1045, item->text());
    return false;
}

void QQuorixStyDpiPage::AddNumberedPreset(const QString &sourceFile)
{
    const QString name = kPrefix + QString::number(NextPresetNumber(PresetNames()));
    // The list names only presets that have a file.
    if (!CheckedSave::CopyFile(sourceFile, PresetPath(name))) {
        SayNotSaved(1047, name);
        return;
    }
    ConfigList->addItem(name);
}

bool QQuorixStyDpiPage::RemovePreset(QListWidgetItem *item, QString *cause)
{
    // The file first: the list names only presets that have a file.
    QFile file(PresetPath(item->text()));
    if (QFileInfo(file.fileName()).isFile() && !file.remove()) {
        *cause = file.errorString();
        return false;
    }
    delete ConfigList->takeItem(ConfigList->row(item));
    return true;
}

void QQuorixStyDpiPage::SayNotRemoved(const QString &name, const QString &cause) const
{
    if (MainWidget *main = MainWidget::instance())
        main->ShowBottomTip(GetLangText(297), GetLangText(1096).arg(QPresetNameDelegate::DisplayName(name)) +
                                                  QLatin1Char(' ') + cause);
}

void QQuorixStyDpiPage::ShowDeleteFor(QListWidgetItem *current)
{
    // Shown only where it acts: the first preset is never removed.
    ButDelete->setVisible(current && current->text() != FirstPreset);
}

void QQuorixStyDpiPage::on_ButAddConfig_clicked()
{
    MainWidget *main = MainWidget::instance();
    if (!main || !CurrentDevice())
        return;
    if (ConfigList->count() >= 10) {
        ButAddConfig->setEnabled(false);
        main->ShowMessage(kGreyBar, GetLangText(382), true);
        ButAddConfig->setEnabled(true);
        return;
    }
    AddNumberedPreset(PresetDir() + QStringLiteral("/Base/Base.ini"));
}

void QQuorixStyDpiPage::on_ButCopy_clicked()
{
    if (!CurrentDevice() || ConfigList->count() >= 10 || !ConfigList->currentItem())
        return;
    AddNumberedPreset(PresetPath(ConfigList->currentItem()->text()));
}

void QQuorixStyDpiPage::on_ButDelete_clicked()
{
    MainWidget *main = MainWidget::instance();
    QListWidgetItem *current = ConfigList->currentItem();
    if (!main || !current || current->text() == FirstPreset)
        return;
    const QString name = current->text();
    if (main->ShowMessage(kGreyBar, GetLangText(383).replace(QStringLiteral("%s"), QPresetNameDelegate::DisplayName(name)), false) != 1)
        return;
    // A mouse that goes while the question is open takes the list with it: the preset is
    // looked up again by its name.
    current = FindPreset(name);
    if (!current || !CurrentDevice())
        return;
    // The record names the preset that stays before the file goes: whenever the program stops,
    // the preset it names has a file.
    const QString recorded = ChosenPresetName();
    if (!WriteChosenPreset(FirstPreset)) {
        SayNotSaved(1046, FirstPreset);
        return;
    }
    QString cause;
    if (!RemovePreset(current, &cause)) {
        if (!recorded.isEmpty() && recorded != FirstPreset)
            WriteChosenPreset(recorded); // still in use, and still there
        SayNotRemoved(name, cause);
        return;
    }
    LabelDPIFileName->clear();
    if (QListWidgetItem *first = FindPreset(FirstPreset)) {
        ConfigList->setCurrentItem(first);
        if (LoadPreset(PresetPath(FirstPreset))) {
            LabelDPIFileName->setText(QPresetNameDelegate::DisplayName(FirstPreset));
            SendDpiStages(CurrentDevice());
        }
    }
    ShowDeleteFor(ConfigList->currentItem());
}

void QQuorixStyDpiPage::on_ListDeleteChick()
{
    DelayMs(200);
    on_ButDelete_clicked();
}

void QQuorixStyDpiPage::on_ButResetConfig_clicked()
{
    MainWidget *main = MainWidget::instance();
    QListWidgetItem *target = ConfigList->currentItem();
    if (!target && !ConfigList->selectedItems().isEmpty())
        target = ConfigList->selectedItems().first();
    if (!target)
        target = FindPreset(FirstPreset); // the mouse's own stages shown: the one that takes the defaults
    if (!main || !target || !CurrentDevice())
        return;
    const QString name = target->text();
    if (main->ShowMessage(kGreyBar, GetLangText(384), false) != 1)
        return;
    if (!FindPreset(name) || !CurrentDevice())
        return; // the mouse went while the question was open, its presets with it
    // The first preset is the one that stays: it takes the defaults, so that the preset named
    // afterwards holds what the mouse is given. Replaced whole or not at all, and before any
    // other preset is removed: a preset removed before a copy that fails would be lost.
    const QString file = PresetPath(FirstPreset);
    QFile base(PresetDir() + QStringLiteral("/Base/Base.ini"));
    if (!base.open(QIODevice::ReadOnly) || !CheckedSave::WriteFile(file, base.readAll())) {
        SayNotSaved(1045, FirstPreset);
        return;
    }
    if (!FindPreset(FirstPreset))
        ConfigList->addItem(FirstPreset); // it has a file now
    // Then the record names it, and only then do the others go: whenever the program stops, the
    // preset it names has a file. Not recorded: every other preset stays.
    if (!WriteChosenPreset(FirstPreset)) {
        SayNotSaved(1046, FirstPreset);
        return;
    }
    const bool applied = LoadPreset(file);
    const QVector<uint> values = SentStages();
    const uint current = SelectedOrMarkedDpi(false);
    QString kept, cause;
    for (int i = ConfigList->count() - 1; i >= 0; --i)
        if (ConfigList->item(i)->text() != FirstPreset && !RemovePreset(ConfigList->item(i), &cause))
            kept = ConfigList->item(i)->text();
    ConfigList->setCurrentItem(FindPreset(FirstPreset));
    ButDelete->hide();
    if (applied && !values.isEmpty())
        Q_EMIT ChangeDpis(values, int(current));
    LabelDPIFileName->setText(QPresetNameDelegate::DisplayName(FirstPreset));
    if (!kept.isEmpty())
        SayNotRemoved(kept, cause);
}

void QQuorixStyDpiPage::WaitForSecondClick(QListWidgetItem *item)
{
    DeviceRecord *device = CurrentDevice();
    if (!item || !device)
        return;
    m_clicked = QPersistentModelIndex(ConfigList->model()->index(ConfigList->row(item), 0));
    m_clickDevice = device->deviceId;
    m_clickTimer->start(QApplication::doubleClickInterval());
}

void QQuorixStyDpiPage::ClickTimeOver()
{
    m_clickTimer->stop();
    const int row = m_clicked.isValid() ? m_clicked.row() : -1;
    m_clicked = QPersistentModelIndex();
    // A mouse that went while the click waited (no current device then), or another one shown
    // since, is given nothing.
    DeviceRecord *device = CurrentDevice();
    if (row >= 0 && device && device->deviceId == m_clickDevice)
        on_ConfigList_itemClicked(ConfigList->item(row));
}

void QQuorixStyDpiPage::on_ConfigList_itemClicked(QListWidgetItem *item)
{
    if (!item || !CurrentDevice())
        return;
    LabelDPIFileName->setText(QPresetNameDelegate::DisplayName(item->text()));
    if (LoadPreset(PresetPath(item->text()))) {
        // The rows held an edit their file refused: the preset loaded now replaces it.
        MainWidget *main = MainWidget::instance();
        if (TakeNotStored() && main)
            main->ShowBottomTip(GetLangText(297), GetLangText(1162));
        const QVector<uint> values = SentStages();
        if (!values.isEmpty())
            Q_EMIT ChangeDpis(values, int(SelectedOrMarkedDpi(true)));
        RecordChosenPreset(item->text()); // the page opens on it next time
    }
    ShowDeleteFor(item);
}

void QQuorixStyDpiPage::on_ConfigList_itemDoubleClicked(QListWidgetItem *item)
{
    if (!item || item->text() == FirstPreset)
        return;
    // The first click of the double click chose the preset: it is loaded when the edit ends,
    // so that no busy sign covers the editor.
    m_loadAfterRename = m_clickTimer->isActive();
    m_clickTimer->stop();
    if (!m_editor) {
        m_editor = new QItemInputWin;
        connect(m_editor.data(), &QLineEdit::returnPressed, this, &QQuorixStyDpiPage::on_returnPressed);
    }
    m_editor->setText(QPresetNameDelegate::DisplayName(item->text())); // as the list shows it
    m_editor->selectAll(); // a typed name replaces it
    ConfigList->setItemWidget(item, m_editor);
    m_editor->setFocus();
    ShowDeleteFor(ConfigList->currentItem());
}

void QQuorixStyDpiPage::on_returnPressed()
{
    if (!m_editor)
        return;
    const QString name = m_editor->text();
    const bool load = m_loadAfterRename;
    QListWidgetItem *current = ConfigList->currentItem();
    // The other presets are also taken under the names the list shows them by ("Preset 2").
    QStringList taken = PresetNames();
    for (const QString &other : PresetNames())
        if (!current || other != current->text())
            taken << QPresetNameDelegate::DisplayName(other);
    // A name given back as shown keeps the file's own.
    const bool givenBack = current && name == QPresetNameDelegate::DisplayName(current->text());
    if (!givenBack && current && !name.isEmpty() && IsAcceptablePresetName(name, taken) && current->text() != FirstPreset) {
        // The files and the record first: the list never shows a name that has no file.
        const QString old = current->text();
        if (RenamePresetFile(old, name)) {
            current->setText(name);
            // The heading names the preset in use by its new name as well.
            if (LabelDPIFileName->text() == QPresetNameDelegate::DisplayName(old))
                LabelDPIFileName->setText(QPresetNameDelegate::DisplayName(name));
        } else if (!HID_API::PageDeviceGoing()) {
            SayNotSaved(1070, old);
        }
    }
    EndRename();
    // The preset double-clicked is chosen as its click would have chosen it (the one in use stays).
    current = ConfigList->currentItem();
    if (load && current && LabelDPIFileName->text() != QPresetNameDelegate::DisplayName(current->text()))
        on_ConfigList_itemClicked(current);
}

bool QQuorixStyDpiPage::RenamePresetFile(const QString &from, const QString &to)
{
    // A copy through the checked save, then the old file goes: QFile::rename falls back to an
    // unchecked copy that removes the source even when the copy was cut short. The record of the
    // preset in use moves between the two, so that whenever the program stops it names a file.
    if (HID_API::PageDeviceGoing() || !CheckedSave::CopyFile(PresetPath(from), PresetPath(to)))
        return false;
    const bool inUse = ChosenPresetName() == from;
    if ((!inUse || WriteChosenPreset(to)) && QFile::remove(PresetPath(from)))
        return true;
    // The preset keeps its old name, listed once; the record names it again before the new
    // file goes, or keeps naming the new one, whose file then stays.
    if (!inUse || ChosenPresetName() == from || WriteChosenPreset(from))
        QFile::remove(PresetPath(to));
    return false;
}

void QQuorixStyDpiPage::EndRename()
{
    m_loadAfterRename = false;
    if (!m_editor)
        return;
    QItemInputWin *editor = m_editor.data();
    m_editor.clear();
    // Removing it takes its focus away: that end-of-edit notice must find no edit.
    disconnect(editor, nullptr, this, nullptr);
    for (int i = 0; i < ConfigList->count(); ++i) {
        if (ConfigList->itemWidget(ConfigList->item(i)) == editor) {
            ConfigList->removeItemWidget(ConfigList->item(i));
            return;
        }
    }
    editor->deleteLater();
}

// ---- stage changes ----

void QQuorixStyDpiPage::on_DpiCountCombox_currentIndexChanged(int index)
{
    const std::shared_ptr<MouseConfigRecord> record = CurrentRecord();
    const int step = CurrentDeviceDpiStep();
    if (index < 0 || m_loading || !record || step <= 0)
        return;
    const int rowCount = QDpiListWidget->count();
    const int n = DpiCountCombox->items().value(index).toInt();
    if (n <= 0)
        return;
    const uint chk = CheckedStageDpi();
    const uint max = m_rangeMax, min = m_rangeMin;
    for (int i = rowCount; i < n; ++i)
        AppendStageRow(FindFreeDpiValue(StageValues(), min, max, step));
    for (int i = 0; i < QDpiListWidget->count(); ++i)
        QDpiListWidget->item(i)->setHidden(i >= n);
    QVector<uint> values;
    for (QDpiPageItem *row : m_rows)
        values.append(row->dpiValue());
    for (int i = 0; i < QDpiListWidget->count(); ++i)
        QDpiListWidget->item(i)->setSelected(i == n - 1);
    if (chk > 0 && !values.mid(0, n).contains(chk))
        QDpiListWidget->item(0)->setSelected(true);
    QVector<uint> base;
    {
        const std::unique_ptr<QSettings> ini(OpenIniFile(PresetDir() + QStringLiteral("/Base/Base.ini")));
        for (const QString &v : DpiPresetFile::List(*ini, QStringLiteral("QDpiListWidget/values")))
            base.append(v.trimmed().toUInt());
    }
    for (int i = 0; i < values.size(); ++i) {
        if (values.count(values.at(i)) <= 1 || i >= base.size() || base.at(i) == 0)
            continue;
        // The Base value within the limits; when that is a stage already settled above (lower
        // limits bring several Base values onto one), the first free value below the upper
        // limit, as a new stage takes.
        uint replacement = std::max(min, std::min(max, base.at(i)));
        if (values.mid(0, i).contains(replacement))
            replacement = FindFreeDpiValue(values, min, max, step);
        values[i] = replacement;
    }
    uint current = chk;
    bool marked = false;
    for (int i = 0; i < m_rows.size(); ++i) {
        m_rows.at(i)->setDpi(values.at(i));
        m_rows.at(i)->setMChecked(false);
        if (i < n && values.at(i) == chk) {
            m_rows.at(i)->setMChecked(true);
            marked = true;
        }
    }
    if (!marked) {
        const int last = n - 1;
        m_rows.at(last)->setMChecked(true);
        QDpiListWidget->item(last)->setSelected(true);
        current = values.at(last);
        values = values.mid(0, values.indexOf(current) + 1);
    }
    // Only the chosen number of stages reaches the mouse; the preset keeps every row.
    values = values.mid(0, n);
    SavePresetFile();
    Q_EMIT ChangeDpis(values, int(current));
}

void QQuorixStyDpiPage::on_DpiValueThreadChange(int index)
{
    uint max = 0, min = 0;
    if (index < 0 || m_loading || !LimitsValid(&max, &min) || !CurrentDevice())
        return;
    ShowLimits(&max, &min);
    ApplyStageRange(max, min);
    SendDpiStages(CurrentDevice());
    // The limits and the stages they clamped belong to the preset, as every other DPI change.
    SavePresetFile();
}

void QQuorixStyDpiPage::SendDpiStages(DeviceRecord *device)
{
    const std::shared_ptr<MouseConfigRecord> record = device ? std::atomic_load(&device->mouseData) : nullptr;
    if (!record)
        return;
    const int n = ChosenStageCount();
    QVector<uint32_t> values;
    uint8_t stage = record->currentStage;
    uint32_t dpi = record->currentDpi;
    for (int i = 0; i < n && i < QDpiListWidget->count(); ++i) {
        QDpiPageItem *row = RowAt(i);
        if (!row || QDpiListWidget->item(i)->isHidden())
            continue;
        values.append(row->dpiValue());
        if (row->isChecked()) {
            stage = static_cast<uint8_t>(values.size());
            dpi = row->dpiValue();
        }
    }
    if (values.isEmpty())
        return;
    record->SetStages(values, stage, dpi); // the manager's thread may be sending the stages
    Q_EMIT MouseUpdataConfigPram(MouseParamWriter::DpiStagesCode);
}

void QQuorixStyDpiPage::on_RefushDefultDpiUi(QWidget *row)
{
    auto *sender = qobject_cast<QDpiPageItem *>(row);
    if (!sender || QLatin1String(row->metaObject()->className()) != QLatin1String("QDpiPageItem"))
        return;
    for (QDpiPageItem *r : m_rows)
        r->setMChecked(false);
    sender->setMChecked(true);
    on_SetDefultDpi(sender);
}

void QQuorixStyDpiPage::on_SetDefultDpi(QWidget *row)
{
    auto *sender = qobject_cast<QDpiPageItem *>(row);
    if (!sender || !CurrentRecord())
        return;
    const QVector<uint> values = SentStages();
    if (!values.isEmpty())
        Q_EMIT ChangeDpis(values, int(sender->committedValue()));
    SavePresetFile();
}

void QQuorixStyDpiPage::on_valueChange(QWidget *row, uint value)
{
    if (!CurrentRecord())
        return;
    for (QDpiPageItem *r : m_rows)
        r->setMChecked(r == row);
    const QVector<uint> values = SentStages();
    if (!values.isEmpty())
        Q_EMIT ChangeDpis(values, int(value));
    SavePresetFile();
}

// ---- report rate ----

void QQuorixStyDpiPage::SetupReportRate(DeviceRecord *device, const MouseConfigRecord *record)
{
    Mose_RorCob->setItems({});
    Wired_Label->setText(GetLangText(877));
    if (!device || !record)
        return;
    uint max = 1000;
    if (device->subType == 4)
        max = record->maxReportRate;
    const QStringList items = ReportRateItems(max);
    if (!items.isEmpty())
        Mose_RorCob->setItems(items);
    const int index = ReportRateIndex(max, device->subType, record->reportRate);
    if (index >= 0)
        Mose_RorCob->setCurrentIndex(index);
}

void QQuorixStyDpiPage::on_Mose_RorCob_currentIndexChanged(int index)
{
    const int hz = Mose_RorCob->items().value(index).toInt();
    if (hz <= 0 || !CurrentRecord())
        return;
    MouseParamWriter::WriteReportRate(hz);
    if (QLStyleMouseTabWidget *tab = QLStyleMouseTabWidget::instance())
        tab->on_UpdataMouseRor();
}
