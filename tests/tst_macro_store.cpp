// The macro store: file layout, round trips, refused files, renames and listings.
#include "macros/QJsonConfing.h"
#include "app/CheckedSave.h"
#include "keyboard/QConfigBuildManage_Pro.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestProgramDir.h"

#include <QRegularExpression>
#include <QtTest>

#include <cerrno>

namespace {

// A keyboard configuration of one layer laid out as the program writes it: keys K0.. playing
// the macros named, then `plain` basic keys.
QByteArray KeyConfig(const QStringList &macros, int plain = 0)
{
    // The single layer gets ID 0 because KeyMacros reads only the first layer, and the key lines
    // go between this opening and the closing tags returned below.
    QByteArray xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KeyBoardRoot>\n    <Keylevel_ID ID=\"0\" name=\"0\">\n");
    // Keys are named K0, K1, … in macro order, so KeyMacros can recover the list by counting up
    // from K0 until a name is missing.
    for (int i = 0; i < macros.size(); ++i)
        xml += QStringLiteral("        <KeyEdit KeyButtonName=\"K%1\" LeftValue=\"%2\" KeyValueTyp=\"Attrib_MacroValue\" Value=\"NULL\"/>\n")
                   .arg(i).arg(macros.at(i)).toUtf8();
    // The plain keys only add bulk: each line is about 95 bytes, so 600 of them make B roughly
    // 57,000 bytes, and 3000 make it far larger still, which lets renameRefused push a rewrite
    // past a size limit.
    for (int i = 0; i < plain; ++i)
        xml += QStringLiteral("        <KeyEdit KeyButtonName=\"P%1\" LeftValue=\"A\" KeyValueTyp=\"Attrib_KeyValue\" Value=\"NULL\"/>\n").arg(i).toUtf8();
    return xml + "    </Keylevel_ID>\n</KeyBoardRoot>\n";
}

// The macro each key K0.. of the configuration's first layer plays.
QStringList KeyMacros(const QString &path)
{
    // An unreadable file gives no layers, and the isEmpty check in the loop then yields an empty
    // list.
    KeyProfileLayers layers = QConfigBuildManage_Pro().ReadKeyConfig(path);
    QStringList names;
    for (int i = 0; !layers.isEmpty() && layers.at(0)->contains(QStringLiteral("K%1").arg(i)); ++i)
        names << layers.at(0)->value(QStringLiteral("K%1").arg(i))->LeftValue;
    // The names were copied out as QStrings first, so freeing the layers leaves the result intact.
    FreeKeyProfileLayers(layers);
    return names;
}
} // namespace

// Each test gets a fresh program directory from init, and cleanup deletes it, so files written by
// one test never reach the next.
class TestMacroStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void fileLayout();
    void roundTrip_data();
    void roundTrip();
    void refusedFiles_data();
    void refusedFiles();
    void rename();
    void renameRefused();
    void listing();

private:
    // Returns the path of the written .bin file, or an empty string when WriteMacroFile refuses.
    // Callers check this with isEmpty.
    QString Write(const QString &name, const QByteArray &records, int runWay = 1, int runOne = 1);
    TestProgramDir *m_dir = nullptr;
    QString m_folder;
};

void TestMacroStore::init()
{
    m_dir = new TestProgramDir;
    // The macro folder of the QK75 product. mkpath also succeeds when the directory already
    // exists.
    m_folder = m_dir->filePath(QStringLiteral("Products/QK75/moidefConfig"));
    QVERIFY(QDir().mkpath(m_folder));
}

void TestMacroStore::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
}

QString TestMacroStore::Write(const QString &name, const QByteArray &records, int runWay, int runOne)
{
    QJsonConfing store(m_folder);
    // The image is the name's UTF-8 byte count, then the name bytes, then the records. For "abc"
    // with records 00003204 that gives 03 61 62 63 00 00 32 04, the 8 bytes seen in fileLayout.
    if (!store.WriteMacroFile(name, QJsonConfing::ImageToHex(QJsonConfing::MacroImage(name, records)), runWay, runOne))
        return QString();
    return m_folder + QLatin1Char('/') + name + QStringLiteral(".bin");
}

void TestMacroStore::fileLayout()
{
    const QString path = Write(QStringLiteral("abc"), QByteArray::fromHex("00003204"), 4, 3);
    QVERIFY(!path.isEmpty());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    // The time uses two spaces between date and clock, and hyphens within the clock. Replacing it
    // with T makes the comparison independent of when the test runs.
    const QRegularExpression stamp(QStringLiteral("\"Time\": \"(\\d{4}-\\d\\d-\\d\\d  \\d\\d-\\d\\d-\\d\\d)\""));
    QVERIFY(stamp.match(text).hasMatch());
    text.replace(stamp, QStringLiteral("\"Time\": \"T\""));
    // buffsize 8 is 1 length byte + 3 name bytes + 4 record bytes. mdfdata writes each image byte
    // as 0x and two lowercase hex digits, with no separators.
    QCOMPARE(text, QStringLiteral("{\n"
                                  "    \"abc\": {\n"
                                  "        \"RunOne\": 3,\n"
                                  "        \"RunWay\": 4,\n"
                                  "        \"Time\": \"T\",\n"
                                  "        \"buffsize\": 8,\n"
                                  "        \"mdfdata\": \"0x030x610x620x630x000x000x320x04\"\n"
                                  "    }\n"
                                  "}\n"));
}

