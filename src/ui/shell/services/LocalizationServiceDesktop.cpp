/*
 * Turns the environment's POSIX locale settings into a culture code for the base class to match.
 * The environment is read through a replaceable function, and each name found is cut into language
 * and territory before being mapped. An empty result means no usable language, which the base
 * class answers with its default culture.
 */
#include "ui/shell/services/LocalizationServiceDesktop.h"

#include <cctype>
#include <cstdlib>

#include "components/localization/CultureInfo.h"
#include "components/localization/CultureNotFoundException.h"
#include "ui/shell/localization/SupportedCultures.h"

namespace Velmora::Desktop::Services {

LocalizationServiceDesktop::LocalizationServiceDesktop(
    std::shared_ptr<Velmora::Shared::Services::IAppStorage> appStorage,
    EnvironmentReader environment)
    : LocalizationServiceBase(std::move(appStorage)), environment_(std::move(environment)) {}

std::optional<std::string> LocalizationServiceDesktop::ReadProcessEnvironment(const char* name) {
    // An unset variable gives nullopt and an empty one an empty string; GetDeviceLocaleAsync
    // passes over both alike.
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

Runtime::Task<std::string> LocalizationServiceDesktop::GetDeviceLocaleAsync() {
    // The list of languages the member prefers, in order; an entry without a culture of ours is
    // passed over, as gettext passes over a language without a catalogue.
    if (auto languages = environment_("LANGUAGE"); languages && !languages->empty()) {
        std::string_view rest = *languages;
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            // Without a colon the position is npos, so substr takes the whole remainder and the
            // loop ends after this entry. "es_MX:de" is read as "es_MX", then "de".
            auto code = SupportedCultureOfPosixLocale(rest.substr(0, colon));
            if (!code.empty()) co_return code;
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    // The same precedence the C library uses for the message catalogue.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        auto value = environment_(name);
        // The first non-empty variable decides, even if its language is unsupported: a later LANG
        // is not consulted once LC_ALL has a value.
        if (value && !value->empty()) co_return SupportedCultureOfPosixLocale(*value);
    }
    co_return std::string();
}

std::string LocalizationServiceDesktop::SupportedCultureOfPosixLocale(
    std::string_view posixLocale) {
    // language[_territory][.codeset][@modifier]
    const std::string_view name = posixLocale.substr(0, posixLocale.find_first_of(".@"));
    const auto separator = name.find_first_of("_-");
    std::string language(name.substr(0, separator));
    std::string territory(separator == std::string_view::npos ? std::string_view()
                                                              : name.substr(separator + 1));
    // The cast matters because tolower is undefined for negative char values other than EOF.
    for (char& c : language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : territory) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Answered without a table lookup, as territory decides: "pt_AO" gives "pt-PT".
    if (language == "pt") return territory == "BR" ? "pt-BR" : "pt-PT";
    if (language == "zh") {
        return territory == "TW" || territory == "HK" || territory == "MO" ? "zh-TW" : "zh-CN";
    }
    const auto* culture = UI::Shared::Localization::SupportedCultures::FindExact(language);
    return culture != nullptr ? culture->Code : std::string();
}

std::string LocalizationServiceDesktop::CultureNameOfPosixLocale(std::string_view posixLocale) {
    // language[_territory][.codeset][@modifier]
    std::string_view name = posixLocale.substr(0, posixLocale.find_first_of(".@"));
    // Checked after the codeset is cut off, so "C.UTF-8" is caught too.
    if (name.empty() || name == "C" || name == "POSIX") return {};
    std::string tag(name);
    for (char& c : tag) {
        if (c == '_') c = '-';
    }
    // The framework's constructor decides whether the tag is known; "de_DE.UTF-8" reaches it as
    // "de-DE", and its exception becomes an empty name.
    try {
        return Components::CultureInfo(tag).Name();
    } catch (const Components::CultureNotFoundException&) {
        return {};
    }
}

}  // namespace Velmora::Desktop::Services
