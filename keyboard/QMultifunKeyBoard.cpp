/*
 * Shows the keyboard picture with one button per layout key and keeps one table of key assignments
 * per layer, whose records the buttons point to while they show them. BuildButtons makes the
 * buttons and their lookups by effect position and by name. LoadLayerKeyInfoFile or
 * ReloadFromConfig then reads the tables and applies a layer's texts. A drag hovers keys through
 * on_MouseDrawMove, and on_MouseDrawRePress checks the dropped record, stores it with
 * AssignKeyValue and calls BackUpAndSave, which copies the configuration file before the page
 * saves. The later LoadLayerKeyInfo(succeeded) either removes that copy or renames it back over
 * the file. Lighting frames reach the buttons as colours through ShowFrame and the other display
 * slots, and the key positions by name sit behind a mutex, apart from the widgets.
 */
#include "keyboard/QMultifunKeyBoard.h"
#include "app/CheckedSave.h"
#include "device/HID_API.h"
#include "app/DelayMs.h"
#include "app/LogWriter.h"
#include "app/MainWidget.h"
#include "app/QXM_Process.h"
#include "device/ByteTools.h"
#include "keyboard/KeyCapText.h"
#include "keyboard/QConfigBuildManage_Pro.h"
#include "keyboard/QLStyleKeybordTabWidget.h"
#include "keyboard/QMultifunKeyButton.h"
#include "lighting/AudioMonitor.h"
#include "lighting/LightFramePool.h"
#include "lighting/QBaseEffctThread.h"
#include "lighting/QLightConfigWIdget.h"
#include "macros/QJsonConfing.h"

#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

#include <cstdio>

namespace {
// Upper bound on the indexes read from a lighting frame; ShowFrame reads three bytes from p, so p
// must stay below 518 (p + 2 is then at most 519).
constexpr int kFrameSize = 520;
const QColor kGreyBar(178, 179, 180, 255);

QLStyleKeybordTabWidget *Page()
{
    return QLStyleKeybordTabWidget::instance();
}

// Without a page the layer is 0, so assignments then go to the first table.
uchar CurrentLayer()
{
    const QLStyleKeybordTabWidget *page = Page();
    return static_cast<uchar>(page ? page->LevelComboIndex() : 0);
}

// The message answer path; without a main window (nothing to show it in) it is skipped.
void Refuse(const QString &text)
{
    if (MainWidget *main = MainWidget::instance())
        main->ShowMessage(kGreyBar, text, true);
    else
        WriteLogLine(text);
}

// Builds eight hex digits comparable with a key's value text: valueLength 1 with value[0] 0x2a
// gives "0000002a", and any length above 1 takes the first four bytes. Zero length gives an empty
// text, which never equals the padded key text.
QString CodeText(const _KeyValueInfo &info)
{
    if (info.valueLength > 1)
        return QString::asprintf("%02x%02x%02x%02x", info.value[0], info.value[1], info.value[2], info.value[3]);
    if (info.valueLength == 1)
        return QStringLiteral("000000") + QString::asprintf("%02x", info.value[0]);
    return QString();
}
} // namespace

QMultifunKeyBoard *QMultifunKeyBoard::s_instance = nullptr;

QMultifunKeyBoard::QMultifunKeyBoard(QWidget *parent) : QWidget(parent)
{
    // instance() returns the board made last; the destructor clears it only while it still points
    // here.
    s_instance = this;
    m_audio = new AudioMonitor(this);
    QBaseEffctThread *effects = QBaseEffctThread::instance();
    // The shared effect thread becomes this board's child and is deleted with it, which is why the
    // destructor stops it first.
    effects->setParent(this);
    if (QLightConfigWIdget *light = QLightConfigWIdget::instance()) {
        connect(light, &QLightConfigWIdget::_KeyBoradLightSleep_Lumina, effects, &QBaseEffctThread::on_Reset_Speed_Luminance);
        connect(light, &QLightConfigWIdget::ChangLightModel, effects, &QBaseEffctThread::on_ChangLightModel);
        connect(light, &QLightConfigWIdget::endLightPage, this, &QMultifunKeyBoard::on_ClearDisp);
        connect(light, &QLightConfigWIdget::ReSetStandardDiy, this, &QMultifunKeyBoard::on_ReSetStandardDiy);
        connect(light, &QLightConfigWIdget::LightColorChange, this, &QMultifunKeyBoard::on_LightColorChange);
    }
}

