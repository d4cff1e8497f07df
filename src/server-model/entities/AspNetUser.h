/*
 * Carries a member's identity columns, profile and preferences, and gathers the records that point
 * back at the member. Entities such as Message and BannedUser refer to it through an AspNetUserId
 * string; the navigations at the end of the struct show such links from the member's side.
 */
#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

struct AnnouncementRead;
struct AspNetUserDeletionRequest;
struct BannedUser;
struct Message;
struct PointsHistory;
struct ResourceAccessLog;
struct Thread;
struct UserAgreement;
struct UserBadge;
struct UserDeviceInfo;
struct UserGamificationProfile;

// One member: the identity store's users table, mapped column by column so that the
// main schema can reference members.
struct AspNetUser {
    // The key is a string, so a new object has no id at all, where a new Message has the id 0. The
    // AspNetUserId fields of other entities are optional strings to match.
    std::optional<std::string> Id;
    std::optional<std::string> UserName;
    // Identity looks users up by the normalized forms, so code that changes UserName or Email
    // without its user manager has to update the normalized field too.
    std::optional<std::string> NormalizedUserName;
    std::optional<std::string> Email;
    std::optional<std::string> NormalizedEmail;
    bool EmailConfirmed = false;
    std::optional<std::string> PasswordHash;
    std::optional<std::string> SecurityStamp;
    std::optional<std::string> ConcurrencyStamp;
    std::optional<std::string> PhoneNumber;
    bool PhoneNumberConfirmed = false;
    bool TwoFactorEnabled = false;
    // Carries a UTC offset, unlike the DateTime fields here. An empty value means no lockout, and
    // Identity treats an end time already past the same way.
    std::optional<DateTimeOffset> LockoutEnd;
    bool LockoutEnabled = false;
    std::int32_t AccessFailedCount = 0;
    std::optional<std::string> ExternalUserId;
    std::optional<std::string> FirstName;
    std::optional<std::string> FullName;
    std::optional<std::string> LastName;
    std::optional<std::string> Prefix;
    // Not optional, unlike BirthDate, so a new object carries the default of DateTime here and not
    // an empty value.
    DateTime LastLoginDate;
    std::optional<std::string> Country;
    std::optional<std::string> Gender;
    std::optional<std::string> MemberType;
    std::optional<std::string> ProfessionalCategories;
    std::optional<std::string> StateProvince;
    std::optional<DateTime> BirthDate;
    std::optional<std::string> MemberCategory;
    DateTime DateCreated;
    std::optional<std::string> CustomOutputFormatInstruction;
    std::optional<std::string> PreferredChatLanguage;
    std::optional<std::string> PreferredOutputFormat;
    std::optional<std::string> PreferredLanguage;
    bool GamificationEnabled = false;
    bool PersonaPromptingEnabled = false;
    // An empty collection does not prove that no rows exist, because a new entity starts with
    // empty ones before anything is loaded.
    Collection<Models::AnnouncementRead> AnnouncementReads;
    Collection<Models::AspNetUserDeletionRequest> AspNetUserDeletionRequests;
    Collection<Models::BannedUser> BannedUsers;
    Collection<Models::Message> Messages;
    Collection<Models::ResourceAccessLog> ResourceAccessLogs;
    Collection<Models::Thread> Threads;
    Collection<Models::UserAgreement> UserAgreements;
    Collection<Models::UserDeviceInfo> UserDeviceInfos;
    Collection<Models::UserBadge> UserBadges;
    // A single reference among collections: the type allows one profile per member. Null can mean
    // that there is no profile or that it has not been loaded.
    Ref<Models::UserGamificationProfile> UserGamificationProfile;
    Collection<Models::PointsHistory> PointsHistories;
};

BOOST_DESCRIBE_STRUCT(AspNetUser, (),
                      (Id, UserName, NormalizedUserName, Email, NormalizedEmail, EmailConfirmed,
                       PasswordHash, SecurityStamp, ConcurrencyStamp, PhoneNumber,
                       PhoneNumberConfirmed, TwoFactorEnabled, LockoutEnd, LockoutEnabled,
                       AccessFailedCount, ExternalUserId, FirstName, FullName, LastName, Prefix,
                       LastLoginDate, Country, Gender, MemberType, ProfessionalCategories,
                       StateProvince, BirthDate, MemberCategory, DateCreated,
                       CustomOutputFormatInstruction, PreferredChatLanguage, PreferredOutputFormat,
                       PreferredLanguage, GamificationEnabled, PersonaPromptingEnabled,
                       AnnouncementReads, AspNetUserDeletionRequests, BannedUsers, Messages,
                       ResourceAccessLogs, Threads, UserAgreements, UserDeviceInfos, UserBadges,
                       UserGamificationProfile, PointsHistories))

}  // namespace Velmora::ServerModel::Models
