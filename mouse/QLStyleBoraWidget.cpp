/*
 * The frame of the mouse key page: it builds the configuration list tabs from an item list file,
 * one page (a QGradualChangeLine) per picture of a product configuration, and keeps track of which
 * user configuration is in use. Every key edit and every configuration choice goes through
 * SaveAndSend, which saves the rows into the XML of the configuration in use, copies them into a
 * shared snapshot stamped with a new ticket, and signals the worker manager. Workers read that
 * copy through KeySnapshot and report through KeyWriteEnded, which queues on_KeyWriteEnded onto
 * the frame's thread. A chosen configuration is stored as in use only once a write answering its
 * ticket reports it written; otherwise the page goes back to the previous one. The snapshot, the
 * ticket counter and the frame pointer are shared across threads under one mutex.
 */
#include "mouse/QLStyleBoraWidget.h"
#include "app/CheckedSave.h"
#include "app/NestedWait.h"
#include "app/MainWidget.h"
#include "app/QXM_Process.h"
#include "device/HID_API.h"
#include "device/QHid_Threads_Manage.h"
#include "macros/QGenerateFile.h"
#include "mouse/QGradualChangeLine.h"
#include "mouse/QLStyleMouseTabWidget.h"
#include "mouse/QLineInfo.h"
#include "mouse/QLineLabelHead.h"
#include "mouse/QBackLineMange.h"
#include "mouse/MouseButtonPlaces.h"
#include "macros/ConfigDirFiles.h"
#include "app/IniOpeners.h"
#include "app/LogWriter.h"
#include "device/DpiConfigRecord.h"
#include "device/QDpiConfigMange.h"
#include "keyboard/ConfigItemList.h"
#include "keyboard/QConfigList.h"
#include "keyboard/QLeftMuenTabWidget.h"
#include "macros/OpenXmlDocument.h"
#include "macros/QConfigDirs.h"
#include "widgets/AppFont.h"
#include "widgets/QDarkScreenWidget.h"
#include "widgets/QLStylRadioButton.h"
#include "widgets/QLayerNavigationBar.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMetaMethod>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QThread>
#include <QVBoxLayout>

#include <memory>

#include <mutex>

namespace {
// The one frame instance() returns: set by the constructor, cleared by the destructor only while
// it still points at that frame.
QLStyleBoraWidget *s_frame = nullptr;
std::mutex s_snapshotLock; // also guards s_frame against a worker's report
// The latest copy of every row that workers read; TakeKeySnapshot replaces it whole, and
// SaveAndSend stamps its ticket and choice flag.
MouseKeySnapshot s_snapshot;
// Pre-incremented before use, so the first send gets ticket 1 and a ticket of 0 always means the
// snapshot was never sent.
uint64_t s_lastTicket = 0;

// Depth-first over the whole child tree, so columns nested inside the stacked widget are found, in
// children order; a column's own children are searched as well.
void CollectColumns(const QObject *parent, QVector<QGradualChangeLine *> &out)
{
    for (QObject *child : parent->children()) {
        if (auto *column = qobject_cast<QGradualChangeLine *>(child))
            out.append(column);
        CollectColumns(child, out);
    }
}

// Every list's drag signals reach every column, and each column decides by its own visibility
// whether to take them. The connections are not unique, so connecting one pair twice would deliver
// each drag twice.
void ConnectListToColumn(QConfigList *list, QGradualChangeLine *column)
{
    QObject::connect(list, &QConfigList::DragLeftMove, column, &QGradualChangeLine::on_MouseDragMove);
    QObject::connect(list, &QConfigList::DragLeftRePress, column, &QGradualChangeLine::on_MouseDragRePress);
    QObject::connect(list, &QConfigList::DragLeftPixRePress, column, &QGradualChangeLine::on_MouseDragPixRePress);
}
} // namespace

QLStyleBoraWidget::QLStyleBoraWidget(QWidget *parent) : QWidget(parent)
{
    // The widgets must exist before any of the lines below hide, style or connect them.
    setupUi();
    // The panel's button stays in view: the panel is the only way to add, rename, import,
    // export and choose configurations.
    ConfigenameLabel->hide();
    ButLock_LeftWidget->hide();
    // A large red X laid over the tab widget while the left panel is locked;
    // on_ButLock_LeftWidget_clicked sizes and shows it.
    m_LockCover = new QLabel(QStringLiteral("X"), tabWidget_2);
    m_LockCover->setStyleSheet(QStringLiteral("font: 87 80pt 'Arial Black';color: rgb(252, 11, 8);"));
    m_LockCover->setAlignment(Qt::AlignCenter);
    m_LockCover->hide();
    // The configuration panel sits over the left panel, hidden until ButConfig opens it.
    m_ConfigDirs = new QConfigDirs(LeftWidget);
    m_ConfigDirs->hide();
    ApplyAppFont(ConfigenameLabel, 15);
    {
        // Set under the lock because KeyWriteEnded reads s_frame from a worker's thread.
        std::lock_guard<std::mutex> lock(s_snapshotLock);
        s_frame = this;
    }
    connect(QXM_Process::instance(), &QXM_Process::LanguageChange, this, &QLStyleBoraWidget::on_LanguageChange);
    connect(layerNavigationBar, QOverload<int, QString>::of(&QLayerNavigationBar::ButtonChange), this,
            &QLStyleBoraWidget::on_ButtonChange);
    connect(m_ConfigDirs, &QConfigDirs::Itemclicked, this, &QLStyleBoraWidget::on_ConfigDirs_Itemclicked);
    // The configuration tab lists what the panel made, renamed or deleted without a new opening.
    for (const auto changed : {&QConfigDirs::AddFile, &QConfigDirs::DeleteFil, &QConfigDirs::RenameFil, &QConfigDirs::InPutFile})
        connect(m_ConfigDirs, changed, this, [this] {
            // Each configuration tab reloads its user configuration items from disk.
            for (QConfigList *list : qAsConst(m_ConfigLists))
                list->LoadUserConfigItems();
        });
    connect(ButConfig, &QPushButton::clicked, this, &QLStyleBoraWidget::on_ButConfig_clicked);
    connect(ButLock_LeftWidget, &QPushButton::clicked, this, &QLStyleBoraWidget::on_ButLock_LeftWidget_clicked);
    connect(But_Left_Move, &QPushButton::clicked, this, &QLStyleBoraWidget::on_But_Left_Move_clicked);
    connect(But_Reight_Move, &QPushButton::clicked, this, &QLStyleBoraWidget::on_But_Reight_Move_clicked);
    // Connected only if the HID_API and its manager already exist now; SaveAndSend checks
    // isSignalConnected to catch a frame built without them.
    if (HID_API *api = HID_API::instance())
        if (QHid_Threads_Manage *manager = api->Manager())
            connect(this, &QLStyleBoraWidget::ZrMouseKeyValueChange, manager,
                    &QHid_Threads_Manage::on_MouseKeysValueCHange);
    // The tooltips are set once here and again on each language change.
    on_LanguageChange();
    SetTabButtonStyle();
}

