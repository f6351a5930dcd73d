#include "app/SetAutoStart.h"
#include "app/CheckedSave.h"
#include "app/IniOpeners.h"
#include "app/LogWriter.h"
#include "platform/AutoStart.h"

#include <QCoreApplication>
#include <QSettings>
#include <cerrno>
#include <memory>

bool SetAutoStart(bool on)
{
    const QString name = QCoreApplication::applicationName();
    CheckedSave::SetLastError(0);
    errno = 0;
    const bool ok = WriteAutoStartEntry(name, QCoreApplication::applicationFilePath(), on);
    const int entryError = ok ? 0 : CheckedSave::LastError() ? CheckedSave::LastError() : errno ? errno : EIO;
    // A failed write must not be remembered as done: record what is actually in place.
    const bool present = ok ? on : AutoStartEntryExists(name);
    if (!ok)
        WriteLogLine(QStringLiteral("AutoStart write failed: ") + AutoStartEntryPath(name));
    std::unique_ptr<QSettings> ini(OpenSysBuildIni());
    ini->setValue(QStringLiteral("Systime/OpenAutoStart"), present);
    const bool stored = CheckedSave::SyncAndClose(ini);
    if (!ok) // the entry that could not be made is the cause to name
        CheckedSave::SetLastError(entryError);
    return stored && ok;
}
