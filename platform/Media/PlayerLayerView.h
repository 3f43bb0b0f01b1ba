#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/UI/View.h>

#include <memory>
#include <string>

namespace velotra::platform {

class MediaPlayer;

/// How a player's picture fills its layer.
namespace video_gravity {
inline constexpr const char* kResizeAspect = "resizeAspect";          // fit, letterboxed
inline constexpr const char* kResizeAspectFill = "resizeAspectFill";  // fill, cropped
inline constexpr const char* kResize = "resize";                      // stretched
}  // namespace video_gravity

/// A view that shows a media player's picture: it holds the player (strongly)
/// and the gravity. Nothing is drawn. Main thread only.
class VELOTRAPLATFORM_EXPORT PlayerLayerView : public View {
public:
    using View::View;

    const std::shared_ptr<MediaPlayer>& player() const { return player_; }
    void setPlayer(std::shared_ptr<MediaPlayer> player) { player_ = std::move(player); }

    /// kResizeAspect until set.
    const std::string& videoGravity() const { return gravity_; }
    void setVideoGravity(std::string gravity) { gravity_ = std::move(gravity); }

    /// Whether the layer redraws when its bounds change (recorded).
    bool needsDisplayOnBoundsChange() const { return redrawOnBoundsChange_; }
    void setNeedsDisplayOnBoundsChange(bool on) { redrawOnBoundsChange_ = on; }

    std::string className() const override { return "PlayerLayerView"; }

protected:
    std::string describeContent() const override { return "gravity=" + gravity_; }

private:
    std::shared_ptr<MediaPlayer> player_;
    std::string gravity_ = video_gravity::kResizeAspect;
    bool redrawOnBoundsChange_ = false;
};

}  // namespace velotra::platform
