#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace velotra::platform {

/// Decides which transfers of the process may start now, and which wait.
/// It needs no socket: the HTTP transport (its driver) hands it each
/// transfer as a ticket, asks it which may start, and tells it when a started
/// one has looked up its name and when one ended. Main thread only, like the
/// transport; every call is a plain call, and the kit's own calls go through
/// inline code when nothing holds them.
///
/// The rules, with the limits given at construction:
/// - A ticket counts as in flight from the moment it is handed out (by
///   admit() or next()) until finished(): started, failed to start or ended.
/// - Nothing starts while maxInFlight are in flight.
/// - The kit's own service calls take no place of an origin and start before
///   every other waiting ticket, in the order sent. Every other ticket (a
///   third party's: trackers, pages, images) starts only while fewer than
///   thirdPartyInFlight of them are in flight, so maxInFlight -
///   thirdPartyInFlight places are always the kit's: a service call starts at
///   once whatever third parties do.
/// - A third-party ticket waits in its lane (origin and kind), in the order
///   sent, until fewer than perOrigin of the lane are in flight (and, for a
///   bulk one, fewer than bulkInFlight bulk ones in all).
/// - A ticket whose origin names a host (not a numeric address) looks the
///   name up first: it starts only while fewer than lookupsPerName lookups of
///   that name and fewer than lookupsInFlight lookups of the process are in
///   flight. A lookup ends when the driver says so (lookedUp()); one that its
///   ticket abandoned (it ended while the lookup ran; the lookup runs on)
///   counts for abandonedLookupHold more, once per name.
/// - Lanes whose head may start take turns: a lane that has just started a
///   ticket goes behind every other lane that waits, so one origin's queue
///   never holds another origin's tickets for more than one turn each.
/// - A waiting ticket whose deadline passes is handed back by takeExpired(),
///   never started.
class AdmissionScheduler {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    enum class Kind : std::uint8_t { Service, Other, Bulk };

    struct Limits {
        std::size_t maxInFlight;
        std::size_t thirdPartyInFlight;
        std::size_t perOrigin;
        std::size_t bulkInFlight;
        std::size_t lookupsPerName;
        std::size_t lookupsInFlight;
        std::chrono::milliseconds abandonedLookupHold;
    };

    struct Lane;
    struct Name;

    /// One transfer, as the scheduler sees it. The driver's transfer derives
    /// from it; the scheduler owns a ticket while it waits.
    class Ticket {
    public:
        /// `origin` ("scheme://host:port") is read for every kind but Service.
        Ticket(Kind kind, TimePoint deadline, std::string origin)
            : kind_(kind), deadline_(deadline), origin_(std::move(origin)) {}
        virtual ~Ticket() = default;
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;

        Kind kind() const { return kind_; }
        TimePoint deadline() const { return deadline_; }
        const std::string& origin() const { return origin_; }

    private:
        friend class AdmissionScheduler;
        using Queue = std::list<std::unique_ptr<Ticket>>;
        using Expiries = std::multimap<TimePoint, Ticket*>;

        Kind kind_;
        TimePoint deadline_;
        std::string origin_;
        // Its lane while it waits or is in flight; null for a service call.
        Lane* lane_ = nullptr;
        // Counts as a lookup of its lane's name.
        bool resolving_ = false;
        // Where it waits, while it waits.
        Queue* queue_ = nullptr;
        Queue::iterator place_;
        Expiries::iterator expiry_;
    };
    using TicketPtr = std::unique_ptr<Ticket>;

    explicit AdmissionScheduler(const Limits& limits) : limits_(limits) {}
    ~AdmissionScheduler();
    AdmissionScheduler(const AdmissionScheduler&) = delete;
    AdmissionScheduler& operator=(const AdmissionScheduler&) = delete;

    /// A ticket sent at `now`: handed back when it may start now (it is in
    /// flight from then on), else kept waiting (null). A `deferred` ticket is
    /// always kept, to be handed out by next() (the driver starts it later).
    TicketPtr admit(TicketPtr ticket, TimePoint now, bool deferred = false) {
        if (ticket->kind_ == Kind::Service && !deferred && serviceWaiting_.empty() &&
            inFlight_ < limits_.maxInFlight) {
            ++inFlight_;
            return ticket;
        }
        return admitSlow(std::move(ticket), now, deferred);
    }

