/*
 * Builds a creative from a JSON dictionary and guards the two fields that are set after
 * construction. The constructor reads the plain fields and maps the "type" text to a creative
 * kind. It reads the VAST fields only for VAST creatives. The encoded click URL and the video
 * metadata start empty, and one mutex covers both setting and reading them.
 */
#include <velotra/core/Models/VLTCreative.h>

#include <velotra/core/Utils/VLTJson.h>

namespace velotra {

namespace {

// Matches exact uppercase text; a missing type or any other text, "vast" included, gives Unknown.
VLTCreativeType typeFromText(const std::optional<std::string>& text) {
    if (text == "VAST") return VLTCreativeTypeVast;
    if (text == "VIDEO") return VLTCreativeTypeVideo;
    if (text == "NATIVE") return VLTCreativeTypeNative;
    return VLTCreativeTypeUnknown;
}

std::int32_t landingTypeFrom(std::int32_t value) {
    // Keeps the value when it has bit 1, 2 or 8 set: 2 and 10 stay, while 0 and 4 become 1.
    return (value & 0x0B) != 0 ? value : 1;
}

}  // namespace

VLTCreative::VLTCreative(const Json& d)
    : width_(json::readDouble(d, "width")),
      height_(json::readDouble(d, "height")),
      clickUrl_(json::readString(d, "click_url")),
      title_(json::readString(d, "title")),
      body_(json::readString(d, "description")),
      callToAction_(json::readString(d, "call_to_action")),
      iconUrl_(json::readString(d, "icon_url")),
      imageUrl_(json::readString(d, "image_url")),
      streamingVideoUrl_(json::readString(d, "streaming_video_url")),
      isDeeplink_(json::readBool(d, "is_deeplink")),
      autoplay_(json::readInt32(d, "autoplay")),
      templateType_(json::readString(d, "template_type") == "LANDSCAPE" ? 1 : 0),
      type_(typeFromText(json::readString(d, "type"))),
      landingType_(landingTypeFrom(json::readInt32(d, "landing_type"))) {
    // For a non-VAST creative the VAST fields stay nil or empty, and the overlay comes from
    // "overlay_image_url" instead of "thumbnail_url".
    if (type_ == VLTCreativeTypeVast) {
        overlayImageUrl_ = json::readString(d, "thumbnail_url");
        vastTag_ = json::readString(d, "vast_tag");
        vastClickUrl_ = json::readString(d, "vast_click_through");
        vastClickTrackings_ = json::readStringList(d, "vast_click_trackings");
        adNetworkCampaignId_ = json::readString(d, "adnetwork_campaign_id");
    } else {
        overlayImageUrl_ = json::readString(d, "overlay_image_url");
    }
}

std::optional<std::string> VLTCreative::encodedClickUrl() const {
    std::lock_guard lock(mutex_);
    return encodedClickUrl_;
}

void VLTCreative::setEncodedClickUrl(std::optional<std::string> url) {
    std::lock_guard lock(mutex_);
    encodedClickUrl_ = std::move(url);
}

std::shared_ptr<VLTVideoAdMetadata> VLTCreative::videoAdMetadata() const {
    std::lock_guard lock(mutex_);
    return videoAdMetadata_;
}

void VLTCreative::setVideoAdMetadata(std::shared_ptr<VLTVideoAdMetadata> metadata) {
    // type_ and vastClickUrl_ are written only by the constructor, so they are read outside the
    // lock. The landing URL is replaced before the pointer is stored, so videoAdMetadata never
    // returns this metadata with its earlier URL.
    if (metadata && type_ == VLTCreativeTypeVast) metadata->setLandingUrl(vastClickUrl_);
    std::lock_guard lock(mutex_);
    videoAdMetadata_ = std::move(metadata);
}

}  // namespace velotra
