#pragma once

#include <memory>

#include "runtime/http/HttpContent.h"
#include "runtime/http/HttpHeaders.h"

namespace Velmora::Runtime {

class CurlTransfer;

// A response body that streams in from a running transfer. The transfer is stopped once both
// this content and the stream it handed out are gone.
class CurlResponseContent : public HttpContent {
public:
    CurlResponseContent(std::shared_ptr<CurlTransfer> transfer, HttpHeaders headers);

    bool IsStreamed() const override { return true; }

protected:
    std::shared_ptr<HttpContentStream> OpenLiveStream() override;
    void OnBuffered() override { lease_.reset(); }

private:
    // A reference to the transfer whose last copy stops it.
    std::shared_ptr<CurlTransfer> lease_;
};

}  // namespace Velmora::Runtime
