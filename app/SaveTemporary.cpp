#include "app/SaveTemporary.h"
#include "app/LogWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

const QString SaveTemporary::Mark = QStringLiteral(".quorix-save-");

namespace {
constexpr int kLetters = 6;

// What the marked temporaries of `fileName` are named up to their letters: the file name is cut
// short where the whole would be longer than a folder takes.
QString MarkPrefix(const QString &fileName)
{
    QString kept = fileName;
    while (kept.size() > 1 && QFile::encodeName(kept + SaveTemporary::Mark).size() + kLetters > NAME_MAX)
        kept.chop(kept.at(kept.size() - 1).isLowSurrogate() ? 2 : 1);
    return kept + SaveTemporary::Mark;
}

QString MarkedName(const QString &target)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const QFileInfo file(target);
    QString name = file.absolutePath() + QLatin1Char('/') + MarkPrefix(file.fileName());
    for (int i = 0; i < kLetters; ++i)
        name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return name;
}

bool IsMarked(const QString &name, const QString &fileName)
{
    const QString prefix = MarkPrefix(fileName);
    if (name.size() != prefix.size() + kLetters || !name.startsWith(prefix))
        return false;
    for (const QChar c : name.midRef(prefix.size()))
        if (c.unicode() > 0x7f || !c.isLetterOrNumber())
            return false;
    return true;
}

bool SameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Gives the temporary `from` the name `to` only while no file has it: a file made meanwhile stays.
// A file system without such a rename takes a second name; one without that checks first.
bool RenameNew(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData()); // a kill here leaves a temporary the next save knows renamed
        return true;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
        return false;
    struct stat there {};
    if (::lstat(to.constData(), &there) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.constData(), to.constData()) == 0;
}

void RemoveEntry(const QString &path)
{
    if (::unlink(QFile::encodeName(path).constData()) == 0)
        WriteLogLine(QStringLiteral("removed a temporary an ended save left: %1").arg(path));
}

// `marked` was left by a save that ended: Qt's temporary of the same save is the same file under
// another name beside it, unless Qt renamed it over the target before the end.
void RemoveLeftover(const QString &folder, const QString &fileName, const QString &marked)
{
    const QByteArray name = QFile::encodeName(marked);
    int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) // a temporary with the permissions of a file only written
        fd = ::open(name.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat leftover {};
    struct stat target {};
    // A save still running (here or in another program) holds the lock.
    if (::fstat(fd, &leftover) != 0 || !S_ISREG(leftover.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    const bool renamed = ::stat(QFile::encodeName(folder + QLatin1Char('/') + fileName).constData(), &target) == 0
                         && SameFile(target, leftover);
    if (!renamed && leftover.st_nlink > 1) {
        const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &name : names) {
            struct stat other {};
            const QString path = folder + QLatin1Char('/') + name;
            if (name.startsWith(fileName + QLatin1Char('.')) && !IsMarked(name, fileName)
                && ::lstat(QFile::encodeName(path).constData(), &other) == 0 && S_ISREG(other.st_mode) && SameFile(other, leftover))
                RemoveEntry(path);
        }
    }
    RemoveEntry(marked);
    ::close(fd);
}
} // namespace

SaveTemporary::~SaveTemporary()
{
    if (m_fd < 0)
        return;
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
}

QString SaveTemporary::SavedPath(const QString &path)
{
    // The link's own target, each step read from the link and relative to its folder, so that a
    // link whose target is not there yet still names it. A loop is saved over as a file.
    QString saved = QFileInfo(path).absoluteFilePath();
    for (int hop = 0; hop < 40; ++hop) {
        if (!QFileInfo(saved).isSymLink())
            return saved;
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(QFile::encodeName(saved).constData(), buffer, sizeof buffer);
        if (n <= 0 || size_t(n) >= sizeof buffer)
            break;
        const QString to = QFile::decodeName(QByteArray(buffer, int(n)));
        // Not cleaned: a ".." of the target goes up from the folder the link is really in.
        saved = to.startsWith(QLatin1Char('/')) ? to : saved.left(saved.lastIndexOf(QLatin1Char('/')) + 1) + to;
    }
    return QFileInfo(path).absoluteFilePath();
}

