#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/Foundation/Geometry.h>

namespace velotra::platform {

class ScrollView;

/// The rule of every screen that closes by a downward drag (a sheet, a
/// fullscreen screen): the drag arms only when it starts mostly downward,
/// and, over a page that scrolls, only when the page is at its top as the
/// drag begins, so a drag that starts scrolling a page never turns into a
/// close when the page reaches its top. A screen asks it from its pan's
/// begin question (GestureRecognizerDelegate::shouldBegin), where the pan's
/// translation is its first movement and no page has moved yet.
class VELOTRAPLATFORM_EXPORT CloseByDrag {
public:
    /// How far past its start a released drag must have gone down to close.
    static constexpr double kCloseDistance = 100;

    /// Whether a drag whose first movement is `firstMovement` arms the close,
    /// over `page` (null: no page under the drag).
    static bool arms(Point firstMovement, const ScrollView* page);
    /// Whether `page` is at its top: its offset at its smallest.
    static bool isAtTop(const ScrollView& page);
    /// Whether a drag released `distance` points below its start closes.
    static bool closes(double distance) { return distance > kCloseDistance; }
};

}  // namespace velotra::platform
