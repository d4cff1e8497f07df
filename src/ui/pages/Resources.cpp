/*
 * Keeps the resource list in DataTransferService rather than in the page, so a new page instance
 * can show a list fetched earlier. Initialization fetches only when that service asks for it, then
 * ends the loading state whether or not the fetch worked. A click is resolved against the same
 * list, and either leaves the application or records the chosen resource in the service before
 * navigating.
 */
#include "ui/pages/Resources.h"

#include <algorithm>
#include <iostream>

#include "components/PageTitle.h"
#include "components/RenderTreeBuilder.h"
#include "runtime/http/HttpClientJson.h"
#include "runtime/tasks/ExceptionMessage.h"
#include "shared/services/ApiClientNames.h"
#include "ui/pages/PageTitleFragment.h"
#include "ui/pages/PageTitles.h"
#include "ui/shell/services/ExternalAddress.h"
#include "web/Names.h"

namespace Velmora::Desktop::Components::Pages {

using Shared::Models::Resources::ResourceDTO;
using Velmora::Components::RenderTreeBuilder;

namespace {

constexpr std::string_view kFetchFailed = "The resource list could not be loaded: ";
constexpr std::string_view kRefusedAddress = "A resource's external address was not opened: ";
// The kind of the page's notice that tells why an address was not opened.
constexpr std::string_view kErrorNotice = "error";

}  // namespace

Runtime::Task<> Resources::OnInitializedAsync() {
    if (DataTransfer->ShouldRefreshResources()) {
        try {
            auto client =
                HttpClientFactory->CreateClient(Shared::Services::ApiClientNames::Authenticated);
            auto fetched = co_await Runtime::HttpJson::GetFromJsonAsync<
                std::optional<std::vector<ResourceDTO>>>(client,
                                                         ApiUrlBuilder->ContentGetAllResources());
            // An empty answer clears the list but still counts as a fetch, since the time is set
            // below. An exception skips both assignments, so the earlier list and its time stay.
            DataTransfer->Resources =
                fetched ? std::make_shared<std::vector<ResourceDTO>>(std::move(*fetched)) : nullptr;
            DataTransfer->ResourcesLastFetched = DataTransfer->UtcNow();
        } catch (...) {
            std::cerr << kFetchFailed << Runtime::ExceptionMessage(std::current_exception())
                      << std::endl;
        }
    }
    // Reached after success, failure and a skipped fetch alike; otherwise the grid would stay in
    // its loading state.
    loading_ = false;
    co_await InvokeAsync([this] { StateHasChanged(); });
}

Runtime::Task<> Resources::HandleResourceClick(UI::Library::ResourceClick click) {
    // Stays null when there is no list or the id is not in it; the click then takes the viewer
    // path below.
    const ResourceDTO* entry = nullptr;
    if (const auto& list = DataTransfer->Resources) {
        const auto found = std::find_if(list->begin(), list->end(), [&](const ResourceDTO& r) {
            return r.ResourceId == click.ResourceId;
        });
        if (found != list->end()) entry = &*found;
    }
    if (entry && entry->ExternalUrl && !entry->ExternalUrl->empty()) {
        // Copied before the first co_await, because entry points into a list that may be replaced
        // while this coroutine is suspended.
        const std::string address = *entry->ExternalUrl;
        if (UI::Shared::Services::ExternalAddress::IsOpenable(address)) {
            co_await ExternalLinkService->OpenUrlAsync(address);
        } else {
            std::cerr << kRefusedAddress << address << std::endl;
            co_await JS->InvokeVoidAsync(
                Names::ScriptFunctions::ShowNotification,
                std::string((*Loc)[UI::Shared::Services::ExternalAddress::RefusedTextKey]),
                kErrorNotice);
        }
        // Ends the click for a refused address too, so an external resource does not fall through
        // to the viewer.
        co_return;
    }
    // The whole open-resource state is replaced, page and search phrase included, so nothing of
    // the previous document carries over. It is saved and announced before the navigation, so the
    // viewer finds it in place.
    DataTransfer->OpenResourceId = click.ResourceId;
    DataTransfer->OpenResourceTitle = click.Title;
    DataTransfer->OpenResourcePageNumber = 1;
    DataTransfer->OpenResourceSearchPhrase = std::nullopt;
    DataTransfer->OpenResourceCoverImageUrl = click.CoverImageUrl;
    co_await DataTransfer->SaveToStorage();
    DataTransfer->NotifyResourceChanged();
    Navigation->NavigateTo(std::string(Names::Routes::ViewResource) + "?" +
                           std::string(Names::ViewResourceQuery::Id) + "=" +
                           std::to_string(click.ResourceId));
}

void Resources::BuildRenderTree(RenderTreeBuilder& b) {
    static const Velmora::Components::RenderFragment title =
        PageTitleFragment(PageTitles::Resources);
    b.Component<Velmora::Components::PageTitle>(
        [&](Velmora::Components::PageTitle& pageTitle) { pageTitle.ChildContent = title; });
    b.Component<UI::Library::ResourceGrid>([&](UI::Library::ResourceGrid& grid) {
        grid.IsLoading = loading_;
        // A missing list becomes an empty one, so the grid is handed a non-null pointer in either
        // case.
        grid.Resources =
            DataTransfer->Resources
                ? std::shared_ptr<const std::vector<ResourceDTO>>(DataTransfer->Resources)
                : std::make_shared<const std::vector<ResourceDTO>>();
        grid.OnResourceClicked =
            Callback<UI::Library::ResourceClick>([this](UI::Library::ResourceClick click) {
                return HandleResourceClick(std::move(click));
            });
    });
}

}  // namespace Velmora::Desktop::Components::Pages
