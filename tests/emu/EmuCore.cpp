// The emulator's core: the node registry, handles with their input queues, the traffic log,
// hidapi's C functions and the platform HID interface, all over virtual devices.
#include "tests/emu/EmuControl.h"
#include "platform/HidPlatform.h"

#include <QDebug>
#include <QElapsedTimer>

#include <hidapi.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

// This is the handle type behind hidapi's opaque hid_device. It keeps a shared pointer to its
// Device, so the object stays valid after Reset forgets the node; its calls then fail through
// Alive.
struct hid_device_
{
    std::shared_ptr<emu::Device> device;
    uint32_t node = 0;
    struct Pending
    {
        QByteArray bytes;
        std::chrono::steady_clock::time_point at;
    };
    // Input reports are kept in due-time order. A report whose due time lies in the future stays
    // in the queue until a read finds it due.
    std::deque<Pending> queue;
    // hid_error returns this text; it is set by the failing call and kept until the next failure
    // overwrites it.
    std::wstring error;
    bool nonblocking = false;
    // Built on first use by hid_get_device_info and freed by hid_close.
    hid_device_info *info = nullptr;
    // Signalled whenever the queue gains a report or the node goes away: a waiting read sleeps
    // in one poll on it, as a read of a hidraw node does.
    int wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // The eventfd opened for each handle is closed with it. A failed eventfd leaves -1, which
    // every use checks.
    ~hid_device_()
    {
        if (wakeFd >= 0)
            ::close(wakeFd);
    }
    // An eventfd adds written values to its counter, so several wakes before a poll still leave it
    // readable, and none is lost between the reader releasing the lock and entering ppoll.
    void Wake() const
    {
        const uint64_t one = 1;
        if (wakeFd >= 0)
            (void)!::write(wakeFd, &one, sizeof one);
    }
    // One read returns the counter and resets it to zero. EFD_NONBLOCK makes this a no-op instead
    // of a block when it is already zero.
    void Drain() const
    {
        uint64_t count = 0;
        if (wakeFd >= 0)
            (void)!::read(wakeFd, &count, sizeof count);
    }
};

