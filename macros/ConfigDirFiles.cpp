/*
 * Manages the ".xml" configuration files of the one folder it is given: it lists them, checks
 * names, and adds, renames, removes, imports and exports them without any window. A new name goes
 * through CheckName (characters, length, reserved) and then CheckNewName, which also refuses a
 * name already in the folder. CreateNew is the one path that writes a new file, and both Add and
 * Import use it. Every outcome is a Result, which RefusalTextId and RefusalText turn into user
 * text; steps outside the checked save record their errno through Refused so that the WriteFailed
 * text names that cause.
 */
#include "macros/ConfigDirFiles.h"
#include "macros/SetXmlContent.h"
#include "app/CheckedSave.h"
#include "app/QXM_Process.h"
#include "app/SaveTemporary.h"
#include "mouse/MouseButtonPlaces.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>

namespace {
// Reserved, and sorted ahead of every other name in List.
const QString kBase = QStringLiteral("Base");
// Reserved, and skipped by List.
const QString kImageAndLines = QStringLiteral("imageAndLines");

// A step the checked save does not take (opening, renaming, removing) failed: its cause, read
// right after it, is the one the refusal's message names rather than that of an older save.
ConfigDirFiles::Result Refused(int cause)
{
    // A zero errno would give no cause to name, so EIO is recorded in its place.
    CheckedSave::SetLastError(cause ? cause : EIO);
    return ConfigDirFiles::Result::WriteFailed;
}
} // namespace

QStringList ConfigDirFiles::List() const
{
    QStringList names;
    const QFileInfoList entries = QDir(m_Dir).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        // completeSuffix is everything after the first dot, so "a.b.xml" gives "b.xml" and is
        // skipped; this is why IsPlainName refuses dots.
        if (entry.completeSuffix() != QLatin1String("xml"))
            continue;
        const QString base = entry.baseName();
        // A file named just ".xml" has an empty base name and is skipped.
        if (base.isEmpty() || base == kImageAndLines)
            continue;
        names << base;
    }
    // "Base" comes first, then case-insensitive order, with ties broken by UTF-16 value:
    // {"abc","Base","Abc"} sorts to {"Base","Abc","abc"}.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        if ((a == kBase) != (b == kBase))
            return a == kBase;
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

QString ConfigDirFiles::FilePath(const QString &name) const
{
    // The name is joined as given; Rename, Remove and Export test IsPlainName before they use it.
    return m_Dir + QLatin1Char('/') + name + QStringLiteral(".xml");
}

bool ConfigDirFiles::Exists(const QString &name) const
{
    return QFileInfo::exists(FilePath(name));
}

