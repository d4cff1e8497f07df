/*
 * Bundles the outcome of a transcription with its text, optional details about the audio, and
 * badges earned along the way.
 */
#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>
#include <vector>

#include "shared/models/gamification/BadgeEarnedResult.h"

namespace Velmora::Shared::Models::Chat {

// Answer of a speech transcription.
struct TranscriptionResponse {
    bool Success = false;
    std::string Text;  // the transcribed speech
    std::optional<std::string> Language;
    std::optional<double> Duration;  // seconds of audio
    std::optional<std::string> ErrorMessage;
    // No value and an empty list are different states, so test for presence before iterating.
    std::optional<std::vector<Gamification::BadgeEarnedResult>> NewBadges;
};
BOOST_DESCRIBE_STRUCT(TranscriptionResponse, (),
                      (Success, Text, Language, Duration, ErrorMessage, NewBadges))

}  // namespace Velmora::Shared::Models::Chat