QMultifunKeyBoard::~QMultifunKeyBoard()
{
    // The effect thread is a child: it must have ended before it is deleted with this widget.
    QBaseEffctThread::instance()->On_StopThread();
    // Keys are deleted later with the widget's children, so their record links are dropped before
    // the tables and records are freed.
    for (QMultifunKeyButton *key : qAsConst(m_keys))
        key->Record = nullptr;
    FreeKeyProfileLayers(m_layers);
    if (s_instance == this)
        s_instance = nullptr;
}

QMultifunKeyBoard *QMultifunKeyBoard::instance()
{
    return s_instance;
}

QMultifunKeyButton *QMultifunKeyBoard::HoveredKey() const
{
    return m_hovered;
}

// ---- building ----------------------------------------------------------------------------

void QMultifunKeyBoard::SetBackgroundImage(const QString &path)
{
    m_background = QImage(path);
    setMinimumSize(m_background.size());
    setMaximumSize(m_background.size());
    // A null picture leaves m_scaled null, so paintEvent and PaintBackgroundUnder draw nothing.
    m_scaled = m_background.isNull() ? QPixmap() : QPixmap::fromImage(m_background.scaled(size()));
    for (QMultifunKeyButton *key : qAsConst(m_keys))
        key->setAttribute(Qt::WA_OpaquePaintEvent, !m_background.isNull());
    update();
}

void QMultifunKeyBoard::resizeEvent(QResizeEvent *)
{
    if (!m_background.isNull() && m_scaled.size() != size())
        m_scaled = QPixmap::fromImage(m_background.scaled(size()));
}

void QMultifunKeyBoard::PaintBackgroundUnder(QPainter &painter, const QRect &area) const
{
    if (!m_scaled.isNull())
        painter.drawPixmap(QRect(QPoint(0, 0), area.size()), m_scaled, area);
}

void QMultifunKeyBoard::BuildButtons(const QList<LayoutKeyRecord *> &keys, uchar border)
{
    // Positions are gathered without the lock and merged once at the end, so readers on other
    // threads wait only for the merge.
    QHash<QString, int> positions;
    for (const LayoutKeyRecord *k : keys) {
        auto *key = new QMultifunKeyButton(this);
        key->setMinimumSize(k->width, k->height);
        key->setMaximumSize(k->width, k->height);
        key->resize(k->width, k->height);
        key->move(k->x, k->y);
        key->setObjectName(k->KeyName);
        const QString cap = KeyCapText(k->KeyText);
        // When KeyCapText answers "NULL" the layout's own text is shown.
        key->DefaultText = cap == QLatin1String("NULL") ? k->KeyText : cap;
        key->setText(key->DefaultText);
        key->PictureMode = 0;
        key->on_BuildButtonInfo(k->keypos, k->Effectpos, k->KeyValue, k->Diypos, border, k->hidden);
        key->setAttribute(Qt::WA_OpaquePaintEvent, !m_background.isNull());
        // A later key with the same effect position replaces the earlier one here, while m_byName
        // and positions keep the first key of each name.
        m_buttons.insert(static_cast<ushort>(k->Effectpos), key);
        m_keys.append(key);
        if (!m_byName.contains(k->KeyName))
            m_byName.insert(k->KeyName, key);
        if (!positions.contains(k->KeyName))
            positions.insert(k->KeyName, k->keypos);
        key->show();
    }
    std::lock_guard<std::mutex> lock(m_keyposLock);
    // Names already known from an earlier call keep their position.
    for (auto it = positions.cbegin(); it != positions.cend(); ++it)
        if (!m_keyposByName.contains(it.key()))
            m_keyposByName.insert(it.key(), it.value());
}

void QMultifunKeyBoard::on_freeButton()
{
    if (QLStyleKeybordTabWidget *page = Page())
        page->HidePopup();
    {
        std::lock_guard<std::mutex> lock(m_keyposLock);
        m_keyposByName.clear();
    }
    // The lists are emptied before any key is deleted, so no lookup finds a key that is going; the
    // records themselves stay in m_layers.
    const QList<QMultifunKeyButton *> keys = m_keys;
    m_keys.clear();
    m_buttons.clear();
    m_byName.clear();
    m_hovered = nullptr;
    for (QMultifunKeyButton *key : keys) {
        key->Record = nullptr;
        key->close();
        delete key;
    }
}

