#pragma once

#include <velotra/VelotraFeedExport.h>

#include <velotra/platform/UI/View.h>

#include <string>

namespace velotra {

/// The base of the view an empty or failed feed list shows (the
/// configuration's error view class). A host's subclass builds its content in
/// initialize(), which runs once after construction, so its overrides are
/// reached. Main thread only.
class VELOTRAFEED_EXPORT VLTFeedErrorView : public platform::View {
public:
    explicit VLTFeedErrorView(platform::Rect frame = {}) : View(frame) {}
    /// Second construction phase; the base builds nothing.
    virtual void initialize() {}
    std::string className() const override { return "VLTFeedErrorView"; }
};

}  // namespace velotra
