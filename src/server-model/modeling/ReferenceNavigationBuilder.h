#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "server-model/modeling/MemberNames.h"
#include "server-model/modeling/ReferenceCollectionBuilder.h"
#include "server-model/modeling/RelationshipBuilder.h"

namespace Velmora::ServerModel::Modeling {

// The first half of a relationship of dependent T to principal P: names the principal's side.
template <class T, class P>
class ReferenceNavigationBuilder {
public:
    explicit ReferenceNavigationBuilder(RelationshipBuilder relationship)
        : relationship_(std::move(relationship)) {}

    ReferenceCollectionBuilder<T> WithMany(std::vector<std::shared_ptr<T>> P::*inverse) {
        relationship_.WithMany(MemberName(inverse));
        return ReferenceCollectionBuilder<T>(relationship_);
    }
    // No inverse navigation on the principal.
    ReferenceCollectionBuilder<T> WithMany() {
        relationship_.WithMany();
        return ReferenceCollectionBuilder<T>(relationship_);
    }
    // One-to-one: the principal holds a single dependent.
    ReferenceCollectionBuilder<T> WithOne(std::shared_ptr<T> P::*inverse) {
        relationship_.WithOne(MemberName(inverse));
        return ReferenceCollectionBuilder<T>(relationship_);
    }

private:
    RelationshipBuilder relationship_;
};

}  // namespace Velmora::ServerModel::Modeling
