// Route templates: the input's first line is a template, the rest a path matched against it.
// A template that parses is equivalent to itself, and every value a match gives satisfies its
// parameter's constraint.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "components/routing/RouteTemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Velmora::Components::RouteTemplate;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    const std::string_view text = input.substr(0, newline);
    RouteTemplate route;
    try {
        route = RouteTemplate::Parse(text);
    } catch (const std::invalid_argument&) {
        return 0;
    }
    if (!RouteTemplate::AreEquivalent(route, route)) std::abort();
    if (RouteTemplate::ComparePrecedence(route, route) != 0) std::abort();

    std::vector<std::string> path;
    if (newline != std::string_view::npos) {
        std::string_view rest = input.substr(newline + 1);
        while (true) {
            const std::size_t slash = rest.find('/');
            path.emplace_back(rest.substr(0, slash));
            if (slash == std::string_view::npos) break;
            rest.remove_prefix(slash + 1);
        }
    }
    if (auto values = route.Match(path)) {
        for (const auto& [name, value] : *values) {
            const auto* parameter = route.FindParameter(name);
            if (!parameter ||
                !RouteTemplate::SatisfiesConstraint(value, parameter->ParameterConstraint)) {
                std::abort();
            }
        }
    }
    return 0;
}
