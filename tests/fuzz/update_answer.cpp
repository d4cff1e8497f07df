// The version answer of the update check: the JSON the server sends, then what the client does
// with its texts (the shown version, the download address check and the signature's address).
// An address that passes the check must give a signature address of the same origin that
// passes it too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "host/linux/UriParts.h"
#include "host/services/DesktopUpdateService.h"
#include "runtime/json/JsonSerializer.h"
#include "shared/services/UpdateCheckResult.h"
#include "ui/shell/components/UpdateTexts.h"

namespace {

using Velmora::Host::Linux::UriParts;
using Velmora::Host::Services::DesktopUpdateService;

void CheckDownloadAddress(std::string_view address, bool allowLoopbackHttp) {
    if (!DesktopUpdateService::IsAllowedAddress(address, allowLoopbackHttp)) return;
    const std::string signature = DesktopUpdateService::SignatureAddress(address);
    if (!DesktopUpdateService::IsAllowedAddress(signature, allowLoopbackHttp)) std::abort();
    if (UriParts::Parse(signature)->Origin() != UriParts::Parse(address)->Origin()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Velmora::Runtime::JsonException;
    using Velmora::Runtime::JsonOptions;
    using Velmora::Runtime::JsonSerializer;
    using Velmora::Shared::Services::UpdateCheckResult;
    const std::string_view json(reinterpret_cast<const char*>(data), size);
    std::optional<UpdateCheckResult> answer;
    try {
        answer =
            JsonSerializer::Deserialize<std::optional<UpdateCheckResult>>(json, JsonOptions::Web());
    } catch (const JsonException&) {
        return 0;
    }
    if (!answer) return 0;
    using Velmora::UI::Shared::Components::UpdateTexts;
    UpdateTexts::FormatVersion(answer->LatestVersion);
    UpdateTexts::FormatVersion(answer->MinSupportedVersion);
    CheckDownloadAddress(answer->DownloadUrl, false);
    CheckDownloadAddress(answer->DownloadUrl, true);
    return 0;
}
