#pragma once

#include <velotra/Libraries/MivoVideoPlayer/MivoVideoPlayerOverlay.h>
#include <velotra/platform/UI/Image.h>

#include <memory>
#include <string>

namespace velotra {

/// The distance of the default overlay's corner controls from its edges.
inline constexpr double MivoVideoPlayerOverlayDefaultPadding = 10.0;

/// The look every video player installs at creation: play/pause in the
/// middle, a round remaining-time badge at the top right, mute at the bottom
/// left and, at the bottom right, fullscreen (inline) or a learn-more button
/// titled "more" (fullscreen; hidden at creation). Controls keep the sizes
/// they are built with and are placed by constraints (the corner ones the
/// padding from their edges). Images come from the native library's bundle.
/// Main thread only.
class MivoVideoPlayerDefaultOverlay : public MivoVideoPlayerOverlay {
public:
    /// `initWithFrame:` - the overlay with its controls built (initializeUI).
    static std::shared_ptr<MivoVideoPlayerDefaultOverlay> create(platform::Rect frame = {});
    using MivoVideoPlayerOverlay::MivoVideoPlayerOverlay;

    /// Builds the controls, in stacking order: play, remaining time,
    /// fullscreen, mute, learn more, and their constraints.
    virtual void initializeUI();
    /// `imageNamed:` - from the native library's bundle.
    static std::shared_ptr<platform::Image> imageNamed(const std::string& name);

    std::string className() const override { return "MivoVideoPlayerDefaultOverlay"; }
};

}  // namespace velotra
