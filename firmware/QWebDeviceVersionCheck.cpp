/*
 * Reads the version catalogue into per-class firmware entries and finds the entry that fits a
 * connected device. ParseCatalogue fills m_classes, mapping each class name to one wired entry,
 * one receiver entry and further entries whose Typ is a key such as "Wired_8K"; the Drive class
 * sets the program version, its path and the keyboard switch instead. Look-ups go from a device
 * record to a class by its name, its ids or a chip suffix, then to an entry by the key EntryKey
 * builds from the connection state and the product's rate text. The read flag and the noted
 * failure decide the texts shown when no catalogue is at hand.
 */
#include "firmware/QWebDeviceVersionCheck.h"
#include "app/ProductCatalogue.h"
#include "app/QXM_Process.h"
#include "device/DeviceRecord.h"
#include "macros/OpenXmlDocument.h"

#include <QDomElement>

const char *const QWebDeviceVersionCheck::UncodedModelName = "QUORIX Q3";

QWebDeviceVersionCheck *QWebDeviceVersionCheck::Instance()
{
    // A function-local static: made on the first call, with thread-safe initialisation, and never
    // deleted.
    static QWebDeviceVersionCheck *checker = new QWebDeviceVersionCheck;
    return checker;
}

QWebDeviceVersionCheck::~QWebDeviceVersionCheck()
{
    qDeleteAll(m_classes);
}

bool QWebDeviceVersionCheck::ParseCatalogue(const QString &path)
{
    const QDomDocument doc = OpenXmlDocument(path);
    const QDomElement root = doc.documentElement();
    // Checked before anything changes, so a rejected file leaves the classes, the Drive values and
    // the failure state as they were.
    if (root.tagName() != QLatin1String("UpdataProduct"))
        return false;
    for (QDomElement el = root.firstChildElement(); !el.isNull(); el = el.nextSiblingElement()) {
        const QString tag = el.tagName();
        if (tag == QLatin1String("firm")) {
            // A firm element naming anything else stops the scan; classes already read stay, and
            // the catalogue still counts as read.
            if (el.attribute(QStringLiteral("name")) != QLatin1String("QUORIX"))
                break;
            continue;
        }
        if (tag != QLatin1String("UpdataClass"))
            continue;
        const QString className = el.attribute(QStringLiteral("Name"));
        if (className.isEmpty())
            continue;
        if (className == QLatin1String("Drive")) {
            m_driveVersion = el.attribute(QStringLiteral("versions"));
            m_drivePath = el.attribute(QStringLiteral("path"));
            // The switch is set when the attribute has at most four characters, an absent
            // attribute (length 0) included; for example, a five-character value clears it.
            m_keyboardUpdate = el.attribute(QStringLiteral("OPenUpdataKeyborad")).size() <= 4;
            continue;
        }
        auto *cls = new CatalogueClass;
        for (QDomElement e = el.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            // Only children with Open="on" count; a class whose children are all off is still
            // stored empty and replaces an earlier class of that name.
            if (e.attribute(QStringLiteral("Open")) != QLatin1String("on"))
                continue;
            auto *entry = new CatalogueEntry;
            entry->name = className;
            entry->version = e.attribute(QStringLiteral("Version"));
            entry->exepath = e.attribute(QStringLiteral("exepath"));
            entry->recpath = e.attribute(QStringLiteral("recpath"));
            entry->typ = e.attribute(QStringLiteral("Typ"));
            // A second Wired or Wireless child replaces the first, which is freed; any other Typ
            // goes to further in document order, duplicates included.
            if (entry->typ == QLatin1String("Wired")) {
                delete cls->wired;
                cls->wired = entry;
            } else if (entry->typ == QLatin1String("Wireless")) {
                delete cls->receiver;
                cls->receiver = entry;
            } else {
                cls->further.append(entry);
            }
        }
        // The replaced class is freed: its entries are owned here and nobody else keeps them
        // beyond a look-up.
        delete m_classes.value(className, nullptr);
        m_classes.insert(className, cls);
    }
    // Reached after an early break too; any failure noted before is forgotten.
    m_read = true;
    m_failId = 0;
    m_failDetail.clear();
    return true;
}

void QWebDeviceVersionCheck::NoteCheckFailed(uint causeId, const QString &detail)
{
    // The classes are kept, so look-ups still find the entries of an earlier catalogue.
    m_read = false;
    m_failId = causeId;
    m_failDetail = detail;
}

QString QWebDeviceVersionCheck::CheckFailureCause() const
{
    // An id of 0 means no cause was noted, and text 1140 is used; the detail fills %1 only when
    // the text has that placeholder.
    const QString cause = GetLangText(m_failId ? m_failId : 1140);
    return cause.contains(QLatin1String("%1")) ? cause.arg(m_failDetail) : cause;
}

QString QWebDeviceVersionCheck::CheckFailureText() const
{
    // Text 1105 heads the cause only once a check has ended, that is, after a read or a noted
    // failure.
    return CheckEnded() ? GetLangText(1105) + QLatin1Char('\n') + CheckFailureCause() : CheckFailureCause();
}

