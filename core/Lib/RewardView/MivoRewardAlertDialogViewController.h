#pragma once

#include <velotra/platform/UI/ViewController.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velotra {

namespace platform {
class Button;
class Label;
}  // namespace platform

class MivoCardView;
class MivoRewardProgressView;

/// What the reward dialog shows. Progress and duration are in milliseconds.
struct MivoRewardAlertDialogViewModel {
    std::string title;
    std::string body;
    std::optional<std::string> negativeButtonText;  ///< absent: the left button is hidden
    std::optional<std::string> positiveButtonText;  ///< absent: the right button is hidden
    std::int64_t reward = 0;
    double progress = 0;
    double duration = 0;

    static MivoRewardAlertDialogViewModel viewModelWithTitle(std::string title, std::string description,
                                                             std::optional<std::string> negativeButtonText,
                                                             std::optional<std::string> positiveButtonText,
                                                             std::int64_t reward, double progress, double duration);
};

/// The modal reward card over a dimmed backdrop: title, description, the
/// reward badge and up to two buttons whose taps go to targets its presenter
/// chose. It never dismisses itself. Main thread only.
class MivoRewardAlertDialogViewController : public platform::ViewController {
public:
    using Action = std::function<void()>;

    MivoRewardAlertDialogViewController();

    /// Fills the controls; may be called before the view loads.
    void setViewModel(const MivoRewardAlertDialogViewModel& viewModel);
    const std::optional<MivoRewardAlertDialogViewModel>& viewModel() const { return viewModel_; }

    /// A tap runs the action while its target is set (held strongly).
    void setPositiveButtonTarget(std::shared_ptr<void> target, Action action);
    void setNegativeButtonTarget(std::shared_ptr<void> target, Action action);
    void onPositiveButtonClicked();
    void onNegativeButtonClicked();

    const std::shared_ptr<MivoCardView>& dialogPanel() const { return dialogPanel_; }
    const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<platform::Label>& descriptionLabel() const { return descriptionLabel_; }
    const std::shared_ptr<MivoRewardProgressView>& rewardProgressView() const { return rewardProgressView_; }
    const std::shared_ptr<platform::Button>& negativeButton() const { return negativeButton_; }
    const std::shared_ptr<platform::Button>& positiveButton() const { return positiveButton_; }

    void viewDidLoad() override;

private:
    std::shared_ptr<MivoCardView> dialogPanel_;
    std::shared_ptr<platform::Label> titleLabel_;
    std::shared_ptr<platform::Label> descriptionLabel_;
    std::shared_ptr<MivoRewardProgressView> rewardProgressView_;
    std::shared_ptr<platform::Button> negativeButton_;
    std::shared_ptr<platform::Button> positiveButton_;
    std::shared_ptr<void> negativeButtonTarget_;
    Action negativeButtonAction_;
    std::shared_ptr<void> positiveButtonTarget_;
    Action positiveButtonAction_;
    std::optional<MivoRewardAlertDialogViewModel> viewModel_;
};

}  // namespace velotra
