#include <velotra/platform/UI/LayoutResolver.h>

#include <velotra/platform/Foundation/Log.h>
#include <velotra/platform/UI/Label.h>
#include <velotra/platform/UI/LayoutConstraint.h>
#include <velotra/platform/UI/View.h>
#include <velotra/platform/UI/Window.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velotra::platform {
namespace {

enum class Axis { X, Y };
enum class Part { Min, Max, Centre, Size };

std::optional<std::pair<Axis, Part>> split(LayoutAttribute attribute) {
    switch (attribute) {
        case LayoutAttribute::Left:
        case LayoutAttribute::Leading: return std::pair{Axis::X, Part::Min};
        case LayoutAttribute::Right:
        case LayoutAttribute::Trailing: return std::pair{Axis::X, Part::Max};
        case LayoutAttribute::CenterX: return std::pair{Axis::X, Part::Centre};
        case LayoutAttribute::Width: return std::pair{Axis::X, Part::Size};
        case LayoutAttribute::Top: return std::pair{Axis::Y, Part::Min};
        case LayoutAttribute::Bottom: return std::pair{Axis::Y, Part::Max};
        case LayoutAttribute::CenterY: return std::pair{Axis::Y, Part::Centre};
        case LayoutAttribute::Height: return std::pair{Axis::Y, Part::Size};
        case LayoutAttribute::NotAnAttribute: break;
    }
    return std::nullopt;
}

bool agrees(double a, double b) {
    return std::abs(a - b) <= 1e-6 * std::max({1.0, std::abs(a), std::abs(b)});
}

double along(Axis axis, Point p) { return axis == Axis::X ? p.x : p.y; }
double along(Axis axis, Size s) { return axis == Axis::X ? s.width : s.height; }
std::pair<double, double> along(Axis axis, const EdgeInsets& i) {
    return axis == Axis::X ? std::pair{i.left, i.right} : std::pair{i.top, i.bottom};
}

// What is known of one axis of a view, in its superview's coordinates. Any
// two of min, max, centre and size fix the axis.
class AxisFacts {
public:
    bool resolved() const { return min_.has_value(); }

    std::optional<double> get(Part part) const {
        if (!min_) return facts_[index(part)];
        switch (part) {
            case Part::Min: return *min_;
            case Part::Max: return *min_ + size_;
            case Part::Centre: return *min_ + size_ / 2;
            case Part::Size: return size_;
        }
        return std::nullopt;
    }

    // Called only for a part not yet known.
    void set(Part part, double value) {
        facts_[index(part)] = value;
        const auto& [min, max, centre, size] = facts_;
        if (min && max) fix(*min, *max - *min);
        else if (min && centre) fix(*min, 2 * (*centre - *min));
        else if (min && size) fix(*min, *size);
        else if (max && size) fix(*max - *size, *size);
        else if (max && centre) fix(2 * *centre - *max, 2 * (*max - *centre));
        else if (centre && size) fix(*centre - *size / 2, *size);
    }

private:
    static std::size_t index(Part part) { return static_cast<std::size_t>(part); }
    void fix(double min, double size) {
        min_ = min;
        size_ = size;
    }

    std::array<std::optional<double>, 4> facts_;
    std::optional<double> min_;
    double size_ = 0;
};

struct Node {
    std::shared_ptr<View> view;
    AxisFacts x, y;
    bool filledX = false, filledY = false;
    bool collapsed = false;  // hidden and marked to collapse: no size on either axis
    std::optional<Axis> conflict;
    int parent = -1;  // index of the superview's node; -1: the pass's root
    int depth = 1;    // distance from the pass's root
    // Bounds of an intrinsic size: width/height >= or <= a constant.
    std::array<double, 2> least{0, 0};
    std::array<double, 2> most{HUGE_VAL, HUGE_VAL};
    AxisFacts& facts(Axis axis) { return axis == Axis::X ? x : y; }
    bool& filled(Axis axis) { return axis == Axis::X ? filledX : filledY; }
};

struct Term {
    std::shared_ptr<View> view;
    LayoutGuideKind guide = LayoutGuideKind::View;
    Axis axis = Axis::X;
    Part part = Part::Min;
};

// first = second * multiplier + constant, or first = constant; positions
// measured in `frame`'s coordinates (the items' nearest common ancestor).
struct Equation {
    std::shared_ptr<const LayoutConstraint> source;
    Term first;
    std::optional<Term> second;
    double multiplier = 1;
    double constant = 0;
    bool truncates = false;  // first = trunc(right-hand side); solved for first only
    View* frame = nullptr;
    bool used = false;

