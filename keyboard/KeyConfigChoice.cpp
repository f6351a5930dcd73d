#include "keyboard/KeyConfigChoice.h"
#include "app/CheckedSave.h"
#include "app/IniOpeners.h"
#include "app/LogWriter.h"
#include "app/QXM_Process.h"
#include "keyboard/QConfigBuildManage_Pro.h"
#include "macros/ConfigDirFiles.h"
#include "macros/QJsonConfing.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace {
// Hidden from every listing (and no name a user can type): the keyboard is sent these copies,
// which hold every layer of the page, so the chosen file stays as it is.
const char kSending[] = "/.Choosing.xml";
const char kBefore[] = "/.ChosenBefore.xml";
// Written before the first layer and removed once the keyboard holds one configuration whole: one
// left behind (a crash, a keyboard gone) says the keyboard may hold parts of two.
const char kMarker[] = "/.ChoiceUnderway";

// The text that says why a file's macros keep it from the keyboard: a macro whose file is missing
// or does not read. One that reads and holds no events goes; the keyboard gets its keys as their own.
QString MacroRefusal(const QString &macroDir, const KeyProfileLayers &layers, const QVector<QStringList> &order)
{
    for (int l = 0; l < order.size(); ++l)
        for (const QString &key : order.at(l)) {
            const _KeyValueInfo *info = layers.at(l)->value(key);
            if (info->type != 3)
                continue;
            const QString file = QJsonConfing::MacroFilePath(macroDir, info->LeftValue);
            if (file.isEmpty() || !QFileInfo(file).isFile())
                return GetLangText(770).arg(key, info->LeftValue);
            if (QJsonConfing::ReadMacroEvents(file).isEmpty() && !QJsonConfing::HoldsNoEvents(file))
                return GetLangText(771).arg(info->LeftValue);
        }
    return QString();
}
} // namespace

KeyConfigChoice::KeyConfigChoice(QObject *parent) : QObject(parent)
{
    // A keyboard that never answers a layer ends the choice as one that refused it.
    m_answerTimer.setSingleShot(true);
    connect(&m_answerTimer, &QTimer::timeout, this, &KeyConfigChoice::on_NoAnswer);
}

KeyConfigChoice::~KeyConfigChoice()
{
    Abandon();
}

bool KeyConfigChoice::Start(const Setup &setup, const QString &name, QString *refusal)
{
    refusal->clear();
    if (m_running)
        return false;
    if (m_pending > 0) {
        WriteLogLine(QStringLiteral("keyboard configuration %1 not chosen: a late write is still queued").arg(name));
        *refusal = GetLangText(777);
        return false;
    }
    const QString path = QStringLiteral("%1/%2.xml").arg(setup.userConfigDir, name);
    QVector<QStringList> order;
    KeyProfileLayers layers;
    if (IsSafeFileComponent(name) && ConfigDirFiles::IsSafeName(name))
        layers = QConfigBuildManage_Pro().ReadKeyConfig(path, &order);
    const bool read = !layers.isEmpty();
    // Refused before anything is sent: a macro whose file is missing or does not read.
    const QString missing = MacroRefusal(setup.macroDir, layers, order);
    const int count = std::max<int>(setup.layerNames.size(), layers.size());
    FreeKeyProfileLayers(layers);
    if (!read || !missing.isEmpty()) {
        WriteLogLine(QStringLiteral("keyboard configuration not chosen: %1 %2").arg(path, read ? missing : "cannot be read"));
        *refusal = read ? missing : GetLangText(396);
        return false;
    }
    m_setup = setup;
    m_before = InFolder(kBefore);
    if (!Stage(path, InFolder(kSending))) {
        WriteLogLine(QStringLiteral("keyboard configuration not chosen: %1 not staged").arg(path));
        QFile::remove(InFolder(kSending));
        *refusal = CheckedSave::WithCause(GetLangText(388));
        return false;
    }
    // Without a configuration before that reads, there is nothing to put back.
    const std::unique_ptr<QSettings> ini(OpenIniFile(setup.dataIni));
    m_previous = ini ? ini->value(QStringLiteral("default/UserConfig")).toString() : QString();
    const bool before = IsSafeFileComponent(m_previous)
                        && Stage(QStringLiteral("%1/%2.xml").arg(setup.userConfigDir, m_previous), m_before);
    if (!before) {
        QFile::remove(m_before);
        m_before.clear();
    }
    if (!CheckedSave::WriteFile(InFolder(kMarker), name.toUtf8())) {
        WriteLogLine(QStringLiteral("keyboard configuration not chosen: %1 not marked").arg(path));
        *refusal = CheckedSave::WithCause(GetLangText(388));
        RemoveCopies();
        return false;
    }
    m_name = name;
    m_count = count;
    m_next = 0;
    m_rolling = false;
    m_cut = false;
    m_running = true;
    m_text.clear();
    m_wait = std::make_unique<NestedWait::Scope>();
    Send(InFolder(kSending), 0);
    return true;
}

bool KeyConfigChoice::IsPutBack(const QString &file)
{
    return file.endsWith(QLatin1String(kBefore));
}

bool KeyConfigChoice::SaysUnsent(const QString &file)
{
    return IsPutBack(file) || file.endsWith(QLatin1String(kSending));
}

bool KeyConfigChoice::TakeCut(const QString &userConfigDir)
{
    if (!QFileInfo::exists(userConfigDir + QLatin1String(kMarker)))
        return false;
    WriteLogLine(QStringLiteral("a keyboard configuration choice in %1 was cut").arg(userConfigDir));
    for (const char *name : {kMarker, kSending, kBefore})
        QFile::remove(userConfigDir + QLatin1String(name));
    return true;
}