namespace {
// A 23 by 23 checkable icon button: the first image (on) fills %1 and shows while checked, the
// second (off) fills %2 and shows otherwise.
QPushButton *LeftPanelButton(QWidget *parent, const char *name, const QString &on, const QString &off)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setCheckable(true);
    button->setFixedSize(23, 23);
    button->setStyleSheet(QStringLiteral("QPushButton{border:none;color:transparent;image:url(%2);}"
                                         "QPushButton:checked{image:url(%1);}"
                                         "QPushButton:hover{background-color: rgb(14, 131, 220);border-radius:5px;}")
                              .arg(on, off));
    return button;
}
} // namespace

// Builds the left panel (at most 300 px wide: name label, panel and lock buttons, tab bar, tab
// widget) and the right side (product label, level bar, a fixed 900 by 630 area holding the
// stacked pages, and the two arrows).
void QLStyleBoraWidget::setupUi()
{
    setObjectName(QStringLiteral("QLStyleBoraWidget"));
    setStyleSheet(QStringLiteral("#QLStyleBoraWidget\n{\n  background-color:#010203;\n}"));
    auto *outer = new QHBoxLayout(this);
    LeftWidget = new QWidget(this);
    LeftWidget->setObjectName(QStringLiteral("LeftWidget"));
    LeftWidget->setMaximumWidth(300);
    LeftWidget->setStyleSheet(
        QStringLiteral("#LeftWidget\n{\n border:none;\n border-radius:15px;\n  background-color:#131213;\n}"));
    auto *left = new QVBoxLayout(LeftWidget);
    auto *top = new QHBoxLayout;
    ConfigenameLabel = new QLabel(LeftWidget);
    ConfigenameLabel->setObjectName(QStringLiteral("ConfigenameLabel"));
    ConfigenameLabel->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255);"));
    top->addWidget(ConfigenameLabel, 1);
    const QString images = QStringLiteral(":/new/prefix1/Imges/");
    ButConfig = LeftPanelButton(LeftWidget, "ButConfig", images + QStringLiteral("Services_35px.png"),
                                images + QStringLiteral("Un_Services_35px.png"));
    ButLock_LeftWidget = LeftPanelButton(LeftWidget, "ButLock_LeftWidget", images + QStringLiteral("lock_35.png"),
                                         images + QStringLiteral("unlock_35.png"));
    top->addWidget(ButConfig);
    top->addWidget(ButLock_LeftWidget);
    left->addLayout(top);
    Tab_BarWidget = new QWidget(LeftWidget);
    Tab_BarWidget->setObjectName(QStringLiteral("Tab_BarWidget"));
    Tab_BarWidget->setMinimumHeight(30);
    // BuildConfigButtons puts one radio button per configuration tab into this layout.
    m_TabBarLayout = new QHBoxLayout(Tab_BarWidget);
    m_TabBarLayout->setContentsMargins(0, 0, 0, 0);
    left->addWidget(Tab_BarWidget);
    tabWidget_2 = new QLeftMuenTabWidget(LeftWidget);
    tabWidget_2->setObjectName(QStringLiteral("tabWidget_2"));
    tabWidget_2->setMinimumWidth(295);
    left->addWidget(tabWidget_2, 1);
    outer->addWidget(LeftWidget);

    auto *right = new QVBoxLayout;
    ProDuctNameLabel = new QLabel(this);
    ProDuctNameLabel->setObjectName(QStringLiteral("ProDuctNameLabel"));
    right->addWidget(ProDuctNameLabel);
    layerNavigationBar = new QLayerNavigationBar(this);
    layerNavigationBar->setObjectName(QStringLiteral("layerNavigationBar"));
    layerNavigationBar->setMinimumHeight(50);
    right->addWidget(layerNavigationBar);
    TabBackImageWidget = new QWidget(this);
    TabBackImageWidget->setObjectName(QStringLiteral("TabBackImageWidget"));
    TabBackImageWidget->setFixedSize(900, 630);
    TabBackImageWidget->setStyleSheet(QStringLiteral("background-color:transparent;"));
    auto *stack = new QVBoxLayout(TabBackImageWidget);
    stack->setContentsMargins(0, 0, 0, 0);
    // LoadProduct adds one page per picture here; the arrow buttons step through them.
    m_Pages = new QStackedWidget(TabBackImageWidget);
    stack->addWidget(m_Pages);
    right->addWidget(TabBackImageWidget, 1);
    auto *BottomWidget = new QWidget(this);
    BottomWidget->setObjectName(QStringLiteral("BottomWidget"));
    auto *bottom = new QHBoxLayout(BottomWidget);
    But_Left_Move = new QPushButton(QStringLiteral("<"), BottomWidget);
    But_Left_Move->setObjectName(QStringLiteral("But_Left_Move"));
    But_Reight_Move = new QPushButton(QStringLiteral(">"), BottomWidget);
    But_Reight_Move->setObjectName(QStringLiteral("But_Reight_Move"));
    for (QPushButton *arrow : {But_Left_Move, But_Reight_Move})
        arrow->setFixedSize(61, 61);
    bottom->addStretch(1);
    bottom->addWidget(But_Left_Move);
    bottom->addWidget(But_Reight_Move);
    bottom->addStretch(1);
    right->addWidget(BottomWidget);
    outer->addLayout(right, 1);
    retranslateUi();
}

