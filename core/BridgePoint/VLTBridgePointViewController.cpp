/*
 * Builds and runs the points dialog. presentOnViewController wires a view model into an
 * over-full-screen controller. viewDidLoad creates the views and their constraints, subscribes to
 * the view model's states and starts loading, and render copies each state into the views. Every
 * layout pass resets the picture and body sizes from VLTBridgePointPanelFit, and the fixed gaps
 * come from that struct's constants. The dialog closes through the button or a tap on the
 * backdrop, and viewDidDisappear ends the subscription.
 */
#include <velotra/core/BridgePoint/VLTBridgePointViewController.h>

#include <velotra/core/BridgePoint/VLTRewardCollectionView.h>
#include <velotra/core/Lib/Point/MivoPointUseCase.h>
#include <velotra/core/Lib/Resource/MivoResource.h>
#include <velotra/core/Lib/Resource/MivoResourceExtensions.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/platform/UI/ActivityIndicatorView.h>
#include <velotra/platform/UI/Button.h>
#include <velotra/platform/UI/Control.h>
#include <velotra/platform/UI/ImageView.h>
#include <velotra/platform/UI/Label.h>
#include <velotra/platform/UI/ScrollView.h>
#include <velotra/platform/UI/LayoutConstraint.h>
#include <velotra/platform/UI/View.h>
#include <velotra/platform/UI/Window.h>

#include <exception>
#include <limits>

namespace velotra {

using platform::Color;
using platform::LayoutConstraint;

namespace {
using Fit = VLTBridgePointPanelFit;
// RGBA in the 0–1 range, used only for the close button's title.
const Color kBlue{0.071, 0.565, 1.0, 1.0};

}  // namespace

std::shared_ptr<VLTBridgePointViewController> VLTBridgePointViewController::presentOnViewController(
    const std::shared_ptr<platform::ViewController>& presenter, const std::shared_ptr<VLTBridgePointConfig>& config,
    std::shared_ptr<MivoPointUseCase> pointUseCase) {
    // Without a presenter nothing is built and the caller gets null.
    if (!presenter) return nullptr;
    auto viewModel = std::make_shared<VLTBridgePointViewModel>(config, std::move(pointUseCase));
    auto dialog = std::make_shared<VLTBridgePointViewController>();
    dialog->setModalPresentationStyle(platform::ModalPresentationStyle::OverFullScreen);
    dialog->setModalTransitionStyle(platform::ModalTransitionStyle::CrossDissolve);
    // The view model is set before presenting so viewDidLoad finds it instead of making a default
    // one.
    dialog->setViewModel(std::move(viewModel));
    presenter->present(dialog, true);
    return dialog;
}

VLTBridgePointViewController::VLTBridgePointViewController() = default;

void VLTBridgePointViewController::viewDidLoad() {
    setupView();
    // A controller presented without setViewModel gets a default view model, so render and load
    // always have one to work with.
    if (!viewModel_) viewModel_ = std::make_shared<VLTBridgePointViewModel>();
    // Subscribe first, so the loading state that load() publishes is drawn.
    std::weak_ptr<VLTBridgePointViewController> weak =
        std::static_pointer_cast<VLTBridgePointViewController>(shared_from_this());
    // The closure holds only a weak pointer, so the subscription does not keep the controller
    // alive; once the controller is gone, states are dropped.
    subscription_ = viewModel_->state().subscribe([weak](const VLTBridgePointViewState& state) {
        if (auto self = weak.lock()) self->render(state);
    });
    // Draws the state already held at once instead of waiting for the next published one.
    render(viewModel_->currentState());
    viewModel_->load();
}

void VLTBridgePointViewController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    // After this, states that arrive later, such as a points reply after closing, leave the views
    // as they were.
    subscription_.dispose();
}

