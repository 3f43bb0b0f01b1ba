/*
 * Builds the points dialog's state from resource defaults, the host's config and two asynchronous
 * point replies. The constructors fill the defaults, then overlay the config. load() publishes a
 * loading state, subscribes to the app config and the balance, joins the two replies through a
 * shared Pending record, and hands off to loaded() or failed(). Every change goes through
 * sendNext(), so currentState() and subscribers always agree. load() needs the object to be owned
 * by a shared_ptr: otherwise weak_from_this() is empty and the replies change nothing.
 */
#include <velotra/core/BridgePoint/VLTBridgePointViewModel.h>

#include <velotra/core/Lib/Point/MivoPointUseCase.h>
#include <velotra/core/Lib/Resource/MivoResource.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/core/Utils/VLTTextFormat.h>

#include <optional>

namespace velotra {

VLTBridgePointViewModel::VLTBridgePointViewModel() { initializeViewState(); }

// Delegating to the default constructor fills every field from the resources first, so the config
// replaces only what it sets.
VLTBridgePointViewModel::VLTBridgePointViewModel(const std::shared_ptr<VLTBridgePointConfig>& config,
                                                 std::shared_ptr<MivoPointUseCase> pointUseCase)
    : VLTBridgePointViewModel() {
    if (config) applyConfig(*config);
    pointUseCase_ = std::move(pointUseCase);
}

// The template and the shown description start out equal; only loaded() makes them differ.
void VLTBridgePointViewModel::initializeViewState() {
    descriptionTemplate_ = MivoResource::localizedString("mv_bridge_point_dialog_description");
    state_.descriptionText = descriptionTemplate_;
    state_.isLoaded = false;
    state_.titleText = MivoResource::localizedString("mv_bridge_point_dialog_title");
    state_.contentImage = MivoResource::imageWithName("vlt_bridge_point_content_image");
    state_.rewardIcon = MivoResource::imageWithName("vlt_disabled_gift_icon");
    state_.highlightedRewardIcon = MivoResource::imageWithName("vlt_enabled_gift_icon");
    state_.appCurrencyIcon = MivoResource::imageWithName("vlt_point_coin_icon");
}

// Each field replaces a default only when it is set. A description sets both the template and the
// shown text, so later loads format the host's text.
void VLTBridgePointViewModel::applyConfig(const VLTBridgePointConfig& config) {
    if (config.titleText) state_.titleText = *config.titleText;
    if (config.descriptionText) {
        descriptionTemplate_ = *config.descriptionText;
        state_.descriptionText = *config.descriptionText;
    }
    if (config.topImage) state_.contentImage = config.topImage;
    if (config.rewardIcon) state_.rewardIcon = config.rewardIcon;
    if (config.highlightedRewardIcon) state_.highlightedRewardIcon = config.highlightedRewardIcon;
    if (config.appCurrencyIcon) state_.appCurrencyIcon = config.appCurrencyIcon;
}

// The state is stored before it is published, so a subscriber that reads currentState() sees the
// new value. A null edit republishes an unchanged copy.
void VLTBridgePointViewModel::sendNext(const std::function<void(VLTBridgePointViewState&)>& edit) {
    VLTBridgePointViewState next = state_;
    if (edit) edit(next);
    state_ = next;
    subject_.sendNext(next);
}

// Example: count 3, total 10 gives 3 lit, then 10 − 1 − 3 = 6 plain, then the coin, for 10 icons.
// With count 0 and total 1, only the coin is returned.
std::vector<std::shared_ptr<platform::Image>> VLTBridgePointViewModel::makeRewardIcons(std::int64_t count,
                                                                                       std::int64_t total) const {
    std::vector<std::shared_ptr<platform::Image>> icons;
    const std::int64_t lit = count > 0 ? count : 0;
    if (lit > 0) icons.insert(icons.end(), static_cast<std::size_t>(lit), state_.highlightedRewardIcon);
    // The − 1 keeps one slot of the total for the currency icon that is always appended.
    if (total - 1 > lit) icons.insert(icons.end(), static_cast<std::size_t>(total - 1 - lit), state_.rewardIcon);
    icons.push_back(state_.appCurrencyIcon);
    return icons;
}

void VLTBridgePointViewModel::load() {
    // This is published before any request, so subscribers see isLoaded false even when no use
    // case exists.
    sendNext([](VLTBridgePointViewState& s) { s.isLoaded = false; });
    if (!pointUseCase_) {
        VLTLog("Points dialog: no point use case");
        failed();
        return;
    }

    // Both replies are awaited; the first failure settles the outcome.
    struct Pending {
        // settled makes sure exactly one of loaded() and failed() runs per load(). After that,
        // late replies and errors are ignored.
        std::optional<std::int32_t> goal;
        std::optional<std::int64_t> balance;
        bool settled = false;
    };
    auto pending = std::make_shared<Pending>();
    // This is weak so that pending requests don't keep the view model alive. If it is gone when
    // they finish, nothing is published.
    std::weak_ptr<VLTBridgePointViewModel> weak = weak_from_this();
    auto finishIfBoth = [weak, pending] {
        // The two replies may arrive in either order; only the second one completes the load.
        if (pending->settled || !pending->goal || !pending->balance) return;
        pending->settled = true;
        if (auto self = weak.lock()) self->loaded(*pending->goal, *pending->balance);
    };
    // An error ends the load even if the other reply has already arrived.
    auto fail = [weak, pending](const platform::Error& error) {
        if (pending->settled) return;
        pending->settled = true;
        VLTLog("Points dialog: point request failed: " + error.description());
        if (auto self = weak.lock()) self->failed();
    };
    pointUseCase_->getAppConfig().subscribe(
        [pending, finishIfBoth](const MivoPointAppConfig& config) {
            pending->goal = config.minRedeemAmount();
            finishIfBoth();
        },
        fail);
    pointUseCase_->getBalance().subscribe(
        [pending, finishIfBoth](const std::int64_t& balance) {
            pending->balance = balance;
            finishIfBoth();
        },
        fail);
}

void VLTBridgePointViewModel::loaded(std::int32_t goal, std::int64_t balance) {
    // A goal of 0 leaves no remainder, and a goal in the millions would make
    // one icon per point: both show the failure state.
    if (goal <= 0 || goal > kMaximumGoal) {
        VLTLog("Points dialog: minimum redeem amount out of range: " + std::to_string(goal));
        failed();
        return;
    }
    // Example: balance 1234, goal 1000 gives remainder 234 and needed 766. Balance −3, goal 10
    // gives remainder −3, needed 13, and no lit icons.
    const std::int64_t remainder = balance % goal;  // takes the sign of the balance
    // A non-negative balance gives needed between 1 and goal. An exact multiple (20 of 10) needs
    // the whole goal again.
    const std::int64_t needed = goal - remainder;
    auto icons = makeRewardIcons(remainder, goal);
    // Formatting from the template, not from state_.descriptionText, keeps repeated loads from
    // formatting an already filled text.
    std::string description = VLTFillFirstIntegerPlaceholder(descriptionTemplate_, needed);
    // Capturing by reference is fine because sendNext() runs the edit before returning, while
    // icons and description are still alive.
    sendNext([&](VLTBridgePointViewState& s) {
        s.isLoaded = true;
        s.rewardIcons = std::move(icons);
        s.descriptionText = std::move(description);
    });
}

// makeRewardIcons(0, 10) gives nine plain icons and the coin. The description is left as it is in
// state_.
void VLTBridgePointViewModel::failed() {
    auto icons = makeRewardIcons(0, kFailureIconCount);
    sendNext([&](VLTBridgePointViewState& s) {
        s.isLoaded = true;
        s.rewardIcons = std::move(icons);
    });
}

}  // namespace velotra