namespace emu {

// An entry outlives its unplug with plugged false, so the sysfs name, port and open and close
// counts stay known until Reset clears the map.
struct NodeEntry
{
    std::shared_ptr<Device> device;
    QString path;
    QString sysfsName;
    bool plugged = true;
    int opens = 0;
    int closes = 0;
};

// The registry behind every emulator call. Node ids start at 1 and are never reused, which lets 0
// mean "every node" in TrafficLog.
struct EmuState
{
    // The lock is recursive because calls made under it take it again. AfterWrite reads knobs()
    // and may call Unplug, and device handlers may call PushInput or Fail.
    std::recursive_mutex mutex;
    std::map<uint32_t, NodeEntry> nodes;
    std::vector<hid_device_ *> handles;
    QVector<Traffic> traffic;
    QStringList errors;
    uint32_t nextNode = 1;
    uint32_t nextPort = 1;
    // This is atomic because hid_read_timeout counts each call before it takes the lock.
    std::atomic<int64_t> readCalls{0};
    // HidTimeScale reads this without the lock.
    std::atomic<double> timeScale{1.0};
    platform::HidHotplugSource *hotplug = nullptr;
    // This clock starts when the state is built and is never restarted; Reset keeps it, so atMs
    // values stay monotonic across Resets.
    QElapsedTimer clock;
    EmuState() { clock.start(); }
};

EmuState &S()
{
    static EmuState *state = new EmuState; // never destroyed: worker threads may outlive main
    return *state;
}

using Lock = std::lock_guard<std::recursive_mutex>;

// This has external linkage, so code outside this file can run under the same recursive lock.
std::recursive_mutex &EmuMutex()
{
    return S().mutex;
}

// Device declares this as a friend, which gives the core write access to the node id, the
// unplugged flag, the port and the write counter.
struct EmuAccess
{
    static void SetNode(Device &d, uint32_t node) { d.m_node = node; }
    static bool &Unplugged(Device &d) { return d.m_unplugged; }
    static QString &Port(Device &d) { return d.m_port; }
    static int &Writes(Device &d) { return d.m_writes; }
};

// Every caller already holds the lock. Past 200000 entries the oldest 100000 are dropped, so the
// log keeps the newest traffic.
static void Log(Traffic::Op op, uint32_t node, const QByteArray &bytes, int result)
{
    Traffic t;
    t.op = op;
    t.node = node;
    t.bytes = bytes;
    t.result = result;
    t.atMs = S().clock.elapsed();
    S().traffic.append(t);
    if (S().traffic.size() > 200000)
        S().traffic.remove(0, 100000);
}

qint64 ClockMs()
{
    return S().clock.elapsed();
}

// The sum wraps at 8 bits: bytes 0x80 and 0x90 sum to 0x110 and give 0x10. A report shorter than
// 19 bytes sums only what it has.
uint8_t Sum19(const QByteArray &report)
{
    unsigned sum = 0;
    for (int i = 0; i < 19 && i < report.size(); ++i)
        sum += static_cast<uint8_t>(report.at(i));
    return static_cast<uint8_t>(sum);
}

// ---- Device ----------------------------------------------------------------------------------

Device::Device(uint16_t vid, uint16_t pid, uint16_t release, const QString &product, const QByteArray &descriptor)
    : m_vid(vid), m_pid(pid), m_release(release), m_product(product), m_descriptor(descriptor)
{
}

Device::~Device() = default;

QString Device::port() const
{
    Lock lock(S().mutex);
    return m_port;
}

void Device::SetPort(const QString &port)
{
    Lock lock(S().mutex);
    m_port = port;
}

Knobs Device::knobs() const
{
    Lock lock(S().mutex);
    return m_knobs;
}

// Zeroing the counter is what makes failWritesAfter and unplugAfterWrites count from the moment
// the knobs are set.
void Device::setKnobs(const Knobs &knobs)
{
    Lock lock(S().mutex);
    m_knobs = knobs;
    m_writes = 0; // the write-counting knobs count from here
}

// A report pushed while the device is unplugged is dropped and not logged.
void Device::PushInput(const QByteArray &report, int delayMs)
{
    Lock lock(S().mutex);
    if (m_unplugged)
        return;
    const auto at = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
    for (hid_device_ *h : S().handles) {
        if (h->device.get() != this)
            continue;
        // keep the queue ordered by due time
        auto it = h->queue.end();
        // The walk goes back from the end past every report due strictly later, so reports with
        // equal due times keep their push order. A report due at 7 lands between ones due at 5 and
        // 10.
        while (it != h->queue.begin() && std::prev(it)->at > at)
            --it;
        h->queue.insert(it, hid_device_::Pending{report, at});
        // Past 4096 queued reports the one due first is dropped.
        if (h->queue.size() > 4096)
            h->queue.pop_front();
        h->Wake();
    }
    // One log entry is made per push, however many handles received it.
    Log(Traffic::Input, m_node, report, report.size());
}

void Device::Fail(const QString &what)
{
    Lock lock(S().mutex);
    // The fields are zero-padded lower-case hex: node 3 of a device 3a7c:0201 reads "emu node 0003
    // (3a7c:0201)".
    const QString text = QStringLiteral("emu node %1 (%2:%3): %4")
                             .arg(m_node, 4, 16, QLatin1Char('0'))
                             .arg(m_vid, 4, 16, QLatin1Char('0'))
                             .arg(m_pid, 4, 16, QLatin1Char('0'))
                             .arg(what);
    S().errors.append(text);
    qCritical().noquote() << text;
}

// The base device accepts everything and reports the full length, as hidapi does for a complete
// transfer.
int Device::OnWrite(const QByteArray &data)
{
    return data.size();
}

int Device::OnSendFeature(const QByteArray &data)
{
    return data.size();
}

int Device::OnGetFeature(QByteArray &data)
{
    return data.size();
}

// ---- control ---------------------------------------------------------------------------------

uint32_t Plug(const std::shared_ptr<Device> &device, bool notify)
{
    platform::HidHotplugSource *source = nullptr;
    uint32_t node = 0;
    {
        Lock lock(S().mutex);
        // Plugging the same Device again gives it a new node id; the old entry stays in the map,
        // marked as it was.
        node = S().nextNode++;
        EmuAccess::SetNode(*device, node);
        EmuAccess::Unplugged(*device) = false;
        // A port is given only on first plug, so a device that is replugged keeps its port.
        if (EmuAccess::Port(*device).isEmpty())
            EmuAccess::Port(*device) = QStringLiteral("1-%1").arg(S().nextPort++);
        NodeEntry entry;
        entry.device = device;
        entry.path = QStringLiteral("/dev/emu/hidraw%1").arg(node);
        // For vid 0x3A7C, pid 0x0201 and node 3 this gives 0003:3A7C:0201.0003.
        entry.sysfsName = QStringLiteral("0003:%1:%2.%3")
                              .arg(device->vendorId(), 4, 16, QLatin1Char('0'))
                              .arg(device->productId(), 4, 16, QLatin1Char('0'))
                              .arg(node, 4, 16, QLatin1Char('0'))
                              .toUpper();
        S().nodes[node] = entry;
        source = S().hotplug;
    }
    // The notice is delivered after the lock is released, so the lock is not held across the
    // receiver's handling.
    if (notify && source)
        source->Deliver(true, node, device->vendorId(), device->productId(), PathOf(node));
    return node;
}

void Unplug(uint32_t node, bool notify)
{
    platform::HidHotplugSource *source = nullptr;
    uint16_t vid = 0, pid = 0;
    QString path;
    {
        Lock lock(S().mutex);
        auto it = S().nodes.find(node);
        // Unknown or already unplugged nodes return quietly, so a second Unplug sends no second
        // notice.
        if (it == S().nodes.end() || !it->second.plugged)
            return;
        it->second.plugged = false;
        EmuAccess::Unplugged(*it->second.device) = true;
        vid = it->second.device->vendorId();
        pid = it->second.device->productId();
        path = it->second.path;
        // Queued input is cleared and waiting readers are woken, so a blocked hid_read_timeout
        // sees the node gone and returns -1.
        for (hid_device_ *h : S().handles)
            if (h->node == node) {
                h->queue.clear();
                h->Wake();
            }
        source = S().hotplug;
    }
    if (notify && source)
        source->Deliver(false, node, vid, pid, path);
}

// No removal notices are sent. Node ids, the clock, the read counter and the hot-plug source are
// kept.
void Reset()
{
    Lock lock(S().mutex);
    for (auto &n : S().nodes) {
        n.second.plugged = false;
        EmuAccess::Unplugged(*n.second.device) = true;
    }
    // Handles still open stay valid objects (their calls fail); nodes are forgotten.
    S().nodes.clear();
    for (hid_device_ *h : S().handles) {
        h->queue.clear();
        h->Wake();
    }
    S().traffic.clear();
    S().errors.clear();
    S().timeScale = 1.0;
}

std::shared_ptr<Device> DeviceOf(uint32_t node)
{
    Lock lock(S().mutex);
    auto it = S().nodes.find(node);
    return it == S().nodes.end() ? nullptr : it->second.device;
}

QString PathOf(uint32_t node)
{
    Lock lock(S().mutex);
    auto it = S().nodes.find(node);
    return it == S().nodes.end() ? QString() : it->second.path;
}

void SetTimeScale(double scale)
{
    S().timeScale = scale;
}

// Node 0 and a negative op match everything. The result is a copy, so it stays unchanged by later
// traffic.
QVector<Traffic> TrafficLog(uint32_t node, int op)
{
    Lock lock(S().mutex);
    QVector<Traffic> out;
    for (const Traffic &t : S().traffic)
        if ((node == 0 || t.node == node) && (op < 0 || t.op == op))
            out.append(t);
    return out;
}

void ClearTraffic()
{
    Lock lock(S().mutex);
    S().traffic.clear();
}

int OpenCount(uint32_t node)
{
    Lock lock(S().mutex);
    auto it = S().nodes.find(node);
    return it == S().nodes.end() ? 0 : it->second.opens;
}

int CloseCount(uint32_t node)
{
    Lock lock(S().mutex);
    auto it = S().nodes.find(node);
    return it == S().nodes.end() ? 0 : it->second.closes;
}

int OpenHandles(uint32_t node)
{
    Lock lock(S().mutex);
    int n = 0;
    for (hid_device_ *h : S().handles)
        if (h->node == node)
            ++n;
    return n;
}

int64_t ReadCalls()
{
    return S().readCalls.load();
}

int TotalOpenCount()
{
    Lock lock(S().mutex);
    int n = 0;
    for (auto &e : S().nodes)
        n += e.second.opens;
    return n;
}

QStringList Errors()
{
    Lock lock(S().mutex);
    return S().errors;
}

void ClearErrors()
{
    Lock lock(S().mutex);
    S().errors.clear();
}

// The caller holds the lock. Unplugged entries are found too, so sysfs names and ports stay
// readable after removal.
static NodeEntry *FindByPath(const char *path)
{
    if (!path)
        return nullptr;
    const QString p = QString::fromLocal8Bit(path);
    for (auto &e : S().nodes)
        if (e.second.path == p)
            return &e.second;
    return nullptr;
}

// The string is allocated with calloc and zero-terminated, so FreeInfo can release it with free.
static wchar_t *NewWide(const QString &text)
{
    const std::wstring w = text.toStdWString();
    auto *out = static_cast<wchar_t *>(calloc(w.size() + 1, sizeof(wchar_t)));
    if (out)
        std::wmemcpy(out, w.c_str(), w.size());
    return out;
}

// Usage page and usage of each top-level collection of a descriptor (for enumeration entries).
static std::vector<std::pair<uint16_t, uint16_t>> TopLevelUsages(const QByteArray &descriptor);

// calloc zeroes next and every field not set here.
static hid_device_info *NewInfo(const NodeEntry &e, uint16_t page, uint16_t usage)
{
    auto *info = static_cast<hid_device_info *>(calloc(1, sizeof(hid_device_info)));
    const QByteArray path = e.path.toLocal8Bit();
    info->path = strdup(path.constData());
    info->vendor_id = e.device->vendorId();
    info->product_id = e.device->productId();
    info->serial_number = NewWide(QString());
    info->release_number = e.device->release();
    info->manufacturer_string = NewWide(QStringLiteral("QUORIX"));
    info->product_string = NewWide(e.device->product());
    info->usage_page = page;
    info->usage = usage;
    info->interface_number = 0;
    info->bus_type = HID_API_BUS_USB;
    return info;
}

static void FreeInfo(hid_device_info *info)
{
    while (info) {
        hid_device_info *next = info->next;
        free(info->path);
        free(info->serial_number);
        free(info->manufacturer_string);
        free(info->product_string);
        free(info);
        info = next;
    }
}

// Only short items are decoded. The low two bits give the data size (3 means 4 bytes), bits 2–3
// the type and bits 4–7 the tag. For 06 00 FF 09 01 A1 01, 0x06 sets page 0xFF00, 0x09 sets usage
// 1, and the Collection 0xA1 at depth 0 records (0xFF00, 1).
static std::vector<std::pair<uint16_t, uint16_t>> TopLevelUsages(const QByteArray &d)
{
    std::vector<std::pair<uint16_t, uint16_t>> out;
    uint16_t page = 0;
    uint32_t usage = 0;
    int depth = 0;
    for (int i = 0; i < d.size();) {
        const uint8_t prefix = static_cast<uint8_t>(d.at(i++));
        int size = prefix & 3;
        if (size == 3)
            size = 4;
        uint32_t v = 0;
        for (int k = 0; k < size && i + k < d.size(); ++k)
            v |= static_cast<uint32_t>(static_cast<uint8_t>(d.at(i + k))) << (8 * k);
        i += size;
        const int type = (prefix >> 2) & 3, tag = prefix >> 4;
        if (type == 1 && tag == 0)
            page = static_cast<uint16_t>(v);
        else if (type == 2 && tag == 0)
            usage = v;
        else if (type == 0 && tag == 0xA) {
            // Only collections at depth 0 are recorded; nested ones raise depth until their End
            // Collection (tag 0xC) lowers it. A 4-byte usage carries its own page in its upper 16
            // bits.
            if (depth == 0)
                out.emplace_back(size == 4 ? static_cast<uint16_t>(usage >> 16) : page, static_cast<uint16_t>(usage));
            ++depth;
        } else if (type == 0 && tag == 0xC && depth > 0)
            --depth;
    }
    // A descriptor with no collection still yields one (0, 0) entry, so enumeration lists the node
    // and hid_get_device_info can take front().
    if (out.empty())
        out.emplace_back(0, 0);
    return out;
}

static bool Alive(hid_device *dev)
{
    // The map is indexed only after count finds the node, so the check inserts nothing.
    return dev && dev->device && S().nodes.count(dev->node) && S().nodes[dev->node].plugged;
}

static void SetError(hid_device *dev, const wchar_t *text)
{
    if (dev)
        dev->error = text;
}

// Counts a successful write and applies the unplug knob.
static void AfterWrite(hid_device *dev)
{
    Device &d = *dev->device;
    const int writes = ++EmuAccess::Writes(d);
    const Knobs k = d.knobs();
    if (k.unplugAfterWrites >= 0 && writes >= k.unplugAfterWrites)
        Unplug(dev->node, true);
}

// Only successful writes raise the counter, and feature sends raise it too. With failWritesAfter
// 2, two reports succeed and every later hid_write fails.
static bool WriteFails(hid_device *dev)
{
    const Knobs k = dev->device->knobs();
    if (k.failWrites)
        return true;
    return k.failWritesAfter >= 0 && EmuAccess::Writes(*dev->device) >= k.failWritesAfter;
}

} // namespace emu

