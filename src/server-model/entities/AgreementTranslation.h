/*
 * Ties the texts of an agreement in one language to the parent agreement through both a key value
 * and a navigation.
 */
#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

struct Agreement;

// The texts of one agreement in one language.
struct AgreementTranslation {
    std::int32_t AgreementTranslationId = 0;
    std::int32_t AgreementId = 0;
    std::optional<std::string> LanguageCode;
    std::optional<std::string> Title;
    std::optional<std::string> Content;
    DateTime DateCreated;
    // AgreementId can name the parent even while this pointer is null, so code that needs just the
    // id does not have to load the agreement.
    Ref<Models::Agreement> Agreement;
};

BOOST_DESCRIBE_STRUCT(AgreementTranslation, (),
                      (AgreementTranslationId, AgreementId, LanguageCode, Title, Content,
                       DateCreated, Agreement))

}  // namespace Velmora::ServerModel::Models
