#pragma once

#include "ui/shell/featureflags/IFeatureFlags.h"

namespace Velmora::Host::FeatureFlags {

// The feature switches of the desktop build.
class FeatureFlagsDesktop final : public UI::Shared::FeatureFlags::IFeatureFlags {
public:
    bool AllowAccountCreation() const override { return true; }
    bool ShowGamification() const override { return false; }
    bool FdaDrugLookup() const override { return true; }
    bool EnrichedOutputs() const override { return true; }
    bool PatientHandout() const override { return false; }
    bool ResponsePersonalization() const override { return false; }
    bool ShowInAppEvents() const override { return true; }
    bool GuidanceWorkflows() const override { return true; }
};

}  // namespace Velmora::Host::FeatureFlags
