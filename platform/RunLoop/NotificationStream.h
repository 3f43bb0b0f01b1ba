#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/Foundation/Disposable.h>
#include <velotra/platform/Foundation/Stream.h>
#include <velotra/platform/RunLoop/NotificationCenter.h>

#include <string>

namespace velotra::platform {

/// The notifications of one name, from any sender, as a stream: each
/// subscription registers an observer with `center` and disposing it removes
/// that observer (so does dropping the last copy of its Disposable). Values
/// arrive on the posting thread. The stream never ends by itself.
VELOTRAPLATFORM_EXPORT Stream<Notification> notificationStream(
    const std::string& name, NotificationCenter& center = NotificationCenter::defaultCenter());

}  // namespace velotra::platform
