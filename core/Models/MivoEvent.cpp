/*
 * Builds campaign events from their JSON and provides the lookups that ads and articles share.
 * parseList fills an ordered list and a map keyed by type. findEvent reads that map, and
 * receivableLandedReward turns the landed event's reward into a double.
 */
#include <velotra/core/Models/MivoEvent.h>

#include <velotra/core/Utils/VLTJson.h>

namespace velotra {

MivoEvent::MivoEvent(const Json& dictionary)
    // "landed" is 0 and every other (or no) "event_type" is 0 too.
    : type_(MivoEventTypeLanded),
      trackingUrls_(json::readStringList(dictionary, "tracking_urls")),
      extra_(json::readObjectCopy(dictionary, "extra")) {
    // The reward is built from the reward object, or from an empty one when the key is missing, so
    // every event has a reward.
    reward_ = std::make_shared<MivoReward>(json::readObjectOrEmpty(dictionary, "reward"));
}

void MivoEvent::parseList(const Json* list, std::vector<std::shared_ptr<MivoEvent>>& events,
                          std::map<std::string, std::shared_ptr<MivoEvent>>& eventMap) {
    if (!list || !list->is_array()) return;
    // Space is reserved for every entry, non-objects included, so the list does not reallocate
    // while it fills.
    events.reserve(list->size());
    for (const Json& entry : *list) {
        if (!entry.is_object()) continue;
        auto event = std::make_shared<MivoEvent>(entry);
        // Assignment rather than insert, so a later event of the same type replaces the earlier
        // one in the map while both stay in the list.
        eventMap[mapKey(event->type())] = event;
        events.push_back(std::move(event));
    }
}

std::shared_ptr<MivoEvent> findEvent(const MivoEventMap& eventMap, MivoEventType type) {
    auto it = eventMap.find(MivoEvent::mapKey(type));
    return it == eventMap.end() ? nullptr : it->second;
}

double receivableLandedReward(const MivoEventMap& eventMap) {
    auto event = findEvent(eventMap, MivoEventTypeLanded);
    // Gives 0 without a landed event. A reward whose status is already received also gives 0,
    // through getReceivableAmount.
    return event && event->reward() ? static_cast<double>(event->reward()->getReceivableAmount()) : 0.0;
}

}  // namespace velotra
