// What the diff sends: keyed moves, call-site matching, appends (also of append-only texts),
// attributes and properties.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

#include "components/AppendOnlyText.h"
#include "components/BatchInspection.h"
#include "components/ComponentBase.h"
#include "components/PageTitle.h"
#include "components/testing/TestRenderer.h"

namespace Velmora::Components {
namespace {

using Testing::DomNode;
using Testing::TestRenderer;
using Tests::CountOperations;
using Tests::ReadOperations;

// Counts its own initialisations, so a test can tell a row that was kept, whose count stays 1,
// from one that was created again.
class Row : public ComponentBase {
public:
    int Id = 0;
    int Initialisations = 0;

protected:
    void OnInitialized() override { ++Initialisations; }
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.Element("li", {{"class", "row"}, {"data-id", Id}}, std::to_string(Id));
    }
};

// Renders the same ids twice, once as keyed components and once as keyed plain elements, so one
// change of Order exercises both kinds of match. The optional banner comes before both lists and
// shifts their positions when it appears.
class Table : public ComponentBase {
public:
    std::vector<int> Order;
    bool ShowBanner = false;
    // Filled during rendering and never pruned: an id dropped from Order keeps its last row here.
    std::map<int, std::shared_ptr<Row>> Rows;

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        if (ShowBanner) b.Element("div", {{"class", "banner"}}, "banner");
        b.Element("ul", {{"id", "components"}}, [&] {
            for (int id : Order)
                Rows[id] = b.Key(id).Component<Row>([&](Row& row) { row.Id = id; });
        });
        b.Element("ol", {{"id", "elements"}}, [&] {
            for (int id : Order) b.Key(id).Element("li", {{"data-id", id}}, std::to_string(id));
        });
    }
};

// Leaves a space after each text, the last included, which is why expected strings end in one.
std::string Texts(TestRenderer& page, std::string_view selector) {
    std::string texts;
    for (DomNode* node : page.FindAll(selector)) texts += node->TextContent() + " ";
    return texts;
}

TEST(KeyedDiff, ReorderingMovesNodesAndKeepsInstancesAndElements) {
    TestRenderer page;
    // Switched on before the first render, so the batch of the later update can be read back from
    // the page.
    page.Page().SetRecordBatches(true);
    auto table = page.Render<Table>([](Table& t) { t.Order = {1, 2, 3, 4, 5}; });
    // A copy of the map, since the next render assigns into table->Rows. The shared pointers also
    // keep row 2 alive for the disposal check.
    auto before = table->Rows;
    // Node addresses are remembered by id; finding the same address after the update shows that
    // the element was moved and not rebuilt.
    std::map<int, DomNode*> elements;
    for (DomNode* li : page.FindAll("#elements li"))
        elements[std::stoi(*li->GetAttribute("data-id"))] = li;
    std::map<int, DomNode*> rowElements;
    for (DomNode* li : page.FindAll("#components li"))
        rowElements[std::stoi(*li->GetAttribute("data-id"))] = li;

    // Drops 2, adds 6 and changes the relative order of the four ids that stay, so one update
    // needs removal, insertion and moves.
    page.SetParameters(table, [](Table& t) { t.Order = {5, 3, 1, 6, 4}; });

    EXPECT_EQ(Texts(page, "#components li"), "5 3 1 6 4 ");
    EXPECT_EQ(Texts(page, "#elements li"), "5 3 1 6 4 ");
    // The ids present in both orders; 2 and 6 have no counterpart to compare.
    for (int id : {1, 3, 4, 5}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(table->Rows[id], before[id]);
        EXPECT_EQ(table->Rows[id]->Initialisations, 1);
        EXPECT_EQ(page.Find("#elements li[data-id=" + std::to_string(id) + "]").Parent(),
                  elements[id]->Parent());
        EXPECT_EQ(page.FindAll("#elements li[data-id='" + std::to_string(id) + "']")[0],
                  elements[id]);
        EXPECT_EQ(page.FindAll("#components li[data-id='" + std::to_string(id) + "']")[0],
                  rowElements[id]);
    }
    EXPECT_TRUE(before[2]->IsDisposed());

    auto operations = ReadOperations(page.Page().Batches().back());
    // Requires that moves happen but not how many, so the test does not depend on how the diff
    // picks the nodes that stay put.
    EXPECT_GT(CountOperations(operations, PatchOp::Move), 0);
    // Only row 6 is new: one insert per list (its element, its component anchor), one for its <li>.
    EXPECT_EQ(CountOperations(operations, PatchOp::Insert), 3);
    // Id 2 leaves both lists at the cost of one removal each; the <li> inside its component needs
    // no removal of its own.
    EXPECT_EQ(CountOperations(operations, PatchOp::Remove), 2);
}

