/*
 * Reads and writes the mouse user configuration XML. ReadDocument walks the "Backinfos" root: it
 * puts the level names and picture texts into the caller's outputs and maps each picture name to
 * the rows that ReadSubLine builds. Write builds a new document from the page's QLineInfo rows and
 * hands it to Save, which refuses while the device is going and logs a failed save. The word
 * tables below turn the file's words into small numbers and back. Each direction, slope and value
 * type is therefore written and read through the same table.
 */
#include "mouse/QBackLineMange.h"
#include "macros/SaveXmlDocument.h"
#include "device/HID_API.h"
#include "app/LogWriter.h"
#include "macros/OpenXmlDocument.h"
#include "mouse/QLineInfo.h"

#include <QDomDocument>

namespace {
// A direction's number is its index here plus one, 1 to 8. Files hold these exact spellings, so a
// spelling changed here would make stored rows read as the fallback direction.
const char *const kDirections[] = {"SLeft", "SRight", "SUp", "SDottom", "BLeft", "BRight", "BUp", "BDottom"};
// Index 0 and 1 are the stored slope numbers; any other word reads as 0.
const char *const kSlopes[] = {"Linelose", "Linejust"};
// Index 0 is a key-code row and 1 a macro row; any other word reads as 0.
const char *const kValueTypes[] = {"CODITEM", "MACROITEM"};
// "NULL" marks an empty name or code in the file, and NullToEmpty turns it back into an empty
// string on read.
const QString kNull = QStringLiteral("NULL");

// The match is exact and case-sensitive: "sleft" gives -1, as does any word not in the table.
template <size_t N>
int IndexOf(const char *const (&table)[N], const QString &text)
{
    for (size_t i = 0; i < N; ++i)
        if (text == QLatin1String(table[i]))
            return static_cast<int>(i);
    return -1;
}

QString NullToEmpty(const QString &text)
{
    return text == kNull ? QString() : text;
}

LineKeyRecord ReadSubLine(const QDomElement &e)
{
    LineKeyRecord r;
    // Missing parts of the rectangle read as 0: the row keeps its address and assignment. So
    // does a part past kMaxRectNumber, which no screen can show and whose sums would overflow.
    const QStringList rect = e.attribute(QStringLiteral("Rect")).split(QLatin1Char(','));
    // Each part is parsed on its own. For example, "10,20,abc" gives {10,20,0,0}: toUInt fails on
    // "abc" and the missing fourth part stays 0. A part with a minus sign also fails toUInt and
    // reads as 0.
    int v[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && i < rect.size(); ++i) {
        const uint n = rect.at(i).trimmed().toUInt();
        v[i] = n <= QBackLineMange::kMaxRectNumber ? static_cast<int>(n) : 0;
    }
    r.rect = QRect(v[0], v[1], v[2], v[3]);
    r.defaultText = e.attribute(QStringLiteral("DefaultText"));
    r.defaultCode = e.attribute(QStringLiteral("DefaultCode"));
    r.slope = QBackLineMange::LineStateFromText(e.attribute(QStringLiteral("Slope")));
    r.direction = QBackLineMange::LineDirectionFromText(e.attribute(QStringLiteral("Direction")));
    // The attribute name is spelled as the file stores it; a missing or non-numeric address reads
    // as 0.
    r.sendAddress = static_cast<uint16_t>(e.attribute(QStringLiteral("SendAdderss")).toUInt());
    // Any nonzero number counts as changeable; a missing or non-numeric value reads as 0, not
    // changeable.
    r.change = e.attribute(QStringLiteral("Change")).toUInt() != 0;
    r.reName = NullToEmpty(e.attribute(QStringLiteral("ReName")));
    r.recode = NullToEmpty(e.attribute(QStringLiteral("Recode")));
    r.valueType = QBackLineMange::ValueTypFromText(e.attribute(QStringLiteral("ValueTyp")));
    return r;
}
} // namespace

QBackLineMange::QBackLineMange(QObject *parent) : QObject(parent) {}

uint8_t QBackLineMange::LineDirectionFromText(const QString &text)
{
    const int i = IndexOf(kDirections, text);
    // For example, "SUp" is index 2 and gives 3, and an unknown word gives 1.
    return static_cast<uint8_t>(i < 0 ? 1 : i + 1); // an unknown direction draws as "SLeft"
}