namespace platform {

QByteArray HidReportDescriptor(const QString &path)
{
    using namespace emu;
    Lock lock(S().mutex);
    NodeEntry *e = FindByPath(path.toLocal8Bit().constData());
    // An unknown or unplugged path gives an empty descriptor.
    return e && e->plugged ? e->device->descriptor() : QByteArray();
}

QString HidSysfsName(const QString &path)
{
    using namespace emu;
    Lock lock(S().mutex);
    NodeEntry *e = FindByPath(path.toLocal8Bit().constData());
    return e ? e->sysfsName : QString(); // known after removal too, as udev's DEVPATH is
}

QString HidUsbPort(const QString &path)
{
    using namespace emu;
    Lock lock(S().mutex);
    NodeEntry *e = FindByPath(path.toLocal8Bit().constData());
    // The port stays known after removal, as the entry keeps it.
    return e ? EmuAccess::Port(*e->device) : QString();
}

// Only the latest source is kept. When it is destroyed the pointer is cleared, so Plug and Unplug
// stop delivering to it.
bool StartHidHotplugMonitor(HidHotplugSource *source)
{
    using namespace emu;
    Lock lock(S().mutex);
    S().hotplug = source;
    QObject::connect(source, &QObject::destroyed, [] {
        Lock lock(S().mutex);
        S().hotplug = nullptr;
    });
    return true;
}

double HidTimeScale()
{
    return emu::S().timeScale.load();
}

} // namespace platform

