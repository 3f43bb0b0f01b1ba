#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velotra::mivo_vast {

/// Takes the click-through, the skip offset and the skip tracking out of a
/// server's VAST document before the ad player sees it, so that the ad can be
/// neither clicked nor skipped inside the player:
///  1. every `ClickThrough` element whose content has no line break, from its
///     opening tag to its own closing tag; a self-closing one is complete in
///     itself;
///  2. every `skipoffset` attribute whose value is a time "HH:MM:SS", a
///     fraction of a second ("00:00:05.000") included, quoted (" or ') or
///     not; a percentage stays;
///  3. every `Tracking` element whose one attribute is `event="skip"` and
///     whose content has no line break, the same way.
/// The document is read as XML markup: comments, CDATA sections, processing
/// instructions and declarations are passed over whole (a tag inside them is
/// text), attribute values are read to their closing quote, and an element
/// ends at the closing tag that matches it. Everything else of a well-formed
/// document stays as it was, byte for byte. Names are case-sensitive;
/// whitespace may stand around names, "/" and "=". Where the markup stops
/// making sense (a closing tag that closes nothing open, more than
/// kMaxElementDepth click-through and tracking elements open at once) no
/// element is removed after that point; an unterminated tag, comment or
/// section ends the rewrite there.
/// One scan, in place in the one copy that is returned: the time grows with
/// the length of the text alone, whatever the server wrote. Pure and
/// thread-safe.
std::string removeUiRelatedTags(std::string_view document);

/// The same rewrite inside `document` itself, for a caller that owns the
/// text: no copy is made and the buffer is kept (it only shortens).
void removeUiRelatedTagsInPlace(std::string& document);

/// How many click-through and tracking elements may be open at once.
inline constexpr std::size_t kMaxElementDepth = 256;

}  // namespace velotra::mivo_vast
