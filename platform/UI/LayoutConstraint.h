#pragma once

#include <velotra/VelotraPlatformExport.h>

#include <velotra/platform/Foundation/Geometry.h>

#include <memory>
#include <optional>
#include <vector>

namespace velotra::platform {

class View;

enum class LayoutAttribute { NotAnAttribute, Left, Right, Top, Bottom, Leading, Trailing, Width, Height, CenterX, CenterY };
enum class LayoutRelation { LessThanOrEqual = -1, Equal = 0, GreaterThanOrEqual = 1 };
/// Which rectangle of a view an anchor belongs to: the view itself, its
/// layout-margins guide or its safe-area guide.
enum class LayoutGuideKind { View, LayoutMargins, SafeArea };

class LayoutConstraint;

/// One attribute of a view (or of one of its guides) to constrain.
class VELOTRAPLATFORM_EXPORT LayoutAnchor {
public:
    LayoutAnchor() = default;
    LayoutAnchor(const std::shared_ptr<View>& view, LayoutAttribute attribute,
                 LayoutGuideKind guide = LayoutGuideKind::View)
        : view_(view), attribute_(attribute), guide_(guide) {}

    std::shared_ptr<View> view() const { return view_.lock(); }
    LayoutAttribute attribute() const { return attribute_; }
    LayoutGuideKind guide() const { return guide_; }

    /// constraintEqualToAnchor:constant: and its inequalities (inactive).
    std::shared_ptr<LayoutConstraint> constraintEqualTo(const LayoutAnchor& other, double constant = 0) const;
    std::shared_ptr<LayoutConstraint> constraintGreaterThanOrEqualTo(const LayoutAnchor& other,
                                                                     double constant = 0) const;
    std::shared_ptr<LayoutConstraint> constraintLessThanOrEqualTo(const LayoutAnchor& other, double constant = 0) const;
    /// Dimensions: constraintEqualToConstant:
    std::shared_ptr<LayoutConstraint> constraintEqualToConstant(double constant) const;
    std::shared_ptr<LayoutConstraint> constraintGreaterThanOrEqualToConstant(double constant) const;
    std::shared_ptr<LayoutConstraint> constraintLessThanOrEqualToConstant(double constant) const;
    /// Dimensions: constraintEqualToAnchor:multiplier:constant:
    std::shared_ptr<LayoutConstraint> constraintEqualTo(const LayoutAnchor& dimension, double multiplier,
                                                        double constant) const;

private:
    std::weak_ptr<View> view_;
    LayoutAttribute attribute_ = LayoutAttribute::NotAnAttribute;
    LayoutGuideKind guide_ = LayoutGuideKind::View;
};

/// A layout constraint: first item.attribute relation second item.attribute
/// * multiplier + constant, with a priority; items are held weakly. Activating
/// adds it to the nearest common ancestor of its views (the first view when
/// alone), and View::addConstraint activates it on the view it is added to;
/// deactivating removes it, and so does removing it from its view
/// (View::removeConstraint), which activating undoes. Activating,
/// deactivating, and changing the constant of an active constraint mark its
/// views, and the pass that places them, as needing layout: the holder's, or,
/// when the holder is itself placed from constraints, the pass of the nearest
/// view above it placed by its frame (View::setNeedsLayoutUpToFramedView), so
/// the next pass (the window's next turn, or layoutIfNeeded) follows the
/// change, a container sized from its content included. Equality constraints
/// are resolved in one pass, with no general solver: LayoutResolver.h states
/// the rule.
class VELOTRAPLATFORM_EXPORT LayoutConstraint : public std::enable_shared_from_this<LayoutConstraint> {
public:
    static constexpr float kRequired = 1000;
    static constexpr float kDefaultHigh = 750;
    static constexpr float kDefaultLow = 250;

    LayoutConstraint(LayoutAnchor first, LayoutRelation relation, std::optional<LayoutAnchor> second,
                     double multiplier, double constant);

    const LayoutAnchor& firstAnchor() const { return first_; }
    const std::optional<LayoutAnchor>& secondAnchor() const { return second_; }
    std::shared_ptr<View> firstItem() const { return first_.view(); }
    std::shared_ptr<View> secondItem() const { return second_ ? second_->view() : nullptr; }
    LayoutAttribute firstAttribute() const { return first_.attribute(); }
    LayoutAttribute secondAttribute() const {
        return second_ ? second_->attribute() : LayoutAttribute::NotAnAttribute;
    }
    LayoutRelation relation() const { return relation_; }
    double multiplier() const { return multiplier_; }
    double constant() const { return constant_; }
    void setConstant(double constant);
    float priority() const { return priority_; }
    void setPriority(float priority) { priority_ = priority; }
    /// Whether the first item's value is the right-hand side truncated toward
    /// zero to a whole number (a picture whose height is its width times a
    /// ratio, in whole points). Such an equation is solved for its first item
    /// only. False unless set; setting it asks for layout as a constant does.
    bool truncatesToWholeNumber() const { return truncates_; }
    void setTruncatesToWholeNumber(bool truncates);

    bool isActive() const { return active_; }
    void setActive(bool active);
    static void activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    static void deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);

    /// Pins `view` to `container`'s edges: adds to the container, in this
    /// order, view.top = container.top + top, view.leading = container.leading
    /// + left, view.width = container.width - (left + right), view.height =
    /// container.height - (top + bottom). The view then follows the
    /// container's bounds (inset) on every layout pass of the container, so
    /// the pinned frame is known without a solver. Answers the four constraints.
    static std::vector<std::shared_ptr<LayoutConstraint>> pinEdges(const std::shared_ptr<View>& view,
                                                                    const std::shared_ptr<View>& container,
                                                                    const EdgeInsets& insets = {});

private:
    friend class View;
    // Makes it active and held by `holder`, off any view that held it before.
    void attach(const std::shared_ptr<View>& holder);
    // View::addConstraint: attach, then ask for layout as activating does.
    void activateOn(const std::shared_ptr<View>& holder);

    LayoutAnchor first_;
    LayoutRelation relation_;
    std::optional<LayoutAnchor> second_;
    double multiplier_;
    double constant_;
    float priority_ = kRequired;
    bool active_ = false;
    bool truncates_ = false;
    std::weak_ptr<View> holder_;
};

}  // namespace velotra::platform
