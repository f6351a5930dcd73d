// The keyboard layout file and the key-assignment file: parsing, conversions, round trips and
// damaged input.
#include "app/QXM_Process.h"
#include "keyboard/KeyCapText.h"
#include "keyboard/QConfigBuildManage_Pro.h"
#include "keyboard/Zr_KeyBord_Key_Info_toXml.h"
#include "macros/OpenXmlDocument.h"
#include "tests/support/TestProgramDir.h"

#include <QDir>
#include <QDomElement>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QtTest>

class TestKeyboardFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void numbers_data();
    void numbers();
    void layoutParse();
    void sampleKeyboard();
    void layoutForeignRootAndPositions();
    void capTexts();
    void profileRoundTrip();
    void profileDamaged();
    void profileWriterLayers();

private:
    struct Parsed
    {
        // The name starts as "keep" so a test can tell whether the reader wrote it: layoutParse
        // expects it emptied, while the lower-case root in layoutForeignRootAndPositions expects
        // it left as it was.
        QString name = QStringLiteral("keep"), id, images, audio, layers;
        // Like the other preset numbers here, 17 is only a starting value for the reader to
        // overwrite, so a field the reader skips shows up as this value.
        uint16_t typePos = 17;
        LayoutEffectTable effects;
        // display starts at 7 so layoutForeignRootAndPositions can check that a document with the
        // wrong root leaves it untouched.
        uint8_t diy = 126, display = 7, speed = 4, luminance = 4;
        LayoutPositions positions;
        LayoutKeyGroups groups;
    };
    // Parse writes the text to t.xml in the test folder and runs the full layout reader on it with
    // every out-parameter of a fresh Parsed.
    Parsed Parse(const QByteArray &xml);
    // Every call writes the same file name, so each call replaces the previous content and returns
    // the same full path.
    QString Write(const QByteArray &content);
    // m_dir is created anew for every test function in init and deleted in cleanup, so no test
    // sees files another one wrote.
    TestProgramDir *m_dir = nullptr;
};

// Runs before every test function; the QVERIFY fails the test at once if the program folder could
// not be set up.
void TestKeyboardFiles::init()
{
    m_dir = new TestProgramDir;
    QVERIFY(m_dir->isValid());
}

void TestKeyboardFiles::cleanup()
{
    // The pointer is also set back to null so that a later init starts from nothing.
    delete m_dir;
    m_dir = nullptr;
}

QString TestKeyboardFiles::Write(const QByteArray &content)
{
    // The file stays on disk after the call: layoutParse reads the same t.xml a second time
    // through ReadKeyArrs.
    m_dir->writeFile(QStringLiteral("t.xml"), content);
    return m_dir->filePath(QStringLiteral("t.xml"));
}

TestKeyboardFiles::Parsed TestKeyboardFiles::Parse(const QByteArray &xml)
{
    Parsed p;
    // A dummy effect under code 200 is planted before the read. layoutParse expects exactly the
    // key 81 afterwards, and the foreign-root case expects an empty table, so the reader empties
    // the table instead of merging into it.
    p.effects.insert(200, LayoutEffectEntry());
    // The returned groups hold records that the caller must release with Clear, as every test here
    // does once it has checked them.
    p.groups = Zr_KeyBord_Key_Info_toXml().ReadKeyBoardXml(Write(xml), p.name, p.id, p.images, p.audio, p.layers,
                                                             p.typePos, p.effects, p.diy, p.display, p.speed,
                                                             p.luminance, &p.positions);
    return p;
}

void TestKeyboardFiles::numbers_data()
{
    // Each row gives a text with the result expected from the signed reader and from the unsigned
    // reader.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("asSigned");
    QTest::addColumn<uint>("asUnsigned");
    // Blanks around the digits and a leading plus are accepted. Letters, an empty text and a 0x
    // prefix all give 0. A minus gives 0 only for the unsigned reader. 4294967296 gives 0 for
    // both, and 4294967295 fits only the unsigned one.
    QTest::newRow("blanks") << " 12 " << 12 << 12u;
    QTest::newRow("plus") << "+5" << 5 << 5u;
    QTest::newRow("minus") << "-1" << -1 << 0u;
    QTest::newRow("letters") << "abc" << 0 << 0u;
    QTest::newRow("empty") << "" << 0 << 0u;
    QTest::newRow("hex") << "0x10" << 0 << 0u;
    QTest::newRow("beyond 32 bits") << "4294967296" << 0 << 0u;
    QTest::newRow("unsigned max") << "4294967295" << 0 << 4294967295u;
}

