#include "app/CheckedSave.h"
#include "app/CheckedSettings.h"
#include "app/IniCodec.h"
#include "app/LogWriter.h"
#include "app/QXM_Process.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryFile>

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
// A temporary of a save older than this was left by a program that was ended, not by a save
// still running here.
const QDateTime s_started = QDateTime::currentDateTimeUtc();

CheckedSave::Fault &TestFault()
{
    static CheckedSave::Fault fault;
    return fault;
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

void CheckedSave::RemoveLeftovers(const QString &path)
{
    // A save's finished temporary is "<name>." and six letters beside the file, made when the new
    // bytes are whole and renamed over the file right after: a kill between the two leaves it.
    // Only that exact name, a plain file, from before this program started, is taken for one;
    // so one look per file and run is enough.
    static QMutex mutex;
    static QSet<QString> looked;
    const QFileInfo target(path);
    {
        const QMutexLocker lock(&mutex);
        if (looked.contains(target.absoluteFilePath()))
            return;
        looked.insert(target.absoluteFilePath());
    }
    const QString prefix = target.fileName() + QLatin1Char('.');
    QDirIterator it(target.absolutePath(), QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        if (name.size() != prefix.size() + 6 || !name.startsWith(prefix))
            continue;
        // The six are random letters of both cases; a name of one case ("SysBuild.ini.backup") is
        // far likelier a user's own copy, so it stays even though a rare leftover then stays too.
        int lower = 0, upper = 0;
        for (const QChar c : name.midRef(prefix.size())) {
            lower += c >= QLatin1Char('a') && c <= QLatin1Char('z');
            upper += c >= QLatin1Char('A') && c <= QLatin1Char('Z');
        }
        const QFileInfo entry = it.fileInfo();
        if (lower + upper == 6 && lower && upper && !entry.isSymLink() && entry.isFile() && entry.lastModified().toUTC() < s_started
            && QFile::remove(entry.filePath()))
            WriteLogLine(QStringLiteral("removed a save's leftover temporary %1").arg(entry.filePath()));
    }
}

void CheckedSave::SetFaultForTest(Fault fault)
{
    TestFault() = std::move(fault);
}

bool CheckedSave::DiskFull(int error)
{
    return DiskFullError(error);
}

bool CheckedSave::WriteAll(QFileDevice &file, const QByteArray &bytes, int *error)
{
    int failure = FaultFor(file.fileName());
    if (!failure && !file.flush())
        failure = ErrnoOr(EIO);
    const int fd = file.handle();
    if (!failure && fd < 0)
        failure = EBADF;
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
    SetLastError(failure);
    if (error)
        *error = failure;
    return failure == 0;
}

bool CheckedSave::WriteFile(const QString &path, const QByteArray &bytes, int *error)
{
    RemoveLeftovers(path);
    int failure = 0;
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        failure = ErrnoOr(EACCES);
    else if (!WriteAll(file, bytes, &failure))
        file.cancelWriting();
    else if (errno = 0, !file.commit())
        failure = ErrnoOr(EIO);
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
    return WriteFile(to, source.readAll(), error);
}

namespace {
// QSettings can give up before our write is reached (its lock or temporary file cannot be made)
// and then says only "access error". A file or folder that refuses writing names the cause
// itself; only where both take writes can the cause be room, and then the folder is asked by
// writing a block, so that a full disk is named rather than a permission.
int RefusalCause(const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    if (::access(file.constData(), F_OK) == 0 && ::access(file.constData(), W_OK) != 0)
        return ErrnoOr(EACCES);
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return ErrnoOr(EACCES);
    QTemporaryFile probe(QString::fromLocal8Bit(folder) + QStringLiteral("/.probe-XXXXXX"));
    errno = 0;
    if (!probe.open())
        return ErrnoOr(EACCES);
    int error = 0;
    CheckedSave::WriteAll(probe, QByteArray(512, '\0'), &error);
    return error ? error : EACCES;
}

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
    RemoveLeftovers(path);
    SetLastError(kNotWritten);
    settings.sync();
    // QSettings reports an error from the first refusal for the object's whole life: a later
    // sync that stored is known by the file holding what the settings hold.
    int failure = LastError() > 0 ? LastError() : 0;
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
