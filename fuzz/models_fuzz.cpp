// Any bytes, read as an "ads" reply, a "content/articles" reply and a video
// metadata reply, become models without a crash, a leak or undefined
// behaviour; every derived value is computed once as well.
#include <velotra/core/Models/VLTAd.h>
#include <velotra/core/Models/VLTArticle.h>
#include <velotra/core/Models/VLTVideoAdMetadata.h>
#include <velotra/core/Utils/VLTJson.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using velotra::Json;

namespace {

// Each model value is added into this volatile so that the compiler cannot drop the getters as
// unused. It is written as sink = sink + … because compound assignment to a volatile is deprecated
// in C++20.
volatile double sink = 0;

// Reads the identifier and both tracking lists, then runs the two state-changing setters, so every
// parsed ad and article also goes through its mutations.
void consumeTrackable(velotra::VLTTrackable& item) {
    sink = sink + static_cast<double>(item.identifier().size() + item.impressionTrackingUrls().size() +
                                      item.clickTrackingUrls().size());
    item.setAsImpressed();
    item.setAsClicked();
}

void consumeCreative(velotra::VLTCreative& creative) {
    sink = sink + creative.width() + creative.height() + creative.landingType() + creative.type();
    // Replaces the creative's metadata with one built from an empty object, so the setter runs on
    // every ad whatever the reply held.
    auto metadata = std::make_shared<velotra::VLTVideoAdMetadata>(Json::object());
    creative.setVideoAdMetadata(metadata);
}

// The list under "result" then key, as the reply's shape allows.
const Json* page(const Json& reply, const char* key) {
    const Json* result = velotra::json::readObject(reply, "result");
    return result ? velotra::json::readArray(*result, key) : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // With exceptions off, invalid JSON yields a discarded value rather than throwing; such input
    // is simply not a reply.
    Json reply = Json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (reply.is_discarded()) return 0;

    // A fixed fetch time makes a replayed input behave exactly as it did when found.
    auto fetchedAt = velotra::platform::Clock::WallTime(std::chrono::seconds(1767225600));
    if (const Json* ads = page(reply, "ads")) {
        for (const Json& entry : *ads) {
            // The model constructors are only handed objects; other entries in the list are
            // skipped.
            if (!entry.is_object()) continue;
            auto ad = std::make_shared<velotra::VLTAd>(entry, "unit", fetchedAt);
            consumeTrackable(*ad);
            consumeCreative(*ad->creative());
            // The booleans and the ttl are converted to double and added in, so each derived
            // getter is evaluated at least once per ad.
            sink = sink + ad->getTotalReward() + ad->getAvailableReward() + ad->getReceivableEventReward() +
                   static_cast<double>(ad->isParticipated() + ad->isActionType() + ad->ttl()) +
                   ad->product()->price() + ad->product()->discountedPrice();
            sink = sink + static_cast<double>(ad->playtimeTrackingParams().size());
        }
    }
    if (const Json* articles = page(reply, "articles")) {
        for (const Json& entry : *articles) {
            if (!entry.is_object()) continue;
            auto article = std::make_shared<velotra::VLTArticle>(entry);
            consumeTrackable(*article);
            // Only the remainder of the creation time is used, so a huge count cannot dominate the
            // sum.
            sink = sink + article->getEventReward() +
                   static_cast<double>(article->createdAt().time_since_epoch().count() % 7);
        }
    }
    // The metadata reader gets the whole reply, whatever its shape, not one list taken from it.
    velotra::VLTVideoAdMetadata metadata(reply);
    // The second call passes a bound far beyond any real duration, so the method also runs on an
    // extreme argument.
    sink = sink + metadata.getMinimumTime(15.0) + metadata.getMinimumTime(1e300) +
           static_cast<double>(metadata.postbackParams().size() + metadata.playtimeParams().size());
    return 0;
}