// Toggles an element in front of unkeyed siblings. Matching purely by position would pair the list
// with the banner and recreate the row below it; matching by call site leaves the row instance and
// the list node in place both times.
TEST(KeyedDiff, AConditionalElementDoesNotDisturbItsSiblings) {
    TestRenderer page;
    auto table = page.Render<Table>([](Table& t) { t.Order = {1}; });
    auto row = table->Rows[1];
    DomNode* list = &page.Find("#components");
    // Changes one member of the live instance, so Order stays {1} from the first render.
    page.SetParameters(table, [](Table& t) { t.ShowBanner = true; });
    EXPECT_TRUE(page.TryFind(".banner"));
    page.SetParameters(table, [](Table& t) { t.ShowBanner = false; });
    EXPECT_FALSE(page.TryFind(".banner"));
    EXPECT_EQ(table->Rows[1], row);
    EXPECT_EQ(row->Initialisations, 1);
    EXPECT_EQ(&page.Find("#components"), list);
}

// Dereferences Text while rendering, so the parent has to set it before the first render.
class Note : public ComponentBase {
public:
    std::shared_ptr<std::string> Text;

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override { b.Element("p", {}, *Text); }
};

// Uses the shared pointer itself as the key, so a note belongs to an object and not to its
// position or its string.
class Notes : public ComponentBase {
public:
    std::vector<std::shared_ptr<std::string>> Items;
    std::vector<std::shared_ptr<Note>> Shown;

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        // Shown mirrors the current render in order; without the clearing, the instances of
        // earlier renders would stay in front.
        Shown.clear();
        for (const auto& item : Items) {
            Shown.push_back(b.Key(item).Component<Note>([&](Note& note) { note.Text = item; }));
        }
    }
};

// Swapping the two objects must swap the component instances with them: the note shown first
// afterwards is the one that was second. Checking the HTML alone would not tell this from two
// notes that had merely received new texts.
TEST(KeyedDiff, ObjectKeysFollowTheObject) {
    TestRenderer page;
    auto a = std::make_shared<std::string>("a");
    auto b = std::make_shared<std::string>("b");
    auto notes = page.Render<Notes>([&](Notes& n) { n.Items = {a, b}; });
    auto first = notes->Shown;
    page.SetParameters(notes, [&](Notes& n) { n.Items = {b, a}; });
    EXPECT_EQ(page.Html(), "<p>b</p><p>a</p>");
    EXPECT_EQ(notes->Shown[0], first[1]);
    EXPECT_EQ(notes->Shown[1], first[0]);
}

TEST(KeyedDiff, AnObjectKeyComparesTheOwnerNotTheAddress) {
    auto first = std::make_shared<int>(1);
    auto second = std::make_shared<int>(2);
    // The aliasing constructor shares ownership with second but points at first's integer. Its
    // get() equals first.get(), so a key that compared addresses would take the two for one
    // object.
    std::shared_ptr<int> sameAddressOtherOwner(second, first.get());
    EXPECT_EQ(RenderKey(first), RenderKey(first));
    EXPECT_FALSE(RenderKey(first) == RenderKey(second));
    EXPECT_FALSE(RenderKey(first) == RenderKey(sameAddressOtherOwner));
    // The type of a key counts as well: the number 1 and the text "1" stay distinct.
    EXPECT_FALSE(RenderKey(1) == RenderKey("1"));
}

