#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/shell/services/LocalizationServiceBase.h"

namespace Velmora::Desktop::Services {

// The desktop's localization service. The device locale is the desktop's language as gettext
// programs see it: the first entry of LANGUAGE's colon-separated list that names one of our
// cultures, else the message locale (LC_ALL, then LC_MESSAGES, then LANG). Portuguese and
// Chinese go by territory (pt_BR is pt-BR, pt_PT and bare pt are pt-PT; zh_TW, zh_HK and zh_MO
// are zh-TW, zh_CN, zh_SG and bare zh are zh-CN); any other name by its language part.
class LocalizationServiceDesktop : public UI::Shared::Services::LocalizationServiceBase {
public:
    using EnvironmentReader = std::function<std::optional<std::string>(const char* name)>;

    explicit LocalizationServiceDesktop(
        std::shared_ptr<Velmora::Shared::Services::IAppStorage> appStorage,
        EnvironmentReader environment = ReadProcessEnvironment);

    // The code of one of our cultures, or empty when the desktop's language is none of them.
    Runtime::Task<std::string> GetDeviceLocaleAsync() override;

    // The code of our culture for a POSIX locale name ("es_MX.UTF-8" is "es"); empty for none.
    static std::string SupportedCultureOfPosixLocale(std::string_view posixLocale);

    // The culture name of a POSIX locale name; empty for "C", "POSIX", an empty name or one
    // that names no known language.
    static std::string CultureNameOfPosixLocale(std::string_view posixLocale);

private:
    static std::optional<std::string> ReadProcessEnvironment(const char* name);

    EnvironmentReader environment_;
};

}  // namespace Velmora::Desktop::Services
