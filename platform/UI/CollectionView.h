#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/UI/CollectionViewLayout.h>
#include <velotra/platform/UI/IndexPath.h>
#include <velotra/platform/UI/ReusableCell.h>
#include <velotra/platform/UI/ScrollView.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotra::platform {

class CollectionView;
class FlowLayout;

/// A collection view's item view. Subclasses build their content in
/// initialize() and reset per-item state in prepareForReuse().
class VELOTRAPLATFORM_EXPORT CollectionViewCell : public ReusableCell {
public:
    CollectionViewCell() = default;
    ~CollectionViewCell() override;
};

/// Where a collection view's items come from.
class VELOTRAPLATFORM_EXPORT CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    /// numberOfSectionsInCollectionView: — 1 unless answered.
    virtual int numberOfSections(CollectionView&) { return 1; }
    /// collectionView:numberOfItemsInSection:
    virtual int numberOfItems(CollectionView&, int section) = 0;
    /// collectionView:cellForItemAtIndexPath: — normally a dequeued cell.
    virtual std::shared_ptr<CollectionViewCell> cellForItem(CollectionView&, IndexPath indexPath) = 0;
};

/// Selection, scrolling (through ScrollViewDelegate) and, for a flow
/// layout, sizes and spacings per item or section. Nil: the layout's own value.
class VELOTRAPLATFORM_EXPORT CollectionViewDelegate : public ScrollViewDelegate {
public:
    /// collectionView:didSelectItemAtIndexPath:
    virtual void didSelectItem(CollectionView&, IndexPath) {}
    /// collectionView:layout:sizeForItemAtIndexPath:
    virtual std::optional<Size> sizeForItem(CollectionView&, FlowLayout&, IndexPath) { return std::nullopt; }
    /// collectionView:layout:insetForSectionAtIndex:
    virtual std::optional<EdgeInsets> insetForSection(CollectionView&, FlowLayout&, int) { return std::nullopt; }
    /// collectionView:layout:minimumLineSpacingForSectionAtIndex:
    virtual std::optional<double> minimumLineSpacing(CollectionView&, FlowLayout&, int) { return std::nullopt; }
    /// collectionView:layout:minimumInteritemSpacingForSectionAtIndex:
    virtual std::optional<double> minimumInteritemSpacing(CollectionView&, FlowLayout&, int) { return std::nullopt; }
};

/// Items placed by a layout object. Only items whose frames meet the visible
/// bounds have cells, placed as subviews at their content frames; items
/// scrolled out give their cells back to the pool of their reuse identifier.
/// A drag released ends where the layout's targetContentOffset says (the
/// delegate may still change it). Main thread only.
class VELOTRAPLATFORM_EXPORT CollectionView : public ScrollView {
public:
    CollectionView(Rect frame, std::shared_ptr<CollectionViewLayout> layout);
    ~CollectionView() override;

    const std::shared_ptr<CollectionViewLayout>& collectionViewLayout() const { return layout_; }
    void setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout);

    /// registerClass:forCellWithReuseIdentifier: new cells of `identifier` come from `factory`.
    void registerCell(const std::string& identifier, ReusePool<CollectionViewCell>::Factory factory);
    template <class T>
    void registerCell(const std::string& identifier) {
        registerCell(identifier,
                     [] { return std::static_pointer_cast<CollectionViewCell>(std::make_shared<T>()); });
    }
    /// dequeueReusableCellWithReuseIdentifier:forIndexPath: — a pooled cell
    /// (after prepareForReuse) or a new one; null, with a log line, when
    /// nothing is registered under `identifier`.
    std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& identifier, IndexPath indexPath);

    /// Held weakly.
    void setDataSource(const std::weak_ptr<CollectionViewDataSource>& dataSource);
    std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    /// Held weakly; also the scroll delegate.
    void setDelegate(const std::weak_ptr<CollectionViewDelegate>& delegate);
    std::shared_ptr<CollectionViewDelegate> collectionDelegate() const;

    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }

    /// Asks the data source again on the next layout pass; every cell shown
    /// goes back to the pool.
    void reloadData();
    /// The counts the data source gave at the last reload.
    int numberOfSections() const { return static_cast<int>(itemCounts_.size()); }
    int numberOfItems(int section) const;

    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    std::shared_ptr<CollectionViewCell> cellForItem(IndexPath indexPath) const;
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell) const;
    /// The item at a point in content coordinates.
    std::optional<IndexPath> indexPathForItemAtPoint(Point point);

    /// As a user's tap: marks the cell selected and tells the delegate.
    void selectItem(IndexPath indexPath);
    std::size_t pooledCellCount() const { return pool_.pooledCount(); }

    void layoutSubviews() override;
    /// A tap on an item selects it.
    bool handleTap(Point point) override;

protected:
    /// Paging on: pages of the bounds size; otherwise the layout decides.
    Point targetContentOffset(Point proposed, Point velocity) const override;

private:
    void attachLayout();
    void prepareLayout();
    void recycle(std::map<IndexPath, std::shared_ptr<CollectionViewCell>>::iterator it);

    std::shared_ptr<CollectionViewLayout> layout_;
    ReusePool<CollectionViewCell> pool_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    bool allowsSelection_ = true;
    bool reloadPending_ = true;
    Size preparedSize_;
    std::vector<int> itemCounts_;
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> visible_;
    std::optional<IndexPath> selected_;
};

}  // namespace velotra::platform
