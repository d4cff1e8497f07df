/*
 * Maps what a member earns and contributes: badge definitions with per-member badge rows, one
 * running profile per member, a log of awarded points, and submitted contributions. Rows hang off
 * AspNetUser, and UserBadge also links to BadgeDefinition, which makes it the join between members
 * and badges. The indexes follow two kinds of reading, by member and by newest first. Defaults let
 * an insert leave out counters, status and timestamps, but they apply at insert only, so later
 * changes to totals, levels and LastUpdated are up to the writer.
 */
#include "server-model/ModelNames.h"
#include "server-model/contexts/VelmoraContextConfigurations.h"
#include "server-model/modeling/EntityTypeBuilder.h"

// Badges, members' badge rows, gamification profiles, points history and contributions. Every
// relationship here is on a required key without a stated delete behaviour, so deleting a member
// (or a badge definition) deletes these rows with it.
namespace Velmora::ServerModel::Models::Configurations {
namespace {
namespace Sql = Names::Sql;
namespace Indexes = Names::Indexes;
namespace ForeignKeys = Names::ForeignKeys;
}  // namespace

void ConfigureBadgeDefinition(Builder<BadgeDefinition>& entity) {
    using E = BadgeDefinition;
    // BadgeKey is the stable name of a badge beside its numeric id, so two definitions cannot
    // share one. Category and Tier get plain indexes because many badges fall under the same
    // value.
    entity.HasIndex(&E::BadgeKey).IsUnique().HasDatabaseName(Indexes::BadgeDefinitionsBadgeKey);
    entity.HasIndex(&E::Category).HasDatabaseName(Indexes::BadgeDefinitionsCategory);
    entity.HasIndex(&E::Tier).HasDatabaseName(Indexes::BadgeDefinitionsTier);
    entity.Property(&E::BadgeKey).IsRequired().HasMaxLength(100);
    entity.Property(&E::Name).IsRequired().HasMaxLength(200);
    entity.Property(&E::Description).IsRequired().HasMaxLength(500);
    entity.Property(&E::Category).IsRequired().HasMaxLength(50);
    entity.Property(&E::Tier).IsRequired().HasMaxLength(20);
    entity.Property(&E::IconName).IsRequired().HasMaxLength(100);
    entity.Property(&E::CriteriaType).IsRequired().HasMaxLength(50);
    // CriteriaTarget is the one text here not marked required, so a criterion can do without a
    // target while CriteriaType must be given.
    entity.Property(&E::CriteriaTarget).HasMaxLength(100);
    // Threshold and PointsAwarded fall back to shared constants when an insert omits them;
    // changing a constant alters the column default, not the rows already stored.
    entity.Property(&E::Threshold).HasDefaultValue(Names::Values::BadgeThresholdDefault);
    entity.Property(&E::PointsAwarded).HasDefaultValue(Names::Values::BadgePointsAwardedDefault);
    entity.Property(&E::DateCreated)
        .HasDefaultValueSql(Sql::MainCurrentTimeDefault)
        .HasColumnType(Sql::MainDateTimeType);
}

void ConfigureUserBadge(Builder<UserBadge>& entity) {
    using E = UserBadge;
    entity.HasIndex(&E::AspNetUserId).HasDatabaseName(Indexes::UserBadgesUser);
    // Serves reading one member's earned or unearned badges without going through the rest of that
    // member's rows.
    entity.HasIndex(&E::AspNetUserId, &E::IsEarned).HasDatabaseName(Indexes::UserBadgesUserEarned);
    // A member has at most one row per badge, earned or not. Progress on badge 4 therefore updates
    // the existing row; inserting a second row for the same member and badge 4 fails.
    entity.HasIndex(&E::AspNetUserId, &E::BadgeDefinitionId)
        .IsUnique()
        .HasDatabaseName(Indexes::UserBadgesUserBadge);
    entity.Property(&E::AspNetUserId).IsRequired().HasMaxLength(450);
    entity.Property(&E::DateCreated)
        .HasDefaultValueSql(Sql::MainCurrentTimeDefault)
        .HasColumnType(Sql::MainDateTimeType);
    entity.Property(&E::LastUpdated)
        .HasDefaultValueSql(Sql::MainCurrentTimeDefault)
        .HasColumnType(Sql::MainDateTimeType);
    // DateEarned has no default, since a row can exist before the badge is earned. The writer
    // should set it together with IsEarned, as nothing here ties the two.
    entity.Property(&E::DateEarned).HasColumnType(Sql::MainDateTimeType);
    entity.HasOne(&E::AspNetUser)
        .WithMany(&AspNetUser::UserBadges)
        .HasForeignKey(&E::AspNetUserId)
        .HasConstraintName(ForeignKeys::UserBadgesUser);
    entity.HasOne(&E::BadgeDefinition)
        .WithMany(&BadgeDefinition::UserBadges)
        .HasForeignKey(&E::BadgeDefinitionId)
        .HasConstraintName(ForeignKeys::UserBadgesBadgeDefinition);
}

void ConfigureUserGamificationProfile(Builder<UserGamificationProfile>& entity) {
    using E = UserGamificationProfile;
    // Uniqueness is what makes the one-to-one relationship below hold in the database: a second
    // profile for the same member is refused, even when two requests try to create it at once.
    entity.HasIndex(&E::AspNetUserId)
        .IsUnique()
        .HasDatabaseName(Indexes::UserGamificationProfilesUser);
    entity.Property(&E::AspNetUserId).IsRequired().HasMaxLength(450);
    // A new profile starts with 0 points at level 1. The braces fix the type at 64 bits, where a
    // bare 0 or 1 would pass an int.
    entity.Property(&E::TotalPoints).HasDefaultValue(std::int64_t{0});
    entity.Property(&E::CurrentLevel).HasDefaultValue(std::int64_t{1});
    // The activity date uses its own column type rather than the one shared by the timestamps, so
    // keep the two apart when comparing or changing them.
    entity.Property(&E::LastActiveDate).HasColumnType(Sql::ActivityDateType);
    entity.Property(&E::DateCreated)
        .HasDefaultValueSql(Sql::MainCurrentTimeDefault)
        .HasColumnType(Sql::MainDateTimeType);
    entity.Property(&E::LastUpdated)
        .HasDefaultValueSql(Sql::MainCurrentTimeDefault)
        .HasColumnType(Sql::MainDateTimeType);
    // The foreign key sits on the profile, which makes the profile the dependent side: the user
    // row must exist first.
    entity.HasOne(&E::AspNetUser)
        .WithOne(&AspNetUser::UserGamificationProfile)
        .HasForeignKey(&E::AspNetUserId)
        .HasConstraintName(ForeignKeys::UserGamificationProfilesUser);
}

// QualityMultiplier carries a fractional scale: a decimal without one would store 1.5 as 2.
void ConfigurePointsHistory(Builder<PointsHistory>& entity) {
    using E = PointsHistory;
    entity.ToTable(Names::Tables::PointsHistory);
    entity.HasIndex(&E::AspNetUserId).HasDatabaseName(Indexes::PointsHistoryUser);
    // Descending order lets a read of the latest entries start at the front of the index.
    entity.HasIndex(&E::DateCreated)
        .IsDescending(true)
        .HasDatabaseName(Indexes::PointsHistoryNewestFirst);
    // Column order matters: the index narrows by member, then by activity, then by a range of
    // dates, as in counting one member's entries of one activity since a given time. A query on
    // ActivityType alone gains little from it.
    entity.HasIndex(&E::AspNetUserId, &E::ActivityType, &E::DateCreated)
        .HasDatabaseName(Indexes::PointsHistoryUserActivity);
    entity.Property(&E::AspNetUserId).IsRequired().HasMaxLength(450);
    entity.Property(&E::ActivityType).IsRequired().HasMaxLength(50);
    entity.Property(&E::Description).HasMaxLength(200);
    entity.Property(&E::QualityMultiplier)
        .HasPrecision(Names::Decimals::Precision, Names::Decimals::Scale);
    entity.Property(&E::DateCreated)
        .HasDefaultValueSql(Sql::MainCurrentTimeDefault)
        .HasColumnType(Sql::MainDateTimeType);
    entity.HasOne(&E::AspNetUser)
        .WithMany(&AspNetUser::PointsHistories)
        .HasForeignKey(&E::AspNetUserId)
        .HasConstraintName(ForeignKeys::PointsHistoryUser);
}

void ConfigureUserContribution(Builder<UserContribution>& entity) {
    using E = UserContribution;
    // ContributionId lacks the User prefix of the type name, so the key is stated rather than left
    // to naming.
    entity.HasKey(&E::ContributionId);
    entity.HasIndex(&E::AspNetUserId).HasDatabaseName(Indexes::UserContributionsUser);
    entity.HasIndex(&E::DateCreated)
        .IsDescending(true)
        .HasDatabaseName(Indexes::UserContributionsNewestFirst);
    // Finds contributions of one type in a given status; with ContributionType first, a filter on
    // Status alone cannot seek in this index.
    entity.HasIndex(&E::ContributionType, &E::Status)
        .HasDatabaseName(Indexes::UserContributionsTypeStatus);
    entity.Property(&E::AspNetUserId).IsRequired().HasMaxLength(450);
    entity.Property(&E::ContributionType).IsRequired().HasMaxLength(50);
    entity.Property(&E::Title).HasMaxLength(500);
    entity.Property(&E::Body).IsRequired();
    entity.Property(&E::ErrorCategory).HasMaxLength(50);
    entity.Property(&E::ResourceUrl).HasMaxLength(2000);
    entity.Property(&E::ResourceTopic).HasMaxLength(500);
    // A contribution enters at the initial review status when the insert names none, the same
    // constant the review queues start from.
    entity.Property(&E::Status)
        .IsRequired()
        .HasMaxLength(50)
        .HasDefaultValue(std::string(Names::Values::InitialReviewStatus));
    // The reviewer is kept as a plain id with no relationship declared, so the only foreign key to
    // users is the contributor's. Deleting a reviewer does not touch the contributions they
    // reviewed.
    entity.Property(&E::ReviewedByUserId).HasMaxLength(450);
    entity.Property(&E::ReviewedAt).HasColumnType(Sql::MainDateTimeType);
    entity.Property(&E::IsFeatured).HasDefaultValue(false);
    entity.Property(&E::DateCreated)
        .HasDefaultValueSql(Sql::MainCurrentTimeDefault)
        .HasColumnType(Sql::MainDateTimeType);
    entity.Property(&E::LastUpdated)
        .HasDefaultValueSql(Sql::MainCurrentTimeDefault)
        .HasColumnType(Sql::MainDateTimeType);
    // WithMany is empty because AspNetUser is given no collection for contributions; they are
    // reached by querying on AspNetUserId.
    entity.HasOne(&E::AspNetUser)
        .WithMany()
        .HasForeignKey(&E::AspNetUserId)
        .HasConstraintName(ForeignKeys::UserContributionsUser);
}

}  // namespace Velmora::ServerModel::Models::Configurations
