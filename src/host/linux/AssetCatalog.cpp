/*
 * Resolves address paths to files held in memory and picks the content type each is served with.
 * Adding fills a map from path to a view of the content. A lookup is exact, apart from "/", and
 * the route-aware lookup falls back to the host page only after the exact one has missed. The
 * content type is not stored but worked out from the path on each successful lookup.
 */
#include "host/linux/AssetCatalog.h"

#include <algorithm>
#include <cctype>

namespace Velmora::Host::Linux {

namespace {

struct ContentTypeRow {
    std::string_view Extension;
    std::string_view ContentType;
};

constexpr ContentTypeRow kContentTypes[] = {
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json"},
    {".map", "application/json"},
    {".txt", "text/plain; charset=utf-8"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".gif", "image/gif"},
    {".webp", "image/webp"},
    {".ico", "image/x-icon"},
    {".woff", "font/woff"},
    {".woff2", "font/woff2"},
    {".ttf", "font/ttf"},
    {".otf", "font/otf"},
    {".wasm", "application/wasm"},
    {".pdf", "application/pdf"},
    {".mp3", "audio/mpeg"},
    {".m4a", "audio/mp4"},
    {".mp4", "video/mp4"},
    {".bcmap", "application/octet-stream"},
};

}  // namespace

void AssetCatalog::Add(std::string path, std::string_view content) {
    // Adding a path a second time replaces its content.
    files_[std::move(path)] = content;
}

void AssetCatalog::AddAll(std::span<const std::pair<std::string_view, std::string_view>> files) {
    for (const auto& [path, content] : files) Add(std::string(path), content);
}

std::optional<AssetCatalog::Asset> AssetCatalog::Find(std::string_view path) const {
    // Replacing the path itself also lets the content type come from ".html"; a bare "/" has no
    // extension to go by.
    if (path == "/") path = HostPagePath;
    const auto found = files_.find(path);
    if (found == files_.end()) return std::nullopt;
    return Asset{found->second, ContentTypeFor(path)};
}

std::optional<AssetCatalog::Asset> AssetCatalog::FindOrHostPage(std::string_view path) const {
    if (auto asset = Find(path)) return asset;
    // Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is the last
    // segment. "/chat/42" gives "42" and gets the host page; a missing "/js/app.js" stays not
    // found instead of being answered with HTML.
    const auto lastSegment = path.substr(path.rfind('/') + 1);
    if (lastSegment.find('.') != std::string_view::npos) return std::nullopt;
    return Find(HostPagePath);
}

std::string_view AssetCatalog::ContentTypeFor(std::string_view path) {
    const auto dot = path.rfind('.');
    if (dot != std::string_view::npos) {
        std::string extension(path.substr(dot));
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        for (const auto& row : kContentTypes) {
            if (row.Extension == extension) return row.ContentType;
        }
    }
    return "application/octet-stream";
}

}  // namespace Velmora::Host::Linux