// ---- hidapi ----------------------------------------------------------------------------------

using namespace emu;

extern "C" {

// There is nothing to set up or tear down; 0 is hidapi's success.
int HID_API_EXPORT HID_API_CALL hid_init(void)
{
    return 0;
}

int HID_API_EXPORT HID_API_CALL hid_exit(void)
{
    return 0;
}

// Entries come in node-id order, as std::map keeps them, with one entry per top-level collection.
// A vendor or product id of 0 matches any. With nothing plugged the result is null.
struct hid_device_info HID_API_EXPORT *HID_API_CALL hid_enumerate(unsigned short vendor_id, unsigned short product_id)
{
    Lock lock(S().mutex);
    hid_device_info *head = nullptr, *tail = nullptr;
    for (auto &n : S().nodes) {
        const NodeEntry &e = n.second;
        if (!e.plugged)
            continue;
        if (vendor_id && e.device->vendorId() != vendor_id)
            continue;
        if (product_id && e.device->productId() != product_id)
            continue;
        for (const auto &u : TopLevelUsages(e.device->descriptor())) {
            hid_device_info *info = NewInfo(e, u.first, u.second);
            if (tail)
                tail->next = info;
            else
                head = info;
            tail = info;
        }
    }
    return head;
}

void HID_API_EXPORT HID_API_CALL hid_free_enumeration(struct hid_device_info *devs)
{
    FreeInfo(devs);
}

HID_API_EXPORT hid_device *HID_API_CALL hid_open_path(const char *path)
{
    Lock lock(S().mutex);
    NodeEntry *e = FindByPath(path);
    // Failed opens are neither logged nor counted.
    if (!e || !e->plugged || e->device->knobs().failOpen)
        return nullptr;
    auto *dev = new hid_device_;
    dev->device = e->device;
    dev->node = e->device->node();
    // The handle is registered so that PushInput and Unplug reach its queue.
    S().handles.push_back(dev);
    ++e->opens;
    Log(Traffic::Open, dev->node, QByteArray(), 0);
    return dev;
}

HID_API_EXPORT hid_device *HID_API_CALL hid_open(unsigned short vendor_id, unsigned short product_id,
                                                 const wchar_t *)
{
    // The first plugged node in id order with matching ids is chosen; the serial is ignored. The
    // path is copied out, and hid_open_path checks the node again under its own lock.
    QByteArray path;
    {
        Lock lock(S().mutex);
        for (auto &n : S().nodes)
            if (n.second.plugged && n.second.device->vendorId() == vendor_id
                && n.second.device->productId() == product_id) {
                path = n.second.path.toLocal8Bit();
                break;
            }
    }
    return path.isEmpty() ? nullptr : hid_open_path(path.constData());
}

void HID_API_EXPORT HID_API_CALL hid_close(hid_device *dev)
{
    if (!dev)
        return;
    Lock lock(S().mutex);
    auto &hs = S().handles;
    hs.erase(std::remove(hs.begin(), hs.end(), dev), hs.end());
    auto it = S().nodes.find(dev->node);
    // The close is counted only while the node still holds the same device; after Reset or a
    // replug under a new entry it is logged but not counted.
    if (it != S().nodes.end() && it->second.device == dev->device)
        ++it->second.closes;
    Log(Traffic::Close, dev->node, QByteArray(), 0);
    if (dev->info)
        FreeInfo(dev->info);
    delete dev;
}

int HID_API_EXPORT HID_API_CALL hid_write(hid_device *dev, const unsigned char *data, size_t length)
{
    if (!dev || !data)
        return -1;
    std::unique_lock<std::recursive_mutex> lock(S().mutex);
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(length));
    // Refused writes are logged with result -1, so they appear in the traffic log.
    if (!Alive(dev) || WriteFails(dev)) {
        SetError(dev, L"write failed");
        Log(Traffic::Write, dev->node, bytes, -1);
        return -1;
    }
    const int delay = dev->device->knobs().writeDelayMs;
    // The lock is released while sleeping, so other threads' calls go on during the transfer time.
    // The node is checked again afterwards, as it may have gone meanwhile.
    if (delay > 0) { // the transfer time of the report, as a USB interrupt endpoint would take
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        lock.lock();
        if (!Alive(dev))
            return -1;
    }
    // Logged before OnWrite runs, with the full length as the result.
    Log(Traffic::Write, dev->node, bytes, static_cast<int>(length));
    const int result = dev->device->OnWrite(bytes);
    AfterWrite(dev);
    return result;
}

