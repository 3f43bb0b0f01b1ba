#pragma once

#include <velotra/core/Article/VLTArticleRequestProtocol.h>
#include <velotra/core/Models/VLTHostFacts.h>
#include <velotra/core/Network/VLTRequest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotra {

/// The campaign API's "content/articles" call over a VLTRequest (the
/// provider's articleRequest makes one on the version-3 campaign address,
/// default parameters on).
///
/// GET "content/articles", 5 s, parameters (a later key replaces an earlier
/// one): the profile's dictionary; "unit_id"; "size"; "types" the text
/// {"NATIVE":[]}; "place_type" 0; "query_key" when non-nil and not empty;
/// "categories" joined with "," when there are any.
class VLTArticleRequest : public VLTArticleRequestProtocol {
public:
    /// The reply of one page, read.
    struct Page {
        ArticleList articles;
        std::optional<std::string> queryKey;
    };

    /// `initWithVLTRequest:`. `currentUser` answers the profile signed in
    /// now: a page is the user's it was asked for, so one that is ready after
    /// another user (or nobody) signed in fails with code 2 instead of being
    /// delivered as the current user's. Without it no page is checked.
    explicit VLTArticleRequest(std::shared_ptr<VLTRequest> request, VLTHostFacts::UserProfileGetter currentUser = {});

    const std::shared_ptr<VLTRequest>& request() const { return request_; }

    /// A reply is read off the main thread (readPageOffMainThread): the
    /// articles are built and their click URLs encoded with `userProfile` on
    /// the background queue, and the ready page goes to onSuccess on the main
    /// queue. A large page's articles are freed off the main thread (makePageItem).
    ///
    /// Without onSuccess the reply is dropped unread. A reply that is not an
    /// object, whose "result" is not an object, whose "articles" is not a list
    /// or holds anything but objects logs "Failed to parse articles response"
    /// and fails with code 0; a reply without "result" or "articles" is an
    /// empty page. A failed GET passes the request layer's VLTError on
    /// unchanged. Without a profile nothing is sent and the call fails with code 2.
    void loadArticles(const std::string& unitId, std::uint64_t size, const std::vector<std::string>& categories,
                      const std::optional<std::string>& queryKey, const std::shared_ptr<VLTUserProfile>& userProfile,
                      SuccessHandler onSuccess, FailureHandler onFailure) override;

    /// The parameter set of a page, as loadArticles sends it (before the
    /// request layer's default parameters).
    static Json makeParams(const std::string& unitId, std::uint64_t size, const std::vector<std::string>& categories,
                           const std::optional<std::string>& queryKey, const VLTUserProfile& userProfile);

    /// Reads a "content/articles" reply: articles under "result" then
    /// "articles" in order, and the query key under "result" then "query_key"
    /// (a number reads as its text). Nil when the shape is wrong.
    static std::optional<Page> parseReply(const Json& reply);

    /// parseReply, then every article's click URL encoded with `userProfile`
    /// (VLTArticleLoader::encodeClickUrls): the page as loadArticles delivers
    /// it. Any thread.
    static std::optional<Page> readyPage(const Json& reply, const std::shared_ptr<VLTUserProfile>& userProfile);

    /// Yes: see readyPage.
    bool encodesClickUrls() const override { return true; }

private:
    std::shared_ptr<VLTRequest> request_;
    VLTHostFacts::UserProfileGetter currentUser_;
};

}  // namespace velotra
