#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Velmora::Components {

// Operation codes of a render batch; see docs/component-protocol.md.
enum class PatchOp : std::uint8_t {
    Insert = 1,
    Remove = 2,
    Move = 3,
    SetAttribute = 4,
    RemoveAttribute = 5,
    AppendAttribute = 6,
    SetText = 7,
    AppendText = 8,
    SetProperty = 9,
    AttachHandler = 10,
    DetachHandler = 11,
    SetTitle = 12,
};

// Kinds of the node descriptors an Insert carries.
enum class PatchNodeKind : std::uint8_t {
    Element = 1,
    Text = 2,
    Markup = 3,
    Anchor = 4,
};

// Writes one render batch message: {"k":"batch","id":N,"p":[op,args...,op,args...]}. Node
// descriptors of an Insert are nested arrays written with the Open/Close and value helpers.
class PatchWriter {
public:
    void Begin(std::uint64_t batchId);
    std::string Finish();
    std::size_t OperationCount() const { return operations_; }

    void Remove(std::uint64_t first, std::uint64_t last);
    void Move(std::uint64_t first, std::uint64_t last, std::uint64_t parent, std::uint64_t before);
    void SetAttribute(std::uint64_t node, std::string_view name, std::string_view value);
    void RemoveAttribute(std::uint64_t node, std::string_view name);
    void AppendAttribute(std::uint64_t node, std::string_view name, std::string_view suffix);
    void SetText(std::uint64_t node, std::string_view text);
    void AppendText(std::uint64_t node, std::string_view suffix);
    void SetProperty(std::uint64_t node, std::string_view name, std::string_view value);
    void SetProperty(std::uint64_t node, std::string_view name, bool value);
    void AttachHandler(std::uint64_t node, std::string_view eventType, std::uint64_t handler,
                       std::uint8_t flags);
    void DetachHandler(std::uint64_t node, std::string_view eventType);
    void SetTitle(std::string_view title);

    // Insert: BeginInsert, then one descriptor per node (arrays built with the helpers below),
    // then EndInsert.
    void BeginInsert(std::uint64_t parent, std::uint64_t before);
    void EndInsert();

    void OpenArray();
    void CloseArray();
    void Number(std::uint64_t value);
    void String(std::string_view value);
    void Bool(bool value);

private:
    void Op(PatchOp op);
    void Separator();

    std::string text_;
    bool needsSeparator_ = false;
    std::size_t operations_ = 0;
};

// Appends `value` to `out` as a JSON string literal. Invalid UTF-8 becomes U+FFFD, and U+2028
// and U+2029 are escaped so the text is also a valid script literal.
void AppendJsonString(std::string& out, std::string_view value);

}  // namespace Velmora::Components
