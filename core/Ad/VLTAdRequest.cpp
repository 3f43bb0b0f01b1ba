/*
 * Builds the parameters of the campaign API's "ads" GET, sends it through the shared VLTRequest
 * and turns the reply into a page of ads. In loadAds, the reply callback stamps one fetch time and
 * hands three steps to readPageOffMainThread: parsing, click-URL encoding (readyPage over
 * parseReply) and VLTAdPool registration. The finishing callback then checks that the signed-in
 * user is unchanged before calling onSuccess. makeParams, parseReply and readyPage are static and
 * keep no state; the object holds only the request and the optional current-user getter.
 */
#include <velotra/core/Ad/VLTAdRequest.h>

#include <velotra/core/Ad/VLTAdLoader.h>
#include <velotra/core/Ad/VLTAdPool.h>
#include <velotra/core/Models/VLTRevenueTypeMap.h>
#include <velotra/core/Models/VLTUserKey.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/core/Utils/VLTPageReading.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/Services/Services.h>

namespace velotra {

namespace {
// Sent as one text value under "types", not as a nested JSON object.
constexpr const char* kAdTypes = R"({"NATIVE":[],"VIDEO":[],"VAST":[]})";
}  // namespace

VLTAdRequest::VLTAdRequest(std::shared_ptr<VLTRequest> request, VLTHostFacts::UserProfileGetter currentUser)
    : request_(std::move(request)), currentUser_(std::move(currentUser)) {}

Json VLTAdRequest::makeParams(const std::string& unitId, const VLTUserProfile& userProfile,
                              const VLTAdLoaderParams& params, const std::optional<std::string>& cursor) {
    Json out = userProfile.toDictionary();
    // A profile dictionary that is not an object becomes an empty object, so the keys below can
    // always be set; each of them overwrites a profile key of the same name.
    if (!out.is_object()) out = Json::object();
    out["unit_id"] = unitId;
    out["types"] = kAdTypes;
    if (params.size()) out["size"] = *params.size();
    if (auto filter = VLTRevenueTypeMap::getStringType(params.revenueTypes())) out["revenue_types"] = *filter;
    if (params.cpsCategory()) out["cps_category"] = *params.cpsCategory();
    // An empty cursor counts as no cursor, so both ask for the first page.
    if (cursor && !cursor->empty()) out["cursor"] = *cursor;
    return out;
}

std::optional<VLTAdRequest::Page> VLTAdRequest::parseReply(const Json& reply, const std::string& unitId,
                                                           platform::Clock::WallTime fetchedAt) {
    Page page;
    // A null reply reads as an empty page with no cursor, while any other non-object fails the
    // whole page.
    if (reply.is_null()) return page;
    if (!reply.is_object()) return std::nullopt;
    auto resultIt = reply.find("result");
    if (resultIt == reply.end() || resultIt->is_null()) return page;
    if (!resultIt->is_object()) return std::nullopt;
    const Json& result = *resultIt;
    auto adsIt = result.find("ads");
    if (adsIt != result.end() && !adsIt->is_null()) {
        if (!adsIt->is_array()) return std::nullopt;
        page.ads.reserve(adsIt->size());
        for (const Json& entry : *adsIt) {
            // One non-object entry fails the page and drops the ads already built; the page size
            // goes to makePageItem with every ad.
            if (!entry.is_object()) return std::nullopt;
            page.ads.push_back(makePageItem<VLTAd>(adsIt->size(), entry, unitId, fetchedAt));
        }
    }
    // The cursor is read even when "ads" is absent, so an empty page can still point to a next
    // one.
    page.cursor = json::readString(result, "cursor");
    return page;
}

std::optional<VLTAdRequest::Page> VLTAdRequest::readyPage(const Json& reply, const std::string& unitId,
                                                         platform::Clock::WallTime fetchedAt,
                                                         const std::shared_ptr<VLTUserProfile>& userProfile) {
    auto page = parseReply(reply, unitId, fetchedAt);
    if (page) VLTAdLoader::encodeClickUrls(page->ads, userProfile);
    return page;
}

void VLTAdRequest::loadAds(const std::string& unitId, const std::shared_ptr<VLTUserProfile>& userProfile,
                           const VLTAdLoaderParams& params, const std::optional<std::string>& cursor,
                           SuccessHandler onSuccess, FailureHandler onFailure) {
    if (!userProfile || !request_) {
        VLTLog("Cannot load ads without a user profile");
        // Posted rather than called, so onFailure never runs inside loadAds even on this early
        // exit.
        platform::RunLoop::main().post([onFailure] {
            if (onFailure) onFailure(VLTError(VLTErrorCodeInvalidRequest));
        });
        return;
    }
    request_->getTakingReply(
        "ads", makeParams(unitId, *userProfile, params, cursor), VLTRequest::kDefaultTimeout,
        [unitId, userProfile, currentUser = currentUser_, onSuccess, onFailure](Json&& reply) {
            if (!onSuccess) return;
            // Taken before leaving the main thread, so every ad of the page shares this one time.
            const auto fetchedAt = platform::Services::clock()->now();
            readPageOffMainThread<Page>(
                std::move(reply),
                [unitId, userProfile, fetchedAt](const Json& reply) {
                    auto page = readyPage(reply, unitId, fetchedAt, userProfile);
                    if (page)
                        for (const auto& ad : page->ads) VLTAdPool::registerAd(ad);
                    return page;
                },
                [onSuccess, onFailure, userProfile, currentUser](std::optional<Page> page) {
                    if (!page) {
                        VLTLog("Failed to parse ad resposne");
                        if (onFailure) onFailure(VLTError(VLTErrorCodeUnknown));
                        return;
                    }
                    // Compares the key of the profile signed in now with that of the profile the
                    // page was asked for; with no getter the check is skipped.
                    if (currentUser && VLTUserKey::of(currentUser()) != VLTUserKey::of(userProfile)) {
                        VLTLog("A page of ads arrived after the user changed; it is not delivered");
                        if (onFailure) onFailure(VLTError(VLTErrorCodeInvalidRequest));
                        return;
                    }
                    onSuccess(std::move(page->ads), std::move(page->cursor));
                });
        },
        [onFailure](const VLTError& error) {
            if (onFailure) onFailure(error);
        });
}

}  // namespace velotra
