/*
 * Cuts file bytes into logical lines for IniCodec::Parse, returning only byte positions, with
 * m_pos as the single cursor each Next call advances. The constructor steps over a UTF-8 byte
 * order mark.
 */
#include "app/IniScanner.h"

IniScanner::IniScanner(const QByteArray &data) : m_data(data.constData()), m_size(data.size()), m_pos(0)
{
    if (data.startsWith("\xef\xbb\xbf"))
        m_pos = 3; // the byte order mark of the file, not part of its first key
}

bool IniScanner::LineBreakPair(const char *bytes, int size)
{
    return size >= 2 && ((bytes[0] == '\r' && bytes[1] == '\n') || (bytes[0] == '\n' && bytes[1] == '\r'));
}

void IniScanner::SkipComment()
{
    while (m_pos < m_size && m_data[m_pos] != '\n' && m_data[m_pos] != '\r')
        ++m_pos;
}

bool IniScanner::Next(Line &line)
{
    for (; m_pos < m_size; ++m_pos) {
        const char c = m_data[m_pos];
        if (c == ';')
            SkipComment();
        else if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            break;
    }
    if (m_pos >= m_size)
        return false;

    line.begin = m_pos;
    line.equals = -1;
    bool quoted = false;
    int at = m_pos;
    while (at < m_size) {
        const char c = m_data[at];
        if (c == '\\') {
            // An escaped quote, ';' or line break never ends the line; this may step past m_size.
            at += IniScanner::LineBreakPair(m_data + at + 1, m_size - at - 1) ? 3 : 2;
            continue;
        }
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted) {
            if (c == '\n' || c == '\r' || c == ';')
                break;
            if (c == '=' && line.equals < 0)
                line.equals = at;
        }
        ++at;
    }
    // Clamped because an escape at the data's end can jump past it.
    m_pos = at < m_size ? at : m_size;
    line.end = m_pos;
    // Skipping the comment here lets the next call start at the line break.
    if (m_pos < m_size && m_data[m_pos] == ';')
        SkipComment();
    return true;
}
