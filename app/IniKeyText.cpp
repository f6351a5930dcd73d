#include "app/IniKeyText.h"
#include "device/ByteTools.h"

namespace {
// The number the `digits` hex digits at `bytes` spell, -1 when one of them is not a hex digit.
int HexNumber(const char *bytes, int digits)
{
    int value = 0;
    for (int i = 0; i < digits; ++i) {
        const int digit = HexDigitValue(uchar(bytes[i]));
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// A section's name loses these at its ends (a key only spaces and tabs).
bool IsSectionBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
} // namespace

void IniKeyText::Decode(const char *bytes, int size, QString &out)
{
    for (int i = 0; i < size; ++i) {
        const char c = bytes[i];
        int unit = -1;
        if (c == '%' && i + 5 < size && bytes[i + 1] == 'U' && (unit = HexNumber(bytes + i + 2, 4)) >= 0) {
            out += QChar(ushort(unit));
            i += 5;
        } else if (c == '%' && i + 2 < size && (unit = HexNumber(bytes + i + 1, 2)) >= 0) {
            out += QChar(ushort(unit));
            i += 2;
        } else {
            out += c == '\\' ? QChar('/') : QChar(uchar(c));
        }
    }
}

void IniKeyText::Encode(const QString &key, QByteArray &out)
{
    static const char digits[] = "0123456789ABCDEF";
    for (int i = 0; i < key.size(); ++i) {
        const ushort u = key.at(i).unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-' || u == '.') {
            out += char(u);
        } else if (u == '/' && i + 1 < key.size()) {
            out += '\\'; // not at the end, where it would escape the '=' that follows
        } else if (u < 0x100) {
            out += '%';
            out += digits[u >> 4];
            out += digits[u & 15];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += digits[(u >> shift) & 15];
        }
    }
}

QString IniKeyText::SectionName(const char *bytes, int size)
{
    while (size > 0 && IsSectionBlank(*bytes))
        ++bytes, --size;
    while (size > 0 && IsSectionBlank(bytes[size - 1]))
        --size;
    const QByteArray raw = QByteArray::fromRawData(bytes, size);
    if (raw.compare("general", Qt::CaseInsensitive) == 0)
        return QString();
    if (raw.compare("%general", Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(raw.mid(1));
    QString name;
    Decode(bytes, size, name);
    return name;
}

QByteArray IniKeyText::SectionLine(const QString &name)
{
    if (name.isEmpty())
        return "[General]";
    QByteArray line("[");
    if (name.compare(QLatin1String("general"), Qt::CaseInsensitive) == 0)
        line += '%' + name.toLatin1(); // kept in its own case, so "general" reads back as itself
    else
        Encode(name, line);
    return line + ']';
}
