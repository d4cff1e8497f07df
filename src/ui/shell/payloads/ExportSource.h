#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "ui/shell/payloads/PayloadRecord.h"

namespace Velmora::UI::Shared::Payloads {

// One source of an answer exported as a Word document; a page-script argument (camel-case names,
// nulls written).
struct ExportSource {
    static constexpr std::string_view ShapeName = "ExportSource";

    std::optional<std::string> title;
    std::optional<int> page;  // null when the citation has no readable page
    std::optional<std::string> quote;

    friend bool operator==(const ExportSource&, const ExportSource&) = default;
};
BOOST_DESCRIBE_STRUCT(ExportSource, (), (title, page, quote))

}  // namespace Velmora::UI::Shared::Payloads
