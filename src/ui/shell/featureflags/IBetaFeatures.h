#pragma once

namespace Velmora::UI::Shared::FeatureFlags {

// Switches of features in trial; this build has none.
class IBetaFeatures {
public:
    virtual ~IBetaFeatures() = default;
};

}  // namespace Velmora::UI::Shared::FeatureFlags
