#pragma once
// Test support of the native ad views (tests only).

#include <velotra/core/Models/VLTAd.h>
#include <velotra/native/Ad/VLTNativeAdInteractorProtocol.h>
#include <velotra/platform/UI/View.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotra::testing {

/// An interactor that writes each call into a journal (shared with a
/// recording view, so the order across both shows) and keeps the callbacks
/// and signals for the test to settle. recordImpression marks the ad
/// impressed, as the real trackers do. Kept callbacks and signals hold their
/// presenters, and the presenters this interactor: release() ends that.
class FakeNativeAdInteractor : public VLTNativeAdInteractorProtocol {
public:
    explicit FakeNativeAdInteractor(std::vector<std::string>& journal) : journal_(journal) {}
    void fetchVideoAdMetadata(const std::shared_ptr<VLTCreative>&, MetadataCompletion done) override {
        journal_.push_back("metadata");
        metadataDone = std::move(done);
    }
    void requestReward(const std::shared_ptr<VLTAd>&, StartCallback start, CompleteCallback done) override {
        journal_.push_back("reward");
        rewardStart = std::move(start);
        rewardDone = std::move(done);
    }
    platform::Signal<int> requestConversionTracking(const std::shared_ptr<VLTAd>&, const std::optional<std::string>& url,
                                          const std::shared_ptr<platform::View>& view) override {
        journal_.push_back("conversion " + url.value_or("nil") + (view ? "" : " no-view"));
        return conversion;
    }
    void recordImpression(const std::shared_ptr<VLTAd>& ad) override {
        journal_.push_back("recordImpression");
        ad->setAsImpressed();
    }
    void recordClick(const std::shared_ptr<VLTAd>&) override { journal_.push_back("recordClick"); }
    void recordPlayTime(const std::shared_ptr<VLTAd>&, double s) override {
        journal_.push_back("playtime " + std::to_string(static_cast<int>(s)));
    }
    void openUrl(const platform::URL& url, const std::shared_ptr<VLTAd>& ad) override { openUrl(url, ad, nullptr, nullptr); }
    void openUrl(const platform::URL& url, const std::shared_ptr<VLTAd>&, StartCallback start, CompleteCallback done) override {
        journal_.push_back("open " + url.absoluteString() + (done ? " +callbacks" : ""));
        landingStart = std::move(start);
        landingDone = std::move(done);
    }
    void recordClickState(const platform::URL& url) override { journal_.push_back("clickState " + url.absoluteString()); }
    void openSkStoreProduct(const platform::URL& url) override { journal_.push_back("store " + url.absoluteString()); }
    platform::Signal<int> checkLandingTransition(const std::shared_ptr<platform::View>&) override {
        journal_.push_back("transition");
        return transition;
    }

    /// Drops every kept callback and signal: they hold their presenters, which
    /// hold this interactor. Fixtures call it when they end.
    void release() {
        metadataDone = nullptr;
        rewardStart = landingStart = nullptr;
        rewardDone = landingDone = nullptr;
        conversion = {};
        transition = {};
    }

    MetadataCompletion metadataDone;
    StartCallback rewardStart, landingStart;
    CompleteCallback rewardDone, landingDone;
    platform::Signal<int> conversion, transition;

private:
    std::vector<std::string>& journal_;
};

}  // namespace velotra::testing
