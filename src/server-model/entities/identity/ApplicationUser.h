#pragma once

#include "server-model/identity-store/IdentityUser.h"

namespace Velmora::ServerModel::Identity {

using Models::DateTime;

// One member: the sign-in record with the member's profile and preferences. The users table is
// mapped a second time by the main schema (AspNetUser), column by column, so a change here must
// be made there too. The two feature switches start on.
struct ApplicationUser : IdentityStore::IdentityUser {
    std::optional<std::string> ExternalUserId;
    std::optional<std::string> FullName;
    std::optional<std::string> FirstName;
    std::optional<std::string> LastName;
    std::optional<std::string> Prefix;
    DateTime LastLoginDate;
    std::optional<std::string> ProfessionalCategories;
    std::optional<std::string> MemberType;
    std::optional<std::string> Country;
    std::optional<std::string> StateProvince;
    std::optional<std::string> Gender;
    std::optional<DateTime> BirthDate;
    std::optional<std::string> MemberCategory;
    DateTime DateCreated;
    std::optional<std::string> PreferredLanguage;
    std::optional<std::string> PreferredChatLanguage;
    std::optional<std::string> PreferredOutputFormat;
    std::optional<std::string> CustomOutputFormatInstruction;
    bool GamificationEnabled = true;
    bool PersonaPromptingEnabled = true;
};

BOOST_DESCRIBE_STRUCT(ApplicationUser, (IdentityStore::IdentityUser),
                      (ExternalUserId, FullName, FirstName, LastName, Prefix, LastLoginDate,
                       ProfessionalCategories, MemberType, Country, StateProvince, Gender,
                       BirthDate, MemberCategory, DateCreated, PreferredLanguage,
                       PreferredChatLanguage, PreferredOutputFormat, CustomOutputFormatInstruction,
                       GamificationEnabled, PersonaPromptingEnabled))

}  // namespace Velmora::ServerModel::Identity