int HID_API_EXPORT HID_API_CALL hid_read_timeout(hid_device *dev, unsigned char *data, size_t length, int milliseconds)
{
    if (!dev || !data)
        return -1;
    // Every call is counted, including non-blocking and timed-out ones.
    S().readCalls.fetch_add(1, std::memory_order_relaxed);
    using Clock = std::chrono::steady_clock;
    // A negative timeout waits without limit, 0 never waits, and a positive one sets a deadline.
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds);
    for (;;) {
        Clock::time_point wakeAt;
        bool noLimit = false;
        {
            Lock lock(S().mutex);
            if (!Alive(dev)) {
                SetError(dev, L"device disconnected");
                return -1;
            }
            const auto now = Clock::now();
            if (!dev->queue.empty() && dev->queue.front().at <= now) {
                const QByteArray report = dev->queue.front().bytes;
                dev->queue.pop_front();
                // A report longer than the buffer is cut to the buffer's length, and the rest is
                // discarded.
                const int n = std::min<int>(static_cast<int>(length), report.size());
                std::memcpy(data, report.constData(), static_cast<size_t>(n));
                Log(Traffic::Read, dev->node, report.left(n), n);
                return n;
            }
            if (milliseconds == 0 || (milliseconds > 0 && now >= deadline))
                return 0;
            noLimit = milliseconds < 0;
            wakeAt = deadline;
            // A report due before the deadline bounds the sleep, also when there is no limit. With
            // a 50 ms timeout and a report due in 20 ms, the poll sleeps at most 20 ms and the
            // next pass returns it.
            if (!dev->queue.empty() && (noLimit || dev->queue.front().at < wakeAt)) {
                wakeAt = dev->queue.front().at; // a report that is due later
                noLimit = false;
            }
        }
        // Outside the lock: one poll until a report arrives, the node goes, or the time is up.
        timespec wait{};
        if (!noLimit) {
            const auto ns = std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::nanoseconds>(wakeAt - Clock::now()).count());
            wait.tv_sec = static_cast<time_t>(ns / 1000000000);
            wait.tv_nsec = static_cast<long>(ns % 1000000000);
        }
        pollfd fd{dev->wakeFd, POLLIN, 0};
        // A wake before ppoll leaves the eventfd readable, so the poll returns at once. Draining
        // and looping re-checks the queue and the node under the lock.
        if (::ppoll(&fd, 1, noLimit ? nullptr : &wait, nullptr) > 0)
            dev->Drain();
    }
}

