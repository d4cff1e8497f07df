/*
 * Overrides nothing, so the desktop build takes the defaults of IBetaFeatures.
 */
#pragma once

#include "ui/shell/featureflags/IBetaFeatures.h"

namespace Velmora::Host::FeatureFlags {

class BetaFeaturesDesktop final : public UI::Shared::FeatureFlags::IBetaFeatures {};

}  // namespace Velmora::Host::FeatureFlags
