#include <velotra/platform/Net/AdmissionScheduler.h>

#include <velotra/platform/RunLoop/Clock.h>

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

using velotra::platform::AdmissionScheduler;
using velotra::platform::ManualClock;
using Kind = AdmissionScheduler::Kind;

namespace {

// Small limits, so that a case shows each rule in a few steps.
constexpr AdmissionScheduler::Limits kLimits{
    /*maxInFlight*/ 6,  /*thirdPartyInFlight*/ 4, /*perOrigin*/ 2,
    /*bulkInFlight*/ 3, /*lookupsPerName*/ 1,     /*lookupsInFlight*/ 2,
    /*abandonedLookupHold*/ std::chrono::seconds(10)};

struct Named : AdmissionScheduler::Ticket {
    Named(std::string name, Kind kind, AdmissionScheduler::TimePoint deadline, std::string origin)
        : Ticket(kind, deadline, std::move(origin)), name(std::move(name)) {}
    std::string name;
};

// The scheduler driven as the transport drives it, on a manual clock. Each
// step is one line:
//   send NAMES [ORIGIN|service] [bulk] [TIMEOUT]   NAMES: "a0" or "a0-a3"
//   finish NAME [abandoned]   a handed-out ticket ended (lookup abandoned)
//   looked NAME               its name's lookup ended
//   cancel NAME               a waiting ticket is dropped
//   wait DURATION             the clock moves ("250ms", "10s")
// After each step the driver takes what expired, then what may start,
// until nothing: the step's outcome is "+x" for each start and "!x" for
// each time-out, in order.
class Room {
public:
    std::string step(const std::string& line) {
        std::istringstream in(line);
        std::string verb, what;
        in >> verb >> what;
        events_.clear();
        if (verb == "send") {
            send(what, in);
        } else if (verb == "finish") {
            std::string how;
            in >> how;
            auto it = inFlight_.find(what);
            if (it == inFlight_.end()) return "no " + what + " in flight";
            scheduler_.finished(*it->second, how == "abandoned", clock_.monotonicNow());
            inFlight_.erase(it);
        } else if (verb == "looked") {
            scheduler_.lookedUp(*inFlight_.at(what), clock_.monotonicNow());
        } else if (verb == "cancel") {
            scheduler_.dropWaiting([&](const AdmissionScheduler::Ticket& t) { return nameOf(t) == what; },
                                   clock_.monotonicNow());
        } else if (verb == "wait") {
            clock_.advance(duration(what));
        } else {
            return "bad step: " + line;
        }
        const auto now = clock_.monotonicNow();
        while (auto expired = scheduler_.takeExpired(now)) record("!", *expired);
        while (auto started = scheduler_.next(now)) take(std::move(started));
        return events_;
    }

    const AdmissionScheduler& scheduler() const { return scheduler_; }

private:
    static const std::string& nameOf(const AdmissionScheduler::Ticket& t) { return static_cast<const Named&>(t).name; }

    static std::chrono::milliseconds duration(const std::string& text) {
        const long n = std::stol(text);
        return text.size() > 2 && text.substr(text.size() - 2) == "ms" ? std::chrono::milliseconds(n)
                                                                       : std::chrono::seconds(n);
    }

    // "a0-a3" is a0, a1, a2, a3.
    static std::vector<std::string> names(const std::string& spec) {
        const auto dash = spec.find('-');
        if (dash == std::string::npos) return {spec};
        const auto digits = spec.find_first_of("0123456789");
        const std::string prefix = spec.substr(0, digits);
        std::vector<std::string> out;
        for (int i = std::stoi(spec.substr(digits)); i <= std::stoi(spec.substr(dash + prefix.size() + 1)); ++i)
            out.push_back(prefix + std::to_string(i));
        return out;
    }

    void send(const std::string& what, std::istringstream& in) {
        std::string origin, word;
        Kind kind = Kind::Other;
        auto timeout = std::chrono::milliseconds(std::chrono::seconds(60));
        in >> origin;
        if (origin == "service") kind = Kind::Service;
        while (in >> word) {
            if (word == "bulk")
                kind = Kind::Bulk;
            else
                timeout = duration(word);
        }
        for (const auto& name : names(what)) {
            const auto now = clock_.monotonicNow();
            auto ticket = std::make_unique<Named>(name, kind, now + timeout, kind == Kind::Service ? "" : origin);
            if (auto started = scheduler_.admit(std::move(ticket), now)) take(std::move(started));
        }
    }