int HID_API_EXPORT HID_API_CALL hid_read(hid_device *dev, unsigned char *data, size_t length)
{
    // Blocks without limit unless hid_set_nonblocking turned the handle non-blocking.
    return hid_read_timeout(dev, data, length, dev && dev->nonblocking ? 0 : -1);
}

int HID_API_EXPORT HID_API_CALL hid_set_nonblocking(hid_device *dev, int nonblock)
{
    if (!dev)
        return -1;
    Lock lock(S().mutex);
    dev->nonblocking = nonblock != 0;
    return 0;
}

int HID_API_EXPORT HID_API_CALL hid_send_feature_report(hid_device *dev, const unsigned char *data, size_t length)
{
    if (!dev || !data)
        return -1;
    std::unique_lock<std::recursive_mutex> lock(S().mutex);
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(length));
    if (!Alive(dev) || dev->device->knobs().failFeatures) {
        SetError(dev, L"feature report failed");
        Log(Traffic::SendFeature, dev->node, bytes, -1);
        return -1;
    }
    const int delay = dev->device->knobs().writeDelayMs;
    // As in hid_write, the sleep happens outside the lock. An unplug during it fails the report
    // with -1 and logs that.
    if (delay > 0) { // a slow control transfer
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        lock.lock();
        if (!Alive(dev)) {
            SetError(dev, L"device disconnected");
            Log(Traffic::SendFeature, dev->node, bytes, -1);
            return -1;
        }
    }
    const int result = dev->device->OnSendFeature(bytes);
    // Logged after the delay and the handler, so atMs marks when the report finished.
    Log(Traffic::SendFeature, dev->node, bytes, result);
    // Only an accepted report counts toward unplugAfterWrites and failWritesAfter.
    if (result >= 0)
        AfterWrite(dev); // the unplug knob counts feature reports too
    return result;
}

