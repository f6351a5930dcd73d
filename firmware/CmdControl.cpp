#include "firmware/CmdControl.h"

#include "firmware/CmdDispatch.h"
#include "device/HidClassify.h"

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
    m_deviceAbsent = false;
    return true;
}

bool CmdControl::AnyInterface(int vendorId, int productId)
{
    return vendorId >= 0 && productId >= 0 && !EnumerateHidInterfaces(uint16_t(vendorId), uint16_t(productId)).isEmpty();
}