void QLStyleBoraWidget::retranslateUi()
{
    setWindowTitle(QStringLiteral("Form"));
    setToolTip(QStringLiteral("<html><head/><body><p>Confing File Edit</p></body></html>"));
    ButConfig->setText(QStringLiteral("Edit Look"));
}

QLStyleBoraWidget::~QLStyleBoraWidget()
{
    // Workers only ever see the snapshot, so the frame may go while they run.
    {
        std::lock_guard<std::mutex> lock(s_snapshotLock);
        // A newer frame that registered itself meanwhile keeps its registration.
        if (s_frame == this)
            s_frame = nullptr;
    }
    // The columns die after this body, with the row list already gone: they must not report.
    for (QLineInfo *row : m_rows)
        disconnect(row, nullptr, this, nullptr);
}

// Read without the lock; null before the first frame is built and after it is destroyed.
QLStyleBoraWidget *QLStyleBoraWidget::instance()
{
    return s_frame;
}

// Keyed by column name, which is the picture name; two columns of one picture name leave only the
// later one's rows in the map, because insert replaces.
QMap<QString, QList<QLineInfo *>> QLStyleBoraWidget::LineValueMap() const
{
    QVector<QGradualChangeLine *> columns;
    CollectColumns(this, columns);
    QMap<QString, QList<QLineInfo *>> map;
    for (QGradualChangeLine *column : columns)
        map.insert(column->ColumnName(), column->Lines().toList());
    return map;
}

// All rows of all columns, in the order CollectColumns finds the columns.
QVector<QLineInfo *> QLStyleBoraWidget::LineValues() const
{
    QVector<QGradualChangeLine *> columns;
    CollectColumns(this, columns);
    QVector<QLineInfo *> rows;
    for (QGradualChangeLine *column : columns)
        rows += column->Lines();
    return rows;
}

// "@123" gives id 123 and the text of that number from the language tables; "@abc" gives id 0; a
// value above 65535 wraps through the cast, so "@65537" gives id 1. Plain text is returned as it
// is and leaves *id untouched, so callers start their ids at 0.
QString QLStyleBoraWidget::ParseKeyText(const QString &text, uint16_t *id)
{
    if (text.isEmpty()) {
        if (id)
            *id = 0;
        return text;
    }
    if (!text.startsWith(QLatin1Char('@')))
        return text;
    const uint16_t number = static_cast<uint16_t>(text.mid(1).toUInt());
    if (id)
        *id = number;
    return QXM_Process::instance()->GetText(number);
}


// The rows are read outside the lock on the calling thread; only the swap into the shared copy is
// locked.
void QLStyleBoraWidget::TakeKeySnapshot(bool allKeys)
{
    MouseKeySnapshot snapshot;
    snapshot.allKeys = allKeys;
    const auto map = LineValueMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        for (const QLineInfo *row : it.value())
            snapshot.rows.append({row->SendAddress(), row->ValueType(), row->CurrentCode(), row->ReName(), row->DefaultCode()});
    if (QLStyleMouseTabWidget *tab = QLStyleMouseTabWidget::instance())
        snapshot.selectedKey = tab->m_CurrentKeyIndex;
    snapshot.config = ConfigInUse();
    std::lock_guard<std::mutex> lock(s_snapshotLock);
    // Keeping the old ticket and choice means a report against the last send still matches after
    // the rows were recopied.
    snapshot.ticket = s_snapshot.ticket; // a fresh copy still answers for the last send
    snapshot.choice = s_snapshot.choice;
    s_snapshot = snapshot;
}

// Returns the snapshot's choice flag only when a report was queued; false when no frame exists or
// the snapshot was never sent (ticket 0).
bool QLStyleBoraWidget::KeyWriteEnded(const MouseKeySnapshot &snapshot, MouseKeyWriteEnd::State state, uint reasonTextId)
{
    MouseKeyWriteEnd end;
    end.ticket = snapshot.ticket;
    end.state = state;
    end.reasonTextId = reasonTextId;
    std::lock_guard<std::mutex> lock(s_snapshotLock);
    if (!s_frame || !snapshot.ticket)
        return false;
    // Queued to the page's thread; dropped with the page.
    QLStyleBoraWidget *frame = s_frame;
    // With the frame as context object, Qt drops the queued call if the frame is destroyed before
    // it runs.
    QMetaObject::invokeMethod(frame, [frame, end] { frame->on_KeyWriteEnded(end); }, Qt::QueuedConnection);
    return snapshot.choice;
}

// On the application's thread with a frame, the copy is refreshed from the live rows first,
// keeping the allKeys of the last request; from any other thread the stored copy is returned as it
// is. The caller always gets its own copy by value.
MouseKeySnapshot QLStyleBoraWidget::KeySnapshot()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (s_frame && app && QThread::currentThread() == app->thread()) {
        bool allKeys = false;
        {
            std::lock_guard<std::mutex> lock(s_snapshotLock);
            allKeys = s_snapshot.allKeys; // a fresh copy still answers for the last request
        }
        s_frame->TakeKeySnapshot(allKeys);
    }
    std::lock_guard<std::mutex> lock(s_snapshotLock);
    return s_snapshot;
}

// ---- the page's lists and columns --------------------------------------------------------------

