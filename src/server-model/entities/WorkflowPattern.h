#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

struct SessionWorkflow;

// A pattern of the behaviour taxonomy that a period of activity can be assigned.
struct WorkflowPattern {
    std::int32_t WorkflowPatternId = 0;
    std::optional<std::string> WorkflowKey;
    std::optional<std::string> DisplayName;
    std::optional<std::string> Description;
    bool IsActive = true;
    DateTime DateCreated;
    std::optional<DateTime> DateDeactivated;
    Collection<Models::SessionWorkflow> SessionWorkflows;
};

BOOST_DESCRIBE_STRUCT(WorkflowPattern, (),
                      (WorkflowPatternId, WorkflowKey, DisplayName, Description, IsActive,
                       DateCreated, DateDeactivated, SessionWorkflows))

}  // namespace Velmora::ServerModel::Models
