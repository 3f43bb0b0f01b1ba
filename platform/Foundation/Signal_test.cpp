/*
 * Tests the reactive pieces through what subscribers hear: one-shot signals settle once and
 * replay, subjects publish to current subscribers, streams combine and zip, commands refuse
 * overlapping runs, and a property and a bag own subscriptions. A Recorder turns each delivery
 * into a short text, so a whole sequence can be compared with one expected list. Several tests
 * drive the same objects from many threads to check that each subscriber hears an outcome exactly
 * once and never sees values out of order.
 */
#include <velotra/platform/Foundation/Command.h>
#include <velotra/platform/Foundation/Disposable.h>
#include <velotra/platform/Foundation/OneShotSignal.h>
#include <velotra/platform/Foundation/Property.h>
#include <velotra/platform/Foundation/Stream.h>
#include <velotra/platform/Foundation/Subject.h>

#include <velotra/testing/TestEnvironment.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace velotra::platform;

namespace {

// Records what a subscriber hears as text: "v:<value>", "e:<domain>", "c".
struct Recorder {
    // Filled by callbacks in delivery order; the callbacks capture this, so the Recorder must
    // outlive any subscription still able to deliver.
    std::vector<std::string> events;

    // The Disposable is returned so a caller can stop delivery; callers that drop it keep the
    // subscription, since dropping does not dispose.
    template <class T>
    Disposable attach(const Signal<T>& s) {
        return s.subscribe([this](const T& v) { events.push_back("v:" + text(v)); },
                           [this](const Error& e) { events.push_back("e:" + e.domain); },
                           [this] { events.push_back("c"); });
    }
    template <class T>
    Disposable attach(const Subject<T>& s) {
        return s.subscribe([this](const T& v) { events.push_back("v:" + text(v)); },
                           [this](const Error& e) { events.push_back("e:" + e.domain); },
                           [this] { events.push_back("c"); });
    }

    static std::string text(int v) { return std::to_string(v); }
    static std::string text(const std::string& v) { return v; }
    static std::string text(const Nothing&) { return "nothing"; }
    // Picks a rendering by value type; the pair overload recurses, so zip and combineLatest
    // results read as "1,x".
    template <class A, class B>
    static std::string text(const std::pair<A, B>& p) {
        return text(p.first) + "," + text(p.second);
    }
};

using Events = std::vector<std::string>;

}  // namespace

TEST(SignalTest, SettlesOnceAndReplaysToLateSubscribers) {
    struct Case {
        const char* name;
        std::function<bool(const Signal<int>&)> settle;
        Events expected;
    };
    const Case cases[] = {
        {"value", [](const Signal<int>& s) { return s.sendValue(7); }, {"v:7", "c"}},
        {"empty", [](const Signal<int>& s) { return s.complete(); }, {"c"}},
        {"failure", [](const Signal<int>& s) { return s.fail(Error("D", 1)); }, {"e:D"}},
    };
    for (const auto& c : cases) {
        Signal<int> s;
        Recorder early, late;
        // Subscribing before the outcome hears nothing yet; the late subscriber below must then
        // receive the identical sequence, replayed inside subscribe().
        early.attach(s);
        EXPECT_TRUE(early.events.empty()) << c.name;
        // Each settling call returns true only for the first outcome; sendValue also completes,
        // which is why the value case expects "v:7" then "c".
        EXPECT_TRUE(c.settle(s)) << c.name;
        // Every later attempt is ignored.
        EXPECT_FALSE(s.sendValue(8)) << c.name;
        EXPECT_FALSE(s.complete()) << c.name;
        EXPECT_FALSE(s.fail(Error("Other", 2))) << c.name;
        late.attach(s);
        EXPECT_EQ(early.events, c.expected) << c.name;
        EXPECT_EQ(late.events, c.expected) << c.name;
        EXPECT_TRUE(s.isSettled());
    }
}

TEST(SignalTest, SubscribersInOrderAndDisposalStopsDelivery) {
    Signal<std::string> s;
    Events order;
    // Declared before the first subscription so the first callback can capture and dispose it.
    Disposable second;
    s.subscribe([&](const std::string& v) {
        order.push_back("first " + v);
        // Disposing during delivery takes effect at once: the second subscriber, next in order, is
        // skipped.
        second.dispose();  // disposed while the signal is settling
    });
    second = s.subscribe([&](const std::string&) { order.push_back("second"); });
    Disposable third;
    third = s.subscribe(
        [&](const std::string& v) {
            order.push_back("third " + v);
            // Disposing between value and completion drops the completion too, so "third
            // completed" never appears.
            third.dispose();  // disposed between its value and its completion
        },
        {}, [&] { order.push_back("third completed"); });
    s.subscribe({}, {}, [&] { order.push_back("fourth completed"); });
    Disposable gone = s.subscribe([&](const std::string&) { order.push_back("gone"); });
    gone.dispose();
    s.sendValue("x");
    // Subscribers are served in subscription order; the fourth has only a completion callback,
    // since empty value callbacks are skipped.
    EXPECT_EQ(order, (Events{"first x", "third x", "fourth completed"}));
}

