#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>

namespace velotra::testing {
class NotificationCenterTestAccess;
}

namespace velotra::platform {

/// One posted notification: a name, the object that it is about (may be
/// null) and a user-info dictionary.
struct VELOTRAPLATFORM_EXPORT Notification {
    using UserInfo = std::map<std::string, std::any>;

    std::string name;
    /// The object as posted; its static type at posting is kept in objectType.
    std::shared_ptr<void> object;
    std::type_index objectType = typeid(void);
    UserInfo userInfo;

    /// The object when it was posted as a std::shared_ptr<T> (the same static
    /// type), else null.
    template <class T>
    std::shared_ptr<T> objectAs() const {
        if (!object || objectType != std::type_index(typeid(T))) return nullptr;
        return std::static_pointer_cast<T>(object);
    }

    /// Whether the object is `candidate` (the same shared object, whatever
    /// static type either pointer has).
    bool isObject(const std::shared_ptr<void>& candidate) const {
        return object && candidate && !object.owner_before(candidate) && !candidate.owner_before(object);
    }
    /// Whether the object's address is `identity`.
    bool isObject(const void* identity) const { return object && object.get() == identity; }

    /// The user-info value under `key` when it holds a T.
    template <class T>
    const T* info(const std::string& key) const {
        auto it = userInfo.find(key);
        return it == userInfo.end() ? nullptr : std::any_cast<T>(&it->second);
    }
};

class NotificationCenter;

/// A registration with a notification centre. Destroying the last handle to
/// it removes it; remove() does so at once. Thread-safe.
class VELOTRAPLATFORM_EXPORT NotificationObserver {
public:
    ~NotificationObserver();
    NotificationObserver(const NotificationObserver&) = delete;
    NotificationObserver& operator=(const NotificationObserver&) = delete;

    /// Stops delivery to this observer. When another thread is inside its
    /// callback, waits until that call has returned (so that what the callback
    /// uses may be destroyed right after); from inside its own callback it
    /// returns at once. Idempotent.
    void remove();

    const std::string& name() const;

    struct Registration;

private:
    friend class NotificationCenter;
    explicit NotificationObserver(std::shared_ptr<Registration> registration);
    std::shared_ptr<Registration> registration_;
};

using ObserverToken = std::shared_ptr<NotificationObserver>;

/// The notification centre: observers register for a name, optionally for
/// one sender; post() calls them synchronously, on the posting thread.
///
/// Delivery works on a snapshot taken when post() starts: an observer added
/// during a post is not called for that post; one removed during a post and
/// not yet called is not called. Observers are called in the order they
/// registered. An exception out of a callback is caught and logged; the other
/// observers are still called. Thread-safe.
class VELOTRAPLATFORM_EXPORT NotificationCenter {
public:
    using Callback = std::function<void(const Notification&)>;

    /// The process's default centre, created on first use.
    static NotificationCenter& defaultCenter();

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    /// `addObserverForName:object:queue:usingBlock:`: observes `name` from any sender.
    /// An empty callback registers nothing and answers null.
    [[nodiscard]] ObserverToken addObserver(const std::string& name, Callback callback);

    /// Observes `name` only when the notification's object is `sender` (the
    /// same shared object). The sender is held weakly; once it is gone nothing
    /// matches. A null sender means any sender.
    template <class T>
    [[nodiscard]] ObserverToken addObserver(const std::string& name, const std::shared_ptr<T>& sender,
                                            Callback callback) {
        if (!sender) return addObserver(name, std::move(callback));
        return addObserverFiltered(name, std::weak_ptr<void>(std::shared_ptr<void>(sender)), nullptr,
                                   std::move(callback));
    }

    /// Observes `name` only when the notification object's address is
    /// `senderIdentity` (as posted). Null means any sender.
    [[nodiscard]] ObserverToken addObserver(const std::string& name, const void* senderIdentity,
                                            Callback callback);

    /// `removeObserver:`: the same as token->remove().
    void removeObserver(const ObserverToken& token);

    /// `postNotificationName:object:userInfo:`.
    template <class T>
    void post(const std::string& name, const std::shared_ptr<T>& object, Notification::UserInfo userInfo = {}) {
        Notification n;
        n.name = name;
        n.object = object;
        n.objectType = typeid(T);
        n.userInfo = std::move(userInfo);
        post(n);
    }
    /// `postNotificationName:object:` with no object.
    void post(const std::string& name, Notification::UserInfo userInfo = {});
    void post(const Notification& notification);

    /// Number of live registrations for `name` (for diagnostics).
    std::size_t observerCount(const std::string& name) const;

    struct Impl;

private:
    friend class testing::NotificationCenterTestAccess;
    /// Drops every registration, as the destructor does. Not exported.
    VELOTRAPLATFORM_NO_EXPORT void removeAll();

    ObserverToken addObserverFiltered(const std::string& name, std::optional<std::weak_ptr<void>> sender,
                                      const void* senderIdentity, Callback callback);

    std::shared_ptr<Impl> impl_;
};

}  // namespace velotra::platform
