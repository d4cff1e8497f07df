#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Host::Linux {

// The client's XDG autostart entry ($XDG_CONFIG_HOME/autostart/<application id>.desktop): the
// desktop session starts the program it names when the user logs in. The command line is written
// with the Desktop Entry quoting, so the session runs exactly the program and arguments given;
// nothing is ever handed to a shell.
class AutostartEntry {
public:
    static std::filesystem::path DefaultPath(std::string_view applicationId);

    explicit AutostartEntry(std::filesystem::path file);

    const std::filesystem::path& Path() const { return file_; }

    // The entry exists as a key file with a desktop entry that is switched off neither with
    // Hidden=true nor with X-GNOME-Autostart-enabled=false. Never throws.
    bool IsEnabled() const;
    // Writes the entry through the atomic writer. Throws std::invalid_argument for a name or
    // argument with a control character, std::system_error when the file cannot be written.
    void Write(std::string_view name, const std::filesystem::path& program,
               const std::vector<std::string>& arguments) const;
    // Removes the entry; an absent entry is not an error. Throws std::system_error.
    void Remove() const;

    // The Exec value for `program` and `arguments`: each quoted when it needs to be, with the
    // value's own escapes applied on top.
    static std::string ExecValue(const std::filesystem::path& program,
                                 const std::vector<std::string>& arguments);

private:
    std::filesystem::path file_;
};

}  // namespace Velmora::Host::Linux
