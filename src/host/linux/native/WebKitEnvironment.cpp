/*
 * Sets up the shared WebKit context, answers requests for the app's scheme from memory and saves
 * downloads. The free functions are C callbacks and helpers that reach the common state through
 * Instance(). Context() configures the context on first use; after that a scheme request goes to
 * HandleSchemeRequest, which chooses between binary data, the themed host page and a plain asset,
 * and ends in Finish. A download runs from OnDownloadStarted through OnDecideDestination to
 * OnDownloadFinished or OnDownloadFailed, with its state attached to the WebKitDownload as object
 * data.
 */
#include "host/linux/native/WebKitEnvironment.h"

#include <sys/stat.h>

#include <iostream>
#include <string_view>

#include "components/interop/InteropProtocol.h"
#include "host/linux/AppAddresses.h"
#include "host/linux/AppResponseHeaders.h"
#include "host/linux/DownloadPolicy.h"
#include "host/linux/DownloadTarget.h"
#include "host/linux/HostPageDocument.h"
#include "host/linux/UriParts.h"
#include "web/Names.h"

namespace Velmora::Host::Linux {

namespace {

// Error answers and content both end here, so they get their headers from the same place. The
// stream holds its own reference to the bytes and the response one to the stream, which is why
// this function and its callers can drop theirs as soon as the request is finished.
void Finish(WebKitURISchemeRequest* request, GBytes* bytes, guint status, const char* reason,
            std::string_view contentType, const std::string& contentSecurityPolicy) {
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, status, reason);
    // The header map replaces what set_content_type stored, so the type goes into the map too.
    const std::string type(contentType);
    webkit_uri_scheme_response_set_content_type(response, type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : AppResponseHeaders::For(contentType, contentSecurityPolicy)) {
        soup_message_headers_replace(headers, name.c_str(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

void FinishWithStatus(WebKitURISchemeRequest* request, guint status, const char* reason,
                      const std::string& contentSecurityPolicy) {
    GBytes* empty = g_bytes_new_static("", 0);
    Finish(request, empty, status, reason, "text/plain; charset=utf-8", contentSecurityPolicy);
    g_bytes_unref(empty);
}

void FinishWithBytes(WebKitURISchemeRequest* request, GBytes* bytes, std::string_view contentType,
                     const std::string& contentSecurityPolicy) {
    Finish(request, bytes, 200, "OK", contentType, contentSecurityPolicy);
}

void OnSchemeRequest(WebKitURISchemeRequest* request, gpointer) {
    WebKitEnvironment::Instance().HandleSchemeRequest(request);
}

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// Deletes the heap-allocated shared_ptr, not the vector: the data goes away when its last owner
// does, whether that is the response or the registry.
void ReleaseSharedBytes(gpointer data) {
    delete static_cast<SharedBytes*>(data);
}

// A download is written into a private folder (0700) next to its final place and moved there,
// readable by the user only, once complete: nobody sees a partial or world-readable file.
constexpr const char* kStagingKey = "velmora-staging-folder";
constexpr const char* kNameKey = "velmora-file-name";
// Any non-null value under this key marks the download as failed.
constexpr const char* kFailedKey = "velmora-failed";

// Does nothing when no folder was recorded, as for a download cancelled before its destination was
// set. The error_code overload keeps a failed removal from throwing into the C code that emitted
// the signal.
void RemoveStaging(WebKitDownload* download) {
    const auto* staging =
        static_cast<const char*>(g_object_get_data(G_OBJECT(download), kStagingKey));
    if (staging == nullptr) return;
    std::error_code ignored;
    std::filesystem::remove_all(staging, ignored);
}

// Comes after "failed" too, and then moves nothing.
void OnDownloadFinished(WebKitDownload* download, gpointer) {
    if (g_object_get_data(G_OBJECT(download), kFailedKey) != nullptr) return;
    const gchar* destination = webkit_download_get_destination(download);
    const auto* name = static_cast<const char*>(g_object_get_data(G_OBJECT(download), kNameKey));
    // The destination is a file URI, while chmod and MoveInto need a path.
    gchar* staged =
        destination != nullptr ? g_filename_from_uri(destination, nullptr, nullptr) : nullptr;
    // If either value is null nothing is moved, but the staging folder is still removed below.
    if (staged != nullptr && name != nullptr) {
        chmod(staged, S_IRUSR | S_IWUSR);
        // An exception must not travel through GLib's signal emission, so a failed move is logged
        // and the cleanup goes on.
        try {
            DownloadTarget::MoveInto(staged, WebKitEnvironment::Instance().DownloadFolder(), name);
        } catch (const std::exception& error) {
            std::cerr << "velmora: cannot save the download: " << error.what() << std::endl;
        }
    }
    g_free(staged);
    RemoveStaging(download);
}

void OnDownloadFailed(WebKitDownload* download, GError* error, gpointer) {
    const gchar* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
    std::cerr << "velmora: download of " << (uri != nullptr ? uri : "?")
              << " failed: " << error->message << std::endl;
    // Set here because "finished" follows a failure as well and would otherwise try to move an
    // incomplete file.
    g_object_set_data(G_OBJECT(download), kFailedKey, GINT_TO_POINTER(1));
    RemoveStaging(download);
}

gboolean OnDecideDestination(WebKitDownload* download, gchar* suggestedName, gpointer) {
    const auto folder = WebKitEnvironment::Instance().DownloadFolder();
    std::string staging = (folder / ".velmora-download-XXXXXX").string();
    // The parent folder has to exist before the temporary one can be made in it. g_mkdtemp_full
    // replaces the XXXXXX in place, so staging holds the real path from here on.
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0 ||
        g_mkdtemp_full(staging.data(), 0700) == nullptr) {
        std::cerr << "velmora: cannot write into the download folder " << folder << std::endl;
        // No folder or name is attached to the download yet, so the later handlers find nothing to
        // move or remove.
        webkit_download_cancel(download);
        return TRUE;
    }
    // The suggestion comes from outside the app and becomes a path component below. The resulting
    // name is stored apart from the staging path, since OnDownloadFinished needs it for the final
    // place.
    const auto name = DownloadTarget::SafeFileName(suggestedName != nullptr ? suggestedName : "");
    g_object_set_data_full(G_OBJECT(download), kStagingKey, g_strdup(staging.c_str()), g_free);
    g_object_set_data_full(G_OBJECT(download), kNameKey, g_strdup(name.c_str()), g_free);
    gchar* uri =
        g_filename_to_uri((std::filesystem::path(staging) / name).c_str(), nullptr, nullptr);
    webkit_download_set_allow_overwrite(download, FALSE);
    webkit_download_set_destination(download, uri);
    g_free(uri);
    return TRUE;
}

void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
    const gchar* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
    const bool fromAppView =
        WebKitEnvironment::Instance().IsAppView(webkit_download_get_web_view(download));
    if (!DownloadPolicy::Accepts(fromAppView, uri != nullptr ? uri : "")) {
        std::cerr << "velmora: a download the app did not start was cancelled" << std::endl;
        webkit_download_cancel(download);
        return;
    }
    // Connected only once the download is accepted: a refused one never reaches
    // OnDecideDestination and so creates no folder.
    g_signal_connect(download, "decide-destination", G_CALLBACK(OnDecideDestination), nullptr);
    g_signal_connect(download, "finished", G_CALLBACK(OnDownloadFinished), nullptr);
    g_signal_connect(download, "failed", G_CALLBACK(OnDownloadFailed), nullptr);
}

#if VELMORA_AUTOMATION
constexpr std::string_view kApplicationName = Velmora::Names::Application::Name;

// Hands the driver the existing view last given to EnableAutomation instead of making a new one;
// null once that view is forgotten.
WebKitWebView* OnCreateAutomationView(WebKitAutomationSession*, gpointer) {
    return WebKitEnvironment::Instance().AutomationView();
}

void OnAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    const std::string name(kApplicationName);
    webkit_application_info_set_name(info, name.c_str());
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(OnCreateAutomationView), nullptr);
}
#endif

}  // namespace

