#pragma once
#include <QObject>
#include <functional>

struct DeviceRecord;

// Runs the firmware-status probe of a device record on a thread of its own, so that the GUI
// thread never waits for the device, and hands the reported version back on the GUI thread.
// One probe at a time per record. A record the device list lets go while its probe runs is
// closed when the probe has ended, so the list never waits for the device either. GUI thread only.
class DeviceStatusProbe
{
public:
    // Starts the probe of the record unless one already runs on it (false then). `done` runs on
    // the GUI thread with the version (or -1), only while `receiver` still exists and only when
    // the record was not let go meanwhile.
    static bool Start(DeviceRecord *record, QObject *receiver, std::function<void(int)> done);
    static bool Running(const DeviceRecord *record);
    // In place of CloseDeviceRecord for a record a probe may use: closed now when no probe runs
    // on it, else the probe stops at its next step and the record is closed once it has ended.
    static void CloseWhenFree(DeviceRecord *record);
    // The program's end: waits for every probe (each ends by its own time-outs) and closes the
    // records let go meanwhile; no result is handed on any more.
    static void EndAll();
};
