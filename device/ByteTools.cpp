/*
 * Small helpers for byte buffers: a hex text dump, hex-digit and nibble conversions, two 8-bit
 * additive checksums, and a parser that turns a list of hex texts into a fixed 520-byte buffer.
 * The functions share no state and may be called in any order.
 */
#include "device/ByteTools.h"

#include <algorithm>
#include <cstdlib>

QString HexDump(const unsigned char *bytes, int count)
{
    QString out;
    if (!bytes || count < 1)
        return out;
    // Three characters per byte (two digits and a blank, the last blank kept), so a count of 4
    // gives 12 characters.
    out.reserve(count * 3);
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < count; ++i) {
        // The high nibble picks the first digit: 0xA7 gives 'a', then '7', then the blank.
        out += QLatin1Char(digits[bytes[i] >> 4]);
        out += QLatin1Char(digits[bytes[i] & 0x0F]);
        out += QLatin1Char(' ');
    }
    return out;
}

int HexDigitValue(unsigned short c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

uint8_t ByteSum19(const unsigned char *bytes)
{
    unsigned sum = 0;
    // Exactly 19 bytes are read with no length given, so the caller must pass at least that many.
    for (int i = 0; i < 19; ++i)
        sum += bytes[i];
    return static_cast<uint8_t>(sum & 0xFF);
}

uint8_t *ParseByteList520(const QStringList &items)
{
    auto *out = static_cast<uint8_t *>(calloc(520, 1));
    if (!out)
        return nullptr;
    const int n = std::min(items.size(), 520);
    for (int i = 0; i < n; ++i) {
        bool ok = false;
        const uint v = items.at(i).trimmed().toUInt(&ok, 16);
        out[i] = ok && v <= 0xFF ? static_cast<uint8_t>(v) : 0;
    }
    return out;
}

void HexByteToNibbles(uint8_t byte, uint8_t *high, uint8_t *low)
{
    if (high)
        *high = static_cast<uint8_t>(byte >> 4);
    if (low)
        *low = static_cast<uint8_t>(byte & 0x0F);
}

uint8_t ByteSumFrom2(const unsigned char *bytes, int length)
{
    unsigned sum = 0;
    // Summing starts at index 2, so a length of 2 or less, or a null buffer, gives 0.
    for (int i = 2; bytes && i < length; ++i)
        sum += bytes[i];
    return static_cast<uint8_t>(sum & 0xFF);
}
