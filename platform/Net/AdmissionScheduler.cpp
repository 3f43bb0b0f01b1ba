#include <velotra/platform/Net/AdmissionScheduler.h>

#include <algorithm>
#include <string_view>

namespace velotra::platform {

namespace {

// The host name of an origin that a transfer looks up first; nil for a
// numeric address (IPv6 in brackets, or digits and dots).
std::optional<std::string_view> hostToLookUp(std::string_view origin) {
    const auto start = origin.find("://");
    const auto end = origin.rfind(':');
    if (start == std::string_view::npos || end == std::string_view::npos || end <= start + 3) return std::nullopt;
    const std::string_view host = origin.substr(start + 3, end - start - 3);
    if (host.front() == '[' ||
        std::all_of(host.begin(), host.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); }))
        return std::nullopt;
    return host;
}

std::size_t laneIndex(AdmissionScheduler::Kind kind) {
    return kind == AdmissionScheduler::Kind::Bulk ? 1 : 0;
}

}  // namespace

AdmissionScheduler::~AdmissionScheduler() = default;

AdmissionScheduler::TicketPtr AdmissionScheduler::admitSlow(TicketPtr ticket, TimePoint now, bool deferred) {
    releaseHolds(now);
    Ticket& ref = *ticket;
    if (ref.kind_ == Kind::Service) {
        if (!deferred && serviceWaiting_.empty() && inFlight_ < limits_.maxInFlight) {
            ++inFlight_;
            return ticket;
        }
        enqueue(serviceWaiting_, std::move(ticket));
        return nullptr;
    }
    Lane& lane = laneFor(ref);
    ref.lane_ = &lane;
    if (!deferred && lane.waiting.empty() && mayStartOn(lane)) {
        startOn(lane, ref);
        return ticket;
    }
    const bool first = lane.waiting.empty();
    enqueue(lane.waiting, std::move(ticket));
    if (first) settle(lane);
    return nullptr;
}

AdmissionScheduler::TicketPtr AdmissionScheduler::next(TimePoint now) {
    releaseHolds(now);
    while (inFlight_ < limits_.maxInFlight) {
        if (!serviceWaiting_.empty()) {
            ++inFlight_;
            return unqueue(*serviceWaiting_.front());
        }
        if (thirdPartyInFlight_ >= limits_.thirdPartyInFlight) return nullptr;
        Lane* lane = nextReadyLane();
        if (!lane) return nullptr;
        if (!mayStartOn(*lane)) {
            // Its name closed since it turned ready (another lane of the name
            // started), or the process's lookups are taken: it waits for them.
            settle(*lane);
            continue;
        }
        auto ticket = unqueue(*lane->waiting.front());
        startOn(*lane, *ticket);
        leaveList(*lane);
        settle(*lane);  // behind every other lane that waits
        return ticket;
    }
    return nullptr;
}

AdmissionScheduler::Lane* AdmissionScheduler::nextReadyLane() const {
    Lane* other = ready_[0].empty() ? nullptr : ready_[0].front();
    Lane* bulk = bulkInFlight_ < limits_.bulkInFlight && !ready_[1].empty() ? ready_[1].front() : nullptr;
    if (other && (!bulk || other->turn < bulk->turn)) return other;
    return bulk;
}

void AdmissionScheduler::finishedThirdParty(Ticket& ticket, bool lookupAbandoned, TimePoint now) {
    Lane& lane = *ticket.lane_;
    // The lookup ends first, while the lane still counts the ticket (the
    // lanes its name opens may include this one).
    if (ticket.resolving_) endLookup(ticket, lookupAbandoned, now);
    ticket.lane_ = nullptr;
    --thirdPartyInFlight_;
    if (ticket.kind_ == Kind::Bulk) --bulkInFlight_;
    --lane.inFlight;
    settle(lane);
}

