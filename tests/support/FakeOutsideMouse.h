/*
 * Stands in for an OutsideMouseDevice whose answers a test sets in public fields; Parameter
 * records every index it is asked for and overwrites only the outputs its script entry gives.
 */
#pragma once
#include "device/OutsideMouseDevice.h"

#include <QList>
#include <QMap>
#include <QVector>

// A device object answering from a script; unanswered parameters leave their outputs alone.
class FakeOutsideMouse : public OutsideMouseDevice
{
public:
    QByteArray version = "01.02.03.04";
    QVector<uint32_t> dpis{400, 800, 1600, 3200};
    uint32_t current = 800;
    QMap<int, QVector<int>> params;
    QList<int> asked;
    void Version(QByteArray &text) override { text = version; }
    void DpiList(QVector<uint32_t> &values) override { values = dpis; }
    uint32_t CurrentDpi() override { return current; }
    void Parameter(int index, int &a, int &b, int &c, int &d) override
    {
        asked.append(index);
        if (!params.contains(index))
            return;
        const QVector<int> v = params.value(index);
        // QVector::value with a default keeps an output as passed when the entry is shorter, so an
        // entry {7} sets only a.
        a = v.value(0, a); b = v.value(1, b); c = v.value(2, c); d = v.value(3, d);
    }
};
