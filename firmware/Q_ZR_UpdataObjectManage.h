#pragma once
#include "app/ProductRecord.h"

#include <QObject>
#include <QString>
#include <QVector>
#include <atomic>
#include <cstdint>

class QKeyLableItem;
struct CatalogueEntry;
struct DeviceRecord;
struct DownTask;

// Decides whether a device is offered new firmware, builds the device's firmware task and, once
// the firmware files are on disk, hands them to the updater of the task type, one after the
// other for a device + receiver pair. Everything runs on the GUI thread; the state that outlives
// a call (the pending list) is shared by all instances.
//
// The manager owns every task handed to StartUpdate: a task is freed when its update ended, or
// at once when it is refused.
class Q_ZR_UpdataObjectManage : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Task types of DownTask::type.
    enum : uint8_t { TaskLibrary = 10, TaskPixArt = 11, TaskGeehy = 12 };

    // Refreshes the tile's update button from the catalogue; true when a newer version is offered.
    static bool VersionText(DeviceRecord *dev, QKeyLableItem *tile);
    // The tile's button names the offer of the device's second chip (when only that one has one).
    static void ShowSecondOffer(QKeyLableItem *tile);
    // The catalogue entry that check compares the device with (newer or not); null when none.
    static const CatalogueEntry *FirstCheckEntry(const DeviceRecord *dev);
    // Second-family devices: only when the Geehy catalogue offers a version for the device, its
    // status is probed through the device's worker record, off the GUI thread; the tile hears
    // whether the offered version is above what the device reports. True while that answer is to
    // come (a probe started, or one of the record still runs); false when nothing is offered.
    static bool CheckNeedUpdate(DeviceRecord *dev, QKeyLableItem *tile);
    // The status probe: the firmware version the device reports (1..255), or -1. Runs on any
    // thread; a set `stop` ends it before its next request or read.
    static int ProbeDeviceStatus(DeviceRecord *dev, const std::atomic<bool> *stop = nullptr);
    // The catalogue lists an entry for this part in its present connection (newer or not).
    static bool CatalogueListsPart(DeviceRecord *dev);

    // Folder and download address of a ZY-family device's firmware; both empty when the
    // catalogue has no entry for it.
    struct BuffFolder
    {
        QString folder;
        QString url;
    };
    static BuffFolder BuildBuffFolder(DeviceRecord *dev);

    // Entry point once the downloads of a device ended: one task, or the two tasks of a
    // device + receiver pair. Takes over every task of the list.
    static void StartUpdate(QVector<DownTask *> tasks);
    static void RunNextPending();
    // Starts the updater of the task type; false when the task was refused (nothing started).
    static bool RunUpdataFile(DownTask *task, bool more);

    // End-of-update steps of the updaters (success and failure paths).
    static void OnUpdateEnded();
    static void OnUpdaterDone();

    static QString DigitsOnly(const QString &text);
    static ProductRecord FindProductRecord(const QString &code);
    static QVector<ProductRecord> ProductsForIds(uint16_t vid, uint16_t pid, bool either);

    // True while an update of the pending chain runs or waits for its turn. The chain is an
    // open wait all that time (NestedWait): the program's end follows its last end step.
    static bool IsBusy();
    // An update runs, or firmware files are downloading for one: true, and another device's
    // update is refused with RefuseSecondUpdate's message.
    static bool RefuseWhileUnderWay();
    static void RefuseSecondUpdate(int textId = 1268);
    // The tasks of a device that went while its files downloaded: their downloads are cut short
    // and, once their batch has ended, the update ends saying the device went.
    static void DeviceGoneDuringDownloads(const QVector<DownTask *> &tasks);
    // How long the last task of a pair waits after the first one ended (2000 ms).
    static void SetPairWaitMs(int ms);
    // Picture paths of the dialog for a wired device and one reached through the receiver.
    static const char *const WiredPicture;
    static const char *const ReceiverPicture;
};
