/*
 * Turns described C++ structs into entity types of the model and lets configuration code address
 * them by member pointer. The first ModelBuilder::Entity call for a type registers it, reads its
 * properties and navigations from its description, then applies a declared key and precision;
 * later calls only hand out another builder. EntityTypeBuilder translates member pointers into
 * names and forwards to the string-based builder. ApplyConfiguration takes the same path before it
 * runs a step.
 */
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include <boost/describe/members.hpp>
#include <boost/mp11/algorithm.hpp>

#include "server-model/modeling/DeclaredKey.h"
#include "server-model/modeling/DeclaredPrecision.h"
#include "server-model/modeling/EntityTypeName.h"
#include "server-model/modeling/MemberNames.h"
#include "server-model/modeling/ModelBuilder.h"
#include "server-model/modeling/NamedEntityTypeBuilder.h"
#include "server-model/modeling/PropertyTypeTraits.h"
#include "server-model/modeling/ReferenceNavigationBuilder.h"

namespace Velmora::ServerModel::Modeling {

// Configures entity type T through pointers to its members, so that a configuration step reads
// like the table it states:
//
//   entity.HasIndex(&Message::ThreadId, &Message::DateCreated).IsDescending(false, true);
//   entity.Property(&Message::Text).IsRequired();
//   entity.HasOne(&Message::Thread).WithMany(&Thread::Messages).HasForeignKey(&Message::ThreadId);
//
// T is a struct described with BOOST_DESCRIBE_STRUCT; include this header only where models are
// built, since its templates are heavy.
template <class T>
class EntityTypeBuilder {
public:
    explicit EntityTypeBuilder(NamedEntityTypeBuilder named) : named_(std::move(named)) {}

    EntityTypeBuilder& ToTable(std::string_view table) {
        named_.ToTable(table);
        return *this;
    }

    template <class... M>
    KeyBuilder HasKey(M T::*... members) {
        return named_.HasKey(MemberNames<T>(members...));
    }

    template <class... M>
    IndexBuilder HasIndex(M T::*... members) {
        return named_.HasIndex(MemberNames<T>(members...));
    }

    template <class M>
    PropertyBuilder Property(M T::*member) {
        return named_.Property(MemberName(member));
    }

    template <class P>
    ReferenceNavigationBuilder<T, P> HasOne(std::shared_ptr<P> T::*navigation) {
        return ReferenceNavigationBuilder<T, P>(
            named_.HasOne(EntityTypeName<P>(), std::string_view(MemberName(navigation))));
    }

    // Opens the string-based builder for settings without a member-pointer form here, such as
    // HasEntitySetName, which BuildContextModel calls.
    NamedEntityTypeBuilder& Named() { return named_; }

private:
    NamedEntityTypeBuilder named_;
};

namespace Detail {

template <class T>
void DiscoverMembers(EntityType& entity) {
    // A value-initialised T supplies the values a new entity starts with, so T must be default
    // constructible.
    const T instance{};
    // Members of described bases first: a member type may extend a base record.
    using Members = boost::describe::describe_members<T, boost::describe::mod_public |
                                                             boost::describe::mod_inherited>;
    boost::mp11::mp_for_each<Members>([&](auto descriptor) {
        using Member = std::remove_cvref_t<decltype(instance.*descriptor.pointer)>;
        // The target is recorded by name alone, so it need not be registered yet. A member that is
        // neither a navigation nor a scalar stops compilation at the assertion below.
        if constexpr (NavigationTraits<Member>::IsNavigation) {
            using Target = typename NavigationTraits<Member>::Target;
            entity.Navigations.push_back(Navigation{descriptor.name,
                                                    std::string(EntityTypeName<Target>()),
                                                    NavigationTraits<Member>::IsCollection});
        } else {
            using Traits = PropertyTypeTraits<Member>;
            static_assert(Traits::IsScalar, "entity member of a type the model cannot map");
            Property property;
            property.Name = descriptor.name;
            property.ColumnName = descriptor.name;
            property.Kind = Traits::Kind;
            property.IsNullable = Traits::IsNullable;
            entity.Properties.push_back(std::move(property));
            // An empty result means that there is no construction default to record for this
            // property.
            if (auto value = ConstructionValue(instance.*descriptor.pointer)) {
                entity.ConstructionDefaults.push_back({descriptor.name, std::move(*value)});
            }
        }
    });
}

}  // namespace Detail

template <class T>
EntityTypeBuilder<T> ModelBuilder::Entity() {
    const std::string name(EntityTypeName<T>());
    // Must be read before Entity(name) runs: from then on the name is found, and discovery would
    // be skipped.
    const bool isNew = model_.FindEntity(name) == nullptr;
    auto named = Entity(name);
    // Discovery appends to the entity's lists, so running it again for the same type would
    // duplicate each property and navigation.
    if (isNew) {
        Detail::DiscoverMembers<T>(model_.GetEntity(name));
        if constexpr (HasDeclaredKey<T>) {
            // Runs before the caller gets the builder, so the declared key is in place ahead of
            // the caller's own configuration.
            std::apply([&](auto... members) { named.HasKey(MemberNames<T>(members...)); },
                       DeclaredKey<T>::Members);
        }
        if constexpr (HasDeclaredPrecision<T>) {
            for (const auto& property : model_.GetEntity(name).Properties) {
                // Only decimal properties take the declared pair; with 18 and 4, each of them gets
                // precision 18 and scale 4.
                if (property.Kind != ValueKind::Decimal) continue;
                named.Property(property.Name)
                    .HasPrecision(DeclaredPrecision<T>::Precision, DeclaredPrecision<T>::Scale);
            }
        }
    }
    return EntityTypeBuilder<T>(named);
}

template <class T>
void ModelBuilder::ApplyConfiguration(void (*step)(EntityTypeBuilder<T>&)) {
    // Registration has to come first, because GetEntity throws ModelError for a type the model
    // does not hold yet. A type configured twice keeps the later step number.
    auto entity = Entity<T>();
    model_.GetEntity(EntityTypeName<T>()).ConfigurationStep = NextConfigurationStep();
    step(entity);
}

}  // namespace Velmora::ServerModel::Modeling