    double rightHandSide(double second) const {
        const double value = second * multiplier + constant;
        return truncates ? std::trunc(value) : value;
    }
};

View* commonAncestor(View* a, View* b) {
    for (View* v = a; v;) {
        if (b->isDescendantOf(*v)) return v;
        auto parent = v->superview();
        v = parent.get();
    }
    return nullptr;
}

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

struct Outcome {
    std::shared_ptr<View> view;
    std::string problem;  // empty: placed
};

// A constraint left out of the pass because a number in it, or the value it
// gives, is not finite.
struct Refusal {
    std::shared_ptr<const LayoutConstraint> constraint;
    std::string reason;
};

}  // namespace

// What a layout pass tells the views it placed (View befriends it).
struct LayoutPassAccess {
    static void markPlacedByEnclosingPass(View& view) { view.placedByEnclosingPass_ = true; }
};

namespace {

// The working storage of a pass, kept between passes (emptied, its capacity
// kept) so that a layout turn of a large tree does not grow and give back
// the heap each time.
struct Scratch {
    std::vector<Node> nodes;
    std::unordered_map<const View*, std::size_t> index;
    std::vector<Equation> equations;
};

class Resolver {
public:
    Resolver(View& root, Scratch& scratch)
        : root_(root), nodes_(scratch.nodes), index_(scratch.index), equations_(scratch.equations) {}
    ~Resolver() {
        nodes_.clear();
        index_.clear();
        equations_.clear();
    }
    Resolver(const Resolver&) = delete;
    Resolver& operator=(const Resolver&) = delete;

    std::vector<Outcome> run() {
        collect(root_, -1, 1);
        if (nodes_.empty()) return {};
        gatherEquations();
        for (;;) {
            bool progress = false;
            for (auto& e : equations_)
                if (!e.used && step(e)) progress = true;
            if (progress || fillIntrinsic(Axis::X) || fillIntrinsic(Axis::Y)) continue;
            break;
        }
        return place();
    }

    const std::vector<Refusal>& refusals() const { return refusals_; }

private:
    // Pre-order, so a node's parent comes before it; `parent` is the parent's
    // index (-1: root_), `depth` the node's distance from root_.
    void collect(View& parent, int parentIndex, int depth) {
        for (const auto& sub : parent.subviews()) {
            if (sub->translatesAutoresizingMaskIntoConstraints()) continue;
            const int index = static_cast<int>(nodes_.size());
            index_[sub.get()] = nodes_.size();
            Node n{sub, {}, {}, false, false, sub->isHidden() && collapsesWhenHidden(*sub), std::nullopt,
                   parentIndex, depth};
            if (n.collapsed) {
                n.x.set(Part::Size, 0);
                n.y.set(Part::Size, 0);
            }
            nodes_.push_back(std::move(n));
            collect(*sub, index, depth + 1);
        }
    }

    // The nearest common ancestor of two views, in O(their distance to it)
    // when both are root_ or placed here, by walking the tree otherwise.
    View* ancestorOf(View* a, View* b) {
        auto depth = [&](View* v) -> std::optional<int> {
            if (v == &root_) return 0;
            if (const Node* n = node(v)) return n->depth;
            return std::nullopt;
        };
        auto parent = [&](View* v) -> View* {
            const Node* n = node(v);
            return n->parent < 0 ? &root_ : nodes_[static_cast<std::size_t>(n->parent)].view.get();
        };
        auto da = depth(a), db = depth(b);
        if (!da || !db) return commonAncestor(a, b);
        for (; *da > *db; --*da) a = parent(a);
        for (; *db > *da; --*db) b = parent(b);
        while (a != b) {
            a = parent(a);
            b = parent(b);
        }
        return a;
    }

