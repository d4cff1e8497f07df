#pragma once

#include "shared/featureflags/IBetaFeatures.h"

namespace Velmora::Host::FeatureFlags {

class BetaFeaturesDesktop final : public Shared::FeatureFlags::IBetaFeatures {};

}  // namespace Velmora::Host::FeatureFlags
