#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/RunLoop/Clock.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velotra::platform {

/// A basic layer animation of one numeric key path, as a record: added to a
/// layer, its presentation value is interpolated (linearly) on the platform
/// clock from `fromValue` (nil: the layer's value on screen when added) to
/// `toValue` (nil: the layer's model value). It ends after `duration`: it is
/// then removed unless removedOnCompletion is false (it then holds its end
/// value), and `didStop(true)` runs on the run loop; removed earlier, it stops
/// with `didStop(false)` on a later turn.
class VELOTRAPLATFORM_EXPORT LayerAnimation {
public:
    enum class Timing { Default, Linear, EaseIn, EaseOut, EaseInEaseOut };

    /// animationWithKeyPath:
    static std::shared_ptr<LayerAnimation> basic(std::string keyPath);

    std::string keyPath;
    std::optional<double> fromValue;
    std::optional<double> toValue;
    double duration = 0.25;
    /// Recorded; interpolation is linear.
    Timing timing = Timing::Default;
    bool removedOnCompletion = true;
    std::function<void(bool finished)> didStop;

    /// When it was added (the platform clock), nil before.
    std::optional<Clock::MonoTime> beginTime() const { return begin_; }
    /// 0 at the start, 1 at the end, on the platform clock.
    double progress() const;
    bool hasEnded() const { return progress() >= 1; }

private:
    friend class Layer;
    std::optional<Clock::MonoTime> begin_;
    double startValue_ = 0;
};

/// Groups layer changes (setDisableActions:). Layers here have no implicit
/// animations, so the flag is only recorded; the completion block runs on the
/// run loop after the commit.
class VELOTRAPLATFORM_EXPORT Transaction {
public:
    static void begin();
    static void commit();
    static void setDisableActions(bool disable);
    static bool disableActions();
    static void setCompletionBlock(std::function<void()> block);
    /// Runs `changes` inside begin/commit with actions disabled.
    static void withActionsDisabled(const std::function<void()>& changes);
};

}  // namespace velotra::platform
