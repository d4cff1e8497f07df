/*
 * Runs the chat settings dialog: theme, a link to the language settings, and the answer format
 * with an optional custom instruction. ShowAsync opens the dialog in a loading state, reads the
 * theme from the page and the format from the server, and then lets the form appear. The form
 * handlers change SelectedFormat and CustomInstruction, which HandleSaveAsync sends through
 * SaveAsync; a theme takes effect at once and is not part of the save. The render methods draw
 * purely from these fields, so a handler changes the fields and then has the dialog rendered.
 */
#include "ui/answers/ChatSettingsModal.h"

#include "runtime/http/HttpClientJson.h"
#include "runtime/tasks/TaskCombinators.h"
#include "runtime/text/TextTrim.h"
#include "runtime/text/Utf8.h"
#include "shared/services/ApiClientNames.h"
#include "ui/shell/components/Icon.h"
#include "ui/shell/payloads/ChatSettingsBody.h"
#include "web/Names.h"

namespace Velmora::UI::Shared::Components::Chat {

using Velmora::Components::EventFlags;
using Velmora::Components::RenderTreeBuilder;

namespace {

namespace Icons = Velmora::Names::Icons;
using Velmora::UI::Shared::Components::Icon;

// The close and cancel buttons carry this attribute and have no click handler here, so closing by
// them is left to the page and runs no code of this class.
constexpr std::string_view DismissAttribute = Velmora::Names::Dialogs::DismissAttribute;
constexpr std::string_view DismissValue = Velmora::Names::Dialogs::DismissValue;
constexpr std::string_view ThemeHeadingMarkup = R"(<h3 class="chat-settings__heading">Theme</h3>)";
const std::string InfoIconMarkup = Icon::Markup(Icons::Info, "chat-settings__info-icon");
constexpr std::string_view SpinnerMarkup =
    R"(<span class="chat-settings__spinner" aria-hidden="true"></span>)";

// Markup owns its string because it is joined from an icon and a label at start-up, while Theme is
// a view of a constant.
struct ThemeButton {
    std::string_view Theme;
    std::string Markup;
};
const std::array<ThemeButton, 3> ThemeButtons{{
    {ChatSettingsModal::LightTheme, Icon::Markup(Icons::Light) + " Light"},
    {ChatSettingsModal::DarkTheme, Icon::Markup(Icons::Dark) + " Dark"},
    {ChatSettingsModal::DefaultTheme, Icon::Markup(Icons::Desktop) + " System"},
}};

// Holds localization keys, not texts. They are resolved during each render, so a change of
// language shows up without touching the table.
struct FormatChoice {
    std::string_view Format;
    std::string_view TitleKey;
    std::string_view DescriptionKey;
};
constexpr std::array<FormatChoice, 3> FormatChoices{{
    {ChatSettingsModal::DefaultFormat, "ChatSettings.FormatStandard",
     "ChatSettings.FormatStandardDescription"},
    {ChatSettingsModal::ConciseFormat, "ChatSettings.FormatConcise",
     "ChatSettings.FormatConciseDescription"},
    {ChatSettingsModal::CustomFormat, "ChatSettings.FormatCustom",
     "ChatSettings.FormatCustomDescription"},
}};

// Counts the bytes that start a UTF-8 sequence, which gives code points and not bytes: "né" takes
// three bytes, the last of them a continuation byte, and counts as 2.
std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text)
        if (!Runtime::Utf8::IsContinuationByte(c)) ++count;
    return count;
}

// At most `count` characters of a server's text, whole UTF-8 sequences, with a mark when cut.
std::string Shortened(const std::string& text, std::size_t count) {
    // The counter goes up at each leading byte, and the cut falls just before the first character
    // beyond the limit. For "éab" and a count of 2, é is at byte 0, a at byte 2, and b at byte 3
    // finds the counter at 2, so the first three bytes are kept and the result is "éa…". A text of
    // exactly 2 characters comes back unchanged.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!Runtime::Utf8::IsContinuationByte(text[i]) && characters++ == count)
            return text.substr(0, i) + "…";
    return text;
}

}  // namespace

