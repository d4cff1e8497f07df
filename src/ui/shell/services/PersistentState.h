#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

#include "runtime/text/DateTime.h"

namespace Velmora::UI::Shared::Services {

// The part of the UI state that survives a restart, stored as one compact JSON document with
// the member names as declared here (case-sensitive, nulls written). ThreadId stays in the
// document for readers of older documents but is always written null and never read back.
struct PersistentState {
    std::optional<std::string> UserId;
    std::optional<int> OpenResourceId;
    std::optional<std::string> OpenResourceTitle;
    std::optional<std::string> OpenResourceSearchPhrase;
    std::optional<int> OpenResourcePageNumber;
    std::optional<std::string> OpenResourceCoverImageUrl;
    std::optional<Runtime::DateTime> OpenResourceLastAccessed;
    std::optional<int> ThreadId;
    std::optional<bool> HasUnreadAnnouncements;
};
BOOST_DESCRIBE_STRUCT(PersistentState, (),
                      (UserId, OpenResourceId, OpenResourceTitle, OpenResourceSearchPhrase,
                       OpenResourcePageNumber, OpenResourceCoverImageUrl, OpenResourceLastAccessed,
                       ThreadId, HasUnreadAnnouncements))

}  // namespace Velmora::UI::Shared::Services
