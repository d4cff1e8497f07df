/*
 * Records column limits, defaults, indexes and foreign keys for agreements, announcements and
 * trending topics, along with their translations and the per-user rows of reading or agreeing. A
 * function receives the builder of one entity and chains mapping calls on it; no table row is read
 * or written here. The three translation entities share one shape: a parent key and a language
 * code that are unique as a pair. Delete rules differ by kind of child: announcement and topic
 * translations go with their parent, while read and agreement rows hold their parent in place.
 */
#include "server-model/ModelNames.h"
#include "server-model/contexts/VelmoraContextConfigurations.h"
#include "server-model/modeling/EntityTypeBuilder.h"

namespace Velmora::ServerModel::Models::Configurations {
namespace {
namespace Sql = Names::Sql;
using Modeling::DeleteBehavior;
}  // namespace

void ConfigureAgreement(Builder<Agreement>& entity) {
    // The store generates no number for this key, so the code that adds an agreement must choose
    // an unused id itself.
    entity.Property(&Agreement::AgreementId).ValueGeneratedNever();
    entity.Property(&Agreement::EffectiveDate).HasColumnType(Sql::MainDateTimeType);
    entity.Property(&Agreement::Title).HasMaxLength(50);
}

void ConfigureAgreementTranslation(Builder<AgreementTranslation>& entity) {
    using E = AgreementTranslation;
    // One text per agreement and language: (7, en) and (7, es) can stand side by side, a second
    // (7, en) is refused. AgreementId comes first, so the index also serves a lookup of all
    // translations of one agreement.
    entity.HasIndex(&E::AgreementId, &E::LanguageCode)
        .IsUnique()
        .HasDatabaseName(Names::Indexes::AgreementTranslationLanguage);
    entity.Property(&E::Content).IsRequired();
    entity.Property(&E::DateCreated)
        .HasDefaultValueSql(Sql::MainCurrentTimeDefault,
                            Names::Defaults::AgreementTranslationsDateCreated)
        .HasColumnType(Sql::MainDateTimeType);
    entity.Property(&E::LanguageCode).IsRequired().HasMaxLength(10);
    entity.Property(&E::Title).IsRequired().HasMaxLength(200);
    // No delete behaviour is stated, in contrast to the announcement and topic translations, so
    // the model's default for this key decides what a deleted agreement does to its translations.
    entity.HasOne(&E::Agreement)
        .WithMany(&Agreement::AgreementTranslations)
        .HasForeignKey(&E::AgreementId)
        .HasConstraintName(Names::ForeignKeys::AgreementTranslationsAgreement);
}

void ConfigureAnnouncement(Builder<Announcement>& entity) {
    using E = Announcement;
    entity.Property(&E::Content).IsRequired();
    // Date has no default, so it must come from the writer, unlike the two stamps below.
    entity.Property(&E::Date).HasColumnType(Sql::MainDateTimeType);
    entity.Property(&E::DateCreated)
        .HasDefaultValueSql(Sql::MainCurrentTimeDefault, Names::Defaults::AnnouncementsDateCreated)
        .HasColumnType(Sql::MainDateTimeType);
    // The default runs at insert only. Code that edits an announcement has to set LastModified
    // itself, or the column keeps the time of creation.
    entity.Property(&E::LastModified)
        .HasDefaultValueSql(Sql::MainCurrentTimeDefault, Names::Defaults::AnnouncementsLastModified)
        .HasColumnType(Sql::MainDateTimeType);
    entity.Property(&E::Title).IsRequired().HasMaxLength(200);
}

void ConfigureAnnouncementRead(Builder<AnnouncementRead>& entity) {
    using E = AnnouncementRead;
    // The key is named outright because AnnouncmentReadId does not match the type name plus Id,
    // the pattern that AgreementId follows.
    entity.HasKey(&E::AnnouncmentReadId);
    entity.Property(&E::AspNetUserId).IsRequired().HasMaxLength(450);
    entity.Property(&E::DateCreated)
        .HasDefaultValueSql(Sql::MainCurrentTimeDefault,
                            Names::Defaults::AnnouncementReadsDateCreated)
        .HasColumnType(Sql::MainDateTimeType);
    // NoAction makes the database reject the delete of an announcement that still has read rows,
    // so those must be removed first. The cascade on translations does not help: with three
    // translations and one read, the delete fails until the read is gone.
    entity.HasOne(&E::Announcement)
        .WithMany(&Announcement::AnnouncementReads)
        .HasForeignKey(&E::AnnouncementId)
        .OnDelete(DeleteBehavior::NoAction)
        .HasConstraintName(Names::ForeignKeys::AnnouncementReadsAnnouncement);
    // The same holds on the user side: a member's read rows have to go before the member does.
    entity.HasOne(&E::AspNetUser)
        .WithMany(&AspNetUser::AnnouncementReads)
        .HasForeignKey(&E::AspNetUserId)
        .OnDelete(DeleteBehavior::NoAction)
        .HasConstraintName(Names::ForeignKeys::AnnouncementReadsUser);
}

void ConfigureAnnouncementTranslation(Builder<AnnouncementTranslation>& entity) {
    using E = AnnouncementTranslation;
    entity.HasIndex(&E::AnnouncementId, &E::LanguageCode)
        .IsUnique()
        .HasDatabaseName(Names::Indexes::AnnouncementTranslationLanguage);
    entity.Property(&E::Content).IsRequired();
    entity.Property(&E::DateCreated)
        .HasDefaultValueSql(Sql::MainCurrentTimeDefault)
        .HasColumnType(Sql::MainDateTimeType);
    entity.Property(&E::LanguageCode).IsRequired().HasMaxLength(10);
    entity.Property(&E::Title).IsRequired().HasMaxLength(200);
    // Translations have no use without their announcement, and the cascade spares callers from
    // deleting them first.
    entity.HasOne(&E::Announcement)
        .WithMany(&Announcement::AnnouncementTranslations)
        .HasForeignKey(&E::AnnouncementId)
        .OnDelete(DeleteBehavior::Cascade)
        .HasConstraintName(Names::ForeignKeys::AnnouncementTranslationsAnnouncement);
}

void ConfigureTrendingTopic(Builder<TrendingTopic>& entity) {
    using E = TrendingTopic;
    entity.Property(&E::DateCreated)
        .HasDefaultValueSql(Sql::MainCurrentTimeDefault, Names::Defaults::TrendingTopicsDateCreated)
        .HasColumnType(Sql::MainDateTimeType);
    entity.Property(&E::DateDeactivated).HasColumnType(Sql::MainDateTimeType);
    entity.Property(&E::SampleQuestion).IsRequired();
    entity.Property(&E::Topic).IsRequired();
}

void ConfigureTrendingTopicTranslation(Builder<TrendingTopicTranslation>& entity) {
    using E = TrendingTopicTranslation;
    entity.HasIndex(&E::TrendingTopicId, &E::LanguageCode)
        .IsUnique()
        .HasDatabaseName(Names::Indexes::TrendingTopicTranslationLanguage);
    entity.Property(&E::DateCreated)
        .HasDefaultValueSql(Sql::MainCurrentTimeDefault)
        .HasColumnType(Sql::MainDateTimeType);
    entity.Property(&E::LanguageCode).IsRequired().HasMaxLength(10);
    // The translation is stricter than its parent, whose texts have no length stated: a question
    // of 600 characters fits TrendingTopic but not this column.
    entity.Property(&E::SampleQuestion).IsRequired().HasMaxLength(500);
    entity.Property(&E::Topic).IsRequired().HasMaxLength(200);
    entity.HasOne(&E::TrendingTopic)
        .WithMany(&TrendingTopic::TrendingTopicTranslations)
        .HasForeignKey(&E::TrendingTopicId)
        .OnDelete(DeleteBehavior::Cascade)
        .HasConstraintName(Names::ForeignKeys::TrendingTopicTranslationsTopic);
}

void ConfigureUserAgreement(Builder<UserAgreement>& entity) {
    using E = UserAgreement;
    entity.Property(&E::DateAgreed).HasColumnType(Sql::MainDateTimeType);
    entity.Property(&E::UserId).IsRequired().HasMaxLength(450);
    entity.HasOne(&E::Agreement)
        .WithMany(&Agreement::UserAgreements)
        .HasForeignKey(&E::AgreementId)
        .OnDelete(DeleteBehavior::NoAction)
        .HasConstraintName(Names::ForeignKeys::UserAgreementsAgreement);
    // Both relationships of this entity use NoAction, so a record of consent blocks the delete of
    // its agreement and of its user until it is removed on purpose.
    entity.HasOne(&E::User)
        .WithMany(&AspNetUser::UserAgreements)
        .HasForeignKey(&E::UserId)
        .OnDelete(DeleteBehavior::NoAction)
        .HasConstraintName(Names::ForeignKeys::UserAgreementsUser);
}

}  // namespace Velmora::ServerModel::Models::Configurations
