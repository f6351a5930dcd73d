#pragma once
// The settings of one mouse as its worker last read them. A 16-bit setting the mouse lacks holds
// 0xFFFF. Held by the mouse's DeviceRecord through a shared pointer, so a page that still shows an
// older record keeps it alive while the worker attaches a new one.
#include <QByteArray>
#include <QVector>
#include <algorithm>
#include <cstdint>
#include <mutex>

struct MouseConfigRecord
{
    uint16_t spare = 0;
    uint32_t maxDpi = 0;
    uint32_t maxReportRate = 0;
    uint32_t sleep = 0;
    uint16_t reportRate = 0;
    uint16_t motionSync = 0;
    uint16_t angleSnapping = 0;
    uint16_t debounce = 0;
    uint8_t secondFamily = 0;
    uint16_t rippleControl = 0;
    uint16_t liftOff = 0;
    uint8_t batteryLevel = 0;
    uint8_t stageCount = 0;
    uint8_t currentStage = 0;
    uint32_t currentDpi = 0;
    QVector<uint32_t> spareList;
    QVector<uint32_t> dpiValues;
    uint16_t lightEffect = 0;
    uint8_t lightParam1 = 0;
    uint8_t lightParam2 = 0;
    uint8_t sensorCode = 0;
    uint16_t moveUp = 0;
    uint16_t modeBits = 0;
    QByteArray image; // the device's settings image as last read (owned copy)

    // The stages and the image are changed on the GUI thread (a page, a stage the mouse reports)
    // while the manager's thread sends them: both sides give or take them whole, under this lock.
    struct Stages
    {
        QVector<uint32_t> values;
        uint8_t current = 0;
    };
    struct ShareLock // a copy of the record has a lock of its own
    {
        ShareLock() = default;
        ShareLock(const ShareLock &) {}
        ShareLock &operator=(const ShareLock &) { return *this; }
        std::mutex m;
    };
    mutable ShareLock shareLock;
    Stages StagesCopy() const
    {
        std::lock_guard<std::mutex> hold(shareLock.m);
        return Stages{dpiValues, currentStage};
    }
    void SetStages(const QVector<uint32_t> &values, uint8_t current, uint32_t dpi)
    {
        std::lock_guard<std::mutex> hold(shareLock.m);
        dpiValues = values;
        stageCount = static_cast<uint8_t>(std::min(values.size(), 255));
        currentStage = current;
        currentDpi = dpi;
    }
    QByteArray ImageCopy() const
    {
        std::lock_guard<std::mutex> hold(shareLock.m);
        return image;
    }
    void SetImage(const QByteArray &bytes)
    {
        std::lock_guard<std::mutex> hold(shareLock.m);
        image = bytes;
    }
    void SetImageByte(int at, uint8_t value)
    {
        std::lock_guard<std::mutex> hold(shareLock.m);
        if (at >= 0 && at < image.size())
            image[at] = static_cast<char>(value);
    }
};
