#pragma once

#include "runtime/text/Guid.h"

namespace Velmora::ServerModel::Modeling {

using Guid = Runtime::Guid;

}  // namespace Velmora::ServerModel::Modeling
