/*
 * Describes the tables for threads, messages, message images, message statistics, citation history
 * and shared messages. Each function receives the builder of one entity type and records its keys,
 * indexes, column rules and relationships there, without calling the others or sharing state with
 * them. The entities meet through relationships: a foreign key on the dependent side, often paired
 * with a collection on the principal. Database names and SQL texts come from ModelNames.h, while
 * lengths are written in place.
 */
#include "server-model/ModelNames.h"
#include "server-model/contexts/VelmoraContextConfigurations.h"
#include "server-model/modeling/EntityTypeBuilder.h"

namespace Velmora::ServerModel::Models::Configurations {
namespace {
namespace Sql = Names::Sql;
using Modeling::DeleteBehavior;
}  // namespace

void ConfigureCitationHistory(Builder<CitationHistory>& entity) {
    using E = CitationHistory;
    entity.ToTable(Names::Tables::CitationHistory);
    entity.Property(&E::DateCreated).HasColumnType(Sql::MainDateTimeType);
    entity.Property(&E::Phrase).IsRequired();
    // WithMany names the collection on Message, so the reference and the collection are two ends
    // of one relationship. With no action on delete, citation rows must be removed before the
    // message they name can be deleted.
    entity.HasOne(&E::Message)
        .WithMany(&Message::CitationHistories)
        .HasForeignKey(&E::MessageId)
        .OnDelete(DeleteBehavior::NoAction)
        .HasConstraintName(Names::ForeignKeys::CitationHistoryMessage);
    entity.HasOne(&E::Resource)
        .WithMany(&Resource::CitationHistories)
        .HasForeignKey(&E::ResourceId)
        .OnDelete(DeleteBehavior::NoAction)
        .HasConstraintName(Names::ForeignKeys::CitationHistoryResource);
    // Unlike the two relationships above, this one sets no delete behaviour, so the modelling
    // rules decide it.
    entity.HasOne(&E::ResourceVersion)
        .WithMany(&ResourceVersion::CitationHistories)
        .HasForeignKey(&E::ResourceVersionId)
        .HasConstraintName(Names::ForeignKeys::CitationHistoryResourceVersion);
}

void ConfigureMessage(Builder<Message>& entity) {
    using E = Message;
    // The flags follow the column order: ThreadId ascending, DateCreated descending. Within one
    // thread a message from 10:05 therefore comes before one from 10:01, which suits reading the
    // newest first.
    entity.HasIndex(&E::ThreadId, &E::DateCreated)
        .IsDescending(false, true)
        .HasDatabaseName(Names::Indexes::MessagesThreadNewestFirst);
    entity.Property(&E::AspNetUserId).IsRequired().HasMaxLength(450);
    // The database fills in the UTC time when an insert leaves the column out. The second argument
    // names the default constraint, so changing it changes the schema.
    entity.Property(&E::DateCreated)
        .HasDefaultValueSql(Sql::MainCurrentTimeDefault, Names::Defaults::MessagesDateCreated)
        .HasColumnType(Sql::MainDateTimeType);
    entity.Property(&E::ModeratedDate).HasColumnType(Sql::MainDateTimeType);
    entity.Property(&E::ModerationStatusTypeId)
        .HasDefaultValue(0, Names::Defaults::MessagesModerationStatusTypeId);
    entity.Property(&E::OpenAIMessageId).HasMaxLength(100);
    entity.Property(&E::Text).IsRequired();
    // Deleting a member does not remove their messages; the database refuses the deletion while
    // messages still name the member.
    entity.HasOne(&E::AspNetUser)
        .WithMany(&AspNetUser::Messages)
        .HasForeignKey(&E::AspNetUserId)
        .OnDelete(DeleteBehavior::NoAction)
        .HasConstraintName(Names::ForeignKeys::MessagesUser);
    // No delete behaviour is stated here, in contrast to the member relationship, so the result of
    // deleting a thread depends on the modelling rules.
    entity.HasOne(&E::Thread)
        .WithMany(&Thread::Messages)
        .HasForeignKey(&E::ThreadId)
        .HasConstraintName(Names::ForeignKeys::MessagesThread);
}

void ConfigureMessageImage(Builder<MessageImage>& entity) {
    using E = MessageImage;
    // The key is configured explicitly because its constraint name differs from the default
    // PK_<Table> form.
    entity.HasKey(&E::MessageImageId).HasName(Names::Keys::MessageImages);
    entity.HasIndex(&E::MessageId).HasDatabaseName(Names::Indexes::MessageImagesMessage);
    entity.Property(&E::ContentType).HasMaxLength(50);
    entity.Property(&E::FileName).HasMaxLength(255);
    // The address is the one text column here that is marked as required; content type and file
    // name only get a maximum length.
    entity.Property(&E::ImageUrl).IsRequired().HasMaxLength(500);
    entity.Property(&E::UploadedAt)
        .HasDefaultValueSql(Sql::MainCurrentTimeDefault, Names::Defaults::MessageImagesUploadedAt)
        .HasColumnType(Sql::MainDateTimeType);
    entity.HasOne(&E::Message)
        .WithMany(&Message::MessageImages)
        .HasForeignKey(&E::MessageId)
        .HasConstraintName(Names::ForeignKeys::MessageImagesMessage);
}

void ConfigureMessageStatistic(Builder<MessageStatistic>& entity) {
    using E = MessageStatistic;
    // Neither index is unique, so a message may have several statistics rows, in line with the
    // collection used in WithMany below.
    entity.HasIndex(&E::MessageId).HasDatabaseName(Names::Indexes::MessageStatisticsMessage);
    entity.HasIndex(&E::ClientAppBuild)
        .HasDatabaseName(Names::Indexes::MessageStatisticsClientAppBuild);
    entity.Property(&E::ChatApiVersion).HasMaxLength(50);
    entity.Property(&E::ClientAppBuild).HasMaxLength(50);
    entity.Property(&E::ClientAppVersion).HasMaxLength(50);
    entity.Property(&E::Language).HasMaxLength(150);
    entity.Property(&E::Model).HasMaxLength(50);
    entity.Property(&E::Platform).HasMaxLength(20);
    entity.HasOne(&E::Message)
        .WithMany(&Message::MessageStatistics)
        .HasForeignKey(&E::MessageId)
        .HasConstraintName(Names::ForeignKeys::MessageStatisticsMessage);
}

void ConfigureThread(Builder<Thread>& entity) {
    using E = Thread;
    entity.HasIndex(&E::AspNetUserId).HasDatabaseName(Names::Indexes::ThreadsUser);
    // Covers the same column as the index above under a second database name; both names belong to
    // the schema.
    entity.HasIndex(&E::AspNetUserId).HasDatabaseName(Names::Indexes::ThreadsOwner);
    entity.Property(&E::AspNetUserId).IsRequired();
    entity.Property(&E::DateCreated)
        .HasDefaultValueSql(Sql::MainCurrentTimeDefault, Names::Defaults::ThreadsDateCreated)
        .HasColumnType(Sql::MainDateTimeType);
    entity.Property(&E::IsArchived).HasDefaultValue(false, Names::Defaults::ThreadsIsArchived);
    // The default supplies a value only on insert. It does not refresh the column on later
    // updates, so code that changes a thread has to set it.
    entity.Property(&E::LastUpdated)
        .HasDefaultValueSql(Sql::MainCurrentTimeDefault, Names::Defaults::ThreadsLastUpdated)
        .HasColumnType(Sql::MainDateTimeType);
    entity.Property(&E::Title).HasMaxLength(255);
    entity.HasOne(&E::AspNetUser)
        .WithMany(&AspNetUser::Threads)
        .HasForeignKey(&E::AspNetUserId)
        .OnDelete(DeleteBehavior::NoAction)
        .HasConstraintName(Names::ForeignKeys::ThreadsUser);
}

void ConfigureSharedMessage(Builder<SharedMessage>& entity) {
    using E = SharedMessage;
    // Uniqueness makes the database reject a second share row with the same token, so a token
    // leads to at most one share.
    entity.HasIndex(&E::ShareToken)
        .IsUnique()
        .HasDatabaseName(Names::Indexes::SharedMessagesShareToken);
    // Not unique, so the same message can be shared more than once.
    entity.HasIndex(&E::MessageId).HasDatabaseName(Names::Indexes::SharedMessagesMessage);
    entity.Property(&E::AspNetUserId).IsRequired().HasMaxLength(450);
    // This default uses sysutcdatetime() rather than the getutcdate() of the other tables here,
    // and passes no constraint name of its own.
    entity.Property(&E::DateCreated)
        .HasColumnType(Sql::MainDateTimeType)
        .HasDefaultValueSql(Sql::MainAlternateCurrentTimeDefault);
    entity.Property(&E::ExpirationDate).HasColumnType(Sql::MainDateTimeType);
    // No action: a required key cannot be set to null, so a shared message or member cannot be
    // deleted while share rows name it.
    entity.HasOne(&E::Message)
        .WithMany()
        .HasForeignKey(&E::MessageId)
        .IsRequired()
        .OnDelete(DeleteBehavior::NoAction)
        .HasConstraintName(Names::ForeignKeys::SharedMessagesMessage);
    // WithMany has no argument because no collection of shares is named on the member; the message
    // relationship above does the same. Shares are therefore reached from the SharedMessage side.
    entity.HasOne(&E::AspNetUser)
        .WithMany()
        .HasForeignKey(&E::AspNetUserId)
        .IsRequired()
        .OnDelete(DeleteBehavior::NoAction)
        .HasConstraintName(Names::ForeignKeys::SharedMessagesUser);
}

}  // namespace Velmora::ServerModel::Models::Configurations
