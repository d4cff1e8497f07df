#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

// One run of a guided workflow within a chat thread. The thread and the member are named by their
// key values only.
struct GuidanceWorkflowSession {
    std::int32_t GuidanceWorkflowSessionId = 0;
    std::int32_t ThreadId = 0;
    std::optional<std::string> AspNetUserId;
    std::optional<std::string> WorkflowKey;
    std::optional<std::string> Status;
    std::optional<std::string> StateJson;
    std::optional<std::string> EvidenceXml;
    bool IsActive = true;
    DateTime DateCreated;
    DateTime LastUpdated;
};

BOOST_DESCRIBE_STRUCT(GuidanceWorkflowSession, (),
                      (GuidanceWorkflowSessionId, ThreadId, AspNetUserId, WorkflowKey, Status,
                       StateJson, EvidenceXml, IsActive, DateCreated, LastUpdated))

}  // namespace Velmora::ServerModel::Models
