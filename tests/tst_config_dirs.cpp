// The user configuration folder's file operations: what is listed, and every import refusal
// leaves the folder exactly as it was.
#include "macros/ConfigDirFiles.h"
#include "app/CheckedSave.h"
#include "tests/support/KilledBeforeRename.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

using Result = ConfigDirFiles::Result;
// Registering Result as a metatype lets it serve as a data column in import_data() and be read
// back with QFETCH in import().
Q_DECLARE_METATYPE(ConfigDirFiles::Result)

namespace {
// The smallest profile the tests use as valid content: a well-formed document whose root element
// is Backinfos.
const QByteArray kProfile = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Backinfos><Images/></Backinfos>\n";

// Creates the parent folders first, so nested paths such as "Base/Base.xml" or "src/Killed.xml"
// can be written; a short write counts as failure.
bool Put(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

// Returns an empty array when the file cannot be opened, so a missing file never compares equal to
// any non-empty content.
QByteArray Get(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TstConfigDirs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listing();
    void import_data();
    void import();
    void addRenameRemove();
    void exportProposal();
};

void TstConfigDirs::listing()
{
    QTemporaryDir dir;
    for (const char *name : {"zeta.xml", "Alpha.xml", "Base.xml", "beta.xml", "imageAndLines.xml", "two.old.xml",
                             "notes.txt", "Base/Base.xml", "sub/inner.xml"})
        QVERIFY(Put(dir.filePath(QString::fromLatin1(name)), kProfile));
    // Base comes first and the rest follow in case-insensitive order (Alpha, beta, zeta). Files in
    // subfolders, a name with a second dot, the non-xml file and imageAndLines are all left out,
    // and Base appears once despite Base/Base.xml.
    QCOMPARE(ConfigDirFiles(dir.path()).List(), QStringList({"Base", "Alpha", "beta", "zeta"}));
}

void TstConfigDirs::import_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    // The Result expected from Import; "imported" is the name reported back on success and is
    // empty otherwise.
    QTest::addColumn<Result>("expected");
    QTest::addColumn<QString>("imported");

    QTest::newRow("accepted") << "Stage.xml" << kProfile << Result::Ok << "Stage";
    QTest::newRow("name before the first dot") << "Night.old.xml" << kProfile << Result::Ok << "Night";
    QTest::newRow("not xml suffix") << "Stage.txt" << kProfile << Result::NotConfig << "";
    QTest::newRow("not well-formed") << "Broken.xml" << QByteArray("<Backinfos><Images>") << Result::NotConfig << "";
    QTest::newRow("wrong root") << "Other.xml" << QByteArray("<KeyBoardRoot/>") << Result::NotConfig << "";
    // Thirty thousand unclosed nested elements must come back as NotConfig.
    QTest::newRow("nested 30,000 deep") << "Deep.xml" << "<Backinfos>" + QByteArray("<a>").repeated(30000)
                                        << Result::NotConfig << "";
    // One byte past 1 MiB (1048577 bytes) is refused as TooLarge, which the row name marks as a
    // size check.
    QTest::newRow("over 1 MiB, refused by size") << "Huge.xml" << QByteArray(1024 * 1024 + 1, ' ') << Result::TooLarge
                                                 << "";
    // kProfile padded with trailing spaces to exactly 1048576 bytes still parses, so the size
    // limit includes its bound.
    QTest::newRow("exactly 1 MiB is read") << "Padded.xml" << kProfile.leftJustified(1024 * 1024, ' ')
                                           << Result::Ok << "Padded";
    QTest::newRow("empty name") << ".xml" << kProfile << Result::BadName << "";
    QTest::newRow("control character") << "Tab\tbed.xml" << kProfile << Result::BadName << "";
    QTest::newRow("backslash") << "a\\b.xml" << kProfile << Result::BadName << "";
    QTest::newRow("Base") << "Base.xml" << kProfile << Result::Reserved << "";
    QTest::newRow("base in other case") << "base.xml" << kProfile << Result::Reserved << "";
    QTest::newRow("imageAndLines") << "imageAndLines.xml" << kProfile << Result::Reserved << "";
    // import() writes Hidden.xml into the folder before each row, so this name is already taken.
    QTest::newRow("existing file") << "Hidden.xml" << kProfile << Result::Exists << "";
}

void TstConfigDirs::import()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(Result, expected);
    QFETCH(QString, imported);

