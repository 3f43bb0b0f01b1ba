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
#include <velotra/platform/UI/LayoutConstraint.h>
#include <velotra/platform/UI/View.h>
#include <velotra/platform/UI/Window.h>

#include <exception>

namespace velotra {

using platform::Color;
using platform::LayoutConstraint;

namespace {
constexpr double kPanelSideMargin = 20;
constexpr double kImageTop = 24;
constexpr double kTitleGap = 12;
constexpr double kBandGap = 16;
constexpr double kBandHeight = 72;
constexpr double kInnerMargin = 20;
constexpr double kButtonHeight = 48;
const Color kBlue{0.071, 0.565, 1.0, 1.0};

}  // namespace

std::shared_ptr<VLTBridgePointViewController> VLTBridgePointViewController::presentOnViewController(
    const std::shared_ptr<platform::ViewController>& presenter, const std::shared_ptr<VLTBridgePointConfig>& config,
    std::shared_ptr<MivoPointUseCase> pointUseCase) {
    if (!presenter) return nullptr;
    auto viewModel = std::make_shared<VLTBridgePointViewModel>(config, std::move(pointUseCase));
    auto dialog = std::make_shared<VLTBridgePointViewController>();
    dialog->setModalPresentationStyle(platform::ModalPresentationStyle::OverFullScreen);
    dialog->setModalTransitionStyle(platform::ModalTransitionStyle::CrossDissolve);
    dialog->setViewModel(std::move(viewModel));
    presenter->present(dialog, true);
    return dialog;
}

VLTBridgePointViewController::VLTBridgePointViewController() = default;

void VLTBridgePointViewController::viewDidLoad() {
    setupView();
    if (!viewModel_) viewModel_ = std::make_shared<VLTBridgePointViewModel>();
    // Subscribe first, so the loading state that load() publishes is drawn.
    std::weak_ptr<VLTBridgePointViewController> weak =
        std::static_pointer_cast<VLTBridgePointViewController>(shared_from_this());
    subscription_ = viewModel_->state().subscribe([weak](const VLTBridgePointViewState& state) {
        if (auto self = weak.lock()) self->render(state);
    });
    render(viewModel_->currentState());
    viewModel_->load();
}

void VLTBridgePointViewController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    subscription_.dispose();
}

void VLTBridgePointViewController::setupView() {
    auto root = view();
    root->setBackgroundColor(Color{0, 0, 0, 0.33});

    std::weak_ptr<VLTBridgePointViewController> weak =
        std::static_pointer_cast<VLTBridgePointViewController>(shared_from_this());
    backgroundTap_ = std::make_shared<platform::TapGestureRecognizer>([weak](platform::GestureRecognizer&) {
        if (auto self = weak.lock()) self->closeButtonDidClicked();
    });
    backgroundTap_->setDelegate(std::static_pointer_cast<platform::GestureRecognizerDelegate>(
        std::static_pointer_cast<VLTBridgePointViewController>(shared_from_this())));
    root->addGestureRecognizer(backgroundTap_);

    dialogView_ = std::make_shared<platform::View>();
    dialogView_->setBackgroundColor(Color{1, 1, 1, 1});
    dialogView_->setClipsToBounds(false);
    auto& layer = *dialogView_->layer();
    layer.cornerRadius = 16;
    layer.shadowRadius = 16;
    layer.shadowColor = Color{0, 0, 0, 1};
    layer.shadowOpacity = 0.5;

    imageView_ = std::make_shared<platform::ImageView>();

    titleLabel_ = std::make_shared<platform::Label>();
    titleLabel_->setFont(platform::Font::boldSystem(20));
    titleLabel_->setTextAlignment(platform::TextAlignment::Center);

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
    closeButton_->addAction("closeButtonDidClicked:", [weak](platform::Control&) {
        if (auto self = weak.lock()) self->closeButtonDidClicked();
    }, platform::ControlEvent::TouchUpInside);

    root->addSubview(dialogView_);
    for (const auto& v : std::initializer_list<std::shared_ptr<platform::View>>{
             imageView_, titleLabel_, activityIndicator_, rewardCollectionView_, descriptionLabel_, closeButton_}) {
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
        dialogView_->addSubview(v);
    }
    dialogView_->setTranslatesAutoresizingMaskIntoConstraints(false);

    const auto& p = dialogView_;
    LayoutConstraint::activate({
        p->leadingAnchor().constraintEqualTo(root->leadingAnchor(), kPanelSideMargin),
        p->trailingAnchor().constraintEqualTo(root->trailingAnchor(), -kPanelSideMargin),
        p->centerYAnchor().constraintEqualTo(root->centerYAnchor()),
        p->bottomAnchor().constraintEqualTo(closeButton_->bottomAnchor(), kBandGap),
        imageView_->topAnchor().constraintEqualTo(p->topAnchor(), kImageTop),
        imageView_->centerXAnchor().constraintEqualTo(p->centerXAnchor()),
        titleLabel_->topAnchor().constraintEqualTo(imageView_->bottomAnchor(), kTitleGap),
        titleLabel_->centerXAnchor().constraintEqualTo(p->centerXAnchor()),
        activityIndicator_->heightAnchor().constraintEqualToConstant(kBandHeight),
        activityIndicator_->topAnchor().constraintEqualTo(titleLabel_->bottomAnchor(), kBandGap),
        activityIndicator_->centerXAnchor().constraintEqualTo(p->centerXAnchor()),
        rewardCollectionView_->widthAnchor().constraintEqualTo(imageView_->widthAnchor()),
        rewardCollectionView_->centerXAnchor().constraintEqualTo(p->centerXAnchor()),
        rewardCollectionView_->topAnchor().constraintEqualTo(activityIndicator_->topAnchor()),
        rewardCollectionView_->centerYAnchor().constraintEqualTo(activityIndicator_->centerYAnchor()),
        rewardCollectionView_->bottomAnchor().constraintEqualTo(activityIndicator_->bottomAnchor()),
        descriptionLabel_->topAnchor().constraintEqualTo(activityIndicator_->bottomAnchor(), kBandGap),
        descriptionLabel_->leadingAnchor().constraintEqualTo(p->leadingAnchor(), kInnerMargin),
        descriptionLabel_->trailingAnchor().constraintEqualTo(p->trailingAnchor(), -kInnerMargin),
        closeButton_->heightAnchor().constraintEqualToConstant(kButtonHeight),
        closeButton_->topAnchor().constraintEqualTo(descriptionLabel_->bottomAnchor(), kBandGap),
        closeButton_->leadingAnchor().constraintEqualTo(p->leadingAnchor(), kInnerMargin),
        closeButton_->trailingAnchor().constraintEqualTo(p->trailingAnchor(), -kInnerMargin),
    });
}

void VLTBridgePointViewController::render(const VLTBridgePointViewState& state) {
    if (state.isLoaded)
        activityIndicator_->stopAnimating();
    else
        activityIndicator_->startAnimating();
    rewardCollectionView_->setRewardIcons(state.rewardIcons);
    titleLabel_->setText(state.titleText);
    descriptionLabel_->setText(state.descriptionText);
    imageView_->setImage(state.contentImage);
    view()->setNeedsLayout();
}

void VLTBridgePointViewController::closeButtonDidClicked() { dismiss(true); }

std::optional<bool> VLTBridgePointViewController::shouldReceiveTouch(platform::GestureRecognizer&,
                                                                       platform::Point location) {
    auto root = view();
    auto window = root->window();
    platform::Point local = window ? root->convertPointFrom(location, window.get()) : location;
    return root->hitTest(local) == root;
}

}  // namespace velotra
