// Route matching and query values: the input is an address relative to the base URI, as the
// navigation manager hands it to the router, matched against a table holding every constraint
// and query binding, and bound to the page it selects.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "components/ComponentBase.h"
#include "components/routing/RouteTable.h"

namespace {

namespace C = Velmora::Components;

struct Page : C::ComponentBase {
    int Id = 0;
    std::int64_t Big = 0;
    bool Flag = false;
    double Number = 0;
    std::string Name;
    std::optional<int> Offset;
    std::optional<double> Ratio;
    std::optional<bool> Toggle;
    std::optional<std::string> Text;
};
struct Home : Page {};
struct Item : Page {};
struct Named : Page {};
struct Typed : Page {};
struct Search : Page {};

// A member of Page as a member of the page type T, which is what the route bindings take.
template <class T, class M>
M T::*Of(M Page::*member) {
    return member;
}

const C::RouteTable& Routes() {
    static const auto table = [] {
        auto routes = std::make_shared<C::RouteTable>();
        routes->Add<Home>("/")
            .Query("offset", Of<Home>(&Page::Offset))
            .Query("q", Of<Home>(&Page::Text));
        routes->Add<Item>("/item/{id:int}").Parameter("id", Of<Item>(&Page::Id));
        routes->Add<Named>("/item/{name}").Parameter("name", Of<Named>(&Page::Name));
        routes->Add<Typed>("/typed/{big:long}/{flag:bool}/{number:double?}")
            .Parameter("big", Of<Typed>(&Page::Big))
            .Parameter("flag", Of<Typed>(&Page::Flag))
            .Parameter("number", Of<Typed>(&Page::Ratio));
        routes->Add<Search>("/search/{text?}")
            .Parameter("text", Of<Search>(&Page::Text))
            .Query("ID", Of<Search>(&Page::Id))
            .Query("big", Of<Search>(&Page::Big))
            .Query("flag", Of<Search>(&Page::Toggle))
            .Query("n", Of<Search>(&Page::Number))
            .Query("name", Of<Search>(&Page::Name));
        return routes;
    }();
    return *table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view address(reinterpret_cast<const char*>(data), size);
    if (auto route = Routes().Match(address)) {
        const auto page = route->CreatePage();
        route->ApplyParameters(*page);
        route->Query().Find("q");
    }
    return 0;
}
