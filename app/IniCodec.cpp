/*
 * Registers a QSettings INI format whose reader turns file bytes into a settings map and whose
 * writer turns the map back into bytes and saves them through CheckedSave. Parse walks
 * IniScanner's logical lines and prefixes each key with the current section plus '/'. Serialize
 * groups keys by the text before their first '/' and writes each group under its section line.
 * IniKeyText escapes keys and section names, and IniValueText escapes values.
 */
#include "app/IniCodec.h"

#include "app/CheckedSave.h"
#include "app/IniKeyText.h"
#include "app/IniScanner.h"
#include "app/IniValueText.h"

#include <QFileDevice>
#include <QMap>
#include <QVector>

#include <cerrno>
#include <cstring>

QSettings::Format IniCodec::Format()
{
    // Registered once, on the first call; every later call returns the same format id.
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("ini"), &IniCodec::Read, &IniCodec::Write);
    return format;
}

void IniCodec::Parse(const QByteArray &data, QSettings::SettingsMap &map)
{
    const char *bytes = data.constData();
    IniScanner scanner(data);
    IniScanner::Line line;
    QString section;
    while (scanner.Next(line)) {
        // Text after the first ']' is ignored; with no ']' the name runs to the line's end.
        if (bytes[line.begin] == '[') {
            const char *name = bytes + line.begin + 1;
            const char *close = static_cast<const char *>(std::memchr(name, ']', line.end - line.begin - 1));
            section = IniKeyText::SectionName(name, int((close ? close : bytes + line.end) - name));
            // "[General]" yields an empty name, so its keys get no prefix; under "[s]" the key "a"
            // becomes "s/a".
            if (!section.isEmpty())
                section += QLatin1Char('/');
            continue;
        }
        if (line.equals < 0)
            continue; // not a key: the lines around it still count
        int keyEnd = line.equals;
        // Only trailing blanks need cutting here, since the scanner starts each line past its
        // leading ones.
        while (keyEnd > line.begin && (bytes[keyEnd - 1] == ' ' || bytes[keyEnd - 1] == '\t'))
            --keyEnd;
        QString key = section;
        IniKeyText::Decode(bytes + line.begin, keyEnd - line.begin, key);
        QVariant value;
        // A value IniValueText refuses is dropped, and a key read again replaces the earlier
        // value.
        if (IniValueText::Decode(bytes + line.equals + 1, line.end - line.equals - 1, value))
            map.insert(key, value);
    }
}

QByteArray IniCodec::Serialize(const QSettings::SettingsMap &map)
{
    // Keys without a section first, under "[General]", then each section in the order of its name.
    QMap<QString, QVector<QSettings::SettingsMap::const_iterator>> sections;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const int slash = it.key().indexOf(QLatin1Char('/'));
        // Only the first '/' splits, so "a/b/c" lands in section "a" and is written as key "b/c".
        sections[slash < 0 ? QString() : it.key().left(slash)] += it;
    }
    QByteArray out;
    for (auto section = sections.cbegin(); section != sections.cend(); ++section) {
        if (section != sections.cbegin())
            out += '\n';
        out += IniKeyText::SectionLine(section.key()) + '\n';
        // Drops the section prefix and its '/': "net/port" under "net" skips 4 characters and
        // writes "port".
        const int skip = section.key().isEmpty() ? 0 : section.key().size() + 1;
        for (const auto &entry : section.value()) {
            IniKeyText::Encode(entry.key().mid(skip), out);
            out += '=';
            IniValueText::Encode(entry.value(), out);
            out += '\n';
        }
    }
    return out;
}

bool IniCodec::Read(QIODevice &device, QSettings::SettingsMap &map)
{
    Parse(device.readAll(), map);
    // Reading never fails; lines that are not keys are passed over.
    return true;
}

bool IniCodec::Write(QIODevice &device, const QSettings::SettingsMap &map)
{
    // QSettings hands over its save file and commits it only when this returns true.
    auto *file = qobject_cast<QFileDevice *>(&device);
    // Anything but a file device makes the write report failure.
    return file && CheckedSave::WriteSettings(*file, Serialize(map));
}