    void refuse(const Equation& e, const char* reason) {
        refusals_.push_back(Refusal{e.source, reason});
    }

    Node* node(const View* view) {
        auto it = index_.find(view);
        return it == index_.end() ? nullptr : &nodes_[it->second];
    }

    // A constraint is held by one view at most (activating or adding it
    // takes it off any other), so each is met once.
    void gatherEquations() {
        std::size_t count = root_.constraints().size();
        for (const auto& n : nodes_) count += n.view->constraints().size();
        equations_.reserve(count);
        auto gather = [&](const View& holder) {
            for (const auto& c : holder.constraints())
                if (c) addEquation(c);
        };
        gather(root_);
        for (const auto& n : nodes_) gather(*n.view);
    }

    // A width or height at least or at most a constant bounds the view's
    // intrinsic size on that axis.
    void addBound(const LayoutConstraint& c) {
        auto first = split(c.firstAttribute());
        Node* n = node(c.firstItem().get());
        if (!n || !first || first->second != Part::Size || c.secondAnchor() || !std::isfinite(c.constant())) return;
        const auto axis = static_cast<std::size_t>(first->first);
        if (c.relation() == LayoutRelation::GreaterThanOrEqual)
            n->least[axis] = std::max(n->least[axis], c.constant());
        else
            n->most[axis] = std::min(n->most[axis], c.constant());
    }

    void addEquation(const std::shared_ptr<LayoutConstraint>& constraint) {
        const LayoutConstraint& c = *constraint;
        if (!c.isActive()) return;
        if (c.relation() != LayoutRelation::Equal) return addBound(c);
        auto firstView = c.firstItem();
        auto first = split(c.firstAttribute());
        if (!firstView || !first) return;
        Equation e;
        e.source = constraint;
        if (!std::isfinite(c.constant())) return refuse(e, "its constant is not a finite number");
        if (c.secondAnchor() && !std::isfinite(c.multiplier()))
            return refuse(e, "its multiplier is not a finite number");
        e.first = Term{firstView, c.firstAnchor().guide(), first->first, first->second};
        e.constant = c.constant();
        e.truncates = c.truncatesToWholeNumber();
        e.frame = firstView.get();
        auto secondView = c.secondItem();
        if (c.secondAnchor() && c.multiplier() != 0) {
            auto second = split(c.secondAttribute());
            if (!secondView || !second) return;
            // Two dimensions may meet across axes (a ratio); anything else stays on one axis.
            bool dimensions = first->second == Part::Size && second->second == Part::Size;
            if (!dimensions && (second->first != first->first || c.multiplier() != 1)) return;
            e.second = Term{secondView, c.secondAnchor()->guide(), second->first, second->second};
            e.multiplier = c.multiplier();
            e.frame = ancestorOf(firstView.get(), secondView.get());
            if (!e.frame) return;
        } else if (first->second != Part::Size) {
            return;  // a position equal to a bare number says nothing about where
        }
        if (const Node* n = node(firstView.get()); n && n->collapsed) {
            // A collapsed view has no size, whether its own or measured from its
            // content; the constraints that place it lose their constants.
            if (first->second == Part::Size || e.frame == firstView.get()) return;
            e.constant = 0;
        }
        equations_.push_back(std::move(e));
    }

    // Value of a part of `view`'s frame, in its superview's coordinates.
    std::optional<double> frameValue(const View& view, Axis axis, Part part) {
        if (Node* n = node(&view)) return n->facts(axis).get(part);
        Rect f = view.frame();
        double min = along(axis, f.origin), size = along(axis, f.size);
        switch (part) {
            case Part::Min: return min;
            case Part::Max: return min + size;
            case Part::Centre: return min + size / 2;
            case Part::Size: return size;
        }
        return std::nullopt;
    }

