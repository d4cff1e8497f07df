/*
 * Keeps a registry from area name to setup function, filled by the constructors of static
 * RouteArea objects. AddAll must therefore run after static initialisation, or areas would be
 * missing.
 */
#include "devserver/RouteArea.h"

#include <algorithm>
#include <map>

namespace Velmora::DevServer {

namespace {

// Function-local so that areas registering during static initialisation find it constructed.
std::map<std::string, RouteArea::Setup>& Registry() {
    static std::map<std::string, RouteArea::Setup> registry;
    return registry;
}

}  // namespace

RouteArea::RouteArea(std::string_view name, Setup setup) {
    // emplace keeps the existing entry, so a second area with the same name is ignored.
    Registry().emplace(std::string(name), setup);
}

void RouteArea::AddAll(RouteContext& context) {
    for (const auto& [name, setup] : Registry()) setup(context);
}

std::vector<std::string> RouteArea::Names() {
    std::vector<std::string> names;
    for (const auto& entry : Registry()) names.push_back(entry.first);
    return names;
}

}  // namespace Velmora::DevServer
