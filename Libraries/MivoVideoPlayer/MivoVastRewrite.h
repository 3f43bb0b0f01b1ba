#pragma once

#include <string>
#include <string_view>

namespace velotra::mivo_vast {

/// Takes the click-through, the skip offset and the skip tracking out of a
/// server's VAST document before the ad player sees it, so that the ad can be
/// neither clicked nor skipped inside the player:
///  1. every `<ClickThrough ...>...</ClickThrough>` whose content has no line
///     break, shortest match first, so that a document squeezed onto one line
///     keeps every other creative, media file and tracker;
///  2. every `skipoffset="HH:MM:SS"` attribute, a fraction of a second
///     ("00:00:05.000") included, quoted (" or ') or not; a percentage stays;
///  3. every `<Tracking event="skip">...</Tracking>` on one line, shortest
///     match first, so that the trackers after it stay.
/// Names are case-sensitive; whitespace may stand around names, "/" and "=".
/// One linear scan per step: the time grows with the length of the text
/// alone, whatever the server wrote. Pure and thread-safe.
std::string removeUiRelatedTags(std::string_view document);

}  // namespace velotra::mivo_vast