QString QBackLineMange::LineDirectionText(uint8_t direction)
{
    // A direction of 0 or above 8 writes an empty attribute, which reads back as 1.
    return direction >= 1 && direction <= 8 ? QString::fromLatin1(kDirections[direction - 1]) : QString();
}

uint8_t QBackLineMange::LineStateFromText(const QString &text)
{
    // Only "Linejust" gives 1; every other text, an empty one included, gives 0.
    return IndexOf(kSlopes, text) == 1 ? 1 : 0;
}

QString QBackLineMange::LineStateText(uint8_t slope)
{
    return slope <= 1 ? QString::fromLatin1(kSlopes[slope]) : QString();
}

uint8_t QBackLineMange::ValueTypFromText(const QString &text)
{
    // Only "MACROITEM" gives 1, a macro row; anything else is a key-code row.
    return IndexOf(kValueTypes, text) == 1 ? 1 : 0;
}

QString QBackLineMange::ValueTypText(uint8_t type)
{
    return type <= 1 ? QString::fromLatin1(kValueTypes[type]) : QString();
}

QMap<QString, QVector<LineKeyRecord>> QBackLineMange::Read(const QString &path, QString *levelNames,
                                                           QString *images, QString *minImage)
{
    return ReadDocument(OpenXmlDocument(path), levelNames, images, minImage);
}

QMap<QString, QVector<LineKeyRecord>> QBackLineMange::ReadDocument(const QDomDocument &doc, QString *levelNames,
                                                                   QString *images, QString *minImage)
{
    QMap<QString, QVector<LineKeyRecord>> result;
    const QDomElement root = doc.documentElement();
    // With a wrong root the map is empty and the text outputs keep the caller's values.
    if (root.tagName() != QLatin1String("Backinfos"))
        return result;
    // Children with other tags, such as the Hint legend that Write adds, are skipped.
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("USer_Defined_Keylevel")) {
            if (levelNames)
                *levelNames = child.attribute(QStringLiteral("Names"));
        } else if (tag == QLatin1String("imageInfo")) {
            if (images)
                *images = child.attribute(QStringLiteral("Images"));
            if (minImage)
                *minImage = child.attribute(QStringLiteral("MinImage"));
        } else if (tag == QLatin1String("Lines")) {
            // A Lines group without a levelMap child is stored under an empty picture name.
            QString picture;
            QVector<LineKeyRecord> rows;
            for (QDomElement e = child.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
                if (e.tagName() == QLatin1String("levelMap"))
                    picture = e.attribute(QStringLiteral("image"));
                else if (e.tagName() == QLatin1String("SubLine"))
                    rows.append(ReadSubLine(e));
            }
            // insert replaces an earlier entry, so when two groups name the same picture only the
            // last group's rows are kept.
            result.insert(picture, rows);
        }
    }
    return result;
}

