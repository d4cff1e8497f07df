/*
 * Drives form inputs through a rendered page and checks that values, validation messages and
 * submit callbacks follow. An event raised on a DOM node reaches the input component, which writes
 * the bound field of the Profile held by ProfileForm; the tests then read the model, the summary
 * list and the nodes' attributes. Changes made to the model by the parent are checked in the other
 * direction, after a new render. The file tests put a fake JavaScript runtime into the services
 * before the renderer is built, and it answers the reads of the chosen file piece by piece.
 */
#include <gtest/gtest.h>

#include "components/forms/DataAnnotationsValidator.h"
#include "components/forms/EditForm.h"
#include "components/forms/FileSizeLimitException.h"
#include "components/forms/InputCheckbox.h"
#include "components/forms/InputFile.h"
#include "components/forms/InputNumber.h"
#include "components/forms/InputPassword.h"
#include "components/forms/InputRadio.h"
#include "components/forms/InputRadioGroup.h"
#include "components/forms/InputSelect.h"
#include "components/forms/InputText.h"
#include "components/forms/InputTextArea.h"
#include "components/forms/ValidationMessage.h"
#include "components/forms/ValidationSummary.h"
#include "components/testing/FakeJSRuntime.h"
#include "components/testing/TestRenderer.h"
#include "runtime/di/ServiceCollection.h"
#include "runtime/text/Base64.h"

namespace Velmora::Components {
namespace {

using Testing::FakeJSRuntime;
using Testing::TestRenderer;

// The defaults decide what an untouched form reports. Age 30 is in range and an empty Password
// does not fail its pattern, so just Name and Email are invalid at the start.
struct Profile {
    std::string Name;
    std::string Email;
    std::string Password;
    int Age = 30;
    // An empty optional is shown as an empty input, unlike Age, which has a number at all times.
    std::optional<int> Rooms;
    bool Agree = false;
    std::string Language = "en";
    std::string Plan = "basic";
    std::string Notes;

    // The summary lists messages in the order of these rules, so Age comes before Password
    // although the form shows them the other way round. An empty Email gives only the custom
    // Required message, not the one about its format.
    static void DescribeValidation(ValidationRules<Profile>& rules) {
        rules.Field("Name", &Profile::Name).Required().StringLength(10);
        rules.Field("Email", &Profile::Email).Required("Enter your e-mail.").EmailAddress();
        rules.Field("Age", &Profile::Age).Range(18, 120);
        rules.Field("Password", &Profile::Password).Pattern("[A-Za-z0-9]{6,}");
    }
};

// Owns the model that the inputs bind to, and counts what the form reports so that tests can read
// it from outside.
struct ProfileForm : ComponentBase {
    Profile Model;
    int ValidSubmits = 0;
    int InvalidSubmits = 0;
    std::vector<std::string> EmailsSeenAfterChange;

    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.Component<EditForm>([&](EditForm& form) {
            form.SetModel(Model);
            form.OnValidSubmit = Callback<std::shared_ptr<EditContext>>([this] { ++ValidSubmits; });
            form.OnInvalidSubmit =
                Callback<std::shared_ptr<EditContext>>([this] { ++InvalidSubmits; });
            // Captures this and no local by reference, because the content is stored in the form
            // and can run after this lambda has returned.
            form.ChildContent = [this](RenderTreeBuilder& b) { Fields(b); };
        });
    }

