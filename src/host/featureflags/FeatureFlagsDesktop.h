#pragma once

#include "ui/shell/featureflags/IFeatureFlags.h"

namespace Velmora::Host::FeatureFlags {

// The feature switches of the desktop build. Gamification is off, as the server's switch for this
// desktop says; an end-to-end run may turn it on to look at the progress page and the badges.
class FeatureFlagsDesktop final : public UI::Shared::FeatureFlags::IFeatureFlags {
public:
    explicit FeatureFlagsDesktop(bool showGamification = false)
        : showGamification_(showGamification) {}

    bool AllowAccountCreation() const override { return true; }
    bool ShowGamification() const override { return showGamification_; }
    bool FdaDrugLookup() const override { return true; }
    bool EnrichedOutputs() const override { return true; }
    bool PatientHandout() const override { return false; }
    bool ResponsePersonalization() const override { return false; }
    bool ShowInAppEvents() const override { return true; }
    bool GuidanceWorkflows() const override { return true; }

private:
    bool showGamification_;
};

}  // namespace Velmora::Host::FeatureFlags