void TestMacroStore::roundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("records");
    QByteArray full;
    // 151 four-byte records, the most the event list holds. Because 13 is odd, i*13 mod 256 runs
    // through all 256 byte values before repeating, so every byte value appears in the 604 bytes.
    for (int i = 0; i < 151 * 4; ++i)
        full.append(char(i * 13));
    QTest::newRow("no records") << QStringLiteral("empty") << QByteArray();
    // Two characters but 6 UTF-8 bytes, so the length byte checked below must be 6.
    QTest::newRow("non-ASCII name") << QStringLiteral("宏一") << QByteArray::fromHex("00003204");
    QTest::newRow("151 records") << QStringLiteral("long") << full;
    // The file is a.b.bin, and reading it back must not cut the name at its first dot.
    QTest::newRow("dotted name") << QStringLiteral("a.b") << QByteArray::fromHex("a0000008");
}

void TestMacroStore::roundTrip()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, records);
    // 2 and 7 differ from each other and from the defaults of 1, so a swapped or dropped run value
    // shows up.
    const QString path = Write(name, records, 2, 7);
    QVERIFY(!path.isEmpty());
    QJsonConfing store(m_folder);
    QVERIFY(store.MacroFileExists(name));
    // The -1 sentinels show whether ReadMacroData writes both outputs.
    int way = -1, one = -1;
    const QVector<uchar> image = store.ReadMacroData(name, &way, &one);
    const QByteArray utf8 = name.toUtf8();
    QCOMPARE(int(image.value(0)), utf8.size()); // bytes, not characters
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(image.constData()), image.size()), QJsonConfing::MacroImage(name, records));
    // MacroRecords strips the length byte and name and returns the records alone. ReadMacroEvents
    // does the same starting from the path.
    QCOMPARE(QJsonConfing::MacroRecords(image), records);
    QCOMPARE(QJsonConfing::ReadMacroEvents(path), records);
    QCOMPARE(way, 2);
    QCOMPARE(one, 7);
    way = one = -1;
    QJsonConfing::ReadRunMode(path, &way, &one);
    QCOMPARE(way, 2);
    QCOMPARE(one, 7);
}

void TestMacroStore::refusedFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // empty: no file
    QTest::addColumn<bool>("imageRead");     // the editor still gets the image
    // The image is 2049 bytes, one more than the 2048 the reader accepts.
    const QByteArray over = "{\"big\": {\"RunWay\": 1, \"mdfdata\": \"" + QJsonConfing::ImageToHex(QByteArray(2049, 'x')).toLatin1() + "\"}}";
    QTest::newRow("not JSON") << "m" << QByteArray("{\"m\": {\"RunWay\": 1,") << false;
    // The file holds records under "n" while "m" is asked for.
    QTest::newRow("member of another name") << "m" << QByteArray("{\"n\": {\"RunWay\": 1, \"mdfdata\": \"0x010x6d0x000x000x000x04\"}}") << false;
    QTest::newRow("not two hex digits") << "m" << QByteArray("{\"m\": {\"RunWay\": 1, \"mdfdata\": \"0x010x6d0xzz0x000x000x04\"}}") << false;
    // 0x1ff has three digits after 0x, so it is not taken as a byte.
    QTest::newRow("three digits are not a byte") << "m" << QByteArray("{\"m\": {\"RunWay\": 1, \"mdfdata\": \"0x010x6d0x1ff0x000x000x04\"}}") << false;
    QTest::newRow("plain hex") << "m" << QByteArray("{\"m\": {\"RunWay\": 1, \"mdfdata\": \"016d00000004\"}}") << false;
    QTest::newRow("over 2048 bytes") << "big" << over << false;
    QTest::newRow("no RunWay") << "m" << QByteArray("{\"m\": {\"RunOne\": 1, \"mdfdata\": \"0x010x6d0x000x000x000x04\"}}") << true;
    // The length byte says 9, but only one name byte follows.
    QTest::newRow("image shorter than its name") << "m" << QByteArray("{\"m\": {\"RunWay\": 1, \"mdfdata\": \"0x090x6d\"}}") << true;
    // Only 3 bytes follow the name, short of one 4-byte record. The image is read, but it yields
    // no events.
    QTest::newRow("record cut short") << "m" << QByteArray("{\"m\": {\"RunWay\": 1, \"mdfdata\": \"0x010x6d0x000x000x00\"}}") << true;
    // Empty content means no file is written, so these rows test the name check alone.
    QTest::newRow("name leaves the folder") << "../m" << QByteArray() << false;
    QTest::newRow("name with a backslash") << "a\\b" << QByteArray() << false;
    QTest::newRow("name with a NUL") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << QByteArray() << false;
}

