/*
 * Serves the version check, the package and its signature. A download's file name and query are
 * turned into a PackageShape, from which the bytes are built anew for each request, both to send
 * and to sign. Package and signature therefore match only when both requests ask for the same
 * version and size. Release data and signing key are read once, when the routes are mounted.
 */
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <boost/json.hpp>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "devserver/DevAuth.h"
#include "devserver/DevServerOptions.h"
#include "devserver/JsonAnswer.h"
#include "devserver/RouteArea.h"
#include "devserver/SampleData.h"
#include "devserver/SamplePackage.h"
#include "shared/services/ApiRoutes.h"
#include "shared/services/UpdateCheckResult.h"

// The version check and the installer downloads: a sample Debian package made on the fly (its
// control data names the version in its file name, velmora_<version>_amd64.deb) and its
// detached Ed25519 signature made with the test key. With --test-control the download takes
// query values that shape it: size (bytes), chunk (bytes per piece), pace (ms between pieces),
// unknownLength=1 (no Content-Length), tamper=1 (one byte of the package changed after signing),
// unsigned=1 (no signature), packageVersion (the version its control data names instead, signed
// all the same).
namespace Velmora::DevServer {

namespace {

constexpr std::size_t kDefaultPackageSize = 200 * 1024;
// The whole package is held in memory for each request, so this bounds what a query can make the
// server allocate.
constexpr std::size_t kMaxPackageSize = 64 * 1024 * 1024;
constexpr std::string_view kSignatureSuffix = ".sig";

struct PackageShape {
    std::string Version;
    std::size_t Size = kDefaultPackageSize;
    std::size_t Chunk = 64 * 1024;
    std::chrono::milliseconds Pace{0};
    bool UnknownLength = false;
    bool Tamper = false;
    bool Unsigned = false;
};

// Missing, non-numeric or out-of-range values give the fallback. Parsing stops at the first
// non-digit after the number, so "12ms" counts as 12.
std::size_t Number(const httplib::Request& request, const char* name, std::size_t fallback) {
    if (!request.has_param(name)) return fallback;
    try {
        return static_cast<std::size_t>(std::stoull(request.get_param_value(name)));
    } catch (...) {
        return fallback;
    }
}

// The version in a package's file name (velmora_<version>_amd64.deb[.sig]).
std::string VersionOf(std::string name) {
    constexpr std::string_view kPrefix = "velmora_";
    constexpr std::string_view kSuffix = "_amd64.deb";
    // Dropping the suffix gives a signature request the same version as its package.
    if (name.ends_with(kSignatureSuffix)) name.resize(name.size() - kSignatureSuffix.size());
    // The length check also catches names where prefix and suffix share the underscore:
    // "velmora_amd64.deb" has 17 characters, less than 8 + 10, and the subtraction below would
    // wrap around.
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix) ||
        name.size() <= kPrefix.size() + kSuffix.size()) {
        return "0";
    }
    // For "velmora_1.2.3_amd64.deb", 23 - 8 - 10 leaves the 5 characters "1.2.3".
    return name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
}

PackageShape ShapeOf(const httplib::Request& request, const std::string& name, bool testControl) {
    PackageShape shape;
    shape.Version = VersionOf(name);
    // Outside test control the query is ignored and only the file name counts.
    if (!testControl) return shape;
    if (request.has_param("packageVersion")) {
        shape.Version = request.get_param_value("packageVersion");
    }
    // std::stoull accepts a minus sign and wraps, so even size=-1 ends at the cap.
    shape.Size = std::min(Number(request, "size", shape.Size), kMaxPackageSize);
    // A piece of 0 bytes would never move the download forward.
    shape.Chunk = std::max<std::size_t>(1, Number(request, "chunk", shape.Chunk));
    shape.Pace = std::chrono::milliseconds(Number(request, "pace", 0));
    shape.UnknownLength = request.get_param_value("unknownLength") == "1";
    shape.Tamper = request.get_param_value("tamper") == "1";
    shape.Unsigned = request.get_param_value("unsigned") == "1";
    return shape;
}

// The one place where bytes are made for both sending and signing. Tamper is not applied here,
// which keeps the signature that of the unchanged package.
std::string PackageBytes(const PackageShape& shape) {
    return SamplePackage::Build(shape.Version, shape.Size);
}

