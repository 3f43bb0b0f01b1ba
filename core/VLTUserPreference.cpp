/*
 * Stores the autoplay type given; the preference never changes afterwards.
 */
#include <velotra/core/VLTUserPreference.h>

namespace velotra {

VLTUserPreference::VLTUserPreference(VLTAutoPlayType autoplayType) : autoplayType_(autoplayType) {}

}  // namespace velotra
