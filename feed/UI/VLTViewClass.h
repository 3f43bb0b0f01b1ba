#pragma once

#include <velotra/platform/Foundation/Geometry.h>
#include <velotra/platform/UI/LayoutConstraint.h>
#include <velotra/platform/UI/View.h>

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>

namespace velotra {

/// A view class as a setting (a header class, an error view class): a
/// factory that builds a view of the class in two phases (the object, then
/// its virtual initialize()), the class's identity, and the class's desired
/// height when it declares one (`static double desiredHeight()`), else 0.
///
/// A host names its own subclass with VLTViewClass<Base>::of<MyView>(); the
/// class needs a constructor that takes the frame and an initialize() to
/// build its subviews in.
template <class Base>
class VLTViewClass {
public:
    using Factory = std::function<std::shared_ptr<Base>(platform::Rect frame)>;

    template <class T>
    static VLTViewClass of() {
        VLTViewClass c;
        c.identity_ = std::type_index(typeid(T));
        c.factory_ = [](platform::Rect frame) -> std::shared_ptr<Base> {
            auto view = std::make_shared<T>(frame);
            view->initialize();
            return view;
        };
        if constexpr (requires { T::desiredHeight(); }) c.desiredHeight_ = T::desiredHeight();
        return c;
    }

    /// A new view of the class with `frame`.
    std::shared_ptr<Base> create(platform::Rect frame) const { return factory_(frame); }
    /// A new view of the class with `container`'s bounds (the zero rectangle
    /// without a container), added to it and pinned to its four edges.
    std::shared_ptr<Base> createPinned(const std::shared_ptr<platform::View>& container) const {
        auto view = create(container ? container->bounds() : platform::Rect{});
        if (!view || !container) return view;
        container->addSubview(view);
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        platform::LayoutConstraint::pinEdges(view, container);
        return view;
    }
    std::type_index identity() const { return identity_; }
    double desiredHeight() const { return desiredHeight_; }

    template <class T>
    bool is() const {
        return identity_ == std::type_index(typeid(T));
    }
    friend bool operator==(const VLTViewClass& a, const VLTViewClass& b) { return a.identity_ == b.identity_; }

private:
    VLTViewClass() : identity_(typeid(void)) {}

    std::type_index identity_;
    Factory factory_;
    double desiredHeight_ = 0;
};

}  // namespace velotra