// Nothing a device could be sent comes out of a refused file, and nothing reads past it.
void TestMacroStore::refusedFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, imageRead);
    if (!content.isEmpty())
        QVERIFY(m_dir->writeFile(QStringLiteral("Products/QK75/moidefConfig/%1.bin").arg(name), content));
    QJsonConfing store(m_folder);
    // The -7 sentinels must survive a refusal: neither run value may be written.
    int way = -7, one = -7;
    const QVector<uchar> image = store.ReadMacroData(name, &way, &one);
    QCOMPARE(!image.isEmpty(), imageRead);
    if (!imageRead) {
        QCOMPARE(way, -7);
        QCOMPARE(one, -7);
    }
    // ReadMacroEvents gives nothing in every row, including the rows where the image itself is
    // returned.
    QVERIFY(QJsonConfing::ReadMacroEvents(m_folder + QLatin1Char('/') + name + QStringLiteral(".bin")).isEmpty());
    // Appending /x puts a path separator into every name, which WriteMacroFile must refuse.
    QVERIFY(!store.WriteMacroFile(name + QStringLiteral("/x"), QStringLiteral("0x00"), 1, 1));
}

void TestMacroStore::rename()
{
    const QByteArray records = QByteArray::fromHex("0000320480003204");
    QVERIFY(!Write(QStringLiteral("old"), records, 2, 9).isEmpty());
    // The sample Base.xml names Macro1. Replacing it with "old" gives a key that plays the macro
    // about to be renamed.
    QVERIFY(m_dir->writeFile(QStringLiteral("Products/QK75/UserConfig/Base.xml"),
                             m_dir->readFile(QStringLiteral("Products/QK75/UserConfig/Base.xml")).replace("Macro1", "old")));
    QJsonConfing store(m_folder);
    // a name that leaves the folder, or a taken name, moves nothing
    QVERIFY(!Write(QStringLiteral("taken"), records).isEmpty());
    // Both refusals leave "old" in place, as the next check confirms.
    QVERIFY(!store.RenameMacro(QStringLiteral("old"), QStringLiteral("../x")));
    QVERIFY(!store.RenameMacro(QStringLiteral("old"), QStringLiteral("taken")));
    QVERIFY(store.MacroFileExists(QStringLiteral("old")));

    // every key that plays it, in every keyboard configuration of the folder, follows it
    const QString configs = m_dir->filePath(QStringLiteral("Products/QK75/UserConfig"));
    QVERIFY(store.RenameMacro(QStringLiteral("old"), QStringLiteral("新名"), configs));
    QVERIFY(!store.MacroFileExists(QStringLiteral("old")));
    QVERIFY(m_dir->readFile(QStringLiteral("Products/QK75/UserConfig/Base.xml")).contains("LeftValue=\"新名\""));
    int way = 0, one = 0;
    const QVector<uchar> image = store.ReadMacroData(QStringLiteral("新名"), &way, &one);
    // The image now carries the new name's length and bytes, while the records and run values are
    // kept.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(image.constData()), image.size()), QJsonConfing::MacroImage(QStringLiteral("新名"), records));
    QCOMPARE(way, 2);
    QCOMPARE(one, 9);

    // renaming to the same name keeps the macro
    QVERIFY(store.RenameMacro(QStringLiteral("新名"), QStringLiteral("新名")));
    QVERIFY(store.MacroFileExists(QStringLiteral("新名")));

    // a target that cannot be written whole (its name is too long for the file system) keeps the old file
    const QString tooLong(260, QLatin1Char('x'));
    QVERIFY(!store.RenameMacro(QStringLiteral("新名"), tooLong));
    QVERIFY(!store.WriteMacroFile(tooLong, QStringLiteral("0x00"), 1, 1));
    QVERIFY(store.MacroFileExists(QStringLiteral("新名")));
    QVERIFY(!QFileInfo::exists(m_folder + QLatin1Char('/') + tooLong + QStringLiteral(".bin")));
}