TEST(SignalTest, OperatorsChainAndPassFailuresThrough) {
    // map and flatMap over a value; then after completion.
    Signal<int> source;
    Signal<std::string> inner;
    Recorder r;
    // 21 is doubled to 42 before flatMap, whose result then waits on inner; nothing is delivered
    // until inner settles.
    r.attach(source.map([](int v) { return v * 2; }).flatMap([&](int v) {
        EXPECT_EQ(v, 42);
        return inner;
    }));
    source.sendValue(21);
    EXPECT_TRUE(r.events.empty());
    inner.sendValue("done");
    EXPECT_EQ(r.events, (Events{"v:done", "c"}));

    // A failure skips the functions; an empty completion too.
    bool called = false;
    Recorder failed, emptied;
    failed.attach(Signal<int>::failure(Error("Net", 3)).flatMap([&](int) {
        called = true;
        return Signal<int>::just(1);
    }));
    emptied.attach(Signal<int>::empty().map([&](int v) {
        called = true;
        return v;
    }));
    EXPECT_FALSE(called);
    EXPECT_EQ(failed.events, (Events{"e:Net"}));
    EXPECT_EQ(emptied.events, (Events{"c"}));

    // A throwing function fails the result instead of escaping.
    Recorder threw;
    threw.attach(Signal<int>::just(1).map([](int) -> int { throw std::runtime_error("bad"); }));
    EXPECT_EQ(threw.events, (Events{std::string("e:") + kSignalErrorDomain}));

    // then: completion (value ignored) leads to the next signal; failure passes.
    Recorder next, notNext;
    next.attach(Completable::empty().then([] { return Signal<int>::just(0); }));
    notNext.attach(Completable::failure(Error("Check", 0)).then([] { return Signal<int>::just(0); }));
    EXPECT_EQ(next.events, (Events{"v:0", "c"}));
    EXPECT_EQ(notNext.events, (Events{"e:Check"}));
}

TEST(SignalTest, ZipWaitsForBothValues) {
    struct Case {
        const char* name;
        std::function<void(const Signal<int>&, const Signal<std::string>&)> drive;
        Events expected;
    };
    // Each case drives a and b in a different order. The pair always reads a then b; an empty side
    // completes the zip without a value even if the other side sends later; once a fails, b's
    // later failure is not delivered.
    const Case cases[] = {
        {"a then b", [](auto& a, auto& b) { a.sendValue(1), b.sendValue("x"); }, {"v:1,x", "c"}},
        {"b then a", [](auto& a, auto& b) { b.sendValue("x"), a.sendValue(1); }, {"v:1,x", "c"}},
        {"b empty", [](auto& a, auto& b) { b.complete(), a.sendValue(1); }, {"c"}},
        {"a empty", [](auto& a, auto& b) { a.complete(), b.sendValue("x"); }, {"c"}},
        {"b fails after a", [](auto& a, auto& b) { a.sendValue(1), b.fail(Error("B", 0)); }, {"e:B"}},
        {"a fails first", [](auto& a, auto& b) { a.fail(Error("A", 0)), b.fail(Error("B", 0)); }, {"e:A"}},
    };
    for (const auto& c : cases) {
        Signal<int> a;
        Signal<std::string> b;
        Recorder r;
        r.attach(zip(a, b));
        c.drive(a, b);
        EXPECT_EQ(r.events, c.expected) << c.name;
    }
}

