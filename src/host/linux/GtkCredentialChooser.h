#pragma once

#include "host/linux/ICredentialChooser.h"

namespace Velmora::Host::Linux {

class LinuxApplication;

// A modal GTK dialog over the main window listing the saved user names (never the passwords).
class GtkCredentialChooser : public ICredentialChooser {
public:
    explicit GtkCredentialChooser(LinuxApplication& application);

    Runtime::Task<std::optional<std::size_t>> ChooseAsync(
        std::vector<std::string> usernames) override;

private:
    LinuxApplication& application_;
};

}  // namespace Velmora::Host::Linux