bool ConfigDirFiles::IsPlainName(const QString &name)
{
    // A name of only spaces is refused, but leading or trailing spaces are kept as typed.
    if (name.trimmed().isEmpty())
        return false;
    for (const QChar c : name) {
        // A dot would hide the file from the list; separators and controls leave or break paths.
        if (c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20
            || c.unicode() == 0x7f || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool ConfigDirFiles::IsSafeName(const QString &name)
{
    const Result check = CheckName(name);
    // Reserved still counts as safe here, because only the characters and the length are judged.
    return check != Result::BadName && check != Result::TooLong;
}

bool ConfigDirFiles::IsTooLong(const QString &name)
{
    // The length is counted in encoded bytes, not characters: 84 three-byte characters give 252 +
    // 4 = 256 bytes, which is over 255.
    return QFile::encodeName(name + QStringLiteral(".xml")).size() > MaxFileNameBytes;
}

bool ConfigDirFiles::IsReserved(const QString &name)
{
    return name.compare(kBase, Qt::CaseInsensitive) == 0 || name.compare(kImageAndLines, Qt::CaseInsensitive) == 0;
}

QString ConfigDirFiles::ImportName(const QString &sourcePath)
{
    const QString fileName = QFileInfo(sourcePath).fileName();
    // indexOf gives -1 when there is no dot, and left(-1) keeps the whole name; "My.conf.xml"
    // gives "My", and ".xml" gives an empty name that CheckNewName refuses as BadName.
    return fileName.left(fileName.indexOf(QLatin1Char('.')));
}

ConfigDirFiles::Result ConfigDirFiles::CheckName(const QString &name)
{
    if (!IsPlainName(name))
        return Result::BadName;
    // The chosen name is kept in the product's data file, and Qt 5's INI writer encodes each
    // UTF-16 unit on its own: both halves of a character outside the Basic Multilingual Plane
    // are dropped, so the file would name another configuration after the next start.
    for (const QChar c : name)
        if (c.isSurrogate())
            return Result::BadName;
    // Length is tested before the reserved names, so a name that is too long is reported as
    // TooLong.
    if (IsTooLong(name))
        return Result::TooLong;
    if (IsReserved(name))
        return Result::Reserved;
    return Result::Ok;
}

QString ConfigDirFiles::RefusalText(Result result)
{
    const QString text = GetLangText(RefusalTextId(result));
    // Only WriteFailed has the recorded cause added to its text.
    return result == Result::WriteFailed ? CheckedSave::WithCause(text) : text;
}

uint ConfigDirFiles::RefusalTextId(Result result)
{
    // Reserved and Exists share one text; BadName, NotConfig, TooLarge and Ok all fall to the
    // default.
    switch (result) {
    case Result::Reserved:
    case Result::Exists:
        return 140;
    case Result::TooLong:
        return 762;
    case Result::WriteFailed:
        return 763;
    case Result::Missing:
        return 764;
    case Result::OtherProduct:
        return 1296;
    default:
        return 139;
    }
}

QString ConfigDirFiles::StartFolder()
{
    // Without a desktop folder a dialog would take the missing folder's name for the file.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return QFileInfo(desktop).isDir() ? desktop : QDir::homePath();
}

QString ConfigDirFiles::ExportProposal(const QString &name)
{
    return StartFolder() + QLatin1Char('/') + name + QStringLiteral(".xml");
}

ConfigDirFiles::Result ConfigDirFiles::CheckNewName(const QString &name) const
{
    const Result check = CheckName(name);
    if (check != Result::Ok)
        return check;
    // The folder is only looked at once the name has passed every check that needs no disk access.
    return Exists(name) ? Result::Exists : Result::Ok;
}

ConfigDirFiles::Result ConfigDirFiles::CreateNew(const QString &name, const QByteArray &content) const
{
    const Result check = CheckNewName(name);
    if (check != Result::Ok)
        return check;
    // What a new file ended by a kill left is of a name that may never be written again.
    SaveTemporary::RemoveLeftoversIn(m_Dir, QStringLiteral(".xml"));
    int error = 0;
    if (CheckedSave::WriteNewFile(FilePath(name), content, &error))
        return Result::Ok;
    // EEXIST means a file of that name appeared between the check and the write.
    return error == EEXIST ? Result::Exists : Result::WriteFailed;
}

ConfigDirFiles::Result ConfigDirFiles::Add(const QString &name) const
{
    const Result check = CheckNewName(name);
    if (check != Result::Ok)
        return check;
    // The factory file is read whole; if it cannot be opened, the result is Missing.
    QFile factory(m_Dir + QStringLiteral("/Base/Base.xml"));
    if (!factory.open(QIODevice::ReadOnly))
        return Result::Missing;
    return CreateNew(name, factory.readAll());
}

ConfigDirFiles::Result ConfigDirFiles::Rename(const QString &from, const QString &to) const
{
    // A reserved source is refused before its existence is tested, so it reports Reserved even
    // when absent.
    if (IsReserved(from))
        return Result::Reserved;
    if (!IsPlainName(from) || !Exists(from))
        return Result::Missing;
    const Result check = CheckNewName(to);
    if (check != Result::Ok)
        return check;
    // errno is cleared so that a value left by an earlier call is not taken as the cause.
    errno = 0;
    if (!QFile::rename(FilePath(from), FilePath(to))) {
        // errno is saved before Exists runs, because that check can change it.
        const int cause = errno;
        return Exists(to) ? Result::Exists : Refused(cause);
    }
    return Result::Ok;
}

ConfigDirFiles::Result ConfigDirFiles::Remove(const QString &name) const
{
    if (IsReserved(name))
        return Result::Reserved;
    if (!IsPlainName(name) || !Exists(name))
        return Result::Missing;
    errno = 0;
    return QFile::remove(FilePath(name)) ? Result::Ok : Refused(errno);
}

ConfigDirFiles::Result ConfigDirFiles::Import(const QString &sourcePath, QString *name) const
{
    const QFileInfo source(sourcePath);
    // suffix() is case-sensitive, so "a.XML" is refused as NotConfig.
    if (source.suffix() != QLatin1String("xml") || !source.isFile())
        return Result::NotConfig;
    if (source.size() > MaxImportSize)
        return Result::TooLarge;
    const QString target = ImportName(sourcePath);
    const Result check = CheckNewName(target);
    if (check != Result::Ok)
        return check;

    QFile file(sourcePath);
    if (!file.open(QIODevice::ReadOnly))
        return Result::Missing;
    // The file may have grown since it was measured: read no more than the limit allows.
    const QByteArray content = file.read(MaxImportSize + 1);
    if (content.size() > MaxImportSize)
        return Result::TooLarge;
    QDomDocument document;
    if (!SetXmlContent(document, content) || document.documentElement().tagName() != QLatin1String("Backinfos"))
        return Result::NotConfig;
    // The buttons named in the document must fit those of this folder's product.
    if (!MouseButtonPlaces::OfProduct(m_Dir).Fits(MouseButtonPlaces::Of(document)))
        return Result::OtherProduct;
    // The bytes are written exactly as read; the parsed document is only used for checking.
    const Result written = CreateNew(target, content);
    // The chosen name is reported only on success and only when the caller passed a pointer.
    if (written == Result::Ok && name)
        *name = target;
    return written;
}

ConfigDirFiles::Result ConfigDirFiles::Export(const QString &name, const QString &target) const
{
    if (!IsPlainName(name) && name != kBase)
        return Result::Missing;
    QFile source(FilePath(name));
    if (!source.open(QIODevice::ReadOnly))
        return Result::Missing;
    const QByteArray content = source.readAll();
    // Whatever the reason the write fails, it is reported as WriteFailed.
    if (!CheckedSave::WriteFile(target, content))
        return Result::WriteFailed;
    return Result::Ok;
}
