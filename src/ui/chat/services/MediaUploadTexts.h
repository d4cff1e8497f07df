#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The fixed texts and names of the chat's media uploads, in one place.
namespace Velmora::UI::Shared::Services::MediaUploadTexts {

// The form field under which both uploads send their one file.
inline constexpr std::string_view FieldName = "file";

// Every processed image leaves the page as JPEG; it is the last of the accepted extensions.
inline constexpr std::array<std::string_view, 5> AllowedImageExtensions = {".png", ".gif", ".webp",
                                                                           ".jpeg", ".jpg"};
inline constexpr std::int64_t MaxImageBytes = 20LL * 1024 * 1024;

// Shared by both services: the server could not be reached or the exchange broke off.
inline constexpr std::string_view NetworkFailure =
    "The server could not be reached. Check your connection and try again.";

struct ServiceTexts {
    std::string_view EmptyAnswer;
    std::string_view StatusPrefix;  // followed directly by the status name
    std::string_view TimedOut;
    std::string_view GeneralFailure;
    std::string_view FailedStatusLog;
    std::string_view NetworkLog;
    std::string_view TimedOutLog;
    std::string_view GeneralLog;
};

inline constexpr ServiceTexts Image{
    "The server did not answer the image upload.",
    "The image upload failed: ",
    "The image upload took too long.",
    "The image could not be uploaded.",
    "Image upload failed with status {StatusCode}: {Body}",
    "Image upload could not reach the server",
    "Image upload timed out",
    "Image upload failed",
};

inline constexpr ServiceTexts Transcription{
    "The server did not answer the transcription.",
    "The transcription failed: ",
    "The transcription took too long.",
    "The recording could not be transcribed.",
    "Transcription failed with status {StatusCode}: {Body}",
    "Transcription could not reach the server",
    "Transcription timed out",
    "Transcription failed",
};

inline constexpr std::string_view InvalidImageType =
    "This file type is not supported. Choose a PNG, GIF, WebP or JPEG image.";
// {} stands for the limit in MiB.
inline constexpr std::string_view ImageTooLarge = "The image is larger than {} MB.";

}  // namespace Velmora::UI::Shared::Services::MediaUploadTexts