// Owns a private key parsed from PEM text. A text that cannot be parsed leaves the key null, so
// callers must check IsUsable before they call Sign.
class TestSigner {
public:
    explicit TestSigner(const std::string& pem) {
        // The BIO reads straight from `pem` without copying it, which is enough as it is gone when
        // the constructor ends.
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), int(pem.size())),
                                                      BIO_free);
        key_.reset(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    }
    bool IsUsable() const { return key_ != nullptr; }
    // Returns the raw signature, or an empty string when OpenSSL reports an error.
    std::string Sign(const std::string& message) const {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                        EVP_MD_CTX_free);
        std::size_t length = 0;
        // No digest is named because Ed25519 does its own hashing, and it works only through the
        // one-shot EVP_DigestSign. This first call has no output buffer and just reports the size
        // needed, 64 bytes for Ed25519.
        if (EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get()) != 1 ||
            EVP_DigestSign(context.get(), nullptr, &length,
                           reinterpret_cast<const unsigned char*>(message.data()),
                           message.size()) != 1) {
            return {};
        }
        std::string signature(length, '\0');
        if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()),
                           &length, reinterpret_cast<const unsigned char*>(message.data()),
                           message.size()) != 1) {
            return {};
        }
        signature.resize(length);
        return signature;
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_{nullptr, EVP_PKEY_free};
};

// Sends the package in pieces of shape.Chunk bytes, with or without a Content-Length. The bytes
// are shared with the provider, which the server calls after this function has returned.
void ServePackage(const PackageShape& shape, httplib::Response& response) {
    auto bytes = std::make_shared<std::string>(PackageBytes(shape));
    // Flips the lowest bit of the middle byte, so the length stays right and only the signature
    // check can tell.
    if (shape.Tamper && !bytes->empty()) (*bytes)[bytes->size() / 2] ^= 0x01;
    auto provider = [bytes, shape](std::size_t offset, httplib::DataSink& sink) {
        // No pause before the first piece: the default 204800 bytes go out as three pieces of
        // 65536 and one of 8192, with three pauses.
        if (offset > 0 && shape.Pace.count() > 0) std::this_thread::sleep_for(shape.Pace);
        const std::size_t length = std::min(shape.Chunk, bytes->size() - offset);
        if (length > 0) sink.write(bytes->data() + offset, length);
        if (offset + length >= bytes->size()) {
            // Only a chunked body needs an explicit end; with a Content-Length the byte count
            // marks it.
            if (shape.UnknownLength) sink.done();
        }
        return true;
    };
    constexpr const char* kType = "application/vnd.debian.binary-package";
    if (shape.UnknownLength) {
        // The position is kept in a shared counter instead of the offset argument, and it advances
        // by the same minimum that the provider has just used for its piece.
        response.set_chunked_content_provider(
            kType, [provider, offset = std::make_shared<std::size_t>(0), bytes, shape](
                       std::size_t, httplib::DataSink& sink) mutable {
                const bool more = provider(*offset, sink);
                *offset += std::min(shape.Chunk, bytes->size() - *offset);
                return more;
            });
    } else {
        response.set_content_provider(
            bytes->size(), kType,
            [provider](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                return provider(offset, sink);
            });
    }
}

void AddUpdateRoutes(RouteContext& context) {
    const auto auth = DevAuth::For(context);
    const auto release = context.Data.ReadText("updates/release.json");
    const auto key = context.Data.ReadText("updates/test-signing-key.pem");
    // A missing key file becomes an empty text and thus an unusable signer: packages are still
    // served, while signature requests get 404.
    auto signer = std::make_shared<TestSigner>(key.value_or(""));
    const bool testControl = context.Options.TestControl;

    auth->Mount(
        Shared::Services::ApiRoutes::VersionCheck,
        [release](const httplib::Request& request, httplib::Response& response) {
            Shared::Services::UpdateCheckResult result;
            if (release) {
                result = Runtime::JsonSerializer::Deserialize<Shared::Services::UpdateCheckResult>(
                    *release, Runtime::JsonOptions::Web());
            }
            result.CurrentVersion = request.get_param_value("currentVersion");
            // Any difference counts as an update, not just a higher version: with 1.2.0 as latest,
            // a client at 1.3.0 is offered it too.
            result.UpdateAvailable =
                !result.LatestVersion.empty() && result.LatestVersion != result.CurrentVersion;
            // Built from the Host header, so the client downloads from the same address and port
            // that it used for this check.
            result.DownloadUrl = "http://" + request.get_header_value("Host") +
                                 "/downloads/velmora_" + result.LatestVersion + "_amd64.deb";
            JsonAnswer::Write(response, result);
        });

    // The pattern has no slash, so a name is a single path segment. It is mounted on the server
    // directly, not through DevAuth.
    context.Server.Get(
        R"(/downloads/([A-Za-z0-9._-]+))",
        [signer, testControl](const httplib::Request& request, httplib::Response& response) {
            const std::string name = request.matches[1];
            const auto shape = ShapeOf(request, name, testControl);
            if (!name.ends_with(kSignatureSuffix)) {
                ServePackage(shape, response);
                return;
            }
            // Without a key, or with unsigned=1, the signature is reported as not found while the
            // package itself stays available.
            if (!signer->IsUsable() || shape.Unsigned) {
                response.status = 404;
                return;
            }
            response.set_content(signer->Sign(PackageBytes(shape)), "application/octet-stream");
        });
}

const RouteArea kUpdateRoutes("updates", AddUpdateRoutes);

}  // namespace

}  // namespace Velmora::DevServer
