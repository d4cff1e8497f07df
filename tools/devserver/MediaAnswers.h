#pragma once

#include <string_view>

// What the dev server's media routes answer, for tests that check it.
namespace Velmora::DevServer::MediaAnswers {

// The transcription of every recording the dev server accepts (tests record a test tone).
inline constexpr std::string_view TranscribedText = "What is the usual adult dose of amoxicillin?";
// Where uploaded images are said to be kept; the upload number follows.
inline constexpr std::string_view ImageAddressPrefix = "https://images.velmora.test/uploads/";
inline constexpr long long MaxImageBytes = 20LL * 1024 * 1024;

}  // namespace Velmora::DevServer::MediaAnswers
