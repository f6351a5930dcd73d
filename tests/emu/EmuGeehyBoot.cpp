/*
 * Emulates a bootloader that takes a firmware image over 65-byte output reports and answers each
 * command with a 64-byte input report. OnWrite checks each report's length, zero report id and
 * check byte, then moves through a fixed order of states: lock, size, data packets counted down to
 * zero, an additive check sum, a version, and a commit. Each step also accepts a resend of itself
 * by first stepping back one state. Test knobs can swallow data acks, give them status 1, refuse
 * large sizes, corrupt one image byte or make the device vanish mid-transfer. After the commit, a
 * detached thread unplugs the bootloader and GeehyRebootInto plugs the application device back in
 * with the new version.
 */
#include "tests/emu/EmuGeehyBoot.h"

#include "platform/HidPlatform.h"
#include "tests/emu/EmuMouseYx.h"

#include <algorithm>
#include <mutex>
#include <thread>

namespace emu {

std::recursive_mutex &EmuMutex();

namespace {
// Reads byte i as unsigned and gives 0 for any index outside the array, so short reports read as
// zero-padded instead of faulting.
uint8_t B(const QByteArray &b, int i)
{
    return i >= 0 && i < b.size() ? static_cast<uint8_t>(b.at(i)) : 0;
}
} // namespace

GeehyBoot::GeehyBoot(std::shared_ptr<Device> app)
    : Device(0x314B, 0x03EC, 0x0001, QStringLiteral("Geehy Bootloader"), VendorTlc(0xFF00, 0x01, 0, 64, 64, 0)),
      m_app(app)
{
    // m_app is later read back with lock(). A null app leaves the port as the base Device set it.
    if (app)
        SetPort(app->port()); // the mouse itself, on its own port
}

QByteArray GeehyBoot::Written() const
{
    std::lock_guard<std::recursive_mutex> l(EmuMutex());
    return m_written;
}

uint16_t GeehyBoot::WrittenVersion() const
{
    std::lock_guard<std::recursive_mutex> l(EmuMutex());
    return m_version;
}

void GeehyBoot::Ack(uint8_t command, uint8_t status)
{
    // Only data-packet acks (0x33) are affected. Each lost ack swallows one reply entirely, and
    // the host's resend of that packet is then accepted as a resend.
    if (command == 0x33 && knobs.lostAcks > 0) {
        --knobs.lostAcks;
        return;
    }
    // Busy acks still arrive, one per knob count, but with status 1 instead of 0.
    if (command == 0x33 && knobs.busyAcks > 0) {
        --knobs.busyAcks;
        status = 0x01;
    }
    QByteArray r(64, '\0'); // unnumbered: no report id byte
    r[0] = char(command);
    r[1] = char(status);
    PushInput(r);
}

int GeehyBoot::OnWrite(const QByteArray &d)
{
    const uint8_t command = B(d, 1);
    // Every framing or order error is reported through Fail but still returns the full length, so
    // the host's write looks successful and the error shows only in the test result.
    auto fail = [&](const QString &why) {
        Fail(QStringLiteral("bootloader report 0x%1: %2").arg(command, 2, 16, QLatin1Char('0')).arg(why));
        return int(d.size());
    };
    if (d.size() != 65)
        return fail(QStringLiteral("%1 bytes (want 65)").arg(d.size()));
    if (B(d, 0) != 0)
        return fail(QStringLiteral("report id %1").arg(B(d, 0)));
    // Byte 64 must equal the low byte of the sum of bytes 1..63. For example, a lock report with
    // only 0x25 in byte 1 needs 0x25 in byte 64.
    unsigned sum = 0;
    for (int i = 1; i < 64; ++i)
        sum += B(d, i);
    if (B(d, 64) != (sum & 0xFF))
        return fail(QStringLiteral("checksum %1 (want %2)").arg(B(d, 64)).arg(sum & 0xFF));
    auto zeroFrom = [&](int from) {
        for (int i = from; i < 64; ++i)
            if (B(d, i))
                return false;
        return true;
    };
    // The state must be exactly from and bytes argEnd..63 must be zero; only then does the state
    // advance to to. A false return has already called Fail.
    auto expect = [&](State from, State to, int argEnd) {
        if (m_state != from)
            return fail(QStringLiteral("out of order")), false;
        if (!zeroFrom(argEnd))
            return fail(QStringLiteral("data after its arguments")), false;
        m_state = to;
        return true;
    };
    switch (command) {
    case 0x25:
        // Re-sending the lock from Locked steps back to Idle so that expect accepts it again. Each
        // later command repeats this step-back for its own resend.
        if (m_state == State::Locked)
            m_state = State::Idle; // a resent lock
        if (expect(State::Idle, State::Locked, 2))
            Ack(command);
        break;
    case 0x22: {
        const uint32_t size = B(d, 2) | B(d, 3) << 8 | B(d, 4) << 16 | uint32_t(B(d, 5)) << 24;
        if (m_state == State::Sized)
            m_state = State::Locked;
        if (!expect(State::Locked, State::Sized, 6))
            break;
        // A refused size returns to Locked with status 3, so the host can send a new size without
        // relocking. A negative flashSize turns the limit off.
        if (size == 0 || (knobs.flashSize >= 0 && size > uint32_t(knobs.flashSize))) {
            m_state = State::Locked;
            Ack(command, 0x03); // refused
            break;
        }
        m_size = size;
        m_image.clear();
        m_packets = 0;
        // Packets are numbered downward from ceil(size/58)-1 to 0. For example, 100 bytes gives
        // (100+57)/58 = 2 packets, numbered 1 and then 0.
        m_nextPacket = int((size + 57) / 58) - 1;
        Ack(command);
        break;
    }
    case 0x33: {
        // The packet number is little-endian in bytes 3..4, the payload length is in byte 5, and
        // the payload starts at byte 6.
        const int number = B(d, 3) | B(d, 4) << 8, n = B(d, 5);
        if (m_state != State::Sized && m_state != State::Data)
            return fail(QStringLiteral("data out of order"));
        // A resend repeats the packet just accepted, one above the expected number, and needs at
        // least one accepted packet. It is acked again but not appended.
        const bool resent = number == m_nextPacket + 1 && m_packets > 0; // its ack was lost
        if (!resent && number != m_nextPacket)
            return fail(QStringLiteral("packet %1 (want %2)").arg(number).arg(m_nextPacket));
        // Only packet 0 carries the remainder. 100 bytes gives packet 1 with 58 bytes and packet 0
        // with 100 - 58 = 42; an exact multiple such as 116 gives 58 in both.
        const int want = number == 0 ? int(m_size) - (int((m_size + 57) / 58) - 1) * 58 : 58;
        if (B(d, 2) != 0 || n != want || !zeroFrom(6 + n))
            return fail(QStringLiteral("packet %1 with %2 bytes (want %3)").arg(number).arg(n).arg(want));
        // When the knob equals the count of accepted packets, a detached thread unplugs this node
        // if it still maps to this device, and the write itself fails with -1.
        if (knobs.vanishAtPacket == m_packets) {
            const uint32_t node = this->node();
            const Device *self = this;
            std::thread([node, self] {
                if (DeviceOf(node).get() == self)
                    Unplug(node);
            }).detach();
            return -1;
        }
        if (!resent) {
            for (int i = 0; i < n; ++i) {
                char c = d.at(6 + i);
                // Image offsets follow sending order, highest packet number first.
                if (m_image.size() == knobs.corruptDataAt)
                    c = char(c ^ 0x5A);
                m_image.append(c);
            }
            --m_nextPacket;
            ++m_packets;
        }
        m_state = State::Data;
        Ack(command);
        break;
    }
    case 0x44: {
        if (m_state == State::Crc)
            m_state = State::Data;
        // The check sum is accepted only after packet 0 has moved m_nextPacket to -1.
        if (m_state != State::Data || m_nextPacket != -1)
            return fail(QStringLiteral("CRC before the last packet"));
        if (!expect(State::Data, State::Crc, 6))
            break;
        // The check is a plain 32-bit additive sum of all image bytes, compared with big-endian
        // bytes 2..5.
        uint32_t mine = 0;
        for (char c : m_image)
            mine += uint8_t(c);
        const uint32_t theirs = uint32_t(B(d, 2)) << 24 | B(d, 3) << 16 | B(d, 4) << 8 | B(d, 5);
        if (theirs != mine) {
            // On a mismatch the state returns to Data with status 2, so the host can send the
            // check sum again.
            m_state = State::Data;
            Ack(command, 0x02); // CRC mismatch
            break;
        }
        Ack(command);
        break;
    }
    case 0x24:
        if (m_state == State::Version)
            m_state = State::Crc;
        if (expect(State::Crc, State::Version, 4)) {
            // The version is little-endian in bytes 2..3.
            m_version = uint16_t(B(d, 2) | B(d, 3) << 8);
            Ack(command);
        }
        break;
    case 0x55:
        if (m_state == State::Done)
            m_state = State::Version;
        if (expect(State::Version, State::Done, 2)) {
            // m_written changes only here, so Written reflects only committed images.
            m_written = m_image;
            Ack(command);
            // The thread captures copies, plus a raw pointer used only for comparison. It sleeps
            // the scaled reenumerateMs (at least 1 ms), then gives up if the app is gone or the
            // node now maps to another device.
            const uint32_t node = this->node();
            std::shared_ptr<Device> app = m_app.lock();
            const uint16_t version = m_version;
            const int ms = knobs.reenumerateMs;
            const Device *self = this;
            std::thread([node, app, version, ms, self] {
                std::this_thread::sleep_for(std::chrono::milliseconds(std::max(1, platform::HidScaledMs(ms))));
                if (!app || DeviceOf(node).get() != self)
                    return; // the test is over
                Unplug(node);
                GeehyRebootInto(app, version);
            }).detach();
        }
        break;
    default:
        return fail(QStringLiteral("unknown command"));
    }
    return d.size();
}

void GeehyRebootInto(const std::shared_ptr<Device> &app, uint16_t version)
{
    // Only a MouseYx app learns the new version, and only its low byte. Any non-null app is then
    // plugged back in.
    if (auto *mouse = dynamic_cast<MouseYx *>(app.get()))
        mouse->SetGeehyVersion(uint8_t(version & 0xFF));
    Plug(app);
}

} // namespace emu
