#pragma once

#include "server-model/ModelNames.h"
#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

// One chat answer queued for a staff review of its retrieval. The message and the member are
// named by their key values only: no relationship ties the row to them.
struct RetrievalCandidateReview {
    std::int32_t RetrievalCandidateReviewId = 0;
    std::int32_t MessageId = 0;
    std::optional<std::string> AspNetUserId;
    std::int32_t FeedbackType = 0;
    std::optional<std::string> QueryText;
    std::optional<std::string> ResponseTextPreview;
    std::int32_t EngagementCount = 0;
    std::optional<std::string> Status = std::string(Names::Values::InitialReviewStatus);
    std::optional<std::string> StaffNotes;
    DateTime FirstSeenAt;
    std::optional<DateTime> LastReviewedAt;
};

BOOST_DESCRIBE_STRUCT(RetrievalCandidateReview, (),
                      (RetrievalCandidateReviewId, MessageId, AspNetUserId, FeedbackType, QueryText,
                       ResponseTextPreview, EngagementCount, Status, StaffNotes, FirstSeenAt,
                       LastReviewedAt))

}  // namespace Velmora::ServerModel::Models
