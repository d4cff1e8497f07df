/*
 * Allocates one string per newly constructed text and grows it in place, so storage handed out
 * earlier shows later appends.
 */
#include "components/AppendOnlyText.h"

namespace Velmora::Components {

AppendOnlyText::AppendOnlyText() : text_(std::make_shared<std::string>()) {}

AppendOnlyText::AppendOnlyText(std::string_view text)
    : text_(std::make_shared<std::string>(text)) {}

void AppendOnlyText::Append(std::string_view delta) {
    text_->append(delta);
}

}  // namespace Velmora::Components
