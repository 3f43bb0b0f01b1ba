/*
 * Builds a VLTMediaView in two phases, running the inherited initialize once the shared_ptr
 * exists.
 */
#include <velotra/Libraries/MivoMediaView/VLTMediaView.h>

namespace velotra {

std::shared_ptr<VLTMediaView> VLTMediaView::create(platform::Rect frame) {
    auto view = std::make_shared<VLTMediaView>(frame);
    view->initialize();
    return view;
}

}  // namespace velotra