TEST(SignalTest, DeferredSignalStartsPerSubscription) {
    int starts = 0;
    // defer runs its factory once per subscription, so each subscriber gets a fresh
    // just(++starts): 1 then 2, mapped to 10 and 20.
    auto cold = Signal<int>::defer([&] { return Signal<int>::just(++starts); });
    auto mapped = cold.map([](int v) { return v * 10; });
    EXPECT_EQ(starts, 0);  // operators on a cold signal start nothing
    Recorder first, second;
    first.attach(mapped);
    second.attach(mapped);
    EXPECT_EQ(first.events, (Events{"v:10", "c"}));
    EXPECT_EQ(second.events, (Events{"v:20", "c"}));

    // A hot signal's work starts once, whoever subscribes.
    int hotStarts = 0;
    // The body runs once in total: both subscribers, one of them through map, share the value 1.
    auto hot = Signal<int>::create([&](Signal<int> s) { s.sendValue(++hotStarts); });
    Recorder h1, h2;
    h1.attach(hot.map([](int v) { return v; }));
    h2.attach(hot);
    EXPECT_EQ(hotStarts, 1);
    EXPECT_EQ(h2.events, (Events{"v:1", "c"}));

    Recorder threw;
    // An exception from the create body fails the signal in the signal error domain instead of
    // propagating.
    threw.attach(Signal<int>::create([](Signal<int>) { throw std::runtime_error("no"); }));
    EXPECT_EQ(threw.events, (Events{std::string("e:") + kSignalErrorDomain}));
}

TEST(SignalTest, ThrowingSubscriberIsLoggedAndOthersStillServed) {
    velotra::testing::LogCapture log;
    Signal<int> s;
    int served = 0;
    s.subscribe([](int) { throw std::runtime_error("subscriber fault"); });
    s.subscribe([&](int) { ++served; });
    EXPECT_TRUE(s.sendValue(1));
    EXPECT_EQ(served, 1);
    EXPECT_TRUE(log.contains("subscriber fault"));
}

TEST(SignalTest, ConcurrentSettleAndSubscribeDeliverExactlyOnce) {
    for (int round = 0; round < 20; ++round) {
        Signal<int> s;
        std::atomic<int> winners{0}, values{0}, completions{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i) {
            threads.emplace_back([&, i] {
                // Some subscriptions may be made after another thread has settled the signal;
                // those must get the outcome replayed inside subscribe, neither missed nor
                // doubled.
                for (int k = 0; k < 50; ++k)
                    s.subscribe([&](int) { ++values; }, {}, [&] { ++completions; });
                if (s.sendValue(i)) ++winners;
            });
        }
        for (auto& t : threads) t.join();
        // Four threads each subscribe 50 times, giving 200; exactly one sendValue wins, and each
        // subscriber gets one value and one completion.
        EXPECT_EQ(winners.load(), 1);
        EXPECT_EQ(values.load(), 200);
        EXPECT_EQ(completions.load(), 200);
    }
}

TEST(SubjectTest, PublishesToCurrentSubscribersUntilItEnds) {
    Subject<int> subject;
    Recorder early;
    early.attach(subject);
    subject.sendNext(1);
    Recorder joined;
    Disposable d = joined.attach(subject);
    subject.sendNext(2);
    d.dispose();
    subject.sendNext(3);
    // An error ends the subject: the later sendNext and sendCompleted are ignored, and a late
    // subscriber gets only the error replayed.
    subject.sendError(Error("Sync", 0));
    subject.sendNext(4);
    subject.sendCompleted();
    Recorder late;
    late.attach(subject);
    EXPECT_EQ(early.events, (Events{"v:1", "v:2", "v:3", "e:Sync"}));
    EXPECT_EQ(joined.events, (Events{"v:2"}));
    EXPECT_EQ(late.events, (Events{"e:Sync"}));
    EXPECT_EQ(subject.subscriberCount(), 0u);
}

TEST(SubjectTest, BehaviourSubjectGivesCurrentValueFirst) {
    // Unlike a plain Subject, a new subscriber first receives the current value; here that is the
    // initial string.
    BehaviourSubject<std::string> subject("empty");
    Recorder first;
    first.attach(subject);
    subject.sendNext("one");
    Recorder second;
    second.attach(subject);
    // A subscriber may send from inside its callback: everyone hears both values.
    subject.subscribe([&](const std::string& v) {
        // This subscriber hears "one" first as the current value and sends "two" from inside its
        // own callback.
        if (v == "one") subject.sendNext("two");
    });
    // The first recorder saw the initial value, then both sends; the second joined after "one" was
    // sent, so it starts there.
    EXPECT_EQ(first.events, (Events{"v:empty", "v:one", "v:two"}));
    EXPECT_EQ(second.events, (Events{"v:one", "v:two"}));
    EXPECT_EQ(subject.value(), "two");
}