void ChatSettingsModal::OnInitialized() {
    // Texts are looked up while rendering, so a new render is enough to switch the open dialog to
    // the new language.
    cultureChanged_ = LocalizationService->OnCultureChanged().Subscribe(
        [this] { (void)InvokeAsync([this] { StateHasChanged(); }); });
}

void ChatSettingsModal::Dispose() {
    // Ends the subscription, whose callback holds a bare this pointer and must not run after the
    // component is gone.
    cultureChanged_ = {};
}

// Compares the codes exactly and falls back to the code itself: if "de" is listed as "Deutsch",
// the current culture "de" shows "Deutsch", while an unlisted "de-AT" shows "de-AT".
std::string ChatSettingsModal::CurrentLanguageDisplayName() const {
    const std::string current = LocalizationService->CurrentCulture();
    for (const auto& culture : LocalizationService->SupportedCultures())
        if (culture.Code == current) return culture.NativeName;
    return current;
}

// Resets both fields together, so no instruction is left behind without the custom format that
// uses it. Both failure paths of LoadSettingsAsync end here.
void ChatSettingsModal::UseDefaultFormat() {
    SelectedFormat = std::string(DefaultFormat);
    CustomInstruction.reset();
}

// The order matters: old messages are cleared and the loading state is rendered before the dialog
// opens, so the user does not see the outcome of an earlier save or a form with values about to
// change.
Runtime::Task<> ChatSettingsModal::ShowAsync() {
    errorMessage_.reset();
    successMessage_.reset();
    isLoadingSettings_ = true;
    StateHasChanged();
    const auto theme = co_await JS->InvokeAsync<std::optional<std::string>>(
        Velmora::Names::ScriptFunctions::ReadTheme);
    // A page without a stored theme returns null, which marks the default theme's button as
    // active.
    currentTheme_ = theme.value_or(std::string(DefaultTheme));
    // Opened before the settings are requested, so the loading notice covers the time the server
    // takes.
    co_await JS->InvokeVoidAsync(Velmora::Names::ScriptFunctions::ShowDialog, DialogId);
    co_await LoadSettingsAsync();
    // Reached after a failed read as well, because LoadSettingsAsync handles its own errors; the
    // form then shows the default format.
    isLoadingSettings_ = false;
    StateHasChanged();
}

// Reads the saved format into the form fields. An error status or an exception is logged and
// replaced by the default format, so the dialog stays usable, but the user is not told.
Runtime::Task<> ChatSettingsModal::LoadSettingsAsync() {
    try {
        const auto client = HttpClientFactory->CreateClient(
            std::string(Velmora::Shared::Services::ApiClientNames::Authenticated));
        const auto response = co_await client->GetAsync(ApiUrlBuilder->GetChatSettings());
        if (!response->IsSuccessStatusCode()) {
            Logger->LogWarning("Chat settings could not be read: status {Status}",
                               static_cast<int>(response->StatusCode()));
            UseDefaultFormat();
            co_return;
        }
        const auto settings =
            co_await Runtime::HttpJson::ReadFromJsonAsync<std::optional<ChatSettingsResponse>>(
                response->Content());
        // A body without settings leaves both fields as they were. Settings without a preferred
        // format select the default one.
        if (settings) {
            SelectedFormat = settings->PreferredFormat.value_or(std::string(DefaultFormat));
            CustomInstruction = settings->CustomFormatInstruction;
        }
    } catch (...) {
        // current_exception has a value just while the handler runs, so it is taken here, inside
        // the catch block.
        Logger->LogError(std::current_exception(), "Chat settings could not be read");
        UseDefaultFormat();
    }
}

Runtime::Task<> ChatSettingsModal::HideAsync() {
    co_await JS->InvokeVoidAsync(Velmora::Names::ScriptFunctions::HideDialog, DialogId);
}

// The choice is stored and rendered before the script call, so the button is highlighted without
// waiting for the page. Nothing is sent to the server from here, and cancelling the dialog does
// not bring the old theme back.
Runtime::Task<> ChatSettingsModal::SetThemeAsync(std::string theme) {
    currentTheme_ = theme;
    StateHasChanged();
    co_await JS->InvokeVoidAsync(Velmora::Names::ScriptFunctions::ApplyTheme, theme);
}

