#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

#include "runtime/text/DateTime.h"

namespace Velmora::Shared::Models::Agreement {

// The agreement the user must accept.
struct AgreementDTO {
    int AgreementId = 0;
    std::optional<std::string> Title;
    Runtime::DateTime EffectiveDate;
    std::string HtmlContent;
    std::optional<Runtime::DateTime> DateAgreed;  // none while not accepted
};
BOOST_DESCRIBE_STRUCT(AgreementDTO, (),
                      (AgreementId, Title, EffectiveDate, HtmlContent, DateAgreed))

}  // namespace Velmora::Shared::Models::Agreement
