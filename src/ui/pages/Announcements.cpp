/*
 * Loads the announcements into state shared with other components, shows them as cards and reports
 * them read. LoadAsync reuses the shared list if it has entries, otherwise fetches it, and then
 * handles the unread flag kept in the same shared state. Rendering looks only at loading_ and
 * AnnouncementItems, so both are settled before the confetti and the read request start. The
 * button's confetti is independent of loading and changes no state.
 */
#include "ui/pages/Announcements.h"

#include <iostream>

#include "components/PageTitle.h"
#include "components/RenderTreeBuilder.h"
#include "components/localization/CultureFormat.h"
#include "runtime/http/HttpClientJson.h"
#include "runtime/tasks/ExceptionMessage.h"
#include "shared/services/ApiClientNames.h"
#include "ui/pages/PageFormats.h"
#include "ui/shell/components/Icon.h"
#include "ui/shell/components/LogoSpinner.h"
#include "web/Names.h"

namespace Velmora::Desktop::Components::Pages {

using Shared::Models::Announcements::AnnouncementDTO;
using UI::Shared::Components::LogoSpinner;
using Velmora::Components::RenderTreeBuilder;

namespace {

namespace Icons = Velmora::Names::Icons;
using Velmora::UI::Shared::Components::Icon;

using AnnouncementList = std::shared_ptr<std::vector<AnnouncementDTO>>;

constexpr std::string_view kMarkReadRefused = "Marking the announcements read was refused: ";
constexpr std::string_view kLoadFailed = "The announcements could not be loaded: ";
constexpr std::string_view kLeadMarkup =
    R"(<div class="announcements-top" aria-hidden="true"></div>)";
constexpr std::string_view kSecondLeadMarkup =
    R"(<div class="announcements-band" aria-hidden="true"></div>)";
// Unlike its constexpr neighbours this string is composed at run time, once during static
// initialization, and then reused by each render.
const std::string kConfettiIconMarkup = Icon::Markup(Icons::Celebrate, "announcements-icon");
constexpr std::string_view kSubtitleLeadMarkup =
    R"(<span class="announcements-rule" aria-hidden="true"></span>)";
constexpr std::string_view kCardGapMarkup =
    R"(<span class="announcement-gap" aria-hidden="true"></span>)";

}  // namespace

Runtime::Task<> Announcements::OnInitializedAsync() {
    // Catches a failure of any step in LoadAsync, including the confetti call and the read request
    // that follow the list. Clearing loading_ takes the spinner away; a list already assigned
    // stays visible, otherwise the empty text appears.
    try {
        co_await LoadAsync();
    } catch (...) {
        std::cout << kLoadFailed << Runtime::ExceptionMessage(std::current_exception())
                  << std::endl;
        loading_ = false;
    }
}

Runtime::Task<> Announcements::LoadAsync() {
    // An empty list does not count as loaded: after an answer with no entries, the next opening of
    // the page asks the server again.
    if (!DataTransfer->Announcements || DataTransfer->Announcements->empty()) {
        auto client =
            HttpClientFactory->CreateClient(Shared::Services::ApiClientNames::Authenticated);
        auto fetched = co_await Runtime::HttpJson::GetFromJsonAsync<
            std::optional<std::vector<AnnouncementDTO>>>(client,
                                                         ApiUrlBuilder->AnnouncementLatest());
        // A JSON null answer is stored as a null pointer, so readers of the shared list must test
        // it before dereferencing.
        DataTransfer->Announcements =
            fetched ? std::make_shared<std::vector<AnnouncementDTO>>(std::move(*fetched))
                    : AnnouncementList();
    }
    // Copies the pointer, not the vector: the page and the shared state refer to the same entries.
    AnnouncementItems = DataTransfer->Announcements;
    // Cleared here and not at the end, so the list need not wait for the confetti or the read
    // request.
    loading_ = false;
    if (!DataTransfer->HasUnreadAnnouncements()) co_return;
    co_await JS->InvokeVoidAsync(Names::ScriptFunctions::LaunchConfetti, ArrivalConfetti);
    auto client = HttpClientFactory->CreateClient(Shared::Services::ApiClientNames::Authenticated);
    auto response = co_await client->PostAsync(ApiUrlBuilder->AnnouncementMarkAllAsRead(), nullptr);
    if (response->IsSuccessStatusCode()) {
        // The unread flag falls only after the server has agreed. After a refusal it stays set,
        // and the next opening celebrates and sends the request again.
        DataTransfer->SetHasUnreadAnnouncements(false);
    } else {
        std::cout << kMarkReadRefused << Runtime::ToString(response->StatusCode()) << std::endl;
    }
}

// Each script call is awaited before the next one starts; with the present constants a click makes
// three calls, each passing 800.
Runtime::Task<> Announcements::LaunchConfetti() {
    for (int burst = 0; burst < ButtonBursts; ++burst) {
        co_await JS->InvokeVoidAsync(Names::ScriptFunctions::LaunchConfetti, ButtonConfetti);
    }
}

void Announcements::BuildRenderTree(RenderTreeBuilder& b) {
    const std::string title = Loc["Announcements.Title"];
    b.Component<Velmora::Components::PageTitle>([&](Velmora::Components::PageTitle& pageTitle) {
        // The title is captured by value because the fragment is handed to another component and
        // may run after this function's local string is gone.
        pageTitle.ChildContent = [title](RenderTreeBuilder& b) { b.Text(title); };
    });
    b.Markup(kLeadMarkup);
    b.Markup(kSecondLeadMarkup);
    b.Element("div", {{"class", "announcements-page"}, {"data-scope", "announcements"}}, [&] {
        b.Element("h1", {{"class", "announcements-title"}}, title);
        b.Element("button", {{"type", "button"}, {"class", "announcements-confetti"}}, [&] {
            b.OnClick([this] { return LaunchConfetti(); });
            b.Text(Loc["Announcements.Celebrate"].Value());
            b.Markup(kConfettiIconMarkup);
        });
        b.Markup(kSubtitleLeadMarkup);
        b.Element("p", {{"class", "announcements-subtitle"}},
                  Loc["Announcements.Subtitle"].Value());
        // The order matters: an empty list means "no announcements" only once loading has ended,
        // and the null test here is what allows BuildList to dereference the pointer unchecked.
        if (loading_) {
            b.Component<LogoSpinner>([&](LogoSpinner& spinner) {
                spinner.Message = Loc["Announcements.Loading"].Value();
            });
        } else if (!AnnouncementItems || AnnouncementItems->empty()) {
            b.Element("p", {{"class", "announcements-empty"}}, Loc["Announcements.Empty"].Value());
        } else {
            BuildList(b);
        }
    });
}

void Announcements::BuildList(RenderTreeBuilder& b) {
    b.Element("div", {{"class", "announcements-list"}}, [&] {
        for (const auto& item : *AnnouncementItems) {
            // Ties each card to its announcement's id rather than its position, so a changed list
            // is matched entry by entry. The ids must therefore be unique within the list.
            b.Key(item.AnnouncementId);
            b.Element("article", {{"class", "announcement-card"}}, [&] {
                b.Element("div", {{"class", "announcement-inner"}}, [&] {
                    b.Element("div", {{"class", "announcement-meta"}}, [&] {
                        b.Element("span", {{"class", "announcement-date"}},
                                  Velmora::Components::CultureFormat::FormatDate(
                                      item.Date, PageFormats::Date));
                    });
                    b.Markup(kCardGapMarkup);
                    b.Element("h2", {{"class", "announcement-title"}}, item.Title);
                    b.Markup(kCardGapMarkup);
                    b.Element("div", {{"class", "announcement-body"}}, [&] {
                        // The body is HTML from the server, so it is passed as an attribute to the
                        // element meant for such content; the title above is written as plain
                        // text.
                        b.Element(Names::ServerHtml::Element,
                                  {{Names::ServerHtml::HtmlAttribute, item.Content}});
                    });
                });
            });
        }
    });
}

}  // namespace Velmora::Desktop::Components::Pages
