#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "components/routing/RouteData.h"
#include "components/routing/RouteEntry.h"
#include "components/routing/RouteValueConverter.h"

namespace Velmora::Components {

// Binds the address's values of one route to members of its page.
template <class TPage>
class RouteRegistration {
public:
    explicit RouteRegistration(std::shared_ptr<RouteEntry> entry) : entry_(std::move(entry)) {}

    // The template parameter `name` sets `member`. A number or bool member needs a parameter
    // constrained to that type ("{id:int}"); throws std::invalid_argument otherwise, or when the
    // template has no such parameter.
    template <class M>
    RouteRegistration& Parameter(std::string_view name, M TPage::*member) {
        const auto* segment = entry_->Template.FindParameter(name);
        if (!segment) {
            throw std::invalid_argument("Route '" + entry_->Template.Text() +
                                        "' has no parameter '" + std::string(name) + "'");
        }
        if (!RouteValueConverter<M>::Accepts(segment->ParameterConstraint)) {
            throw std::invalid_argument("Parameter '" + std::string(name) + "' of route '" +
                                        entry_->Template.Text() +
                                        "' needs a constraint of its member's type");
        }
        entry_->Binders.push_back([key = std::string(name), member](ComponentBase& page,
                                                                    const RouteValues& values,
                                                                    const QueryValues&) {
            auto found = values.find(key);
            std::optional<M> value;
            if (found != values.end()) value = RouteValueConverter<M>::TryConvert(found->second);
            static_cast<TPage&>(page).*member = value ? std::move(*value) : M{};
        });
        return *this;
    }

    // The query value `name` (matched ignoring ASCII case) sets `member`; a missing value, or
    // one that is not of the member's type, leaves it empty (std::nullopt, 0, "").
    template <class M>
    RouteRegistration& Query(std::string_view name, M TPage::*member) {
        entry_->Binders.push_back([key = std::string(name), member](ComponentBase& page,
                                                                    const RouteValues&,
                                                                    const QueryValues& query) {
            auto text = query.Find(key);
            std::optional<M> value;
            if (text) value = RouteValueConverter<M>::TryConvert(*text);
            static_cast<TPage&>(page).*member = value ? std::move(*value) : M{};
        });
        return *this;
    }

    // Only a signed-in user may see the page (AuthorizeRouteView shows its not-authorised
    // content to anyone else).
    RouteRegistration& RequireAuthorization() {
        entry_->RequiresAuthorization = true;
        return *this;
    }

private:
    std::shared_ptr<RouteEntry> entry_;
};

// The application's routes, registered explicitly by the host:
//
//     auto routes = std::make_shared<RouteTable>();
//     routes->Add<Home>("/").RequireAuthorization();
//     routes->Add<ViewResource>("/view-resource").Query("id", &ViewResource::Id);
//
// An address matches the most specific template (literal segments before parameters); two
// templates that match the same addresses cannot both be added.
class RouteTable {
public:
    template <class TPage>
    RouteRegistration<TPage> Add(std::string_view routeTemplate) {
        static_assert(std::is_base_of_v<ComponentBase, TPage>, "a page is a component");
        auto entry = std::make_shared<RouteEntry>();
        entry->Template = RouteTemplate::Parse(routeTemplate);
        entry->PageType = &typeid(TPage);
        entry->Create = [] { return std::shared_ptr<ComponentBase>(std::make_shared<TPage>()); };
        entry->PageLayout = LayoutType::NamedBy<TPage>();
        Insert(entry);
        return RouteRegistration<TPage>(std::move(entry));
    }

    // The route for an address relative to the base ("view-resource?id=3#top"), or nothing.
    std::optional<RouteData> Match(std::string_view baseRelativeAddress) const;

    std::size_t Count() const { return entries_.size(); }

private:
    void Insert(std::shared_ptr<RouteEntry> entry);

    std::vector<std::shared_ptr<RouteEntry>> entries_;  // most specific first
};

}  // namespace Velmora::Components
