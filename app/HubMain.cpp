#include "app/HubMain.h"
#include "app/MainWidget.h"
#include "app/NestedWait.h"
#include "app/TrayIcon.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <memory>

namespace {
// The program and its emulator build share one program folder and its settings files, so they
// share one lock: it bears the application's name, not the executable's.
const char kLockName[] = "quorix-hub";
} // namespace

int RunHub(int argc, char **argv, void (*beforeWindow)())
{
    QApplication app(argc, argv);
    SingleInstance guard(QString::fromLatin1(kLockName));
    if (!guard.tryAcquire())
        return 1;
    if (beforeWindow)
        beforeWindow();
    {
        auto window = std::make_unique<MainWidget>();
        window->Start();
        // An end asked from outside during the start needs no loop: nothing is open yet that it
        // would store or wait for, and its exit of the loop may have come before the loop.
        if (!NestedWait::EndRequested()) {
            window->show();
            app.exec();
        }
        // However the loop ended (tray exit included), threads stop before pages go away.
        window->Shutdown();
    }
    TrayIcon::Destroy();
    guard.release(); // last: a restart must not open devices this process still holds
    return 0;
}
