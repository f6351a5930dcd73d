#pragma once
#include <QString>
#include <QThread>
#include <QVariantMap>
#include <atomic>

typedef struct hid_device_ hid_device;
class CmdDispatch;

// Base of the firmware protocol engines: a thread whose run() writes one image, reporting
// only through the four signals. Exactly one of finished() and failed() ends a run.
class CmdControl : public QThread
{
    Q_OBJECT
public:
    explicit CmdControl(QObject *parent = nullptr);
    ~CmdControl() override;

    CmdDispatch *dispatcher() const { return m_dispatcher; }
    hid_device *device() const { return m_device; }
    // The run ended because the device it writes to is not connected: it left during the run,
    // or no device of its ids was there when the run looked for it. Read once failed() came.
    bool DeviceAbsent() const { return m_deviceAbsent; }

public Q_SLOTS:
    void run() override {}
    virtual QString ReadWiredVersion() { return QString(); }
    virtual QString QueryWirelessVersion() { return QString(); }
    virtual bool setup() { return true; }
    virtual bool set_params(QVariantMap params);
    virtual bool reset();
    void attach_device(hid_device *dev) { m_device = dev; }

Q_SIGNALS:
    void update_process(int progress);
    void finished();
    void failed(QString msg);
    void message(QString msg);

protected:
    // The device the user chose, from the parameters "_device_path" and "_device_port". Without
    // them any interface of the engine's ids will do.
    void TakeChosenDevice(const QVariantMap &params);
    // Whether an interface path belongs to the chosen device: on its USB port (where it comes
    // back under other ids and paths, in its bootloader or after a reboot) or, with no port
    // known, at its very path. Another device of the same product never does.
    bool IsChosen(const QString &path) const;
    // Whether any interface of these ids of the chosen device is enumerated now.
    bool AnyInterface(int vendorId, int productId) const;

    CmdDispatch *m_dispatcher = nullptr;
    hid_device *m_device = nullptr;
    std::atomic<bool> m_deviceAbsent{false};

private:
    bool m_chosen = false;
    QString m_chosenPath, m_chosenPort;
};