// Every paragraph comes from one call site and has no key, which leaves position as the way to
// tell them apart.
class Lines : public ComponentBase {
public:
    std::vector<std::string> Items;

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        for (const auto& item : Items) b.Element("p", {}, item);
    }
};

// Dropping the first of a, b, c shows the cost of having no keys. The first paragraph is rewritten
// from a to b, the second from b to c, and the third is removed: two SetText and one Remove, where
// keys would let the nodes of b and c be kept.
TEST(UnkeyedDiff, ItemsMatchByPositionWithoutMoves) {
    TestRenderer page;
    page.Page().SetRecordBatches(true);
    auto lines = page.Render<Lines>([](Lines& l) { l.Items = {"a", "b", "c"}; });
    DomNode* first = &page.Find("p");
    page.SetParameters(lines, [](Lines& l) { l.Items = {"b", "c"}; });
    EXPECT_EQ(page.Html(), "<p>b</p><p>c</p>");
    // The same node as before, although it now shows b.
    EXPECT_EQ(&page.Find("p"), first);
    auto operations = ReadOperations(page.Page().Batches().back());
    EXPECT_EQ(CountOperations(operations, PatchOp::Move), 0);
    EXPECT_EQ(CountOperations(operations, PatchOp::Remove), 1);
    EXPECT_EQ(CountOperations(operations, PatchOp::SetText), 2);
}

// Attribute kinds, appends and properties.
class Fields : public ComponentBase {
public:
    std::string Text = "Hello";
    std::string Title = "abc";
    bool Disabled = false;
    // While unset, the attribute is left out altogether and not written as an empty value.
    std::optional<int> MessageId;
    double Ratio = 0.5;
    std::string Entry;
    bool Accepted = false;
    // Filled in by the Ref call during rendering; its id must match that of the button in the
    // page.
    ElementReference Button;

    // Changes the value from the component's side, unlike the input handler, which takes over what
    // the user typed. StateHasChanged requests the render that carries it to the page.
    void SetEntry(std::string entry) {
        Entry = std::move(entry);
        StateHasChanged();
    }

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.Element("p", {{"id", "text"}, {"title", Title}, {"data-message", MessageId}}, Text);
        b.Element("button", {{"disabled", Disabled}, {"data-ratio", Ratio}},
                  [&] { b.Ref(Button); });
        // Bound in both directions: the handler copies typed text into Entry, and rendering writes
        // Entry back as the value.
        b.Element("input", {{"id", "entry"}, {"value", Entry}},
                  [&] { b.OnInput([this](const ChangeEventArgs& e) { Entry = e.Text(); }); });
        b.Element("input", {{"id", "accept"}, {"type", "checkbox"}, {"checked", Accepted}}, [&] {
            b.OnChange([this](const ChangeEventArgs& e) { Accepted = e.Checked(); });
        });
        // Parsed as markup and not escaped as text, so the entity reads as a plain ampersand in
        // the page.
        b.Markup(R"(<svg viewBox="0 0 2 2"><path d="M0 0"/></svg><b>fixed &amp; bold</b>)");
    }
};

// Covers how each kind of value becomes an attribute. False and an unset optional leave it out,
// true writes an empty value, and a double is written in short form: 0.5 as "0.5" and 2 as "2".
// The second update checks that attributes can be withdrawn again.
TEST(AttributeDiff, ValuesAreWrittenByKind) {
    TestRenderer page;
    auto fields = page.Render<Fields>();
    EXPECT_EQ(page.Find("#text").OuterHtml(), R"(<p id="text" title="abc">Hello</p>)");
    EXPECT_EQ(page.Find("button").OuterHtml(), R"(<button data-ratio="0.5"></button>)");
    EXPECT_EQ(fields->Button.Id, page.Find("button").Id());
    EXPECT_EQ(page.Find("svg").OuterHtml(),
              R"(<svg viewBox="0 0 2 2"><path d="M0 0"></path></svg>)");
    EXPECT_EQ(page.Find("b").TextContent(), "fixed & bold");

    page.SetParameters(fields, [](Fields& f) {
        f.Disabled = true;
        f.MessageId = 42;
        f.Ratio = 2;
    });
    EXPECT_EQ(page.Find("#text").OuterHtml(),
              R"(<p id="text" title="abc" data-message="42">Hello</p>)");
    // The disabled attribute comes last although it is declared first, because it was added to an
    // element that already had data-ratio.
    EXPECT_EQ(page.Find("button").OuterHtml(), R"(<button data-ratio="2" disabled=""></button>)");
    page.SetParameters(fields, [](Fields& f) {
        f.Disabled = false;
        f.MessageId.reset();
    });
    EXPECT_EQ(page.Find("#text").OuterHtml(), R"(<p id="text" title="abc">Hello</p>)");
    EXPECT_EQ(page.Find("button").OuterHtml(), R"(<button data-ratio="2"></button>)");
}