void TestKeyboardFiles::numbers()
{
    QFETCH(QString, text);
    QFETCH(int, asSigned);
    QFETCH(uint, asUnsigned);
    // Both readers are checked on the same text, so one row pins down how the two differ.
    QCOMPARE(Zr_KeyBord_Key_Info_toXml::SignedNumber(text), asSigned);
    QCOMPARE(Zr_KeyBord_Key_Info_toXml::UnsignedNumber(text), asUnsigned);
}

void TestKeyboardFiles::layoutParse()
{
    // One document packs duplicate elements, values too wide for their fields, signed text in
    // fields that are kept unsigned, two titles in one KeyArrs, a KeyArrs holding only a comment,
    // and a later group 0 that replaces the first.
    Parsed p = Parse(
        "<KeyBoardRoot><BoardButtonDispModel Model=\"TextAndImage\"/><ProductInfo Id=\"7\"/>"
        "<KeyEffect><Effect NameCode=\"81\" ModelCode=\"1\"/><Effect NameCode=\"337\" luminance_Speedindex=\"70000\""
        " Colour_Index=\"-1\" ModelCode=\"258\" EditModel=\"e\"/><Attribute Typ_Index=\"70000\" DiyNum=\"300\"/>"
        "<EffectStep Speed=\"abc\" luminanceStep=\" 9 \"/></KeyEffect><BoardButtonDispModel Model=\"Border\"/>"
        "<parameterAddrs ios=\"40000\" Mac=\"257\" Win=\"-1\" LuckWin=\"-3\" delayed=\"10\" shake=\"11\" RoR=\"70000\"/>"
        "<KeyArrs><KeyArrsTilte ID=\"0\"/><SubKey KeyName=\"A\" Diypos=\"300\" defunctHide=\"True\"/></KeyArrs>"
        "<KeyArrs><SubKey KeyName=\"B\" defunctHide=\"true\" x=\" 5\" y=\"+6\" width=\"40\" height=\"41\""
        " Effectpos=\"8\" keypos=\"12\" KeyValue=\"0x29\" KeyText=\"@1\"/><KeyArrsTilte ID=\"0\"/><KeyArrsTilte ID=\"2\"/></KeyArrs>"
        "<KeyArrs><!-- none --></KeyArrs><KeyArrs><KeyArrsTilte ID=\"0\"/><SubKey KeyName=\"C\" x=\"2147483647\" y=\"-32768\""
        " width=\"32767\" height=\"-32767\"/></KeyArrs></KeyBoardRoot>");
    QCOMPARE(p.display, uint8_t(2)); // "Border" (other case) keeps the earlier value
    QCOMPARE(p.name, QString()); // a missing attribute overwrites with the empty text
    QCOMPARE(p.id, QStringLiteral("7"));
    // NameCode 337 lands on key 81 because only 8 bits are kept (337 - 256 = 81), so the second
    // Effect entry overwrites the first.
    QCOMPARE(p.effects.keys(), QList<uint8_t>({81}));
    const LayoutEffectEntry fx = p.effects.value(81); // 337 replaced the first 81
    // luminance_Speedindex is kept in 16 bits: 70000 - 65536 = 4464.
    QCOMPARE(int(fx.luminance_Speedindex), 70000 & 0xFFFF);
    // "-1" ends up as 0xFFFF, all sixteen bits set.
    QCOMPARE(int(fx.Colour_Index), 0xFFFF);
    // ModelCode 258 keeps its low byte: 258 - 256 = 2.
    QCOMPARE(int(fx.ModelCode), 2);
    QCOMPARE(fx.EditModel, QStringLiteral("e"));
    // Typ_Index 70000 is cut to 16 bits in the same way, giving 4464.
    QCOMPARE(int(p.typePos), 4464);
    // DiyNum 300 is kept in 8 bits: 300 - 256 = 44.
    QCOMPARE(int(p.diy), 44);
    // Speed "abc" reads as 0, as in the "letters" row of numbers. luminanceStep " 9 " reads as 9
    // because blanks are allowed.
    QCOMPARE(int(p.speed), 0);
    QCOMPARE(int(p.luminance), 9);
    // ios 40000 lands in a signed 16-bit field: 40000 - 65536 = -25536.
    QCOMPARE(int(p.positions.OsModePos), -25536);
    // Mac 257 keeps only its low byte, giving 1.
    QCOMPARE(int(p.positions.MacModeValue), 1);
    // Win "-1" comes out as 0 while LuckWin "-3" keeps its sign, so these two attributes are not
    // read the same way.
    QCOMPARE(int(p.positions.WinModeValue), 0);
    QCOMPARE(int(p.positions.WinLockPos), -3);
    QCOMPARE(int(p.positions.SleepPos), 10);
    QCOMPARE(int(p.positions.DebouncePos), 11);
    // RoR 70000 wraps to 4464, the same result as Typ_Index.
    QCOMPARE(int(p.positions.ReportRatePos), 4464);
    // The second KeyArrs names 0 and then 2 after its key, and that key lands under 2, so the last
    // title counts wherever it stands. The KeyArrs with only a comment has no title and is filed,
    // empty, under -1.
    QCOMPARE(p.groups.keys(), QList<int32_t>({-1, 0, 2}));
    QCOMPARE(p.groups.value(-1).size(), 0);
    QCOMPARE(p.groups.value(0).size(), 1); // the later group 0 replaced the first
    QCOMPARE(p.groups.value(0).first()->KeyName, QStringLiteral("C"));
    const LayoutKeyRecord *c = p.groups.value(0).first(); // places past signed 16 bits read as 0
    // -32768 also comes out as 0 while 32767 and -32767 are kept, so the accepted range is -32767
    // to 32767.
    QCOMPARE(QList<int>({c->x, c->y, c->width, c->height}), QList<int>({0, 0, 32767, -32767}));
    const LayoutKeyRecord *b = p.groups.value(2).value(0);
    QVERIFY(b);
    // A lower-case "true" in defunctHide counts as hidden for the full reader.
    QCOMPARE(int(b->hidden), 1);
    // " 5" and "+6" read as plain numbers, following the same rules as the numbers test.
    QCOMPARE(QList<int>({b->x, b->y, b->width, b->height, b->Effectpos, b->keypos}), QList<int>({5, 6, 40, 41, 8, 12}));
    QCOMPARE(b->KeyValue, QStringLiteral("0x29"));
    QCOMPARE(b->KeyText, QStringLiteral("@1"));
    // Clear releases the key records held in the groups; the groups are not used afterwards.
    Zr_KeyBord_Key_Info_toXml().Clear(p.groups);

    // ReadKeyArrs reads only the key groups from the same t.xml.
    LayoutKeyGroups keysOnly = Zr_KeyBord_Key_Info_toXml().ReadKeyArrs(m_dir->filePath(QStringLiteral("t.xml")));
    // The key-only reader leaves hidden at 0 for key B even though its defunctHide is "true"; only
    // the full reader sets it.
    QCOMPARE(int(keysOnly.value(2).value(0)->hidden), 0);
    Zr_KeyBord_Key_Info_toXml().Clear(keysOnly);
}

