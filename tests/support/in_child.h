// tests/support/in_child.h -- a step that could hang, run where a hang is a
// failure and not a stopped test run.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

// Runs body() in a child process that an alarm kills after seconds, and
// returns the child's exit status: what body returned, or -1 when the child
// did not end by itself (the alarm, or a crash). -2 when no child could be
// made.
template <typename Body> int exit_status_in_child(unsigned seconds, Body body)
{
    pid_t pid = fork();
    if (pid < 0)
        return -2;
    if (pid == 0) {
        alarm(seconds);
        _exit(body());
    }
    int st = 0;
    if (waitpid(pid, &st, 0) != pid)
        return -2;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}