    void take(AdmissionScheduler::TicketPtr ticket) {
        record("+", *ticket);
        inFlight_[nameOf(*ticket)] = std::move(ticket);
    }

    void record(const char* mark, const AdmissionScheduler::Ticket& t) {
        if (!events_.empty()) events_ += ' ';
        events_ += mark + nameOf(t);
    }

    ManualClock clock_;
    AdmissionScheduler scheduler_{kLimits};
    std::map<std::string, AdmissionScheduler::TicketPtr> inFlight_;
    std::string events_;
};

struct Step {
    const char* action;
    const char* outcome;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

void runCase(const Case& c) {
    SCOPED_TRACE(c.name);
    Room room;
    for (const Step& s : c.steps) EXPECT_EQ(room.step(s.action), s.outcome) << s.action;
}

}  // namespace

TEST(AdmissionSchedulerTest, TheKitsCallsAlwaysFindAPlaceWhateverThirdPartiesHold) {
    // Third parties once could take every place of the process, and the
    // kit's calls then waited for one (and failed at their time-out).
    const Case cases[] = {
        {"third parties stop short of the total",
         {{"send a0-a1 http://10.0.0.1:80", "+a0 +a1"},
          {"send b0-b1 http://10.0.0.2:80", "+b0 +b1"},
          {"send c0 http://10.0.0.3:80", ""},
          {"send s0-s1 service", "+s0 +s1"},
          // The total is reached: the next service call waits, and goes first.
          {"send s2 service", ""},
          {"finish a0", "+s2"},
          {"finish s0", "+c0"}}},
        {"bulk and other kinds share the third parties' places",
         {{"send i0-i1 http://10.0.0.1:80 bulk", "+i0 +i1"},
          {"send p0-p1 http://10.0.0.2:80", "+p0 +p1"},
          {"send i2 http://10.0.0.3:80 bulk", ""},
          {"send s0 service", "+s0"},
          {"finish p0", "+i2"}}},
        {"a waiting service call times out from its send",
         {{"send s0-s5 service", "+s0 +s1 +s2 +s3 +s4 +s5"},
          {"send s6 service 2s", ""},
          {"wait 1999ms", ""},
          {"wait 1ms", "!s6"},
          {"finish s0", ""}}},
    };
    for (const auto& c : cases) runCase(c);
}

TEST(AdmissionSchedulerTest, LanesTakeTurnsSoOneOriginsQueueNeverHoldsAnothersForLong) {
    // Waiting lanes once started in the order of their first transfer: one
    // prompt origin's image waited behind every silent origin's queue.
    const Case cases[] = {
        {"a lane that started goes behind the others",
         {{"send a0-a3 http://10.0.0.1:80 bulk", "+a0 +a1"},
          {"send b0-b3 http://10.0.0.2:80 bulk", "+b0"},
          {"send c0 http://10.0.0.3:80 bulk", ""},
          {"finish a0", "+b1"},
          {"finish a1", "+c0"},
          {"finish b0", "+a2"},
          {"finish c0", "+b2"},
          {"finish a2", "+a3"}}},
        {"a late origin starts at the next free place, whatever waits before it",
         {{"send a0-a9 http://10.0.0.1:80 bulk", "+a0 +a1"},
          {"send b0-b9 http://10.0.0.2:80 bulk", "+b0"},
          {"send c0-c9 http://10.0.0.3:80 bulk", ""},
          {"send p0 http://10.0.0.4:80 bulk", ""},
          // b started last but nobody else waited then: its turn is first.
          {"finish a0", "+b1"},
          {"finish a1", "+c0"},
          {"finish b0", "+p0"}}},
        {"kinds take turns too",
         {{"send i0-i5 http://10.0.0.1:80 bulk", "+i0 +i1"},
          {"send j0-j5 http://10.0.0.2:80 bulk", "+j0"},
          {"send p0-p1 http://10.0.0.3:80", "+p0"},
          {"send q0-q1 http://10.0.0.4:80", ""},
          {"finish i0", "+j1"},
          {"finish j0", "+p1"},
          {"finish p0", "+q0"},
          {"finish q0", "+i2"}}},
    };
    for (const auto& c : cases) runCase(c);
}

TEST(AdmissionSchedulerTest, NameLookupsAreBoundedPerNameAndPerProcess) {
    // Lookups of names a resolver never answers once piled up without
    // bound: each new name started one, and abandoned ones ran on.
    const Case cases[] = {
        {"one lookup a name; the next transfer waits for it",
         {{"send a0-a1 http://a.test:80", "+a0"},
          {"looked a0", "+a1"},
          {"looked a1", ""}}},
        {"the process's lookups are bounded; numeric addresses and the kit's calls do not wait",
         {{"send a0 http://a.test:80", "+a0"},
          {"send b0 http://b.test:443", "+b0"},
          {"send c0 http://c.test:80", ""},
          {"send d0 http://10.0.0.4:80", "+d0"},
          {"send s0 service", "+s0"},
          {"looked a0", "+c0"}}},
        {"an abandoned lookup holds its place for a while, then frees it",
         {{"send a0 http://a.test:80", "+a0"},
          {"send b0 http://b.test:80", "+b0"},
          {"finish a0 abandoned", ""},
          {"finish b0 abandoned", ""},
          {"send c0 http://c.test:80", ""},
          {"send a1 http://a.test:80", ""},
          {"wait 10s", "+a1 +c0"}}},
        {"a transfer waits for a lookup place within its own time-out",
         {{"send a0 http://a.test:80", "+a0"},
          {"send b0 http://b.test:80", "+b0"},
          {"send c0 http://c.test:80 3s", ""},
          {"send a1 http://a.test:80 1s", ""},
          {"wait 1s", "!a1"},
          {"wait 2s", "!c0"},
          {"finish a0", ""}}},
        {"the places freed wake the lanes that waited for lookups in turn",
         {{"send a0 http://a.test:80", "+a0"},
          {"send b0 http://b.test:80", "+b0"},
          {"send c0 http://c.test:80", ""},
          {"send d0 http://d.test:80", ""},
          {"send e0 http://e.test:80", ""},
          {"looked a0", "+c0"},
          {"looked b0", "+d0"},
          // The third parties' places are taken now.
          {"looked c0", ""},
          {"finish a0", "+e0"}}},
    };
    for (const auto& c : cases) runCase(c);
}

TEST(AdmissionSchedulerTest, WaitingTransfersLeaveInOrderWhenCancelledOrOutOfTime) {
    const Case cases[] = {
        {"an origin's places; a cancelled waiting one is never started",
         {{"send a0-a4 http://10.0.0.1:80", "+a0 +a1"},
          {"cancel a2", ""},
          {"finish a0", "+a3"},
          {"finish a1", "+a4"}}},
        {"time-outs count from the send, whatever the transfer waits for",
         {{"send a0-a1 http://10.0.0.1:80", "+a0 +a1"},
          {"send a2 http://10.0.0.1:80 1s", ""},
          {"send a3 http://10.0.0.1:80 5s", ""},
          {"wait 999ms", ""},
          {"wait 1ms", "!a2"},
          {"finish a0", "+a3"}}},
    };
    for (const auto& c : cases) runCase(c);
}

TEST(AdmissionSchedulerTest, NothingIsLeftOnceEveryTransferEnded) {
    Room room;
    for (const char* step : {"send a0-a3 http://a.test:80 bulk", "looked a0", "finish a0 abandoned", "looked a1",
                             "finish a1", "send s0 service", "finish s0", "wait 10s", "looked a2", "finish a2",
                             "looked a3", "finish a3"})
        room.step(step);
    EXPECT_EQ(room.scheduler().inFlight(), 0u);
    EXPECT_EQ(room.scheduler().waiting(), 0u);
    EXPECT_EQ(room.scheduler().nextChange(), std::nullopt);
}
