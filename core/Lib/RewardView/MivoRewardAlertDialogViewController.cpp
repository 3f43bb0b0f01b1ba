/*
 * Builds the modal reward dialog: a 312×200 white card centred on a dimmed root view. The card
 * holds the title, the reward badge, a wrapped description beside the badge and two buttons at the
 * lower right. The constructor creates every control, so setViewModel can fill them before or
 * after viewDidLoad; viewDidLoad creates the card and then styles, wires and constrains the
 * controls. A tap reaches onPositiveButtonClicked or onNegativeButtonClicked through a weak
 * reference to the controller. Those run the action stored by the matching setter only while its
 * target is non-null.
 */
#include <velotra/core/Lib/RewardView/MivoRewardAlertDialogViewController.h>

#include <velotra/core/Lib/Resource/MivoColor.h>
#include <velotra/core/Lib/RewardView/MivoRewardViews.h>
#include <velotra/platform/UI/Button.h>
#include <velotra/platform/UI/Control.h>
#include <velotra/platform/UI/Label.h>
#include <velotra/platform/UI/LayoutConstraint.h>
#include <velotra/platform/UI/View.h>

namespace velotra {

using platform::Color;
using platform::LayoutConstraint;

namespace {
constexpr double kPanelWidth = 312;
constexpr double kPanelHeight = 200;

// Does nothing when the target is null or the action is empty. Both are copied first because the
// action may call a setButtonTarget method, which would otherwise destroy the running function
// object or release the target mid-call.
void runIfTargeted(const std::shared_ptr<void>& target, const std::function<void()>& action) {
    if (!target || !action) return;
    auto keep = target;  // the action may replace the target
    auto run = action;
    run();
}
}  // namespace

// The description argument fills the body field; progress and duration pass through unchanged.
MivoRewardAlertDialogViewModel MivoRewardAlertDialogViewModel::viewModelWithTitle(
    std::string title, std::string description, std::optional<std::string> negativeButtonText,
    std::optional<std::string> positiveButtonText, std::int64_t reward, double progress, double duration) {
    return MivoRewardAlertDialogViewModel{std::move(title),  std::move(description), std::move(negativeButtonText),
                                          std::move(positiveButtonText), reward, progress, duration};
}

// Every control exists from construction, so setViewModel works before viewDidLoad; only the panel
// waits for viewDidLoad.
MivoRewardAlertDialogViewController::MivoRewardAlertDialogViewController() {
    titleLabel_ = std::make_shared<platform::Label>();
    descriptionLabel_ = std::make_shared<platform::Label>();
    negativeButton_ = std::make_shared<platform::Button>();
    positiveButton_ = std::make_shared<platform::Button>();
    rewardProgressView_ = MivoRewardProgressView::create();
}

void MivoRewardAlertDialogViewController::setViewModel(const MivoRewardAlertDialogViewModel& viewModel) {
    viewModel_ = viewModel;
    titleLabel_->setText(viewModel.title);
    descriptionLabel_->setText(viewModel.body);
    rewardProgressView_->setReward(viewModel.reward);
    rewardProgressView_->setProgress(viewModel.progress, viewModel.duration);
    // A present text sets the title and shows the button. An absent one only hides it, so an
    // earlier title stays, and the hidden button keeps its place in the layout.
    auto fill = [](platform::Button& button, const std::optional<std::string>& text) {
        if (text) button.setTitle(*text, platform::ControlState::Normal);
        button.setHidden(!text.has_value());
    };
    fill(*negativeButton_, viewModel.negativeButtonText);
    fill(*positiveButton_, viewModel.positiveButtonText);
}

// Holds the target strongly and replaces any earlier pair; a null target turns the button's action
// off.
void MivoRewardAlertDialogViewController::setPositiveButtonTarget(std::shared_ptr<void> target, Action action) {
    positiveButtonTarget_ = std::move(target);
    positiveButtonAction_ = std::move(action);
}

void MivoRewardAlertDialogViewController::setNegativeButtonTarget(std::shared_ptr<void> target, Action action) {
    negativeButtonTarget_ = std::move(target);
    negativeButtonAction_ = std::move(action);
}

void MivoRewardAlertDialogViewController::onPositiveButtonClicked() {
    runIfTargeted(positiveButtonTarget_, positiveButtonAction_);
}

void MivoRewardAlertDialogViewController::onNegativeButtonClicked() {
    runIfTargeted(negativeButtonTarget_, negativeButtonAction_);
}

void MivoRewardAlertDialogViewController::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(MivoColor::trn_black055());

