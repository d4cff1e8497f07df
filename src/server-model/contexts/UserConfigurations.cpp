/*
 * Maps the user account and three kinds of rows that hang off it: deletion requests, bans and
 * device details. They differ in what happens when the account is deleted. Ban and device rows use
 * NoAction and block the delete until they are removed, while a deletion request states no
 * behaviour on its required key and so goes with the account.
 */
#include "server-model/ModelNames.h"
#include "server-model/contexts/VelmoraContextConfigurations.h"
#include "server-model/modeling/EntityTypeBuilder.h"

namespace Velmora::ServerModel::Models::Configurations {
namespace {
namespace Sql = Names::Sql;
using Modeling::DeleteBehavior;
}  // namespace

void ConfigureAspNetUser(Builder<AspNetUser>& entity) {
    using E = AspNetUser;
    // The email index is not unique, so the database accepts two accounts with the same normalized
    // email; a rule against that has to be enforced in code.
    entity.HasIndex(&E::NormalizedEmail).HasDatabaseName(Names::Indexes::UserEmail);
    // Uniqueness is checked only among rows that pass the filter. It applies to the normalized
    // name, so whoever changes UserName must update NormalizedUserName with it, or lookups and
    // this check work on the old name.
    entity.HasIndex(&E::NormalizedUserName)
        .IsUnique()
        .HasDatabaseName(Names::Indexes::UserName)
        .HasFilter(Sql::UserNameIndexFilter);
    entity.Property(&E::Email).HasMaxLength(256);
    entity.Property(&E::NormalizedEmail).HasMaxLength(256);
    entity.Property(&E::NormalizedUserName).HasMaxLength(256);
    entity.Property(&E::UserName).HasMaxLength(256);
}

void ConfigureAspNetUserDeletionRequest(Builder<AspNetUserDeletionRequest>& entity) {
    using E = AspNetUserDeletionRequest;
    entity.Property(&E::AspNetUserId).IsRequired().HasMaxLength(450);
    entity.Property(&E::DateCreated)
        .HasDefaultValueSql(Sql::MainCurrentTimeDefault,
                            Names::Defaults::DeletionRequestsDateCreated)
        .HasColumnType(Sql::MainDateTimeType);
    // Because the request is removed along with the user, it cannot serve as a lasting record that
    // the deletion took place.
    entity.HasOne(&E::AspNetUser)
        .WithMany(&AspNetUser::AspNetUserDeletionRequests)
        .HasForeignKey(&E::AspNetUserId)
        .HasConstraintName(Names::ForeignKeys::DeletionRequestsUser);
}

void ConfigureBannedUser(Builder<BannedUser>& entity) {
    using E = BannedUser;
    entity.Property(&E::AspNetUserId).IsRequired().HasMaxLength(450);
    // Whoever set the ban is stored as a bare id with no relationship, so deleting that account is
    // not held up by the bans it issued.
    entity.Property(&E::BannedBy).HasMaxLength(450);
    // The end of the ban has no default and must come from the writer.
    entity.Property(&E::BannedThrough).HasColumnType(Sql::MainDateTimeType);
    entity.Property(&E::DateCreated)
        .HasDefaultValueSql(Sql::MainCurrentTimeDefault, Names::Defaults::BannedUsersDateCreated)
        .HasColumnType(Sql::MainDateTimeType);
    // A user can have several ban rows, past ones included, and all of them must go before the
    // account can.
    entity.HasOne(&E::AspNetUser)
        .WithMany(&AspNetUser::BannedUsers)
        .HasForeignKey(&E::AspNetUserId)
        .OnDelete(DeleteBehavior::NoAction)
        .HasConstraintName(Names::ForeignKeys::BannedUsersUser);
}

void ConfigureUserDeviceInfo(Builder<UserDeviceInfo>& entity) {
    using E = UserDeviceInfo;
    entity.HasKey(&E::UserDeviceInfoId).HasName(Names::Keys::UserDeviceInfo);
    entity.ToTable(Names::Tables::UserDeviceInfo);
    entity.HasIndex(&E::AspNetUserId).HasDatabaseName(Names::Indexes::UserDeviceInfoUser);
    entity.Property(&E::AppBuild).HasMaxLength(150);
    entity.Property(&E::AppName).HasMaxLength(100);
    entity.Property(&E::AppVersion).HasMaxLength(50);
    entity.Property(&E::AspNetUserId).IsRequired();
    entity.Property(&E::DateCreated).HasDefaultValueSql(Sql::MainCurrentTimeDefault);
    entity.Property(&E::DeviceType).HasMaxLength(50);
    entity.Property(&E::Idiom).HasMaxLength(50);
    // LastSeen equals roughly DateCreated on a new row; the default does not run on updates, so
    // code must write each later sighting.
    entity.Property(&E::LastSeen).HasDefaultValueSql(Sql::MainCurrentTimeDefault);
    entity.Property(&E::Manufacturer).HasMaxLength(100);
    entity.Property(&E::Model).HasMaxLength(200);
    entity.Property(&E::OSVersion).HasMaxLength(50);
    entity.Property(&E::Platform).HasMaxLength(100);
    entity.HasOne(&E::AspNetUser)
        .WithMany(&AspNetUser::UserDeviceInfos)
        .HasForeignKey(&E::AspNetUserId)
        .OnDelete(DeleteBehavior::NoAction)
        .HasConstraintName(Names::ForeignKeys::UserDeviceInfoUser);
}

}  // namespace Velmora::ServerModel::Models::Configurations
