#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/UI/CollectionViewLayout.h>

#include <vector>

namespace velotra::platform {

/// Items in lines: vertical scrolling fills rows left to right and stacks
/// them downwards; horizontal scrolling fills columns top to bottom and
/// places them side by side. Items of a line follow each other at the
/// minimum interitem spacing from the section's leading inset (lines are not
/// justified), lines at the minimum line spacing; sections follow each other,
/// each inside its insets. Sizes and spacings come from the collection view's
/// delegate where it answers, else from the layout's properties.
class VELOTRAPLATFORM_EXPORT FlowLayout : public CollectionViewLayout {
public:
    enum class ScrollDirection { Vertical = 0, Horizontal = 1 };

    FlowLayout() = default;
    ~FlowLayout() override;

    ScrollDirection scrollDirection() const { return direction_; }
    void setScrollDirection(ScrollDirection direction) { direction_ = direction; invalidateLayout(); }
    Size itemSize() const { return itemSize_; }
    void setItemSize(Size size) { itemSize_ = size; invalidateLayout(); }
    EdgeInsets sectionInset() const { return sectionInset_; }
    void setSectionInset(const EdgeInsets& inset) { sectionInset_ = inset; invalidateLayout(); }
    double minimumLineSpacing() const { return lineSpacing_; }
    void setMinimumLineSpacing(double spacing) { lineSpacing_ = spacing; invalidateLayout(); }
    double minimumInteritemSpacing() const { return interitemSpacing_; }
    void setMinimumInteritemSpacing(double spacing) { interitemSpacing_ = spacing; invalidateLayout(); }

    void prepare() override;
    Size contentSize() const override;
    std::vector<LayoutAttributes> attributesForElementsInRect(Rect rect) const override;
    std::optional<LayoutAttributes> attributesForItem(IndexPath indexPath) const override;

private:
    ScrollDirection direction_ = ScrollDirection::Vertical;
    Size itemSize_{50, 50};
    EdgeInsets sectionInset_;
    double lineSpacing_ = 10;
    double interitemSpacing_ = 10;
    std::vector<LayoutAttributes> items_;
    Size contentSize_;
};

}  // namespace velotra::platform