int QMultifunKeyBoard::KeyPosByName(const QString &name) const
{
    std::lock_guard<std::mutex> lock(m_keyposLock);
    // -1 for a name that no built key has.
    return m_keyposByName.value(name, -1);
}

QList<int> QMultifunKeyBoard::KeyEffectPositions() const
{
    QList<int> out;
    // Order follows the hash, not the layout.
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        out.append(it.value()->Effectpos);
    return out;
}

// ---- layers ------------------------------------------------------------------------------

void QMultifunKeyBoard::InitLayers(uchar count)
{
    // Appends empty tables to whatever m_layers already holds.
    for (int i = 0; i < count; ++i)
        m_layers.append(new KeyLayerTable);
}

KeyLayerTable *QMultifunKeyBoard::LayerKeyInfo(uchar layer) const
{
    return layer < m_layers.size() ? m_layers.at(layer) : nullptr;
}

// Releases the key's record in a table; a key showing it lets go of it first.
void QMultifunKeyBoard::TakeRecord(KeyLayerTable *table, const QString &name)
{
    // The key showing the record is unlinked before the record is deleted.
    _KeyValueInfo *old = table ? table->take(name) : nullptr;
    if (!old)
        return;
    for (QMultifunKeyButton *key : qAsConst(m_keys))
        if (key->Record == old)
            key->on_setChangobj(nullptr);
    delete old;
}

bool QMultifunKeyBoard::ReadLayers(const QString &path)
{
    // Replaces the whole list; both callers free the old tables with ClearLayerKeyInfo first.
    m_layers = QConfigBuildManage_Pro().ReadKeyConfig(path);
    const bool read = !m_layers.isEmpty(); // a product with a single layer keeps its one table
    // Every layer the page names gets a table, so that a drop on it is kept: all of them when
    // the file is missing or broken, those past the file's end otherwise.
    const QLStyleKeybordTabWidget *page = Page();
    const int names = std::min(255, page ? static_cast<int>(page->LevelComboItems().size()) : 0);
    // Tops up to the page's layer count: a page with 4 names and a file with 1 layer adds 3
    // tables, and a file with 6 adds none (max with 0). The cap keeps the count within a uchar.
    InitLayers(static_cast<uchar>(std::max(0, names - static_cast<int>(m_layers.size()))));
    return read;
}

bool QMultifunKeyBoard::LoadLayerKeyInfoFile(const QString &path)
{
    // A configuration shown afresh: no write of the keys shown before is guarded any more.
    ForgetBackup();
    ClearLayerKeyInfo();
    const bool read = ReadLayers(path);
    // Keys return to their default look before the read layer's texts are put on them.
    ResetAllKeys();
    if (read)
        ApplyLayerKeyTexts(0);
    return read;
}

void QMultifunKeyBoard::ReloadFromConfig()
{
    ClearLayerKeyInfo();
    const bool read = ReadLayers(ConfigPath());
    ResetAllKeys();
    if (read)
        ApplyLayerKeyTexts(CurrentLayer());
}

bool QMultifunKeyBoard::SaveLayerKeys(const QString &path)
{
    // A keyboard that went keeps its key store as it was.
    return !path.isEmpty() && !HID_API::PageDeviceGoing() && QConfigBuildManage_Pro().WriteKeyConfig(path, m_layers);
}

void QMultifunKeyBoard::ResetAllKeys()
{
    for (QMultifunKeyButton *key : qAsConst(m_keys)) {
        key->on_Resetdefault();
        key->update();
    }
}

void QMultifunKeyBoard::ClearAllLayers()
{
    for (QMultifunKeyButton *key : qAsConst(m_keys))
        key->on_setChangobj(nullptr);
    for (KeyLayerTable *table : qAsConst(m_layers)) {
        // Records are deleted but the tables stay, so the layer count is kept; ClearLayerKeyInfo
        // below frees the tables as well.
        qDeleteAll(*table);
        table->clear();
    }
    update();
}

