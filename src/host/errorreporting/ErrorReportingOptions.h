#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace Velmora::Host::ErrorReporting {

// How the error-reporting client is set up (once, at start).
struct ErrorReportingOptions {
    // The https address events are posted to besides the local log; empty posts nothing.
    std::string Endpoint;
    std::string Release;
    std::string Environment;
    bool Debug = false;
    // Attach the signed-in member to events. Only an opaque user id is ever attached: never an
    // e-mail address or a name.
    bool SendDefaultPii = true;
    // Each event carries the id of this run of the client.
    bool AutoSessionTracking = true;
    // Events of failures carry what is known of where they happened (the exception's type).
    bool AttachStacktrace = true;
    double TracesSampleRate = 0.1;
    double SampleRate = 1.0;

    // The local event log: one JSON object per line, 0600, at most MaxLogBytes before it is
    // rotated into one older file.
    std::filesystem::path LogFile;
    std::size_t MaxLogBytes = 1024 * 1024;
};

}  // namespace Velmora::Host::ErrorReporting
