// What the demo shows of the kit's inside, which a host does not reach: the
// device facts and default request values, the analytics store, the click
// URL's check value, the stored bearer token, and the reward road that the
// kit's ad views take on a click, driven here by hand. Only Internals.cpp
// includes the kit's private headers; the rest of the demo builds against
// the public ones alone.
#pragma once

#include <velotra/core/Lib/Insight/MivoInsightProvider.h>
#include <velotra/core/Models/VLTAd.h>
#include <velotra/platform/UI/ViewController.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace demo {

// Where the kit found its resources.
std::string resourceDirectory();

// The device facts and the default parameters of every request.
void printDeviceFacts();

// The headers every request to the kit's servers carries; the bearer token's
// value is not shown.
void printDefaultHeaders();

// Asks the analytics module for its app info once more and prints it.
void printAppInfo(velotra::MivoInsightProvider& provider, const std::string& appId);

// The analytics database `databaseName`, opened once (its connection and
// schema check) and read as often as the demo looks at it.
class StoredEvents {
public:
    explicit StoredEvents(const std::string& databaseName);
    ~StoredEvents();
    // Prints the stored events; returns how many.
    std::size_t print() const;
    std::size_t count() const;

private:
    struct Store;
    std::unique_ptr<Store> store_;
};

// Whether the click URL's check value matches its twelve signed fields.
bool clickUrlMatchesChecksum(const std::string& url);

// Whether the kit still holds a bearer token.
bool authTokenStored();

// Closes an interstitial screen as its close button would: the
// handler hears of it first, then the screen is dismissed.
void closeInterstitialScreen(const std::shared_ptr<velotra::platform::ViewController>& screen);

// Presents the landscape interstitial dialog of `ad` from `presenter`, as the
// interstitial handler does while the device is held in landscape (a host on
// Linux has no device to turn). Answers the dialog.
std::shared_ptr<velotra::platform::ViewController> presentLandscapeInterstitial(
    const std::shared_ptr<velotra::VLTAd>& ad, const std::shared_ptr<velotra::platform::ViewController>& presenter);

// Trackers, landing rewards and a video reward over `ads`, as the kit's ad
// views run them; prints each step and result.
bool runRewardRoad(const std::vector<std::shared_ptr<velotra::VLTAd>>& ads);

}  // namespace demo