    void Fields(RenderTreeBuilder& b) {
        b.Component<DataAnnotationsValidator>();
        b.Component<ValidationSummary>();
        b.Component<InputText>([&](InputText& input) {
            input.Bind(Model.Name, "Name");
            // The class given here is kept, and the validation state is added after it, as in
            // "field invalid". Inputs without a class show the state alone.
            input.Attributes = {{"id", "name"}, {"class", "field"}};
        });
        b.Component<ValidationMessage>(
            [&](ValidationMessage& m) { m.For = FieldIdentifier::Of(Model.Name); });
        b.Component<InputText>([&](InputText& input) {
            input.Bind(Model.Email, "Email");
            // Makes each input event update the model. Inputs without this setting listen for
            // change, and raising an input event on them throws.
            input.BindOn = BindEvent::Input;
            // Runs after the model has been written, so reading Model.Email gives the new value.
            input.AfterChange = Callback([this] { EmailsSeenAfterChange.push_back(Model.Email); });
            input.Attributes = {{"id", "email"}};
        });
        b.Component<InputPassword>([&](InputPassword& input) {
            input.Bind(Model.Password, "Password");
            input.Attributes = {{"id", "password"}};
        });
        b.Component<InputNumber<>>([&](InputNumber<>& input) {
            input.Bind(Model.Age, "Age");
            input.Attributes = {{"id", "age"}};
        });
        b.Component<InputNumber<std::optional<int>>>([&](auto& input) {
            input.Bind(Model.Rooms, "Rooms");
            input.Attributes = {{"id", "rooms"}};
        });
        b.Component<InputCheckbox>([&](InputCheckbox& input) {
            input.Bind(Model.Agree, "Agree");
            input.Attributes = {{"id", "agree"}};
        });
        b.Component<InputSelect<>>([&](InputSelect<>& input) {
            input.Bind(Model.Language, "Language");
            input.Attributes = {{"id", "language"}};
            input.ChildContent = [](RenderTreeBuilder& b) {
                b.Element("option", {{"value", "en"}}, "English");
                b.Element("option", {{"value", "fr"}}, "Français");
            };
        });
        // The group holds the binding and the name, and the radios inside carry just their own
        // value. Choosing one therefore writes Plan through the group, and the group's name
        // appears on each radio.
        b.Component<InputRadioGroup<std::string>>([&](auto& group) {
            group.Bind(Model.Plan, "Plan");
            group.Name = "plan";
            group.ChildContent = [](RenderTreeBuilder& b) {
                for (const char* plan : {"basic", "pro"}) {
                    // Both radios come from the same call in the loop, so the key is what
                    // identifies each of them by its plan.
                    b.Key(RenderKey(std::string(plan)));
                    b.Component<InputRadio<std::string>>([&](auto& radio) {
                        radio.Value = plan;
                        radio.Attributes = {{"id", std::string("plan-") + plan}};
                    });
                }
            };
        });
        b.Component<InputTextArea>([&](InputTextArea& input) {
            input.Bind(Model.Notes, "Notes");
            input.BindOn = BindEvent::Input;
            // The number 3 is written to the page as the text "3".
            input.Attributes = {{"id", "notes"}, {"rows", 3}};
        });
    }
};

class FormTest : public ::testing::Test {
protected:
    // Returns the messages in page order, or an empty list when the summary shows none.
    std::vector<std::string> SummaryMessages() {
        std::vector<std::string> messages;
        for (auto* item : page_.FindAll(".validation-errors li"))
            messages.push_back(item->TextContent());
        return messages;
    }
    // Enters values that satisfy each rule: "Ada" is within 10 characters, "secret1" has 7 letters
    // and digits where 6 are needed, and 36 lies between 18 and 120. The email uses Input because
    // it is bound to that event.
    void Fill() {
        page_.Change(page_.Find("#name"), std::string("Ada"));
        page_.Input(page_.Find("#email"), "ada@example.org");
        page_.Change(page_.Find("#password"), std::string("secret1"));
        page_.Change(page_.Find("#age"), std::string("36"));
    }