    // Created only here, so dialogPanel() is null until the view loads.
    dialogPanel_ = std::make_shared<MivoCardView>();
    dialogPanel_->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Left unclipped so the card's shadow can fall outside its bounds.
    dialogPanel_->setClipsToBounds(false);
    dialogPanel_->setCornerRadius(8);
    dialogPanel_->setBackgroundColor(Color{1, 1, 1, 1});
    root->addSubview(dialogPanel_);

    titleLabel_->setFont(platform::Font::system(18));
    descriptionLabel_->setTextColor(Color{0.4, 0.4, 0.4, 1});
    descriptionLabel_->setFont(platform::Font::system(12));
    descriptionLabel_->setNumberOfLines(0);
    descriptionLabel_->setLineBreakMode(platform::LineBreakMode::WordWrap);

    // shared_from_this needs the controller to be owned by a shared_ptr. The buttons keep only
    // weak references, so their stored actions never keep the controller alive, and a tap after it
    // is gone does nothing.
    std::weak_ptr<MivoRewardAlertDialogViewController> weak =
        std::static_pointer_cast<MivoRewardAlertDialogViewController>(shared_from_this());
    negativeButton_->addAction("onNegativeButtonClicked:", [weak](platform::Control&) {
        if (auto self = weak.lock()) self->onNegativeButtonClicked();
    }, platform::ControlEvent::TouchUpInside);
    positiveButton_->addAction("onPositiveButtonClicked:", [weak](platform::Control&) {
        if (auto self = weak.lock()) self->onPositiveButtonClicked();
    }, platform::ControlEvent::TouchUpInside);
    for (const auto& button : {negativeButton_, positiveButton_}) {
        button->setTitleColor(Color{0, 0, 0, 1}, platform::ControlState::Normal);
        button->titleLabel()->setFont(platform::Font::boldSystem(14));
    }
    // Autoresizing is turned off so only the constraints below place these views.
    for (const auto& v : std::initializer_list<std::shared_ptr<platform::View>>{
             titleLabel_, descriptionLabel_, rewardProgressView_, negativeButton_, positiveButton_}) {
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
        dialogPanel_->addSubview(v);
    }

    // The title is bounded by the panel and truncates; each button is as wide
    // as its title, and no narrower than its place in the design.
    const auto& p = dialogPanel_;
    // Worked layout in the 312×200 panel: the title runs from x 24 to 288 at y 24–48, and the
    // badge is 64×64 at x 16, y 72–136. The description spans x 104–288 between the badge's top
    // and bottom. At their minimum widths the positive button spans x 230–294 and the negative one
    // x 116–216, both at y 146–182.
    LayoutConstraint::activate({
        p->widthAnchor().constraintEqualToConstant(kPanelWidth),
        p->heightAnchor().constraintEqualToConstant(kPanelHeight),
        p->centerXAnchor().constraintEqualTo(root->centerXAnchor()),
        p->centerYAnchor().constraintEqualTo(root->centerYAnchor()),
        titleLabel_->heightAnchor().constraintEqualToConstant(24),
        titleLabel_->leadingAnchor().constraintEqualTo(p->leadingAnchor(), 24),
        titleLabel_->trailingAnchor().constraintEqualTo(p->trailingAnchor(), -24),
        titleLabel_->topAnchor().constraintEqualTo(p->topAnchor(), 24),
        rewardProgressView_->widthAnchor().constraintEqualToConstant(64),
        rewardProgressView_->heightAnchor().constraintEqualToConstant(64),
        rewardProgressView_->leadingAnchor().constraintEqualTo(p->leadingAnchor(), 16),
        rewardProgressView_->topAnchor().constraintEqualTo(titleLabel_->bottomAnchor(), 24),
        descriptionLabel_->leadingAnchor().constraintEqualTo(rewardProgressView_->trailingAnchor(), 24),
        descriptionLabel_->trailingAnchor().constraintEqualTo(p->trailingAnchor(), -24),
        descriptionLabel_->topAnchor().constraintEqualTo(rewardProgressView_->topAnchor()),
        descriptionLabel_->bottomAnchor().constraintEqualTo(rewardProgressView_->bottomAnchor()),
        negativeButton_->widthAnchor().constraintGreaterThanOrEqualToConstant(100),
        negativeButton_->heightAnchor().constraintEqualToConstant(36),
        negativeButton_->trailingAnchor().constraintEqualTo(positiveButton_->leadingAnchor(), -14),
        negativeButton_->bottomAnchor().constraintEqualTo(positiveButton_->bottomAnchor()),
        positiveButton_->widthAnchor().constraintGreaterThanOrEqualToConstant(64),
        positiveButton_->heightAnchor().constraintEqualToConstant(36),
        positiveButton_->trailingAnchor().constraintEqualTo(p->trailingAnchor(), -18),
        positiveButton_->bottomAnchor().constraintEqualTo(p->bottomAnchor(), -18),
    });
}

}  // namespace velotra
