#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

// The progress mark of a named processing run: the last message it processed, and when.
struct BehaviorIntelligenceRun {
    std::optional<std::string> RunKey;
    std::optional<std::int32_t> LastProcessedMessageId;
    DateTime LastProcessedAt;
};

BOOST_DESCRIBE_STRUCT(BehaviorIntelligenceRun, (),
                      (RunKey, LastProcessedMessageId, LastProcessedAt))

}  // namespace Velmora::ServerModel::Models

// The key rule finds no key here; the run's name is it, given by the application.
template <>
struct Velmora::ServerModel::Modeling::DeclaredKey<
    Velmora::ServerModel::Models::BehaviorIntelligenceRun> {
    using Entity = Velmora::ServerModel::Models::BehaviorIntelligenceRun;
    static constexpr auto Members = std::tuple{&Entity::RunKey};
};