void QLStyleBoraWidget::BuildConfigButtons(const QString &itemListPath)
{
    // Each key is "text|caption", either half plain or an "@id"; keys gives the tab order, items
    // the entries of each tab.
    QVector<QString> keys;
    ConfigItemList::ItemMap items = ConfigItemList::Load(itemListPath, keys);
    // The group is made and connected once; later calls add their buttons to the same group.
    if (!m_ButtonGroup) {
        m_ButtonGroup = new QButtonGroup(this);
        connect(m_ButtonGroup, &QButtonGroup::idClicked, this,
                &QLStyleBoraWidget::TabBarClicked);
    }
    // A file whose keys and tabs disagree (a repeated key, an empty tab) shows no tabs at all.
    if (keys.size() == items.size()) {
        // The command text table of the main window is replaced whole, and only when the file's
        // keys and tabs agree.
        QHash<uint, QString> commands;
        for (int n = 0; n < keys.size(); ++n) {
            const QStringList halves = keys.at(n).split(QLatin1Char('|'));
            uint16_t textId = 0, captionId = 0;
            const QString text = ParseKeyText(halves.value(0), &textId);
            const QString caption = ParseKeyText(halves.value(1), &captionId);
            const QVector<ConfigItem *> tabItems = items.value(keys.at(n));
            // Button n and list tab n are added together, so a button id is also the tab index
            // TabBarClicked selects.
            m_ConfigLists.append(tabWidget_2->AddListTab(text, caption, captionId, this, tabItems));
            auto *button = new QLStylRadioButton(Tab_BarWidget);
            button->setObjectName(QStringLiteral("Button_%1").arg(n));
            ApplyAppFont(button, 13);
            if (textId)
                button->SetTextId(textId);
            else
                button->setText(text);
            // Only the height is capped: a width cap of 50 cuts longer tab names ("Functions").
            button->setMaximumHeight(25);
            m_TabBarLayout->addWidget(button, 1);
            m_ButtonGroup->addButton(button, n);
            // Only entries of kind 1 are commands; their hex codes map to their display text.
            for (const ConfigItem *item : tabItems) {
                if (item->kind != 1)
                    continue;
                bool ok = false;
                // Copied because remove changes the string; "0x1A" and "0X1a" both give 26, and a
                // code that does not parse is skipped.
                const uint code = QString(item->code).remove(QStringLiteral("0x"), Qt::CaseInsensitive).toUInt(&ok, 16);
                uint16_t id = 0;
                if (ok)
                    commands.insert(code, ParseKeyText(item->centre.isEmpty() ? item->left : item->centre, &id));
            }
        }
        if (MainWidget *main = MainWidget::instance())
            main->CommandTextTable() = commands;
    }
    // Runs whether or not tabs were built.
    ConfigItemList::Free(items);
}

// "Left/Top.png" passes; "../x.png", "C:/x.png", "a\\b.png" and "" are refused. A refused picture
// still gets its column and rows, only without an image.
bool QLStyleBoraWidget::SafePicture(const QString &name)
{
    // A picture is a file of the product folder: no absolute path, no way up or out of it.
    if (name.isEmpty() || QDir::isAbsolutePath(name) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':')))
        return false;
    for (const QString &part : name.split(QLatin1Char('/')))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

// Only macro rows (type 1) are checked; a macro whose name is no safe file component becomes an
// unassigned button, with no name, no code and type 0.
void QLStyleBoraWidget::DropUnsafeMacro(LineKeyRecord &record)
{
    if (record.valueType != 1 || IsSafeFileComponent(record.reName))
        return;
    record.reName.clear();
    record.recode.clear();
    record.valueType = 0;
}

void QLStyleBoraWidget::LoadProduct(const QString &configPath)
{
    // The product folder is taken from the main window at the first load only and kept afterwards.
    if (m_ProductDir.isEmpty())
        if (MainWidget *main = MainWidget::instance())
            m_ProductDir = main->ProductDir();
    const QString base = QFileInfo(configPath).completeBaseName();
    ShowConfigName(base);
    QString levels, pictures, small;
    QMap<QString, QVector<LineKeyRecord>> records = QBackLineMange().Read(configPath, &levels, &pictures, &small);
    // "NULL" means the product has no levels, so the level bar is hidden.
    if (levels == QLatin1String("NULL")) {
        layerNavigationBar->hide();
    } else {
        layerNavigationBar->show();
        layerNavigationBar->BuildButtons(levels.split(QLatin1Char('|')), 50);
    }
    // Split of an empty string yields one empty name, so a configuration without pictures still
    // gets one column, named "", with no image and no rows.
    for (const QString &picture : pictures.split(QLatin1Char('|'))) {
        // Built without a parent; addWidget makes the stacked widget its parent.
        auto *column = new QGradualChangeLine(nullptr);
        m_Pages->addWidget(column);
        column->ResetButton()->show();
        if (SafePicture(picture))
            column->SetBackImage(m_ProductDir + QLatin1Char('/') + picture);
        column->SetColumnName(picture);
        // Rows are looked up by picture name; a picture without records gets an empty column.
        QVector<LineKeyRecord> rows = records.value(picture);
        for (LineKeyRecord &row : rows)
            DropUnsafeMacro(row);
        column->SetLines(rows);
        ConnectColumn(column);
    }
    SetTabButtonStyle();
    TakeKeySnapshot();
    // The page serves one mouse after another: the panel lists this one's files.
    m_ConfigDirs->SetInUseName(CurrentConfigName());
    m_ConfigDirs->Refresh();
}

// Only the lists that exist at this moment are connected, so BuildConfigButtons must run before
// LoadProduct for drags to reach the columns.
void QLStyleBoraWidget::ConnectColumn(QGradualChangeLine *column)
{
    connect(column, &QGradualChangeLine::LineValueDtdaChange, this, &QLStyleBoraWidget::on_LineValueDtdaChange);
    connect(column, &QGradualChangeLine::ResetButtonKey, this, &QLStyleBoraWidget::on_ResetKeyButton);
    for (QConfigList *list : qAsConst(m_ConfigLists))
        ConnectListToColumn(list, column);
}

