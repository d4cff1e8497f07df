/*
 * Writes a GUID's bytes in stored order as lowercase hex, high nibble first, with hyphens before
 * bytes 4, 6, 8 and 10.
 */
#include "server-model/modeling/Guid.h"

namespace Velmora::ServerModel::Modeling {

std::string Guid::ToString() const {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < Bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kDigits[Bytes[i] >> 4];
        text += kDigits[Bytes[i] & 0x0f];
    }
    return text;
}

}  // namespace Velmora::ServerModel::Modeling
