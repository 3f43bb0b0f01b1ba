#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/Foundation/Geometry.h>
#include <velotra/platform/UI/IndexPath.h>

#include <memory>
#include <optional>
#include <vector>

namespace velotra::platform {

class CollectionView;

/// Where one element of a collection view goes, in content coordinates.
struct VELOTRAPLATFORM_EXPORT LayoutAttributes {
    enum class Category { Cell, SupplementaryView, DecorationView };
    IndexPath indexPath;
    Rect frame;
    Category category = Category::Cell;
    Point center() const { return Point{frame.midX(), frame.midY()}; }
    Size size() const { return frame.size; }
};

/// Places a collection view's items. Subclasses compute the attributes in
/// prepare() and answer from them. Main thread only.
class VELOTRAPLATFORM_EXPORT CollectionViewLayout {
public:
    CollectionViewLayout() = default;
    virtual ~CollectionViewLayout();
    CollectionViewLayout(const CollectionViewLayout&) = delete;
    CollectionViewLayout& operator=(const CollectionViewLayout&) = delete;

    /// The collection view laid out (null before it is attached, or after it is gone).
    std::shared_ptr<CollectionView> collectionView() const { return collectionView_.lock(); }

    /// Computes the layout again on the next pass.
    void invalidateLayout() { valid_ = false; }
    bool isValid() const { return valid_; }
    /// Computes the layout (called by the collection view before it asks, when invalid).
    virtual void prepare() { valid_ = true; }

    /// collectionViewContentSize
    virtual Size contentSize() const = 0;
    /// layoutAttributesForElementsInRect: — the elements whose frames meet `rect`.
    virtual std::vector<LayoutAttributes> attributesForElementsInRect(Rect rect) const = 0;
    /// layoutAttributesForItemAtIndexPath:
    virtual std::optional<LayoutAttributes> attributesForItem(IndexPath indexPath) const = 0;
    /// targetContentOffsetForProposedContentOffset:withScrollingVelocity: —
    /// where a drag released with `velocity` comes to rest; the default keeps
    /// the proposed offset.
    virtual Point targetContentOffset(Point proposed, Point velocity) const;

private:
    friend class CollectionView;
    std::weak_ptr<CollectionView> collectionView_;
    bool valid_ = false;
};

}  // namespace velotra::platform