void ChatSettingsModal::HandleFormatChange(std::string format) {
    SelectedFormat = std::move(format);
    // Leaving the custom format discards its instruction: going from custom to concise and back
    // shows an empty box. SaveAsync can thus rely on an instruction belonging to the custom
    // format.
    if (SelectedFormat != CustomFormat) CustomInstruction.reset();
    StateHasChanged();
}

// Wraps SaveAsync so that isSaving_ is cleared after a success, a missing instruction, a refusal
// by the server or a standard exception alike. The flag stays set while the success notice is
// shown, which keeps both footer buttons disabled until the dialog closes.
Runtime::Task<> ChatSettingsModal::HandleSaveAsync() {
    isSaving_ = true;
    errorMessage_.reset();
    successMessage_.reset();
    try {
        co_await SaveAsync();
    } catch (const std::exception& error) {
        // The localized text comes first and the error's own words follow, cut to a length that
        // fits the dialog.
        errorMessage_ = Text("ChatSettings.SaveError") + std::string(MessageSeparator) +
                        Shortened(error.what(), MaxServerTextLength);
    }
    isSaving_ = false;
    StateHasChanged();
}

// Checks the form, sends it and turns the answer into one of the two messages. It throws on
// transport failures and leaves those to HandleSaveAsync.
Runtime::Task<> ChatSettingsModal::SaveAsync() {
    const bool custom = SelectedFormat == CustomFormat;
    // The instruction is required for the custom format alone, and one made up of blanks counts as
    // missing. Returning here means no request is sent and the dialog stays open with the entries
    // intact.
    if (custom && Runtime::TextTrim::IsNullOrWhiteSpace(CustomInstruction.value_or(""))) {
        errorMessage_ = Text("ChatSettings.MissingInstruction");
        co_return;
    }
    UI::Shared::Payloads::ChatSettingsBody body;
    body.PreferredFormat = SelectedFormat;
    // For the other formats the body's field keeps its initial state, so no leftover instruction
    // is sent.
    if (custom) body.CustomFormatInstruction = CustomInstruction;
    const auto client = HttpClientFactory->CreateClient(
        std::string(Velmora::Shared::Services::ApiClientNames::Authenticated));
    const auto response = co_await Runtime::HttpJson::PostAsJsonAsync(
        client, ApiUrlBuilder->UpdateChatSettings(), body);
    if (response->IsSuccessStatusCode()) {
        successMessage_ = Text("ChatSettings.Saved");
        // Needed before the delay: without it the success notice would not be requested until the
        // method had finished, when the dialog is already hidden.
        StateHasChanged();
        co_await Runtime::Delay(SavedNoticeTime);
        co_await HideAsync();
        co_return;
    }
    // The server's explanation can be of any length, for instance a whole error page, so it is
    // shortened before it is shown.
    const std::string text = co_await response->Content()->ReadAsStringAsync();
    errorMessage_ = Text("ChatSettings.SaveFailed") + std::string(MessageSeparator) +
                    Shortened(text, MaxServerTextLength);
}

Runtime::Task<> ChatSettingsModal::NavigateToSettings() {
    // Hidden first, while the page that holds the dialog is still in place; navigating is the last
    // step.
    co_await HideAsync();
    Nav->NavigateTo("/" + std::string(Velmora::Names::Routes::Settings));
}