void AdmissionScheduler::endLookup(Ticket& ticket, bool abandoned, TimePoint now) {
    ticket.resolving_ = false;
    Name& name = *ticket.lane_->name;
    --name.lookups;
    --lookups_;
    if (abandoned) {
        // The lookup runs on: its name and a lookup place of the process stay
        // taken for the hold (one per name).
        if (name.hold)
            holds_.erase(*name.hold);
        else
            ++lookups_;
        name.hold = holds_.emplace(now + limits_.abandonedLookupHold, &name);
    }
    if (nameOpen(name)) openName(name);
    openLookups();
}

void AdmissionScheduler::releaseHolds(TimePoint now) {
    bool released = false;
    while (!holds_.empty() && holds_.begin()->first <= now) {
        Name& name = *holds_.begin()->second;
        holds_.erase(holds_.begin());
        name.hold.reset();
        --lookups_;
        released = true;
        if (nameOpen(name)) openName(name);
        eraseNameIfUnused(name);
    }
    if (released) openLookups();
}

AdmissionScheduler::Lane& AdmissionScheduler::laneFor(const Ticket& ticket) {
    auto [it, made] = lanes_[laneIndex(ticket.kind_)].try_emplace(ticket.origin_);
    Lane& lane = it->second;
    if (made) {
        lane.origin = it->first;
        lane.kind = ticket.kind_;
        if (auto host = hostToLookUp(lane.origin)) {
            auto [named, nameMade] = names_.try_emplace(std::string(*host));
            Name& name = named->second;
            if (nameMade) name.host = named->first;
            ++name.lanes;
            lane.name = &name;
        }
    }
    return lane;
}

bool AdmissionScheduler::nameOpen(const Name& name) const {
    return name.lookups + (name.hold ? 1 : 0) < limits_.lookupsPerName;
}

bool AdmissionScheduler::mayStartOn(const Lane& lane) const {
    if (inFlight_ >= limits_.maxInFlight || thirdPartyInFlight_ >= limits_.thirdPartyInFlight ||
        lane.inFlight >= limits_.perOrigin)
        return false;
    if (lane.kind == Kind::Bulk && bulkInFlight_ >= limits_.bulkInFlight) return false;
    return !lane.name || (nameOpen(*lane.name) && lookups_ < limits_.lookupsInFlight);
}

void AdmissionScheduler::startOn(Lane& lane, Ticket& ticket) {
    ++inFlight_;
    ++thirdPartyInFlight_;
    if (lane.kind == Kind::Bulk) ++bulkInFlight_;
    ++lane.inFlight;
    if (lane.name) {
        ticket.resolving_ = true;
        ++lane.name->lookups;
        ++lookups_;
    }
}

// Puts the lane where it belongs after a change: in the ready list when its
// head may start once a place of the process frees (at the back, for a new
// turn, unless it is there already), in its name's list or the lookup list
// when a lookup holds it, in no list when its origin's places are taken, or
// out of the map when nothing is left of it. The lane may be gone when this
// returns.
void AdmissionScheduler::settle(Lane& lane) {
    LaneList* list = nullptr;
    if (!lane.waiting.empty() && lane.inFlight < limits_.perOrigin) {
        if (lane.name && !nameOpen(*lane.name))
            list = &lane.name->waiting;
        else if (lane.name && lookups_ >= limits_.lookupsInFlight)
            list = &lookupWaiting_;
        else
            list = &ready_[laneIndex(lane.kind)];
    }
    if (list && list == lane.list) return;  // keeps its place
    leaveList(lane);
    if (!list) {
        if (lane.waiting.empty() && lane.inFlight == 0) eraseLane(lane);
        return;
    }
    if (list == &ready_[laneIndex(lane.kind)]) lane.turn = nextTurn_++;
    lane.list = list;
    lane.spot = list->insert(list->end(), &lane);
}

void AdmissionScheduler::leaveList(Lane& lane) {
    if (!lane.list) return;
    lane.list->erase(lane.spot);
    lane.list = nullptr;
}

