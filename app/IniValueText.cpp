#include "app/IniValueText.h"
#include "app/IniScanner.h"
#include "device/ByteTools.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <algorithm>
#include <cstring>

namespace {
bool IsSpace(char c)
{
    return c == ' ' || c == '\t';
}

bool IsHexDigit(ushort u)
{
    return HexDigitValue(u) >= 0;
}

// Collects one item of a value. Bytes that stand for themselves are decoded as UTF-8 a run at a
// time, and each run loses a leading byte order mark, which is how QSettings reads them too.
class ItemText
{
public:
    QString text;

    void Raw(const char *bytes, int size)
    {
        if (size > 0)
            text += QString::fromUtf8(bytes, size);
    }
    // What came from an escape is kept when trailing blanks are cut; in an item that holds a
    // quote no trailing blank is cut (only those right after a closing quote are skipped).
    void Keep() { m_kept = text.size(); }
    void Quote() { m_quoted = true; }
    QString Take()
    {
        int size = text.size();
        while (!m_quoted && size > m_kept && (text.at(size - 1) == QLatin1Char(' ') || text.at(size - 1) == QLatin1Char('\t')))
            --size;
        text.truncate(size);
        QString item;
        item.swap(text);
        m_kept = 0;
        m_quoted = false;
        return item;
    }

private:
    int m_kept = 0;
    bool m_quoted = false;
};

// Reads the escape whose letter is at `at` into `item`; returns where the text goes on. Number
// escapes take every digit that follows and keep the low 16 bits, as QSettings does.
int ReadEscape(const char *bytes, int size, int at, ItemText &item)
{
    if (at >= size)
        return at;
    static const char letters[] = "abfnrtv\"'\\?";
    static const char meanings[] = "\a\b\f\n\r\t\v\"'\\?";
    const char c = bytes[at];
    if (const char *letter = c ? std::strchr(letters, c) : nullptr) {
        item.text += QLatin1Char(meanings[letter - letters]);
        return at + 1;
    }
    if (c == 'x' || (c >= '0' && c <= '7')) {
        const unsigned base = c == 'x' ? 16 : 8;
        int next = c == 'x' ? at + 1 : at;
        unsigned unit = 0;
        for (; next < size; ++next) {
            const int digit = HexDigitValue(uchar(bytes[next]));
            if (digit < 0 || unsigned(digit) >= base)
                break;
            unit = (unit * base + unsigned(digit)) & 0xffff;
        }
        if (next > at + 1 || c != 'x')
            item.text += QChar(ushort(unit));
        return next;
    }
    if (IniScanner::LineBreakPair(bytes + at, size - at))
        return at + 2; // a line continued
    return at + 1; // a line continued, or an escape that means nothing: both characters go
}

bool StartsTyped(const QString &item)
{
    return item.startsWith(QLatin1Char('@')) && !item.startsWith(QLatin1String("@@"));
}

// The `numbers` integers of "@Rect(...)", "@Size(...)" or "@Point(...)", read from `args` (all
// after the '(', the closing ')' included) as QSettings reads them, or false. A space ends a
// field and starts an empty one; a ')' ends a field too, but the next field starts with its text,
// so "1)2)" are the fields 1 and 12 and "1 2))" has three fields and stays text.
bool ReadNumbers(const QString &args, int numbers, int *out)
{
    QStringList fields;
    QString field;
    for (const QChar c : args) {
        if (c == QLatin1Char(' ')) {
            fields += field;
            field.clear();
        } else if (c == QLatin1Char(')')) {
            fields += field;
        } else {
            field += c;
        }
    }
    if (fields.size() != numbers)
        return false;
    for (int i = 0; i < numbers; ++i)
        out[i] = fields.at(i).toInt();
    return true;
}

// The value one item stands for; false for the serialized values that are not read.
bool ReadItem(const QString &item, QVariant &out)
{
    out = item;
    if (!item.startsWith(QLatin1Char('@')))
        return true;
    if (item.startsWith(QLatin1String("@@"))) {
        out = item.mid(1);
        return true;
    }
    const int open = item.indexOf(QLatin1Char('('));
    if (open < 0 || !item.endsWith(QLatin1Char(')')))
        return true;
    const QStringRef type = item.midRef(1, open - 1);
    const QString inner = item.mid(open + 1, item.size() - open - 2);
    const QString args = item.mid(open + 1);
    int n[4];
    if (type == QLatin1String("ByteArray"))
        out = inner.toLatin1();
    else if (type == QLatin1String("String"))
        out = inner;
    else if (type == QLatin1String("Invalid") && inner.isEmpty())
        out = QVariant();
    else if (type == QLatin1String("Variant") || type == QLatin1String("DateTime"))
        return false;
    else if (type == QLatin1String("Rect") && ReadNumbers(args, 4, n))
        out = QRect(n[0], n[1], n[2], n[3]);
    else if (type == QLatin1String("Size") && ReadNumbers(args, 2, n))
        out = QSize(n[0], n[1]);
    else if (type == QLatin1String("Point") && ReadNumbers(args, 2, n))
        out = QPoint(n[0], n[1]);
    return true;
}

void AppendUtf8(uint code, QByteArray &out)
{
    if (code < 0x800) {
        out += char(0xc0 | (code >> 6));
    } else if (code < 0x10000) {
        out += char(0xe0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3f));
    } else {
        out += char(0xf0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3f));
        out += char(0x80 | ((code >> 6) & 0x3f));
    }
    out += char(0x80 | (code & 0x3f));
}

