/*
 * Tests the credential picker over a fake password store and a fake dialog, both answered by the
 * test. A pick asks the store for the site's credentials, shows the user names in a dialog and
 * maps the chosen index back to a credential. Nothing resumes by itself: Pick() and Answer() run
 * the loop until idle, and a test that completes a source directly has to do so too. The last
 * tests cover the null picker and the credential type itself.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "host/services/CredentialPickerService.h"
#include "runtime/tasks/CancellationTokenSource.h"
#include "runtime/tasks/RunLoopDispatcher.h"
#include "runtime/tasks/TaskCompletionSource.h"
#include "shared/services/NullCredentialPickerService.h"

namespace Velmora::Host::Services {
namespace {

using Shared::Services::SavedCredential;
using Result = std::optional<SavedCredential>;

// The two requests behave differently: the availability check stays open until the test completes
// Availability, while the search answers at once from Saved. Both record the origin they were
// asked for.
struct FakeSource : Linux::ISavedPasswordSource {
    std::vector<SavedCredential> Saved;
    std::vector<std::string> AskedOrigins;
    bool Fail = false;
    std::vector<std::string> CheckedOrigins;
    Runtime::Task<bool> HasSavedPasswordAsync(std::string origin) override {
        CheckedOrigins.push_back(origin);
        return Availability.Task();
    }
    Runtime::TaskCompletionSource<bool> Availability;
    Runtime::Task<std::vector<SavedCredential>> FindForOriginAsync(std::string origin) override {
        AskedOrigins.push_back(origin);
        if (Fail) {
            // The failure arrives through the task, as from an asynchronous store, and is not
            // thrown by the call itself.
            return Runtime::Task<std::vector<SavedCredential>>::FromException(
                std::make_exception_ptr(std::runtime_error("locked")));
        }
        return Runtime::Task<std::vector<SavedCredential>>::FromResult(Saved);
    }
};

// The user's answer is given by the test, for each dialog shown.
struct FakeChooser : Linux::ICredentialChooser {
    std::vector<std::vector<std::string>> Shown;
    // Grows together with Shown, so one index names a dialog's user names and its answer.
    std::vector<Runtime::TaskCompletionSource<std::optional<std::size_t>>> Answers;
    Runtime::Task<std::optional<std::size_t>> ChooseAsync(
        std::vector<std::string> usernames) override {
        Shown.push_back(std::move(usernames));
        Answers.emplace_back();
        return Answers.back().Task();
    }
};

class CredentialPickerServiceTest : public ::testing::Test {
protected:
    // Dialogs still open at the end are dismissed, so no pick is left waiting.
    ~CredentialPickerServiceTest() override {
        // The Try forms leave answers alone that a test has already given.
        source->Availability.TrySetResult(false);
        for (auto& answer : chooser->Answers) answer.TrySetResult(std::nullopt);
        loop.RunUntilIdle();
    }

    // Runs the pick as far as it gets, usually to the open dialog, so the returned task may still
    // be pending.
    Runtime::Task<Result> Pick(Runtime::CancellationToken token = {}) {
        auto task = picker.PickSavedCredentialAsync(token);
        loop.RunUntilIdle();
        return task;
    }
    void Answer(std::size_t dialog, std::optional<std::size_t> choice) {
        // at() throws for a dialog that was not shown, so a wrong dialog number fails the test.
        chooser->Answers.at(dialog).TrySetResult(choice);
        loop.RunUntilIdle();
    }

    Runtime::RunLoopDispatcher loop;
    std::shared_ptr<FakeSource> source = std::make_shared<FakeSource>();
    std::shared_ptr<FakeChooser> chooser = std::make_shared<FakeChooser>();
    // Declared last because its construction already starts the availability check on the source;
    // it is also destroyed before the fakes.
    CredentialPickerService picker{source, chooser, "https://account.example.org"};
};

TEST_F(CredentialPickerServiceTest, OffersTheSitesUserNamesAndAnswersTheChosenCredential) {
    // The entry without a user name is left out, so choice 0 means "ann" although she is second in
    // this list. An empty password does not exclude an entry: choice 1 is "bob".
    source->Saved = {{"", "no-name"}, {"ann", "pw-a"}, {"bob", ""}};
    const struct {
        std::optional<std::size_t> Choice;
        Result Expected;
    } cases[] = {
        {0, SavedCredential{"ann", "pw-a"}},
        {1, SavedCredential{"bob", ""}},
        {std::nullopt, std::nullopt},  // dismissed
    };
    // The index serves as case and dialog number, since each pick here opens exactly one dialog.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto pick = Pick();
        EXPECT_EQ(chooser->Shown.at(i), (std::vector<std::string>{"ann", "bob"}));
        Answer(i, cases[i].Choice);
        EXPECT_EQ(pick.Result(), cases[i].Expected);
    }
    EXPECT_EQ(source->AskedOrigins.front(), "https://account.example.org");
}

TEST_F(CredentialPickerServiceTest, NothingSavedOrAFailingStoreAnswersNothingWithoutADialog) {
    // Without a user name there is nothing to list, so this counts as nothing saved.
    source->Saved = {{"", "only-a-password"}};
    EXPECT_EQ(Pick().Result(), std::nullopt);
    source->Fail = true;
    EXPECT_EQ(Pick().Result(), std::nullopt);
    EXPECT_TRUE(chooser->Shown.empty());
}

TEST_F(CredentialPickerServiceTest, ASecondPickWhileOneIsOpenAnswersNothingAtOnce) {
    source->Saved = {{"ann", "pw-a"}};
    auto first = Pick();
    auto second = Pick();
    // Stops the test here if the second pick is pending, before its result is read.
    ASSERT_TRUE(second.IsCompleted());
    EXPECT_EQ(second.Result(), std::nullopt);
    EXPECT_EQ(chooser->Shown.size(), 1u);
    Answer(0, 0);
    EXPECT_EQ(first.Result(), (SavedCredential{"ann", "pw-a"}));
    // Free again.
    auto third = Pick();
    // This dialog is left open on purpose; the fixture's destructor dismisses it.
    EXPECT_EQ(chooser->Shown.size(), 2u);
}

TEST_F(CredentialPickerServiceTest, CancellingAnswersNothingAtOnceAndFreesThePicker) {
    source->Saved = {{"ann", "pw-a"}};
    Runtime::CancellationTokenSource cancel;
    auto pick = Pick(cancel.Token());
    // The dialog is still unanswered, so the pick has to end through the token alone.
    cancel.Cancel();
    loop.RunUntilIdle();
    ASSERT_TRUE(pick.IsCompleted());
    EXPECT_EQ(pick.Result(), std::nullopt);
    Answer(0, 0);  // the dialog's late answer goes nowhere
    EXPECT_EQ(pick.Result(), std::nullopt);

    Runtime::CancellationTokenSource already;
    already.Cancel();
    auto late = Pick(already.Token());
    EXPECT_EQ(late.Result(), std::nullopt);
    // One dialog from the first pick and one from this one, which also shows that cancelling freed
    // the picker.
    EXPECT_EQ(chooser->Shown.size(), 2u);  // the request still went out
}

TEST_F(CredentialPickerServiceTest, SupportedOnlyOnceTheStoreFoundAPasswordOfTheSite) {
    // The check is asked once, for the website, and the answer is awaited without blocking.
    EXPECT_EQ(source->CheckedOrigins, std::vector<std::string>{"https://account.example.org"});
    EXPECT_FALSE(picker.IsSupported()) << "no answer yet";
    source->Availability.SetResult(true);
    // The answer reaches the picker only when the loop runs.
    loop.RunUntilIdle();
    EXPECT_TRUE(picker.AvailabilityChecked().IsCompleted());
    EXPECT_TRUE(picker.IsSupported());

    const struct {
        const char* Name;
        std::function<void(Runtime::TaskCompletionSource<bool>&)> Answer;
    } refusals[] = {
        {"none saved", [](auto& answer) { answer.SetResult(false); }},
        {"store failed",
         [](auto& answer) {
             answer.SetException(std::make_exception_ptr(std::runtime_error("no service")));
         }},
    };
    // Each refusal needs its own source and picker: the fixture's check is already answered, and
    // it is made only once per picker.
    for (const auto& refusal : refusals) {
        auto other = std::make_shared<FakeSource>();
        CredentialPickerService checked{other, chooser, "https://account.example.org"};
        refusal.Answer(other->Availability);
        loop.RunUntilIdle();
        EXPECT_TRUE(checked.AvailabilityChecked().IsCompleted()) << refusal.Name;
        EXPECT_FALSE(checked.IsSupported()) << refusal.Name;
    }
}

TEST_F(CredentialPickerServiceTest, NothingIsEverSaved) {
    // The result is read without running the loop, so the refusal has to be complete on return.
    EXPECT_FALSE(picker.TrySaveCredentialAsync("ann", "pw", {}).Result());

    Shared::Services::NullCredentialPickerService none;
    EXPECT_FALSE(none.IsSupported());
    EXPECT_EQ(none.PickSavedCredentialAsync({}).Result(), std::nullopt);
    EXPECT_FALSE(none.TrySaveCredentialAsync("ann", "pw", {}).Result());
}

// The comparison respects letter case in both the user name and the password.
TEST(SavedCredentialTest, ComparesByValueAndNeverPrintsThePassword) {
    EXPECT_EQ((SavedCredential{"ann", "pw"}), (SavedCredential{"ann", "pw"}));
    EXPECT_NE((SavedCredential{"ann", "pw"}), (SavedCredential{"Ann", "pw"}));
    EXPECT_NE((SavedCredential{"ann", "pw"}), (SavedCredential{"ann", "PW"}));
    std::ostringstream printed;
    printed << SavedCredential{"ann", "secret-pw"};
    EXPECT_NE(printed.str().find("ann"), std::string::npos);
    EXPECT_EQ(printed.str().find("secret-pw"), std::string::npos);
}

}  // namespace
}  // namespace Velmora::Host::Services
