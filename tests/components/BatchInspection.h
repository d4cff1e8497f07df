/*
 * Decodes a recorded render batch so that tests can count and inspect its operations. The array
 * under "p" is flat, each operation code being followed directly by its arguments with no length
 * or separator. ArgumentCount therefore has to agree with the writer, or the reader takes an
 * argument for the next code.
 */
#pragma once

#include <boost/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "components/PatchWriter.h"

namespace Velmora::Components::Tests {

// One operation of a recorded render batch, with its arguments.
struct PatchOperation {
    PatchOp Code;
    boost::json::array Arguments;
};

inline int ArgumentCount(PatchOp op) {
    switch (op) {
        case PatchOp::SetTitle:
            return 1;
        case PatchOp::Remove:
        case PatchOp::RemoveAttribute:
        case PatchOp::SetText:
        case PatchOp::AppendText:
        case PatchOp::DetachHandler:
            return 2;
        case PatchOp::Insert:
        case PatchOp::SetAttribute:
        case PatchOp::AppendAttribute:
        case PatchOp::SetProperty:
            return 3;
        case PatchOp::Move:
        case PatchOp::AttachHandler:
            return 4;
    }
    // A value outside the enumeration takes no arguments, so reading resumes at the very next
    // element.
    return 0;
}

inline std::vector<PatchOperation> ReadOperations(std::string_view message) {
    boost::json::value batch = boost::json::parse(message);
    const auto& flat = batch.at("p").as_array();
    std::vector<PatchOperation> operations;
    for (std::size_t i = 0; i < flat.size();) {
        auto code = static_cast<PatchOp>(flat[i++].to_number<int>());
        PatchOperation operation{code, {}};
        // The index is shared with the outer loop: a SetText at 0 takes elements 1 and 2, and the
        // next code is read at 3.
        for (int k = 0; k < ArgumentCount(code); ++k) operation.Arguments.push_back(flat[i++]);
        operations.push_back(std::move(operation));
    }
    return operations;
}

inline int CountOperations(const std::vector<PatchOperation>& operations, PatchOp code) {
    int count = 0;
    for (const auto& operation : operations) count += operation.Code == code ? 1 : 0;
    return count;
}

}  // namespace Velmora::Components::Tests