void KeyConfigChoice::Send(const QString &file, int layer)
{
    m_expectFile = file;
    m_expectLayer = layer;
    // Behind a write that has not answered yet the keyboard starts this one later: it gets longer.
    m_answerTimer.start(++m_pending > 1 ? 3 * m_timeoutMs : m_timeoutMs);
    Q_EMIT SendLayer(file, static_cast<uchar>(layer));
}

void KeyConfigChoice::RemoveCopies()
{
    QFile::remove(InFolder(kSending));
    QFile::remove(InFolder(kBefore));
}

bool KeyConfigChoice::Stage(const QString &from, const QString &to) const
{
    KeyProfileLayers layers = QConfigBuildManage_Pro().ReadKeyConfig(from);
    bool ok = !layers.isEmpty();
    while (ok && layers.size() < m_setup.layerNames.size())
        layers.append(new KeyLayerTable);
    ok = ok && QConfigBuildManage_Pro().WriteKeyConfig(to, layers, m_setup.layerNames, m_setup.product);
    FreeKeyProfileLayers(layers);
    return ok;
}

bool KeyConfigChoice::StoreName(int *error) const
{
    std::unique_ptr<QSettings> ini(OpenIniFile(m_setup.dataIni));
    if (!ini)
        return false;
    ini->setValue(QStringLiteral("default/UserConfig"), m_name);
    return CheckedSave::SyncAndClose(ini, error);
}

bool KeyConfigChoice::on_LayerWritten(bool succeeded, const QString &file, int layer, uint unsent)
{
    if (m_setup.userConfigDir.isEmpty() || (file != InFolder(kSending) && file != InFolder(kBefore)))
        return false;
    m_pending = std::max(0, m_pending - 1);
    if (!m_running || file != m_expectFile || layer != m_expectLayer) {
        WriteLogLine(QStringLiteral("keyboard configuration: late answer to layer %1 of %2 dropped").arg(layer).arg(file));
        if (m_running)
            m_answerTimer.start(m_timeoutMs); // the keyboard answers again: the write waited for is next
        else if (m_pending == 0)
            RemoveCopies();
        return true;
    }
    Answered(succeeded, unsent);
    return true;
}

QString KeyConfigChoice::UnsentText(uint unsent) const
{
    if (unsent != 771)
        return GetLangText(unsent);
    // The macro the keyboard's refusal meant: the copy's first one that does not read.
    QVector<QStringList> order;
    KeyProfileLayers layers = QConfigBuildManage_Pro().ReadKeyConfig(InFolder(kSending), &order);
    const QString text = MacroRefusal(m_setup.macroDir, layers, order);
    FreeKeyProfileLayers(layers);
    return text.isEmpty() ? GetLangText(771).arg(QString()) : text;
}

void KeyConfigChoice::Answered(bool succeeded, uint unsent)
{
    m_answerTimer.stop();
    if (m_rolling) {
        if (!succeeded) {
            WriteLogLine(QStringLiteral("keyboard configuration %1 not put back at layer %2").arg(m_previous).arg(m_next));
            m_cut = true;
            return End(false, GetLangText(1000));
        }
        if (++m_next >= m_rollEnd)
            return End(false, m_text);
        return Send(m_before, m_next);
    }
    if (!succeeded && unsent) {
        // Nothing of this layer was sent, and the choice says why: without an earlier layer on the
        // keyboard nothing needs putting back, and nothing was cut.
        WriteLogLine(QStringLiteral("keyboard configuration %1: layer %2 refused, nothing sent").arg(m_name).arg(m_next));
        if (m_next == 0)
            return End(false, GetLangText(1203).arg(m_name, UnsentText(unsent)));
        return RollBack(m_next, UnsentText(unsent));
    }
    if (!succeeded) // the keyboard's refusal has said why
        return RollBack(m_next + 1, QString());
    if (++m_next < m_count)
        return Send(InFolder(kSending), m_next);
    // The one commit: the keyboard holds every layer of the choice.
    int refusal = EIO;
    if (StoreName(&refusal))
        return End(true, QString());
    WriteLogLine(QStringLiteral("keyboard configuration %1 taken but not stored").arg(m_name));
    RollBack(m_count, CheckedSave::WithCause(GetLangText(999), refusal));
}

void KeyConfigChoice::on_NoAnswer()
{
    if (!m_running)
        return;
    WriteLogLine(QStringLiteral("keyboard configuration %1: no answer to layer %2").arg(m_name).arg(m_next));
    if (m_rolling) {
        m_cut = true;
        return End(false, GetLangText(1000));
    }
    RollBack(m_next + 1, GetLangText(772));
}

void KeyConfigChoice::RollBack(int layers, const QString &text)
{
    m_text = text;
    if (m_before.isEmpty()) {
        m_cut = true; // nothing to put back: the keyboard keeps what it took
        return End(false, text);
    }
    m_rolling = true;
    m_next = 0;
    m_rollEnd = layers;
    Send(m_before, 0);
}

void KeyConfigChoice::End(bool chosen, const QString &text)
{
    m_running = false;
    m_answerTimer.stop();
    m_wait.reset(); // what the choice held follows once the page has shown its outcome
    if (!m_cut)
        QFile::remove(InFolder(kMarker));
    // A write still queued after its time-out reads the copies: they go with its answer.
    if (m_pending == 0)
        RemoveCopies();
    Q_EMIT Finished(chosen, chosen ? m_name : m_previous, text);
}

void KeyConfigChoice::Abandon()
{
    // The keyboard or the page went: no answer of it follows.
    m_pending = 0;
    m_running = false;
    m_answerTimer.stop();
    m_wait.reset();
}
