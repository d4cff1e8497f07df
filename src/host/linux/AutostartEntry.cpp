#include "host/linux/AutostartEntry.h"

#include <glib.h>

#include <stdexcept>
#include <system_error>

#include "runtime/io/AtomicFileWriter.h"
#include "runtime/io/XdgFolders.h"

namespace Velmora::Host::Linux {

namespace {

constexpr std::string_view kDesktopEntryGroup = "[Desktop Entry]";
constexpr const char* kDesktopEntryGroupName = "Desktop Entry";
constexpr const char* kHiddenKey = "Hidden";
// GNOME's session (and others that follow it) starts nothing whose entry sets this to false.
constexpr const char* kGnomeEnabledKey = "X-GNOME-Autostart-enabled";
// Characters an Exec argument may hold without quotes.
constexpr std::string_view kPlainCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-./=+:,@";

void RejectControlCharacters(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            throw std::invalid_argument("a desktop entry value cannot hold control characters");
        }
    }
}

// One argument of the Exec command line: quoted when it holds anything but plain characters,
// with `"`, '`', '$' and '\' escaped inside the quotes; '%' doubled as field codes require.
std::string QuoteArgument(std::string_view argument) {
    RejectControlCharacters(argument);
    const bool plain =
        !argument.empty() && argument.find_first_not_of(kPlainCharacters) == std::string_view::npos;
    std::string quoted = plain ? "" : "\"";
    for (const char c : argument) {
        if (!plain && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted += '\\';
        quoted += c;
        if (c == '%') quoted += '%';
    }
    if (!plain) quoted += '"';
    return quoted;
}

// The escapes of a desktop entry string value: a backslash is written twice.
std::string EscapeValue(std::string_view value) {
    std::string escaped;
    for (const char c : value) {
        escaped += c;
        if (c == '\\') escaped += '\\';
    }
    return escaped;
}

}  // namespace

std::filesystem::path AutostartEntry::DefaultPath(std::string_view applicationId) {
    return Runtime::XdgFolders::ConfigHome() / "autostart" /
           (std::string(applicationId) + ".desktop");
}

AutostartEntry::AutostartEntry(std::filesystem::path file) : file_(std::move(file)) {}

bool AutostartEntry::IsEnabled() const {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file_, error)) return false;
    // GLib's key file reader is the one the session's autostart uses: spaces around '=', comments
    // and localized keys ("Hidden[de]") are read as the session reads them.
    GKeyFile* entry = g_key_file_new();
    bool enabled = false;
    if (g_key_file_load_from_file(entry, file_.c_str(), G_KEY_FILE_NONE, nullptr) &&
        g_key_file_has_group(entry, kDesktopEntryGroupName)) {
        const auto flag = [entry](const char* key, bool absent) {
            GError* failure = nullptr;
            const gboolean value =
                g_key_file_get_boolean(entry, kDesktopEntryGroupName, key, &failure);
            if (failure != nullptr) {
                g_error_free(failure);
                return absent;
            }
            return value != FALSE;
        };
        enabled = !flag(kHiddenKey, false) && flag(kGnomeEnabledKey, true);
    }
    g_key_file_free(entry);
    return enabled;
}

std::string AutostartEntry::ExecValue(const std::filesystem::path& program,
                                      const std::vector<std::string>& arguments) {
    std::string command = QuoteArgument(program.string());
    for (const auto& argument : arguments) command += " " + QuoteArgument(argument);
    return EscapeValue(command);
}

void AutostartEntry::Write(std::string_view name, const std::filesystem::path& program,
                           const std::vector<std::string>& arguments) const {
    RejectControlCharacters(name);
    std::string contents;
    contents += kDesktopEntryGroup;
    contents += "\nType=Application\nName=" + EscapeValue(name) +
                "\nExec=" + ExecValue(program, arguments) +
                "\nTerminal=false\nNoDisplay=true\nX-GNOME-Autostart-enabled=true\n";
    Runtime::AtomicFileWriter::Write(file_, contents);
}

void AutostartEntry::Remove() const {
    std::error_code error;
    std::filesystem::remove(file_, error);
    if (error) throw std::system_error(error, "removing " + file_.string());
}

}  // namespace Velmora::Host::Linux
