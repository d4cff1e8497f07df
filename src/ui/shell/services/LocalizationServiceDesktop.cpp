#include "ui/shell/services/LocalizationServiceDesktop.h"

#include <cstdlib>

#include "components/localization/CultureInfo.h"
#include "components/localization/CultureNotFoundException.h"

namespace Velmora::Desktop::Services {

LocalizationServiceDesktop::LocalizationServiceDesktop(
    std::shared_ptr<Velmora::Shared::Services::IAppStorage> appStorage,
    EnvironmentReader environment)
    : LocalizationServiceBase(std::move(appStorage)), environment_(std::move(environment)) {}

std::optional<std::string> LocalizationServiceDesktop::ReadProcessEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

Runtime::Task<std::string> LocalizationServiceDesktop::GetDeviceLocaleAsync() {
    // The same precedence the C library uses for the message catalogue.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        auto value = environment_(name);
        if (value && !value->empty()) co_return CultureNameOfPosixLocale(*value);
    }
    co_return std::string();
}

std::string LocalizationServiceDesktop::CultureNameOfPosixLocale(std::string_view posixLocale) {
    // language[_territory][.codeset][@modifier]
    std::string_view name = posixLocale.substr(0, posixLocale.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") return {};
    std::string tag(name);
    for (char& c : tag) {
        if (c == '_') c = '-';
    }
    try {
        return Components::CultureInfo(tag).Name();
    } catch (const Components::CultureNotFoundException&) {
        return {};
    }
}

}  // namespace Velmora::Desktop::Services
