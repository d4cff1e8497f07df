/*
 * Maps unverified claims and retrieval candidates as work queues whose order comes from an index,
 * not from a stored position. Status and entry time both have defaults, so a new row joins its
 * queue even when the writer sets neither.
 */
#include "server-model/ModelNames.h"
#include "server-model/contexts/VelmoraContextConfigurations.h"
#include "server-model/modeling/EntityTypeBuilder.h"

// The two staff review queues. Both name messages and members by key value only, so they
// declare no relationship; each queue is read by status, newest entries first.
namespace Velmora::ServerModel::Models::Configurations {
namespace {
namespace Sql = Names::Sql;
namespace Indexes = Names::Indexes;
}  // namespace

void ConfigureUnverifiedClaim(Builder<UnverifiedClaim>& entity) {
    using E = UnverifiedClaim;
    entity.HasKey(&E::UnverifiedClaimId);
    // The flags pair with the columns by position: Status ascending, DateCreated descending.
    // Within one status, a claim from day 3 comes before one from day 1, so reading a queue needs
    // no extra sort.
    entity.HasIndex(&E::Status, &E::DateCreated)
        .IsDescending(false, true)
        .HasDatabaseName(Indexes::UnverifiedClaimsQueue);
    // The member is not marked required here, whereas a retrieval review must name one.
    entity.Property(&E::AspNetUserId).HasMaxLength(450);
    entity.Property(&E::ClaimText).IsRequired().HasMaxLength(2000);
    entity.Property(&E::CitedRef).HasMaxLength(100);
    entity.Property(&E::VerificationReason).IsRequired().HasMaxLength(100);
    entity.Property(&E::Status)
        .IsRequired()
        .HasMaxLength(50)
        .HasDefaultValue(std::string(Names::Values::InitialReviewStatus));
    entity.Property(&E::DateCreated)
        .HasDefaultValueSql(Sql::MainCurrentTimeDefault)
        .HasColumnType(Sql::MainDateTimeType);
}

// One review row per message.
void ConfigureRetrievalCandidateReview(Builder<RetrievalCandidateReview>& entity) {
    using E = RetrievalCandidateReview;
    entity.ToTable(Names::Tables::RetrievalCandidateReview);
    entity.HasKey(&E::RetrievalCandidateReviewId);
    // A message seen again must update its row, for example by raising EngagementCount, because a
    // second insert for the same MessageId fails.
    entity.HasIndex(&E::MessageId)
        .IsUnique()
        .HasDatabaseName(Indexes::RetrievalCandidateReviewMessage);
    entity.HasIndex(&E::Status, &E::FirstSeenAt)
        .IsDescending(false, true)
        .HasDatabaseName(Indexes::RetrievalCandidateReviewQueue);
    entity.Property(&E::AspNetUserId).IsRequired().HasMaxLength(450);
    entity.Property(&E::ResponseTextPreview).HasMaxLength(500);
    entity.Property(&E::Status)
        .IsRequired()
        .HasMaxLength(50)
        .HasDefaultValue(std::string(Names::Values::InitialReviewStatus));
    entity.Property(&E::EngagementCount).HasDefaultValue(std::int64_t{0});
    entity.Property(&E::FirstSeenAt)
        .HasDefaultValueSql(Sql::MainCurrentTimeDefault)
        .HasColumnType(Sql::MainDateTimeType);
    // No default, so the time of the last review comes from the reviewing code.
    entity.Property(&E::LastReviewedAt).HasColumnType(Sql::MainDateTimeType);
}

}  // namespace Velmora::ServerModel::Models::Configurations
