/*
 * A carousel of ad cards. setAds stores the list and reloads, numberOfItems reports its size, and
 * cellForItem builds a new holder from the holder class into each dequeued cell, replacing any
 * holder that cell carried before. layoutSubviews keeps the paging layout's item size a square of
 * 0.8 times the current width, and cellForItem reads that size to measure each holder. setupView
 * calls shared_from_this(), so it runs from initialize(), and setupLayout must follow because its
 * constraints refer to the subviews setupView made.
 */
#include <velotra/feed/UI/Component/VLTSpotlightedAdsView.h>

#include <velotra/core/Lib/Component/MivoBoundedLabel.h>
#include <velotra/core/Lib/Component/MivoCollectionViewPagingLayout.h>
#include <velotra/core/Lib/Resource/MivoResource.h>
#include <velotra/platform/UI/LayoutConstraint.h>

namespace velotra {

using platform::Color;
using platform::LayoutConstraint;

namespace {
constexpr const char* kItemIdentifier = "CAROUSEL";
constexpr double kItemScale = 0.8;
Color standardRed() { return Color::rgba(1.0, 0.231, 0.188); }
}  // namespace

std::shared_ptr<VLTSpotlightedAdsView> VLTSpotlightedAdsView::create(platform::Rect frame) {
    auto view = std::make_shared<VLTSpotlightedAdsView>(frame);
    view->initialize();
    return view;
}

void VLTSpotlightedAdsView::initialize() {
    ads_.clear();
    setupView();
    setupLayout();
}

void VLTSpotlightedAdsView::setupView() {
    tagLabel_ = std::make_shared<MivoBoundedLabel>();
    tagLabel_->setPadding(platform::EdgeInsets{4, 8, 4, 8});
    tagLabel_->setText(MivoResource::localizedString("mv_feed_carousel_tag"));
    tagLabel_->setTextColor(standardRed());
    tagLabel_->setFont(platform::Font::boldSystem(10));
    tagLabel_->layer()->borderWidth = 1;
    tagLabel_->layer()->borderColor = standardRed();
    tagLabel_->layer()->cornerRadius = 8;
    titleLabel_ = std::make_shared<platform::Label>();
    titleLabel_->setFont(platform::Font::boldSystem(18));
    navigationView_ = std::make_shared<platform::Button>();
    navigationView_->setImage(MivoResource::imageWithName("mv_feed_ic_right_arrow"), platform::ControlState::Normal);
    // The button action holds the view weakly, so the arrow does not keep its own parent alive.
    std::weak_ptr<VLTSpotlightedAdsView> weak = std::static_pointer_cast<VLTSpotlightedAdsView>(shared_from_this());
    navigationView_->addAction(
        "didNavigationButtonClick:",
        [weak](platform::Control&) {
            if (auto self = weak.lock()) self->didNavigationButtonClick();
        },
        platform::ControlEvent::TouchUpInside);
    collectionViewLayout_ = std::make_shared<MivoCollectionViewPagingLayout>();
    collectionViewLayout_->setScrollDirection(platform::FlowLayout::ScrollDirection::Horizontal);
    collectionView_ = std::make_shared<platform::CollectionView>(platform::Rect{}, collectionViewLayout_);
    collectionView_->registerCell<platform::CollectionViewCell>(kItemIdentifier);
    collectionView_->setBackgroundColor(Color::rgba(0.941, 0.961, 0.969, 1.0));
    // The view is both data source and delegate, so its own numberOfItems and cellForItem feed the
    // collection.
    auto self = std::static_pointer_cast<VLTSpotlightedAdsView>(shared_from_this());
    collectionView_->setDelegate(self);
    collectionView_->setDataSource(self);
    collectionView_->setShowsHorizontalScrollIndicator(false);
    collectionView_->setDecelerationRate(platform::ScrollView::kDecelerationFast);
    for (const std::shared_ptr<platform::View>& v : std::initializer_list<std::shared_ptr<platform::View>>{
             tagLabel_, titleLabel_, navigationView_, collectionView_})
        addSubview(v);
}

void VLTSpotlightedAdsView::setupLayout() {
    for (const std::shared_ptr<platform::View>& v : std::initializer_list<std::shared_ptr<platform::View>>{
             tagLabel_, titleLabel_, navigationView_, collectionView_})
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The title spans from the top of the strip down to the cards, and the arrow is centred on it.
    // The cards start 12 below the tag and reach the bottom.
    LayoutConstraint::activate({
        tagLabel_->topAnchor().constraintEqualTo(topAnchor(), 12),
        tagLabel_->leadingAnchor().constraintEqualTo(leadingAnchor(), 12),
        // The tag's text never changes: its height is fixed up front, so the
        // title can stretch down to the cards instead of taking its own height.
        tagLabel_->heightAnchor().constraintEqualToConstant(tagLabel_->intrinsicContentSize().height),
        titleLabel_->topAnchor().constraintEqualTo(topAnchor()),
        titleLabel_->leadingAnchor().constraintEqualTo(tagLabel_->trailingAnchor(), 12),
        titleLabel_->bottomAnchor().constraintEqualTo(collectionView_->topAnchor()),
        navigationView_->widthAnchor().constraintEqualToConstant(20),
        navigationView_->heightAnchor().constraintEqualToConstant(20),
        navigationView_->trailingAnchor().constraintEqualTo(trailingAnchor(), -16),
        navigationView_->centerYAnchor().constraintEqualTo(titleLabel_->centerYAnchor()),
        collectionView_->topAnchor().constraintEqualTo(tagLabel_->bottomAnchor(), 12),
        collectionView_->bottomAnchor().constraintEqualTo(bottomAnchor()),
        collectionView_->leadingAnchor().constraintEqualTo(leadingAnchor()),
        collectionView_->trailingAnchor().constraintEqualTo(trailingAnchor()),
    });
}

void VLTSpotlightedAdsView::setAds(std::vector<std::shared_ptr<VLTAd>> ads) {
    ads_ = std::move(ads);
    // The reload rebuilds the items through cellForItem, so each one shown gets a fresh holder for
    // the new list.
    collectionView_->reloadData();
}

void VLTSpotlightedAdsView::setTitle(const std::string& title) { titleLabel_->setText(title); }

void VLTSpotlightedAdsView::setShouldShowNavigation(bool show) { navigationView_->setHidden(!show); }

platform::Size VLTSpotlightedAdsView::intrinsicContentSize() const {
    return platform::Size{bounds().width(), kHeight};
}

void VLTSpotlightedAdsView::layoutSubviews() {
    View::layoutSubviews();
    // For example, a 375-point width gives items of 300 × 300. The size is set only when it
    // differs, so repeated passes at the same width leave the layout untouched.
    const double side = kItemScale * bounds().width();
    if (collectionViewLayout_->itemSize() != platform::Size{side, side})
        collectionViewLayout_->setItemSize(platform::Size{side, side});
}

int VLTSpotlightedAdsView::numberOfItems(platform::CollectionView&, int) { return static_cast<int>(ads_.size()); }

std::shared_ptr<platform::CollectionViewCell> VLTSpotlightedAdsView::cellForItem(platform::CollectionView& collectionView,
                                                                                 platform::IndexPath indexPath) {
    auto cell = collectionView.dequeueReusableCell(kItemIdentifier, indexPath);
    if (!cell) return cell;
    const auto& content = cell->contentView();
    // at() throws std::out_of_range for an item past the end of ads_. The lookup happens even for
    // an item that will stay empty.
    const auto& ad = ads_.at(static_cast<std::size_t>(indexPath.item()));
    // A reused cell still carries the holder of its earlier item, so the first view tagged 100 is
    // removed. The check against content keeps the content view itself from being removed if it
    // carries that tag.
    if (auto earlier = content->viewWithTag(kHolderTag); earlier && earlier != content) earlier->removeFromSuperview();
    if (!viewHolderClass_) return cell;  // no class yet: an empty item
    // The holder is made at the content view's current bounds, and the constraints below then
    // govern its frame once autoresizing is turned off.
    auto holder = viewHolderClass_->create(content->bounds());
    holder->setTag(kHolderTag);
    content->addSubview(holder);
    holder->setTranslatesAutoresizingMaskIntoConstraints(false);
    holder->renderAd(ad);
    // The holder's height is its own: what it needs at the item's width for
    // the ad it shows (measured once its texts are set).
    const auto item = collectionViewLayout_->itemSize();
    // Proposing a height of 0 lets the holder report its own height for a width of, say, 300. A
    // non-positive answer falls back to the item height, so a holder that measures nothing still
    // fills the square.
    const double height = holder->sizeThatFits(platform::Size{item.width, 0}).height;
    // The holder is centred vertically and spans the full width, so a holder shorter than the
    // square leaves equal bands above and below.
    LayoutConstraint::activate({
        holder->centerYAnchor().constraintEqualTo(content->centerYAnchor()),
        holder->leadingAnchor().constraintEqualTo(content->leadingAnchor()),
        holder->trailingAnchor().constraintEqualTo(content->trailingAnchor()),
        holder->heightAnchor().constraintEqualToConstant(height > 0 ? height : item.height),
    });
    return cell;
}

void VLTSpotlightedAdsView::didNavigationButtonClick() {
    // If the delegate is gone, the tap is dropped.
    if (auto delegate = delegate_.lock()) delegate->didNavigationButtonClick();
}

}  // namespace velotra