TEST(SubjectTest, ConcurrentSubscribersNeverSeeAnOlderValueAfterANewerOne) {
    // A new subscriber's first (current) value must not reach it after a newer
    // value that another thread sends meanwhile.
    BehaviourSubject<int> subject(0);
    std::atomic<bool> ordered{true};
    std::atomic<bool> stop{false};
    std::thread sender([&] {
        int v = 0;
        while (!stop) subject.sendNext(++v);
    });
    std::vector<std::thread> subscribers;
    for (int i = 0; i < 4; ++i) {
        subscribers.emplace_back([&] {
            for (int k = 0; k < 300; ++k) {
                // Held by shared_ptr so the callback keeps its own last-seen value alive even if a
                // delivery runs after the iteration ends.
                auto last = std::make_shared<int>(-1);
                Disposable d = subject.subscribe([&ordered, last](int v) {
                    // Sent values only increase, so a value not above the previous one means the
                    // current value reached this subscriber after a newer one.
                    if (v <= *last) ordered = false;
                    *last = v;
                });
                std::this_thread::yield();
                d.dispose();
            }
        });
    }
    for (auto& t : subscribers) t.join();
    // The sender stops only after every subscriber thread has finished, so subscriptions always
    // overlap live sends.
    stop = true;
    sender.join();
    EXPECT_TRUE(ordered.load());
    EXPECT_EQ(subject.subscriberCount(), 0u);
}