void QLStyleBoraWidget::SetDpiConfig(const QString &memoryMapPath)
{
    // The parsed result is deleted at once; the page keeps nothing of it beyond what Parse itself
    // does.
    delete QDpiConfigMange().Parse(memoryMapPath);
}

// The base name is added as an entry of type 7 to the first tab whose list starts with a row of
// type 8; with no such tab nothing is added.
void QLStyleBoraWidget::OpenConfigFile(const QString &path)
{
    const QString base = QFileInfo(path).completeBaseName();
    for (int i = 0; i < tabWidget_2->count(); ++i) {
        auto *list = tabWidget_2->widget(i)->findChild<QConfigList *>();
        if (list && list->FirstRowType() == 8) {
            list->AddItem(7, base, QString(), QStringLiteral("0x00"));
            return;
        }
    }
}

bool QLStyleBoraWidget::IsThirdButtonChecked() const
{
    // Button id 2 is the third tab.
    QAbstractButton *button = m_ButtonGroup ? m_ButtonGroup->button(2) : nullptr;
    return button && button->isChecked();
}

void QLStyleBoraWidget::ApplyKeyRecord(const LineKeyRecord &stored)
{
    LineKeyRecord record = stored;
    DropUnsafeMacro(record);
    // Every row at the record's geometry with its send address is updated, so one record can
    // update more than one row; rows matching no record keep what they hold.
    for (QLineInfo *row : qAsConst(m_rows)) {
        // A row at the same place but of another key address is another mouse's button.
        if (row->geometry() != record.rect || row->SendAddress() != record.sendAddress)
            continue;
        qDebug() << "datarect:" << record.rect;
        uint16_t defaultId = 0, nameId = 0;
        const QString text = ParseKeyText(record.defaultText, &defaultId);
        const QString name = ParseKeyText(record.reName, &nameId);
        row->SetLineInfo(record.rect, text, record.defaultCode, record.slope, record.direction, record.sendAddress);
        row->SetDefaultTextId(defaultId);
        QLineLabelHead *head = row->Head();
        if (!name.isEmpty()) {
            row->SetReName(name);
            row->SetRecode(record.recode);
            row->SetNameId(nameId);
            row->SetValueType(record.valueType);
            if (head)
                head->SetTextId(nameId);
        } else {
            // A record without an assignment puts the button back to its factory function; the
            // old assignment must not stay behind and be sent or saved with this configuration.
            row->SetRecode(QString());
            row->SetNameId(0);
            row->SetValueType(0);
            if (head)
                head->SetTextId(defaultId);
        }
        row->SetChangeFlag(record.change ? 1 : 0);
        if (!head)
            continue;
        // A macro row shows its file name with the macro icon; any other row shows its name as
        // text.
        if (row->ValueType() == 1)
            head->SetHeadInfo(row->ReName(), QPixmap(QStringLiteral(":/new/prefix1/Imges/M_File_25px.png")));
        else
            head->SetHeadText(row->ReName());
        head->update();
    }
}

void QLStyleBoraWidget::RenameMacroKeys(const QString &from, const QString &to)
{
    // Every product keeps its own macros: a page of another mouse has none of this one's.
    const MainWidget *main = MainWidget::instance();
    // Only a page showing the main window's current product renames anything.
    if (!main || m_ProductDir != main->ProductDir())
        return;
    for (QLineInfo *row : qAsConst(m_rows)) {
        if (row->ValueType() != 1 || row->ReName() != from)
            continue;
        row->SetReName(to);
        if (QLineLabelHead *head = row->Head()) {
            head->SetHeadInfo(to, QPixmap(QStringLiteral(":/new/prefix1/Imges/M_File_25px.png")));
            head->update();
        }
    }
    // Refreshes the workers' copy without a new send or ticket.
    KeySnapshot(); // the workers' copy follows, as asked last
}

// ---- choosing and saving the configuration -------------------------------------------------------

void QLStyleBoraWidget::ShowConfigName(const QString &name)
{
    // The product's own files are the default configuration, whichever way they were opened.
    const bool factory = name == QLatin1String("Base") || name == QLatin1String("imageAndLines");
    ConfigenameLabel->setText(factory ? GetLangText(10) : name);
}

// Read fresh from the product data file on each call; empty without a main window or a readable
// file. The unique_ptr owns the settings object returned.
QString QLStyleBoraWidget::CurrentConfigName()
{
    MainWidget *main = MainWidget::instance();
    std::unique_ptr<QSettings> ini(main ? main->OpenProductDataIni() : nullptr);
    return ini ? ini->value(QStringLiteral("default/UserConfig")).toString() : QString();
}

void QLStyleBoraWidget::on_ConfigDirs_Itemclicked(QString itemtext)
{
    MainWidget *main = MainWidget::instance();
    // Nothing is chosen while the page's mouse is going away.
    if (!main || HID_API::PageDeviceGoing())
        return;
    // Only a configuration of this mouse's own folder is named in its data file: a name without
    // a readable file there would leave the page blank at its next opening.
    const QString path = QStringLiteral("%1/%2.xml").arg(main->UserConfigDir(), itemtext);
    const bool named = IsSafeFileComponent(itemtext) && ConfigDirFiles::IsSafeName(itemtext);
    const QDomDocument document = named ? OpenXmlDocument(path) : QDomDocument();
    if (!named || document.documentElement().tagName() != QLatin1String("Backinfos")) {
        WriteLogLine(QStringLiteral("configuration not chosen: %1 cannot be read or named").arg(path));
        // A missing file (text 764) also refreshes the panel and the tabs; an unreadable or unsafe
        // name (text 830) leaves them as they are.
        const bool gone = named && !QFileInfo::exists(path);
        main->ShowMessage(QColor(178, 179, 180), GetLangText(gone ? 764 : 830), true);
        if (gone) { // the lists show the folder again
            m_ConfigDirs->Refresh();
            for (QConfigList *list : qAsConst(m_ConfigLists))
                list->LoadUserConfigItems();
        }
        return;
    }
    // A file made for another mouse (copied into the folder by hand) would give this mouse's
    // buttons codes at places it does not have: nothing of it is taken.
    if (!MouseButtonPlaces::OfProduct(main->UserConfigDir()).Fits(MouseButtonPlaces::Of(document), false)) {
        WriteLogLine(QStringLiteral("configuration not chosen: the buttons of %1 are not this mouse's").arg(path));
        main->ShowMessage(QColor(178, 179, 180), GetLangText(1184).arg(itemtext) + QLatin1Char(' ') + GetLangText(1297), true);
        return;
    }
    if (TakeNotStored()) // the rows take the chosen configuration's keys
        main->ShowBottomTip(GetLangText(297), GetLangText(1162));
    // Stored as in use only once the mouse has taken it (on_KeyWriteEnded); until then the
    // page's saves go to the chosen file.
    const QString previous = m_choice.name.isEmpty() ? CurrentConfigName() : m_choice.previous;
    std::unique_ptr<QSettings> ini(main->OpenProductDataIni());
    // The ticket stays 0 until SaveAndSend stamps it; the data file path is captured now so a late
    // answer still stores into this mouse's file.
    m_choice = PendingChoice{itemtext, previous, 0, ini ? ini->fileName() : QString()};
    main->ShowPageMask();
    // The rows take the chosen file's keys first, and then SaveAndSend saves and sends every key
    // with the choice attached.
    ApplyConfiguration(itemtext);
    SaveAndSend(true, true);
}

