/*
 * Serves the sample resource library over HTTP from files read through SampleData. Static
 * initialization hands AddContentRoutes to RouteArea, and the call mounts four routes: three go
 * through DevAuth and need a signed-in member, the covers need none. JSON files become structs
 * through ReadList, while a document request goes from its id to BuildDocument, which fills a
 * SamplePdf and returns the finished bytes. Handlers keep a reference to the sample data, so it
 * must outlive the server's routes.
 */
#include <httplib.h>

#include <charconv>
#include <vector>

#include "devserver/DevAuth.h"
#include "devserver/JsonAnswer.h"
#include "devserver/RouteArea.h"
#include "devserver/SampleData.h"
#include "devserver/SamplePdf.h"
#include "runtime/json/JsonSerializer.h"
#include "shared/models/resources/ExternalUrlResponse.h"
#include "shared/models/resources/ResourceDTO.h"
#include "shared/services/ApiRoutes.h"

// The resource library: the resource list (content/resources.json), the cover images
// (content/covers), the documents built by SamplePdf from content/documents.json, and the external
// address of a resource. A document id from LargeDocumentIdBase on is made on the fly with
// (id - base) MiB of padding, for benchmarks.
namespace Velmora::DevServer {

namespace {

using Shared::Models::Resources::ExternalUrlResponse;
using Shared::Models::Resources::ResourceDTO;
using Shared::Services::ApiRoutes;

constexpr int kLargeDocumentIdBase = 9000;
constexpr int kLargestPaddingMegabytes = 1024;

struct SampleDocumentPage {
    std::string Heading;
    std::vector<std::string> Lines;
};
// Boost.Describe sees just the members named here: a field added to the struct must join this list
// too, or ReadList's deserialization has no description of it.
BOOST_DESCRIBE_STRUCT(SampleDocumentPage, (), (Heading, Lines))

struct SampleDocument {
    int ResourceId = 0;
    bool Outline = false;
    bool Image = false;
    std::vector<SampleDocumentPage> Pages;
};
BOOST_DESCRIBE_STRUCT(SampleDocument, (), (ResourceId, Outline, Image, Pages))

template <class T>
std::vector<T> ReadList(const SampleData& data, std::string_view file) {
    const auto text = data.ReadText(file);
    // Callers see an empty list when there is no text, so a lookup ends as "not found" and not as
    // an error.
    if (!text) return {};
    return Runtime::JsonSerializer::Deserialize<std::vector<T>>(*text, Runtime::JsonOptions::Web());
}

std::optional<int> ParseInt(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "12" gives 12 and "-3" gives -3, while "12a", "+5", empty
    // text and a value beyond int give nullopt.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

SamplePdf PdfOf(const SampleDocument& document) {
    SamplePdf pdf;
    pdf.WithOutline = document.Outline;
    pdf.WithImage = document.Image;
    for (const auto& page : document.Pages) pdf.Pages.push_back({page.Heading, page.Lines});
    return pdf;
}

std::optional<std::string> BuildDocument(const SampleData& data, int id) {
    // Id 9001 gets 1 << 20 = 1048576 bytes of padding and 10024 the largest amount, 1024 MiB; 9000
    // and 10025 fall through to the list. Testing the lower bound first also keeps the subtraction
    // from overflowing for a very negative id.
    if (id > kLargeDocumentIdBase && id - kLargeDocumentIdBase <= kLargestPaddingMegabytes) {
        SamplePdf pdf;
        pdf.Pages.push_back({"Large reference", {"A document made for measuring downloads."}});
        pdf.PaddingBytes = static_cast<std::size_t>(id - kLargeDocumentIdBase) << 20;
        return pdf.Build();
    }
    for (const auto& document : ReadList<SampleDocument>(data, "content/documents.json")) {
        if (document.ResourceId == id) return PdfOf(document).Build();
    }
    return std::nullopt;
}

// A cover kept here is listed at the address the client reached the server by (the server
// listens on a port of the test's choosing), as an image element asks for it: without a token.
std::vector<ResourceDTO> WithCoverAddresses(std::vector<ResourceDTO> resources,
                                            const httplib::Request& request) {
    for (auto& resource : resources) {
        if (resource.CoverImageUrl.starts_with('/')) {
            resource.CoverImageUrl =
                "http://" + request.get_header_value("Host") + resource.CoverImageUrl;
        }
    }
    return resources;
}

void AddContentRoutes(RouteContext& context) {
    const auto auth = DevAuth::For(context);
    const SampleData& data = context.Data;

    auth->MountAuthorized(
        ApiRoutes::ContentGetAllResources,
        [&data](const DevUser&, const httplib::Request& request, httplib::Response& response) {
            JsonAnswer::Write(
                response,
                WithCoverAddresses(ReadList<ResourceDTO>(data, "content/resources.json"), request));
        });

    // Mounted on the server itself, so neither the token check nor the test controls of DevAuth
    // apply. The pattern admits digits only, which keeps the file name within content/covers.
    context.Server.Get(R"(/covers/(\d+)\.svg)", [&data](const httplib::Request& request,
                                                        httplib::Response& response) {
        const auto cover =
            data.ReadText("content/covers/" + std::string(request.matches[1]) + ".svg");
        if (!cover) {
            response.status = 404;
            return;
        }
        response.set_content(*cover, "image/svg+xml");
    });

    auth->MountAuthorized(
        ApiRoutes::ContentGetContent,
        [&data](const DevUser&, const httplib::Request& request, httplib::Response& response) {
            const auto id = ParseInt(request.get_param_value("Id"));
            // A missing, malformed or unknown id ends in the same 404.
            const auto document = id ? BuildDocument(data, *id) : std::nullopt;
            if (!document) {
                JsonAnswer::Error(response, 404, "No such document.");
                return;
            }
            response.set_content(*document, "application/pdf");
        });

    auth->MountAuthorized(
        ApiRoutes::ContentGetResourceExternalUrl,
        [&data](const DevUser&, const httplib::Request& request, httplib::Response& response) {
            const auto id = ParseInt(request.matches[1]);
            ExternalUrlResponse answer;
            for (const auto& resource : ReadList<ResourceDTO>(data, "content/resources.json")) {
                // An unknown id, or one too large for int, leaves the default answer and is no
                // error. The loop runs to the end, so of several entries with one id the last
                // counts.
                if (id && resource.ResourceId == *id) answer.ExternalUrl = resource.ExternalUrl;
            }
            JsonAnswer::Write(response, answer);
        });
}

const RouteArea kContentRoutes("content", AddContentRoutes);

}  // namespace

}  // namespace Velmora::DevServer
