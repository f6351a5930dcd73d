#pragma once
#include "app/CheckedSave.h"

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

// Runs `save` in a child that is killed, as by the user, right before its save would replace the
// file; true when it was.
inline bool KilledBeforeRename(const std::function<void()> &save)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(20); // a child stuck on a lock another thread held at the fork ends too
        CheckedSave::SetBeforeRenameForTest([](const QString &) { ::raise(SIGKILL); });
        save();
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}