void QLStyleBoraWidget::ApplyConfiguration(const QString &name)
{
    // The name is shown even when it is no safe file name and nothing is read.
    ShowConfigName(name);
    MainWidget *main = MainWidget::instance();
    if (!main || !IsSafeFileComponent(name))
        return;
    QString levels, pictures, small;
    const auto records = QBackLineMange().Read(QStringLiteral("%1/%2.xml").arg(main->UserConfigDir(), name), &levels,
                                               &pictures, &small);
    for (auto it = records.cbegin(); it != records.cend(); ++it)
        for (const LineKeyRecord &record : it.value())
            ApplyKeyRecord(record);
}

QString QLStyleBoraWidget::ConfigInUse()
{
    // A pending choice counts as in use, so saves go to the chosen file until it is answered.
    return m_choice.name.isEmpty() ? CurrentConfigName() : m_choice.name;
}

bool QLStyleBoraWidget::StoreInUse(const QString &name, const QString &dataIni)
{
    MainWidget *main = MainWidget::instance();
    // An explicit data file path wins over the main window's current product file.
    std::unique_ptr<QSettings> ini(!dataIni.isEmpty() ? OpenIniFile(dataIni) : main ? main->OpenProductDataIni() : nullptr);
    if (!ini)
        return false;
    ini->setValue(QStringLiteral("default/UserConfig"), name);
    // Only a stored and synced value marks the name as in use in the panel.
    if (!CheckedSave::SyncSettings(*ini))
        return false;
    m_ConfigDirs->SetInUseName(name);
    return true;
}

void QLStyleBoraWidget::on_KeyWriteEnded(const MouseKeyWriteEnd &end)
{
    // m_left is a choice carried over by on_ClearItems after its page's rows were cleared.
    const bool left = m_left.ticket && end.ticket == m_left.ticket;
    // Reports older than the pending choice's ticket are ignored; a newer one answers it, since
    // every later send carries the choice. With a choice at ticket 5, a report of 4 is dropped and
    // one of 6 answers it.
    if (!left && (!m_choice.ticket || end.ticket < m_choice.ticket))
        return; // no choice waits for this write
    // Cleared before anything else, so the SaveAndSend below does not see the choice as still
    // waiting.
    const PendingChoice choice = std::exchange(left ? m_left : m_choice, PendingChoice());
    MainWidget *main = MainWidget::instance();
    if (left || !main || HID_API::PageDeviceGoing()) {
        // The mouse or its page went after the write had gone out: what the mouse took decides,
        // and with no page to say it on, the log says it.
        const bool taken = end.state == MouseKeyWriteEnd::Written;
        // Stored only when the mouse took the whole write.
        const bool stored = taken && StoreInUse(choice.name, choice.dataIni);
        WriteLogLine(stored ? QStringLiteral("configuration %1 in use: the mouse took it, its page had gone").arg(choice.name)
                     : taken ? QStringLiteral("configuration %1 taken by the mouse, its page gone, but not stored as in use").arg(choice.name)
                             : QStringLiteral("configuration %1 not chosen: the mouse did not take it, its page had gone").arg(choice.name));
        return;
    }
    const QColor grey(178, 179, 180);
    if (end.state == MouseKeyWriteEnd::Written) {
        if (StoreInUse(choice.name, choice.dataIni))
            return;
        // The mouse has the choice but the data file still names the one in use: both go back.
        WriteLogLine(QStringLiteral("configuration %1 not stored as in use; %2 sent again").arg(choice.name, choice.previous));
        // The page returns to the previous configuration and sends it again so mouse and data file
        // agree.
        ApplyConfiguration(choice.previous);
        SaveAndSend(true);
        main->ShowMessage(grey, GetLangText(1186).arg(choice.name) + QLatin1Char(' ')
                                    + CheckedSave::FailureText(CheckedSave::Settings), true);
        return;
    }
    WriteLogLine(QStringLiteral("configuration %1 not chosen: the mouse took %2 of it")
                     .arg(choice.name, end.state == MouseKeyWriteEnd::PartlyWritten ? QStringLiteral("part") : QStringLiteral("nothing")));
    // Rows go back to the configuration in use; the workers' copy follows, without a new send.
    ApplyConfiguration(choice.previous); // the page shows the configuration in use again
    TakeKeySnapshot();
    QString text = GetLangText(end.state == MouseKeyWriteEnd::PartlyWritten ? 1185 : 1184).arg(choice.name);
    // A reason from the worker is appended to the message.
    if (end.reasonTextId)
        text += QLatin1Char(' ') + GetLangText(end.reasonTextId);
    main->ShowMessage(grey, text, true);
}