    // A position in `view`'s coordinates, carried up into `ancestor`'s.
    std::optional<double> up(View* view, const View* ancestor, Axis axis, double value) {
        while (view != ancestor) {
            auto min = frameValue(*view, axis, Part::Min);
            auto parent = view->superview();
            if (!min || !parent) return std::nullopt;
            value += *min - along(axis, view->bounds().origin);
            view = parent.get();
        }
        return value;
    }

    // Distances of a guide's edges from the view's, on one axis.
    std::optional<std::pair<double, double>> insets(View& view, LayoutGuideKind guide, Axis axis) {
        if (guide == LayoutGuideKind::View) return std::pair{0.0, 0.0};
        std::optional<std::pair<double, double>> safe;
        if (!node(&view)) {
            safe = along(axis, view.safeAreaInsets());
        } else if (auto window = view.window()) {
            auto size = frameValue(view, axis, Part::Size);
            auto lo = up(&view, window.get(), axis, along(axis, view.bounds().origin));
            if (!size || !lo) return std::nullopt;
            auto [windowLo, windowHi] = along(axis, window->windowSafeAreaInsets());
            Rect wb = window->bounds();
            double safeLo = along(axis, wb.origin) + windowLo;
            double safeHi = along(axis, wb.origin) + along(axis, wb.size) - windowHi;
            safe = std::pair{std::min(std::max(0.0, safeLo - *lo), *size),
                             std::min(std::max(0.0, *lo + *size - safeHi), *size)};
        } else {
            safe = std::pair{0.0, 0.0};
        }
        if (guide == LayoutGuideKind::LayoutMargins) {
            auto [lo, hi] = along(axis, view.layoutMargins());
            safe->first += lo;
            safe->second += hi;
        }
        return safe;
    }

    std::optional<double> eval(const Term& t, View* frame) {
        auto in = insets(*t.view, t.guide, t.axis);
        if (!in) return std::nullopt;
        auto [lo, hi] = *in;
        auto size = frameValue(*t.view, t.axis, Part::Size);
        if (t.part == Part::Size) return size ? std::optional(*size - lo - hi) : std::nullopt;
        if (t.view.get() == frame) {  // the view's own edges, in its own coordinates
            if (t.part == Part::Min) return lo;
            if (!size) return std::nullopt;
            return t.part == Part::Max ? *size - hi : (lo + *size - hi) / 2;
        }
        auto value = frameValue(*t.view, t.axis, t.part);
        if (!value) return std::nullopt;
        double local = t.part == Part::Min ? *value + lo : t.part == Part::Max ? *value - hi : *value + (lo - hi) / 2;
        return up(t.view->superview().get(), frame, t.axis, local);
    }

    bool assign(const Term& t, View* frame, double value) {
        Node* n = node(t.view.get());
        if (!n) return false;
        auto in = insets(*t.view, t.guide, t.axis);
        if (!in) return false;
        auto [lo, hi] = *in;
        AxisFacts& facts = n->facts(t.axis);
        if (t.part == Part::Size) {
            facts.set(Part::Size, value + lo + hi);
            return true;
        }
        if (t.view.get() == frame) {  // an edge of its own: its origin is fixed, so it gives the size
            if (t.part == Part::Min) return false;
            facts.set(Part::Size, t.part == Part::Max ? value + hi : 2 * value - lo + hi);
            return true;
        }
        auto offset = up(t.view->superview().get(), frame, t.axis, 0);
        if (!offset) return false;
        double local = value - *offset;
        if (t.part == Part::Min) facts.set(Part::Min, local - lo);
        else if (t.part == Part::Max) facts.set(Part::Max, local + hi);
        else facts.set(Part::Centre, local - (lo - hi) / 2);
        return true;
    }

