#include "app/CheckedSettings.h"
#include "app/CheckedSave.h"
#include "app/IniCodec.h"

CheckedSettings::CheckedSettings(const QString &path) : QSettings(path, IniCodec::Format())
{
}

CheckedSettings::~CheckedSettings()
{
    // A refused save put back what the disk holds: unless values were set since, writing that
    // again would only touch the file and replace the cause the caller is about to name.
    if (m_refusal == 0 || !CheckedSave::StoredAsHeld(*this))
        CheckedSave::SyncSettings(*this);
}