void QLStyleBoraWidget::on_ConfigChangeTofile()
{
    MainWidget *main = MainWidget::instance();
    const QString name = ConfigInUse();
    ShowConfigName(name);
    // The mouse went in a wait that has not returned yet: its file stays as it was.
    if (HID_API::PageDeviceGoing())
        return; // the mouse went in a wait that has not returned yet: its file stays as it was
    // No name, or one that is no file of the folder: nothing to save into (never ".xml").
    if (!main || !IsSafeFileComponent(name)) {
        WriteLogLine(QStringLiteral("mouse keys not saved: no usable configuration name \"%1\"").arg(name));
        return;
    }
    const QString path = QStringLiteral("%1/%2.xml").arg(main->UserConfigDir(), name);
    // The texts of the file come from the file itself: a save never follows a failed read, so a
    // vanished or damaged file is not replaced by one without pictures.
    const QDomDocument document = OpenXmlDocument(path);
    if (document.documentElement().tagName() != QLatin1String("Backinfos")) {
        WriteLogLine(QStringLiteral("mouse keys not saved: %1 cannot be read").arg(path));
        return;
    }
    QString levels, pictures, small;
    QBackLineMange store;
    const auto stored = store.Read(path, &levels, &pictures, &small);
    // A page whose buttons did not load holds no row: its save would empty a file that has them.
    const QMap<QString, QList<QLineInfo *>> rows = LineValueMap();
    // True when any picture holds at least one row.
    const auto holdsRows = [](const auto &map) {
        for (const auto &picture : map)
            if (!picture.isEmpty())
                return true;
        return false;
    };
    // An empty page never overwrites a file that holds rows; an empty page over an empty file
    // still saves.
    if (!holdsRows(rows) && holdsRows(stored)) {
        WriteLogLine(QStringLiteral("mouse keys not saved: the page holds none of the buttons of %1").arg(path));
        return;
    }
    // Refused, the rows keep the edit (the mouse has it) and the page's next save stores it.
    m_notStored = !store.Write(path, levels, pictures, small, rows);
    if (m_notStored)
        main->ShowBottomTip(GetLangText(297), CheckedSave::FailureText(CheckedSave::Configuration));
}

void QLStyleBoraWidget::SaveAndSend(bool allKeys, bool choice)
{
    // A send while a choice still waits for its write carries the whole choice with it: the
    // manager keeps only the newest key write, which must answer the choice too.
    choice = choice || m_choice.ticket != 0;
    allKeys = allKeys || choice;
    if (MainWidget *main = MainWidget::instance())
        main->on_Show_busy_Status();
    // Listeners hear of the change before the file is written.
    Q_EMIT ConfigDataChange();
    on_ConfigChangeTofile();
    {
        NestedWait::Scope wait; // lets the busy indicator show
        // Events run for up to 500 ms; during them a choice may be answered or cleared by
        // on_ClearItems, hence the recheck below.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 500);
    }
    TakeKeySnapshot(allKeys);
    choice = choice && !m_choice.name.isEmpty(); // not answered or dropped during the wait
    uint64_t ticket = 0;
    {
        std::lock_guard<std::mutex> lock(s_snapshotLock);
        // The ticket is taken and stamped under the lock, so a worker never sees rows without
        // their ticket.
        ticket = s_snapshot.ticket = ++s_lastTicket;
        s_snapshot.choice = choice;
    }
    if (choice)
        m_choice.ticket = ticket;
    Q_EMIT ZrMouseKeyValueChange();
    // Without a worker manager nobody would end the busy indicator.
    MainWidget *main = MainWidget::instance();
    const bool connected = isSignalConnected(QMetaMethod::fromSignal(&QLStyleBoraWidget::ZrMouseKeyValueChange));
    if (!connected)
        WriteLogLine(QStringLiteral("mouse keys not sent: no worker manager"));
    if (main && !connected)
        main->on_Hide_busy_Status();
    // Without a worker nothing writes, or refuses, the keys: the choice is taken as it is.
    HID_API *api = HID_API::instance();
    QHid_Threads_Manage *manager = api ? api->Manager() : nullptr;
    // With no one to write the keys, the choice is answered at once with a default-built end for
    // this ticket.
    if (choice && (!connected || !manager || !manager->CurrentWorker())) {
        MouseKeyWriteEnd end;
        end.ticket = ticket;
        on_KeyWriteEnded(end);
    }
}

void QLStyleBoraWidget::on_LineValueDtdaChange()
{
    // A single edit does not ask for every key; a waiting choice still turns it into a whole send
    // inside SaveAndSend.
    SaveAndSend(false);
}

void QLStyleBoraWidget::on_ChangeConfig(QString open_file)
{
    // A configuration row chooses as the configuration panel's use button does.
    on_ConfigDirs_Itemclicked(open_file);
}

// ---- left panel, tabs and arrows ---------------------------------------------------------------------

void QLStyleBoraWidget::TabBarClicked(int Buttonid)
{
    if (MainWidget *main = MainWidget::instance())
        main->ShowPageMask();
    tabWidget_2->setCurrentIndex(Buttonid);
    // The third tab reloads the product's macro files on every click.
    if (Buttonid == 2 && Buttonid < m_ConfigLists.size())
        m_ConfigLists.at(Buttonid)->LoadMacroItems(m_ProductDir);
}

void QLStyleBoraWidget::SetTabButtonStyle()
{
    static const QString active = QStringLiteral(
        "QPushButton {border:3px;border-radius:30px;background-color: rgba(182, 183, 184,100);font: 87 20pt 'Arial "
        "Black';color: rgb(255, 255, 255);}            QPushButton:hover{background-color: rgb(14, 183, 255);}");
    static const QString faded = QStringLiteral(
        "QPushButton{border:3px; border-radius:30px;background-color: rgba(182, 183, 184,20);font: 87 20pt 'Arial "
        "Black';color: rgb(255, 255, 255);}");
    const int index = m_Pages->currentIndex();
    // With one page both first and last hold, and first wins: left faded, right active. With no
    // pages the index is -1 and counts as first.
    const bool first = index <= 0;
    const bool last = index >= m_Pages->count() - 1;
    But_Left_Move->setStyleSheet(first ? faded : active);
    But_Reight_Move->setStyleSheet(first ? active : (last ? faded : active));
}

