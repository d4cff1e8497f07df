#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "components/ComponentBase.h"
#include "components/EventCallback.h"
#include "components/Inject.h"
#include "components/localization/IStringLocalizer.h"
#include "runtime/tasks/EventSubscription.h"
#include "shared/models/resources/ResourceDTO.h"
#include "ui/shell/localization/SharedResource.h"
#include "ui/shell/services/ILocalizationService.h"

namespace Velmora::UI::Library {

// What a click on a resource card reports.
struct ResourceClick {
    int ResourceId = 0;
    std::string Title;
    std::string CoverImageUrl;
};

// The resource library as a grid of cards (cover, title, category) under a title search box and
// a category selector. It keeps no data of its own: the page passes the list and decides what a
// click does.
class ResourceGrid : public Velmora::Components::ComponentBase {
public:
    using ResourceDTO = Velmora::Shared::Models::Resources::ResourceDTO;

    // Parameters.
    bool IsLoading = false;
    std::shared_ptr<const std::vector<ResourceDTO>> Resources =
        std::make_shared<const std::vector<ResourceDTO>>();
    Velmora::Components::EventCallback<ResourceClick> OnResourceClicked;
    bool FirstTimeLoad = true;

    // The distinct categories of Resources in the culture's collation order.
    std::vector<std::string> Categories;
    // Per resource id: whether its cover image has loaded. Only grows.
    std::map<int, bool> ImgLoaded;

    // The cards to show: the filters applied, ordered by Order (stable).
    std::vector<ResourceDTO> GetFilteredResources() const;
    void OnImageLoaded(int resourceId);

    Velmora::Components::Inject<UI::Shared::Services::ILocalizationService> LocalizationService{
        this};
    Velmora::Components::Inject<
        Velmora::Components::IStringLocalizer<UI::Shared::Localization::SharedResource>>
        Loc{this};

protected:
    void OnInitialized() override;
    void OnParametersSet() override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& builder) override;
    void Dispose() override;

private:
    void HandleCultureChanged();
    void BuildFilterBar(Velmora::Components::RenderTreeBuilder& builder);
    void BuildCard(Velmora::Components::RenderTreeBuilder& builder, const ResourceDTO& resource);

    std::string searchText_;
    std::string selectedCategory_;
    Runtime::EventSubscription cultureChanged_;
};

}  // namespace Velmora::UI::Library
