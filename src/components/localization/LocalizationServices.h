#pragma once

#include <memory>

#include "components/localization/StringLocalizer.h"
#include "components/localization/StringResourceCatalog.h"
#include "runtime/di/ServiceCollection.h"

namespace Velmora::Components {

// Registers the catalog (a singleton) and one IStringLocalizer<T> singleton per resource type:
//
//     LocalizationServices::Add<SharedResource>(services, catalog);
class LocalizationServices {
public:
    template <class... TResources>
    static void Add(Runtime::ServiceCollection& services,
                    std::shared_ptr<StringResourceCatalog> catalog) {
        services.AddSingleton<StringResourceCatalog>(catalog);
        (services.AddSingleton<IStringLocalizer<TResources>>([catalog](Runtime::ServiceProvider&) {
            return std::make_shared<StringLocalizer<TResources>>(catalog);
        }),
         ...);
    }
};

}  // namespace Velmora::Components