void ChatSettingsModal::BuildRenderTree(RenderTreeBuilder& b) {
    // Used both as the heading's id and in aria-labelledby, which is how assistive software finds
    // the dialog's name.
    const std::string titleId = std::string(DialogId) + "-title";
    b.Element("dialog",
              {{"id", DialogId},
               {"class", "chat-settings modal"},
               {"role", "dialog"},
               {"aria-modal", "true"},
               {"aria-labelledby", titleId}},
              [&] {
                  b.Element("div", {{"class", "chat-settings__frame"}}, [&] {
                      b.Element("header", {{"class", "chat-settings__header"}}, [&] {
                          b.Element("h2", {{"class", "chat-settings__title"}, {"id", titleId}},
                                    Text("ChatSettings.Title"));
                          b.Element("button",
                                    {{"type", "button"},
                                     {"class", "chat-settings__close"},
                                     {DismissAttribute, DismissValue},
                                     {"aria-label", Text("Common.Close")}},
                                    [&] { Icon::Draw(b, Icons::Close); });
                      });
                      b.Element("div", {{"class", "chat-settings__body"}}, [&] {
                          // The form is left out of the tree while loading, so nothing can be
                          // edited or submitted before the saved values have arrived.
                          if (isLoadingSettings_)
                              b.Element("div", {{"class", "chat-settings__loading"}}, [&] {
                                  b.Element(
                                      "div",
                                      {{"class", "chat-settings__spinner"}, {"role", "status"}},
                                      Text("Common.Loading"));
                              });
                          else
                              RenderForm(b);
                      });
                  });
              });
}

void ChatSettingsModal::RenderForm(RenderTreeBuilder& b) {
    b.Element("form", {{"class", "chat-settings__form"}}, [&] {
        // PreventDefault stops the browser from submitting the form itself, which would load a
        // page and lose the dialog. Submitting is the job of the save button; the theme, close and
        // cancel buttons have the type "button" so that they do not trigger it.
        b.OnSubmit([this] { return HandleSaveAsync(); }, EventFlags::PreventDefault);
        RenderThemes(b);
        RenderLanguage(b);
        RenderFormats(b);
        b.Element("div", {{"class", "chat-settings__info"}, {"role", "alert"}}, [&] {
            b.Markup(InfoIconMarkup);
            b.Text(Text("ChatSettings.Info"));
        });
        RenderMessages(b);
        RenderFooter(b);
    });
}

void ChatSettingsModal::RenderThemes(RenderTreeBuilder& b) {
    b.Element("section", {{"class", "chat-settings__section"}}, [&] {
        b.Markup(ThemeHeadingMarkup);
        b.Element(
            "div", {{"class", "chat-settings__themes"}, {"role", "group"}, {"aria-label", "Theme"}},
            [&] {
                for (const auto& button : ThemeButtons) {
                    // An owned string, because the click handler keeps a copy beyond this loop.
                    const std::string theme(button.Theme);
                    b.Element("button",
                              {{"type", "button"},
                               {"class", theme == currentTheme_
                                             ? "chat-settings__theme chat-settings__theme--active"
                                             : "chat-settings__theme"},
                               {"data-theme", theme}},
                              [&] {
                                  b.OnClick([this, theme] { return SetThemeAsync(theme); });
                                  b.Markup(button.Markup);
                              });
                }
            });
    });
}

void ChatSettingsModal::RenderLanguage(RenderTreeBuilder& b) {
    b.Element("section", {{"class", "chat-settings__section"}}, [&] {
        b.Element("h3", {{"class", "chat-settings__heading"}},
                  Text("ChatSettings.LanguageHeading"));
        b.Element("p", {{"class", "chat-settings__hint"}},
                  Text("ChatSettings.LanguageExplanation"));
        b.Element("p", {{"class", "chat-settings__language"}}, CurrentLanguageDisplayName());
        // The link has a real address, so opening it in a new tab works, while a plain click is
        // intercepted and goes through NavigateToSettings, which closes the dialog first.
        b.Element("a",
                  {{"href", "/" + std::string(Velmora::Names::Routes::Settings)},
                   {"class", "chat-settings__language-link"}},
                  [&] {
                      b.OnClick([this] { return NavigateToSettings(); },
                                EventFlags::PreventDefault);
                      b.Text(Text("ChatSettings.LanguageLink"));
                  });
    });
}

