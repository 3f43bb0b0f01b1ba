#pragma once

#include <velotra/core/BridgePoint/VLTBridgePointConfig.h>
#include <velotra/core/BridgePoint/VLTBridgePointPanelFit.h>
#include <velotra/core/BridgePoint/VLTBridgePointViewModel.h>
#include <velotra/platform/Foundation/Disposable.h>
#include <velotra/platform/UI/GestureRecognizer.h>
#include <velotra/platform/UI/ViewController.h>

#include <memory>

namespace velotra {

namespace platform {
class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
class LayoutConstraint;
class ScrollView;
class View;
}  // namespace platform

class VLTRewardCollectionView;

/// The points dialog: over a dimmed backdrop, a white panel with a picture, a
/// title, a grid of gift icons (as many lit as points collected towards the
/// minimum redeem amount, the coin last), a text with the points still needed
/// and a close button. A tap on the dimmed area or the button closes it; a
/// tap on the panel does not. The panel fits any window: the picture is
/// scaled down to the panel's width, texts stay inside the panel, and in a
/// short window the body above the close button scrolls, so the button stays
/// inside the window (VLTBridgePointPanelFit). Main thread only.
class VLTBridgePointViewController : public platform::ViewController,
                                                    public platform::GestureRecognizerDelegate {
public:
    /// `presentOnViewController:config:`: a view model on `pointUseCase` (the
    /// kit's, handed by the facade) and `config` (may be null), presented over
    /// full screen with a cross-dissolve, animated. Answers the dialog (null
    /// without a presenter).
    static std::shared_ptr<VLTBridgePointViewController> presentOnViewController(
        const std::shared_ptr<platform::ViewController>& presenter, const std::shared_ptr<VLTBridgePointConfig>& config,
        std::shared_ptr<MivoPointUseCase> pointUseCase);

    VLTBridgePointViewController();

    /// Set before the view loads.
    const std::shared_ptr<VLTBridgePointViewModel>& viewModel() const { return viewModel_; }
    void setViewModel(std::shared_ptr<VLTBridgePointViewModel> viewModel) { viewModel_ = std::move(viewModel); }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void viewDidLayoutSubviews() override;
    void viewDidDisappear(bool animated) override;

    /// The close button's action and the backdrop tap: dismisses, animated.
    void closeButtonDidClicked();

    /// Accepts a touch only on the root view itself (not the panel or its contents).
    std::optional<bool> shouldReceiveTouch(platform::GestureRecognizer& recognizer, platform::Point location) override;

    const std::shared_ptr<platform::View>& dialogView() const { return dialogView_; }
    /// The panel's part above the close button; scrolls when the window is short.
    const std::shared_ptr<platform::ScrollView>& bodyScrollView() const { return bodyScrollView_; }
    const std::shared_ptr<platform::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<platform::Label>& descriptionLabel() const { return descriptionLabel_; }
    const std::shared_ptr<platform::Button>& closeButton() const { return closeButton_; }
    const std::shared_ptr<platform::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }
    const std::shared_ptr<VLTRewardCollectionView>& rewardCollectionView() const { return rewardCollectionView_; }
    /// Whether the screen still draws the view model's states.
    bool isSubscribed() const { return !subscription_.isDisposed(); }

private:
    void setupView();
    void render(const VLTBridgePointViewState& state);

    std::shared_ptr<VLTBridgePointViewModel> viewModel_;
    std::shared_ptr<platform::View> dialogView_;
    std::shared_ptr<platform::ScrollView> bodyScrollView_;
    std::shared_ptr<platform::View> bodyContentView_;
    std::shared_ptr<platform::ImageView> imageView_;
    std::shared_ptr<platform::Label> titleLabel_;
    std::shared_ptr<platform::Label> descriptionLabel_;
    std::shared_ptr<platform::Button> closeButton_;
    std::shared_ptr<platform::ActivityIndicatorView> activityIndicator_;
    std::shared_ptr<VLTRewardCollectionView> rewardCollectionView_;
    std::shared_ptr<platform::TapGestureRecognizer> backgroundTap_;
    std::shared_ptr<platform::LayoutConstraint> imageWidth_;
    std::shared_ptr<platform::LayoutConstraint> imageHeight_;
    std::shared_ptr<platform::LayoutConstraint> bodyHeight_;
    platform::Disposable subscription_;
};

}  // namespace velotra
