/*
 * Holds an agreement's own texts and terms, and links it to its translations and to the records
 * that tie it to members.
 */
#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

// Forward declarations are enough because the collections hold shared_ptr, and they spare this
// header and AgreementTranslation.h from including each other.
struct AgreementTranslation;
struct UserAgreement;

// An agreement text that members accept.
struct Agreement {
    std::int32_t AgreementId = 0;
    std::optional<std::string> Title;
    DateTime EffectiveDate;
    bool IsRequired = false;
    std::optional<std::string> Content;
    std::int32_t AgreementTypeId = 0;
    Collection<Models::AgreementTranslation> AgreementTranslations;
    Collection<Models::UserAgreement> UserAgreements;
};

BOOST_DESCRIBE_STRUCT(Agreement, (),
                      (AgreementId, Title, EffectiveDate, IsRequired, Content, AgreementTypeId,
                       AgreementTranslations, UserAgreements))

}  // namespace Velmora::ServerModel::Models
