/*
 * Turns a centre registration into a stream: each subscription adds one observer that forwards the
 * name's notifications, and its Disposable removes that observer.
 */
#include <velotra/platform/RunLoop/NotificationStream.h>

namespace velotra::platform {

Stream<Notification> notificationStream(const std::string& name, NotificationCenter& center) {
    // Only the address is kept, so the centre must outlive every subscription.
    NotificationCenter* centre = &center;
    return Stream<Notification>([name, centre](StreamObserver<Notification> observer) {
        ObserverToken token =
            centre->addObserver(name, [observer](const Notification& n) { observer.next(n); });
        return Disposable([token] {
            if (token) token->remove();
        });
    });
}

}  // namespace velotra::platform
