#pragma once
#include <QByteArray>
#include <QVariant>

// Values as the INI format stores them: text with C-like escapes, parts in double quotes, items
// split by unquoted commas, and a leading '@' naming a type ("@ByteArray(...)", "@Invalid()",
// "@@" for a text that starts with '@').
class IniValueText
{
public:
    // Reads the bytes after a key's '='. False when the value is one the program never stores
    // and that is not read at all: "@Variant(...)" and "@DateTime(...)" hold serialized data
    // that could claim any amount of memory, so the key is left out.
    static bool Decode(const char *bytes, int size, QVariant &out);
    static void Encode(const QVariant &value, QByteArray &out);
};
