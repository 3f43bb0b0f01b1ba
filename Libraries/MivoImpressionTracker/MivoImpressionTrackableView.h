#pragma once

#include <velotra/VelotraNativeExport.h>

namespace velotra {

/// What a view tracked for impressions answers (a view class adopts it beside
/// platform::View). Called on the main thread by MivoImpressionTracker.
class VELOTRANATIVE_EXPORT MivoImpressionTrackableView {
public:
    virtual ~MivoImpressionTrackableView() = default;

    /// false: the tracker skips the view on this tick and keeps its count.
    virtual bool shouldTrackImpression() = 0;
    /// The view has been visible for the minimum number of ticks.
    virtual void viewDidImpressed() = 0;
    /// Optional: first visible tick of a visible stretch.
    virtual void viewBecomeVisible() {}
    /// Optional: a counted view stopped being visible, was deregistered, or
    /// the application went to the background.
    virtual void viewBecomeInvisible() {}
};

}  // namespace velotra
