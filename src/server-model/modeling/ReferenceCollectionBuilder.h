/*
 * Gives the dependent entity's side of a relationship a typed interface. Each call is passed on to
 * the wrapped RelationshipBuilder, which writes to the model, and returns this builder for
 * chaining.
 */
#pragma once

#include <string_view>
#include <utility>

#include "server-model/modeling/MemberNames.h"
#include "server-model/modeling/RelationshipBuilder.h"

namespace Velmora::ServerModel::Modeling {

// Configures a relationship of the dependent entity T once both ends are named.
template <class T>
class ReferenceCollectionBuilder {
public:
    explicit ReferenceCollectionBuilder(RelationshipBuilder relationship)
        : relationship_(std::move(relationship)) {}

    // Takes one or more member pointers, whose value types may differ, for a composite key.
    // Because they are pointers into T, a member of an unrelated entity does not compile.
    template <class... M>
    ReferenceCollectionBuilder& HasForeignKey(M T::*... members) {
        relationship_.HasForeignKey(MemberNames<T>(members...));
        return *this;
    }
    ReferenceCollectionBuilder& OnDelete(DeleteBehavior behavior) {
        relationship_.OnDelete(behavior);
        return *this;
    }
    ReferenceCollectionBuilder& IsRequired() {
        relationship_.IsRequired();
        return *this;
    }
    ReferenceCollectionBuilder& HasConstraintName(std::string_view name) {
        relationship_.HasConstraintName(name);
        return *this;
    }

private:
    RelationshipBuilder relationship_;
};

}  // namespace Velmora::ServerModel::Modeling
