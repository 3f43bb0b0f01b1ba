#pragma once

#include <velotra/VelotraNativeExport.h>

#include <velotra/platform/UI/View.h>

#include <memory>

namespace velotra {

class VLTAd;

/// The base of the views that show one ad at a time (the default holder, the
/// feed's cards): it keeps the ad it last rendered. A holder is made once and
/// rendered again for each ad it shows.
///
/// Made in two phases: create<T>() makes the object and then runs the
/// virtual initialize(), so a subclass's overrides (its layout name, its
/// paddings) already apply while it builds itself. Main thread only.
class VELOTRANATIVE_EXPORT VLTAdViewHolder : public platform::View {
public:
    /// A holder of class T (this class or a subclass), initialized.
    template <class T = VLTAdViewHolder>
    static std::shared_ptr<T> create(platform::Rect frame = {}) {
        auto holder = std::make_shared<T>(frame);
        holder->initialize();
        return holder;
    }
    explicit VLTAdViewHolder(platform::Rect frame = {}) : View(frame) {}

    /// Second construction phase. Nothing in the base.
    virtual void initialize() {}

    const std::shared_ptr<VLTAd>& ad() const { return ad_; }
    /// `renderAd:` - stores the ad. Subclasses call it first; one that does
    /// not leaves `ad` null.
    virtual void renderAd(const std::shared_ptr<VLTAd>& ad) { ad_ = ad; }

    std::string className() const override { return "VLTAdViewHolder"; }

private:
    std::shared_ptr<VLTAd> ad_;
};

}  // namespace velotra
