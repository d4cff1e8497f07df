#pragma once

namespace Velmora::UI::Shared::Localization {

// Names the UI texts every component looks up: IStringLocalizer<SharedResource>.
class SharedResource {};

}  // namespace Velmora::UI::Shared::Localization