void QLStyleBoraWidget::on_But_Left_Move_clicked()
{
    // Each arrow moves only within the pages and leaves the index unchanged at either end; the
    // style is refreshed either way.
    if (m_Pages->currentIndex() > 0) {
        if (MainWidget *main = MainWidget::instance())
            main->ShowPageMask();
        m_Pages->setCurrentIndex(m_Pages->currentIndex() - 1);
    }
    SetTabButtonStyle();
}

void QLStyleBoraWidget::on_But_Reight_Move_clicked()
{
    if (m_Pages->currentIndex() + 1 < m_Pages->count()) {
        if (MainWidget *main = MainWidget::instance())
            main->ShowPageMask();
        m_Pages->setCurrentIndex(m_Pages->currentIndex() + 1);
    }
    SetTabButtonStyle();
}

void QLStyleBoraWidget::on_ButLock_LeftWidget_clicked(bool checked)
{
    if (MainWidget *main = MainWidget::instance())
        main->ShowPageMask();
    // Checked locks the tab list and its buttons; the cover is sized to the tab widget each time
    // it shows.
    tabWidget_2->setEnabled(!checked);
    Tab_BarWidget->setEnabled(!checked);
    if (checked) {
        LeftWidget->setStyleSheet(QStringLiteral("#LeftWidget{ border:none;border-radius:25px;background-color: rgb(0, 0,0);}"));
        m_LockCover->setGeometry(0, 0, tabWidget_2->width(), tabWidget_2->height());
        m_LockCover->show();
    } else {
        m_LockCover->hide();
        LeftWidget->setStyleSheet(
            QStringLiteral("#LeftWidget{ border:none;border-radius:25px;background-color: rgb(33, 34,42);}"));
    }
}

void QLStyleBoraWidget::on_ButConfig_clicked(bool checked)
{
    // The panel is placed below the top row only when it opens; its list is refreshed either way.
    if (checked)
        m_ConfigDirs->setGeometry(0, 35, LeftWidget->width() - 3, LeftWidget->height() - 35);
    if (MainWidget *main = MainWidget::instance())
        main->ShowPageMask();
    m_ConfigDirs->SetInUseName(CurrentConfigName());
    m_ConfigDirs->Refresh();
    m_ConfigDirs->setVisible(checked);
    // Opening the panel hides the lock button; closing does not show it again.
    if (checked)
        ButLock_LeftWidget->hide();
}

void QLStyleBoraWidget::on_SetLeftenabeld(bool enabeld)
{
    // True dims the screen outside the left panel; false removes the dimming.
    if (enabeld)
        QDarkScreenWidget::Disp(LeftWidget);
    else
        QDarkScreenWidget::UnDisp();
}

void QLStyleBoraWidget::on_SetLeftenabeld()
{
    on_SetLeftenabeld(false);
}

void QLStyleBoraWidget::on_DeleteConfigUi(QString File)
{
    tabWidget_2->DeleteUserConfigFile(File);
}

void QLStyleBoraWidget::on_DeleteMacroUi(QString MacroFile)
{
    tabWidget_2->DeleteMacroFile(MacroFile);
}

void QLStyleBoraWidget::on_toEditMacroUi(QString) {}
void QLStyleBoraWidget::on_toCreatMacr() {}
void QLStyleBoraWidget::on_ButtonChange(int, QString) {}
void QLStyleBoraWidget::on_ResetKeyButton() {}

void QLStyleBoraWidget::on_LanguageChange()
{
    ButConfig->setToolTip(GetLangText(14));
    ButLock_LeftWidget->setToolTip(GetLangText(229));
}

void QLStyleBoraWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    tabWidget_2->setCurrentIndex(0);
    if (QAbstractButton *button = m_ButtonGroup ? m_ButtonGroup->button(0) : nullptr)
        button->setChecked(true);
}

void QLStyleBoraWidget::on_ClearItems()
{
    // Tab pages are deleted with the lists they hold; m_ConfigLists is cleared further down.
    while (tabWidget_2->count() > 0) {
        QWidget *page = tabWidget_2->widget(0);
        tabWidget_2->removeTab(0);
        delete page;
    }
    if (m_ButtonGroup)
        for (QAbstractButton *button : m_ButtonGroup->buttons()) {
            m_ButtonGroup->removeButton(button);
            delete button;
        }
    layerNavigationBar->UnBuilbButtons();
    QVector<QGradualChangeLine *> columns;
    // Columns are collected before m_rows is cleared, and the rows are dropped from m_rows before
    // the columns are deleted.
    CollectColumns(this, columns);
    m_rows.clear();
    qDeleteAll(columns);
    m_ConfigLists.clear();
    m_ConfigDirs->List()->clear();
    // A choice whose write went out is answered still: the mouse may have taken it before it went.
    m_left = m_choice.ticket ? m_choice : PendingChoice();
    m_choice = PendingChoice();
    // The workers' copy now holds no rows, keeping the last ticket and choice flag.
    TakeKeySnapshot();
}

void QLStyleBoraWidget::on_toEditDefinepage()
{
    QString name;
    int mode = 1;
    bool accepted = false;
    {
        // The dialog is destroyed in its own scope before the page switches; mode stays 1 unless
        // the dialog sets it.
        QGenerateFile dialog(nullptr);
        accepted = dialog.GetResult(&name, &mode);
    }
    MainWidget *w = MainWidget::instance();
    if (!accepted || !w)
        return;
    w->on_TabChangeEditkeysDefinition(name, false);
    w->on_SetEditkeysDefinitionRunWay(mode);
}