void VLTBridgePointViewController::setupView() {
    auto root = view();
    // Black at 0.33 alpha dims whatever lies under the dialog.
    root->setBackgroundColor(Color{0, 0, 0, 0.33});

    std::weak_ptr<VLTBridgePointViewController> weak =
        std::static_pointer_cast<VLTBridgePointViewController>(shared_from_this());
    // The backdrop tap closes the dialog. This controller, as the tap's delegate, limits it
    // through shouldReceiveTouch to touches on the root view itself.
    backgroundTap_ = std::make_shared<platform::TapGestureRecognizer>([weak](platform::GestureRecognizer&) {
        if (auto self = weak.lock()) self->closeButtonDidClicked();
    });
    backgroundTap_->setDelegate(std::static_pointer_cast<platform::GestureRecognizerDelegate>(
        std::static_pointer_cast<VLTBridgePointViewController>(shared_from_this())));
    root->addGestureRecognizer(backgroundTap_);

    dialogView_ = std::make_shared<platform::View>();
    dialogView_->setBackgroundColor(Color{1, 1, 1, 1});
    // Clipping would cut off the shadow, which is drawn outside the panel's bounds.
    dialogView_->setClipsToBounds(false);
    auto& layer = *dialogView_->layer();
    layer.cornerRadius = 16;
    layer.shadowRadius = 16;
    layer.shadowColor = Color{0, 0, 0, 1};
    layer.shadowOpacity = 0.5;

    bodyScrollView_ = std::make_shared<platform::ScrollView>();
    bodyContentView_ = std::make_shared<platform::View>();

    imageView_ = std::make_shared<platform::ImageView>();
    imageView_->setContentMode(platform::View::ContentMode::ScaleAspectFit);

    titleLabel_ = std::make_shared<platform::Label>();
    titleLabel_->setFont(platform::Font::boldSystem(20));
    titleLabel_->setTextAlignment(platform::TextAlignment::Center);
    titleLabel_->setNumberOfLines(2);

    activityIndicator_ = std::make_shared<platform::ActivityIndicatorView>();
    activityIndicator_->setColor(Color{0, 1, 0, 1});

    rewardCollectionView_ = VLTRewardCollectionView::create();

    descriptionLabel_ = std::make_shared<platform::Label>();
    descriptionLabel_->setNumberOfLines(2);
    descriptionLabel_->setTextAlignment(platform::TextAlignment::Center);

    closeButton_ = std::make_shared<platform::Button>();
    closeButton_->setBackgroundImage(imageWithColor(Color{1, 1, 1, 1}), platform::ControlState::Normal);
    closeButton_->setBackgroundImage(imageWithColor(Color{0, 0, 0, 0.5}), platform::ControlState::Highlighted);
    closeButton_->setTitle(MivoResource::localizedString("mv_bridge_point_dialog_close"), platform::ControlState::Normal);
    closeButton_->setTitleColor(kBlue, platform::ControlState::Normal);
    closeButton_->titleLabel()->setFont(platform::Font::system(14));
    // The button action and the backdrop tap capture the same weak pointer, so neither keeps the
    // controller alive.
    closeButton_->addAction("closeButtonDidClicked:", [weak](platform::Control&) {
        if (auto self = weak.lock()) self->closeButtonDidClicked();
    }, platform::ControlEvent::TouchUpInside);

    // The panel holds its scrolling body and, below it, the close button;
    // the body's content holds the picture, title, band and description.
    root->addSubview(dialogView_);
    dialogView_->addSubview(bodyScrollView_);
    dialogView_->addSubview(closeButton_);
    bodyScrollView_->addSubview(bodyContentView_);
    for (const auto& v : std::initializer_list<std::shared_ptr<platform::View>>{
             imageView_, titleLabel_, activityIndicator_, rewardCollectionView_, descriptionLabel_})
        bodyContentView_->addSubview(v);
    // Every view is placed only by the constraints below, so autoresizing masks must not add
    // constraints of their own.
    for (const auto& v : std::initializer_list<std::shared_ptr<platform::View>>{
             dialogView_, bodyScrollView_, bodyContentView_, imageView_, titleLabel_, activityIndicator_,
             rewardCollectionView_, descriptionLabel_, closeButton_})
        v->setTranslatesAutoresizingMaskIntoConstraints(false);

    // Set from the window at each layout pass (VLTBridgePointPanelFit).
    imageWidth_ = imageView_->widthAnchor().constraintEqualToConstant(0);
    imageHeight_ = imageView_->heightAnchor().constraintEqualToConstant(0);
    // This is the scroll view's frame height. The content view can be taller, and that difference
    // is what makes the body scroll.
    bodyHeight_ = bodyScrollView_->heightAnchor().constraintEqualToConstant(0);

    const auto& p = dialogView_;
    const auto& body = bodyContentView_;
    // The panel has no height constraint: its height follows from the chain of its top, the scroll
    // view (bodyHeight_), 16, the 48-high button and 16, and it is centred on the root's Y. The
    // content view's width equals the scroll view's, so only vertical scrolling can arise, and the
    // content ends at the description's bottom.
    LayoutConstraint::activate({
        p->leadingAnchor().constraintEqualTo(root->leadingAnchor(), Fit::kWindowMargin),
        p->trailingAnchor().constraintEqualTo(root->trailingAnchor(), -Fit::kWindowMargin),
        p->centerYAnchor().constraintEqualTo(root->centerYAnchor()),
        p->bottomAnchor().constraintEqualTo(closeButton_->bottomAnchor(), Fit::kBandGap),
        bodyScrollView_->topAnchor().constraintEqualTo(p->topAnchor()),
        bodyScrollView_->leadingAnchor().constraintEqualTo(p->leadingAnchor()),
        bodyScrollView_->trailingAnchor().constraintEqualTo(p->trailingAnchor()),
        bodyHeight_,
        body->topAnchor().constraintEqualTo(bodyScrollView_->topAnchor()),
        body->leadingAnchor().constraintEqualTo(bodyScrollView_->leadingAnchor()),
        body->widthAnchor().constraintEqualTo(bodyScrollView_->widthAnchor()),
        body->bottomAnchor().constraintEqualTo(descriptionLabel_->bottomAnchor()),
        imageView_->topAnchor().constraintEqualTo(body->topAnchor(), Fit::kImageTop),
        imageView_->centerXAnchor().constraintEqualTo(body->centerXAnchor()),
        imageWidth_,
        imageHeight_,
        titleLabel_->topAnchor().constraintEqualTo(imageView_->bottomAnchor(), Fit::kTitleGap),
        titleLabel_->leadingAnchor().constraintEqualTo(body->leadingAnchor(), Fit::kInnerMargin),
        titleLabel_->trailingAnchor().constraintEqualTo(body->trailingAnchor(), -Fit::kInnerMargin),
        activityIndicator_->heightAnchor().constraintEqualToConstant(Fit::kBandHeight),
        activityIndicator_->topAnchor().constraintEqualTo(titleLabel_->bottomAnchor(), Fit::kBandGap),
        activityIndicator_->centerXAnchor().constraintEqualTo(body->centerXAnchor()),
        rewardCollectionView_->leadingAnchor().constraintEqualTo(body->leadingAnchor(), Fit::kInnerMargin),
        rewardCollectionView_->trailingAnchor().constraintEqualTo(body->trailingAnchor(), -Fit::kInnerMargin),
        rewardCollectionView_->topAnchor().constraintEqualTo(activityIndicator_->topAnchor()),
        rewardCollectionView_->bottomAnchor().constraintEqualTo(activityIndicator_->bottomAnchor()),
        descriptionLabel_->topAnchor().constraintEqualTo(activityIndicator_->bottomAnchor(), Fit::kBandGap),
        descriptionLabel_->leadingAnchor().constraintEqualTo(body->leadingAnchor(), Fit::kInnerMargin),
        descriptionLabel_->trailingAnchor().constraintEqualTo(body->trailingAnchor(), -Fit::kInnerMargin),
        closeButton_->heightAnchor().constraintEqualToConstant(Fit::kButtonHeight),
        closeButton_->topAnchor().constraintEqualTo(bodyScrollView_->bottomAnchor(), Fit::kBandGap),
        closeButton_->leadingAnchor().constraintEqualTo(p->leadingAnchor(), Fit::kInnerMargin),
        closeButton_->trailingAnchor().constraintEqualTo(p->trailingAnchor(), -Fit::kInnerMargin),
    });
}

