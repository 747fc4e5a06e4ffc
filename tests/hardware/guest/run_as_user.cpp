/*
 * Splits a check between two processes joined by two pipes. The child drops root and runs the
 * body, whose probe sends a two-byte address and blocks for a one-byte value. The parent serves
 * those requests until the pipe closes, then reaps the child and judges its exit.
 */
#include "run_as_user.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

bool DropRoot(const GuestUser& user) {
    // Groups and gid go first: once the uid is dropped, the process may no longer change them.
    return setgroups(user.Groups.size(), user.Groups.data()) == 0 &&
           setresgid(user.Gid, user.Gid, user.Gid) == 0 &&
           setresuid(user.Uid, user.Uid, user.Uid) == 0 && geteuid() == user.Uid;
}

void Serve(int requestFd, int replyFd) {
    const PortProbe probe = PortProbe::Local();
    uint16_t address = 0;
    while (read(requestFd, &address, sizeof address) == sizeof address) {
        const uint8_t value = probe.In(address);
        if (write(replyFd, &value, 1) != 1)
            break;
    }
}

}  // namespace

void RunAsUser(const GuestUser& user, const std::function<void(const PortProbe&)>& body,
               Verdict& verdict) {
    int request[2];
    int reply[2];
    if (pipe(request) != 0 || pipe(reply) != 0) {
        verdict.Check(false, "pipes for the user process", "pipe failed");
        return;
    }
    // Text still buffered at the fork would be printed by both processes.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        close(request[0]);
        close(reply[1]);
        if (!verdict.Check(DropRoot(user), "runs as uid " + std::to_string(user.Uid),
                           "could not drop root"))
            _exit(1);
        body(PortProbe::Remote(request[1], reply[0]));
        std::fflush(stdout);
        _exit(0);
    }
    // While the parent held this write end, Serve would never see end of file.
    close(request[1]);
    close(reply[0]);
    if (child > 0)
        Serve(request[0], reply[1]);
    close(request[0]);
    close(reply[1]);
    int status = 0;
    const bool ended = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                       WEXITSTATUS(status) == 0;
    // The status is the raw wait value: exit code 1 shows as 256.
    verdict.Check(ended, "user process ended normally",
                  child < 0 ? "fork failed" : "status " + std::to_string(status));
}