void TestMacroStore::renameRefused()
{
    QVERIFY(!Write(QStringLiteral("old"), QByteArray::fromHex("00003204")).isEmpty());
    const QString configs = m_dir->filePath(QStringLiteral("Products/QK75/UserConfig"));
    // Removing Base.xml leaves only A and B, so the list of unchanged configurations is exact.
    QVERIFY(QFile::remove(configs + QStringLiteral("/Base.xml")));
    QJsonConfing store(m_folder);
    QStringList unchanged;
    QJsonConfing::RenameFault fault = QJsonConfing::RenameFault::None;
    // A holds a key that played "new" before (its macro deleted since); B, larger than the
    // limit, cannot be rewritten: only the key renamed goes back, and "new" is not left behind
    QVERIFY(m_dir->writeFile(QStringLiteral("Products/QK75/UserConfig/A.xml"), KeyConfig({"old", "new", "old"})));
    QVERIFY(m_dir->writeFile(QStringLiteral("Products/QK75/UserConfig/B.xml"), KeyConfig({"old"}, 600)));
    {
        // The limit holds only inside this block. B's rewrite fails against it, while A's rewrite
        // and its put-back both fit.
        FileSizeLimit limit(16 * 1024);
        QVERIFY(!store.RenameMacro(QStringLiteral("old"), QStringLiteral("new"), configs, &unchanged, &fault));
    }
    QCOMPARE(fault, QJsonConfing::RenameFault::Configurations);
    // A's put-back succeeds after B fails, so the recorded error is still B's EFBIG.
    QCOMPARE(CheckedSave::LastError(), EFBIG); // B's, not that of A's put-back after it
    QCOMPARE(unchanged, QStringList{"B"});
    QCOMPARE(KeyMacros(configs + QStringLiteral("/A.xml")), QStringList({"old", "new", "old"}));
    QVERIFY(store.MacroFileExists(QStringLiteral("old")) && !store.MacroFileExists(QStringLiteral("new")));

    // the new file is written before any key names it: when A's put-back fails too (it grows
    // back past the limit), its keys play "n", whose file is there, and "old" stays for B
    const QByteArray a = KeyConfig(QVector<QString>(2000, QStringLiteral("old")).toList());
    QVERIFY(m_dir->writeFile(QStringLiteral("Products/QK75/UserConfig/A.xml"), a));
    QVERIFY(m_dir->writeFile(QStringLiteral("Products/QK75/UserConfig/B.xml"), KeyConfig({"old"}, 3000)));
    {
        // The renamed A is 2000 bytes under this limit and the original A is 2000 bytes over it,
        // so A can be rewritten but not put back. B, with 3000 plain keys, is larger than the
        // limit.
        FileSizeLimit limit(a.size() - 2000); // A renamed is 4000 bytes shorter
        QVERIFY(!store.RenameMacro(QStringLiteral("old"), QStringLiteral("n"), configs, &unchanged, &fault));
    }
    QCOMPARE(fault, QJsonConfing::RenameFault::NotPutBack);
    QCOMPARE(unchanged, QStringList{"A"});
    QCOMPARE(KeyMacros(configs + QStringLiteral("/A.xml")), QVector<QString>(2000, QStringLiteral("n")).toList());
    // "n" exists because its file is written before any key names it. "old" stays because B still
    // plays it.
    QVERIFY(store.MacroFileExists(QStringLiteral("n")) && store.MacroFileExists(QStringLiteral("old")));
    QCOMPARE(CheckedSave::LastError(), EFBIG);
    // a refusal without a failed save names no older cause
    QVERIFY(!store.RenameMacro(QStringLiteral("gone"), QStringLiteral("x"), configs, &unchanged, &fault));
    QCOMPARE(fault, QJsonConfing::RenameFault::Unreadable);
    QCOMPARE(CheckedSave::LastError(), 0);
}

void TestMacroStore::listing()
{
    // C.BIN has an uppercase extension and note.txt another one, so neither is listed.
    // sub/deep.bin is listed as deep. The contents are never parsed.
    for (const char *rel : {"b.bin", "A.bin", "a.b.bin", "C.BIN", "sub/deep.bin", "note.txt"})
        QVERIFY(m_dir->writeFile(QStringLiteral("Products/QK75/moidefConfig/") + QLatin1String(rel), "{}"));
    QJsonConfing store(m_folder);
    // The sample folder's own "Macro1.bin" sorts between them.
    QCOMPARE(store.ListMacroFiles(true), QStringList({"A", "a.b", "b", "deep", "Macro1"}));
    // With extensions the order shifts: "a.b.bin" precedes "A.bin" because '.' sorts before 'i' at
    // the fourth character.
    QCOMPARE(store.ListMacroFiles(false), QStringList({"a.b.bin", "A.bin", "b.bin", "deep.bin", "Macro1.bin"}));
    // A folder that does not exist lists nothing.
    QVERIFY(QJsonConfing(m_folder + QStringLiteral("/none")).ListMacroFiles(true).isEmpty());
}

QTEST_MAIN(TestMacroStore)
#include "tst_macro_store.moc"
