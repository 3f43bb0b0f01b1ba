#pragma once

#include <velotra/core/BridgePoint/VLTBridgePointConfig.h>
#include <velotra/core/BridgePoint/VLTBridgePointViewState.h>
#include <velotra/platform/Foundation/Stream.h>
#include <velotra/platform/Foundation/Subject.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velotra {

class MivoPointUseCase;

/// The points dialog's data: the point goal (the app's minimum redeem amount)
/// and the balance, turned into a row of gift icons and a text with the points
/// still needed. Each change publishes a new copy of the state on `state`.
/// Main thread only (the point replies arrive on the main queue).
class VLTBridgePointViewModel : public std::enable_shared_from_this<VLTBridgePointViewModel> {
public:
    /// Goals above this many points show the failure state rather than one
    /// icon per point.
    static constexpr std::int32_t kMaximumGoal = 10000;
    /// Icons in the failure state (nine plain ones and the coin).
    static constexpr std::int32_t kFailureIconCount = 10;

    /// `init`: a fresh state with the defaults, no use case.
    VLTBridgePointViewModel();
    /// `initWithConfig:pointUseCase:`: the defaults, then the host's options
    /// (a null config keeps the defaults). A null use case loads into the
    /// failure state.
    VLTBridgePointViewModel(const std::shared_ptr<VLTBridgePointConfig>& config,
                            std::shared_ptr<MivoPointUseCase> pointUseCase);

    /// Every new state, from the moment of subscription (no replay:
    /// subscribe before calling load()).
    platform::Stream<VLTBridgePointViewState> state() const { return subject_.asStream(); }
    /// The state last published (or the initial one).
    const VLTBridgePointViewState& currentState() const { return state_; }
    /// The text the description is formatted from.
    const std::string& descriptionTemplate() const { return descriptionTemplate_; }

    /// Publishes a loading state, then asks for the point configuration and
    /// the balance together. Both arrived: the loaded state with the goal's
    /// icons and the points still needed. Either failed, or a goal of 0 or
    /// less or above kMaximumGoal: the failure state (ten icons, none lit, the
    /// description left as its template).
    void load();

    /// `makeRewardIconsWithRewardCount:totalCount:`: `count` highlighted icons
    /// (none for 0 or less), then total − 1 − lit plain ones when that is more
    /// than 0, then the currency icon: a negative count lights nothing and
    /// never adds icons beyond the total.
    std::vector<std::shared_ptr<platform::Image>> makeRewardIcons(std::int64_t count, std::int64_t total) const;

private:
    void initializeViewState();
    void applyConfig(const VLTBridgePointConfig& config);
    /// Copies the state, lets `edit` change the copy, keeps it and publishes it.
    void sendNext(const std::function<void(VLTBridgePointViewState&)>& edit);
    void loaded(std::int32_t goal, std::int64_t balance);
    void failed();

    std::shared_ptr<MivoPointUseCase> pointUseCase_;
    VLTBridgePointViewState state_;
    platform::Subject<VLTBridgePointViewState> subject_;
    std::string descriptionTemplate_;
};

}  // namespace velotra