void QMultifunKeyBoard::ClearLayerKeyInfo()
{
    for (QMultifunKeyButton *key : qAsConst(m_keys))
        key->on_setChangobj(nullptr);
    FreeKeyProfileLayers(m_layers);
    update();
}

void QMultifunKeyBoard::ApplyLayerKeyTexts(uchar layer)
{
    const KeyLayerTable *table = LayerKeyInfo(layer);
    if (!table)
        return;
    // Records whose key name has no button are skipped but stay in the table.
    for (_KeyValueInfo *info : *table) {
        QMultifunKeyButton *key = m_byName.value(info->KeyButtonName);
        if (!key)
            continue;
        key->on_setChangobj(info);
        switch (info->type) {
        // Types 3 and 5 show the fixed "<M>" and "<K>", the other listed types only set
        // DisplayType, and any unknown type shows its LeftValue.
        case 1: case 2: case 4: key->DisplayType = 1; break;
        case 8: key->DisplayType = 4; break;
        case 3: key->DisplayType = 3; key->setText(QStringLiteral("<M>")); break;
        case 5: key->DisplayType = 2; key->setText(QStringLiteral("<K>")); break;
        default: key->DisplayType = 1; key->on_dispText(info->LeftValue); break;
        }
    }
}

void QMultifunKeyBoard::on_TabChangeLayerkeyWidget(uchar Layerkeyid)
{
    // A layer the board does not hold leaves the keys as they are.
    if (Layerkeyid >= m_layers.size())
        return;
    ResetAllKeys();
    ApplyLayerKeyTexts(Layerkeyid);
}

bool QMultifunKeyBoard::AssignKeyValue(uchar layer, _KeyValueInfo *record)
{
    if (m_layers.isEmpty()) {
        WriteLogLine(QStringLiteral("键层配置文件层数为零 LayerkeyInfo size = NULL"));
        return false;
    }
    if (!record || layer >= m_layers.size())
        return false;
    const QString name = record->KeyButtonName;
    // A record already stored for this key is released first, so each key has at most one record
    // per layer.
    TakeRecord(m_layers.at(layer), name);
    m_layers.at(layer)->insert(name, record);
    if (QMultifunKeyButton *key = m_byName.value(name))
        key->on_setChangobj(record);
    // Fn values reach every layer, each with its own copy.
    if (IsFnValue(*record) && record->LeftValue != QLatin1String("j")) {
        for (int i = 0; i < m_layers.size(); ++i) {
            if (i == layer)
                continue;
            TakeRecord(m_layers.at(i), name);
            m_layers.at(i)->insert(name, new _KeyValueInfo(*record));
        }
    }
    return true;
}

void QMultifunKeyBoard::RemoveKeyValue(uchar layer, _KeyValueInfo *record)
{
    KeyLayerTable *table = LayerKeyInfo(layer);
    if (!table || !record || !table->contains(record->KeyButtonName))
        return;
    // Everything needed of the record is read before any record is released.
    const QString name = record->KeyButtonName;
    // Fn values are removed from every layer, matching the copies AssignKeyValue made; others only
    // from this layer.
    if (!IsFnValue(*record)) {
        TakeRecord(table, name);
    } else {
        for (KeyLayerTable *t : qAsConst(m_layers))
            TakeRecord(t, name);
    }
    BackUpAndSave();
}

void QMultifunKeyBoard::RenameMacroKeys(const QString &from, const QString &to)
{
    // Only macro records (type 3) change, in memory; no save is issued here.
    for (KeyLayerTable *table : qAsConst(m_layers))
        for (_KeyValueInfo *info : qAsConst(*table))
            if (info->type == 3 && info->LeftValue == from)
                info->LeftValue = to;
}

// ---- saving, backup and the device's answer -----------------------------------------------

QString QMultifunKeyBoard::ConfigPath() const
{
    // The page's path wins; without a page it is Base.xml in the user folder, and empty without
    // both.
    if (const QLStyleKeybordTabWidget *page = Page())
        return page->CurrentConfigPath();
    const MainWidget *main = MainWidget::instance();
    return main ? main->UserConfigDir() + QStringLiteral("/Base.xml") : QString();
}

