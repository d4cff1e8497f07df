/*
 * Maps refresh and revoked tokens, device tokens, in-app event texts, contest entries and download
 * clicks for the identity side. The work is split in two: Declare functions state required
 * columns, lengths and column types, and Configure functions add defaults and indexes. Device
 * tokens, event contents and contest entries go through both, so their full mapping is the sum of
 * two functions; CreatedUtc, for instance, gets its type in one and its default in the other. The
 * token entities have only a Declare function, and download clicks only a Configure function.
 */
#include "server-model/ModelNames.h"
#include "server-model/contexts/ApplicationDbContextConfigurations.h"
#include "server-model/modeling/EntityTypeBuilder.h"

namespace Velmora::ServerModel::Identity::Configurations {
namespace {
namespace Sql = Names::Sql;
}  // namespace

// The row version is the token's optimistic concurrency check: of two writers that read the same
// row, only the first can revoke or replace it.
void DeclareRefreshToken(Builder<RefreshToken>& entity) {
    using E = RefreshToken;
    entity.Property(&E::Token).IsRequired();
    entity.Property(&E::UserId).IsRequired();
    entity.Property(&E::AppType).IsRequired();
    entity.Property(&E::RowVersion).IsRequired().IsRowVersion();
}

void DeclareRevokedToken(Builder<RevokedToken>& entity) {
    entity.Property(&RevokedToken::Token).IsRequired();
}

void DeclareUserDeviceToken(Builder<UserDeviceToken>& entity) {
    using E = UserDeviceToken;
    entity.Property(&E::AspNetUserId).IsRequired().HasMaxLength(450);
    entity.Property(&E::FcmToken).IsRequired().HasMaxLength(512);
    entity.Property(&E::Platform).IsRequired().HasMaxLength(20);
    entity.Property(&E::AppVersion).HasMaxLength(40);
    entity.Property(&E::DeviceModel).HasMaxLength(100);
    entity.Property(&E::InstallId).HasMaxLength(100);
    entity.Property(&E::Timezone).HasMaxLength(80);
    entity.Property(&E::Locale).HasMaxLength(16);
    // Only the column type is set here; the defaults for both times come from
    // ConfigureUserDeviceToken.
    entity.Property(&E::CreatedUtc).HasColumnType(Sql::IdentityEventDateTimeType);
    entity.Property(&E::LastSeenUtc).HasColumnType(Sql::IdentityEventDateTimeType);
    entity.Property(&E::DisabledReason).HasMaxLength(60);
}

void DeclareInAppEventContent(Builder<InAppEventContent>& entity) {
    using E = InAppEventContent;
    entity.Property(&E::EventKey).IsRequired().HasMaxLength(64);
    entity.Property(&E::Locale).IsRequired().HasMaxLength(10);
    entity.Property(&E::ContentJson).IsRequired();
    entity.Property(&E::UpdatedUtc).HasColumnType(Sql::IdentityEventDateTimeType);
    entity.Property(&E::UpdatedBy).HasMaxLength(256);
}

void DeclareZentra2026ContestEntry(Builder<Zentra2026ContestEntry>& entity) {
    using E = Zentra2026ContestEntry;
    entity.Property(&E::AspNetUserId).IsRequired().HasMaxLength(450);
    entity.Property(&E::ContestKey).IsRequired().HasMaxLength(64);
    entity.Property(&E::EnteredUtc).HasColumnType(Sql::IdentityEventDateTimeType);
    entity.Property(&E::EnteredAppType).HasMaxLength(50);
    // This time and EligibleUtc get no default in either function, so they stay for the writer to
    // fill in, while EnteredUtc is stamped at insert.
    entity.Property(&E::MobileSignInDetectedUtc).HasColumnType(Sql::IdentityEventDateTimeType);
    entity.Property(&E::EligibleUtc).HasColumnType(Sql::IdentityEventDateTimeType);
}

void ConfigureDownloadClickEvent(Builder<DownloadClickEvent>& entity) {
    using E = DownloadClickEvent;
    entity.Property(&E::Platform).IsRequired().HasMaxLength(50);
    entity.Property(&E::UserId).IsRequired();
    entity.Property(&E::ClickedAt).HasDefaultValueSql(Sql::IdentityClickTimeDefault);
    entity.HasIndex(&E::UserId);
    entity.HasIndex(&E::Platform);
}

void ConfigureUserDeviceToken(Builder<UserDeviceToken>& entity) {
    using E = UserDeviceToken;
    entity.Property(&E::CreatedUtc).HasDefaultValueSql(Sql::IdentityUtcTimeDefault);
    // The default covers the first sighting. Each later one has to be written by code, or the
    // index on LastSeenUtc sorts the device by its registration time.
    entity.Property(&E::LastSeenUtc).HasDefaultValueSql(Sql::IdentityUtcTimeDefault);
    // The pair is unique, not the token: one user cannot register the same token twice, but two
    // users who sign in on one device can each have a row for it.
    entity.HasIndex(&E::AspNetUserId, &E::FcmToken).IsUnique();
    entity.HasIndex(&E::AspNetUserId);
    entity.HasIndex(&E::LastSeenUtc);
}

// The empty locale is a value of its own, and the one a row gets when it names none.
void ConfigureInAppEventContent(Builder<InAppEventContent>& entity) {
    using E = InAppEventContent;
    entity.Property(&E::Locale).HasMaxLength(10).HasDefaultValue(std::string());
    entity.Property(&E::UpdatedUtc).HasDefaultValueSql(Sql::IdentityUtcTimeDefault);
    // One content row per event and locale. Since Locale has a default, two inserts for the same
    // event that both leave it out collide here.
    entity.HasIndex(&E::EventKey, &E::Locale).IsUnique();
}

void ConfigureZentra2026ContestEntry(Builder<Zentra2026ContestEntry>& entity) {
    using E = Zentra2026ContestEntry;
    entity.Property(&E::EnteredUtc).HasDefaultValueSql(Sql::IdentityUtcTimeDefault);
    // A user enters each contest once; the same user can still enter another ContestKey. This also
    // stops two simultaneous entries from both being stored.
    entity.HasIndex(&E::AspNetUserId, &E::ContestKey).IsUnique();
    // Supports picking out one contest's entries by status.
    entity.HasIndex(&E::ContestKey, &E::Status);
}

}  // namespace Velmora::ServerModel::Identity::Configurations
