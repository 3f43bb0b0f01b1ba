#pragma once

#include <memory>
#include <vector>

namespace velotra {
class VLTAd;
}

namespace velotra::demo {

/// Plays the first loaded VAST ad and the first URL video ad, each in a
/// native ad view with a media view in a window of its own, on the real
/// clock: the stand-in server serves a 2-second clip (its duration is read
/// from the MP4's movie header) and a VAST document of the same length.
/// A video that does not start by itself is started with a tap on the play
/// button through the window. Prints the duration and minimum play time the
/// player reads, the second at which the minimum was passed (which claims
/// the video reward) and what the host's delegates hear. True when every
/// video played to its end and its reward result was 0.
bool runVideoRoad(const std::vector<std::shared_ptr<VLTAd>>& ads);

}  // namespace velotra::demo
