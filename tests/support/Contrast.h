#pragma once
#include <QColor>
#include <QtGlobal>
#include <cmath>

// A colour's relative luminance as WCAG reckons it, plus the 0.05 its contrast ratio adds: the
// ratio of two of them is their contrast.
inline double Luminance(const QColor &c)
{
    const auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF()) + 0.05;
}

inline double Contrast(const QColor &a, const QColor &b)
{
    return qMax(Luminance(a), Luminance(b)) / qMin(Luminance(a), Luminance(b));
}
