/*
 * Groups the texts of an event page: heading and introduction, a list of cards, the chat button
 * label and the thank-you wording.
 */
#pragma once

#include <boost/describe/class.hpp>

#include <string>
#include <vector>

#include "shared/models/inappevents/WayToUseCard.h"

namespace Velmora::Shared::Models::InAppEvents {

// The content of one event page.
struct InAppEventContentDTO {
    std::string Headline;
    std::string Intro;
    // Vector order is kept; the built-in content fills in four cards.
    std::vector<WayToUseCard> WaysToUse;
    std::string OpenChatCtaLabel;
    std::string ThankYouHeadline;
    std::string ThankYouBody;
};
BOOST_DESCRIBE_STRUCT(InAppEventContentDTO, (),
                      (Headline, Intro, WaysToUse, OpenChatCtaLabel, ThankYouHeadline,
                       ThankYouBody))

}  // namespace Velmora::Shared::Models::InAppEvents
