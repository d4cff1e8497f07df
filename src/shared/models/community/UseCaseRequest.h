#pragma once

#include <boost/describe/class.hpp>

#include <string>

namespace Velmora::Shared::Models::Community {

// Body of a shared use case.
struct UseCaseRequest {
    std::string Title;
    std::string Body;
};
BOOST_DESCRIBE_STRUCT(UseCaseRequest, (), (Title, Body))

}  // namespace Velmora::Shared::Models::Community