    // Uses the equation when one side is known: to place the other side, or,
    // with both known, to check them. Answers whether it was used.
    bool step(Equation& e) {
        auto a = eval(e.first, e.frame);
        std::optional<double> b = e.second ? eval(*e.second, e.frame) : std::optional(0.0);
        // A value too large for a double (1e308 + 1e308) places nothing.
        auto finite = [&](double value) {
            if (std::isfinite(value)) return true;
            refuse(e, "the value it gives is not a finite number");
            e.used = true;
            return false;
        };
        if (b && !finite(e.rightHandSide(*b))) return true;
        if (a && e.second && !e.truncates && !b && !finite((*a - e.constant) / e.multiplier)) return true;
        if (a && b) {
            if (!agrees(*a, e.rightHandSide(*b))) {
                Node* blamed = node(e.first.view.get());
                if (!blamed && e.second) blamed = node(e.second->view.get());
                if (blamed && !blamed->conflict) blamed->conflict = e.first.axis;
            }
            return e.used = true;
        }
        if (b && assign(e.first, e.frame, e.rightHandSide(*b))) return e.used = true;
        if (a && e.second && !e.truncates && assign(*e.second, e.frame, (*a - e.constant) / e.multiplier))
            return e.used = true;
        return false;
    }

    // Gives the intrinsic size to each axis still open and without a size.
    bool fillIntrinsic(Axis axis) {
        bool any = false;
        for (auto& n : nodes_) {
            AxisFacts& facts = n.facts(axis);
            if (n.filled(axis) || facts.resolved() || facts.get(Part::Size)) continue;
            n.filled(axis) = true;
            double size = along(axis, n.view->intrinsicContentSize());
            if (size < 0) continue;
            // A wrapping label's height depends on the width it was given.
            auto* label = dynamic_cast<const Label*>(n.view.get());
            if (axis == Axis::Y && label && n.x.resolved())
                size = label->sizeThatFits(Size{*n.x.get(Part::Size), 0}).height;
            const auto bound = static_cast<std::size_t>(axis);
            facts.set(Part::Size, std::max(n.least[bound], std::min(size, n.most[bound])));
            any = true;
        }
        return any;
    }

    // Sets the frame of each view its constraints fixed; names the others.
    std::vector<Outcome> place() {
        std::vector<Outcome> out;
        for (auto& n : nodes_) {
            std::string problem;
            if (n.conflict)
                problem = std::string("its constraints disagree on its ") +
                          (*n.conflict == Axis::X ? "horizontal" : "vertical") + " axis";
            else if (!n.x.resolved() || !n.y.resolved())
                problem = std::string("its constraints do not fix its ") +
                          (!n.x.resolved() ? "horizontal" : "vertical") + " axis";
            if (problem.empty()) {
                Rect frame = Rect::make(*n.x.get(Part::Min), *n.y.get(Part::Min), *n.x.get(Part::Size),
                                        *n.y.get(Part::Size));
                // Each number finite, and each far edge too: an origin of 1e308
                // and a size of 1e308, both finite, end at infinity.
                if (!std::isfinite(frame.minX()) || !std::isfinite(frame.minY()) || !std::isfinite(frame.width()) ||
                    !std::isfinite(frame.height()) || !std::isfinite(frame.maxX()) || !std::isfinite(frame.maxY()))
                    problem = "its constraints give it a frame that is not finite";
                else if (n.view->frame() != frame)
                    n.view->setFrame(frame);
            }
            out.push_back(Outcome{n.view, std::move(problem)});
        }
        // Every view below root_ is where its constraints put it: their own
        // passes, later in this layout turn, need not resolve them again.
        const bool allPlaced = std::all_of(out.begin(), out.end(), [](const Outcome& o) { return o.problem.empty(); });
        if (allPlaced && refusals_.empty())
            for (auto& n : nodes_) LayoutPassAccess::markPlacedByEnclosingPass(*n.view);
        return out;
    }