int SaveTemporary::Create(const QString &target)
{
    m_target = SavedPath(target);
    const QByteArray targetName = QFile::encodeName(m_target);
    struct stat existing {};
    const bool exists = ::stat(targetName.constData(), &existing) == 0;
    // As QSaveFile: a file that takes no writes is not replaced.
    if (exists && ::access(targetName.constData(), W_OK) != 0)
        return errno ? errno : EACCES;
    for (int attempt = 0; m_fd < 0 && attempt < 100; ++attempt) {
        m_path = MarkedName(m_target);
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST)
            return errno;
    }
    if (m_fd < 0)
        return EEXIST;
    if (::flock(m_fd, LOCK_EX) != 0) {
        const int error = errno;
        ::unlink(QFile::encodeName(m_path).constData());
        ::close(m_fd);
        m_fd = -1;
        return error;
    }
    // A file system without modes (FAT, some FUSE ones) takes the bytes all the same.
    if (exists && ::fchmod(m_fd, existing.st_mode & 07777) != 0)
        WriteLogLine(QStringLiteral("%1 saved without its permissions (%2)").arg(m_target, QString::fromLocal8Bit(std::strerror(errno))));
    return 0;
}

int SaveTemporary::Commit(bool replace)
{
    if (m_fd < 0)
        return EBADF;
    const QByteArray from = QFile::encodeName(m_path), to = QFile::encodeName(m_target);
    if (replace ? ::rename(from.constData(), to.constData()) != 0 : !RenameNew(from, to))
        return errno;
    // The lock goes with the close, once the temporary's name is gone.
    int error = ::close(m_fd) == 0 ? 0 : errno;
    m_fd = -1;
    // The rename reaches the disk with the folder.
    const int folder = ::open(QFile::encodeName(QFileInfo(m_target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        if (::fsync(folder) != 0 && errno != EINVAL && !error)
            error = errno;
        ::close(folder);
    }
    return error;
}

QString SaveTemporary::MarkForeign(const QString &target, int fd)
{
    const QByteArray open = "/proc/self/fd/" + QByteArray::number(fd);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return QString();
    const QString saved = SavedPath(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString marked = MarkedName(saved);
        if (::linkat(AT_FDCWD, open.constData(), AT_FDCWD, QFile::encodeName(marked).constData(), AT_SYMLINK_FOLLOW) == 0)
            return marked;
        if (errno != EEXIST)
            break;
    }
    WriteLogLine(QStringLiteral("a settings temporary beside %1 has no marked name (%2)").arg(saved).arg(errno));
    return QString();
}

void SaveTemporary::Unmark(const QString &marked)
{
    ::unlink(QFile::encodeName(marked).constData());
}

void SaveTemporary::RemoveLeftovers(const QString &target)
{
    static QMutex mutex;
    static QSet<QString> looked;
    const QFileInfo saved(SavedPath(target));
    {
        const QMutexLocker lock(&mutex);
        if (looked.contains(saved.absoluteFilePath()))
            return;
        looked.insert(saved.absoluteFilePath());
    }
    const QString folder = saved.absolutePath();
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        if (IsMarked(name, saved.fileName()))
            RemoveLeftover(folder, saved.fileName(), folder + QLatin1Char('/') + name);
}

void SaveTemporary::RemoveLeftoversIn(const QString &folder, const QString &suffix)
{
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const int mark = name.indexOf(Mark);
        if (mark > 0 && name.leftRef(mark).endsWith(suffix))
            RemoveLeftovers(folder + QLatin1Char('/') + name.left(mark));
    }
}
