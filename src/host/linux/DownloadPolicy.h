#pragma once

#include <string_view>

namespace Velmora::Host::Linux {

// Which downloads are saved: only exports of the app, which its page makes as data of its own
// origin ("blob:app://velmora/<uuid>") and saves through a download link. Downloads from any
// other view, or of any other address, are cancelled.
class DownloadPolicy {
public:
    static bool Accepts(bool fromAppView, std::string_view uri);
};

}  // namespace Velmora::Host::Linux
