#include "app/CheckedSave.h"
#include "app/CheckedSettings.h"
#include "app/IniCodec.h"
#include "app/LogWriter.h"
#include "app/QXM_Process.h"
#include "app/SaveTemporary.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {
thread_local int t_lastError = 0;
// While a refused settings save is put back, its file takes no write.
thread_local QString t_heldPath;
thread_local int t_heldError = 0;
// Before the settings' own write is reached (or when nothing was to be written).
constexpr int kNotWritten = -1;
// The settings' own write reports here, not in LastError: QSettings also writes unasked (at an
// object's end, from the event loop), and that must not replace the cause a caller names.
thread_local int t_settingsWrite = kNotWritten;
// Marked names given to Qt's temporaries of this thread's settings writes.
thread_local QStringList t_marks;

CheckedSave::Fault &TestFault()
{
    static CheckedSave::Fault fault;
    return fault;
}

CheckedSave::BeforeRename &TestBeforeRename()
{
    static CheckedSave::BeforeRename hook;
    return hook;
}

void RunBeforeRename(const QString &temporary)
{
    if (TestBeforeRename())
        TestBeforeRename()(temporary);
}

bool DiskFullError(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

int ErrnoOr(int fallback)
{
    return errno ? errno : fallback;
}
} // namespace

void CheckedSave::SetLastError(int error)
{
    t_lastError = error;
}

int CheckedSave::LastError()
{
    return t_lastError;
}

int CheckedSave::FaultFor(const QString &path)
{
    if (!t_heldPath.isEmpty() && QFileInfo(path).absoluteFilePath() == t_heldPath)
        return t_heldError;
    return TestFault() ? TestFault()(path) : 0;
}

void CheckedSave::SetFaultForTest(Fault fault)
{
    TestFault() = std::move(fault);
}

void CheckedSave::SetBeforeRenameForTest(BeforeRename hook)
{
    TestBeforeRename() = std::move(hook);
}

bool CheckedSave::DiskFull(int error)
{
    return DiskFullError(error);
}

int CheckedSave::WriteBytes(int fd, const QByteArray &bytes)
{
    if (fd < 0)
        return EBADF;
    int failure = 0;
    for (qint64 done = 0; !failure && done < bytes.size();) {
        errno = 0;
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else
            failure = ErrnoOr(ENOSPC); // a write that takes nothing: no room
    }
    // Delayed allocation may only find out at the sync that there is no room.
    if (!failure && ::fsync(fd) != 0 && errno != EINVAL)
        failure = ErrnoOr(EIO);
    return failure;
}

bool CheckedSave::WriteAll(QFileDevice &file, const QByteArray &bytes, int *error)
{
    int failure = FaultFor(file.fileName());
    if (!failure && (errno = 0, !file.flush()))
        failure = ErrnoOr(EIO);
    if (!failure)
        failure = WriteBytes(file.handle(), bytes);
    SetLastError(failure);
    if (error)
        *error = failure;
    return failure == 0;
}

bool CheckedSave::WriteSettings(QFileDevice &file, const QByteArray &bytes)
{
    ReleaseMarks(); // an earlier write of this thread is over
    const QString marked = SaveTemporary::MarkForeign(file.fileName(), file.handle());
    if (!marked.isEmpty())
        t_marks << marked;
    int failure = FaultFor(file.fileName());
    if (!failure && (errno = 0, !file.flush()))
        failure = ErrnoOr(EIO);
    if (!failure)
        failure = WriteBytes(file.handle(), bytes);
    if (!failure)
        RunBeforeRename(marked.isEmpty() ? file.fileName() : marked);
    t_settingsWrite = failure;
    return failure == 0;
}

void CheckedSave::ReleaseMarks()
{
    for (const QString &marked : qAsConst(t_marks))
        SaveTemporary::Unmark(marked);
    t_marks.clear();
}

bool CheckedSave::WriteFile(const QString &path, const QByteArray &bytes, int *error)
{
    return Write(path, bytes, true, error);
}

bool CheckedSave::WriteNewFile(const QString &path, const QByteArray &bytes, int *error)
{
    return Write(path, bytes, false, error);
}

bool CheckedSave::Write(const QString &path, const QByteArray &bytes, bool replace, int *error)
{
    SaveTemporary::RemoveLeftovers(path);
    SaveTemporary temp;
    int failure = FaultFor(path);
    if (!failure)
        failure = temp.Create(path);
    if (!failure)
        failure = WriteBytes(temp.Handle(), bytes);
    if (!failure) {
        RunBeforeRename(temp.Path());
        failure = temp.Commit(replace);
    }
    if (failure)
        WriteLogLine(QStringLiteral("not saved: %1 (%2)").arg(path, QString::fromLocal8Bit(std::strerror(failure))));
    SetLastError(failure);
    if (error)
        *error = failure;
    return failure == 0;
}

