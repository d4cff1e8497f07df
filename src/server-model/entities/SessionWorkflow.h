/*
 * Joins a UserSession to a WorkflowPattern and stores how confident the inference was.
 * WorkflowPattern has a collection leading back here, while UserSession has none, so from a
 * session these rows must be looked up by UserSessionId.
 */
#pragma once

#include "server-model/ModelNames.h"
#include "server-model/entities/EntityMemberTypes.h"
#include "server-model/modeling/DeclaredPrecision.h"

namespace Velmora::ServerModel::Models {

struct UserSession;
struct WorkflowPattern;

// The workflow pattern inferred for one computed period of activity.
struct SessionWorkflow {
    std::int64_t SessionWorkflowId = 0;
    // 64 bits wide to match the key of UserSession; the pattern's key is 32 bits.
    std::int64_t UserSessionId = 0;
    std::int32_t WorkflowPatternId = 0;
    Decimal Confidence;
    std::optional<std::string> InferrerVersion;
    DateTime DateCreated;
    Ref<Models::UserSession> UserSession;
    Ref<Models::WorkflowPattern> WorkflowPattern;
};

BOOST_DESCRIBE_STRUCT(SessionWorkflow, (),
                      (SessionWorkflowId, UserSessionId, WorkflowPatternId, Confidence,
                       InferrerVersion, DateCreated, UserSession, WorkflowPattern))

}  // namespace Velmora::ServerModel::Models

// Stands outside the Models namespace because a specialisation must be declared in a namespace
// that encloses its template.
template <>
struct Velmora::ServerModel::Modeling::DeclaredPrecision<
    Velmora::ServerModel::Models::SessionWorkflow> {
    static constexpr int Precision = Velmora::ServerModel::Names::Decimals::Precision;
    static constexpr int Scale = Velmora::ServerModel::Names::Decimals::Scale;
};
