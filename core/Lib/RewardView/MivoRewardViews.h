#pragma once

#include <velotra/platform/Foundation/Color.h>
#include <velotra/platform/UI/View.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace velotra {

namespace platform {
class Button;
class ImageView;
class Label;
class ShapeLayer;
}  // namespace platform

/// The two-layer progress ring: a track and, on top, the progress stroke that
/// grows clockwise from twelve o'clock. Main thread only.
class MivoCircularProgressView : public platform::View {
public:
    static std::shared_ptr<MivoCircularProgressView> create(platform::Rect frame = {});
    explicit MivoCircularProgressView(platform::Rect frame);

    void setBackgroundBarColor(const platform::Color& color);
    void setForegroundBarColor(const platform::Color& color);
    /// Animates the progress stroke over 0.25 s from what is on screen to
    /// progress ÷ duration, clamped to [0, 1]; a duration of 0 or less (or a
    /// value that is not a number) fills the ring.
    void setProgress(double progress, double duration);
    /// The fraction setProgress shows.
    static double fraction(double progress, double duration);

    const std::shared_ptr<platform::ShapeLayer>& backgroundLayer() const { return backgroundLayer_; }
    const std::shared_ptr<platform::ShapeLayer>& foregroundLayer() const { return foregroundLayer_; }
    void layoutSubviews() override;

private:
    std::shared_ptr<platform::ShapeLayer> backgroundLayer_;
    std::shared_ptr<platform::ShapeLayer> foregroundLayer_;
};

/// The circular reward badge: the point coin, the amount and the ring; a
/// check mark once the stay is complete. Main thread only.
class MivoRewardProgressView : public platform::View {
public:
    static std::shared_ptr<MivoRewardProgressView> create(platform::Rect frame = {});
    explicit MivoRewardProgressView(platform::Rect frame);

    std::int64_t reward() const { return reward_; }
    void setReward(std::int64_t reward);
    void setProgress(double progress, double duration);
    /// Hides the amount and shows the check mark; nothing turns it back.
    void showCompleteIcon();

    const std::shared_ptr<platform::ImageView>& rewardIcon() const { return rewardIcon_; }
    const std::shared_ptr<platform::Label>& rewardLabel() const { return rewardLabel_; }
    const std::shared_ptr<MivoCircularProgressView>& circularProgressView() const { return circularProgressView_; }
    void layoutSubviews() override;

private:
    void setup();
    std::shared_ptr<platform::ImageView> rewardIcon_;
    std::shared_ptr<platform::Label> rewardLabel_;
    std::shared_ptr<MivoCircularProgressView> circularProgressView_;
    std::int64_t reward_ = 0;
};

/// The first-use card that explains the landing reward. Main thread only.
class MivoRewardGuideView : public platform::View {
public:
    static std::shared_ptr<MivoRewardGuideView> create(platform::Rect frame = {});
    explicit MivoRewardGuideView(platform::Rect frame);

    /// The button's action: runs `action` while `target` is set (held strongly).
    void setPositiveButtonTarget(std::shared_ptr<void> target, std::function<void()> action);
    void onPositiveButtonClicked();

    const std::shared_ptr<platform::Label>& title() const { return title_; }
    const std::shared_ptr<platform::Label>& description() const { return description_; }
    const std::shared_ptr<platform::Button>& positiveButton() const { return positiveButton_; }
    void layoutSubviews() override;

private:
    void setup();
    std::shared_ptr<platform::Label> title_;
    std::shared_ptr<platform::Label> description_;
    std::shared_ptr<platform::Button> positiveButton_;
    std::shared_ptr<void> positiveButtonTarget_;
    std::function<void()> positiveButtonAction_;
};

/// A rounded view whose shadow follows its corner radius. Main thread only.
class MivoCardView : public platform::View {
public:
    using platform::View::View;
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    void layoutSubviews() override;

private:
    double cornerRadius_ = 0;
};

}  // namespace velotra