// Starts from "Hello" and "abc". When the new value begins with the old one, just the rest is
// sent: "Hello, world" travels as ", world". "Hell" is a prefix of the old text, but an append
// cannot shorten, so it is sent whole like a replacement.
TEST(AttributeDiff, ExtendedTextAndAttributesAreSentAsTheirSuffix) {
    struct Case {
        const char* Name;
        std::string Text;
        std::string Title;
        PatchOp ExpectedText;
        PatchOp ExpectedTitle;
        const char* SentText;
    };
    const Case cases[] = {
        {"extended", "Hello, world", "abcdef", PatchOp::AppendText, PatchOp::AppendAttribute,
         ", world"},
        {"replaced", "Bye", "xyz", PatchOp::SetText, PatchOp::SetAttribute, "Bye"},
        {"shortened", "Hell", "ab", PatchOp::SetText, PatchOp::SetAttribute, "Hell"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TestRenderer page;
        page.Page().SetRecordBatches(true);
        auto fields = page.Render<Fields>();
        page.SetParameters(fields, [&](Fields& f) {
            f.Text = c.Text;
            f.Title = c.Title;
        });
        auto operations = ReadOperations(page.Page().Batches().back());
        // Unchanged attributes and the other elements add nothing to the batch, and the title
        // precedes the text. This is an ASSERT because the next lines index both entries.
        ASSERT_EQ(operations.size(), 2u);
        EXPECT_EQ(operations[0].Code, c.ExpectedTitle);
        EXPECT_EQ(operations[1].Code, c.ExpectedText);
        // The value is the last argument of the operation, whether it is a suffix or the whole
        // text.
        EXPECT_EQ(operations[1].Arguments.back().as_string(), c.SentText);
        EXPECT_EQ(page.Find("#text").TextContent(), c.Text);
        EXPECT_EQ(page.Find("#text").GetAttribute("title"), c.Title);
    }
}

// One value, written from a plain string or from an append-only text, as an attribute, a text
// and a property. Both forms of the text are written at one call site, so switching forms keeps
// the node.
class StreamedValue : public ComponentBase {
public:
    std::string Plain;
    std::optional<AppendOnlyText> Streamed;

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        // One value feeds both the title attribute and the textarea's value property, so each case
        // tests the two ways of writing it together.
        AttributeValue value = Streamed ? AttributeValue(*Streamed) : AttributeValue(Plain);
        // Taken once, ahead of the branch, and passed to both Text calls, which would otherwise be
        // told apart by their source lines.
        const auto textSite = std::source_location::current();
        b.Element("p", {{"title", value}}, [&] {
            if (Streamed) {
                b.Text(*Streamed, textSite);
            } else {
                b.Text(Plain, textSite);
            }
        });
        b.Element("textarea", {{"value", value}});
    }
};

// Builds a new append-only text on each call. Calling it again thus tests a text with other
// storage, even when the characters are equal, while Append on the existing one tests growth of
// the same text.
void Streamed(StreamedValue& v, std::string_view text) {
    v.Plain.clear();
    v.Streamed.emplace(text);
}

// Streamed has to be reset, since rendering prefers it to Plain whenever it holds a value.
void Plain(StreamedValue& v, std::string_view text) {
    v.Streamed.reset();
    v.Plain = text;
}