    // The source sits in a separate temporary folder, so the target folder changes only through
    // Import.
    QTemporaryDir outside, folder;
    const QByteArray kept = "<Backinfos><Kept/></Backinfos>";
    QVERIFY(Put(folder.filePath("Hidden.xml"), kept));
    QVERIFY(Put(folder.filePath("Base.xml"), kept));
    const QString source = outside.filePath(fileName);
    QVERIFY(Put(source, content));
    // Hidden entries are listed too, so a dot-prefixed temporary file left by Import would show up
    // in the comparison.
    const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    QString name;
    QCOMPARE(ConfigDirFiles(folder.path()).Import(source, &name), expected);
    QStringList after = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (expected == Result::Ok) {
        QCOMPARE(name, imported);
        QCOMPARE(Get(folder.filePath(imported + ".xml")), content);
        // removeOne fails when the imported file is absent; once it is removed, the comparison
        // below proves nothing else was added or replaced.
        QVERIFY(after.removeOne(imported + ".xml"));
    }
    QCOMPARE(after, before); // no temporary file left behind, nothing replaced
    QCOMPARE(Get(folder.filePath("Hidden.xml")), kept);
    QCOMPARE(Get(folder.filePath("Base.xml")), kept);
}

void TstConfigDirs::addRenameRemove()
{
    QTemporaryDir dir;
    const ConfigDirFiles files(dir.path());
    // With no Base/Base.xml and no Base.xml, there is nothing to copy from.
    QCOMPARE(files.Add("First"), Result::Missing); // no factory copy to start from
    QVERIFY(Put(dir.filePath("Base/Base.xml"), kProfile));
    QVERIFY(Put(dir.filePath("Base.xml"), kProfile));
    QCOMPARE(files.Add("First"), Result::Ok);
    // Both Base files hold kProfile, so the new file must match it byte for byte.
    QCOMPARE(Get(dir.filePath("First.xml")), kProfile);
    QCOMPARE(files.Add("First"), Result::Exists);
    QCOMPARE(files.Add("a.b"), Result::BadName);
    // A dot or a path separator in the name is refused before any path is built.
    QCOMPARE(files.Add("../Up"), Result::BadName);
    QCOMPARE(files.Add("imageAndLines"), Result::Reserved);

    QVERIFY(Put(dir.filePath("Second.xml"), "<Backinfos/>"));
    QCOMPARE(files.Rename("First", "Second"), Result::Exists);
    // A refused rename leaves the existing target's content untouched.
    QCOMPARE(Get(dir.filePath("Second.xml")), QByteArray("<Backinfos/>"));
    QCOMPARE(files.Rename("First", "Base"), Result::Reserved);
    QCOMPARE(files.Rename("Base", "Other"), Result::Reserved);
    QCOMPARE(files.Rename("Gone", "Other"), Result::Missing);
    QCOMPARE(files.Rename("First", "Third"), Result::Ok);
    QCOMPARE(files.List(), QStringList({"Base", "Second", "Third"}));

    QCOMPARE(files.Remove("Base"), Result::Reserved);
    // Remove reports a path-like name as Missing, not BadName.
    QCOMPARE(files.Remove("../Third"), Result::Missing);
    QCOMPARE(files.Remove("Third"), Result::Ok);
    QCOMPARE(files.List(), QStringList({"Base", "Second"}));

    // a full disk adds nothing, and names itself as the cause
    CheckedSave::SetFaultForTest([](const QString &path) { return path.endsWith("/Full.xml") ? ENOSPC : 0; });
    QCOMPARE(files.Add("Full"), Result::WriteFailed);
    CheckedSave::SetFaultForTest(nullptr);
    // LastError still holds ENOSPC after the hook is cleared.
    QCOMPARE(CheckedSave::LastError(), ENOSPC);
    // No Full.xml and no temporary file remain after the failed write.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"Base.xml", "Second.xml"}));
    // an import killed before its rename leaves what the next new file removes, and no more
    QVERIFY(Put(dir.filePath("src/Killed.xml"), kProfile) && Put(dir.filePath("Killed.xml.AbCd12"), "theirs"));
    QVERIFY(KilledBeforeRename([&] { files.Import(dir.filePath("src/Killed.xml"), nullptr); }));
    QCOMPARE(files.Add("Next"), Result::Ok);
    // After Add("Next"), the only extra file is the user's look-alike, so nothing else left by the
    // killed import remains.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"Base.xml", "Killed.xml.AbCd12", "Next.xml", "Second.xml"}));

    // a file name holds at most 255 bytes with its ".xml": a longer name is told so
    QCOMPARE(files.Add(QString(252, 'b')), Result::TooLong);
    // 84 characters of three UTF-8 bytes each give 252 bytes, so the byte count, not the character
    // count, is what is checked.
    QCOMPARE(files.Rename("Second", QString(84, QChar(0x56DB))), Result::TooLong); // 252 bytes of UTF-8
    QVERIFY(ConfigDirFiles::RefusalTextId(Result::TooLong) != ConfigDirFiles::RefusalTextId(Result::BadName));
    // 251 plus 4 is exactly 255 bytes, which is accepted.
    QCOMPARE(files.Add(QString(251, 'a')), Result::Ok);
    QCOMPARE(files.Remove(QString(251, 'a')), Result::Ok);

    // Export replaces an existing target whole, and takes nothing else in the user's folder.
    const QString target = dir.filePath("out/Second-copy.xml");
    QVERIFY(Put(target, QByteArray(4096, 'x')));
    QStringList theirs;
    for (const char *end : {".Backup", ".Before", ".OldOne", ".AbCdEf"})
        theirs << QStringLiteral("Second-copy.xml") + end << QStringLiteral("notes") + end;
    for (const QString &name : theirs) {
        QFile f(dir.filePath("out/" + name));
        // Each neighbouring file is backdated two days; all of them must still be there after both
        // exports.
        QVERIFY(f.open(QIODevice::WriteOnly) && f.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
    }
    QCOMPARE(files.Export("Second", target), Result::Ok);
    // A target without the .xml suffix is written under the name given, as "notes" in the expected
    // listing.
    QCOMPARE(files.Export("Second", dir.filePath("out/notes")), Result::Ok);
    QCOMPARE(Get(target), QByteArray("<Backinfos/>"));
    QStringList left = QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    theirs << "Second-copy.xml" << "notes";
    theirs.sort();
    QCOMPARE(left, theirs);
    QCOMPARE(files.Export("Gone", target), Result::Missing);
}

void TstConfigDirs::exportProposal()
{
    // The export proposes the configuration's own file in a folder that exists: the desktop, or
    // the home folder without one.
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    // isNull tells an unset variable from an empty one, so the guard restores the exact prior
    // state.
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        if (oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
    });
    qputenv("HOME", QFile::encodeName(home.path()));
    // With XDG_CONFIG_HOME unset, no user-dirs setting outside the temporary home can move the
    // desktop.
    qunsetenv("XDG_CONFIG_HOME");
    // With no Desktop folder yet, the proposal falls back to the home folder.
    QCOMPARE(ConfigDirFiles::ExportProposal("Kept"), home.path() + "/Kept.xml");
    QVERIFY(QDir(home.path()).mkdir("Desktop"));
    QCOMPARE(ConfigDirFiles::ExportProposal("Kept"), home.path() + "/Desktop/Kept.xml");
}

QTEST_GUILESS_MAIN(TstConfigDirs)
#include "tst_config_dirs.moc"
