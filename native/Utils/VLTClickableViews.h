#pragma once

#include <velotra/VelotraNativeExport.h>

#include <velotra/platform/UI/GestureRecognizer.h>
#include <velotra/platform/UI/View.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace velotra {

/// The clickable views of a native ad or article view: each takes user
/// interaction and one tap recognizer of its owner. Setting a new list first
/// removes the recognizers added to the earlier views; going away removes
/// them too, so a view reused elsewhere keeps no stale recognizer.
///
/// Holds the views strongly and its recognizers' views weakly. Main thread only.
class VELOTRANATIVE_EXPORT VLTClickableViews {
public:
    using TapHandler = std::function<void(platform::GestureRecognizer&)>;

    VLTClickableViews() = default;
    VLTClickableViews(const VLTClickableViews&) = delete;
    VLTClickableViews& operator=(const VLTClickableViews&) = delete;
    ~VLTClickableViews() { removeRecognizers(); }

    const std::vector<std::shared_ptr<platform::View>>& views() const { return views_; }
    /// Replaces the list; every tap state change of a view's recognizer goes
    /// to `onTap` (null views are kept but get no recognizer).
    void set(std::vector<std::shared_ptr<platform::View>> views, const TapHandler& onTap);

private:
    void removeRecognizers();

    std::vector<std::shared_ptr<platform::View>> views_;
    std::vector<std::pair<std::weak_ptr<platform::View>, std::shared_ptr<platform::GestureRecognizer>>> recognizers_;
};

}  // namespace velotra
