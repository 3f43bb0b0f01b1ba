#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/platform/Foundation/Geometry.h>
#include <velotra/platform/UI/Label.h>

namespace velotra {

/// A label with inner padding: its text is drawn inset by `padding` and its
/// intrinsic size grows by the padding on each side. Main thread only.
class VELOTRA_EXPORT MivoBoundedLabel : public platform::Label {
public:
    MivoBoundedLabel() = default;
    explicit MivoBoundedLabel(platform::Rect frame) : Label(frame) {}

    /// Zero by default. Setting it only stores the value: the caller asks for
    /// any relayout.
    platform::EdgeInsets padding() const { return padding_; }
    void setPadding(const platform::EdgeInsets& padding) { padding_ = padding; }

    /// Draws in `rect` inset by the padding.
    void drawTextInRect(platform::Rect rect) override;
    /// The label's own size plus left + right and top + bottom.
    platform::Size intrinsicContentSize() const override;

    std::string className() const override { return "MivoBoundedLabel"; }

private:
    platform::EdgeInsets padding_;
};

}  // namespace velotra
