/*
 * Defines each palette entry as a function that builds its platform::Color from four literal
 * components on every call. Nothing is cached, so a change here reaches every caller. All
 * components lie between 0 and 1.
 */
#include <velotra/core/Lib/Resource/MivoColor.h>

namespace velotra {

platform::Color MivoColor::trn_primary() { return platform::Color{0.957, 0.263, 0.212, 1}; }
platform::Color MivoColor::trn_status_alert() { return platform::Color{1, 0.387, 0.387, 1}; }
platform::Color MivoColor::trn_gray_lightest() { return platform::Color{0.945, 0.949, 0.953, 1}; }
platform::Color MivoColor::trn_gray_light() { return platform::Color{0.715, 0.717, 0.72, 1}; }
platform::Color MivoColor::trn_gray_darkest() { return platform::Color{0.239, 0.243, 0.247, 1}; }
// The black series keeps the first three components at 0 and varies only the last, as the name's
// digits show: black087 is 0.87 and black100 is 1.
platform::Color MivoColor::trn_black005() { return platform::Color{0, 0, 0, 0.05}; }
platform::Color MivoColor::trn_black012() { return platform::Color{0, 0, 0, 0.12}; }
platform::Color MivoColor::trn_black015() { return platform::Color{0, 0, 0, 0.15}; }
platform::Color MivoColor::trn_black033() { return platform::Color{0, 0, 0, 0.33}; }
platform::Color MivoColor::trn_black040() { return platform::Color{0, 0, 0, 0.4}; }
platform::Color MivoColor::trn_black055() { return platform::Color{0, 0, 0, 0.55}; }
platform::Color MivoColor::trn_black070() { return platform::Color{0, 0, 0, 0.7}; }
platform::Color MivoColor::trn_black087() { return platform::Color{0, 0, 0, 0.87}; }
platform::Color MivoColor::trn_black100() { return platform::Color{0, 0, 0, 1}; }
// The white series mirrors the black one with the first three components at 1, but has no 012, 055
// or 087 step.
platform::Color MivoColor::trn_white005() { return platform::Color{1, 1, 1, 0.05}; }
platform::Color MivoColor::trn_white015() { return platform::Color{1, 1, 1, 0.15}; }
platform::Color MivoColor::trn_white033() { return platform::Color{1, 1, 1, 0.33}; }
platform::Color MivoColor::trn_white040() { return platform::Color{1, 1, 1, 0.4}; }
platform::Color MivoColor::trn_white070() { return platform::Color{1, 1, 1, 0.7}; }
platform::Color MivoColor::trn_white100() { return platform::Color{1, 1, 1, 1}; }
// The four Feed theme entries, like the primary, alert and gray entries, end in 1.
platform::Color MivoColor::trn_Feed_theme_main() { return platform::Color{0.325, 0.427, 0.996, 1}; }
platform::Color MivoColor::trn_Feed_theme_lighter() { return platform::Color{0.91, 0.918, 0.965, 1}; }
platform::Color MivoColor::trn_Feed_theme_light() { return platform::Color{0.549, 0.62, 1, 1}; }
platform::Color MivoColor::trn_Feed_theme_dark() { return platform::Color{0.188, 0.31, 0.996, 1}; }

}  // namespace velotra