    /// The next waiting ticket that may start now (in flight from then on),
    /// or null: service calls first, then the lanes in turn.
    TicketPtr next(TimePoint now);

    /// Whether next() would hand out a ticket now.
    bool mayStartWaiting() const;

    /// The started ticket's name lookup ended (it opened or reused a connection).
    void lookedUp(Ticket& ticket, TimePoint now) {
        if (ticket.resolving_) endLookup(ticket, false, now);
    }

    /// A ticket handed out ended: its place frees. `lookupAbandoned`: it
    /// ended while its lookup ran, which runs on.
    void finished(Ticket& ticket, bool lookupAbandoned, TimePoint now) {
        --inFlight_;
        if (ticket.kind_ != Kind::Service) finishedThirdParty(ticket, lookupAbandoned, now);
    }

    /// A waiting ticket whose deadline is at or before `now` (never
    /// started; its place in the queue is gone), or null.
    TicketPtr takeExpired(TimePoint now);

    /// Drops (destroys) every waiting ticket `drop` answers true for.
    void dropWaiting(const std::function<bool(const Ticket&)>& drop, TimePoint now);

    /// When the next waiting ticket expires or the next abandoned lookup's
    /// hold ends (something may change then without a call); nil for never.
    std::optional<TimePoint> nextChange() const;

    std::size_t inFlight() const { return inFlight_; }
    std::size_t waiting() const { return waiting_; }

    /// Forgets everything: waiting tickets are destroyed, and tickets in
    /// flight must not be reported any more.
    void clear();

private:
    using Queue = Ticket::Queue;
    using LaneList = std::list<Lane*>;

    TicketPtr admitSlow(TicketPtr ticket, TimePoint now, bool deferred);
    void finishedThirdParty(Ticket& ticket, bool lookupAbandoned, TimePoint now);
    void endLookup(Ticket& ticket, bool abandoned, TimePoint now);
    void releaseHolds(TimePoint now);
    Lane& laneFor(const Ticket& ticket);
    bool nameOpen(const Name& name) const;
    bool mayStartOn(const Lane& lane) const;
    void startOn(Lane& lane, Ticket& ticket);
    void settle(Lane& lane);
    void leaveList(Lane& lane);
    void eraseLane(Lane& lane);
    void eraseNameIfUnused(Name& name);
    void openName(Name& name);
    void openLookups();
    Lane* nextReadyLane() const;
    void enqueue(Queue& queue, TicketPtr ticket);
    TicketPtr unqueue(Ticket& ticket);

    Limits limits_;
    std::size_t inFlight_ = 0;
    std::size_t thirdPartyInFlight_ = 0;
    std::size_t bulkInFlight_ = 0;
    // Lookups of the process: in flight, and one per name held after an abandoned one.
    std::size_t lookups_ = 0;
    std::size_t waiting_ = 0;
    std::uint64_t nextTurn_ = 0;
    Queue serviceWaiting_;
    std::unordered_map<std::string, Lane> lanes_[2];
    std::unordered_map<std::string, Name> names_;
    // Lanes whose head may start once a place of the process frees, by turn
    // (other and bulk); lanes that wait for a lookup place of the process.
    LaneList ready_[2];
    LaneList lookupWaiting_;
    Ticket::Expiries expiries_;
    // Names held by an abandoned lookup, by the end of the hold.
    std::multimap<TimePoint, Name*> holds_;
};

/// The transfers of one origin and kind that wait, and how many are in flight.
struct AdmissionScheduler::Lane {
    std::string origin;
    Kind kind = Kind::Other;
    // The host name looked up first; null for a numeric address.
    Name* name = nullptr;
    std::size_t inFlight = 0;
    Queue waiting;
    // The list it waits in (ready, its name's or the lookup list), if any.
    LaneList* list = nullptr;
    LaneList::iterator spot;
    std::uint64_t turn = 0;
};

/// A host name: its lookups in flight, the hold after an abandoned one, and
/// the lanes that wait for it to open.
struct AdmissionScheduler::Name {
    std::string host;
    std::size_t lookups = 0;
    std::size_t lanes = 0;
    std::optional<std::multimap<TimePoint, Name*>::iterator> hold;
    LaneList waiting;
};

}  // namespace velotra::platform
