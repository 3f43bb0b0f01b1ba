#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Models/VLTVideoAdMetadata.h>

#include <velotra/platform/Foundation/Json.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velotra {

/// Kind of creative: "NATIVE" 1 (image), "VIDEO" 2, "VAST" 3, anything else 0.
using VLTCreativeType = std::int32_t;
inline constexpr VLTCreativeType VLTCreativeTypeUnknown = 0;
inline constexpr VLTCreativeType VLTCreativeTypeNative = 1;
inline constexpr VLTCreativeType VLTCreativeTypeVideo = 2;
inline constexpr VLTCreativeType VLTCreativeTypeVast = 3;

/// What an ad or article shows and where a click goes. Read-only after
/// creation except `encodedClickUrl` and `videoAdMetadata`, which the kit sets
/// later (guarded: they may be set and read from any thread).
class VELOTRA_EXPORT VLTCreative {
public:
    /// `initWithDictionary:`. Lenient: anything that is not an object reads as
    /// an empty one.
    explicit VLTCreative(const Json& dictionary);
    VLTCreative() = delete;

    double width() const { return width_; }
    double height() const { return height_; }
    /// "click_url", with its macros still in it.
    const std::optional<std::string>& clickUrl() const { return clickUrl_; }
    const std::optional<std::string>& title() const { return title_; }
    /// "description".
    const std::optional<std::string>& body() const { return body_; }
    const std::optional<std::string>& callToAction() const { return callToAction_; }
    const std::optional<std::string>& iconUrl() const { return iconUrl_; }
    const std::optional<std::string>& imageUrl() const { return imageUrl_; }
    /// "overlay_image_url"; for a VAST creative "thumbnail_url".
    const std::optional<std::string>& overlayImageUrl() const { return overlayImageUrl_; }
    const std::optional<std::string>& streamingVideoUrl() const { return streamingVideoUrl_; }
    bool isDeeplink() const { return isDeeplink_; }
    /// 2 always, 3 Wi-Fi only, other values never.
    std::int32_t autoplay() const { return autoplay_; }
    /// 1 for "LANDSCAPE" (exactly), else 0.
    std::int32_t templateType() const { return templateType_; }
    VLTCreativeType type() const { return type_; }
    /// The VAST fields are read for VAST creatives only.
    const std::optional<std::string>& vastTag() const { return vastTag_; }
    /// "vast_click_through".
    const std::optional<std::string>& vastClickUrl() const { return vastClickUrl_; }
    const std::vector<std::string>& vastClickTrackings() const { return vastClickTrackings_; }
    const std::optional<std::string>& adNetworkCampaignId() const { return adNetworkCampaignId_; }
    /// "landing_type" when it has any of the bits 1, 2 or 8 set, else 1.
    std::int32_t landingType() const { return landingType_; }

    /// Nil until the click-URL encoder sets it.
    std::optional<std::string> encodedClickUrl() const;
    void setEncodedClickUrl(std::optional<std::string> url);

    /// Null until the video-metadata request sets it.
    std::shared_ptr<VLTVideoAdMetadata> videoAdMetadata() const;
    /// `setVideoAdMetadata:` - on a VAST creative the metadata's landing URL is
    /// first replaced by this creative's `vastClickUrl` (nil included).
    void setVideoAdMetadata(std::shared_ptr<VLTVideoAdMetadata> metadata);

private:
    double width_ = 0.0;
    double height_ = 0.0;
    std::optional<std::string> clickUrl_;
    std::optional<std::string> title_;
    std::optional<std::string> body_;
    std::optional<std::string> callToAction_;
    std::optional<std::string> iconUrl_;
    std::optional<std::string> imageUrl_;
    std::optional<std::string> overlayImageUrl_;
    std::optional<std::string> streamingVideoUrl_;
    bool isDeeplink_ = false;
    std::int32_t autoplay_ = 0;
    std::int32_t templateType_ = 0;
    VLTCreativeType type_ = VLTCreativeTypeUnknown;
    std::optional<std::string> vastTag_;
    std::optional<std::string> vastClickUrl_;
    std::vector<std::string> vastClickTrackings_;
    std::optional<std::string> adNetworkCampaignId_;
    std::int32_t landingType_ = 1;
    mutable std::mutex mutex_;  // guards the two settable fields
    std::optional<std::string> encodedClickUrl_;
    std::shared_ptr<VLTVideoAdMetadata> videoAdMetadata_;
};

}  // namespace velotra
