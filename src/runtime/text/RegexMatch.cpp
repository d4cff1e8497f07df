/*
 * Looks up the captures of a finished match by number or by name. A failed lookup returns one
 * shared, unsuccessful group rather than a null or an exception, so callers can read Success
 * straight away.
 */
#include "runtime/text/RegexMatch.h"

namespace Velmora::Runtime {

namespace {

const RegexGroup& MissingGroup() {
    static const RegexGroup missing;
    return missing;
}

}  // namespace

RegexMatch::RegexMatch(std::vector<RegexGroup> groups, std::shared_ptr<const RegexGroupNames> names)
    : groups_(std::move(groups)), names_(std::move(names)) {}

const RegexGroup& RegexMatch::Group(std::size_t number) const {
    return number < groups_.size() ? groups_[number] : MissingGroup();
}

const RegexGroup& RegexMatch::Group(std::string_view name) const {
    if (!names_) return MissingGroup();
    const auto found = names_->find(name);
    if (found == names_->end()) return MissingGroup();
    // The numbers are tried in stored order; if none of these groups succeeded, the first is
    // returned and reports Success false.
    for (const std::size_t number : found->second) {
        if (Group(number).Success) return Group(number);
    }
    return Group(found->second.front());
}

}  // namespace Velmora::Runtime
