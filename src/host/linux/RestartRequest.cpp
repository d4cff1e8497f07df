/*
 * Replaces the running process with the requested program, its path as sole argument; execv
 * returns only on failure, so the message needs no condition.
 */
#include "host/linux/RestartRequest.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace Velmora::Host::Linux {

void RestartRequest::ExecIfRequested(std::ostream& console) const {
    if (!requested_) return;
    std::string program = program_.string();
    char* arguments[] = {program.data(), nullptr};
    ::execv(program.c_str(), arguments);
    console << "Starting the updated client failed: " << std::strerror(errno) << std::endl;
}

}  // namespace Velmora::Host::Linux
