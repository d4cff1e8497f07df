#include "host/linux/FirstPaintStamp.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <boost/json.hpp>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace Velmora::Host::Linux {

namespace {

constexpr std::array<std::string_view, FirstPaintStamp::EventCount> kEventNames = {
    "main", "first-paint", "login-form", "start-input"};

double BootClockMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The kernel's start time of this process in milliseconds on the boot clock; field 22 of
// /proc/self/stat, counted in clock ticks (10 ms here) and rounded down by the kernel.
double ProcessStartMilliseconds() {
    std::ifstream in("/proc/self/stat");
    std::string line;
    std::getline(in, line);
    // The command name (field 2) may hold spaces and parentheses: count from its last ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return BootClockMilliseconds();
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    unsigned long long startTicks = 0;
    // After the name come the state (field 3) ... the start time (field 22): the 20th token.
    for (int index = 3; index <= 22 && fields >> field; ++index) {
        if (index == 22) startTicks = std::strtoull(field.c_str(), nullptr, 10);
    }
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    if (startTicks == 0 || ticksPerSecond <= 0) return BootClockMilliseconds();
    return static_cast<double>(startTicks) * 1e3 / static_cast<double>(ticksPerSecond);
}

}  // namespace

std::shared_ptr<FirstPaintStamp> FirstPaintStamp::FromEnvironment(Screens screens) {
    const std::string variable(EnvironmentVariable);
    const char* file = std::getenv(variable.c_str());
    if (file == nullptr || *file == '\0') return nullptr;
    return std::make_shared<FirstPaintStamp>(file, std::move(screens));
}

FirstPaintStamp::FirstPaintStamp(std::filesystem::path file, Screens screens)
    : file_(std::move(file)), screens_(std::move(screens)) {}

std::string_view FirstPaintStamp::NameOf(Event event) {
    return kEventNames[static_cast<std::size_t>(event)];
}

std::optional<FirstPaintStamp::Event> FirstPaintStamp::PageEventNamed(std::string_view name) {
    for (const auto event : {Event::FirstPaint, Event::LoginForm, Event::StartInput}) {
        if (NameOf(event) == name) return event;
    }
    return std::nullopt;
}

double FirstPaintStamp::MillisecondsSinceProcessStart() {
    static const double start = ProcessStartMilliseconds();
    return BootClockMilliseconds() - start;
}

void FirstPaintStamp::Mark(Event event) {
    const double elapsed = MillisecondsSinceProcessStart();
    auto& marked = marked_[static_cast<std::size_t>(event)];
    if (marked) return;
    marked = true;
    // One write of the whole line, in the invariant number format whatever the locale.
    char number[32];
    const auto end =
        std::to_chars(number, number + sizeof number, elapsed, std::chars_format::fixed, 1).ptr;
    std::string line(NameOf(event));
    line.append(" ").append(number, end).append("\n");
    const int fd = open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const bool written =
        fd >= 0 && write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    if (fd >= 0) close(fd);
    if (!written && !failed_) {
        failed_ = true;
        std::cerr << "velmora: cannot write the first-paint stamp to " << file_ << std::endl;
    }
}

void FirstPaintStamp::MarkFromPage(std::string_view message) {
    if (const auto event = PageEventNamed(message)) Mark(*event);
}

std::string FirstPaintStamp::PageScript() const {
    // Texts go into the script as JSON strings, which are JavaScript string literals.
    const auto text = [](std::string_view value) {
        return boost::json::serialize(boost::json::string(value));
    };
    // The bare window's measure: a requestAnimationFrame, then a task. The document counts as
    // parsed when it leaves the "loading" state (the bare window's script runs at the end of its
    // body). Screens are watched until the start page's input box has shown.
    std::ostringstream script;
    script << "(() => {\n"
           << "const handler = window.webkit.messageHandlers[" << text(MessageHandler) << "];\n"
           << "const afterPaint = (event) => requestAnimationFrame(() => setTimeout(() => "
              "handler.postMessage(event), 0));\n"
           << "const parsed = () => {\n"
           << "  if (document.readyState === 'loading') return false;\n"
           << "  document.removeEventListener('readystatechange', parsed);\n"
           << "  afterPaint(" << text(NameOf(Event::FirstPaint)) << ");\n"
           << "  return true;\n"
           << "};\n"
           << "if (!parsed()) document.addEventListener('readystatechange', parsed);\n"
           << "const screens = [[" << text(screens_.LoginForm) << ", "
           << text(NameOf(Event::LoginForm)) << "], [" << text(screens_.StartInput) << ", "
           << text(NameOf(Event::StartInput)) << "]];\n"
           << "const seen = new Set();\n"
           << "const look = () => {\n"
           << "  for (const [selector, event] of screens) {\n"
           << "    if (seen.has(event) || document.querySelector(selector) === null) continue;\n"
           << "    seen.add(event);\n"
           << "    afterPaint(event);\n"
           << "  }\n"
           << "  if (seen.has(" << text(NameOf(Event::StartInput)) << ")) observer.disconnect();\n"
           << "};\n"
           << "const observer = new MutationObserver(look);\n"
           << "observer.observe(document, { childList: true, subtree: true });\n"
           << "look();\n"
           << "})();\n";
    return script.str();
}

}  // namespace Velmora::Host::Linux
