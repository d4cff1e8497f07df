#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/shell/services/LocalizationServiceBase.h"

namespace Velmora::Desktop::Services {

// The desktop's localization service: the device locale is the POSIX message locale of the
// environment (LC_ALL, then LC_MESSAGES, then LANG), "de_DE.UTF-8" read as "de-DE".
class LocalizationServiceDesktop : public UI::Shared::Services::LocalizationServiceBase {
public:
    using EnvironmentReader = std::function<std::optional<std::string>(const char* name)>;

    explicit LocalizationServiceDesktop(
        std::shared_ptr<Velmora::Shared::Services::IAppStorage> appStorage,
        EnvironmentReader environment = ReadProcessEnvironment);

    Runtime::Task<std::string> GetDeviceLocaleAsync() override;

    // The culture name of a POSIX locale name; empty for "C", "POSIX", an empty name or one
    // that names no known language.
    static std::string CultureNameOfPosixLocale(std::string_view posixLocale);

private:
    static std::optional<std::string> ReadProcessEnvironment(const char* name);

    EnvironmentReader environment_;
};

}  // namespace Velmora::Desktop::Services
