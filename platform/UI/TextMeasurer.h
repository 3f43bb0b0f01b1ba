#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/Foundation/Geometry.h>
#include <velotra/platform/UI/Font.h>

#include <memory>
#include <string>
#include <string_view>

namespace velotra::testing {
class TextMeasurerTestAccess;
}

namespace velotra::platform {

/// Measures text without a font engine, deterministically. The default: each
/// character (UTF-8 code point) is half the point size wide plus the kern,
/// a line is 1.2 times the point size high plus the line spacing between
/// lines; "\n" breaks a line; a width limit wraps at spaces (a word longer
/// than the limit is broken between characters). Tests install another
/// measurer through testing::TextMeasurerTestAccess.
class VELOTRAPLATFORM_EXPORT TextMeasurer {
public:
    struct Style {
        Font font;
        double kern = 0;
        double lineSpacing = 0;
    };

    virtual ~TextMeasurer() = default;

    /// The size of `text` laid out within `maxWidth` (no limit when not
    /// positive) in at most `maxLines` lines (0: any number).
    virtual Size measure(std::string_view text, const Style& style, double maxWidth, int maxLines) const;

    /// The measurer in use (the default unless a test installed one).
    static std::shared_ptr<TextMeasurer> shared();

private:
    friend class testing::TextMeasurerTestAccess;
    /// Installs a measurer; null puts the default back. Not exported.
    VELOTRAPLATFORM_NO_EXPORT static void setShared(std::shared_ptr<TextMeasurer> measurer);
};

}  // namespace velotra::platform
