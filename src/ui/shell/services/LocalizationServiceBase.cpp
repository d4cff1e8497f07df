/*
 * Holds the current culture code under a mutex and changes it along three paths. Startup picks a
 * stored or device-derived code and applies it without writing storage or raising the change
 * event. An explicit choice is checked, remembered, stored, applied and then announced. A server
 * preference is filtered first and, if it names a different supported culture, goes through that
 * same explicit path.
 */
#include "ui/shell/services/LocalizationServiceBase.h"

#include "components/localization/CultureInfo.h"
#include "runtime/text/TextCompare.h"
#include "ui/shell/localization/SupportedCultures.h"
#include "ui/shell/services/UiStorageKeys.h"
#include "ui/shell/services/UnsupportedCultureException.h"

namespace Velmora::UI::Shared::Services {

using Localization::SupportedCultures;
using Runtime::StringComparison;
using Runtime::TextCompare;

LocalizationServiceBase::LocalizationServiceBase(
    std::shared_ptr<Velmora::Shared::Services::IAppStorage> appStorage)
    : appStorage_(std::move(appStorage)), currentCulture_(SupportedCultures::Default().Code) {}

std::string LocalizationServiceBase::CurrentCulture() const {
    std::lock_guard lock(mutex_);
    return currentCulture_;
}

void LocalizationServiceBase::SetCurrentCulture(std::string code) {
    std::lock_guard lock(mutex_);
    currentCulture_ = std::move(code);
}

bool LocalizationServiceBase::IsRightToLeft() const {
    // Works on a copy of the code, so the lookup runs outside the lock. A code absent from the
    // table counts as left-to-right.
    const auto* culture = SupportedCultures::FindExact(CurrentCulture());
    return culture != nullptr && culture->IsRtl;
}

const std::vector<Models::SupportedCulture>& LocalizationServiceBase::SupportedCultures() const {
    return SupportedCultures::All();
}

Runtime::Task<> LocalizationServiceBase::InitializeAsync() {
    std::string stored = co_await appStorage_->GetItemAsync(std::string(UiStorageKeys::Culture));
    std::string chosen;
    // A stored code that is no longer supported is treated like a missing one and gives way to the
    // device locale.
    if (!stored.empty() && SupportedCultures::FindExact(stored) != nullptr) {
        chosen = stored;
    } else {
        chosen = ChooseFromDeviceLocale(co_await GetDeviceLocaleAsync());
    }
    SetCurrentCulture(chosen);
    ApplyCulture(chosen);
}

std::string LocalizationServiceBase::ChooseFromDeviceLocale(std::string_view deviceLocale) const {
    for (const auto& culture : SupportedCultures::All()) {
        // The locale must begin with the culture's code, not the reverse: "es-MX" matches "es",
        // but a bare "pt" does not match "pt-BR". The first match in table order wins; an empty
        // locale ends at the default.
        if (TextCompare::StartsWith(deviceLocale, culture.Code,
                                    StringComparison::OrdinalIgnoreCase)) {
            return culture.Code;
        }
    }
    return SupportedCultures::Default().Code;
}

Runtime::Task<> LocalizationServiceBase::SetCultureAsync(std::string code) {
    if (SupportedCultures::FindExact(code) == nullptr) {
        throw UnsupportedCultureException("code", code);
    }
    SetCurrentCulture(code);
    co_await appStorage_->SetItemAsync(std::string(UiStorageKeys::Culture), code);
    ApplyCulture(code);
    // Raised last, so handlers run after the code has been stored and applied.
    cultureChanged_.Raise();
}

Runtime::Task<bool> LocalizationServiceBase::ApplyServerPreferenceAsync(
    std::optional<std::string> code) {
    if (!code || code->empty()) co_return false;
    if (TextCompare::Equals(*code, NoPreference, StringComparison::OrdinalIgnoreCase)) {
        co_return false;
    }
    if (TextCompare::Equals(*code, CurrentCulture(), StringComparison::OrdinalIgnoreCase)) {
        co_return false;
    }
    // SetCultureAsync accepts exact codes, so the server's spelling is replaced by the table's:
    // "PT-br" becomes "pt-BR".
    const auto* culture = SupportedCultures::FindIgnoringCase(*code);
    if (culture == nullptr) co_return false;
    co_await SetCultureAsync(culture->Code);
    co_return true;
}

void LocalizationServiceBase::ApplyCulture(const std::string& code) {
    ApplyToProcess(code);
}

void LocalizationServiceBase::ApplyToProcess(const std::string& code) {
    Components::CultureInfo culture(code);
    Components::CultureInfo::SetCurrentCulture(culture);
    Components::CultureInfo::SetCurrentUICulture(culture);
}

}  // namespace Velmora::UI::Shared::Services