// Writes `text` so that both readers give it back: control characters, quotes and backslashes
// escaped, a hex digit right after a number escape escaped too (it would join the number), the
// text quoted where blanks at its ends, ',', ';' or '=' would otherwise be lost. U+FEFF and lone
// surrogates are escaped, since a reader drops the first and UTF-8 has no form for the second;
// with `bytes`, every character above ASCII is a byte and escaped.
void AppendText(const QString &text, bool bytes, QByteArray &out)
{
    static const char letters[] = "abtnvfr";
    static const char hexDigits[] = "0123456789abcdef";
    const bool quote = text.startsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char(' ')) || text.contains(QLatin1Char(','))
        || text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('='));
    if (quote)
        out += '"';
    bool afterNumber = false;
    for (int i = 0; i < text.size(); ++i) {
        const ushort u = text.at(i).unicode();
        const bool lowNext = i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const bool number = (afterNumber && IsHexDigit(u)) || (u < 0x20 && (u < 7 || u > 13)) || (bytes && u >= 0x80)
            || u == 0xfeff || QChar::isLowSurrogate(u) || (QChar::isHighSurrogate(u) && !lowNext);
        afterNumber = number;
        if (u == 0) {
            out += "\\0";
        } else if (number) {
            out += "\\x";
            bool digits = false;
            for (int shift = 12; shift >= 0; shift -= 4) {
                digits = digits || (u >> shift) != 0 || shift == 0;
                if (digits)
                    out += hexDigits[(u >> shift) & 15];
            }
        } else if (u < 0x20) {
            out += '\\';
            out += letters[u - 7];
        } else if (u == '"' || u == '\\') {
            out += '\\';
            out += char(u);
        } else if (u < 0x80) {
            out += char(u);
        } else if (QChar::isHighSurrogate(u)) {
            AppendUtf8(QChar::surrogateToUcs4(u, text.at(++i).unicode()), out);
        } else {
            AppendUtf8(u, out);
        }
    }
    if (quote)
        out += '"';
}

void AppendItem(const QVariant &value, QByteArray &out)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
        out += "@Invalid()";
        return;
    case QMetaType::QByteArray: {
        const QByteArray data = value.toByteArray();
        AppendText(QLatin1String("@ByteArray(") + QLatin1String(data.constData(), data.size()) + QLatin1Char(')'), true, out);
        return;
    }
    case QMetaType::QRect: {
        const QRect r = value.toRect();
        out += QStringLiteral("@Rect(%1 %2 %3 %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toLatin1();
        return;
    }
    case QMetaType::QSize:
        out += QStringLiteral("@Size(%1 %2)").arg(value.toSize().width()).arg(value.toSize().height()).toLatin1();
        return;
    case QMetaType::QPoint:
        out += QStringLiteral("@Point(%1 %2)").arg(value.toPoint().x()).arg(value.toPoint().y()).toLatin1();
        return;
    default:
        break;
    }
    if (!value.canConvert<QString>()) {
        out += "@Invalid()";
        return;
    }
    const QString text = value.toString();
    AppendText(text.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + text : text, false, out);
}
} // namespace

bool IniValueText::Decode(const char *bytes, int size, QVariant &out)
{
    QStringList items;
    ItemText item;
    bool list = false, quoted = false;
    int at = 0;
    while (at < size && IsSpace(bytes[at]))
        ++at;
    int run = at; // start of the bytes not yet decoded
    while (at < size) {
        const char c = bytes[at];
        if (c == '\\') {
            item.Raw(bytes + run, at - run);
            at = ReadEscape(bytes, size, at + 1, item);
            item.Keep();
            run = at;
        } else if (c == '"') {
            item.Raw(bytes + run, at - run);
            item.Quote();
            quoted = !quoted;
            ++at;
            while (!quoted && at < size && IsSpace(bytes[at]))
                ++at;
            run = at;
        } else if (c == ',' && !quoted) {
            item.Raw(bytes + run, at - run);
            items += item.Take();
            list = true;
            ++at;
            while (at < size && IsSpace(bytes[at]))
                ++at;
            run = at;
        } else {
            ++at;
        }
    }
    item.Raw(bytes + run, size - run);
    items += item.Take();

    if (!list)
        return ReadItem(items.first(), out);
    if (std::none_of(items.cbegin(), items.cend(), StartsTyped)) {
        for (QString &text : items)
            if (text.startsWith(QLatin1Char('@')))
                text.remove(0, 1);
        out = items;
        return true;
    }
    QVariantList values;
    for (const QString &text : qAsConst(items)) {
        values += QVariant();
        if (!ReadItem(text, values.last()))
            return false;
    }
    out = values;
    return true;
}

void IniValueText::Encode(const QVariant &value, QByteArray &out)
{
    const int type = value.userType();
    if (type != QMetaType::QStringList && type != QMetaType::QVariantList) {
        AppendItem(value, out);
        return;
    }
    const QVariantList items = value.toList();
    if (items.isEmpty())
        out += "@Invalid()";
    for (int i = 0; i < items.size(); ++i) {
        if (i)
            out += ", ";
        AppendItem(items.at(i), out);
    }
}
