#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/http/HttpContent.h"

namespace Velmora::Runtime {

// A multipart/form-data body. Each part is a content of its own (with its own Content-Type)
// under a form field name, optionally with a file name.
//
// Field and file names are written as quoted strings the way browsers write them: '"', CR and
// LF become %22, %0D and %0A, so a name can never end the quoted string or start a header line.
class MultipartFormDataContent : public HttpContent {
public:
    // A fresh random boundary.
    MultipartFormDataContent();
    // A given boundary: 1 to 70 letters, digits or "'()+_,-./:=? " (not ending in a space).
    explicit MultipartFormDataContent(std::string boundary);

    // Parts must know their bytes up front (not a streaming response body).
    void Add(std::shared_ptr<HttpContent> content, std::string_view name);
    void Add(std::shared_ptr<HttpContent> content, std::string_view name,
             std::string_view fileName);

    const std::string& Boundary() const noexcept { return boundary_; }

    // The quoted-string form of a field or file name.
    static std::string QuoteName(std::string_view name);

protected:
    std::string Serialize() const override;

private:
    struct Part {
        std::shared_ptr<HttpContent> Content;
        std::string Name;
        std::optional<std::string> FileName;
    };

    void AddPart(Part part);

    std::string boundary_;
    std::vector<Part> parts_;
};

}  // namespace Velmora::Runtime