void AdmissionScheduler::eraseLane(Lane& lane) {
    Name* name = lane.name;
    auto& byOrigin = lanes_[laneIndex(lane.kind)];
    byOrigin.erase(byOrigin.find(lane.origin));
    if (!name) return;
    --name->lanes;
    eraseNameIfUnused(*name);
}

void AdmissionScheduler::eraseNameIfUnused(Name& name) {
    if (name.lanes == 0 && name.lookups == 0 && !name.hold) names_.erase(names_.find(name.host));
}

// Lanes that waited for the name's lookups look again.
void AdmissionScheduler::openName(Name& name) {
    while (!name.waiting.empty() && nameOpen(name)) settle(*name.waiting.front());
}

// As many lanes as lookup places are free look again, first come first; the
// lanes turn ready and next() starts them in turn (one that finds the places
// taken again waits at the back).
void AdmissionScheduler::openLookups() {
    for (std::size_t free = limits_.lookupsInFlight - std::min(lookups_, limits_.lookupsInFlight);
         free > 0 && !lookupWaiting_.empty(); --free)
        settle(*lookupWaiting_.front());
}

AdmissionScheduler::TicketPtr AdmissionScheduler::takeExpired(TimePoint now) {
    if (expiries_.empty() || expiries_.begin()->first > now) return nullptr;
    Ticket& ticket = *expiries_.begin()->second;
    Lane* lane = std::exchange(ticket.lane_, nullptr);
    auto owned = unqueue(ticket);
    if (lane && lane->waiting.empty()) settle(*lane);
    return owned;
}

void AdmissionScheduler::dropWaiting(const std::function<bool(const Ticket&)>& drop, TimePoint now) {
    releaseHolds(now);
    auto dropFrom = [&](Queue& queue) {
        for (auto it = queue.begin(); it != queue.end();) {
            Ticket& ticket = **it;
            ++it;
            if (drop(ticket)) unqueue(ticket);
        }
    };
    dropFrom(serviceWaiting_);
    for (auto& byOrigin : lanes_) {
        for (auto it = byOrigin.begin(); it != byOrigin.end();) {
            Lane& lane = it->second;
            ++it;  // settle may erase the lane
            dropFrom(lane.waiting);
            if (lane.waiting.empty()) settle(lane);
        }
    }
}

std::optional<AdmissionScheduler::TimePoint> AdmissionScheduler::nextChange() const {
    std::optional<TimePoint> due;
    if (!expiries_.empty()) due = expiries_.begin()->first;
    if (!holds_.empty() && (!due || holds_.begin()->first < *due)) due = holds_.begin()->first;
    return due;
}

void AdmissionScheduler::clear() {
    for (auto& list : ready_) list.clear();
    lookupWaiting_.clear();
    holds_.clear();
    expiries_.clear();
    serviceWaiting_.clear();
    for (auto& byOrigin : lanes_) byOrigin.clear();
    names_.clear();
    inFlight_ = thirdPartyInFlight_ = bulkInFlight_ = lookups_ = waiting_ = 0;
}

void AdmissionScheduler::enqueue(Queue& queue, TicketPtr ticket) {
    Ticket& ref = *ticket;
    queue.push_back(std::move(ticket));
    ref.queue_ = &queue;
    ref.place_ = std::prev(queue.end());
    ref.expiry_ = expiries_.emplace_hint(expiries_.end(), ref.deadline_, &ref);
    ++waiting_;
}

AdmissionScheduler::TicketPtr AdmissionScheduler::unqueue(Ticket& ticket) {
    auto owned = std::move(*ticket.place_);
    ticket.queue_->erase(ticket.place_);
    ticket.queue_ = nullptr;
    expiries_.erase(ticket.expiry_);
    --waiting_;
    return owned;
}

}  // namespace velotra::platform