bool QBackLineMange::Write(const QString &path, const QString &levelNames, const QString &images,
                           const QString &minImage, const QMap<QString, QList<QLineInfo *>> &lines)
{
    QDomDocument doc;
    // The declaration is appended first so that it heads the file, before the root.
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = doc.createElement(QStringLiteral("Backinfos"));
    doc.appendChild(root);

    QDomElement hint = doc.createElement(QStringLiteral("Hint"));
    // The legend is only for people reading the file; ReadDocument never reads the Hint element.
    const std::pair<const char *, const char *> legend[] = {
        {"SLeft", "1左直线"}, {"SRight", "2右直线"}, {"SUp", "3上直线"}, {"SDottom", "4下直线"},
        {"BLeft", "5左拐线"}, {"BRight", "6右拐线"}, {"BUp", "7上拐线"}, {"BDottom", "8下拐线"},
        {"Linelose", "0负极"}, {"Linejust", "1正极"}, {"Change", "允许修改"}, {"ReName", "修改后键名"},
        {"Recode", "修改后代码"}, {"ValueTyp", "值类型"}, {"CODITEM", "0常用命令"}, {"MACROITEM", "1宏文件"}};
    for (const auto &entry : legend)
        hint.setAttribute(QString::fromLatin1(entry.first), QString::fromUtf8(entry.second));
    root.appendChild(hint);

    QDomElement level = doc.createElement(QStringLiteral("USer_Defined_Keylevel"));
    level.setAttribute(QStringLiteral("Names"), levelNames);
    root.appendChild(level);

    QDomElement info = doc.createElement(QStringLiteral("imageInfo"));
    info.setAttribute(QStringLiteral("Images"), images);
    info.setAttribute(QStringLiteral("MinImage"), minImage);
    // Count is the number of '|'-separated picture names; an empty images text still gives 1,
    // since split returns one empty item.
    info.setAttribute(QStringLiteral("Count"), images.split(QLatin1Char('|')).size());
    root.appendChild(info);

    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        QDomElement group = doc.createElement(QStringLiteral("Lines"));
        QDomElement map = doc.createElement(QStringLiteral("levelMap"));
        map.setAttribute(QStringLiteral("image"), it.key());
        group.appendChild(map);
        // A null row is left out, so the picture keeps only its other rows.
        for (const QLineInfo *row : it.value()) {
            if (!row)
                continue;
            QDomElement sub = doc.createElement(QStringLiteral("SubLine"));
            const QRect g = row->geometry();
            // ReadSubLine would read a minus sign as 0, so the absolute position is stored; width
            // and height are stored as they are.
            sub.setAttribute(QStringLiteral("Rect"), QString::asprintf("%d,%d,%d,%d", qAbs(g.x()), qAbs(g.y()), g.width(), g.height()));
            // A text id of 1 or more is stored as "@id" so the text is looked up again on read;
            // otherwise the literal text is stored.
            sub.setAttribute(QStringLiteral("DefaultText"), row->DefaultTextId() >= 1
                                                                ? QStringLiteral("@%1").arg(row->DefaultTextId())
                                                                : row->DefaultText());
            sub.setAttribute(QStringLiteral("DefaultCode"), row->DefaultCode());
            sub.setAttribute(QStringLiteral("Slope"), LineStateText(row->Slope()));
            sub.setAttribute(QStringLiteral("Direction"), LineDirectionText(row->LineDirection()));
            sub.setAttribute(QStringLiteral("SendAdderss"), row->SendAddress());
            sub.setAttribute(QStringLiteral("Change"), row->ChangeFlag());
            const QString recode = row->Recode();
            QString reName;
            QString code;
            // A code of "0x00" counts as unassigned, just like an empty code.
            if (recode.isEmpty() || recode == QLatin1String("0x00")) {
                code = kNull;
                // An unassigned button's name is its factory text: stored as such it would come
                // back as a user's name and no longer follow the language.
                const bool factoryName = row->ValueType() == 0 && row->ReName() == row->DefaultText();
                reName = factoryName ? kNull : row->ReName();
            } else {
                code = recode;
                // Macro rows keep the macro name. Key-code rows with a name id store "@id". A code
                // of "00000000" with no id stores NULL as its name, and any other code keeps the
                // row's name.
                if (row->ValueType() == 1)
                    reName = row->ReName();
                else if (row->NameId() >= 1)
                    reName = QStringLiteral("@%1").arg(row->NameId());
                else if (recode == QLatin1String("00000000"))
                    reName = kNull;
                else
                    reName = row->ReName();
            }
            sub.setAttribute(QStringLiteral("ReName"), reName);
            sub.setAttribute(QStringLiteral("Recode"), code);
            sub.setAttribute(QStringLiteral("ValueTyp"), ValueTypText(row->ValueType()));
            group.appendChild(sub);
        }
        root.appendChild(group);
    }
    // Whether anything reached the disk is decided by Save alone.
    return Save(doc, path);
}

bool QBackLineMange::Save(const QDomDocument &document, const QString &path)
{
    if (HID_API::PageDeviceGoing())
        return false; // the mouse went: its configuration stays as it was
    // Written aside and put in place whole: a failed write never leaves half a configuration.
    if (!SaveXmlDocument(path, document)) {
        // The path is logged because the caller only sees false.
        WriteLogLine(QStringLiteral("configuration not saved: %1").arg(path));
        return false;
    }
    return true;
}