// The sample QK75: its layout, picture and user configuration fit together.
void TestKeyboardFiles::sampleKeyboard()
{
    Parsed p;
    // The sample product is found under Products/QK75/ in the test program folder, and all file
    // names below are relative to it.
    const QString product = m_dir->filePath(QStringLiteral("Products/QK75/"));
    p.groups = Zr_KeyBord_Key_Info_toXml().ReadKeyBoardXml(product + QStringLiteral("QK75_KeyBoed.xml"), p.name, p.id,
                                                             p.images, p.audio, p.layers, p.typePos, p.effects, p.diy,
                                                             p.display, p.speed, p.luminance, &p.positions);
    const QList<LayoutKeyRecord *> keys = p.groups.value(0);
    // Group 0 holds at least 75 keys and group 2 holds the same number of keys.
    QVERIFY(keys.size() >= 75);
    QCOMPARE(p.groups.value(2).size(), keys.size());
    QCOMPARE(int(p.display), 1);
    // The layer names are one text split by '|'; the sample has three, and at least one uses the
    // "@_" form.
    QCOMPARE(p.layers.split(QLatin1Char('|')).size(), 3);
    QVERIFY(p.layers.contains(QLatin1String("@_")));
    // Every settings position must lie between 8 and 135. DebouncePos is checked as DebouncePos +
    // 1, so the byte after it, which the two-byte debounce setting also writes, is inside the
    // range too.
    for (int pos : {int(p.positions.OsModePos), int(p.positions.WinLockPos), int(p.positions.SleepPos), p.positions.DebouncePos + 1,
                    int(p.positions.ReportRatePos)})
        QVERIFY(pos >= 8 && pos <= 135);
    // The keyboard picture is the first '|'-separated name in images, relative to the product
    // folder; every key rectangle must fit inside it.
    const QImage picture(product + p.images.split(QLatin1Char('|')).first());
    QVERIFY(!picture.isNull());
    QSet<QString> names;
    QSet<int> keyposSeen, effectSeen;
    for (const LayoutKeyRecord *k : keys) {
        names.insert(k->KeyName);
        QVERIFY(QRect(0, 0, picture.width(), picture.height()).contains(QRect(k->x, k->y, k->width, k->height)));
        // Each keypos must be unique and between 8 and 516, so keypos + 4 stays within 520; each
        // Effectpos must be unique with Effectpos + 2 below 520.
        QVERIFY(k->keypos >= 8 && k->keypos <= 520 - 4 && !keyposSeen.contains(k->keypos));
        QVERIFY(k->Effectpos + 2 < 520 && !effectSeen.contains(k->Effectpos));
        // The block starting at Diypos and spanning twice the DiyNum count must end before 520.
        QVERIFY(k->Diypos + 2 * p.diy < 520);
        keyposSeen.insert(k->keypos);
        effectSeen.insert(k->Effectpos);
        // Exactly the keys @27, @31 and @32 are hidden; every other key must be visible.
        QCOMPARE(bool(k->hidden), k->KeyName == QLatin1String("@27") || k->KeyName == QLatin1String("@31")
                                      || k->KeyName == QLatin1String("@32"));
    }
    // The names @1 to @20 must all be present; a failure reports the missing number.
    for (int i = 1; i <= 20; ++i)
        QVERIFY2(names.contains(QStringLiteral("@%1").arg(i)), qPrintable(QString::number(i)));
    Zr_KeyBord_Key_Info_toXml().Clear(p.groups);
    // the configuration: three layers, only the kinds the key write sends (3 and 8), an Fn value on known keys
    KeyProfileLayers layers = QConfigBuildManage_Pro().ReadKeyConfig(product + QStringLiteral("UserConfig/Base.xml"));
    // The key-assignment configuration of the sample has three layers, matching the three layer
    // names.
    QCOMPARE(layers.size(), 3);
    QSet<int> types;
    for (const KeyLayerTable *t : layers)
        for (const _KeyValueInfo *k : *t) {
            types.insert(k->type);
            QVERIFY(names.contains(k->KeyButtonName));
            // A type 3 entry names a macro in LeftValue, and that macro's .bin file must exist in
            // moidefConfig.
            if (k->type == 3)
                QVERIFY(QFile::exists(product + QStringLiteral("moidefConfig/%1.bin").arg(k->LeftValue)));
        }
    // Across all layers, only types 3 and 8 occur.
    QCOMPARE(types, QSet<int>({3, 8}));
    for (const KeyLayerTable *t : layers)
        QVERIFY(IsFnValue(*t->value(QStringLiteral("RCtrl"))));
    // FreeKeyProfileLayers releases both the tables and the records that the reader allocated.
    FreeKeyProfileLayers(layers);
}

