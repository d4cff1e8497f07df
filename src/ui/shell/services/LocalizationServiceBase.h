#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/services/IAppStorage.h"
#include "ui/shell/services/ILocalizationService.h"

namespace Velmora::UI::Shared::Services {

// The logic of the localization service; a host supplies the device locale. Applying a culture
// sets the process-wide culture and UI culture of the component framework, never the C library's
// locale, so nothing depends on the locales installed on the machine.
//
// Construction applies nothing (UiShellServices applies the default culture); the host calls
// InitializeAsync once at start, before the app's page loads, so the first page shows the stored
// choice or the desktop's language. A signed-in member's server preference follows later.
class LocalizationServiceBase : public ILocalizationService {
public:
    // Server preference meaning "no preference".
    static constexpr std::string_view NoPreference = "auto";

    explicit LocalizationServiceBase(
        std::shared_ptr<Velmora::Shared::Services::IAppStorage> appStorage);

    std::string CurrentCulture() const override;
    bool IsRightToLeft() const override;
    const std::vector<Models::SupportedCulture>& SupportedCultures() const override;
    Runtime::Event<>& OnCultureChanged() override { return cultureChanged_; }

    Runtime::Task<> InitializeAsync() override;
    Runtime::Task<> SetCultureAsync(std::string code) override;
    Runtime::Task<bool> ApplyServerPreferenceAsync(std::optional<std::string> code) override;

    // Makes the culture `code` the process-wide culture and UI culture.
    virtual void ApplyCulture(const std::string& code);
    // The same without a service, for the start of the process.
    static void ApplyToProcess(const std::string& code);
    // The platform's locale name ("de-DE"); empty when it names no culture. Never fails for a
    // missing locale.
    virtual Runtime::Task<std::string> GetDeviceLocaleAsync() = 0;

protected:
    void SetCurrentCulture(std::string code);

private:
    std::string ChooseFromDeviceLocale(std::string_view deviceLocale) const;

    std::shared_ptr<Velmora::Shared::Services::IAppStorage> appStorage_;
    mutable std::mutex mutex_;
    std::string currentCulture_;
    Runtime::Event<> cultureChanged_;
};

}  // namespace Velmora::UI::Shared::Services