QVector<ProductRecord> QWebDeviceVersionCheck::ProductsForIds(ushort vid, ushort pid, bool either)
{
    return FindProduct(vid, pid, either);
}

CatalogueClass *QWebDeviceVersionCheck::DeviceEntries(const DeviceRecord *dev) const
{
    if (!dev)
        return nullptr;
    // This id pair without a device code maps to the fixed class name before any record name is
    // tried.
    if (dev->vendorId == 0x258A && dev->productId == 0x0138 && dev->CodeText().isEmpty())
        return ClassNamed(QString::fromUtf8(UncodedModelName));
    if (!dev->name.isEmpty())
        return ClassNamed(dev->name);
    // With no name, the first product record found for the ids gives the class name.
    const QVector<ProductRecord> products = ProductsForIds(dev->vendorId, dev->productId, true);
    if (products.isEmpty())
        return nullptr;
    return ClassNamed(products.first().name);
}

CatalogueClass *QWebDeviceVersionCheck::PixArtEntries(const DeviceRecord *dev) const
{
    if (!dev || dev->name.isEmpty())
        return nullptr;
    // Example: a device named "M1" looks up class "M1_PixArt"; a device with no name gets no
    // class.
    return ClassNamed(dev->name + QStringLiteral("_PixArt"));
}

CatalogueClass *QWebDeviceVersionCheck::GeehyEntries(const DeviceRecord *dev) const
{
    if (!dev || dev->name.isEmpty())
        return nullptr;
    return ClassNamed(dev->name + QStringLiteral("_Geehy"));
}

QString QWebDeviceVersionCheck::MakeEntryKey(bool onReceiver, const QString &rateText)
{
    return MakeEntryKey(onReceiver, onReceiver, rateText);
}

QString QWebDeviceVersionCheck::MakeEntryKey(bool onReceiver, bool receiverRate, const QString &rateText)
{
    // A short or non-digit rate text gives no key rather than a read past its end.
    const int at = receiverRate ? 1 : 0;
    // Example: rate text "84" gives "Wired_8K" from index 0 and "Wireless_4K" from index 1; "8"
    // read at index 1 gives an empty key.
    if (rateText.size() <= at || !rateText.at(at).isDigit())
        return QString();
    return QStringLiteral("%1%2K").arg(onReceiver ? QStringLiteral("Wireless_") : QStringLiteral("Wired_"))
        .arg(rateText.at(at).digitValue());
}

QString QWebDeviceVersionCheck::EntryKey(const DeviceRecord *dev) const
{
    if (!dev)
        return QString();
    const uint8_t state = dev->connectionState.load();
    // Awake and asleep on the receiver both count as a receiver connection; every other state
    // takes the wired prefix.
    const bool onReceiver = state == StateWirelessAwake || state == StateWirelessAsleep;
    const QVector<ProductRecord> products = ProductsForIds(dev->vendorId, dev->productId, true);
    if (products.isEmpty())
        return QString();
    if (onReceiver) {
        for (const ProductRecord &p : products) {
            // The product whose receiver ids equal the device's own ids supplies the rate, read at
            // its receiver digit.
            if (p.receiverIds && p.receiverIds->vid == dev->vendorId && p.receiverIds->pid == dev->productId)
                return MakeEntryKey(true, p.maxRor);
        }
    }
    // The prefix follows the connection; only the rate digit falls back to the wired one.
    return MakeEntryKey(onReceiver, false, products.last().maxRor);
}

CatalogueEntry *QWebDeviceVersionCheck::findFurther(CatalogueClass *cls, const DeviceRecord *dev) const
{
    if (!cls)
        return nullptr;
    const QString key = EntryKey(dev);
    if (key.isEmpty())
        return nullptr;
    // The first further entry whose Typ equals the key wins; for example, rate text "84" on a
    // receiver matches Typ "Wireless_4K".
    for (CatalogueEntry *entry : qAsConst(cls->further)) {
        if (entry->typ == key)
            return entry;
    }
    return nullptr;
}

CatalogueEntry *QWebDeviceVersionCheck::FindPixArtEntry(const DeviceRecord *dev) const
{
    return findFurther(PixArtEntries(dev), dev);
}

CatalogueEntry *QWebDeviceVersionCheck::FindGeehyEntry(const DeviceRecord *dev) const
{
    return findFurther(GeehyEntries(dev), dev);
}

int QWebDeviceVersionCheck::EntryVersionNumber(const QString &version)
{
    bool ok = false;
    // Example: "V1A" gives 0x1A = 26; an empty, one-character or non-hex text gives 0, and the
    // first character is dropped whatever it is.
    const int value = version.mid(1).toInt(&ok, 16);
    return ok ? value : 0;
}

int QWebDeviceVersionCheck::PixArtVersion(const DeviceRecord *dev) const
{
    const CatalogueEntry *entry = FindPixArtEntry(dev);
    // -1 means no entry, which keeps it apart from the 0 that an unreadable version text gives.
    return entry ? EntryVersionNumber(entry->version) : -1;
}

int QWebDeviceVersionCheck::GeehyVersion(const DeviceRecord *dev) const
{
    const CatalogueEntry *entry = FindGeehyEntry(dev);
    return entry ? EntryVersionNumber(entry->version) : -1;
}