void TestKeyboardFiles::layoutForeignRootAndPositions()
{
    // The document gives parameterAddrs without delayed or shake, so DebouncePos comes out as 0.
    Parsed with = Parse("<KeyBoardRoot><parameterAddrs ios=\"20\" Mac=\"3\" Win=\"4\" LuckWin=\"21\"/></KeyBoardRoot>");
    QCOMPARE(int(with.positions.OsModePos), 20);
    QCOMPARE(int(with.positions.DebouncePos), 0);
    // The root name is compared with its case: "keyboardroot" is rejected. Nothing is filled in,
    // the name and display keep their presets, and the planted effect is still gone.
    Parsed foreign = Parse("<keyboardroot><ProductInfo name=\"x\"/><KeyArrs><SubKey/></KeyArrs></keyboardroot>");
    QVERIFY(foreign.groups.isEmpty());
    QVERIFY(foreign.effects.isEmpty());
    QCOMPARE(foreign.name, QStringLiteral("keep"));
    QCOMPARE(int(foreign.display), 7);
    // Both an empty root and a document cut off mid-element must leave the positions at 8, 1, 0
    // and 0, not at values from a keyboard read earlier.
    for (const QByteArray &xml : {QByteArray("<KeyBoardRoot/>"), QByteArray("<KeyBoardRoot><KeyArrs")}) {
        Parsed without = Parse(xml); // never the positions of the keyboard read before
        QCOMPARE(int(without.positions.OsModePos), 8);
        QCOMPARE(int(without.positions.MacModeValue), 1);
        QCOMPARE(int(without.positions.WinModeValue), 0);
        QCOMPARE(int(without.positions.WinLockPos), 0);
    }
}