    // Must be declared before form_, whose initialiser already renders into it.
    TestRenderer page_;
    std::shared_ptr<ProfileForm> form_ = page_.Render<ProfileForm>();
};

TEST_F(FormTest, InvalidModelBlocksSubmitAndShowsMessages) {
    page_.Change(page_.Find("#age"), std::string("12"));
    page_.Submit(page_.Find("form"));
    EXPECT_EQ(form_->ValidSubmits, 0);
    EXPECT_EQ(form_->InvalidSubmits, 1);
    EXPECT_EQ(SummaryMessages(),
              (std::vector<std::string>{"The Name field is required.", "Enter your e-mail.",
                                        "The field Age must be between 18 and 120."}));
    EXPECT_EQ(page_.Find("div.validation-message").TextContent(), "The Name field is required.");
    // The user has not touched Name, so submitting marks it invalid without "modified". Age was
    // changed first and shows both.
    EXPECT_EQ(page_.Find("#name").GetAttribute("class"), "field invalid");
    EXPECT_EQ(page_.Find("#age").GetAttribute("class"), "modified invalid");

    // These values pass Required but break the next rule: the name has 27 characters where 10 are
    // allowed, and the password has 5 where 6 are needed. Age still holds 12, so its message
    // stays.
    page_.Change(page_.Find("#name"), std::string("A name that is far too long"));
    page_.Input(page_.Find("#email"), "not-an-address");
    page_.Change(page_.Find("#password"), std::string("short"));
    page_.Submit(page_.Find("form"));
    EXPECT_EQ(form_->InvalidSubmits, 2);
    EXPECT_EQ(SummaryMessages(),
              (std::vector<std::string>{
                  "The field Name must be a string with a maximum length of 10.",
                  "The Email field is not a valid e-mail address.",
                  "The field Age must be between 18 and 120.",
                  "The field Password must match the regular expression '[A-Za-z0-9]{6,}'."}));

    Fill();
    EXPECT_TRUE(SummaryMessages().empty());  // each change revalidated its field
    page_.Submit(page_.Find("form"));
    EXPECT_EQ(form_->ValidSubmits, 1);
    EXPECT_EQ(page_.Find("#name").GetAttribute("class"), "field modified valid");
}

TEST_F(FormTest, EveryInputKindBindsBothWays) {
    // One row covers one input in both directions: the user acts and the model is checked, then
    // the parent writes the model and the page is checked. The parent's value must differ from the
    // user's, or a page that ignored the parent would still pass.
    struct Case {
        const char* Selector;
        std::function<void(TestRenderer&, Testing::DomNode&)> UserAction;
        std::function<bool(const Profile&)> ModelHasUserValue;
        std::function<void(Profile&)> ParentSetsValue;
        std::function<bool(TestRenderer&)> PageShowsParentValue;
    };
    const Case cases[] = {
        {"#name", [](auto& p, auto& e) { p.Change(e, std::string("Grace")); },
         [](auto& m) { return m.Name == "Grace"; }, [](auto& m) { m.Name = "Ada"; },
         [](auto& p) { return p.Find("#name").Value() == "Ada"; }},
        {"#email", [](auto& p, auto& e) { p.Input(e, "g@x.org"); },
         [](auto& m) { return m.Email == "g@x.org"; }, [](auto& m) { m.Email = "a@y.org"; },
         [](auto& p) { return p.Find("#email").Value() == "a@y.org"; }},
        {"#password", [](auto& p, auto& e) { p.Change(e, std::string("pw1234")); },
         [](auto& m) { return m.Password == "pw1234"; }, [](auto& m) { m.Password = "other1"; },
         [](auto& p) {
             return p.Find("#password").Value() == "other1" &&
                    p.Find("#password").GetAttribute("type") == "password";
         }},
        {"#age", [](auto& p, auto& e) { p.Change(e, std::string("41")); },
         [](auto& m) { return m.Age == 41; }, [](auto& m) { m.Age = 52; },
         [](auto& p) { return p.Find("#age").Value() == "52"; }},
        {"#rooms", [](auto& p, auto& e) { p.Change(e, std::string("3")); },
         [](auto& m) { return m.Rooms == 3; }, [](auto& m) { m.Rooms.reset(); },
         [](auto& p) { return p.Find("#rooms").Value().empty(); }},
        {"#agree", [](auto& p, auto& e) { p.Change(e, true); }, [](auto& m) { return m.Agree; },
         [](auto& m) { m.Agree = false; }, [](auto& p) { return !p.Find("#agree").Checked(); }},
        {"#language", [](auto& p, auto& e) { p.Change(e, std::string("fr")); },
         [](auto& m) { return m.Language == "fr"; }, [](auto& m) { m.Language = "en"; },
         [](auto& p) { return p.Find("#language").Value() == "en"; }},
        {"#plan-pro", [](auto& p, auto& e) { p.Change(e, true); },
         [](auto& m) { return m.Plan == "pro"; }, [](auto& m) { m.Plan = "basic"; },
         [](auto& p) { return p.Find("#plan-basic").Checked() && !p.Find("#plan-pro").Checked(); }},
        {"#notes", [](auto& p, auto& e) { p.Input(e, "line"); },
         [](auto& m) { return m.Notes == "line"; }, [](auto& m) { m.Notes = "other"; },
         [](auto& p) { return p.Find("#notes").Value() == "other"; }},
    };
    // All rows share one page and one form, so each row must change only its own field.
    for (const auto& c : cases) {
        c.UserAction(page_, page_.Find(c.Selector));
        EXPECT_TRUE(c.ModelHasUserValue(form_->Model)) << c.Selector;
        c.ParentSetsValue(form_->Model);
        // Sets no parameter and serves only to render again. The model was written directly, so
        // the page would otherwise still show the user's value.
        page_.SetParameters(form_, [](ProfileForm&) {});
        EXPECT_TRUE(c.PageShowsParentValue(page_)) << c.Selector;
    }
    EXPECT_EQ(page_.Find("#plan-pro").GetAttribute("name"), "plan");
    EXPECT_EQ(page_.Find("#notes").GetAttribute("rows"), "3");
}

TEST_F(FormTest, BindOnInputOrChangeAndAfterChangeSeesTheNewValue) {
    EXPECT_THROW(page_.Input(page_.Find("#name"), "x"),
                 std::runtime_error);  // bound on change only
    // Two events give two entries, each with the whole text of the input at that moment.
    page_.Input(page_.Find("#email"), "a@b.c");
    page_.Input(page_.Find("#email"), "a@b.cd");
    EXPECT_EQ(form_->EmailsSeenAfterChange, (std::vector<std::string>{"a@b.c", "a@b.cd"}));
}

TEST_F(FormTest, TextThatIsNoNumberKeepsTheValueAndShowsAMessage) {
    // The text cannot be parsed, so the model keeps its default of 30 and the message comes from
    // the input, not from the Range rule. It is the only message, because a change does not
    // validate the other fields, such as the empty Name. The next valid number removes it.
    page_.Change(page_.Find("#age"), std::string("forty"));
    EXPECT_EQ(form_->Model.Age, 30);
    EXPECT_EQ(SummaryMessages(), std::vector<std::string>{"The Age field must be a number."});
    page_.Change(page_.Find("#age"), std::string("40"));
    EXPECT_EQ(form_->Model.Age, 40);
    EXPECT_TRUE(SummaryMessages().empty());
}

struct Uploader : ComponentBase {
    // Shared ownership keeps the file usable after the change callback has returned. It is null
    // before the first choice and after a change without files.
    std::shared_ptr<const BrowserFile> Chosen;
    int Changes = 0;
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.Component<InputFile>([&](InputFile& input) {
            input.OnChange =
                Callback<InputFileChangeEventArgs>([this](const InputFileChangeEventArgs& e) {
                    ++Changes;
                    Chosen = e.File();
                });
            input.Attributes = {{"id", "file"}, {"accept", "image/*"}};
        });
    }
};

