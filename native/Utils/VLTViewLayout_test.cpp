/*
 * Runs each edgesToContainer overload on a fresh 100 by 50 container. Each must return four
 * constraints, which must be exactly the container's constraints in the same order. They must go
 * from the view to the container, as top, leading, width and height, with the expected constants.
 */
#include <velotra/native/Utils/VLTViewLayout.h>

#include <gtest/gtest.h>

namespace velotra {
namespace {

using platform::EdgeInsets;
using platform::LayoutAttribute;
using platform::View;

TEST(VLTViewLayoutTest, PinsTopLeadingWidthAndHeightWithTheInsets) {
    struct Case {
        const char* name;
        std::function<std::vector<std::shared_ptr<platform::LayoutConstraint>>(const std::shared_ptr<View>&,
                                                                               const std::shared_ptr<View>&)>
            pin;
        double top, leading, width, height;
    };
    const Case cases[] = {
        {"none", [](auto v, auto c) { return edgesToContainer(v, c); }, 0, 0, 0, 0},
        {"equal", [](auto v, auto c) { return edgesToContainer(v, c, 8.0); }, 8, 8, -16, -16},
        {"insets", [](auto v, auto c) { return edgesToContainer(v, c, EdgeInsets{1, 2, 3, 4}); }, 1, 2, -6, -4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto container = std::make_shared<View>(platform::Rect{{0, 0}, {100, 50}});
        auto view = std::make_shared<View>();
        container->addSubview(view);
        const auto list = c.pin(view, container);
        ASSERT_EQ(list.size(), 4u);
        // Equality of the whole list means pinning added these four constraints to the container
        // and nothing else.
        EXPECT_EQ(container->constraints(), list);
        const LayoutAttribute attributes[] = {LayoutAttribute::Top, LayoutAttribute::Leading, LayoutAttribute::Width,
                                              LayoutAttribute::Height};
        const double constants[] = {c.top, c.leading, c.width, c.height};
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(list[i]->firstAnchor().view(), view);
            EXPECT_EQ(list[i]->firstAnchor().attribute(), attributes[i]);
            EXPECT_EQ(list[i]->secondAnchor()->view(), container);
            EXPECT_DOUBLE_EQ(list[i]->constant(), constants[i]);
        }
    }
}

}  // namespace
}  // namespace velotra