QString QMultifunKeyBoard::BackupPath() const
{
    const QString config = ConfigPath();
    // Hidden from the listings and no name a user can type: it never stands for a configuration.
    return config.isEmpty() ? QString() : QFileInfo(config).path() + QStringLiteral("/.TempBase.xml");
}

bool QMultifunKeyBoard::BackUpAndSave()
{
    const QString config = ConfigPath();
    // The backup belongs to this write alone: one left by a write that never ended (a crash, a
    // page or keyboard gone) may hold another configuration and is never put back.
    ForgetBackup();
    if (!config.isEmpty() && !HID_API::PageDeviceGoing()) {
        const QString backup = BackupPath();
        // When the copy fails no backup is recorded, so a failed save later restores nothing.
        if (CheckedSave::CopyFile(config, backup)) { // a cut backup put back would cut the file
            m_backupFile = backup;
            m_backupOf = config;
        } else {
            WriteLogLine(QStringLiteral("key assignments: no backup of %1").arg(config));
        }
    }
    // Without a configuration file the page's save still runs: it says so and shows the keys
    // as they were, as for any save that fails.
    if (QLStyleKeybordTabWidget *page = Page())
        page->ON_SAEVE(true);
    return !config.isEmpty();
}

void QMultifunKeyBoard::ForgetBackup()
{
    // With no backup on record, the fixed backup path of the current configuration is checked, so
    // a leftover there is removed too.
    const QString file = m_backupFile.isEmpty() ? BackupPath() : m_backupFile;
    if (!file.isEmpty() && QFileInfo::exists(file) && !QFile::remove(file))
        WriteLogLine(QStringLiteral("key assignments: backup %1 not removed").arg(file));
    m_backupFile.clear();
    m_backupOf.clear();
}

void QMultifunKeyBoard::LoadLayerKeyInfo(bool succeeded)
{
    // Copied before the members are cleared below.
    const QString backup = m_backupFile, config = m_backupOf;
    // A successful save, no recorded backup or a backup no longer on disk only clears the backup.
    if (succeeded || backup.isEmpty() || !QFileInfo(backup).isFile()) {
        ForgetBackup();
        return;
    }
    // Cleared before the rename; if the rename fails, a later ForgetBackup finds the leftover at
    // BackupPath.
    m_backupFile.clear();
    m_backupOf.clear();
    // One rename over the file it was taken of: there is no moment without a configuration file.
    if (std::rename(QFile::encodeName(backup).constData(), QFile::encodeName(config).constData()) != 0) {
        WriteLogLine(QStringLiteral("key assignments: backup not restored to %1").arg(config));
        return;
    }
    // Reloaded only when the board is shown and still on the configuration that was restored.
    if (!isHidden() && config == ConfigPath())
        ReloadFromConfig();
}

// ---- drag and drop -----------------------------------------------------------------------

void QMultifunKeyBoard::on_MouseDrawMove(QPoint pos)
{
    const QPoint local = mapFromGlobal(pos);
    // A point outside the board leaves the hovered key as it was.
    if (!rect().contains(local))
        return;
    for (QMultifunKeyButton *key : qAsConst(m_keys)) {
        // The first key in m_keys order whose geometry holds the point becomes the hovered one.
        if (key->geometry().contains(local)) {
            if (m_hovered && m_hovered != key)
                m_hovered->on_disphover(false);
            key->on_disphover(true);
            m_hovered = key;
            return;
        }
    }
    if (m_hovered)
        m_hovered->on_disphover(false);
    m_hovered = nullptr;
}

void QMultifunKeyBoard::EndDrop(_KeyValueInfo *unstored)
{
    if (m_hovered)
        m_hovered->on_disphover(false);
    m_hovered = nullptr;
    // unstored is the record the tables did not take; a stored drop passes null.
    DeleteDragRecord(unstored);
}

