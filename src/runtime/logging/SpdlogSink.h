#pragma once

#include <filesystem>
#include <memory>

#include "runtime/logging/ILogSink.h"

namespace spdlog::sinks {
class sink;
}

namespace Velmora::Runtime {

// Writes entries as text lines through an spdlog sink:
//     [2024-05-01 12:00:00.123] [warning] Velmora::UI::Chat::Chat: Upload failed
// followed by the exception's message on a line of its own when the entry carries one.
class SpdlogSink : public ILogSink {
public:
    explicit SpdlogSink(std::shared_ptr<spdlog::sinks::sink> sink);

    // Standard error, coloured when it is a terminal.
    static std::shared_ptr<SpdlogSink> Console();
    // Appends to `path`; a missing folder is created (mode 0700) and a new file is only
    // readable by its owner (0600).
    static std::shared_ptr<SpdlogSink> File(const std::filesystem::path& path);

    void Write(const LogEntry& entry) override;
    void Flush() override;

private:
    std::shared_ptr<spdlog::sinks::sink> sink_;
};

}  // namespace Velmora::Runtime
