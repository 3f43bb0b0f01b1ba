#pragma once

#include <velotra/VelotraFeedExport.h>

#include <velotra/feed/UI/VLTViewClass.h>
#include <velotra/native/UI/VLTAdViewHolder.h>
#include <velotra/platform/UI/Button.h>
#include <velotra/platform/UI/CollectionView.h>
#include <velotra/platform/UI/Label.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotra {

class MivoBoundedLabel;
class MivoCollectionViewPagingLayout;
class VLTAd;

/// What a carousel tells its owner. Held weakly; main thread.
class VELOTRAFEED_EXPORT VLTSpotlightedAdsViewDelegate {
public:
    virtual ~VLTSpotlightedAdsViewDelegate() = default;
    /// The arrow beside the title was tapped.
    virtual void didNavigationButtonClick() = 0;
};

/// A horizontally paging strip of ad cards under a tag, a title and an
/// arrow: one item per ad, each with a fresh holder of the holder class (the
/// holder of an item shown before is removed, never reused). Items are
/// squares of 0.8 times the strip's width; the strip asks for a height of
/// 320. An item built before any holder class is given stays empty.
///
/// Trust: the ads are the ad server's; the holders render them. Main thread
/// only. Made in two phases: create() makes the object and runs the virtual
/// initialize(), which builds the subviews and constraints.
class VELOTRAFEED_EXPORT VLTSpotlightedAdsView : public platform::View,
                                                 public platform::CollectionViewDataSource,
                                                 public platform::CollectionViewDelegate {
public:
    /// The tag of the holder inside an item.
    static constexpr int kHolderTag = 100;
    /// The height the strip asks for.
    static constexpr double kHeight = 320;

    /// `init`, `initWithFrame:`
    static std::shared_ptr<VLTSpotlightedAdsView> create(platform::Rect frame = {});
    explicit VLTSpotlightedAdsView(platform::Rect frame = {}) : View(frame) {}
    /// `initialize`: no ads, setupView, setupLayout.
    virtual void initialize();

    const std::vector<std::shared_ptr<VLTAd>>& ads() const { return ads_; }
    /// Stores the ads and reloads the items.
    void setAds(std::vector<std::shared_ptr<VLTAd>> ads);
    const std::optional<VLTViewClass<VLTAdViewHolder>>& viewHolderClass() const { return viewHolderClass_; }
    /// Items built from now on use the class.
    void setViewHolderClass(const VLTViewClass<VLTAdViewHolder>& viewHolderClass) { viewHolderClass_ = viewHolderClass; }
    std::shared_ptr<VLTSpotlightedAdsViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::weak_ptr<VLTSpotlightedAdsViewDelegate>& delegate) { delegate_ = delegate; }
    /// Puts the text into the title label.
    void setTitle(const std::string& title);
    /// Shows or hides the arrow.
    void setShouldShowNavigation(bool show);

    /// The current width × 320.
    platform::Size intrinsicContentSize() const override;
    /// After the view's own pass, the items become squares of 0.8 × the width.
    void layoutSubviews() override;

    int numberOfItems(platform::CollectionView&, int section) override;
    std::shared_ptr<platform::CollectionViewCell> cellForItem(platform::CollectionView& collectionView,
                                                              platform::IndexPath indexPath) override;

    const std::shared_ptr<MivoBoundedLabel>& tagLabel() const { return tagLabel_; }
    const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<platform::Button>& navigationView() const { return navigationView_; }
    const std::shared_ptr<MivoCollectionViewPagingLayout>& collectionViewLayout() const { return collectionViewLayout_; }
    const std::shared_ptr<platform::CollectionView>& collectionView() const { return collectionView_; }

    std::string className() const override { return "VLTSpotlightedAdsView"; }

private:
    void setupView();
    void setupLayout();
    void didNavigationButtonClick();

    std::vector<std::shared_ptr<VLTAd>> ads_;
    std::optional<VLTViewClass<VLTAdViewHolder>> viewHolderClass_;
    std::weak_ptr<VLTSpotlightedAdsViewDelegate> delegate_;
    std::shared_ptr<MivoBoundedLabel> tagLabel_;
    std::shared_ptr<platform::Label> titleLabel_;
    std::shared_ptr<platform::Button> navigationView_;
    std::shared_ptr<MivoCollectionViewPagingLayout> collectionViewLayout_;
    std::shared_ptr<platform::CollectionView> collectionView_;
};

}  // namespace velotra