class InputFileTest : public ::testing::Test {
protected:
    // The page is built in the body because it needs the finished services. By then js_ has been
    // set by its member initialiser, so the page and the tests use the same fake.
    InputFileTest() {
        Runtime::ServiceCollection services;
        services.AddSingleton<IJSRuntime>(js_);
        page_ = std::make_unique<TestRenderer>(services.BuildServiceProvider());
        uploader_ = page_->Render<Uploader>();
    }
    // Sends only the file's description, as a browser does when a file is chosen. The bytes are
    // set up apart from it by PageFileHolds, so a test can let the stated size and the real
    // content disagree.
    void Choose(std::string name, std::int64_t size) {
        ChangeEventArgs change;
        change.Files.push_back(BrowserFileInfo{std::move(name), size, "image/png", 0});
        page_->Dispatch(page_->Find("#file"), "change", change);
    }
    // The page's file holds `content`; each read returns the part asked for.
    void PageFileHolds(std::string content) {
        // Arguments 2 and 3 are the offset and the count. The last piece may be shorter than asked
        // for, and an offset at or past the end gives an empty piece, which tells the reader that
        // the file is finished.
        js_->Setup("__velmora.readFile").Responds([content](const FakeJSRuntime::Call& call) {
            auto offset = call.Argument<std::size_t>(2);
            auto count = call.Argument<std::size_t>(3);
            std::string part = offset < content.size() ? content.substr(offset, count) : "";
            return boost::json::value(Runtime::Base64::Encode(part));
        });
    }
    // Opening the stream can already throw when the stated size is over the maximum. Otherwise the
    // dispatcher runs the asynchronous read to its end, and failures during it are thrown from
    // here.
    std::vector<std::uint8_t> ReadAll(std::int64_t maximum) {
        auto stream = uploader_->Chosen->OpenReadStream(maximum);
        return page_->Dispatcher().RunUntilComplete(stream->ReadAllAsync());
    }

