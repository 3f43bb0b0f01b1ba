#pragma once

#include <velotra/core/Ad/VLTAdRequestProtocol.h>
#include <velotra/core/Models/VLTHostFacts.h>
#include <velotra/core/Network/VLTRequest.h>
#include <velotra/platform/RunLoop/Clock.h>

#include <memory>
#include <optional>
#include <string>

namespace velotra {

/// The campaign API's "ads" call over a VLTRequest (the provider's adRequest
/// makes one on the version-3 campaign address, default parameters on).
///
/// GET "ads", 5 s, parameters (a later key replaces an earlier one): the
/// profile's dictionary; "unit_id"; "types" the text
/// {"NATIVE":[],"VIDEO":[],"VAST":[]}; "size" when the params have one;
/// "revenue_types" the revenue-type filter when the params name types;
/// "cps_category" when set; "cursor" when non-nil and not empty.
class VLTAdRequest : public VLTAdRequestProtocol {
public:
    /// The reply of one page, read.
    struct Page {
        AdList ads;
        std::optional<std::string> cursor;
    };

    /// `initWithVLTRequest:`. `currentUser` answers the profile signed in
    /// now: a page is the user's it was asked for, so one that is ready after
    /// another user (or nobody) signed in fails with code 2 instead of being
    /// delivered as the current user's. Without it no page is checked.
    explicit VLTAdRequest(std::shared_ptr<VLTRequest> request, VLTHostFacts::UserProfileGetter currentUser = {});

    const std::shared_ptr<VLTRequest>& request() const { return request_; }

    /// A reply is read off the main thread (readPageOffMainThread): the ads
    /// are built, their click URLs encoded with `userProfile` and the ads
    /// registered in VLTAdPool on the background queue (a page of many
    /// thousand ads costs seconds), and the ready page goes to onSuccess on
    /// the main queue. One fetch time, taken when the reply arrives, serves
    /// every ad of the page. The ads of a page of kPageFreedOffMainThread or
    /// more are freed on the background queue when the main thread lets go of
    /// the last of them (makePageItem).
    ///
    /// Without onSuccess the reply is dropped unread. A reply that is not an
    /// object, whose "result" is not an object, whose "ads" is not a list or
    /// holds anything but objects logs "Failed to parse ad resposne" and fails
    /// with code 0; a reply without "result" or "ads" is an empty page. A
    /// failed GET passes the request layer's VLTError on unchanged. Without a
    /// profile nothing is sent and the call fails with code 2.
    void loadAds(const std::string& unitId, const std::shared_ptr<VLTUserProfile>& userProfile,
                 const VLTAdLoaderParams& params, const std::optional<std::string>& cursor,
                 SuccessHandler onSuccess, FailureHandler onFailure) override;

    /// The parameter set of a page, as loadAds sends it (before the request
    /// layer's default parameters).
    static Json makeParams(const std::string& unitId, const VLTUserProfile& userProfile,
                           const VLTAdLoaderParams& params, const std::optional<std::string>& cursor);

    /// Reads an "ads" reply: ads under "result" then "ads" in order, each with
    /// `unitId` and the one `fetchedAt`, and the cursor under "result" then
    /// "cursor" (a number reads as its text). Nil when the shape is wrong (see
    /// loadAds); a null reply or one without "result" or "ads" is an empty page.
    /// A large page's ads are freed off the main thread (makePageItem).
    static std::optional<Page> parseReply(const Json& reply, const std::string& unitId,
                                          platform::Clock::WallTime fetchedAt);

    /// parseReply, then every ad's click URL encoded with `userProfile` into
    /// its creative's encodedClickUrl (nil when encoding fails): the page as
    /// loadAds delivers it. Any thread.
    static std::optional<Page> readyPage(const Json& reply, const std::string& unitId,
                                         platform::Clock::WallTime fetchedAt,
                                         const std::shared_ptr<VLTUserProfile>& userProfile);

    /// Yes: see readyPage.
    bool encodesClickUrls() const override { return true; }
    /// Yes: see loadAds.
    bool poolsAds() const override { return true; }

private:
    std::shared_ptr<VLTRequest> request_;
    VLTHostFacts::UserProfileGetter currentUser_;
};

}  // namespace velotra
