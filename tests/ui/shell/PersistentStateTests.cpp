/*
 * Checks how the hub writes its state as one JSON document, reads it back, and clears it. Tests
 * set hub members or plant a document in the in-memory storage, run one operation through
 * Completed, and then compare the stored text, the members and the events raised. Completed
 * expects the task to be finished already and lets its failure surface as an exception, so no
 * dispatcher is needed. Several cases fix the order of storage calls, memory changes and events,
 * because a failure halfway through must leave a known state.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "runtime/json/JsonException.h"
#include "ui/shell/HubFixture.h"
#include "ui/shell/services/UiStorageKeys.h"

namespace Velmora::UI::Shared::Testing {
namespace {

using Services::UiStorageKeys;

// All nine members are written even when empty. The explicit false matters: a document without the
// flag loads as true.
constexpr const char* BlankDocument =
    R"({"UserId":null,"OpenResourceId":null,"OpenResourceTitle":null,)"
    R"("OpenResourceSearchPhrase":null,"OpenResourcePageNumber":null,)"
    R"("OpenResourceCoverImageUrl":null,"OpenResourceLastAccessed":null,"ThreadId":null,)"
    R"("HasUnreadAnnouncements":false})";

class PersistentStateTest : public HubFixture {
protected:
    // at() throws if nothing was saved, so a missing document fails the test instead of comparing
    // as empty text.
    std::string StoredDocument() const {
        return storage->Items.at(std::string(UiStorageKeys::UiState));
    }
    // Writes straight into the map, so planting a document neither adds to Calls nor triggers
    // FailOn.
    void StoreDocument(std::string json) {
        storage->Items[std::string(UiStorageKeys::UiState)] = std::move(json);
    }
    // Leaves the last-accessed time, the thread and the unread flag alone; tests that need them
    // set them. The quotes in the title make JSON escaping part of each round trip.
    void OpenSomeResource() {
        hub.UserId = "user-7";
        hub.OpenResourceId = 12;
        hub.OpenResourceTitle = "Dosing \"guide\"";
        hub.OpenResourceSearchPhrase = "renal";
        hub.OpenResourcePageNumber = 4;
        hub.OpenResourceCoverImageUrl = "https://cdn.example/12.png";
    }
};

TEST_F(PersistentStateTest, FreshHubSavesABlankDocument) {
    Completed(hub.SaveToStorage());
    EXPECT_EQ(StoredDocument(), BlankDocument);
}

TEST_F(PersistentStateTest, SavedDocumentCarriesTheOpenResourceButNeverTheThread) {
    OpenSomeResource();
    // The hub holds thread 99, yet the document must say "ThreadId":null.
    hub.ThreadId = 99;
    hub.SetHasUnreadAnnouncements(true);

    Completed(hub.SaveToStorage());

    EXPECT_EQ(StoredDocument(),
              R"({"UserId":"user-7","OpenResourceId":12,"OpenResourceTitle":"Dosing \"guide\"",)"
              R"("OpenResourceSearchPhrase":"renal","OpenResourcePageNumber":4,)"
              R"("OpenResourceCoverImageUrl":"https://cdn.example/12.png",)"
              R"("OpenResourceLastAccessed":null,"ThreadId":null,"HasUnreadAnnouncements":true})");
}

TEST_F(PersistentStateTest, LoadRestoresWhatSaveWrote) {
    OpenSomeResource();
    hub.OpenResourceLastAccessed = now;
    hub.SetHasUnreadAnnouncements(true);
    Completed(hub.SaveToStorage());

    // A second hub over the same storage starts without these values, so what it holds after
    // loading can only come from the document.
    Services::DataTransferService other(storage, localization);
    Completed(other.LoadFromStorage());

    EXPECT_EQ(other.UserId, "user-7");
    EXPECT_EQ(other.OpenResourceId, 12);
    EXPECT_EQ(other.OpenResourceTitle, "Dosing \"guide\"");
    EXPECT_EQ(other.OpenResourceSearchPhrase, "renal");
    EXPECT_EQ(other.OpenResourcePageNumber, 4);
    EXPECT_EQ(other.OpenResourceCoverImageUrl, "https://cdn.example/12.png");
    // Compared in ticks, so a loss of precision in the stored time would show.
    EXPECT_EQ(other.OpenResourceLastAccessed->Ticks(), now.Ticks());
    EXPECT_TRUE(other.HasUnreadAnnouncements());
}

TEST_F(PersistentStateTest, EmptyObjectEmptiesTheResourceAndRaisesTheUnreadFlag) {
    OpenSomeResource();
    hub.ThreadId = 5;
    auto raised = CountRaises(hub.OnUnreadAnnouncementsChanged);
    // Only a thread is present. The missing resource members must overwrite the open resource with
    // nothing, while the stored 42 is ignored and the hub keeps its thread 5.
    StoreDocument(R"({"ThreadId":42})");

    Completed(hub.LoadFromStorage());

    EXPECT_FALSE(hub.UserId.has_value());
    EXPECT_FALSE(hub.OpenResourceId.has_value());
    EXPECT_FALSE(hub.OpenResourceTitle.has_value());
    // A missing flag counts as true. It was false before, so the change is announced exactly once.
    EXPECT_TRUE(hub.HasUnreadAnnouncements());
    EXPECT_EQ(*raised, 1);
    EXPECT_EQ(hub.ThreadId, 5);
}

TEST_F(PersistentStateTest, NamesDifferingInCaseAreIgnored) {
    // Matching is case-sensitive: "userId" sets nothing, while the correctly spelled
    // OpenResourceId in the same document is still read.
    StoreDocument(R"({"userId":"x","OpenResourceId":3,"hasUnreadAnnouncements":false})");
    Completed(hub.LoadFromStorage());
    EXPECT_FALSE(hub.UserId.has_value());
    EXPECT_EQ(hub.OpenResourceId, 3);
    EXPECT_TRUE(hub.HasUnreadAnnouncements());  // the flag counted as absent
}

TEST_F(PersistentStateTest, NothingStoredChangesNothing) {
    // Empty text, blank text and a JSON null all mean that there is no document. That differs from
    // an object without members, which empties the resource.
    for (const char* text : {"", "  \n\t", "null"}) {
        OpenSomeResource();
        StoreDocument(text);
        Completed(hub.LoadFromStorage());
        EXPECT_EQ(hub.OpenResourceId, 12) << '"' << text << '"';
        // A flag still false shows that the missing-member rule, which would turn it on, was not
        // applied.
        EXPECT_FALSE(hub.HasUnreadAnnouncements()) << '"' << text << '"';
    }
}

TEST_F(PersistentStateTest, UnreadableDocumentFaultsBeforeAnyMemberChanges) {
    // A wrong type, a number for a boolean, a cut-off object and an array at the top. In the first
    // three, "other" comes before the fault, so assigning members while parsing would leave it in
    // UserId.
    const char* documents[] = {
        R"({"UserId":"other","OpenResourceId":"12"})",  // text where a number belongs
        R"({"UserId":"other","HasUnreadAnnouncements":1})",
        R"({"UserId":"other",)",
        R"(["UserId"])",
    };
    for (const char* document : documents) {
        OpenSomeResource();
        StoreDocument(document);
        EXPECT_THROW(Completed(hub.LoadFromStorage()), Runtime::JsonException) << document;
        EXPECT_EQ(hub.UserId, "user-7") << document;
        EXPECT_EQ(hub.OpenResourceId, 12) << document;
    }
}

TEST_F(PersistentStateTest, ClearOpenResourceKeepsUserAndFlagAndRaisesNothing) {
    OpenSomeResource();
    hub.SetHasUnreadAnnouncements(true);
    auto resourceChanged = CountRaises(hub.OnResourceChanged);

    Completed(hub.ClearOpenResource());

    // The clearing is saved at once, as the stored text below shows, but listeners are not told of
    // it.
    EXPECT_EQ(*resourceChanged, 0);
    EXPECT_EQ(StoredDocument(),
              R"({"UserId":"user-7","OpenResourceId":null,"OpenResourceTitle":null,)"
              R"("OpenResourceSearchPhrase":null,"OpenResourcePageNumber":null,)"
              R"("OpenResourceCoverImageUrl":null,"OpenResourceLastAccessed":null,)"
              R"("ThreadId":null,"HasUnreadAnnouncements":true})");
}

TEST_F(PersistentStateTest, ResetStoresABlankDocumentAndKeepsHandOvers) {
    OpenSomeResource();
    hub.SetHasUnreadAnnouncements(true);
    // A null entry is enough, since only the emptying of the list is checked.
    hub.Messages->push_back(nullptr);
    hub.ThreadId = 3;
    hub.Suggestions = std::vector<std::string>{"more?"};
    hub.ShowFirstRenderChatComponentAnimations = false;
    hub.ResourcesLastFetched = now;
    hub.PendingChatQuestion = "queued question";
    hub.PostLoginReturnUrl = "/contest";
    hub.SetPendingDeepLinkUrl("/resources");
    hub.IsChatStreaming = true;
    hub.EnqueueBadgeNotifications({Badge("kept")});
    // Stored under its own key, so removing the state document must not take it along.
    Completed(hub.SetPersistentReturnUrlAsync("/contest"));
    const std::string instance = hub.DiagnosticInstanceId();
    std::vector<std::string> events;
    auto unread = hub.OnUnreadAnnouncementsChanged.Subscribe([&] { events.push_back("unread"); });
    auto resource = hub.OnResourceChanged.Subscribe([&] { events.push_back("resource"); });
    // Drops the calls made during setup, so the list below holds only those of the reset.
    storage->Calls.clear();

    Completed(hub.ClearStorageAndResetState());

    // The old document is removed before the blank one is written; the two failure tests below
    // depend on this order.
    EXPECT_EQ(storage->Calls,
              (std::vector<std::string>{"Remove Velmora.UiState", "Set Velmora.UiState"}));
    EXPECT_EQ(events, (std::vector<std::string>{"unread", "resource"}));
    EXPECT_EQ(StoredDocument(), BlankDocument);
    EXPECT_TRUE(hub.Messages->empty());
    // The condition is true as soon as one of these optionals holds a value, so one check covers
    // all five.
    EXPECT_FALSE(hub.UserId || hub.OpenResourceId || hub.ThreadId || hub.Suggestions ||
                 hub.ResourcesLastFetched);
    EXPECT_TRUE(hub.ShowFirstRenderChatComponentAnimations);
    EXPECT_EQ(hub.PendingChatQuestion, "queued question");
    EXPECT_EQ(hub.PostLoginReturnUrl, "/contest");
    EXPECT_EQ(hub.PendingDeepLinkUrl(), "/resources");
    EXPECT_TRUE(hub.IsChatStreaming);
    EXPECT_EQ(hub.DiagnosticInstanceId(), instance);
    EXPECT_EQ(storage->Items.at(std::string(UiStorageKeys::ReturnUrl)), "/contest");
    std::optional<Velmora::Shared::Models::Gamification::BadgeEarnedResult> badge;
    EXPECT_TRUE(hub.TryDequeueBadgeNotification(badge));

    // Loading the blank document keeps the flag off because it stores an explicit false.
    Completed(hub.LoadFromStorage());
    EXPECT_FALSE(hub.HasUnreadAnnouncements());
}

TEST_F(PersistentStateTest, FailedRemovalResetsNothing) {
    OpenSomeResource();
    // Removal is the first step, so its failure ends the reset before memory is touched.
    storage->FailOn = "Remove";
    EXPECT_THROW(Completed(hub.ClearStorageAndResetState()), std::runtime_error);
    EXPECT_EQ(hub.UserId, "user-7");
}

TEST_F(PersistentStateTest, FailedFinalSaveResetsMemoryButRaisesNoResourceChange) {
    OpenSomeResource();
    auto resourceChanged = CountRaises(hub.OnResourceChanged);
    // Removal succeeds and memory is emptied, then the save fails. The resource event comes only
    // after a successful save, so its count stays 0 although UserId is already gone.
    storage->FailOn = "Set";
    EXPECT_THROW(Completed(hub.ClearStorageAndResetState()), std::runtime_error);
    EXPECT_FALSE(hub.UserId.has_value());
    EXPECT_EQ(*resourceChanged, 0);
}

}  // namespace
}  // namespace Velmora::UI::Shared::Testing