void QMultifunKeyBoard::on_MouseDrawRePress(QPoint, _KeyValueInfo *info)
{
    // A key deleted meanwhile reads as null here.
    QPointer<QMultifunKeyButton> key = m_hovered;
    if (!key || !info)
        return EndDrop(info);
    QString keyText = key->GetKeyValue();
    // A value "0x04" becomes "04" and then "00000004" below, to match CodeText.
    keyText.remove(QStringLiteral("0x")).remove(QStringLiteral("0X"));
    const uchar layer = CurrentLayer();
    // Any value led by 0d is an Fn key here, not only the two that reach every layer.
    if (info->value[0] == 0x0D && info->LeftValue != QLatin1String("j") && layer != 0) {
        Refuse(GetLangText(884));
        return EndDrop(info); // the keyboard may have gone meanwhile: only the pointer is asked
    }
    if (keyText.size() < 8)
        keyText.prepend(QStringLiteral("000000"));
    // Dropping the code the key already has changes nothing and discards the record.
    if (CodeText(*info) == keyText)
        return EndDrop(info);
    key->on_disphover(false);
    if (info->type == 5) {
        key->on_dispText(QStringLiteral("<K>"));
    } else if (info->type == 3) {
        // The dropped macro is checked with the stored ones: a macro without its file cannot be sent.
        const QStringList macros = QJsonConfing().ListMacroFiles(true);
        // The dropped macro and every macro already on a key are checked, and the first one
        // without a file refuses the whole drop.
        QStringList names{info->LeftValue};
        for (const KeyLayerTable *table : qAsConst(m_layers))
            for (const _KeyValueInfo *stored : *table)
                if (stored->type == 3)
                    names.append(stored->LeftValue);
        for (const QString &name : qAsConst(names)) {
            if (!macros.contains(name)) {
                Refuse(GetLangText(885).arg(name));
                return EndDrop(info);
            }
        }
        key->on_dispText(QStringLiteral("<M>"));
    } else if (info->type == 0) {
        key->on_dispText(info->LeftValue);
    }
    // Named after the key before storing, since the tables and the key lookup go by this name.
    info->KeyButtonName = key->objectName();
    if (!AssignKeyValue(layer, info))
        return EndDrop(info); // not stored: no backup, no save
    update();
    BackUpAndSave();
    // Stored records belong to the tables, so nothing is handed over for deletion.
    EndDrop(nullptr);
}

// ---- colours -----------------------------------------------------------------------------

void QMultifunKeyBoard::ShowFrame(const uchar *frame, uchar alpha)
{
    // One key per effect position; a null frame clears every shown key with alpha 0.
    for (QMultifunKeyButton *key : qAsConst(m_buttons)) {
        if (key->Hidden)
            continue;
        const int p = key->Effectpos;
        if (!frame)
            key->SetColour(0, 0, 0, 0);
        else if (p >= 0 && p < kFrameSize - 2) // any int from the layout file: nothing added to it
            key->SetColour(frame[p], frame[p + 1], frame[p + 2], alpha);
    }
}

void QMultifunKeyBoard::on_DispLagEffect(uchar *datas, uchar transparence)
{
    ShowFrame(datas, transparence);
    // Only this overload hands the frame back to the pool; the others leave it with their caller.
    LightFramePool::Release(datas); // the effect thread may reuse it now
}

void QMultifunKeyBoard::on_DispLagEffect(uchar *datas)
{
    ShowFrame(datas, 180);
}

void QMultifunKeyBoard::on_DispLagEffect_Audion(uchar *datas)
{
    ShowFrame(datas, 180);
    if (datas)
        AudioFrameShown = 1;
}

void QMultifunKeyBoard::on_DispDiyEffect(uchar *datas)
{
    if (!datas)
        return;
    const QLStyleKeybordTabWidget *page = Page();
    // k is the distance between colour channels: with k 126 and Diypos 5, red, green and blue are
    // read at 5, 131 and 257.
    const int k = page ? page->DiyCount : 126;
    for (QMultifunKeyButton *key : qAsConst(m_keys)) {
        const int d = key->Diypos;
        // Keys whose blue byte would lie at or past kFrameSize are skipped, e.g. Diypos 268 with k
        // 126 reaches 520.
        if (key->Hidden || d + 2 * k >= kFrameSize)
            continue;
        key->SetColour(datas[d], datas[d + k], datas[d + 2 * k], 80);
    }
    LightFramePool::Release(datas);
}

void QMultifunKeyBoard::on_DispButtonColor(ushort Buttonid, uchar R, uchar G, uchar B, ushort transparence)
{
    QMultifunKeyButton *key = m_buttons.value(Buttonid);
    if (key && !key->Hidden)
        key->SetColour(R, G, B, static_cast<uchar>(transparence & 0xFF));
}

