#pragma once

#include <sys/types.h>

#include <functional>
#include <vector>

#include "port_probe.h"
#include "verdict.h"

struct GuestUser {
    uid_t Uid;
    gid_t Gid;
    std::vector<gid_t> Groups;
};

// Runs body in a child process that has dropped root for user; this process keeps root and
// answers the child's port reads until the child ends. A child that fails to drop root or
// dies is a failed check.
void RunAsUser(const GuestUser& user, const std::function<void(const PortProbe&)>& body,
               Verdict& verdict);
