#pragma once

namespace Velmora::Shared::FeatureFlags {

// The feature switches of the build, fixed for the life of the process.
class IFeatureFlags {
public:
    virtual ~IFeatureFlags() = default;

    virtual bool AllowAccountCreation() const = 0;
    virtual bool ShowGamification() const = 0;
    virtual bool FdaDrugLookup() const = 0;
    virtual bool EnrichedOutputs() const = 0;
    virtual bool PatientHandout() const = 0;
    virtual bool ResponsePersonalization() const = 0;
    virtual bool ShowInAppEvents() const = 0;
    virtual bool GuidanceWorkflows() const = 0;
};

}  // namespace Velmora::Shared::FeatureFlags
