/*
 * Maps library resources and their numbered versions, two tables that point at each other. A
 * resource owns many versions through ResourceId, and separately names one of them as current
 * through CurrentResourceVersionId. Neither foreign key checks that the current version belongs to
 * the same resource, so the writer has to keep that true.
 */
#include "server-model/ModelNames.h"
#include "server-model/contexts/VelmoraContextConfigurations.h"
#include "server-model/modeling/EntityTypeBuilder.h"

namespace Velmora::ServerModel::Models::Configurations {
namespace {
namespace Sql = Names::Sql;
}  // namespace

// Of the three texts Title, FileName and Description, Title and FileName are required: FileName
// (first in ordinal order) unlimited, Title at most 100 characters; Description stays optional.
void ConfigureResource(Builder<Resource>& entity) {
    using E = Resource;
    // The writer picks the id; the store does not number resources.
    entity.Property(&E::ResourceId).ValueGeneratedNever();
    entity.Property(&E::CoverImageUrl).IsRequired();
    entity.Property(&E::DateCreated).HasColumnType(Sql::MainDateTimeType);
    entity.Property(&E::ExternalUrl).HasMaxLength(500);
    entity.Property(&E::FileName).IsRequired();
    entity.Property(&E::IncludeInResourceLibrary).HasDefaultValue(true);
    entity.Property(&E::Priority).HasDefaultValue(10);
    entity.Property(&E::PublishDate).HasColumnType(Sql::MainDateTimeType);
    entity.Property(&E::Title).IsRequired().HasMaxLength(100);
    // The inverse collection holds the resources that use a version as current, not the versions
    // of a resource.
    entity.HasOne(&E::CurrentResourceVersion)
        .WithMany(&ResourceVersion::Resources)
        .HasForeignKey(&E::CurrentResourceVersionId)
        .HasConstraintName(Names::ForeignKeys::ResourcesCurrentVersion);
}

void ConfigureResourceVersion(Builder<ResourceVersion>& entity) {
    using E = ResourceVersion;
    entity.HasKey(&E::ResourceVersionId).HasName(Names::Keys::ResourceVersions);
    entity.HasIndex(&E::ResourceId).HasDatabaseName(Names::Indexes::ResourceVersionsResource);
    // Version numbers are unique within a resource only: resources 3 and 5 can both have a version
    // 1, but resource 3 cannot have two.
    entity.HasIndex(&E::ResourceId, &E::VersionNumber)
        .IsUnique()
        .HasDatabaseName(Names::Indexes::ResourceVersionsNumber);
    entity.Property(&E::DateCreated).HasDefaultValueSql(Sql::MainAlternateCurrentTimeDefault);
    entity.Property(&E::FileName).IsRequired().HasMaxLength(500);
    entity.HasOne(&E::Resource)
        .WithMany(&Resource::ResourceVersions)
        .HasForeignKey(&E::ResourceId)
        .HasConstraintName(Names::ForeignKeys::ResourceVersionsResource);
}

}  // namespace Velmora::ServerModel::Models::Configurations
