/*
 * Carries one slice of history rows plus a more-rows flag; a default-constructed page is empty and
 * reports nothing further.
 */
#pragma once

#include <boost/describe/class.hpp>

#include <vector>

#include "shared/models/chat/ThreadHistoryDTO.h"

namespace Velmora::Shared::Models::Chat {

// One page of thread history.
struct PaginatedThreadHistory {
    std::vector<ThreadHistoryDTO> Items;
    bool HasMore = false;
};
BOOST_DESCRIBE_STRUCT(PaginatedThreadHistory, (), (Items, HasMore))

}  // namespace Velmora::Shared::Models::Chat
