#include <gtest/gtest.h>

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

struct FakeSource : Linux::ISavedPasswordSource {
    bool Available = true;
    std::vector<SavedCredential> Saved;
    std::vector<std::string> AskedOrigins;
    bool Fail = false;
    bool IsAvailable() override { return Available; }
    Runtime::Task<std::vector<SavedCredential>> FindForOriginAsync(std::string origin) override {
        AskedOrigins.push_back(origin);
        if (Fail) {
            return Runtime::Task<std::vector<SavedCredential>>::FromException(
                std::make_exception_ptr(std::runtime_error("locked")));
        }
        return Runtime::Task<std::vector<SavedCredential>>::FromResult(Saved);
    }
};

// The user's answer is given by the test, for each dialog shown.
struct FakeChooser : Linux::ICredentialChooser {
    std::vector<std::vector<std::string>> Shown;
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
        for (auto& answer : chooser->Answers) answer.TrySetResult(std::nullopt);
        loop.RunUntilIdle();
    }

    Runtime::Task<Result> Pick(Runtime::CancellationToken token = {}) {
        auto task = picker.PickSavedCredentialAsync(token);
        loop.RunUntilIdle();
        return task;
    }
    void Answer(std::size_t dialog, std::optional<std::size_t> choice) {
        chooser->Answers.at(dialog).TrySetResult(choice);
        loop.RunUntilIdle();
    }

    Runtime::RunLoopDispatcher loop;
    std::shared_ptr<FakeSource> source = std::make_shared<FakeSource>();
    std::shared_ptr<FakeChooser> chooser = std::make_shared<FakeChooser>();
    CredentialPickerService picker{source, chooser, "https://account.example.org"};
};

TEST_F(CredentialPickerServiceTest, OffersTheSitesUserNamesAndAnswersTheChosenCredential) {
    source->Saved = {{"", "no-name"}, {"ann", "pw-a"}, {"bob", ""}};
    const struct {
        std::optional<std::size_t> Choice;
        Result Expected;
    } cases[] = {
        {0, SavedCredential{"ann", "pw-a"}},
        {1, SavedCredential{"bob", ""}},
        {std::nullopt, std::nullopt},  // dismissed
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto pick = Pick();
        EXPECT_EQ(chooser->Shown.at(i), (std::vector<std::string>{"ann", "bob"}));
        Answer(i, cases[i].Choice);
        EXPECT_EQ(pick.Result(), cases[i].Expected);
    }
    EXPECT_EQ(source->AskedOrigins.front(), "https://account.example.org");
}

TEST_F(CredentialPickerServiceTest, NothingSavedOrAFailingStoreAnswersNothingWithoutADialog) {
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
    ASSERT_TRUE(second.IsCompleted());
    EXPECT_EQ(second.Result(), std::nullopt);
    EXPECT_EQ(chooser->Shown.size(), 1u);
    Answer(0, 0);
    EXPECT_EQ(first.Result(), (SavedCredential{"ann", "pw-a"}));
    // Free again.
    auto third = Pick();
    EXPECT_EQ(chooser->Shown.size(), 2u);
}

TEST_F(CredentialPickerServiceTest, CancellingAnswersNothingAtOnceAndFreesThePicker) {
    source->Saved = {{"ann", "pw-a"}};
    Runtime::CancellationTokenSource cancel;
    auto pick = Pick(cancel.Token());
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
    EXPECT_EQ(chooser->Shown.size(), 2u);  // the request still went out
}

TEST_F(CredentialPickerServiceTest, SupportFollowsTheStoreAndNothingIsEverSaved) {
    EXPECT_TRUE(picker.IsSupported());
    source->Available = false;
    EXPECT_FALSE(picker.IsSupported());
    EXPECT_FALSE(picker.TrySaveCredentialAsync("ann", "pw", {}).Result());

    Shared::Services::NullCredentialPickerService none;
    EXPECT_FALSE(none.IsSupported());
    EXPECT_EQ(none.PickSavedCredentialAsync({}).Result(), std::nullopt);
    EXPECT_FALSE(none.TrySaveCredentialAsync("ann", "pw", {}).Result());
}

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
