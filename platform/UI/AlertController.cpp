/*
 * Triggers an alert action: an out-of-range or disabled index does nothing. Otherwise the handler
 * runs after dismissal, or on a later main-loop turn if nothing presents the alert.
 */
#include "platform/UI/AlertController.h"

#include "platform/RunLoop/RunLoop.h"

namespace velotra::platform {

void AlertController::triggerAction(std::size_t index) {
    if (index >= actions_.size() || !actions_[index].enabled) return;
    auto handler = actions_[index].handler;
    auto run = [handler] {
        if (handler) handler();
    };
    if (presentingViewController())
        dismiss(true, run);
    else
        RunLoop::main().post(run);
}

}  // namespace velotra::platform
