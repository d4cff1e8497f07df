/*
 * Draws the side menu and handles its clicks. BuildRenderTree lays out the top bar and a
 * collapsible area, and BuildLinks decides on each render which entries appear, from feature
 * flags, the member's settings and DataTransfer. Handlers and event callbacks change fields or
 * shared state and then ask for a new render through UpdateComponent or StateHasChanged, so the
 * Build methods only read state. OnInitialized subscribes to the shared events, the first
 * OnAfterRenderAsync loads the member's data, and Dispose drops the subscriptions.
 */
#include "ui/shell/layout/NavMenu.h"

#include <cstdio>
#include <utility>

#include "components/RenderTreeBuilder.h"
#include "components/routing/NavLink.h"
#include "runtime/http/HttpClientJson.h"
#include "runtime/text/TextCompare.h"
#include "shared/services/ApiClientNames.h"
#include "ui/shell/components/Icon.h"
#include "ui/shell/payloads/DownloadClickBody.h"
#include "ui/shell/services/InAppReturnRoute.h"
#include "web/Names.h"

namespace Velmora::UI::Shared::Layout {

using Velmora::Components::EventFlags;
using Velmora::Components::NavLink;
using Velmora::Components::NavLinkMatch;
using Velmora::Components::RenderFragment;
using Velmora::Components::RenderTreeBuilder;
namespace Routes = Velmora::Names::Routes;

namespace {

// Put in front of kScrollClass while the menu is collapsed; the toggle changes nothing else in the
// markup.
constexpr std::string_view kCollapseClass = "collapse";
constexpr std::string_view kScrollClass = "nav-scrollable";

// The parts of the recent-resource address around its three values.
constexpr std::string_view kRecentIdPart = "?id=";
constexpr std::string_view kRecentPagePart = "&page=";
constexpr std::string_view kRecentSearchPart = "&search=";

constexpr std::string_view kWindowsDownloadAddress = "https://apps.microsoft.com/detail/velmora";
constexpr std::string_view kAndroidDownloadAddress =
    "https://play.google.com/store/apps/details?id=org.velmora.app";

// The markup constants are emitted as they stand through b.Markup, so they must stay free of
// member or server text. Variable texts go through Element or Text instead.
constexpr std::string_view kBrandMarkup =
    R"(<span class="nav-menu__logo" aria-hidden="true">V</span>)";
constexpr std::string_view kDividerMarkup =
    R"(<div class="nav-menu__divider" role="separator"></div>)";
constexpr std::string_view kFooterMarkup = R"(<div class="nav-menu__footer"></div>)";
constexpr std::string_view kSeparatorMarkup = R"(<hr class="nav-menu__separator">)";
constexpr std::string_view kUnreadMarkup =
    R"(<span class="nav-menu__unread" aria-hidden="true"></span>)";

namespace Icons = Velmora::Names::Icons;
using Velmora::UI::Shared::Components::Icon;

// The bytes FormEncode copies unchanged. Explicit ranges keep the answer independent of the C
// library's locale, which std::isalnum would follow. Anything else is escaped, '~' included, which
// becomes %7e.
bool IsFormSafe(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '!' || c == '*' || c == '(' || c == ')';
}

}  // namespace

NavMenu::NavMenu() {
    SetStyleScope("b-nav-menu");
}

// Works byte by byte, so a multi-byte UTF-8 character becomes one escape per byte: "a b&é" gives
// "a+b%26%c3%a9". Empty text gives an empty string.
std::string NavMenu::FormEncode(std::string_view text) {
    std::string encoded;
    // A lower bound only: each escaped byte takes three characters, and the string grows when
    // needed.
    encoded.reserve(text.size());
    for (const char ch : text) {
        // Where char is signed, a byte such as 0xC3 would be negative and print as ffffffc3, which
        // the four-byte buffer below would cut to "%ff". The cast keeps the value within 0 to 255.
        const auto c = static_cast<unsigned char>(ch);
        if (IsFormSafe(c)) {
            encoded += ch;
        } else if (c == ' ') {
            encoded += '+';
        } else {
            // Room for the percent sign, two hex digits and the terminating null.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02x", c);
            encoded += escaped;
        }
    }
    return encoded;
}

std::optional<std::string> NavMenu::NavMenuCssClass() const {
    if (!isCollapsed_) return std::nullopt;
    return std::string(kCollapseClass);
}

// All three parameter names are written even when a value is absent. Id 7, page 12 and the phrase
// "red fox" give "?id=7&page=12&search=red+fox" after the route; with nothing set the tail is
// "?id=&page=&search=". Only the phrase needs encoding, since the other two are numbers.
std::string NavMenu::RecentResourceHref() const {
    std::string href(Routes::ViewResource);
    href += kRecentIdPart;
    if (DataTransfer->OpenResourceId) href += std::to_string(*DataTransfer->OpenResourceId);
    href += kRecentPagePart;
    if (DataTransfer->OpenResourcePageNumber)
        href += std::to_string(*DataTransfer->OpenResourcePageNumber);
    href += kRecentSearchPart;
    if (DataTransfer->OpenResourceSearchPhrase)
        href += FormEncode(*DataTransfer->OpenResourceSearchPhrase);
    return href;
}

// The callbacks capture this, so the subscriptions are kept in fields that Dispose clears. They
// must not outlive the component.
void NavMenu::OnInitialized() {
    unreadChanged_ = DataTransfer->OnUnreadAnnouncementsChanged.Subscribe(
        [this] { HandleUnreadAnnouncementsChanged(); });
    resourceChanged_ = DataTransfer->OnResourceChanged.Subscribe([this] { UpdateComponent(); });
    cultureChanged_ =
        LocalizationService->OnCultureChanged().Subscribe([this] { HandleCultureChanged(); });
}

void NavMenu::Dispose() {
    resourceChanged_ = {};
    unreadChanged_ = {};
    cultureChanged_ = {};
}

// Copies the unread state into the field first, because BuildAnnouncementsLink draws from the
// field and not from DataTransfer.
void NavMenu::HandleUnreadAnnouncementsChanged() {
    hasUnreadAnnouncements_ = DataTransfer->HasUnreadAnnouncements();
    Runtime::FireAndForget(InvokeAsync([this] { StateHasChanged(); }), "re-rendering the menu");
}

// The common way to request a render from code that cannot await. It changes no state itself, so
// callers set their fields beforehand.
void NavMenu::UpdateComponent() {
    Runtime::FireAndForget(InvokeAsync([this] { StateHasChanged(); }), "re-rendering the menu");
}

// Labels are looked up in Loc while the tree is built, so a new render is enough to bring them
// into the new language.
void NavMenu::HandleCultureChanged() {
    UpdateComponent();
}

// Runs its body once, after the first render; the render it requests at the end comes back with
// firstRender false and stops at the first line. When nobody is signed in, the fields keep their
// initial values.
Runtime::Task<> NavMenu::OnAfterRenderAsync(bool firstRender) {
    if (!firstRender) co_return;
    if (!co_await AuthService->IsAuthenticatedAsync()) co_return;
    try {
        // The flag starts as true, so until this answer arrives, or if the call throws, the
        // feature flag alone decides in ShowsProgress.
        isGamificationEnabled_ = co_await AuthService->IsGamificationEnabledAsync();
    } catch (...) {
        // No token right after the sign-in check: the menu keeps the flag it had.
    }
    // The event handler sets this field only when a change is announced. Reading it here shows the
    // mark for announcements that were already unread.
    hasUnreadAnnouncements_ = DataTransfer->HasUnreadAnnouncements();
    if (FeatureFlags->ShowInAppEvents()) {
        auto events = co_await AuthService->GetVisibleInAppEventsAsync();
        // Only relative in-app routes become links: an address from the server never leads
        // out of the app.
        std::erase_if(events, [](const auto& entry) {
            return !Services::InAppReturnRoute::IsInAppRoute(entry.RouteSlug);
        });
        // Stored only after filtering, so BuildEventLinks can use each RouteSlug as a link target
        // without checking it again.
        visibleEvents_ = std::move(events);
    }
    UpdateComponent();
}

// Both the feature flag and the member's own setting must be on. The main progress link and the
// one in the install section share this test, so they appear and vanish together.
bool NavMenu::ShowsProgress() const {
    return FeatureFlags->ShowGamification() && isGamificationEnabled_;
}

// The top bar stays outside the clickable area. Its button has a toggle handler of its own, and
// inside the area one click would toggle twice and leave the menu as it was.
void NavMenu::BuildRenderTree(RenderTreeBuilder& b) {
    BuildTopBar(b);
    b.Markup(kDividerMarkup);
    std::string scrollClass(kScrollClass);
    // Gives "collapse nav-scrollable" while collapsed and "nav-scrollable" otherwise.
    if (const auto collapse = NavMenuCssClass()) scrollClass = *collapse + " " + scrollClass;
    b.Element("div", {{"class", scrollClass}, {"data-scope", "nav-menu"}}, [&] {
        // Catches clicks that bubble up from the links, so choosing a page also toggles the menu.
        // Entries that must not do so pass EventFlags::StopPropagation.
        b.OnClick([this] { return ToggleNavMenu(); });
        b.Element("nav", {{"class", "nav-menu"}}, [&] { BuildLinks(b); });
        b.Markup(kFooterMarkup);
    });
}

void NavMenu::BuildTopBar(RenderTreeBuilder& b) {
    b.Element("div", {{"class", "nav-menu__top"}, {"data-scope", "nav-menu"}}, [&] {
        b.Element("div", {{"class", "nav-menu__brand"}}, [&] {
            b.Markup(kBrandMarkup);
            b.Element("span", {{"class", "nav-menu__title"}, {"translate", "no"}},
                      Loc["NavMenu.Title"].Value());
            b.Element("button",
                      {{"class", "nav-menu__toggle"},
                       {"type", "button"},
                       {"aria-label", Loc["NavMenu.ToggleLabel"].Value()}},
                      [&] {
                          b.OnClick([this] { return ToggleNavMenu(); });
                          b.Markup(Icon::Markup(Icons::Menu));
                      });
        });
    });
}

// Builds one keyed entry of the main list. The route serves as the key, so it must differ from
// those of the sibling entries; some of these come and go with the flags, and the key ties each
// entry to its route rather than to its position.
void NavMenu::BuildLink(RenderTreeBuilder& b, std::string_view route, std::string icon,
                        std::string label, bool exact) {
    b.Key(std::string(route));
    b.Element("div", {{"class", "nav-item"}}, [&] {
        // Does not stop the click, which therefore goes on to the toggle handler of the
        // surrounding area.
        b.OnClick([this] { UpdateComponent(); });
        b.Component<NavLink>([&](NavLink& link) {
            link.Href = std::string(route);
            link.Match = exact ? NavLinkMatch::All : NavLinkMatch::Prefix;
            link.Class = "nav-link";
            // Captures copies of the icon markup and the label, so the fragment does not depend on
            // this call's parameters when it is run.
            link.ChildContent = RenderFragment([icon, label](RenderTreeBuilder& content) {
                content.Markup(icon);
                content.Element("span", {{"class", "nav-link__label"}}, label);
            });
        });
    });
}

// The order of the calls is the order on screen. The conditions are evaluated anew on each render,
// so a changed flag shows only once something requests one.
void NavMenu::BuildLinks(RenderTreeBuilder& b) {
    BuildLink(b, Routes::Home, Icon::Markup(Icons::Chat), Loc["NavMenu.Home"].Value(),
              /*exact=*/true);
    BuildLink(b, Routes::Resources, Icon::Markup(Icons::Library), Loc["NavMenu.Resources"].Value());
    BuildLink(b, Routes::Contribute, Icon::Markup(Icons::Contribute),
              Loc["NavMenu.Contribute"].Value());
    if (ShowsProgress())
        BuildLink(b, Routes::Progress, Icon::Markup(Icons::Progress),
                  Loc["NavMenu.Progress"].Value());
    if (FeatureFlags->ShowInAppEvents()) BuildEventLinks(b);
    BuildLink(b, Routes::Settings, Icon::Markup(Icons::Settings), Loc["NavMenu.Settings"].Value());
    BuildAnnouncementsLink(b);
    if (InstallMenuService->ShouldShowInstallMenu()) BuildInstallSection(b);
    // The title decides whether the card exists at all. BuildRecentResource dereferences it
    // without a check and relies on this test.
    if (DataTransfer->OpenResourceTitle) BuildRecentResource(b);
}

void NavMenu::BuildEventLinks(RenderTreeBuilder& b) {
    for (const auto& entry : visibleEvents_) {
        // The prefix keeps event keys apart from the plain routes that BuildLink uses as keys in
        // the same list.
        b.Key("event:" + entry.RouteSlug);
        b.Element("div", {{"class", "nav-item"}}, [&] {
            b.OnClick([this] { UpdateComponent(); });
            b.Component<NavLink>([&](NavLink& link) {
                link.Href = entry.RouteSlug;
                link.Class = "nav-link";
                // The label is looked up now and captured by value, so the fragment holds no
                // reference to the loop's entry.
                link.ChildContent = RenderFragment(
                    [label = Loc[entry.NavLabelResxKey].Value()](RenderTreeBuilder& content) {
                        content.Markup(Icon::Markup(Icons::Event));
                        content.Element("span", {{"class", "nav-link__label"}}, label);
                    });
            });
        });
    }
}

void NavMenu::BuildAnnouncementsLink(RenderTreeBuilder& b) {
    b.Element("div", {{"class", "nav-item"}}, [&] {
        b.OnClick([this] { UpdateComponent(); });
        b.Component<NavLink>([&](NavLink& link) {
            link.Href = std::string(Routes::Announcements);
            link.Class = "nav-link";
            // The unread state is fixed at the time of this render. A later change reaches the
            // link through HandleUnreadAnnouncementsChanged, which requests another.
            link.ChildContent = RenderFragment(
                [unread = hasUnreadAnnouncements_,
                 label = Loc["NavMenu.Announcements"].Value()](RenderTreeBuilder& content) {
                    if (unread) content.Markup(kUnreadMarkup);
                    content.Markup(Icon::Markup(Icons::Announcements));
                    content.Element("span", {{"class", "nav-link__label"}}, label);
                });
        });
    });
}

// The Apple entry is a button that opens a dialog, while Windows and Android are links to their
// stores. Clicks on all of them, and on the progress link below, are stopped here and leave the
// menu's collapsed state alone.
void NavMenu::BuildInstallSection(RenderTreeBuilder& b) {
    b.Markup(kSeparatorMarkup);
    b.Element("div", {{"class", "nav-menu__install-heading"}, {"role", "heading"}},
              Loc["NavMenu.InstallHeading"].Value());
    b.Element("div", {{"class", "nav-menu__install"}}, [&] {
        BuildInstallButton(b, "iPhone, iPad, Mac", Icons::Phone, &NavMenu::ShowAppleDownloadModal);
        BuildInstallLink(b, "Windows", Icons::Desktop, kWindowsDownloadAddress,
                         Payloads::DownloadClickBody::Windows);
        BuildInstallLink(b, "Android", Icons::Phone, kAndroidDownloadAddress,
                         Payloads::DownloadClickBody::Android);
    });
    if (!ShowsProgress()) return;
    b.Element("div", {{"class", "nav-menu__install-progress"}}, [&] {
        b.OnClick([this] { UpdateComponent(); }, EventFlags::StopPropagation);
        b.Component<NavLink>([&](NavLink& link) {
            link.Href = std::string(Routes::Progress);
            link.Class = "nav-link nav-link--progress";
            link.Attributes = {{"data-install", "progress"}};
            link.ChildContent = RenderFragment(
                [label = Loc["NavMenu.InstallProgress"].Value()](RenderTreeBuilder& content) {
                    content.Markup(Icon::Markup(Icons::Progress));
                    content.Element("span", {{"class", "nav-link__label"}}, label);
                });
        });
    });
}

// Takes the handler as a member function pointer, so a further button needs only another method of
// the same signature. Just the icon is drawn; the label reaches the member as the aria-label and
// also serves as the key.
void NavMenu::BuildInstallButton(RenderTreeBuilder& b, std::string_view label,
                                 Components::IconName icon, Runtime::Task<> (NavMenu::*onClick)()) {
    b.Key(std::string(label));
    b.Element(
        "button",
        {{"class", "nav-menu__install-button"}, {"type", "button"}, {"aria-label", label}}, [&] {
            b.OnClick([this, onClick] { return (this->*onClick)(); }, EventFlags::StopPropagation);
            Icon::Draw(b, icon);
        });
}

// A real link: the member's click is the navigation the host hands to the browser (the page
// cannot open an address any other way); the handler only records the click.
void NavMenu::BuildInstallLink(RenderTreeBuilder& b, std::string_view label,
                               Components::IconName icon, std::string_view address,
                               std::string_view platform) {
    b.Key(std::string(label));
    b.Element("a",
              {{"class", "nav-menu__install-button"},
               {"href", address},
               {"target", "_blank"},
               {"rel", "noopener noreferrer"},
               {"aria-label", label}},
              [&] {
                  // The handler runs after this call has returned, so it owns a string copy of the
                  // platform instead of keeping the view.
                  b.OnClick([this, platform = std::string(platform)] { OnDownloadClick(platform); },
                            EventFlags::StopPropagation);
                  Icon::Draw(b, icon);
              });
}

// Call only while OpenResourceTitle has a value. Cover, title and page text are copied into the
// fragment, so clearing the open resource later cannot pull them from under it.
void NavMenu::BuildRecentResource(RenderTreeBuilder& b) {
    b.Markup(kSeparatorMarkup);
    b.Element("header", {{"class", "nav-menu__recent-header"}}, [&] {
        b.Element("span", {{"class", "nav-menu__recent-heading"}},
                  Loc["NavMenu.RecentResource"].Value());
        b.Element("button",
                  {{"class", "nav-menu__recent-clear"},
                   {"type", "button"},
                   {"aria-label", Loc["Common.Close"].Value()},
                   {"data-action", "clear-recent"}},
                  [&] {
                      // The click is not stopped, so closing the card also toggles the menu.
                      b.OnClick([this] { return ClearRecentResource(); });
                      b.Markup(Icon::Markup(Icons::Close));
                  });
    });
    b.Element("div", {{"class", "nav-menu__recent"}}, [&] {
        b.Component<NavLink>([&](NavLink& link) {
            link.Href = RecentResourceHref();
            link.Class = "nav-menu__recent-link";
            link.ChildContent = RenderFragment([cover = DataTransfer->OpenResourceCoverImageUrl,
                                                title = *DataTransfer->OpenResourceTitle,
                                                page = PageText()](RenderTreeBuilder& content) {
                content.Element("img", {{"src", cover}, {"alt", ""}});
                content.Element("div", {{"class", "nav-menu__recent-title"}}, [&] {
                    content.Text(title);
                    content.Element("span", {{"class", "nav-menu__recent-page"}}, page);
                });
            });
        });
    });
}

// Without a page number the same text is formatted with an empty argument, so the card needs no
// second translation.
std::string NavMenu::PageText() const {
    const auto& page = DataTransfer->OpenResourcePageNumber;
    if (page) return Loc("NavMenu.RecentResourcePage", *page).Value();
    return Loc("NavMenu.RecentResourcePage", std::string()).Value();
}

// Flips the state before the first await, then hides the Apple download dialog, whether the menu
// is opening or closing.
Runtime::Task<> NavMenu::ToggleNavMenu() {
    isCollapsed_ = !isCollapsed_;
    co_await JS->InvokeVoidAsync(Velmora::Names::ScriptFunctions::HideDialog,
                                 Velmora::Names::ElementIds::AppleDownloadDialog);
}

Runtime::Task<> NavMenu::ShowAppleDownloadModal() {
    co_await JS->InvokeVoidAsync(Velmora::Names::ScriptFunctions::ShowDialog,
                                 Velmora::Names::ElementIds::AppleDownloadDialog);
}

// Detached so that the click handler returns without waiting for the request. The lambda owns the
// platform and passes a copy on, which the coroutine keeps as its own parameter.
void NavMenu::OnDownloadClick(std::string platform) {
    RunDetached(
        [this, platform = std::move(platform)] { return TrackDownloadClickAsync(platform); },
        "recording a download click");
}

Runtime::Task<> NavMenu::TrackDownloadClickAsync(std::string platform) {
    // Covers creating the client and building the address as well as the request, so no failure
    // among them leaves this method.
    try {
        auto client = HttpClientFactory->CreateClient(
            Velmora::Shared::Services::ApiClientNames::Authenticated);
        // Named, not a temporary inside co_await: g++ 12 destroys such temporaries twice.
        const Payloads::DownloadClickBody body{std::move(platform)};
        co_await Runtime::HttpJson::PostAsJsonAsync(client, ApiUrlBuilder->AnalyticsDownloadClick(),
                                                    body);
    } catch (...) {
        // A click that could not be recorded is not worth a message.
    }
}

// Clears the shared state first, so that later renders find no title and leave the card out. A
// member who is on the viewer page is then sent home, because the document shown there has just
// been cleared; on any other page the address stays. The route is looked for anywhere in the
// address, ignoring case, so query values do not matter.
Runtime::Task<> NavMenu::ClearRecentResource() {
    co_await DataTransfer->ClearOpenResource();
    if (Runtime::TextCompare::Contains(Navigation->Uri(), Routes::ViewResource,
                                       Runtime::StringComparison::OrdinalIgnoreCase))
        Navigation->NavigateTo(Routes::Home);
    UpdateComponent();
}

}  // namespace Velmora::UI::Shared::Layout
