#pragma once

#include <velotra/VelotraFeedExport.h>

#include <velotra/platform/UI/FlowLayout.h>

#include <optional>
#include <vector>

namespace velotra {

/// A flow layout for hosts whose cells line up from the left: each cell
/// follows the one before it at the minimum interitem spacing, and a cell
/// that would pass the collection view's width starts a new line, one cell
/// height plus the line spacing lower. The first line starts at the section
/// inset's top, each line at the inset's left. Supplementary and decoration
/// elements keep the flow layout's frames. The feed itself makes none.
class VELOTRAFEED_EXPORT VLTCollectionViewLeftAlignedFlowLayout : public platform::FlowLayout {
public:
    VLTCollectionViewLeftAlignedFlowLayout() = default;

    void prepare() override;
    /// `layoutAttributesForElementsInRect:`
    std::vector<platform::LayoutAttributes> attributesForElementsInRect(platform::Rect rect) const override;
    std::optional<platform::LayoutAttributes> attributesForItem(platform::IndexPath indexPath) const override;

private:
    std::vector<platform::LayoutAttributes> aligned_;
};

}  // namespace velotra
