/*
 * Keeps registrations in a name-keyed map behind one mutex and delivers each post to a snapshot of
 * them, outside that lock. Each registration has its own lock, an active flag and the list of
 * threads now inside its callback: deliver() enters that list before the call, and deactivate()
 * clears the flag and may wait until only the calling thread is left in it. Removing an observer
 * takes it out of the map first and then deactivates it, so a post that already copied it either
 * skips the call or finishes it. Registrations hold the centre's state weakly, so tokens may
 * outlive the centre.
 */
#include <velotra/platform/RunLoop/NotificationCenter.h>

#include <velotra/platform/Foundation/Log.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace velotra::platform {

struct NotificationObserver::Registration {
    std::string name;
    std::optional<std::weak_ptr<void>> sender;  // matched by owner
    const void* senderIdentity = nullptr;       // matched by address
    NotificationCenter::Callback callback;      // never changes once registered
    std::weak_ptr<NotificationCenter::Impl> center;

    std::mutex mutex;
    std::condition_variable idle;
    bool active = true;
    std::vector<std::thread::id> callers;  // threads inside the callback now

    bool matches(const Notification& n) const {
        // Comparing owners with the held weak pointer matches the same object even when it is
        // posted through another base pointer. An expired sender shares no control block with any
        // later object, so nothing matches it.
        if (sender) return n.object && !sender->owner_before(n.object) && !n.object.owner_before(*sender);
        if (senderIdentity) return n.isObject(senderIdentity);
        return true;
    }

    void deliver(const Notification& n) {
        const auto self = std::this_thread::get_id();
        {
            std::lock_guard lock(mutex);
            // A registration deactivated after the post took its snapshot is skipped here.
            if (!active) return;
            // The thread is recorded before the call so that a remover on another thread waits for
            // it. A nested post on this same thread adds the id a second time.
            callers.push_back(self);
        }
        try {
            callback(n);
        } catch (const std::exception& e) {
            log::write("notification observer of " + n.name + " threw: " + e.what());
        } catch (...) {
            log::write("notification observer of " + n.name + " threw");
        }
        {
            std::lock_guard lock(mutex);
            // Erases one entry for this thread, the one pushed above, so an outer nested call on
            // the same thread stays recorded.
            callers.erase(std::find(callers.begin(), callers.end(), self));
        }
        idle.notify_all();
    }

    // Stops delivery; waits for calls on other threads to return.
    void deactivate(bool wait) {
        const auto self = std::this_thread::get_id();
        std::unique_lock lock(mutex);
        active = false;
        if (!wait) return;
        // Waits until only this thread's own calls remain. Removing from inside the callback
        // therefore returns at once instead of waiting on itself.
        idle.wait(lock, [&] {
            return std::all_of(callers.begin(), callers.end(), [&](std::thread::id id) { return id == self; });
        });
    }
};

struct NotificationCenter::Impl {
    mutable std::mutex mutex;
    std::map<std::string, std::vector<std::shared_ptr<NotificationObserver::Registration>>> byName;

    void erase(const std::shared_ptr<NotificationObserver::Registration>& r) {
        std::lock_guard lock(mutex);
        auto it = byName.find(r->name);
        if (it == byName.end()) return;
        std::erase(it->second, r);
        // Dropping the emptied name means post() and observerCount() find no entry for it.
        if (it->second.empty()) byName.erase(it);
    }
};

// MARK: NotificationObserver

NotificationObserver::NotificationObserver(std::shared_ptr<Registration> registration)
    : registration_(std::move(registration)) {}

NotificationObserver::~NotificationObserver() { remove(); }

void NotificationObserver::remove() {
    // Once the centre is destroyed its state is gone, and only the deactivation below applies.
    if (auto center = registration_->center.lock()) center->erase(registration_);
    registration_->deactivate(true);
}

const std::string& NotificationObserver::name() const { return registration_->name; }

// MARK: NotificationCenter

NotificationCenter& NotificationCenter::defaultCenter() {
    // Lives for the process (never destroyed, so late observers can still remove themselves).
    static NotificationCenter* center = new NotificationCenter();
    return *center;
}

NotificationCenter::NotificationCenter() : impl_(std::make_shared<Impl>()) {}

// Deactivates without waiting. A token still held later finds the centre's state gone.
NotificationCenter::~NotificationCenter() { removeAll(); }

ObserverToken NotificationCenter::addObserver(const std::string& name, Callback callback) {
    return addObserverFiltered(name, std::nullopt, nullptr, std::move(callback));
}

ObserverToken NotificationCenter::addObserver(const std::string& name, const void* senderIdentity,
                                              Callback callback) {
    return addObserverFiltered(name, std::nullopt, senderIdentity, std::move(callback));
}

ObserverToken NotificationCenter::addObserverFiltered(const std::string& name,
                                                      std::optional<std::weak_ptr<void>> sender,
                                                      const void* senderIdentity, Callback callback) {
    if (!callback) return nullptr;
    auto r = std::make_shared<NotificationObserver::Registration>();
    r->name = name;
    r->sender = std::move(sender);
    r->senderIdentity = senderIdentity;
    r->callback = std::move(callback);
    r->center = impl_;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->byName[name].push_back(r);
    }
    // Built with new because the constructor is private and reachable only by friends, which
    // std::make_shared is not.
    return ObserverToken(new NotificationObserver(std::move(r)));
}

void NotificationCenter::removeObserver(const ObserverToken& token) {
    if (token) token->remove();
}

void NotificationCenter::post(const std::string& name, Notification::UserInfo userInfo) {
    Notification n;
    n.name = name;
    n.userInfo = std::move(userInfo);
    post(n);
}

void NotificationCenter::post(const Notification& notification) {
    std::vector<std::shared_ptr<NotificationObserver::Registration>> snapshot;
    {
        std::lock_guard lock(impl_->mutex);
        auto it = impl_->byName.find(notification.name);
        if (it == impl_->byName.end()) return;
        // The registrations are copied under the lock and delivered outside it, so a callback may
        // add, remove or post without deadlocking on this mutex.
        snapshot = it->second;
    }
    for (auto& r : snapshot)
        if (r->matches(notification)) r->deliver(notification);
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->byName.find(name);
    return it == impl_->byName.end() ? 0 : it->second.size();
}

void NotificationCenter::removeAll() {
    std::map<std::string, std::vector<std::shared_ptr<NotificationObserver::Registration>>> all;
    {
        std::lock_guard lock(impl_->mutex);
        // Swapped out under the lock. Deactivation then runs outside it and does not wait for
        // calls running on other threads.
        all.swap(impl_->byName);
    }
    for (auto& [name, regs] : all)
        for (auto& r : regs) r->deactivate(false);
}

}  // namespace velotra::platform
