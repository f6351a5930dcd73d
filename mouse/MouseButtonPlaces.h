#pragma once
// Where the buttons of a mouse configuration file lie: each picture of the key-definition page
// with the key address of each of its buttons. A product's own files tell which buttons its
// mouse has, so a file made for another mouse is known before anything of it is used.
#include <QPair>
#include <QSet>
#include <QString>

#include <cstdint>

class QDomDocument;

class MouseButtonPlaces
{
public:
    static MouseButtonPlaces Of(const QDomDocument &document);
    static MouseButtonPlaces OfFile(const QString &path);
    // The product's factory copy "Base/Base.xml" of its user configuration folder, else its
    // "imageAndLines.xml"; none when neither holds a button.
    static MouseButtonPlaces OfProduct(const QString &userConfigDir);

    bool IsEmpty() const { return m_buttons.isEmpty(); }
    QSet<uint16_t> Addresses() const;
    // Every button of `file` lies on a picture of these at one of its addresses (with pictures
    // false: at one of the addresses, on any picture). Where the product's buttons are not known
    // (empty), every file fits.
    bool Fits(const MouseButtonPlaces &file, bool pictures = true) const;

private:
    QSet<QPair<QString, uint16_t>> m_buttons;
};