int HID_API_EXPORT HID_API_CALL hid_get_feature_report(hid_device *dev, unsigned char *data, size_t length)
{
    if (!dev || !data || length < 1)
        return -1;
    Lock lock(S().mutex);
    if (!Alive(dev) || dev->device->knobs().failFeatures) {
        SetError(dev, L"feature report failed");
        Log(Traffic::GetFeature, dev->node, QByteArray(reinterpret_cast<const char *>(data), 1), -1);
        return -1;
    }
    // The handler gets a zeroed buffer of the requested length with the report id at byte 0, and
    // may fill or resize it.
    QByteArray bytes(static_cast<int>(length), '\0');
    bytes[0] = static_cast<char>(data[0]);
    const int result = dev->device->OnGetFeature(bytes);
    // The result is clamped to the buffer and to what the handler left: requesting 65 bytes when
    // the handler resized to 64 and returned 65 gives 64. A negative result copies nothing and
    // returns -1.
    const int n = std::min<int>(std::max(result, 0), std::min<int>(static_cast<int>(length), bytes.size()));
    if (result >= 0)
        std::memcpy(data, bytes.constData(), static_cast<size_t>(n));
    Log(Traffic::GetFeature, dev->node, bytes.left(n), result < 0 ? -1 : n);
    return result < 0 ? -1 : n;
}

