/*
 * Builds the bottom sheet: a dimmed full-screen view with a white panel at its foot holding the
 * header, a horizontal carousel of ad cards, a page indicator and an inquiry button. The carousel
 * does not scroll itself; a hidden paging scroll view over it takes the swipes, pages by one card
 * plus its spacing, and copies its offset onto the carousel and the page indicator. The paging
 * view is made one main run-loop turn after viewDidLoad and sized in each layout pass from the
 * carousel's frame. A tap on the root view, the close button, or a long enough downward drag of
 * the panel all close through dismiss.
 */
#include <velotra/interstitial/ViewController/VLTInterstitialBottomSheetViewController.h>

#include <velotra/interstitial/VLTInterstitialConstants.h>
#include <velotra/interstitial/ViewController/VLTBottomSheetPaging.h>
#include <velotra/native/UI/VLTAdViewHolder.h>
#include <velotra/native/UI/VLTDefaultAdViewHolder.h>
#include <velotra/native/Utils/VLTViewLayout.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/Application.h>
#include <velotra/platform/UI/CloseByDrag.h>
#include <velotra/platform/UI/FlowLayout.h>
#include <velotra/platform/UI/Window.h>

#include <initializer_list>

namespace velotra {

namespace {

using platform::Color;
using platform::LayoutConstraint;

// Vertical gap from the header icon to the carousel.
constexpr double kSheetHeaderGap = 12.0;
// The carousel's fixed height, which is also each card's height.
constexpr double kCarouselHeight = 260.0;
constexpr double kPageControlHeight = 20.0;
constexpr double kSheetButtonHeight = 36.0;
constexpr double kGap = 8.0;
constexpr double kCardCornerRadius = 8.0;
constexpr double kCardDetailPadding = 4.0;

}  // namespace

// Keeps every ad it is given; the handler chooses how many, and each one gets a card and an
// indicator page.
VLTInterstitialBottomSheetViewController::VLTInterstitialBottomSheetViewController(
    std::vector<std::shared_ptr<VLTAd>> ads, std::shared_ptr<VLTInterstitialConfig> config,
    std::shared_ptr<VLTInterstitialViewControllerDelegate> delegate)
    : VLTInterstitialBaseViewController(std::move(config), std::move(delegate)), ads_(std::move(ads)) {}

void VLTInterstitialBottomSheetViewController::viewDidLoad() {
    VLTInterstitialBaseViewController::viewDidLoad();
    // buildLayout must run first: every view used below is created there.
    buildLayout();
    // The screen is its own collection data source, collection delegate and gesture delegate; the
    // casts pick the matching base.
    auto self = std::static_pointer_cast<VLTInterstitialBottomSheetViewController>(shared_from_this());
    std::weak_ptr<VLTInterstitialBottomSheetViewController> weak = self;

    collectionView->registerCell<platform::CollectionViewCell>(VLTBottomSheetCellReuseIdentifier);
    collectionView->setDataSource(std::static_pointer_cast<platform::CollectionViewDataSource>(self));
    collectionView->setDelegate(std::static_pointer_cast<platform::CollectionViewDelegate>(self));

    // The recognizer holds the screen weakly, so the view it is attached to does not keep the
    // screen alive.
    rootTap_ = std::make_shared<platform::TapGestureRecognizer>([weak](platform::GestureRecognizer&) {
        if (auto s = weak.lock()) s->dismiss();
    });
    view()->addGestureRecognizer(rootTap_);

    auto keyWindow = platform::Application::shared()->keyWindow();
    // Adds the key window's bottom safe-area inset below the content, or 0 without a key window; a
    // padding of 0 and an inset of 34 give 34.
    setBottomPadding(bottomPadding->constant() + (keyWindow ? keyWindow->windowSafeAreaInsets().bottom : 0));

    dismissalPanGestureRecognizer_ = std::make_shared<platform::PanGestureRecognizer>(
        [weak](platform::GestureRecognizer& recognizer) {
            if (auto s = weak.lock()) s->handleDismissalPanGesture(static_cast<platform::PanGestureRecognizer&>(recognizer));
        });
    // Being the pan's delegate lets shouldBegin start it only for a drag that CloseByDrag arms.
    dismissalPanGestureRecognizer_->setDelegate(std::static_pointer_cast<platform::GestureRecognizerDelegate>(self));
    bottomSheet->addGestureRecognizer(dismissalPanGestureRecognizer_);

    // One indicator page per ad.
    pageControl->setNumberOfPages(static_cast<int>(ads_.size()));
    // Without a config the inquiry button stays hidden.
    if (config() && config()->showInquiryButton) inquiryButton->setHidden(false);

    // Runs after viewDidLoad returns; a screen released by then skips it.
    platform::RunLoop::main().post([weak] {
        if (auto s = weak.lock()) s->setupPagingScrollView();
    });
}

void VLTInterstitialBottomSheetViewController::setBottomPadding(double padding) {
    bottomPadding->setConstant(padding);
    view()->setNeedsLayout();
}

void VLTInterstitialBottomSheetViewController::setupPagingScrollView() {
    auto scrollView = std::make_shared<platform::ScrollView>();
    scrollView->setHidden(true);
    scrollView->setPagingEnabled(true);
    auto self = std::static_pointer_cast<VLTInterstitialBottomSheetViewController>(shared_from_this());
    // Reaches the ScrollViewDelegate base through the CollectionViewDelegate base, so the paging
    // view's scrolls arrive at scrollViewDidScroll.
    scrollView->setDelegate(std::static_pointer_cast<platform::ScrollViewDelegate>(
        std::static_pointer_cast<platform::CollectionViewDelegate>(self)));
    collectionView->addSubview(scrollView);
    // The carousel takes the paging view's pan recognizer and loses its own, so swipes on the
    // cards move only the paging view.
    collectionView->addGestureRecognizer(scrollView->panGestureRecognizer());
    collectionView->panGestureRecognizer()->setEnabled(false);
    collectionView->setScrollEnabled(false);
    // Set last: layOutPagingScrollView and scrollViewDidScroll do nothing until it is set.
    pagingScrollView_ = scrollView;
    view()->setNeedsLayout();  // the layout pass sets it up on the carousel's laid-out frame
}

void VLTInterstitialBottomSheetViewController::viewDidLayoutSubviews() {
    VLTInterstitialBaseViewController::viewDidLayoutSubviews();
    layOutPagingScrollView();
}

void VLTInterstitialBottomSheetViewController::layOutPagingScrollView() {
    const platform::Rect frame = collectionView->frame();
    // Skips passes on an unchanged frame; pagingLaidOutFor_ is empty before the first pass.
    if (!pagingScrollView_ || pagingLaidOutFor_ == frame) return;
    const bool first = !pagingLaidOutFor_;
    pagingLaidOutFor_ = frame;
    // A 375-wide carousel gives cards 327 wide and pages 339 wide.
    const VLTBottomSheetPaging paging{frame.size.width, frame.size.height, ads_.size()};
    pagingScrollView_->setFrame(frame);
    platform::Rect bounds = paging.pagingBounds();
    // A new carousel size keeps the page shown.
    if (!first) bounds.origin = platform::Point{static_cast<double>(pageControl->currentPage()) * paging.pageWidth(), 0};
    // On a later size change at page 2 with pages 339 wide, the origin x is 678.
    pagingScrollView_->setBounds(bounds);
    // One page per ad: five ads at 339 give a content width of 1695.
    pagingScrollView_->setContentSize(paging.pagingContentSize(pagingScrollView_->frame().size.height));
}

void VLTInterstitialBottomSheetViewController::scrollViewDidScroll(platform::ScrollView&) {
    if (!pagingScrollView_) return;
    auto offset = pagingScrollView_->contentOffset();
    // The carousel follows the paging view's offset exactly, so cards move page by page with the
    // hidden view.
    collectionView->setContentOffset(offset);
    pageControl->setCurrentPage(static_cast<int>(VLTBottomSheetPaging::currentPage(
        offset.x, pagingScrollView_->bounds().size.width, pageControl->currentPage(), ads_.size())));
}

// Only the dismissal pan gets an answer; it begins only when CloseByDrag arms the movement so far.
std::optional<bool> VLTInterstitialBottomSheetViewController::shouldBegin(platform::GestureRecognizer& recognizer) {
    if (&recognizer != dismissalPanGestureRecognizer_.get()) return std::nullopt;
    const auto movement = static_cast<platform::PanGestureRecognizer&>(recognizer).translationInView(nullptr);
    return platform::CloseByDrag::arms(movement, nullptr);
}

void VLTInterstitialBottomSheetViewController::handleDismissalPanGesture(platform::PanGestureRecognizer& recognizer) {
    auto root = view();
    const auto location = recognizer.locationInView(nullptr);
    if (recognizer.state() == platform::GestureState::Began) {
        // A pan begins once the touch moved: it went down one translation back.
        const auto moved = recognizer.translationInView(nullptr);
        initialTouchPoint_ = platform::Point{location.x - moved.x, location.y - moved.y};
    }
    // dy is measured from where the touch went down, so the panel follows the whole drag rather
    // than starting from where the pan was recognized.
    const double dy = location.y - initialTouchPoint_.y;
    switch (recognizer.state()) {
        case platform::GestureState::Began:
        case platform::GestureState::Changed:
            // Only downward drags move the root view; an upward drag leaves it in place.
            if (dy > 0) root->setFrame(platform::Rect{{0, dy}, root->frame().size});
            break;
        case platform::GestureState::Ended:
        case platform::GestureState::Cancelled:
            // A drag CloseByDrag accepts closes the screen; otherwise the view springs back to the
            // top over kSpringBackDuration.
            if (platform::CloseByDrag::closes(dy)) {
                dismiss();
            } else {
                // Weak, so the animation does not keep the view alive if the screen closes
                // meanwhile.
                std::weak_ptr<platform::View> weakRoot = root;
                platform::View::animate(kSpringBackDuration, [weakRoot] {
                    if (auto r = weakRoot.lock()) r->setFrame(platform::Rect{{0, 0}, r->frame().size});
                });
            }
            break;
        default:
            break;
    }
}

void VLTInterstitialBottomSheetViewController::dismiss() {
    // The transitioning delegate is cleared before closing, so the dismissal does not use the
    // custom transition the sheet was presented with.
    setTransitioningDelegate({});
    VLTInterstitialBaseViewController::dismiss();
}

int VLTInterstitialBottomSheetViewController::numberOfItems(platform::CollectionView&, int) {
    return static_cast<int>(ads_.size());
}

std::shared_ptr<platform::CollectionViewCell> VLTInterstitialBottomSheetViewController::cellForItem(
    platform::CollectionView& view, platform::IndexPath indexPath) {
    auto cell = view.dequeueReusableCell(VLTBottomSheetCellReuseIdentifier, indexPath);
    // No cell from the dequeue yields nullptr.
    if (!cell) return nullptr;
    // A reused cell already carries its holder under the tag; only a fresh cell builds one.
    auto holder = std::dynamic_pointer_cast<VLTDefaultAdViewHolder>(cell->viewWithTag(VLTBottomSheetCellAdViewTag));
    if (!holder) {
        holder = VLTAdViewHolder::create<VLTDefaultAdViewHolder>(cell->bounds());
        const auto& c = config();
        // The call-to-action colours and icon are copied once, when the holder is made; with no
        // config they stay null.
        holder->ctaViewBackgroundColor = c ? c->ctaViewBackgroundColor : nullptr;
        holder->ctaViewTextColor = c ? c->ctaViewTextColor : nullptr;
        holder->ctaViewIcon = c ? c->ctaViewIcon : nullptr;
        holder->setMediaViewCornerRadius(kCardCornerRadius);
        holder->setDetailViewPadding(kCardDetailPadding);
        holder->setTag(static_cast<int>(VLTBottomSheetCellAdViewTag));
        cell->addSubview(holder);
        // The cell takes its item's frame after this call; the holder follows it.
        holder->setTranslatesAutoresizingMaskIntoConstraints(false);
        LayoutConstraint::activate(edgesToContainer(holder, cell));
    }
    const auto item = static_cast<std::size_t>(indexPath.item());
    // An index past the ads renders nothing, leaving whatever the reused holder last showed.
    if (item < ads_.size()) holder->renderAd(ads_[item]);
    return cell;
}

std::optional<platform::Size> VLTInterstitialBottomSheetViewController::sizeForItem(platform::CollectionView& view,
                                                                                   platform::FlowLayout&,
                                                                                   platform::IndexPath) {
    auto frame = view.frame();
    // Cards take the carousel's full height and its width less both 24 insets.
    return VLTBottomSheetPaging{frame.size.width, frame.size.height, ads_.size()}.cellSize();
}

std::optional<platform::EdgeInsets> VLTInterstitialBottomSheetViewController::insetForSection(
    platform::CollectionView&, platform::FlowLayout&, int) {
    return platform::EdgeInsets{0, VLTBottomSheetPaging::kSideInset, 0, VLTBottomSheetPaging::kSideInset};
}

std::optional<double> VLTInterstitialBottomSheetViewController::minimumLineSpacing(platform::CollectionView&,
                                                                                  platform::FlowLayout&, int) {
    return VLTBottomSheetCellSpacing;
}

void VLTInterstitialBottomSheetViewController::buildLayout() {
    auto root = view();
    // Half-transparent black dims what lies behind the panel.
    root->setBackgroundColor(Color{0, 0, 0, 0.5});

    bottomSheet = std::make_shared<platform::View>();
    bottomSheet->setBackgroundColor(Color{1, 1, 1, 1});
    bottomSheet->layer()->cornerRadius = 16;
    container = std::make_shared<platform::View>();
    auto parts = makeHeaderAndButtons(CloseLook::Image);
    topIconImageView = parts.icon;
    topTitleLabel = parts.title;
    closeButton = parts.closeButton;
    inquiryButton = parts.inquiryButton;
    auto layout = std::make_shared<platform::FlowLayout>();
    layout->setScrollDirection(platform::FlowLayout::ScrollDirection::Horizontal);
    collectionView = std::make_shared<platform::CollectionView>(platform::Rect{}, layout);
    pageControl = std::make_shared<platform::PageControl>();

    bottomSheet->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(bottomSheet);
    container->setTranslatesAutoresizingMaskIntoConstraints(false);
    bottomSheet->addSubview(container);
    for (const std::shared_ptr<platform::View>& v : std::initializer_list<std::shared_ptr<platform::View>>{
             topIconImageView, topTitleLabel, closeButton, collectionView, pageControl, inquiryButton}) {
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
        container->addSubview(v);
    }
    // The sheet is as tall as its content and the bottom padding below it.
    bottomPadding = bottomSheet->bottomAnchor().constraintEqualTo(container->bottomAnchor(), 0);
    LayoutConstraint::activate(headerConstraints(parts, container));
    // The panel hangs from the root's bottom, and its height follows the chain 16 + 24 + 12 + 260
    // + 8 + 20 + 8 + 36 = 384 plus bottomPadding; the inquiry button keeps its 36 even while
    // hidden.
    LayoutConstraint::activate({
        bottomSheet->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        bottomSheet->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        bottomSheet->bottomAnchor().constraintEqualTo(root->bottomAnchor()),
        container->topAnchor().constraintEqualTo(bottomSheet->topAnchor()),
        container->leadingAnchor().constraintEqualTo(bottomSheet->leadingAnchor()),
        container->trailingAnchor().constraintEqualTo(bottomSheet->trailingAnchor()),
        container->bottomAnchor().constraintEqualTo(inquiryButton->bottomAnchor()),
        bottomPadding,

        closeButton->centerYAnchor().constraintEqualTo(topIconImageView->centerYAnchor()),
        container->trailingAnchor().constraintEqualTo(closeButton->trailingAnchor(), kHeaderInset),
        closeButton->widthAnchor().constraintEqualToConstant(kHeaderIconSize),
        closeButton->heightAnchor().constraintEqualToConstant(kHeaderIconSize),
        closeButton->leadingAnchor().constraintEqualTo(topTitleLabel->trailingAnchor(), kGap),

        collectionView->topAnchor().constraintEqualTo(topIconImageView->bottomAnchor(), kSheetHeaderGap),
        collectionView->leadingAnchor().constraintEqualTo(container->leadingAnchor()),
        collectionView->trailingAnchor().constraintEqualTo(container->trailingAnchor()),
        collectionView->heightAnchor().constraintEqualToConstant(kCarouselHeight),
        pageControl->topAnchor().constraintEqualTo(collectionView->bottomAnchor(), kGap),
        pageControl->centerXAnchor().constraintEqualTo(container->centerXAnchor()),
        pageControl->heightAnchor().constraintEqualToConstant(kPageControlHeight),
        inquiryButton->topAnchor().constraintEqualTo(pageControl->bottomAnchor(), kGap),
        inquiryButton->leadingAnchor().constraintEqualTo(container->leadingAnchor(), kHeaderInset),
        inquiryButton->heightAnchor().constraintEqualToConstant(kSheetButtonHeight),
    });
}

}  // namespace velotra
