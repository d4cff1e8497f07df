#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

namespace Velmora::Shared::Models::Community {

// Body of the community error report.
struct ErrorReportRequest {
    std::optional<int> MessageId;  // the chat answer the report is about
    std::optional<std::string> ErrorCategory;
    std::string Body;
    std::optional<std::string> SuggestedCorrection;
};
BOOST_DESCRIBE_STRUCT(ErrorReportRequest, (), (MessageId, ErrorCategory, Body, SuggestedCorrection))

}  // namespace Velmora::Shared::Models::Community
