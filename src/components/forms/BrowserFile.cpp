/*
 * Opens a reader over a chosen file, refusing one whose reported size already exceeds the limit
 * before any content is requested.
 */
#include "components/forms/BrowserFile.h"

#include "components/forms/FileSizeLimitException.h"

namespace Velmora::Components {

std::unique_ptr<BrowserFileStream> BrowserFile::OpenReadStream(std::int64_t maximumSize) const {
    if (info_.Size > maximumSize) throw FileSizeLimitException(info_.Size, maximumSize);
    return std::make_unique<BrowserFileStream>(runtime_, input_, index_, info_.Size, maximumSize);
}

}  // namespace Velmora::Components