void ChatSettingsModal::RenderFormats(RenderTreeBuilder& b) {
    b.Element("section", {{"class", "chat-settings__section"}}, [&] {
        b.Element("h3", {{"class", "chat-settings__heading"}}, Text("ChatSettings.FormatHeading"));
        b.Element("p", {{"class", "chat-settings__hint"}}, Text("ChatSettings.FormatExplanation"));
        for (const auto& choice : FormatChoices) {
            const std::string format(choice.Format);
            // Links each radio button to its label, so that a click on the title or the
            // description selects the format too. The id must differ per format, which the
            // format's own name ensures.
            const std::string id = "chat-format-" + format;
            b.Element("div", {{"class", "chat-settings__format"}}, [&] {
                // The common name makes the inputs one group in the browser, and "checked" is
                // derived from SelectedFormat, so exactly the matching choice is marked after a
                // render. If the server sends a format that is not in the table, none is marked.
                b.Element("input",
                          {{"type", "radio"},
                           {"name", "chat-format"},
                           {"id", id},
                           {"value", format},
                           {"checked", format == SelectedFormat}},
                          [&] { b.OnChange([this, format] { HandleFormatChange(format); }); });
                b.Element("label", {{"for", id}}, [&] {
                    b.Element("strong", {}, Text(choice.TitleKey));
                    b.Element("span", {}, Text(choice.DescriptionKey));
                });
            });
        }
        // Leaves just this section's callback, not the whole render; the box and the counter below
        // belong to the custom format.
        if (SelectedFormat != CustomFormat) return;
        b.Element("label", {{"for", "chat-format-instruction"}}, Text("ChatSettings.CustomLabel"));
        b.Element("textarea",
                  {{"id", "chat-format-instruction"},
                   {"class", "chat-settings__instruction"},
                   {"rows", "4"},
                   {"maxlength", std::to_string(InstructionMaxLength)},
                   {"placeholder", Text("ChatSettings.CustomPlaceholder")},
                   {"value", CustomInstruction.value_or("")}},
                  [&] {
                      // The event value can hold several types, and a value that is not a string
                      // is ignored. Storing the text on each input, not when the box loses focus,
                      // keeps the counter and the save in step with what is typed.
                      b.OnInput([this](const Velmora::Components::ChangeEventArgs& e) {
                          if (const auto* text = std::get_if<std::string>(&e.Value))
                              CustomInstruction = *text;
                      });
                  });
        // Uses CharacterCount, so accented letters count once although they take several bytes.
        b.Element("p", {{"class", "chat-settings__counter"}},
                  std::to_string(CharacterCount(CustomInstruction.value_or(""))) + "/" +
                      std::to_string(InstructionMaxLength) + " " + Text("ChatSettings.Characters"));
    });
}

void ChatSettingsModal::RenderMessages(RenderTreeBuilder& b) {
    // A missing message and an empty one both draw nothing, so no blank alert box appears.
    // HandleSaveAsync and ShowAsync clear both messages at their start.
    if (errorMessage_ && !errorMessage_->empty())
        b.Element("div", {{"class", "chat-settings__error"}, {"role", "alert"}}, *errorMessage_);
    if (successMessage_ && !successMessage_->empty())
        b.Element("div", {{"class", "chat-settings__success"}, {"role", "alert"}},
                  *successMessage_);
}

void ChatSettingsModal::RenderFooter(RenderTreeBuilder& b) {
    b.Element("footer", {{"class", "chat-settings__footer"}}, [&] {
        // Locked during a save like the button beside it, so the form's buttons cannot be used
        // while a request is under way.
        b.Element("button",
                  {{"type", "button"},
                   {"class", "chat-settings__cancel"},
                   {"disabled", isSaving_},
                   {DismissAttribute, DismissValue}},
                  Text("Common.Cancel"));
        b.Element("button",
                  {{"type", "submit"}, {"class", "chat-settings__save"}, {"disabled", isSaving_}},
                  [&] {
                      // The label changes along with the disabled state, both from isSaving_, so
                      // the button cannot say one thing and do another.
                      if (isSaving_) {
                          b.Markup(SpinnerMarkup);
                          b.Text(Text("ChatSettings.Saving"));
                      } else {
                          b.Text(Text("ChatSettings.Save"));
                      }
                  });
    });
}

}  // namespace Velmora::UI::Shared::Components::Chat
