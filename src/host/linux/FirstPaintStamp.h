#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Velmora::Host::Linux {

// Start-up stamps for measuring the client (docs/performance.md). Off unless the environment
// names a file in VELMORA_FIRST_PAINT_STAMP; then the client appends one line per event to it,
// "<event> <milliseconds since the kernel started the process>", each event at most once per
// process. The page reports its events from a script world of its own, which the page's own
// scripts cannot reach; the page names an event, never a file or a time.
class FirstPaintStamp {
public:
    static constexpr std::string_view EnvironmentVariable = "VELMORA_FIRST_PAINT_STAMP";

    enum class Event {
        Main,        // main() entered: the shared libraries are loaded
        FirstPaint,  // the document parsed, then a requestAnimationFrame and a task
        LoginForm,   // the login form in the document, then a requestAnimationFrame and a task
        StartInput,  // the start page's input box, likewise
    };
    static constexpr std::size_t EventCount = 4;

    // The selectors of the elements whose paint the page reports.
    struct Screens {
        std::string LoginForm;
        std::string StartInput;
    };

    // The process's stamp when the switch is on, else nullptr.
    static std::shared_ptr<FirstPaintStamp> FromEnvironment(Screens screens);

    FirstPaintStamp(std::filesystem::path file, Screens screens);

    // Appends the event's line the first time it is marked; later marks do nothing. A file that
    // cannot be written is reported once on standard error.
    void Mark(Event event);
    // Marks the event a message of the page names; anything else is ignored.
    void MarkFromPage(std::string_view message);

    // The script the page runs in the stamp's world, from the document's start.
    std::string PageScript() const;

    const std::filesystem::path& File() const { return file_; }

    static std::string_view NameOf(Event event);
    // What the page may report (not Main).
    static std::optional<Event> PageEventNamed(std::string_view name);
    // Milliseconds since the kernel started this process (its start time in /proc/self/stat,
    // in clock ticks since boot), on the same clock.
    static double MillisecondsSinceProcessStart();

    // The script world and the message handler the page reports through.
    static constexpr std::string_view WorldName = "velmora-first-paint-stamp";
    static constexpr std::string_view MessageHandler = "firstPaintStamp";

private:
    std::filesystem::path file_;
    Screens screens_;
    std::array<bool, EventCount> marked_{};
    bool failed_ = false;
};

}  // namespace Velmora::Host::Linux
