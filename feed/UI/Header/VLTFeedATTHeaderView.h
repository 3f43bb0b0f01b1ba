#pragma once

#include <velotra/feed/UI/Header/VLTFeedHeaderView.h>

#include <memory>

namespace velotra {

class MivoNativeBannerComponent;

/// The header that invites the user to allow tracking: a rounded banner with
/// a title, a description and an icon, 16 points in from each side. 64
/// points high; a reward update changes nothing. The screen adds the tap.
/// Main thread only.
class VLTFeedATTHeaderView : public VLTFeedHeaderView {
public:
    explicit VLTFeedATTHeaderView(platform::Rect frame = {});

    static double desiredHeight() { return 64; }
    void initialize() override;

    const std::shared_ptr<MivoNativeBannerComponent>& banner() const { return banner_; }
    std::string className() const override { return "VLTFeedATTHeaderView"; }

private:
    std::shared_ptr<MivoNativeBannerComponent> banner_;
};

}  // namespace velotra