// Pairs a starting value with a change and states what may be sent. Growth of the same text sends
// the added part, except that a first delta into an empty text is set whole. For other storage or
// a change of form the characters decide: "Hello" to "Hello!" sends "!", "Hello" to "Bye" sends
// "Bye", and equal characters send nothing.
TEST(AttributeDiff, AppendOnlyTextsAreComparedByStorageAndFallBackOtherwise) {
    enum class Sent { Nothing, Append, Set };
    struct Case {
        const char* Name;
        // Start prepares the first render and Change the second; the expectations concern what the
        // second one sends.
        std::function<void(StreamedValue&)> Start;
        std::function<void(StreamedValue&)> Change;
        Sent Expected;
        const char* SentText;  // the suffix or the whole value
        const char* Shown;
    };
    const Case cases[] = {
        {"same text grown", [](auto& v) { Streamed(v, "Hello"); },
         [](auto& v) { v.Streamed->Append(", world"); }, Sent::Append, ", world", "Hello, world"},
        {"same text not grown", [](auto& v) { Streamed(v, "Hello"); }, [](auto&) {}, Sent::Nothing,
         "", "Hello"},
        {"same text, first delta into an empty one", [](auto& v) { Streamed(v, ""); },
         [](auto& v) { v.Streamed->Append("Hi"); }, Sent::Set, "Hi", "Hi"},
        {"other text extending it", [](auto& v) { Streamed(v, "Hello"); },
         [](auto& v) { Streamed(v, "Hello, world"); }, Sent::Append, ", world", "Hello, world"},
        {"other text, longer", [](auto& v) { Streamed(v, "Hello"); },
         [](auto& v) { Streamed(v, "Goodbye"); }, Sent::Set, "Goodbye", "Goodbye"},
        {"other text, as long", [](auto& v) { Streamed(v, "Hello"); },
         [](auto& v) { Streamed(v, "World"); }, Sent::Set, "World", "World"},
        {"other text, shorter", [](auto& v) { Streamed(v, "Hello"); },
         [](auto& v) { Streamed(v, "He"); }, Sent::Set, "He", "He"},
        {"other text, empty", [](auto& v) { Streamed(v, "Hello"); },
         [](auto& v) { Streamed(v, ""); }, Sent::Set, "", ""},
        {"other text, equal", [](auto& v) { Streamed(v, "Hello"); },
         [](auto& v) { Streamed(v, "Hello"); }, Sent::Nothing, "", "Hello"},
        {"plain to append-only, extended", [](auto& v) { Plain(v, "Hello"); },
         [](auto& v) { Streamed(v, "Hello!"); }, Sent::Append, "!", "Hello!"},
        {"plain to append-only, replaced", [](auto& v) { Plain(v, "Hello"); },
         [](auto& v) { Streamed(v, "Bye"); }, Sent::Set, "Bye", "Bye"},
        {"append-only to plain, extended", [](auto& v) { Streamed(v, "Hello"); },
         [](auto& v) { Plain(v, "Hello!"); }, Sent::Append, "!", "Hello!"},
        {"append-only to plain, equal", [](auto& v) { Streamed(v, "Hello"); },
         [](auto& v) { Plain(v, "Hello"); }, Sent::Nothing, "", "Hello"},
        {"append-only to plain, replaced", [](auto& v) { Streamed(v, "Hello"); },
         [](auto& v) { Plain(v, "Hel"); }, Sent::Set, "Hel", "Hel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TestRenderer page;
        page.Page().SetRecordBatches(true);
        auto view = page.Render<StreamedValue>(c.Start);
        // An update without changes may produce no batch. Comparing the counts keeps the first
        // render's batch from being read as the result of the update.
        std::size_t batchesBefore = page.Page().Batches().size();
        page.SetParameters(view, c.Change);

        std::vector<Tests::PatchOperation> operations;
        if (page.Page().Batches().size() > batchesBefore)
            operations = ReadOperations(page.Page().Batches().back());
        // Gives the value of the first operation with this code. The fallback text matches no
        // expected value, so a missing operation shows up readably in the failure.
        auto argumentOf = [&](PatchOp code) -> std::string {
            for (const auto& operation : operations) {
                if (operation.Code == code)
                    return std::string(operation.Arguments.back().as_string());
            }
            return "(not sent)";
        };
        if (c.Expected == Sent::Nothing) {
            EXPECT_TRUE(operations.empty());
        } else {
            bool append = c.Expected == Sent::Append;
            // One operation each for the title, the paragraph's text and the textarea's property.
            EXPECT_EQ(operations.size(), 3u);
            EXPECT_EQ(argumentOf(append ? PatchOp::AppendAttribute : PatchOp::SetAttribute),
                      c.SentText);
            EXPECT_EQ(argumentOf(append ? PatchOp::AppendText : PatchOp::SetText), c.SentText);
            // The property is sent whole even when the other two are appends: going from "Hello"
            // to "Hello!" sends "!" twice and "Hello!" once.
            EXPECT_EQ(argumentOf(PatchOp::SetProperty), c.Shown);
        }
        // Checked in every case, including those that send nothing, so the page is shown to hold
        // the full value and not just to have received the expected operations.
        EXPECT_EQ(page.Find("p").GetAttribute("title"), c.Shown);
        EXPECT_EQ(page.Find("p").TextContent(), c.Shown);
        EXPECT_EQ(page.Find("textarea").Value(), c.Shown);
    }
}

// After an input event the page already shows the new value, so the diff has to take it as known.
// A component that later changes the value itself must still get through to the page.
TEST(PropertyDiff, WhatTheUserEnteredIsNotSentBackButAComponentChangeIs) {
    TestRenderer page;
    page.Page().SetRecordBatches(true);
    auto fields = page.Render<Fields>();
    page.Input(page.Find("#entry"), "typed");
    page.Change(page.Find("#accept"), true);
    EXPECT_EQ(fields->Entry, "typed");
    EXPECT_TRUE(fields->Accepted);
    const auto& batches = page.Page().Batches();
    // Starts at 1 to skip the first render, whose batch is allowed to set properties.
    for (std::size_t i = 1; i < batches.size(); ++i) {
        EXPECT_EQ(CountOperations(ReadOperations(batches[i]), PatchOp::SetProperty), 0)
            << batches[i];
    }

    // Entry was empty at the first render too. A diff that still compared with that value would
    // see no change and leave "typed" in the field, so this checks that the user's input became
    // the new basis for comparison.
    auto cleared = fields->InvokeAsync([&] { fields->SetEntry(""); });
    page.RunUntilIdle();
    EXPECT_EQ(page.Find("#entry").Value(), "");
    // The checkbox keeps what the user chose, though the render that cleared the text field
    // covered it as well.
    EXPECT_TRUE(page.Find("#accept").Checked());
    // The value travels as a property, so it never appears among the element's attributes.
    EXPECT_FALSE(page.Find("#entry").HasAttribute("value"));
}

// Places a title component beside ordinary content, both built from Section, so one parameter
// change has to reach the document title and the body.
class TitledPage : public ComponentBase {
public:
    std::string Section = "Home";

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.Component<PageTitle>([this](PageTitle& title) {
            // Copies Section into the closure, so the title content holds the text of the render
            // that created it and does not refer back to the page.
            title.ChildContent = [section = Section](RenderTreeBuilder& t) {
                t.Text(section);
                t.Text(" - Velmora");
            };
        });
        b.Element("main", {}, Section);
    }
};

// The two text pieces are joined into one document title. The HTML holds just the main element,
// which shows that the title component leaves no node of its own in the body.
TEST(PageTitleComponent, SetsTheDocumentTitleFromItsContent) {
    TestRenderer page;
    auto titled = page.Render<TitledPage>();
    EXPECT_EQ(page.DocumentTitle(), "Home - Velmora");
    EXPECT_EQ(page.Html(), "<main>Home</main>");
    page.SetParameters(titled, [](TitledPage& t) { t.Section = "Library"; });
    EXPECT_EQ(page.DocumentTitle(), "Library - Velmora");
}

}  // namespace
}  // namespace Velmora::Components
