/*
 * Adapts log entries to spdlog sinks without going through an spdlog logger. Console and File
 * build a sink and hand it to the constructor, which sets its level and pattern; Write then
 * converts each entry to an spdlog message and passes it on directly. The _mt sinks used here lock
 * internally, so entries from several threads do not interleave.
 */
#include "runtime/logging/SpdlogSink.h"

#include <fcntl.h>
#include <spdlog/details/log_msg.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/ansicolor_sink.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace Velmora::Runtime {

namespace {

constexpr const char* kPattern = "[%Y-%m-%d %H:%M:%S.%e] [%^%l%$] %n: %v";

spdlog::level::level_enum ToSpdlogLevel(LogLevel level) {
    switch (level) {
        case LogLevel::Trace:
            return spdlog::level::trace;
        case LogLevel::Debug:
            return spdlog::level::debug;
        case LogLevel::Information:
            return spdlog::level::info;
        case LogLevel::Warning:
            return spdlog::level::warn;
        case LogLevel::Error:
            return spdlog::level::err;
        case LogLevel::Critical:
            return spdlog::level::critical;
        case LogLevel::None:
            break;
    }
    return spdlog::level::off;
}

void CreatePrivateFile(const std::filesystem::path& path) {
    std::filesystem::path folder = path.parent_path();
    if (!folder.empty() && !std::filesystem::exists(folder)) {
        std::filesystem::create_directories(folder);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    }
    // The mode applies only when this call creates the file; an existing one keeps its permissions
    // and, through O_APPEND without O_TRUNC, its content.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw std::system_error(errno, std::generic_category(),
                                "Cannot open log file " + path.string());
    }
    ::close(fd);
}

}  // namespace

SpdlogSink::SpdlogSink(std::shared_ptr<spdlog::sinks::sink> sink) : sink_(std::move(sink)) {
    sink_->set_level(spdlog::level::trace);
    sink_->set_pattern(kPattern);
}

std::shared_ptr<SpdlogSink> SpdlogSink::Console() {
    return std::make_shared<SpdlogSink>(
        std::make_shared<spdlog::sinks::ansicolor_stderr_sink_mt>());
}

std::shared_ptr<SpdlogSink> SpdlogSink::File(const std::filesystem::path& path) {
    // Must run before spdlog opens the file, since spdlog would create a missing one with the
    // default permissions. The false below means append rather than truncate.
    CreatePrivateFile(path);
    return std::make_shared<SpdlogSink>(
        std::make_shared<spdlog::sinks::basic_file_sink_mt>(path.string(), false));
}

void SpdlogSink::Write(const LogEntry& entry) {
    // Works on a copy because the same const entry goes to the other sinks too.
    std::string text = entry.Message;
    if (entry.Exception) {
        text += '\n';
        text += ExceptionMessage(entry.Exception);
    }
    // The message holds views of the category and of text, so both must outlive the log call.
    spdlog::details::log_msg message(entry.Timestamp, spdlog::source_loc{}, entry.Category,
                                     ToSpdlogLevel(entry.Level), text);
    sink_->log(message);
}

void SpdlogSink::Flush() {
    sink_->flush();
}

}  // namespace Velmora::Runtime
