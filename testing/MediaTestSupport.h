#pragma once

// Scripted back ends of the media player and the VAST ads manager (tests only).

#include <velotra/platform/Foundation/Error.h>
#include <velotra/platform/Media/MediaEngine.h>
#include <velotra/platform/Media/VastAdEngine.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotra::platform {
class VastAdsManager;
}

namespace velotra::testing {

/// What the catalogue says of one URL: the item becomes ready with
/// `duration` (or fails with `error`) `readyAfter` seconds on the clock after
/// the player asks.
struct MediaEntry {
    double duration = 30;
    double readyAfter = 0;
    std::optional<platform::Error> error;
};

/// The code a catalogue engine fails an item with when its URL is not in the
/// catalogue (domain media_error::kDomain).
inline constexpr std::int64_t kMediaNotInCatalogue = 5;

/// URL text to entry; a URL that is not in it fails with kMediaNotInCatalogue.
struct MediaCatalogue {
    std::map<std::string, MediaEntry> entries;
    /// URLs the engines were asked to load, in order.
    std::vector<std::string> loaded;
};

/// A media engine that answers from a catalogue on the clock, fetching nothing.
class CatalogueMediaEngine : public platform::MediaEngine {
public:
    explicit CatalogueMediaEngine(std::shared_ptr<MediaCatalogue> catalogue) : catalogue_(std::move(catalogue)) {}
    void load(const std::shared_ptr<platform::MediaItem>& item) override;

private:
    std::shared_ptr<MediaCatalogue> catalogue_;
};

/// Makes every new media player use a CatalogueMediaEngine over the returned
/// catalogue (the process reset puts the default back).
std::shared_ptr<MediaCatalogue> installMediaCatalogue();

/// A VAST ad engine that the test moves: nothing advances by itself.
class ScriptedVastAdEngine : public platform::VastAdEngine {
public:
    /// The manager's engine when it is a scripted one, else null.
    static std::shared_ptr<ScriptedVastAdEngine> of(const platform::VastAdsManager& manager);

    /// The ad's position moves to `seconds` (reported when it plays).
    void moveTo(double seconds);
    /// The ad plays to its end.
    void finish();
    /// A playback failure; `message` may be nil.
    void fail(std::int64_t code, std::optional<std::string> message);

    /// Commands heard, in order: "begin", "halt", "proceed", "stop".
    const std::vector<std::string>& commands() const { return commands_; }

    void begin(double duration) override;
    void halt() override;
    void proceed() override;
    void stop() override;
    double position() const override { return position_; }

private:
    std::vector<std::string> commands_;
    double duration_ = 0;
    double position_ = 0;
    bool running_ = false;
};

/// Makes every new VAST ads manager use a ScriptedVastAdEngine.
void installScriptedVastEngines();

/// A VAST root holding elements nested `depth` deep, itself included; each
/// nested element carries an attribute value with a ">" in it.
std::string vastNestedDocument(std::size_t depth);

}  // namespace velotra::testing