    std::shared_ptr<FakeJSRuntime> js_ = std::make_shared<FakeJSRuntime>();
    std::unique_ptr<TestRenderer> page_;
    std::shared_ptr<Uploader> uploader_;
};

TEST_F(InputFileTest, ReadsTheChosenFileFromThePage) {
    // These 716,800 bytes need more than one piece and stay below the limit of 1,048,576. The
    // first byte differs from the rest, so a first piece that was repeated or misplaced would show
    // in the comparison.
    std::string content(700 * 1024, 'x');
    content[0] = 'a';
    PageFileHolds(content);
    Choose("scan.png", static_cast<std::int64_t>(content.size()));
    ASSERT_TRUE(uploader_->Chosen);
    EXPECT_EQ(uploader_->Chosen->Name(), "scan.png");
    EXPECT_EQ(uploader_->Chosen->ContentType(), "image/png");
    auto bytes = ReadAll(1024 * 1024);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content);
    auto reads = js_->CallsTo("__velmora.readFile");
    ASSERT_EQ(reads.size(), 3u);  // two pieces and the end
    // The first argument refers to the input element, which tells the page whose file to read.
    EXPECT_EQ(reads[0].ElementArgument(0), page_->Find("#file").Reference());
}

TEST_F(InputFileTest, FileOverTheLimitFailsItsRead) {
    // The stated size alone exceeds the limit, so opening throws before any content is requested;
    // no page file is set up yet.
    Choose("huge.png", 2'000'000);
    EXPECT_THROW(uploader_->Chosen->OpenReadStream(1'000'000), FileSizeLimitException);

    // A file that grew in the page after it was chosen fails once past the limit.
    PageFileHolds(std::string(1500, 'y'));
    // The stated 1000 bytes pass the check on opening, but the page delivers 1500, so the limit is
    // met again while reading. With a maximum of 1500 the same file reads fully: the limit itself
    // is allowed, and the stated size does not cut the content short.
    Choose("growing.png", 1000);
    EXPECT_THROW(ReadAll(1000), FileSizeLimitException);
    EXPECT_EQ(ReadAll(1500).size(), 1500u);
}

TEST_F(InputFileTest, AChangeWithoutFilesGivesNoFile) {
    // Chooses a real file first, so that the null below can only come from the second event. That
    // event still counts as a change.
    Choose("a.png", 1);
    page_->Dispatch(page_->Find("#file"), "change", ChangeEventArgs{});
    EXPECT_EQ(uploader_->Changes, 2);
    EXPECT_EQ(uploader_->Chosen, nullptr);
}

}  // namespace
}  // namespace Velmora::Components
