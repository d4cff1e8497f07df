#pragma once

#include <atomic>
#include <filesystem>
#include <ostream>

namespace Velmora::Host::Linux {

// Starts the client again once it has quit, after an update was installed: the ending process
// replaces itself with the installed program, so the member is back in the new version without
// a second launch racing the first one for the single-instance name.
class RestartRequest {
public:
    explicit RestartRequest(std::filesystem::path program) : program_(std::move(program)) {}

    // Asks for the restart (any thread); the application's quit is asked for separately.
    void Request() { requested_ = true; }
    bool IsRequested() const { return requested_; }

    // When a restart was asked for, replaces the process with the program (no arguments: the
    // window is shown). Returns only when there was no request or the program could not be
    // started, which it then writes on `console`.
    void ExecIfRequested(std::ostream& console) const;

private:
    std::filesystem::path program_;
    std::atomic<bool> requested_ = false;
};

}  // namespace Velmora::Host::Linux