void TestKeyboardFiles::capTexts()
{
    // Keys @1 to @20 map to their cap text, with two legends joined by a newline. @21, an empty
    // name, @0, the zero-padded @01 and a plain name such as Esc all give "NULL".
    const QList<QPair<QString, QString>> cases = {
        {"@1", "[\n{"}, {"@3", "|\n\\"}, {"@5", "''\n'"}, {"@11", "=\n+"}, {"@12", "/"},
        {"@14", QStringLiteral("-")}, {"@17", QString(QChar(0x2190))}, {"@20", QString(QChar(0x2193))},
        {"@21", "NULL"}, {"", "NULL"}, {"@0", "NULL"}, {"@01", "NULL"}, {"Esc", "NULL"}};
    for (const auto &c : cases)
        QCOMPARE(KeyCapText(c.first), c.second);
}

void TestKeyboardFiles::profileRoundTrip()
{
    // Layer 0 uses each KeyValueTyp word once, plus a lower-case "attrib_group". Layer 1 holds
    // Logitech-style values with one, three and four bytes, one with non-hex pairs and one "NULL",
    // and with Lang values of -1, 3 and 65535.
    const QString path = Write(
        "<?xml version=\"1.0\"?><KeyBoardRoot><Keylevel_ID ID=\"0\">"
        "<KeyEdit KeyButtonName=\"K0\" LeftValue=\"a\" KeyValueTyp=\"Attrib_KeyValue\" Value=\"NULL\"/>"
        "<KeyEdit KeyButtonName=\"K1\" LeftValue=\"b\" KeyValueTyp=\"Attrib_MouseValue\"/>"
        "<KeyEdit KeyButtonName=\"K2\" LeftValue=\"c\" KeyValueTyp=\"Attrib_MediaValue\"/>"
        "<KeyEdit KeyButtonName=\"K3\" LeftValue=\"m1\" KeyValueTyp=\"Attrib_MacroValue\" Value=\"x\" Lang=\"3\"/>"
        "<KeyEdit KeyButtonName=\"K4\" LeftValue=\"d\" KeyValueTyp=\"Attrib_Order\"/>"
        "<KeyEdit KeyButtonName=\"K5\" LeftValue=\"e\" KeyValueTyp=\"Attrib_Group\" Value=\"NULL\"/>"
        "<KeyEdit KeyButtonName=\"K6\" LeftValue=\"f\" KeyValueTyp=\"Attrib_KeyFn\"/>"
        "<KeyEdit KeyButtonName=\"K7\" LeftValue=\"g\" KeyValueTyp=\"Attrib_KeyFn2\"/>"
        "<KeyEdit KeyButtonName=\"K8\" LeftValue=\"h\" KeyValueTyp=\"attrib_group\"/></Keylevel_ID><Keylevel_ID ID=\"1\">"
        "<KeyEdit KeyButtonName=\"a\" LeftValue=\"A\" KeyValueTyp=\"Attrib_LogitechKey\" Value=\"0d\"/>"
        "<KeyEdit KeyButtonName=\"b\" LeftValue=\"B\" KeyValueTyp=\"Attrib_LogitechKey\" Value=\"0d010000\" Lang=\"-1\"/>"
        "<KeyEdit KeyButtonName=\"c\" LeftValue=\"C\" KeyValueTyp=\"Attrib_LogitechKey\" Value=\"00\"/>"
        "<KeyEdit KeyButtonName=\"d\" LeftValue=\"D\" KeyValueTyp=\"Attrib_LogitechKey\" Value=\"0d0100\"/>"
        "<KeyEdit KeyButtonName=\"e\" LeftValue=\"E\" KeyValueTyp=\"Attrib_LogitechKey\" Value=\"zz01qq02\" Lang=\"3\"/>"
        "<KeyEdit KeyButtonName=\"f\" LeftValue=\"F\" KeyValueTyp=\"Attrib_LogitechKey\" Value=\"NULL\" Lang=\"65535\"/>"
        "</Keylevel_ID></KeyBoardRoot>");
    QConfigBuildManage_Pro store;
    // The same store object both reads and writes, so the round trip goes through a single
    // QConfigBuildManage_Pro.
    KeyProfileLayers layers = store.ReadKeyConfig(path);
    QCOMPARE(layers.size(), 2);
    QCOMPARE(layers.at(0)->value(QStringLiteral("K8"))->type, 0); // unknown word: basic key
    QCOMPARE(layers.at(0)->value(QStringLiteral("K3"))->Lang, int16_t(-1)); // read for type 8 only
    // name -> value bytes, length, Lang, LeftValue, and the "Value" written back
    struct Case { const char *key; QByteArray bytes; int length; int lang; QString left; const char *written; };
    // "0d" is one byte, kept right-aligned as 0000000d with length 1. The three-byte "0d0100" is
    // refused, giving zeros and length 0. In "zz01qq02" the pairs that are not hex become 00. Lang
    // "-1" reads as 0, while 65535 reads as -1. With Lang 3, LeftValue becomes text 3.
    const QList<Case> cases = {{"a", QByteArray::fromHex("0000000d"), 1, 0, "A", "0d"},
                               {"b", QByteArray::fromHex("0d010000"), 4, 0, "B", "0d010000"},
                               {"c", QByteArray::fromHex("00000000"), 1, 0, "C", "00"},
                               {"d", QByteArray::fromHex("00000000"), 0, 0, "D", "00"},
                               {"e", QByteArray::fromHex("00010002"), 4, 3, GetLangText(3), "00010002"},
                               {"f", QByteArray::fromHex("00000000"), 0, -1, "F", "00"}};
    for (const Case &c : cases) {
        const _KeyValueInfo *k = layers.at(1)->value(QLatin1String(c.key));
        QVERIFY2(k, c.key);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(k->value), 4), c.bytes);
        QCOMPARE(int(k->valueLength), c.length);
        QCOMPARE(int(k->Lang), c.lang);
        QCOMPARE(k->LeftValue, c.left);
    }
    const QString out = m_dir->filePath(QStringLiteral("out.xml"));
    // The writer takes layer names ("L0", "@_N") and a product name, which ends up as the name
    // attribute of a Product element.
    QVERIFY(store.WriteKeyConfig(out, layers, {QStringLiteral("L0"), QStringLiteral("@_N")}, QStringLiteral("QK75")));
    const QDomDocument doc = OpenXmlDocument(out);
    QCOMPARE(doc.documentElement().firstChildElement(QStringLiteral("Product")).attribute(QStringLiteral("name")),
             QStringLiteral("QK75"));
    QHash<QString, QDomElement> written;
    // Collects every written element of every layer by its KeyButtonName; all names here differ
    // across the two layers, so no entry hides another.
    for (QDomElement l = doc.documentElement().firstChildElement(QStringLiteral("Keylevel_ID")); !l.isNull();
         l = l.nextSiblingElement(QStringLiteral("Keylevel_ID")))
        for (QDomElement e = l.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            written.insert(e.attribute(QStringLiteral("KeyButtonName")), e);
    // A value with length 0 is written as "00", and a one-byte value as just its two hex digits.
    for (const Case &c : cases)
        QCOMPARE(written.value(QLatin1String(c.key)).attribute(QStringLiteral("Value")), QLatin1String(c.written));
    QCOMPARE(written.value(QStringLiteral("e")).attribute(QStringLiteral("LeftValue")), GetLangText(3));
    QCOMPARE(written.value(QStringLiteral("e")).attribute(QStringLiteral("Lang")), QStringLiteral("3"));
    // Non-Logitech types keep their own rules. K0 keeps "NULL", K3's macro value "x" is written as
    // "NULL", and K5 (a group) gets no Value attribute. K8's unknown lower-case word, read as type
    // 0, is written back as Attrib_KeyValue.
    QCOMPARE(written.value(QStringLiteral("K0")).attribute(QStringLiteral("Value")), QStringLiteral("NULL"));
    QCOMPARE(written.value(QStringLiteral("K3")).attribute(QStringLiteral("Value")), QStringLiteral("NULL"));
    QVERIFY(!written.value(QStringLiteral("K5")).hasAttribute(QStringLiteral("Value")));
    QCOMPARE(written.value(QStringLiteral("K8")).attribute(QStringLiteral("KeyValueTyp")), QStringLiteral("Attrib_KeyValue"));
    // read back: the same content, record by record
    KeyProfileLayers again = store.ReadKeyConfig(out);
    // Read back, every layer must hold the same keys, each with the same type, the same LeftValue
    // and the same KeyValueCode.
    QCOMPARE(again.size(), layers.size());
    for (int l = 0; l < layers.size(); ++l) {
        QCOMPARE(QStringList(again.at(l)->keys()).size(), layers.at(l)->size());
        for (auto it = layers.at(l)->cbegin(); it != layers.at(l)->cend(); ++it) {
            const _KeyValueInfo *a = it.value(), *b = again.at(l)->value(it.key());
            QVERIFY(b);
            QCOMPARE(b->type, a->type);
            QCOMPARE(b->LeftValue, a->LeftValue);
            QCOMPARE(KeyValueCode(*b), KeyValueCode(*a));
        }
    }
    FreeKeyProfileLayers(again);
    FreeKeyProfileLayers(layers);
}

