#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace Velmora::Host::Linux {

// The files the app's scheme serves, by address path ("/index.html"). Contents are views of
// data compiled into the binary; the catalog does not copy them.
class AssetCatalog {
public:
    struct Asset {
        std::string_view Content;
        std::string_view ContentType;
    };

    void Add(std::string path, std::string_view content);
    void AddAll(std::span<const std::pair<std::string_view, std::string_view>> files);

    // The page the app's routes are served with.
    static constexpr std::string_view HostPagePath = "/index.html";

    // "/" stands for the host page.
    std::optional<Asset> Find(std::string_view path) const;
    // As Find, but an address of the app's routes (a path whose last segment has no file
    // extension, "/chat/42") gives the host page, so that a page loaded afresh at a route works.
    std::optional<Asset> FindOrHostPage(std::string_view path) const;

    static std::string_view ContentTypeFor(std::string_view path);

private:
    std::map<std::string, std::string_view, std::less<>> files_;
};

}  // namespace Velmora::Host::Linux
