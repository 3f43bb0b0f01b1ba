#pragma once

#include <velotra/VelotraNativeExport.h>

#include <velotra/Libraries/MivoMediaView/MivoMediaView.h>

#include <memory>

namespace velotra {

/// Media height over media width: the single-precision 0.5225 widened to
/// double (0.5224999785423279), as the kit's layouts have always used it.
inline constexpr double VLTMediaViewAspectRatio = static_cast<double>(0.5225f);
/// The margin kept around a media view.
inline constexpr double VLTMediaViewMargin = 10.0;

/// The media view hosts place in their ad layouts (holders, cards, the
/// interstitial); the native ad view drives it. Everything is MivoMediaView's:
/// same threading, trust and lifetime.
class VELOTRANATIVE_EXPORT VLTMediaView : public MivoMediaView {
public:
    /// `initWithFrame:`
    static std::shared_ptr<VLTMediaView> create(platform::Rect frame = {});
    using MivoMediaView::MivoMediaView;

    std::string className() const override { return "VLTMediaView"; }
};

}  // namespace velotra
