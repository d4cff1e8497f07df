/*
 * Ties the running transfer's lifetime to the response body and the streams opened from it.
 */
#include "runtime/http/CurlResponseContent.h"

#include "runtime/http/CurlBodyStream.h"
#include "runtime/http/CurlTransfer.h"

namespace Velmora::Runtime {

CurlResponseContent::CurlResponseContent(std::shared_ptr<CurlTransfer> transfer,
                                         HttpHeaders headers)
    : lease_(transfer.get(), [transfer](CurlTransfer*) mutable {
          // Runs with the last lease copy; once the body has ended, Abort does nothing.
          transfer->Abort();
          transfer.reset();
      }) {
    Headers() = std::move(headers);
}

std::shared_ptr<HttpContentStream> CurlResponseContent::OpenLiveStream() {
    return std::make_shared<CurlBodyStream>(lease_);
}

}  // namespace Velmora::Runtime