void TestKeyboardFiles::profileDamaged()
{
    QConfigBuildManage_Pro store;
    // A document cut off mid-element gives no layers at all, and so does a document whose root is
    // not KeyBoardRoot.
    QVERIFY(store.ReadKeyConfig(Write("<KeyBoardRoot><Keylevel_ID ID=\"0\"><KeyEdit")).isEmpty());
    QVERIFY(store.ReadKeyConfig(Write("<Root><Keylevel_ID ID=\"0\"/></Root>")).isEmpty());
    QVector<QStringList> order;
    // The optional second argument receives, for each layer, the order of its key names.
    KeyProfileLayers layers = store.ReadKeyConfig(
        Write("<KeyBoardRoot><Keylevel_ID ID=\"2\"><KeyEdit KeyButtonName=\"X\"/></Keylevel_ID>"
              "<Keylevel_ID ID=\" 0\"><KeyEdit KeyButtonName=\"Q\" LeftValue=\"1\"/><!-- note -->"
              "<KeyEdit KeyButtonName=\"W\"/><keyedit KeyButtonName=\"E\"/>"
              "<KeyEdit KeyButtonName=\"Q\" LeftValue=\"2\"/></Keylevel_ID></KeyBoardRoot>"),
        &order);
    QCOMPARE(layers.size(), 2); // IDs 0 and 2: layer 1 empty, ID 2 never read
    // The lower-case keyedit and the comment are skipped. Of the two Q entries the later one wins
    // (LeftValue "2"), leaving Q and W.
    QCOMPARE(layers.at(0)->size(), 2);
    QCOMPARE(layers.at(0)->value(QStringLiteral("Q"))->LeftValue, QStringLiteral("2"));
    QVERIFY(layers.at(1)->isEmpty());
    // The order lists W before Q, so a key repeated later moves to the position of its last
    // occurrence.
    QCOMPARE(order.value(0), QStringList({QStringLiteral("W"), QStringLiteral("Q")}));
    FreeKeyProfileLayers(layers);
}

