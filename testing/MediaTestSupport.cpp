/*
 * Implements the scripted media and VAST back ends. The catalogue engine settles each load on the
 * main run loop from a shared MediaCatalogue. The VAST engine only records the commands it hears,
 * and reports positions, ends and failures when the test calls it. The install functions swap the
 * default engine factories through the test-access hooks, so players and managers created
 * afterwards pick these engines up. The factory captures the shared catalogue, so the test can
 * keep editing entries after installing it.
 */
#include <velotra/testing/MediaTestSupport.h>

#include <velotra/platform/Media/MediaPlayer.h>
#include <velotra/platform/Media/VastAdsManager.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/testing/TestAccess.h>

namespace velotra::testing {

// The URL is recorded before the lookup, so `loaded` lists unknown URLs too. The item is held
// weakly: if the player drops its item before the posted task runs, it gets no callback.
void CatalogueMediaEngine::load(const std::shared_ptr<platform::MediaItem>& item) {
    const std::string url = item->url().absoluteString();
    catalogue_->loaded.push_back(url);
    std::weak_ptr<platform::MediaItem> weak = item;
    auto found = catalogue_->entries.find(url);
    // An unknown URL fails through a posted task, not inside load itself.
    if (found == catalogue_->entries.end()) {
        platform::RunLoop::main().post([weak] {
            if (auto i = weak.lock())
                fail(i, platform::Error(platform::media_error::kDomain, kMediaNotInCatalogue,
                                        "not in the test catalogue"));
        });
        return;
    }
    // The entry is copied, so editing the catalogue after load does not change this item's
    // outcome. With readyAfter 2, the item becomes ready (or fails) once the clock has moved 2
    // seconds; with 0, it still waits for the run loop.
    const MediaEntry entry = found->second;
    platform::RunLoop::main().postAfter(platform::seconds(entry.readyAfter), [weak, entry] {
        auto i = weak.lock();
        if (!i) return;
        if (entry.error) fail(i, *entry.error);
        else ready(i, entry.duration);
    });
}

std::shared_ptr<MediaCatalogue> installMediaCatalogue() {
    auto catalogue = std::make_shared<MediaCatalogue>();
    MediaEngineTestAccess::setDefaultFactory([catalogue] { return std::make_shared<CatalogueMediaEngine>(catalogue); });
    return catalogue;
}

std::shared_ptr<ScriptedVastAdEngine> ScriptedVastAdEngine::of(const platform::VastAdsManager& manager) {
    return std::dynamic_pointer_cast<ScriptedVastAdEngine>(manager.engine());
}

// The position is stored even while halted but reported only while running, so a halted ad shows
// it through position() without a report.
void ScriptedVastAdEngine::moveTo(double seconds) {
    position_ = seconds;
    if (running_) reportPosition(seconds);
}

// Finishing jumps the position to the duration given to begin; before any begin, that duration is
// 0.
void ScriptedVastAdEngine::finish() {
    position_ = duration_;
    running_ = false;
    reportEnded();
}

void ScriptedVastAdEngine::fail(std::int64_t code, std::optional<std::string> message) {
    running_ = false;
    reportFailed(code, std::move(message));
}

// Each command is journaled before its effect. begin resets the position to 0 and starts running
// without reporting anything.
void ScriptedVastAdEngine::begin(double duration) {
    commands_.push_back("begin");
    duration_ = duration;
    position_ = 0;
    running_ = true;
}

void ScriptedVastAdEngine::halt() {
    commands_.push_back("halt");
    running_ = false;
}

void ScriptedVastAdEngine::proceed() {
    commands_.push_back("proceed");
    running_ = true;
}

void ScriptedVastAdEngine::stop() {
    commands_.push_back("stop");
    running_ = false;
}

void installScriptedVastEngines() {
    VastAdEngineTestAccess::setDefaultFactory([] { return std::make_shared<ScriptedVastAdEngine>(); });
}

// For depth 3 this gives <VAST version="3.0"><a x='>'><a x='>'></a></a></VAST>; depth 0 or 1 gives
// the bare root.
std::string vastNestedDocument(std::size_t depth) {
    std::string text = "<VAST version=\"3.0\">";
    for (std::size_t i = 1; i < depth; ++i) text += "<a x='>'>";
    for (std::size_t i = 1; i < depth; ++i) text += "</a>";
    return text + "</VAST>";
}

}  // namespace velotra::testing