void VLTBridgePointViewController::viewWillLayoutSubviews() {
    ViewController::viewWillLayoutSubviews();
    // The fit is a computation on the window's size and the texts' heights
    // at the inner width; the constraints place everything from it.
    const platform::Size window = view()->bounds().size;
    // The labels are measured at the inner width with unbounded height. That width is also what
    // their constraints give them: the window less 20 on each side for the panel and 20 more
    // inside it.
    const double width = Fit::innerWidth(window.width);
    const platform::Size unbounded{width, std::numeric_limits<double>::infinity()};
    auto image = imageView_->image();
    // Without an image a zero size is passed, which the fit turns into a 0×0 picture.
    const auto fit = Fit::forWindow(window, image ? image->size : platform::Size{},
                                    titleLabel_->sizeThatFits(unbounded).height,
                                    descriptionLabel_->sizeThatFits(unbounded).height);
    // The constants are set before the pass lays out subviews, so the new sizes apply in this same
    // pass.
    imageWidth_->setConstant(fit.picture.width);
    imageHeight_->setConstant(fit.picture.height);
    bodyHeight_->setConstant(fit.bodyHeight);
}

void VLTBridgePointViewController::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
    // The content size is taken from the content view after layout. When that is taller than
    // bodyHeight the body scrolls, for example 324 of content in a 200-high body.
    bodyScrollView_->setContentSize(bodyContentView_->bounds().size);
}

void VLTBridgePointViewController::render(const VLTBridgePointViewState& state) {
    // The spinner turns until a state with isLoaded arrives, then stops.
    if (state.isLoaded)
        activityIndicator_->stopAnimating();
    else
        activityIndicator_->startAnimating();
    rewardCollectionView_->setRewardIcons(state.rewardIcons);
    titleLabel_->setText(state.titleText);
    descriptionLabel_->setText(state.descriptionText);
    imageView_->setImage(state.contentImage);
    // New texts or a new picture change the measured heights, so the next layout pass recomputes
    // the fit.
    view()->setNeedsLayout();
}

void VLTBridgePointViewController::closeButtonDidClicked() { dismiss(true); }

std::optional<bool> VLTBridgePointViewController::shouldReceiveTouch(platform::GestureRecognizer&,
                                                                       platform::Point location) {
    auto root = view();
    auto window = root->window();
    // The location is converted from the window's coordinates to the root's; without a window it
    // is used as it is.
    platform::Point local = window ? root->convertPointFrom(location, window.get()) : location;
    // hitTest returns the deepest view under the point, so the root comes back only for points
    // that miss the panel and everything in it.
    return root->hitTest(local) == root;
}

}  // namespace velotra
