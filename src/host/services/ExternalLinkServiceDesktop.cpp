#include "host/services/ExternalLinkServiceDesktop.h"

#include <boost/url/parse.hpp>

#include <stdexcept>

namespace Velmora::Host::Services {

ExternalLinkServiceDesktop::ExternalLinkServiceDesktop(
    std::shared_ptr<Linux::IUriLauncher> launcher)
    : launcher_(std::move(launcher)) {}

Runtime::Task<> ExternalLinkServiceDesktop::OpenUrlAsync(std::string url) {
    auto parsed = boost::urls::parse_uri(url);
    if (!parsed || parsed->scheme_id() != boost::urls::scheme::https ||
        parsed->encoded_host().empty()) {
        throw std::invalid_argument("Not an absolute https address: '" + url + "'");
    }
    co_await launcher_->LaunchAsync(std::string(parsed->buffer()));
}

}  // namespace Velmora::Host::Services