// Built on the first call and kept until the process exits, so the callbacks need no user data to
// find it.
WebKitEnvironment& WebKitEnvironment::Instance() {
    static WebKitEnvironment environment;
    return environment;
}

WebKitWebContext* WebKitEnvironment::Context() {
    // SetUp assigns context_ at its start, so the scheme and the download signal are registered
    // once, however often this is called.
    if (context_ == nullptr) SetUp();
    return context_;
}

void WebKitEnvironment::SetUp() {
    context_ = webkit_web_context_get_default();
    // Off by default in this API; must be set before the first web process starts.
    webkit_web_context_set_sandbox_enabled(context_, TRUE);
    // One long-lived page whose scripts and styles come from memory: WebKit's page cache and
    // large in-memory resource cache would only hold copies of what the app serves at once.
    webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    const std::string scheme(AppAddresses::Scheme);
    webkit_web_context_register_uri_scheme(context_, scheme.c_str(), OnSchemeRequest, nullptr,
                                           nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
    // The two marks do different jobs: secure keeps the app's addresses from being treated as
    // insecure content, and CORS-enabled lets them be the target of cross-origin requests.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    g_signal_connect(context_, "download-started", G_CALLBACK(OnDownloadStarted), nullptr);
}

void WebKitEnvironment::ServeApp(AppContent content) {
    // Replaces the content as a whole; requests handled from now on see the new assets, data,
    // policy and theme together.
    app_ = std::move(content);
}

void WebKitEnvironment::AddAppView(WebKitWebView* view) {
    // Stores the bare pointer and takes no reference. A view must be forgotten before it is
    // destroyed, or a later view at the same address would count as the app's.
    appViews_.insert(view);
}

void WebKitEnvironment::ForgetAppView(WebKitWebView* view) {
    appViews_.erase(view);
}

bool WebKitEnvironment::IsAppView(WebKitWebView* view) const {
    return appViews_.contains(view);
}

void WebKitEnvironment::EnableAutomation([[maybe_unused]] WebKitWebView* view) {
#if VELMORA_AUTOMATION
    automationView_ = view;
    // The view may change with each call, but the context is prepared once; a second pass would
    // connect the signal twice.
    if (automationAllowed_) return;
    automationAllowed_ = true;
    webkit_web_context_set_automation_allowed(Context(), TRUE);
    g_signal_connect(Context(), "automation-started", G_CALLBACK(OnAutomationStarted), nullptr);
#endif
}

void WebKitEnvironment::ForgetAutomationView(WebKitWebView* view) {
    // Forgetting an older view leaves a newer one in place.
    if (automationView_ == view) automationView_ = nullptr;
}

void WebKitEnvironment::SetDownloadFolder(std::filesystem::path folder) {
    downloadFolder_ = std::move(folder);
}

std::filesystem::path WebKitEnvironment::DownloadFolder() const {
    // The folder set by the app wins, then the desktop's configured download folder; the last
    // resort covers users for whom none is configured.
    if (!downloadFolder_.empty()) return downloadFolder_;
    const gchar* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    if (folder != nullptr) return folder;
    return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

std::optional<std::string> WebKitEnvironment::ThemedHostPage(
    const AssetCatalog::Asset& asset) const {
    if (!app_.Theme) return std::nullopt;
    // Assets is not null here, because the caller found its asset there.
    const auto hostPage = app_.Assets->Find(AssetCatalog::HostPagePath);
    // Compares addresses, not text: the host page is recognised by sharing the catalog's bytes, so
    // it also matches when it was served as the fallback for another path.
    if (!hostPage || hostPage->Content.data() != asset.Content.data()) return std::nullopt;
    const auto theme = app_.Theme->KeptTheme();
    if (!theme) return std::nullopt;
    return HostPageDocument::WithRootAttribute(asset.Content, Names::DisplayThemes::Attribute,
                                               *theme);
}

void WebKitEnvironment::HandleSchemeRequest(WebKitURISchemeRequest* request) {
    const auto parts = UriParts::Parse(webkit_uri_scheme_request_get_uri(request));
    const std::string_view method = webkit_uri_scheme_request_get_http_method(request);
    // An explicit port is refused whatever its number. The host can be compared exactly because
    // UriParts lower-cases it.
    if (!parts || parts->Host != AppAddresses::Host || parts->Port) {
        FinishWithStatus(request, 404, "Not Found", app_.ContentSecurityPolicy);
        return;
    }
    if (method != "GET" && method != "HEAD") {
        FinishWithStatus(request, 405, "Method Not Allowed", app_.ContentSecurityPolicy);
        return;
    }
    const std::string_view binaryPrefix = Components::InteropProtocol::BinaryPathPrefix;
    if (parts->Path.starts_with(binaryPrefix)) {
        // The key is what follows the prefix: were the prefix "/p/", the path "/p/42" would look
        // up "42". A missing registry, an unknown key and an entry without bytes all give 404.
        const auto entry =
            app_.BinaryData
                ? app_.BinaryData->Find(std::string_view(parts->Path).substr(binaryPrefix.size()))
                : std::nullopt;
        if (!entry || !entry->Bytes) {
            FinishWithStatus(request, 404, "Not Found", app_.ContentSecurityPolicy);
            return;
        }
        // The response keeps the bytes alive; nothing is copied.
        auto* keep = new SharedBytes(entry->Bytes);
        // From here keep belongs to the GBytes, which calls ReleaseSharedBytes when its last
        // reference goes. The unref below drops this function's reference only.
        GBytes* bytes =
            g_bytes_new_with_free_func((*keep)->data(), (*keep)->size(), ReleaseSharedBytes, keep);
        FinishWithBytes(request, bytes, AppResponseHeaders::BinaryDataType(entry->ContentType),
                        app_.ContentSecurityPolicy);
        g_bytes_unref(bytes);
        return;
    }
    const auto asset = app_.Assets ? app_.Assets->FindOrHostPage(parts->Path) : std::nullopt;
    if (!asset) {
        FinishWithStatus(request, 404, "Not Found", app_.ContentSecurityPolicy);
        return;
    }
    // The theme is read for each request, so a reload gets the one kept at that moment.
    if (auto page = ThemedHostPage(*asset)) {
        // Copies the text, since page is a local string that ends with this block while WebKit may
        // still be reading.
        GBytes* bytes = g_bytes_new(page->data(), page->size());
        FinishWithBytes(request, bytes, asset->ContentType, app_.ContentSecurityPolicy);
        g_bytes_unref(bytes);
        return;
    }
    // Wraps the catalog's memory without a copy or a free function, so the content must stay in
    // place until the response has been read.
    GBytes* bytes = g_bytes_new_static(asset->Content.data(), asset->Content.size());
    FinishWithBytes(request, bytes, asset->ContentType, app_.ContentSecurityPolicy);
    g_bytes_unref(bytes);
}

}  // namespace Velmora::Host::Linux