TEST(SignalTest, CatchToReplacesOnlyAFailure) {
    struct Case {
        const char* name;
        std::function<void(const Signal<int>&)> settle;
        Events expected;
    };
    // catchTo replaces a failure with its value followed by completion, the same sequence that
    // sendValue produces.
    const Case cases[] = {
        {"value passes", [](const Signal<int>& s) { s.sendValue(5); }, {"v:5", "c"}},
        {"failure becomes the fallback", [](const Signal<int>& s) { s.fail(Error("D", 1)); }, {"v:0", "c"}},
        {"empty passes", [](const Signal<int>& s) { s.complete(); }, {"c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Signal<int> s;
        Recorder r;
        r.attach(s.catchTo(0));
        c.settle(s);
        EXPECT_EQ(r.events, c.expected);
    }
    // A cold source stays cold: each subscription starts the work again.
    int starts = 0;
    auto cold = Signal<int>::defer([&] {
        ++starts;
        return Signal<int>::failure(Error("D", 1));
    });
    auto caught = cold.catchTo(9);
    // catchTo on a deferred source stays deferred, so each subscription below reruns the factory:
    // two attaches give starts == 2.
    EXPECT_TRUE(caught.isCold());
    Recorder a, b;
    a.attach(caught);
    b.attach(caught);
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(a.events, (Events{"v:9", "c"}));
}

TEST(StreamTest, CombineLatestStartsWithAndDisposesItsSources) {
    BehaviourSubject<int> list(1);
    Subject<std::string> notices;
    Events seen;
    // startWith gives notices a value before any is sent, so combineLatest can emit as soon as
    // list delivers its current value 1.
    auto combined = combineLatest(notices.asStream().startWith("start"), list.asStream());
    auto d = combined.map([](const std::pair<std::string, int>& p) { return p.first + "/" + std::to_string(p.second); })
                 .subscribe([&](const std::string& v) { seen.push_back(v); });
    // The injected first value lets the combination start at once.
    EXPECT_EQ(seen, (Events{"start/1"}));
    list.sendNext(2);
    notices.sendNext("n1");
    list.sendNext(3);
    // Each new value from either source pairs with the latest value of the other.
    EXPECT_EQ(seen, (Events{"start/1", "start/2", "n1/2", "n1/3"}));
    EXPECT_EQ(list.subscriberCount(), 1u);
    EXPECT_EQ(notices.subscriberCount(), 1u);

    d.dispose();
    EXPECT_EQ(list.subscriberCount(), 0u);
    EXPECT_EQ(notices.subscriberCount(), 0u);
    list.sendNext(4);
    EXPECT_EQ(seen.size(), 4u);
}

TEST(StreamTest, EndingsOfTwoSourceOperators) {
    // combineLatest: a failure ends it (and catchTo turns that into a value);
    // a source that completes before any value completes it.
    {
        Subject<int> a;
        BehaviourSubject<int> b(10);
        Recorder r;
        combineLatest(a.asStream(), b.asStream())
            .map([](const std::pair<int, int>& p) { return p.first + p.second; })
            .catchTo(-1)
            .subscribe([&](const int& v) { r.events.push_back("v:" + std::to_string(v)); }, {},
                       [&] { r.events.push_back("c"); });
        a.sendNext(1);
        // b's failure ends the combination and catchTo turns it into -1 plus completion; a's later
        // 2 is ignored. The first value, 11, is 1 + 10.
        b.sendError(Error("D", 1));
        a.sendNext(2);
        EXPECT_EQ(r.events, (Events{"v:11", "v:-1", "c"}));
        EXPECT_EQ(a.subscriberCount(), 0u);  // the failure released the other source
    }
    {
        Subject<int> a;
        Subject<int> b;
        Events events;
        combineLatest(a.asStream(), b.asStream()).subscribe({}, {}, [&] { events.push_back("c"); });
        // a completes without ever sending a value, so no pair can form and the combination
        // completes at once.
        a.sendCompleted();
        EXPECT_EQ(events, (Events{"c"}));
    }
    // zip pairs the n-th values and completes when one side is spent.
    {
        Subject<int> a;
        Subject<std::string> b;
        Events events;
        zip(a.asStream(), b.asStream())
            .subscribe([&](const std::pair<int, std::string>& p) { events.push_back(Recorder::text(p)); }, {},
                       [&] { events.push_back("c"); });
        a.sendNext(1);
        a.sendNext(2);
        b.sendNext("x");
        // After a completes, its buffered 2 still pairs with "y"; a has no more values left to
        // pair, so the zip completes and "z" is dropped.
        a.sendCompleted();
        b.sendNext("y");
        b.sendNext("z");
        EXPECT_EQ(events, (Events{"1,x", "2,y", "c"}));
    }
    // An exception out of map fails the stream; later values are dropped.
    {
        Subject<int> a;
        Events events;
        a.asStream()
            .map([](const int& v) {
                if (v == 2) throw std::runtime_error("bad");
                return v;
            })
            .subscribe([&](const int& v) { events.push_back("v:" + std::to_string(v)); },
                       [&](const Error& e) { events.push_back("e:" + e.domain); });
        a.sendNext(1);
        a.sendNext(2);
        a.sendNext(3);
        EXPECT_EQ(events, (Events{"v:1", "e:" + std::string(kSignalErrorDomain)}));
    }
}

TEST(CommandTest, RunsOneAtATimeAndPublishesStateAndErrors) {
    std::vector<Signal<int>> runs;
    // Each run's signal is kept in runs so the test can settle it later by hand.
    Command<int, int> command([&](const int&) {
        runs.emplace_back();
        return runs.back();
    });
    Events executing, errors;
    // executing() hands a new subscriber the current state first, hence the leading "off".
    auto d1 = command.executing().subscribe([&](const bool& b) { executing.push_back(b ? "on" : "off"); });
    auto d2 = command.errors().subscribe([&](const Error& e) { errors.push_back(e.domain); });

    Recorder first, refused, second;
    auto run = command.execute(1);
    first.attach(run);
    // A second execute while the first is running fails at once with kCommandErrorDomain, without
    // calling the factory.
    refused.attach(command.execute(2));
    EXPECT_EQ(runs.size(), 1u);  // the refused execute started nothing
    EXPECT_EQ(refused.events, (Events{"e:" + std::string(kCommandErrorDomain)}));
    EXPECT_TRUE(command.isExecuting());

    // The run's subscribers may execute again as soon as they hear its outcome.
    run.subscribe({}, [&](const Error&) { second.attach(command.execute(3)); });
    // Failing the first run triggers the execute inside the failure callback above; it succeeds,
    // so the command is already idle when the outcome is delivered.
    runs[0].fail(Error("Failed", 1));
    EXPECT_EQ(first.events, (Events{"e:Failed"}));
    ASSERT_EQ(runs.size(), 2u);
    runs[1].sendValue(7);
    EXPECT_EQ(second.events, (Events{"v:7", "c"}));
    EXPECT_FALSE(command.isExecuting());
    // The sequence is: initial off, on for run 1, off at its failure, on for run 3, off when it
    // completes.
    EXPECT_EQ(executing, (Events{"off", "on", "off", "on", "off"}));
    EXPECT_EQ(errors, (Events{"Failed"}));  // refusals are not run failures
}

TEST(CommandTest, PropertyAndBagOwnTheirSubscriptions) {
    Property<double> reward(0);
    std::vector<double> seen;
    {
        DisposableBag bag;
        // The bag owns the subscription and disposes it when it goes out of scope.
        bag.add(reward.stream().subscribe([&](const double& v) { seen.push_back(v); }));
        reward.set(15.5);
        EXPECT_EQ(reward.value(), 15.5);
    }
    reward.set(3);  // the bag is gone, so is its subscription
    EXPECT_EQ(seen, (std::vector<double>{0, 15.5}));

    DisposableBag bag;
    // An already disposed bag disposes each Disposable added later right away, so disposed becomes
    // 1 inside add.
    bag.dispose();
    int disposed = 0;
    bag.add(Disposable([&] { ++disposed; }));
    EXPECT_EQ(disposed, 1);
}
