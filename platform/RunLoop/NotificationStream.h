#pragma once

#include <VelotraPlatformExport.h>

#include "platform/Foundation/Disposable.h"
#include "platform/Foundation/Stream.h"
#include "platform/RunLoop/NotificationCenter.h"

#include <string>

namespace velotra::platform {

/// The notifications of one name, from any sender, as a stream: each
/// subscription registers an observer with `center` and disposing it removes
/// that observer (so does dropping the last copy of its Disposable). Values
/// arrive on the posting thread. The stream never ends by itself.
VELOTRAPLATFORM_EXPORT Stream<Notification> notificationStream(
    const std::string& name, NotificationCenter& center = NotificationCenter::defaultCenter());

}  // namespace velotra::platform
