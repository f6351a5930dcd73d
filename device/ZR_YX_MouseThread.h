#pragma once
// Worker of the second mouse family: one worker for the feature-report interface (the command
// device, kinds 6 and 7) and the output/input interface (the listening device, kinds 8 and 9)
// of one mouse. Settings travel as a 56-byte image in 'P'-tagged 64-byte feature reports.
#include "app/ProductRecord.h"
#include "device/MouseMacroSet.h"
#include "device/QHid_Work_Interface.h"

#include <QByteArray>
#include <QList>

#include <condition_variable>
#include <mutex>


class ZR_YX_MouseThread : public QHid_Work_Interface
{
    Q_OBJECT
public:
    static constexpr int kImageLength = 56;
    static constexpr int kMaxStages = 15; // the stage byte holds the count in one hex digit

    explicit ZR_YX_MouseThread(QObject *parent = nullptr);

    void SetCommandDevice(DeviceRecord *device) { m_CommandDevice = device; }
    DeviceRecord *CommandDevice() const { return m_CommandDevice; }

    QString ReadDeviceCode() override;
    // The code; behind a receiver also the sensor's firmware version (m_Version), shown by the tile.
    QString ReadArrivalData() override;
    // The arrival's reads are asked (GUI thread): the data read waits for their end, as it needs
    // the code and states they set.
    void ExpectArrivalRead();
    bool CheckOnline() override;
    // The selected button's assignment; for a macro row every macro row's macro is uploaded first.
    void WriteKeys() override;
    void WriteDpiTable() override;
    // The factory reset, then every button of the factory profile in its own key frame, then the
    // settings read back: the pages show what the mouse holds, not what it held before.
    void RecoverConfig() override;
    void ApplyDefaults() override;
    void SynchronizingDeviceData() override;
    void SetParam(uchar code, uint v1, uint v2, uint v3, uint v4, uint v5, uint v6) override;
    void StartListening() override;
    void StopListening() override;

    bool IsDeviceOnline();
    // False when the reset frame did not go out.
    bool ResetDevice();

private:
    std::mutex m_arrivalLock;
    std::condition_variable m_arrivalEnded;
    bool m_arrivalPending = false;

public:
    bool VerifyReply(const QByteArray &sent);
    static ProductRecord FindProductByCode(const QString &code);
    // A new settings record from the 56 image bytes and the 20 information bytes, attached to the
    // command device; false (nothing attached) for short input.
    bool ParseConfigText(const QByteArray &image, const QByteArray &info);
    // Opens a block upload of size bytes. Readiness is waited for, not required; false only when
    // the mouse did not take a frame (it is gone), so that no data follow into nothing.
    bool BeginBlockWrite(uint32_t size);
    // One readiness read: true when the reply has a non-zero byte from byte 5 on.
    bool WaitReady();
    // Handles one input report of the listening device; true when it was a status notice.
    bool HandleNotice(const uchar *report, int length);

    // The frame for the bytes from byte 2 on: the command device's length, report id, sum.
    QByteArray Frame(const QByteArray &fromByte2) const;
    // The report-rate code for a rate at a device maximum.
    static uint8_t RateCode(uint32_t rate, uint32_t maxRate);

    // One frame exchange: sent, then read back into reply as it comes; false when either call
    // failed.
    bool Exchange(const QByteArray &frame, QByteArray *reply, int waitMs, bool readBack = true);

protected:
    void run() override;

private:
    bool SendStages();
    // The information and settings blocks into a new record; a failed read leaves none.
    void ReadSettings();
    // WaitReady until it succeeds, waitMs after each poll, at most 11 polls; logs when the mouse
    // never got ready. The caller goes on either way.
    void PollReady(int waitMs, const QString &after);
    // The code query of the interface's kind; stores code and name of a catalogue product.
    bool QueryCode(bool receiver, QByteArray *reply, QString *code);
    // Sends a frame without reading it back, then waits.
    bool SendOnly(const QByteArray &frame, int waitMs);
    // One feature report of the command device into a fresh buffer (byte 0 the report id).
    bool ReadBack(QByteArray &buffer);
    int FrameLength() const;
    // The byte 5 of the block frames: 1 through the receiver, 0 wired.
    uint8_t BlockWay() const;
    // True when the key frame went out.
    bool WriteKeyRow(uint8_t key, const QString &code);
    // The text id of why the macros cannot go to the mouse (logged), 0 when they can.
    uint MacroRefusal(const MouseMacroSet &set) const;
    // The data of the macros with events, opened, sent in frames and closed; false when a frame failed.
    bool SendMacroBlock(const QByteArray &data);
    // The macro data, then every macro button: a macro without events gives its button its own
    // function (its name then goes to ownWritten).
    MouseKeyWriteEnd::State UploadMacros(const QList<MouseKeyRow> &rows, const MouseMacroSet &set, QStringList *ownWritten);
    void SetBothStates(uint8_t state);
};
