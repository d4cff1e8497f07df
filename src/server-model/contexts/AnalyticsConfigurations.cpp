#include "server-model/ModelNames.h"
#include "server-model/contexts/VelmoraContextConfigurations.h"
#include "server-model/modeling/EntityTypeBuilder.h"

// Engagement events: the only behaviour-analytics entity with a configuration step. The other
// analytics entities follow the modelling rules alone.
namespace Velmora::ServerModel::Models::Configurations {
namespace {
namespace Sql = Names::Sql;
namespace Indexes = Names::Indexes;
}  // namespace

// The message index covers only the events that name a message.
void ConfigureEngagementEvent(Builder<EngagementEvent>& entity) {
    using E = EngagementEvent;
    entity.HasKey(&E::EngagementEventId);
    entity.HasIndex(&E::AspNetUserId, &E::EventTime)
        .IsDescending(false, true)
        .HasDatabaseName(Indexes::EngagementEventsUserNewestFirst);
    entity.HasIndex(&E::MessageId)
        .HasFilter(Sql::EngagementMessageIndexFilter)
        .HasDatabaseName(Indexes::EngagementEventsMessage);
    entity.HasIndex(&E::EventType, &E::EventTime)
        .IsDescending(false, true)
        .HasDatabaseName(Indexes::EngagementEventsTypeNewestFirst);
    entity.Property(&E::AspNetUserId).IsRequired().HasMaxLength(450);
    entity.Property(&E::EventType).IsRequired().HasMaxLength(50);
    entity.Property(&E::TargetKey).HasMaxLength(200);
    entity.Property(&E::EventTime)
        .HasDefaultValueSql(Sql::MainCurrentTimeDefault)
        .HasColumnType(Sql::MainDateTimeType);
    entity.HasOne(&E::AspNetUser)
        .WithMany()
        .HasForeignKey(&E::AspNetUserId)
        .HasConstraintName(Names::ForeignKeys::EngagementEventsUser);
}

}  // namespace Velmora::ServerModel::Models::Configurations