    View& root_;
    std::vector<Node>& nodes_;
    std::unordered_map<const View*, std::size_t>& index_;
    std::vector<Equation>& equations_;
    std::vector<Refusal> refusals_;
};

// The views marked to collapse when hidden, by address, each with a weak
// reference that tells a live view from a new one at a dead one's address.
// Main thread only.
std::unordered_map<const View*, std::weak_ptr<const View>>& collapseMarks() {
    static std::unordered_map<const View*, std::weak_ptr<const View>> marked;
    return marked;
}

}  // namespace

void setCollapsesWhenHidden(View& view, bool collapses) {
    auto& marked = collapseMarks();
    std::erase_if(marked, [](const auto& entry) { return entry.second.expired(); });
    if (collapses == collapsesWhenHidden(view)) return;
    if (collapses)
        marked[&view] = std::weak_ptr<const View>(view.weak_from_this());
    else
        marked.erase(&view);
    if (view.isHidden())
        if (auto parent = view.superview()) parent->setNeedsLayoutUpToFramedView();
}

bool collapsesWhenHidden(const View& view) {
    auto& marked = collapseMarks();
    auto it = marked.find(&view);
    if (it == marked.end()) return false;
    if (it->second.lock().get() == &view) return true;
    marked.erase(it);
    return false;
}

void resolveConstraints(View& root) {
    // Views whose trouble was logged, until they are placed again (main thread only).
    static std::vector<std::weak_ptr<View>> logged;
    auto find = [](const std::shared_ptr<View>& view) {
        return std::find_if(logged.begin(), logged.end(), [&](const std::weak_ptr<View>& w) {
            return !w.owner_before(view) && !view.owner_before(w);
        });
    };
    // Constraints refused for a number that is not finite, logged once each.
    static std::vector<std::weak_ptr<const LayoutConstraint>> refused;
    // One scratch per pass in progress (a view's setFrame may lay out another
    // tree while this pass places views); main thread only.
    static std::vector<std::unique_ptr<Scratch>> spare;
    std::unique_ptr<Scratch> scratch;
    if (spare.empty()) {
        scratch = std::make_unique<Scratch>();
    } else {
        scratch = std::move(spare.back());
        spare.pop_back();
    }
    struct GiveBack {
        std::unique_ptr<Scratch>& scratch;
        ~GiveBack() { spare.push_back(std::move(scratch)); }
    } giveBack{scratch};
    Resolver resolver(root, *scratch);
    auto outcomes = resolver.run();
    if (!resolver.refusals().empty()) {
        std::erase_if(refused, [](const auto& w) { return w.expired(); });
        for (const Refusal& refusal : resolver.refusals()) {
            const auto& constraint = refusal.constraint;
            auto same = [&](const std::weak_ptr<const LayoutConstraint>& w) {
                return !w.owner_before(constraint) && !constraint.owner_before(w);
            };
            if (std::any_of(refused.begin(), refused.end(), same)) continue;
            refused.push_back(constraint);
            auto view = constraint->firstItem();
            std::string name = view ? view->className() : std::string("a view");
            if (view && !view->accessibilityIdentifier().empty()) name += " id=" + view->accessibilityIdentifier();
            log::write("Layout: " + name + " ignores a constraint on it (constant " + number(constraint->constant()) +
                       ", multiplier " + number(constraint->multiplier()) + "): " + refusal.reason);
        }
    }
    if (outcomes.empty()) return;
    std::erase_if(logged, [](const std::weak_ptr<View>& w) { return w.expired(); });
    for (const auto& [view, problem] : outcomes) {
        auto it = find(view);
        if (problem.empty()) {
            if (it != logged.end()) logged.erase(it);
            continue;
        }
        if (it != logged.end()) continue;
        logged.push_back(view);
        Rect f = view->frame();
        std::string name = view->className();
        if (!view->accessibilityIdentifier().empty()) name += " id=" + view->accessibilityIdentifier();
        log::write("Layout: " + name + " keeps its frame (" + number(f.minX()) + " " + number(f.minY()) + "; " +
                   number(f.width()) + " " + number(f.height()) + "): " + problem);
    }
}

}  // namespace velotra::platform
