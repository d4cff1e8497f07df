#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "components/ComponentBase.h"
#include "components/Inject.h"
#include "components/localization/IStringLocalizer.h"
#include "runtime/logging/ILogger.h"
#include "runtime/tasks/CancellationTokenSource.h"
#include "runtime/tasks/EventSubscription.h"
#include "runtime/tasks/PeriodicTimer.h"
#include "shared/services/IUpdateService.h"
#include "ui/shell/localization/SharedResource.h"
#include "ui/shell/services/ILocalizationService.h"

namespace Velmora::UI::Shared::Components {

// The update banner of the signed-in pages: checks for a newer version at start and every four
// hours, shows it (a mandatory update cannot be put off; an optional one can be dismissed for
// its version or postponed for a day) and runs the in-app download with progress and cancel.
class UpdateNotification : public Velmora::Components::ComponentBase {
public:
    static constexpr std::chrono::hours CheckInterval{4};
    static constexpr std::chrono::hours RemindLaterDelay{24};

    bool Enabled = false;         // parameter: automatic checks run
    bool ForceShow = false;       // parameter: show the built-in sample update, no checks
    bool ForceMandatory = false;  // parameter: the sample update is mandatory

protected:
    void OnInitialized() override;
    Runtime::Task<> OnInitializedAsync() override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override;
    void Dispose() override;

private:
    using DownloadProgress = Velmora::Shared::Services::DownloadProgress;

    Runtime::Task<> CheckForUpdates();
    Runtime::Task<> ApplyCheckResult(Velmora::Shared::Services::UpdateCheckResult result);
    Runtime::Task<> DownloadUpdate();
    void OnDownloadProgressChanged(const DownloadProgress& progress);
    void CancelDownload();
    Runtime::Task<> DismissNotification();
    void RemindLater();
    void StartTimer(std::chrono::milliseconds firstTick);

    void BuildMandatory(Velmora::Components::RenderTreeBuilder& b);
    void BuildOptional(Velmora::Components::RenderTreeBuilder& b);
    void BuildVersions(Velmora::Components::RenderTreeBuilder& b, std::string_view newKey,
                       std::string_view installedKey);
    void BuildNotes(Velmora::Components::RenderTreeBuilder& b);
    void BuildError(Velmora::Components::RenderTreeBuilder& b);
    void BuildProgress(Velmora::Components::RenderTreeBuilder& b, bool mandatory);
    void BuildMainButton(Velmora::Components::RenderTreeBuilder& b, bool mandatory);
    bool IsInProgress() const;

    Velmora::Components::Inject<Services::ILocalizationService> Localization{this};
    Velmora::Components::Inject<Velmora::Components::IStringLocalizer<Localization::SharedResource>>
        Loc{this};
    Velmora::Components::Inject<Runtime::ILogger<UpdateNotification>> Logger{this};
    Velmora::Components::Inject<Velmora::Shared::Services::IUpdateService> Updates{this};

    std::optional<Velmora::Shared::Services::UpdateCheckResult> updateInfo_;
    bool isVisible_ = false;
    bool isDownloading_ = false;
    std::optional<std::string> errorMessage_;
    std::optional<DownloadProgress> downloadProgress_;
    std::unique_ptr<Runtime::CancellationTokenSource> downloadCancellation_;
    std::unique_ptr<Runtime::PeriodicTimer> checkTimer_;
    Runtime::EventSubscription cultureChanged_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Velmora::UI::Shared::Components
