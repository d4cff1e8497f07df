#include "host/linux/AutostartEntry.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

#include "runtime/io/AtomicFileWriter.h"
#include "runtime/io/XdgFolders.h"

namespace Velmora::Host::Linux {

namespace {

constexpr std::string_view kDesktopEntryGroup = "[Desktop Entry]";
constexpr std::string_view kHiddenTrue = "Hidden=true";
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
    std::ifstream in(file_);
    if (!in) return false;
    bool inMainGroup = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.front() == '[') {
            inMainGroup = line == kDesktopEntryGroup;
        } else if (inMainGroup && line == kHiddenTrue) {
            return false;
        }
    }
    return true;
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
