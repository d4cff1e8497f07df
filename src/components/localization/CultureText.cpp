/*
 * Maps letter case and compares UTF-8 text by the rules of a culture, handing the work to ICU with
 * the culture's locale. The case functions convert to UTF-16, ICU's own string form, and back,
 * while comparison reads the UTF-8 bytes directly. No state is kept between calls.
 */
#include "components/localization/CultureText.h"

#include <memory>
#include <stdexcept>

#include <unicode/coll.h>
#include <unicode/unistr.h>

namespace Velmora::Components {

namespace {

// Ill-formed UTF-8 does not fail here: ICU puts U+FFFD in its place.
icu::UnicodeString FromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), text.size()));
}

std::string ToUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace

std::string CultureText::ToLower(std::string_view text, const CultureInfo& culture) {
    return ToUtf8(FromUtf8(text).toLower(culture.Locale()));
}

// The result can differ in length from the input, as "ß" becomes "SS", so offsets into `text` do
// not carry over.
std::string CultureText::ToUpper(std::string_view text, const CultureInfo& culture) {
    return ToUtf8(FromUtf8(text).toUpper(culture.Locale()));
}

int CultureText::Compare(std::string_view left, std::string_view right,
                         const CultureInfo& culture) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(
        icu::Collator::createInstance(culture.Locale(), status));
    // Checked before the collator is used, since a failed creation leaves no usable object.
    if (U_FAILURE(status))
        throw std::runtime_error("no collation for culture '" + culture.Name() + "'");
    UCollationResult result =
        collator->compareUTF8(icu::StringPiece(left.data(), left.size()),
                              icu::StringPiece(right.data(), right.size()), status);
    if (U_FAILURE(status)) throw std::runtime_error("text comparison failed");
    // ICU's result is already -1, 0 or 1, so the cast keeps the promised sign.
    return static_cast<int>(result);
}

}  // namespace Velmora::Components