int HID_API_EXPORT HID_API_CALL hid_get_input_report(hid_device *dev, unsigned char *data, size_t length)
{
    if (!dev || !data || length < 1)
        return -1;
    Lock lock(S().mutex);
    if (!Alive(dev))
        return -1;
    // Always answers zeros after the report id, with the full length, and is not logged.
    std::memset(data + 1, 0, length - 1);
    return static_cast<int>(length);
}

// The caller holds the lock. The text is cut to maxlen-1 characters plus a terminator, so "Plain
// HID" with maxlen 4 becomes "Pla"; 0 means success.
static int CopyString(hid_device *dev, const QString &text, wchar_t *string, size_t maxlen)
{
    if (!dev || !string || maxlen == 0)
        return -1;
    if (!Alive(dev))
        return -1;
    const std::wstring w = text.toStdWString();
    const size_t n = std::min(w.size(), maxlen - 1);
    std::wmemcpy(string, w.c_str(), n);
    string[n] = 0;
    return 0;
}

int HID_API_EXPORT_CALL hid_get_manufacturer_string(hid_device *dev, wchar_t *string, size_t maxlen)
{
    Lock lock(S().mutex);
    return CopyString(dev, QStringLiteral("QUORIX"), string, maxlen);
}

int HID_API_EXPORT_CALL hid_get_product_string(hid_device *dev, wchar_t *string, size_t maxlen)
{
    Lock lock(S().mutex);
    return CopyString(dev, dev && dev->device ? dev->device->product() : QString(), string, maxlen);
}

int HID_API_EXPORT_CALL hid_get_serial_number_string(hid_device *dev, wchar_t *string, size_t maxlen)
{
    Lock lock(S().mutex);
    // The serial and indexed strings are empty, matching the empty serial in enumeration entries.
    return CopyString(dev, QString(), string, maxlen);
}

int HID_API_EXPORT_CALL hid_get_indexed_string(hid_device *dev, int, wchar_t *string, size_t maxlen)
{
    Lock lock(S().mutex);
    return CopyString(dev, QString(), string, maxlen);
}

struct hid_device_info HID_API_EXPORT *HID_API_CALL hid_get_device_info(hid_device *dev)
{
    if (!dev)
        return nullptr;
    Lock lock(S().mutex);
    auto it = S().nodes.find(dev->node);
    // After Reset the node is gone, so this returns null even if an info was cached.
    if (it == S().nodes.end())
        return nullptr;
    // Cached on first call from the first top-level collection; the pointer stays valid until
    // hid_close.
    if (!dev->info) {
        const auto usages = TopLevelUsages(it->second.device->descriptor());
        dev->info = NewInfo(it->second, usages.front().first, usages.front().second);
    }
    return dev->info;
}

HID_API_EXPORT const wchar_t *HID_API_CALL hid_error(hid_device *dev)
{
    if (!dev)
        return L"Success";
    Lock lock(S().mutex);
    // The pointer refers into the handle's string, so it is valid only until the next error on it
    // or its close.
    return dev->error.empty() ? L"Success" : dev->error.c_str();
}

HID_API_EXPORT const struct hid_api_version *HID_API_CALL hid_version(void)
{
    static const hid_api_version version = {HID_API_VERSION_MAJOR, HID_API_VERSION_MINOR, HID_API_VERSION_PATCH};
    return &version;
}

HID_API_EXPORT const char *HID_API_CALL hid_version_str(void)
{
    // Reports the version of the hidapi headers it was built against, with the "emu-" prefix.
    return "emu-" HID_API_VERSION_STR;
}

} // extern "C"