void TestKeyboardFiles::profileWriterLayers()
{
    QConfigBuildManage_Pro store;
    // There are two tables and Q sits only in the second, so an empty first layer must still be
    // written to keep Q in layer 1.
    KeyProfileLayers layers{new KeyLayerTable, new KeyLayerTable};
    auto *q = new _KeyValueInfo;
    q->KeyButtonName = QStringLiteral("Q");
    layers.at(1)->insert(q->KeyButtonName, q);
    const QString out = m_dir->filePath(QStringLiteral("w.xml"));
    // more names than tables, and more tables than names: every layer is written, none read beyond
    QVERIFY(store.WriteKeyConfig(out, layers, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, QString()));
    // With three names and two tables, three layers come back. With one name and two tables, two
    // come back. The written layer count follows whichever is larger.
    KeyProfileLayers three = store.ReadKeyConfig(out);
    QCOMPARE(three.size(), 3);
    QVERIFY(three.at(1)->contains(QStringLiteral("Q")));
    FreeKeyProfileLayers(three);
    QVERIFY(store.WriteKeyConfig(out, layers, {QStringLiteral("a")}, QString()));
    KeyProfileLayers two = store.ReadKeyConfig(out);
    QCOMPARE(two.size(), 2);
    QVERIFY(two.at(1)->contains(QStringLiteral("Q")));
    FreeKeyProfileLayers(two);
    // a folder that cannot be written: false, the old file intact
    const QString dir = m_dir->filePath(QStringLiteral("ro"));
    // The first write creates p.xml with content, and that content is kept for comparison.
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(store.WriteKeyConfig(dir + QStringLiteral("/p.xml"), layers, {}, QString()));
    const QByteArray before = m_dir->readFile(QStringLiteral("ro/p.xml"));
    // The folder loses its write permission. The next line restores it before any check, so the
    // test folder can still be removed.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool written = store.WriteKeyConfig(dir + QStringLiteral("/p.xml"), KeyProfileLayers(), {}, QString());
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!written) // an administrator writes anyway
        QCOMPARE(m_dir->readFile(QStringLiteral("ro/p.xml")), before);
    // A path that runs through the existing file p.xml as if it were a folder must fail, and p.xml
    // must not be emptied by the attempt.
    QVERIFY(!store.WriteKeyConfig(dir + QStringLiteral("/p.xml/q.xml"), layers, {}, QString()));
    QCOMPARE(m_dir->readFile(QStringLiteral("ro/p.xml")).isEmpty(), false);
    FreeKeyProfileLayers(layers);
}

// QTEST_MAIN provides main(); the .moc include that follows supplies the meta-object code for this
// class, which is defined in this source file.
QTEST_MAIN(TestKeyboardFiles)
#include "tst_keyboard_files.moc"