void QMultifunKeyBoard::on_ClearDisp()
{
    ShowFrame(nullptr, 0);
}

void QMultifunKeyBoard::on_ClearDispAudion()
{
    // Clears only once an audio frame has been shown.
    if (AudioFrameShown)
        ShowFrame(nullptr, 0);
}

void QMultifunKeyBoard::on_ReSetStandardDiy(bool diy)
{
    // Gates the mouse events the board forwards below.
    SelfDefineMode = diy ? 1 : 0;
}

void QMultifunKeyBoard::on_LightColorChange(uchar R, uchar G, uchar B)
{
    LightR = R;
    LightG = G;
    LightB = B;
    update();
}

void QMultifunKeyBoard::on_DiyColorChange(QWidget *widget)
{
    auto *key = qobject_cast<QMultifunKeyButton *>(widget);
    // Widgets that are not key buttons are ignored.
    if (key)
        Q_EMIT ButtonDiyColorChange(key->Diypos, key->R, key->G, key->B);
}

void QMultifunKeyBoard::on_LampEffect_Stop()
{
    QBaseEffctThread::instance()->On_StopThread();
}

// ---- pages -------------------------------------------------------------------------------

void QMultifunKeyBoard::on_PageChange(uchar page)
{
    QLStyleKeybordTabWidget *owner = Page();
    // Only a change sent by the page itself is acted on.
    if (!owner || sender() != owner)
        return;
    // Guards the work after each DelayMs, as the board may be gone when it returns.
    QPointer<QMultifunKeyBoard> self(this);
    MainWidget *main = MainWidget::instance();
    if (main)
        main->ShowBusyAt(true);
    CurrentPage = page;
    const uchar left = owner->LightSubPage;
    AudioMonitor *audio = m_audio;
    QBaseEffctThread *effects = QBaseEffctThread::instance();
    const bool other = page == 0 || page == 3 || page == 4 || page == 5;
    // Audio lighting ends where the capture stops (the key definition, settings and strip pages
    // keep it running, with no preview).
    QLightConfigWIdget *light = owner->LightPage();
    // The branch depends on LightSubPage (1 ends audio lighting through the light page, 2 through
    // the monitor's soft display) and on whether the new page is 1, 2 or one of 0, 3, 4, 5.
    if (left == 1 && other) {
        light->EndAudioLighting();
        effects->On_StopThread();
    } else if ((left == 1 || left == 2) && page == 1) {
        light->EndAudioLighting();
        DelayMs(100);
        if (self)
            on_ClearDisp();
    } else if (left == 1 && page == 2) {
        effects->On_StopThread();
        DelayMs(100);
        if (self) {
            on_ClearDisp();
            audio->on_StartGrabEffct();
        }
    } else if (left == 2 && other) {
        audio->SetSoftDisplay(false);
        effects->On_StopThread();
    } else if (left == 2 && page == 2) {
        effects->On_StopThread();
        DelayMs(100);
        if (self) {
            on_ClearDisp();
            audio->SetSoftDisplay(true);
            audio->on_StartGrabEffct();
        }
    }
    // Fetched again, as the main window may have gone during the waits.
    if ((main = MainWidget::instance()))
        main->on_Hide_busy_Status();
}

// ---- mouse and painting ------------------------------------------------------------------

void QMultifunKeyBoard::mousePressEvent(QMouseEvent *event)
{
    // Mouse events are forwarded only in self-defined mode, set by on_ReSetStandardDiy.
    if (SelfDefineMode)
        Q_EMIT MousePress(event);
}

void QMultifunKeyBoard::mouseMoveEvent(QMouseEvent *event)
{
    if (SelfDefineMode)
        Q_EMIT MouseMouve(event);
}

void QMultifunKeyBoard::mouseReleaseEvent(QMouseEvent *event)
{
    if (SelfDefineMode)
        Q_EMIT MouseRePress(event);
}

void QMultifunKeyBoard::paintEvent(QPaintEvent *)
{
    if (m_background.isNull())
        return;
    QPainter p(this);
    // Without a scaled copy the picture is converted on each paint.
    p.drawPixmap(rect(), m_scaled.isNull() ? QPixmap::fromImage(m_background) : m_scaled);
}
