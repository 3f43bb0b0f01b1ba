/*
 * Builds the parameters of a "content/articles" GET, sends it through the held VLTRequest, and
 * turns the JSON reply into a page of articles plus the next page's query key. loadArticles first
 * checks for a profile and a request. It then passes the raw reply to readPageOffMainThread, where
 * readyPage runs parseReply and encodes the click URLs with the requesting profile. A second
 * callback takes the result and rejects a malformed page, or a page whose requesting user no
 * longer matches the one currentUser_ reports. Request-layer failures go to onFailure unchanged.
 */
#include <velotra/core/Article/VLTArticleRequest.h>

#include <velotra/core/Article/VLTArticleLoader.h>
#include <velotra/core/Models/VLTUserKey.h>
#include <velotra/core/Utils/VLTLog.h>
#include <velotra/core/Utils/VLTPageReading.h>
#include <velotra/platform/RunLoop/RunLoop.h>

namespace velotra {

namespace {
// Sent as a string value, not a nested object: the "types" parameter carries this text as it
// stands.
constexpr const char* kArticleTypes = R"({"NATIVE":[]})";
}  // namespace

VLTArticleRequest::VLTArticleRequest(std::shared_ptr<VLTRequest> request, VLTHostFacts::UserProfileGetter currentUser)
    : request_(std::move(request)), currentUser_(std::move(currentUser)) {}

Json VLTArticleRequest::makeParams(const std::string& unitId, std::uint64_t size,
                                   const std::vector<std::string>& categories,
                                   const std::optional<std::string>& queryKey, const VLTUserProfile& userProfile) {
    // Starting from the profile's dictionary lets each fixed key set below overwrite a same-named
    // profile key. A non-object dictionary is replaced by an empty object so the subscript
    // assignments always act on an object.
    Json out = userProfile.toDictionary();
    if (!out.is_object()) out = Json::object();
    out["unit_id"] = unitId;
    out["size"] = size;
    out["types"] = kArticleTypes;
    out["place_type"] = 0;
    // An empty key is left out just like a missing one, so both ask for the first page.
    if (queryKey && !queryKey->empty()) out["query_key"] = *queryKey;
    // Joins with commas and no trailing separator, e.g. {"a","b","c"} gives "a,b,c"; with no
    // categories the key is omitted entirely.
    if (!categories.empty()) {
        std::string joined;
        for (std::size_t i = 0; i < categories.size(); ++i) {
            if (i) joined += ',';
            joined += categories[i];
        }
        out["categories"] = joined;
    }
    return out;
}

std::optional<VLTArticleRequest::Page> VLTArticleRequest::parseReply(const Json& reply) {
    Page page;
    // Absence and null give an empty page here and for "result" and "articles" below; only a
    // present value of the wrong type gives nullopt, which loadArticles reports as a failure.
    if (reply.is_null()) return page;
    if (!reply.is_object()) return std::nullopt;
    auto resultIt = reply.find("result");
    if (resultIt == reply.end() || resultIt->is_null()) return page;
    if (!resultIt->is_object()) return std::nullopt;
    const Json& result = *resultIt;
    auto listIt = result.find("articles");
    if (listIt != result.end() && !listIt->is_null()) {
        if (!listIt->is_array()) return std::nullopt;
        page.articles.reserve(listIt->size());
        for (const Json& entry : *listIt) {
            // One non-object entry rejects the whole page, discarding the articles already built.
            if (!entry.is_object()) return std::nullopt;
            // Each item is built with the page's total size next to its entry.
            page.articles.push_back(makePageItem<VLTArticle>(listIt->size(), entry));
        }
    }
    // Read even when "articles" was absent, so an empty page can still carry a next-page key.
    page.queryKey = json::readString(result, "query_key");
    return page;
}

std::optional<VLTArticleRequest::Page> VLTArticleRequest::readyPage(const Json& reply,
                                                                   const std::shared_ptr<VLTUserProfile>& userProfile) {
    auto page = parseReply(reply);
    // Encoding happens only for a parsed page; nullopt passes through untouched.
    if (page) VLTArticleLoader::encodeClickUrls(page->articles, userProfile);
    return page;
}

void VLTArticleRequest::loadArticles(const std::string& unitId, std::uint64_t size,
                                     const std::vector<std::string>& categories,
                                     const std::optional<std::string>& queryKey,
                                     const std::shared_ptr<VLTUserProfile>& userProfile, SuccessHandler onSuccess,
                                     FailureHandler onFailure) {
    // The same log line is written when only request_ is missing. The failure is posted instead of
    // called, so onFailure never runs inside this call.
    if (!userProfile || !request_) {
        VLTLog("Cannot load articles without a user profile");
        platform::RunLoop::main().post([onFailure] {
            if (onFailure) onFailure(VLTError(VLTErrorCodeInvalidRequest));
        });
        return;
    }
    request_->getTakingReply(
        "content/articles", makeParams(unitId, size, categories, queryKey, *userProfile), VLTRequest::kDefaultTimeout,
        [userProfile, currentUser = currentUser_, onSuccess, onFailure](Json&& reply) {
            // Without onSuccess the reply is not parsed, and onFailure is not called either.
            if (!onSuccess) return;
            readPageOffMainThread<Page>(
                std::move(reply), [userProfile](const Json& reply) { return readyPage(reply, userProfile); },
                [onSuccess, onFailure, userProfile, currentUser](std::optional<Page> page) {
                    if (!page) {
                        VLTLog("Failed to parse articles response");
                        if (onFailure) onFailure(VLTError(VLTErrorCodeUnknown));
                        return;
                    }
                    // With an empty currentUser no check is made. Otherwise the key of the profile
                    // signed in now must equal the key of the profile the page was requested for.
                    if (currentUser && VLTUserKey::of(currentUser()) != VLTUserKey::of(userProfile)) {
                        VLTLog("A page of articles arrived after the user changed; it is not delivered");
                        if (onFailure) onFailure(VLTError(VLTErrorCodeInvalidRequest));
                        return;
                    }
                    onSuccess(std::move(page->articles), std::move(page->queryKey));
                });
        },
        [onFailure](const VLTError& error) {
            // The request layer's error is forwarded as it is, with no remapping of its code.
            if (onFailure) onFailure(error);
        });
}

}  // namespace velotra
