/*
 * Holds the state every firmware engine shares: the dispatcher it owns, the flag that a run ended
 * with the device absent, and the chosen device taken from the parameters. IsChosen and
 * AnyInterface test enumerated interface paths against that choice.
 */
#include "firmware/CmdControl.h"

#include "firmware/CmdDispatch.h"
#include "device/HidClassify.h"
#include "platform/HidPlatform.h"

CmdControl::CmdControl(QObject *parent) : QThread(parent) {}

CmdControl::~CmdControl()
{
    delete m_dispatcher;
}

bool CmdControl::set_params(QVariantMap params)
{
    Q_UNUSED(params);
    return true;
}

bool CmdControl::reset()
{
    delete m_dispatcher;
    m_dispatcher = nullptr;
    // A fresh start forgets the previous run's absence, so DeviceAbsent only speaks of runs after
    // this call.
    m_deviceAbsent = false;
    return true;
}

void CmdControl::TakeChosenDevice(const QVariantMap &params)
{
    m_chosen = params.contains(QStringLiteral("_device_path")) || params.contains(QStringLiteral("_device_port"));
    m_chosenPath = params.value(QStringLiteral("_device_path")).toString();
    m_chosenPort = params.value(QStringLiteral("_device_port")).toString();
}

bool CmdControl::IsChosen(const QString &path) const
{
    if (!m_chosen)
        return true;
    if (!m_chosenPort.isEmpty())
        return platform::HidUsbPort(path) == m_chosenPort; // a reused path names another device
    // A path parameter given empty, with no port, matches no interface at all, so the engine then
    // finds nothing.
    return !m_chosenPath.isEmpty() && path == m_chosenPath;
}

bool CmdControl::AnyInterface(int vendorId, int productId) const
{
    if (vendorId < 0 || productId < 0)
        return false;
    for (const HidInterfaceEntry &e : EnumerateHidInterfaces(uint16_t(vendorId), uint16_t(productId)))
        if (IsChosen(e.path))
            return true;
    return false;
}
