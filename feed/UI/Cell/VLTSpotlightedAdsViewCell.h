#pragma once

#include <velotra/VelotraFeedExport.h>

#include <velotra/feed/UI/Component/VLTSpotlightedAdsView.h>
#include <velotra/feed/ViewModel/VLTFeedViewType.h>
#include <velotra/platform/UI/TableViewCell.h>

#include <memory>

namespace velotra {

/// What a carousel row tells the feed page. Held weakly; main thread.
class VELOTRAFEED_EXPORT VLTSpotlightedAdsViewCellDelegate {
public:
    virtual ~VLTSpotlightedAdsViewCellDelegate() = default;
    /// `didNavigtaionClickOnViewType:` - the row's arrow was tapped.
    virtual void didNavigtaionClickOnViewType(const VLTFeedViewTypeCarousel& viewType) = 0;
};

/// The feed row of a spotlighted carousel: the strip inset 4 points above and
/// below (328 points high), configured from the row and relaying the arrow
/// tap with the row. Main thread only.
class VELOTRAFEED_EXPORT VLTSpotlightedAdsViewCell : public platform::TableViewCell,
                                                     public VLTSpotlightedAdsViewDelegate {
public:
    /// The strip's inset above and below.
    static constexpr double kInset = 4;

    VLTSpotlightedAdsViewCell() = default;
    /// Clear background and the strip.
    void initialize() override;

    const std::shared_ptr<VLTSpotlightedAdsView>& carousel() const { return carousel_; }
    const std::shared_ptr<const VLTFeedViewTypeCarousel>& viewType() const { return viewType_; }
    /// Keeps the row and gives the strip its title, ads and arrow; the cell
    /// becomes the strip's delegate.
    void setViewType(std::shared_ptr<const VLTFeedViewTypeCarousel> viewType);
    /// Passes the class to the strip.
    void setViewHolderClass(const VLTViewClass<VLTAdViewHolder>& viewHolderClass);
    std::shared_ptr<VLTSpotlightedAdsViewCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::weak_ptr<VLTSpotlightedAdsViewCellDelegate>& delegate) { delegate_ = delegate; }

    void didNavigationButtonClick() override;
    /// The strip's height plus the insets.
    double fittingHeight(double width) const override;

    std::string className() const override { return "VLTSpotlightedAdsViewCell"; }

private:
    std::shared_ptr<VLTSpotlightedAdsView> carousel_;
    std::shared_ptr<const VLTFeedViewTypeCarousel> viewType_;
    std::weak_ptr<VLTSpotlightedAdsViewCellDelegate> delegate_;
};

}  // namespace velotra
