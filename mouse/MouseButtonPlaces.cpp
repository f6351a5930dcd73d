/*
 * Collects the (picture, key address) pairs of a mouse configuration document from the rows
 * QBackLineMange reads. Two such sets can then be compared, so a file's buttons are checked
 * against the product's own.
 */
#include "mouse/MouseButtonPlaces.h"
#include "macros/OpenXmlDocument.h"
#include "mouse/QBackLineMange.h"

#include <QDomDocument>

MouseButtonPlaces MouseButtonPlaces::Of(const QDomDocument &document)
{
    MouseButtonPlaces places;
    // Only the rows are needed, so the level-name and picture-text outputs are passed as null. Two
    // rows with the same picture and address become one pair in the set.
    const auto pictures = QBackLineMange::ReadDocument(document, nullptr, nullptr, nullptr);
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it)
        for (const LineKeyRecord &row : it.value())
            places.m_buttons.insert(qMakePair(it.key(), row.sendAddress));
    return places;
}

MouseButtonPlaces MouseButtonPlaces::OfFile(const QString &path)
{
    return Of(OpenXmlDocument(path));
}

MouseButtonPlaces MouseButtonPlaces::OfProduct(const QString &userConfigDir)
{
    const MouseButtonPlaces factory = OfFile(userConfigDir + QStringLiteral("/Base/Base.xml"));
    // A factory copy that is missing, malformed or holds no rows falls back to imageAndLines.xml.
    return factory.IsEmpty() ? OfFile(userConfigDir + QStringLiteral("/imageAndLines.xml")) : factory;
}

QSet<uint16_t> MouseButtonPlaces::Addresses() const
{
    QSet<uint16_t> addresses;
    for (const auto &button : m_buttons)
        addresses.insert(button.second);
    return addresses;
}

bool MouseButtonPlaces::Fits(const MouseButtonPlaces &file, bool pictures) const
{
    // QSet::contains with a set is true only when every element of the other set is present. For
    // example, a file with address 5 on picture "a" fits only when these places hold ("a", 5).
    return IsEmpty() || (pictures ? m_buttons.contains(file.m_buttons) : Addresses().contains(file.Addresses()));
}