bool CheckedSave::CopyFile(const QString &from, const QString &to, int *error)
{
    QFile source(from);
    int failure = QFile::exists(to) ? EEXIST : 0;
    if (!failure && !source.open(QIODevice::ReadOnly))
        failure = ENOENT;
    if (failure) {
        SetLastError(failure);
        if (error)
            *error = failure;
        return false;
    }
    return WriteNewFile(to, source.readAll(), error);
}

// QSettings can give up before our write is reached (its lock or temporary file cannot be made)
// and then says only "access error". A file or folder that refuses writing names the cause
// itself; only where both take writes can the cause be room, and then the folder is asked by
// writing a block (into a temporary of our own, so that a kill meanwhile leaves nothing unknown),
// so that a full disk is named rather than a permission.
int CheckedSave::RefusalCause(const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    if (::access(file.constData(), F_OK) == 0 && ::access(file.constData(), W_OK) != 0)
        return ErrnoOr(EACCES);
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return ErrnoOr(EACCES);
    SaveTemporary probe;
    int error = probe.Create(path);
    if (!error)
        error = FaultFor(probe.Path());
    if (!error)
        error = WriteBytes(probe.Handle(), QByteArray(512, '\0'));
    return error ? error : EACCES;
}

namespace {

QSettings::SettingsMap Held(QSettings &settings)
{
    QSettings::SettingsMap map;
    for (const QString &key : settings.allKeys())
        map.insert(key, settings.value(key));
    return map;
}

QSettings::SettingsMap Stored(const QString &path)
{
    QSettings::SettingsMap map;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        IniCodec::Parse(file.readAll(), map);
    return map;
}
} // namespace

bool CheckedSave::StoredAsHeld(QSettings &settings)
{
    return IniCodec::Serialize(Held(settings)) == IniCodec::Serialize(Stored(settings.fileName()));
}

bool CheckedSave::SyncSettings(QSettings &settings, int *error)
{
    const QString path = settings.fileName();
    SaveTemporary::RemoveLeftovers(path);
    t_settingsWrite = kNotWritten;
    settings.sync();
    ReleaseMarks();
    // QSettings reports an error from the first refusal for the object's whole life: a later
    // sync that stored is known by the file holding what the settings hold.
    int failure = t_settingsWrite > 0 ? t_settingsWrite : 0;
    if (!failure && settings.status() != QSettings::NoError && !StoredAsHeld(settings))
        failure = RefusalCause(path);
    if (failure) {
        WriteLogLine(QStringLiteral("settings not saved: %1 (%2)").arg(path, QString::fromLocal8Bit(std::strerror(failure))));
        // QSettings keeps refused values for every later reader of the file: put back what the
        // disk holds, so that what the program reads is what was stored. Putting back marks the
        // object changed; a sync that the file refuses unwritten clears that, so that its
        // destruction does not write the file again.
        const QSettings::SettingsMap stored = Stored(path);
        settings.clear();
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            settings.setValue(it.key(), it.value());
        t_heldPath = QFileInfo(path).absoluteFilePath();
        t_heldError = failure;
        settings.sync();
        ReleaseMarks();
        t_heldPath.clear();
    }
    if (auto *checked = dynamic_cast<CheckedSettings *>(&settings))
        checked->m_refusal = failure;
    SetLastError(failure);
    if (error)
        *error = failure;
    return failure == 0;
}

bool CheckedSave::SyncAndClose(std::unique_ptr<QSettings> &settings, int *error)
{
    int failure = 0;
    if (settings)
        SyncSettings(*settings, &failure);
    settings.reset();
    SetLastError(failure);
    if (error)
        *error = failure;
    return failure == 0;
}

namespace {
QString CauseText(int error)
{
    return DiskFullError(error) ? GetLangText(1007) : GetLangText(1008).arg(QString::fromLocal8Bit(std::strerror(error)));
}
} // namespace

QString CheckedSave::FailureText(What what, int error)
{
    static const uint whatIds[] = {1002, 1003, 1004, 1005, 1006};
    return GetLangText(1001).arg(GetLangText(whatIds[what]), CauseText(error ? error : EIO));
}

QString CheckedSave::Cause()
{
    return LastError() > 0 ? CauseText(LastError()) : QString();
}

QString CheckedSave::WithCause(const QString &text)
{
    return WithCause(text, LastError());
}

QString CheckedSave::WithCause(const QString &text, int error)
{
    return error ? text + QLatin1Char(' ') + CauseText(error) : text;
}
