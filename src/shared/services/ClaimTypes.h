#pragma once

#include <string_view>

namespace Velmora::Shared::Services {

// Claim types of the access token, as the server writes them (and tools/devserver issues them).
// Flags are the words true / false (a JSON boolean or text).
struct ClaimTypes {
    static constexpr std::string_view FirstName = "given_name";
    static constexpr std::string_view LastName = "family_name";
    static constexpr std::string_view FullName = "name";
    static constexpr std::string_view Email = "email";
    static constexpr std::string_view UserId = "sub";
    static constexpr std::string_view ExternalUserId = "external_user_id";
    static constexpr std::string_view Persona = "persona";
    static constexpr std::string_view GamificationEnabled = "gamification_enabled";
    static constexpr std::string_view PersonaPromptingEnabled = "persona_prompting_enabled";
    static constexpr std::string_view AcceptedRequiredAgreements = "agreements_accepted";
    static constexpr std::string_view HasUnreadAnnouncements = "unread_announcements";

    // The persona of a token that carries none.
    static constexpr std::string_view DefaultPersona = "general";
};

}  // namespace Velmora::Shared::Services
