#include "platform/UI/View.h"

namespace velotra::platform {

View::View(Rect frame) {
    setFrame(frame);
}

void View::setFrame(Rect frame) {
    frame_ = frame;
    bounds_.size = frame.size;
}

void View::setBounds(Rect bounds) {
    double centreX = frame_.origin.x + frame_.size.width / 2;
    double centreY = frame_.origin.y + frame_.size.height / 2;
    bounds_ = bounds;
    frame_.size = bounds.size;
    frame_.origin = Point{centreX - bounds.size.width / 2, centreY - bounds.size.height / 2};
}

}  // namespace velotra::platform
