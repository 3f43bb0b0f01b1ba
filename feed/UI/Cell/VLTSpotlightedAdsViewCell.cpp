/*
 * Hosts a carousel of spotlighted ads inset from the row's top and bottom. setViewType copies the
 * carousel view type's title, ads and navigation flag into the carousel and makes the cell its
 * delegate. A press on the carousel's navigation button is passed on to the cell's delegate
 * together with that view type.
 */
#include <velotra/feed/UI/Cell/VLTSpotlightedAdsViewCell.h>

#include <velotra/platform/UI/LayoutConstraint.h>

namespace velotra {

void VLTSpotlightedAdsViewCell::initialize() {
    setBackgroundColor(platform::Color::clear());
    const auto& content = contentView();
    // The carousel is created even without a content view, so setViewType and setViewHolderClass
    // can reach it; it is only added to the view tree when there is a content view.
    carousel_ = VLTSpotlightedAdsView::create(content ? content->bounds() : platform::Rect{});
    if (!content) return;
    content->addSubview(carousel_);
    carousel_->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The carousel spans the full width and sits kInset below the content's top and kInset above
    // its bottom, which is why the bottom constant is negative.
    platform::LayoutConstraint::activate({
        carousel_->leadingAnchor().constraintEqualTo(content->leadingAnchor()),
        carousel_->trailingAnchor().constraintEqualTo(content->trailingAnchor()),
        carousel_->topAnchor().constraintEqualTo(content->topAnchor(), kInset),
        carousel_->bottomAnchor().constraintEqualTo(content->bottomAnchor(), -kInset),
    });
}

void VLTSpotlightedAdsViewCell::setViewType(std::shared_ptr<const VLTFeedViewTypeCarousel> viewType) {
    viewType_ = std::move(viewType);
    // A null view type is stored but leaves the carousel showing what it had, with its delegate
    // unchanged.
    if (!viewType_) return;
    carousel_->setTitle(viewType_->title);
    carousel_->setAds(viewType_->ads);
    carousel_->setShouldShowNavigation(viewType_->navigation);
    // Calls shared_from_this, so the cell must be owned by a shared_ptr when a view type is set.
    carousel_->setDelegate(std::static_pointer_cast<VLTSpotlightedAdsViewCell>(shared_from_this()));
}

void VLTSpotlightedAdsViewCell::setViewHolderClass(const VLTViewClass<VLTAdViewHolder>& viewHolderClass) {
    carousel_->setViewHolderClass(viewHolderClass);
}

void VLTSpotlightedAdsViewCell::didNavigationButtonClick() {
    auto delegate = delegate_.lock();
    // Nothing is sent when the delegate is gone or no view type has been set.
    if (delegate && viewType_) delegate->didNavigtaionClickOnViewType(*viewType_);
}

// The height is fixed, whatever the width: the carousel's height plus one inset above and one
// below.
double VLTSpotlightedAdsViewCell::fittingHeight(double) const { return VLTSpotlightedAdsView::kHeight + 2 * kInset; }

}  // namespace velotra
