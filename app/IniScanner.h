#pragma once
#include <QByteArray>

// Cuts the bytes of an INI file into its logical lines. A line ends at CR or LF, except inside
// double quotes or right after a backslash (the backslash keeps the next character, a CR LF or LF CR
// pair counting as one); an unquoted ';' starts a comment that runs to the end of its physical line.
// Every byte is looked at once, whatever the file holds.
class IniScanner
{
public:
    struct Line
    {
        int begin = 0;   // first byte that is not a space or tab
        int end = 0;     // one past the last byte, comment excluded
        int equals = -1; // the first '=' outside quotes and escapes, -1 when there is none
    };

    explicit IniScanner(const QByteArray &data);
    // Whether the `size` bytes at `bytes` start with CR LF or LF CR: one line break after a
    // backslash, as QSettings reads it.
    static bool LineBreakPair(const char *bytes, int size);
    // The next non-empty line; false at the end of the data.
    bool Next(Line &line);

private:
    void SkipComment();

    const char *m_data;
    int m_size;
    int m_pos;
};
