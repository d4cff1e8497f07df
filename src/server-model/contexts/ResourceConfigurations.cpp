/*
 * Maps the tables around a library resource: who opened it, which categories it belongs to, and
 * the generated callouts for its figures. Categories and resources meet in a link entity, so
 * either side can have many of the other. Log and link rows use NoAction and must be removed
 * before the user, resource or category they name, while figure annotations state no delete
 * behaviour.
 */
#include "server-model/ModelNames.h"
#include "server-model/contexts/VelmoraContextConfigurations.h"
#include "server-model/modeling/EntityTypeBuilder.h"

// The library's access log, categories, category links and figure annotations.
namespace Velmora::ServerModel::Models::Configurations {
namespace {
namespace Sql = Names::Sql;
using Modeling::DeleteBehavior;
}  // namespace

void ConfigureResourceAccessLog(Builder<ResourceAccessLog>& entity) {
    using E = ResourceAccessLog;
    // The table name is set explicitly, so renaming the entity or its collection leaves the table
    // alone.
    entity.ToTable(Names::Tables::ResourceAccessLog);
    entity.Property(&E::AspNetUserId).IsRequired().HasMaxLength(450);
    entity.Property(&E::DateCreated).HasColumnType(Sql::MainDateTimeType);
    entity.Property(&E::Origin).HasMaxLength(50);
    entity.HasOne(&E::AspNetUser)
        .WithMany(&AspNetUser::ResourceAccessLogs)
        .HasForeignKey(&E::AspNetUserId)
        .OnDelete(DeleteBehavior::NoAction)
        .HasConstraintName(Names::ForeignKeys::ResourceAccessLogUser);
    // A resource that was opened even once cannot be deleted while its log rows remain.
    entity.HasOne(&E::Resource)
        .WithMany(&Resource::ResourceAccessLogs)
        .HasForeignKey(&E::ResourceId)
        .OnDelete(DeleteBehavior::NoAction)
        .HasConstraintName(Names::ForeignKeys::ResourceAccessLogResource);
}

// Categories are numbered by the writer.
void ConfigureResourceCategory(Builder<ResourceCategory>& entity) {
    using E = ResourceCategory;
    entity.Property(&E::ResourceCategoryId).ValueGeneratedNever();
    entity.Property(&E::Category).IsRequired().HasMaxLength(50);
}

void ConfigureResourceCategoryRelationship(Builder<ResourceCategoryRelationship>& entity) {
    using E = ResourceCategoryRelationship;
    // Emptying a category comes before deleting it: a category linked to four resources needs
    // those four link rows removed first, and the resources themselves stay.
    entity.HasOne(&E::ResourceCategory)
        .WithMany(&ResourceCategory::ResourceCategoryRelationships)
        .HasForeignKey(&E::ResourceCategoryId)
        .OnDelete(DeleteBehavior::NoAction)
        .HasConstraintName(Names::ForeignKeys::ResourceCategoryRelationshipsCategory);
    entity.HasOne(&E::Resource)
        .WithMany(&Resource::ResourceCategoryRelationships)
        .HasForeignKey(&E::ResourceId)
        .OnDelete(DeleteBehavior::NoAction)
        .HasConstraintName(Names::ForeignKeys::ResourceCategoryRelationshipsResource);
}

// A figure has at most one annotation per generator version; annotations go with their figure.
void ConfigureResourceFigureAnnotation(Builder<ResourceFigureAnnotation>& entity) {
    using E = ResourceFigureAnnotation;
    entity.HasKey(&E::ResourceFigureAnnotationId);
    // Annotating figure 12 again under the same ModelVersion has to replace the existing row,
    // while a new version adds a row beside it.
    entity.HasIndex(&E::ResourceFigureId, &E::ModelVersion)
        .IsUnique()
        .HasDatabaseName(Names::Indexes::ResourceFigureAnnotationsFigureVersion);
    entity.Property(&E::CalloutsJson).IsRequired();
    // Inserts that name no version all get the same default, so a second one for the same figure
    // hits the unique index above.
    entity.Property(&E::ModelVersion)
        .IsRequired()
        .HasMaxLength(50)
        .HasDefaultValue(std::string(Names::Values::DefaultCalloutModelVersion));
    entity.Property(&E::GeneratedAt)
        .HasDefaultValueSql(Sql::MainCurrentTimeDefault)
        .HasColumnType(Sql::MainDateTimeType);
    // The figure has no collection of annotations, so they are found by querying on
    // ResourceFigureId, which leads the unique index.
    entity.HasOne(&E::ResourceFigure)
        .WithMany()
        .HasForeignKey(&E::ResourceFigureId)
        .HasConstraintName(Names::ForeignKeys::ResourceFigureAnnotationsFigure);
}

}  // namespace Velmora::ServerModel::Models::Configurations
