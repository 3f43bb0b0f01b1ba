/*
 * Groups the kit's palette as stateless static functions, so callers get a colour by calling
 * MivoColor::trn_primary() and the like. Each call returns a new platform::Color value.
 */
#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/platform/Foundation/Color.h>

namespace velotra {

/// The kit's fixed colour palette.
struct VELOTRA_EXPORT MivoColor {
    static platform::Color trn_primary();
    static platform::Color trn_status_alert();
    static platform::Color trn_gray_lightest();
    static platform::Color trn_gray_light();
    static platform::Color trn_gray_darkest();
    // The digits after black or white match the last component of the returned colour, so
    // trn_black040 gives {0, 0, 0, 0.4}.
    static platform::Color trn_black005();
    static platform::Color trn_black012();
    static platform::Color trn_black015();
    static platform::Color trn_black033();
    static platform::Color trn_black040();
    static platform::Color trn_black055();
    static platform::Color trn_black070();
    static platform::Color trn_black087();
    static platform::Color trn_black100();
    static platform::Color trn_white005();
    static platform::Color trn_white015();
    static platform::Color trn_white033();
    static platform::Color trn_white040();
    static platform::Color trn_white070();
    static platform::Color trn_white100();
    static platform::Color trn_Feed_theme_main();
    static platform::Color trn_Feed_theme_lighter();
    static platform::Color trn_Feed_theme_light();
    static platform::Color trn_Feed_theme_dark();
};

}  // namespace velotra
