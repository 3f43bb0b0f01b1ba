#pragma once

#include <velotra/VelotraNativeExport.h>

#include <velotra/platform/UI/Image.h>

#include <memory>

namespace velotra {

/// A host's replacement icons for a video player's finished panel (nil:
/// the player's own). Nothing in the kit makes one; see MivoVideoPlayer::setConfig.
struct VELOTRANATIVE_EXPORT MivoVideoPlayerConfig {
    std::shared_ptr<platform::Image> replayIcon;
    std::shared_ptr<platform::Image> learnMoreIcon;
};

}  // namespace velotra
