#include "app/CheckedSettings.h"
#include "app/CheckedSave.h"
#include "app/IniCodec.h"

#include <QEvent>

CheckedSettings::CheckedSettings(const QString &path) : QSettings(path, IniCodec::Format())
{
}

CheckedSettings::~CheckedSettings()
{
    const int cause = CheckedSave::LastError();
    // A refused save put back what the disk holds: unless values were set since, writing that
    // again would only touch the file.
    if ((m_refusal == 0 || !CheckedSave::StoredAsHeld(*this)) && !CheckedSave::SyncSettings(*this))
        return;
    CheckedSave::SetLastError(cause);
}

bool CheckedSettings::event(QEvent *event)
{
    // QSettings writes from the event loop unasked; the marked name of its temporary goes after.
    const bool handled = QSettings::event(event);
    if (event->type() == QEvent::UpdateRequest)
        CheckedSave::ReleaseMarks();
    return handled;
}
