#pragma once
#include <QByteArray>
#include <QString>

// Keys and section names as the INI format stores them: letters, digits, '_', '-' and '.' as
// they are, a '/' inside a section's key as '\' (as %2F when it ends the key), any other
// character as %XX (Latin-1) or %UXXXX (UTF-16 unit). Reading takes bytes that are not escaped
// as Latin-1, as QSettings does.
class IniKeyText
{
public:
    static void Decode(const char *bytes, int size, QString &out);
    static void Encode(const QString &key, QByteArray &out);

    // The section a "[...]" line opens (its bytes between the brackets); empty for the keys
    // without one. "General" is that section itself; a section truly named so is "%General".
    static QString SectionName(const char *bytes, int size);
    static QByteArray SectionLine(const QString &name);
};
