#include <velotra/platform/UI/Visibility.h>

#include <velotra/platform/UI/View.h>
#include <velotra/platform/UI/ViewController.h>
#include <velotra/platform/UI/Window.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace velotra::platform {

namespace {

// The hit test's threshold: a view this transparent is taken as not there.
constexpr double kTransparentAlpha = 0.01;
// A share is given to nine decimal places.
constexpr double kShareScale = 1e9;

double areaOf(const Rect& r) {
    return r.isEmpty() ? 0.0 : r.size.width * r.size.height;
}

// The area of the union of `rects`: a sweep over the vertical slabs between
// their edges, each slab's covered height the merged spans of the rectangles
// that cross it.
double unionArea(const std::vector<Rect>& rects) {
    if (rects.empty()) return 0;
    if (rects.size() == 1) return areaOf(rects.front());
    std::vector<double> xs;
    xs.reserve(rects.size() * 2);
    for (const auto& r : rects) {
        xs.push_back(r.minX());
        xs.push_back(r.maxX());
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::vector<std::pair<double, double>> spans;
    double total = 0;
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        const double x0 = xs[i], x1 = xs[i + 1];
        spans.clear();
        for (const auto& r : rects)
            if (r.minX() <= x0 && r.maxX() >= x1) spans.emplace_back(r.minY(), r.maxY());
        if (spans.empty()) continue;
        std::sort(spans.begin(), spans.end());
        double height = 0, from = spans.front().first, to = spans.front().second;
        for (const auto& [y0, y1] : spans) {
            if (y0 > to) {
                height += to - from;
                from = y0;
                to = y1;
            } else {
                to = std::max(to, y1);
            }
        }
        height += to - from;
        total += height * (x1 - x0);
    }
    return total;
}

// Where a view's bounds coordinates land in its superview's: its bounds
// origin at its frame's origin, then moved and scaled about its centre by its
// transform (its layer's, which a layer animation's model value changes too).
// A turn is left out: a screen that turns a view (a video played on its side)
// sets its frame to where the turned view goes, so a turned view is taken as
// drawn upright in its frame, scaled by how much the transform stretches
// each of its axes. What is drawn stays an upright rectangle.
AffineTransform placement(const View& view) {
    const Rect frame = view.frame();
    const Rect bounds = view.bounds();
    const AffineTransform& t = view.layer()->transform;
    if (t.isIdentity())
        return AffineTransform::translation(frame.minX() - bounds.minX(), frame.minY() - bounds.minY());
    const AffineTransform upright = AffineTransform::scale(std::hypot(t.a, t.b), std::hypot(t.c, t.d));
    return AffineTransform::translation(-bounds.midX(), -bounds.midY())
        .concat(upright)
        .concat(AffineTransform::translation(frame.midX() + t.tx, frame.midY() + t.ty));
}

// `rect` carried by `transform`, which only moves and scales.
Rect boxOf(const AffineTransform& transform, const Rect& rect) {
    const Point a = transform.apply(rect.origin);
    const Point b = transform.apply({rect.maxX(), rect.maxY()});
    return Rect::make(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

bool showsItself(const View& view) {
    return !view.isHidden() && view.alpha() > kTransparentAlpha;
}

// A view paints over what lies behind it where its background is not clear,
// and where its own content paints its whole area: an image view showing a
// picture (an image knows only its size here, not whether it has see-through
// parts, so a picture is taken as opaque: the host's full-window picture
// hides what it lies over) and a web view (it knows nothing of what its page
// paints, and a page is opaque until it says otherwise).
bool paints(const View& view) {
    const auto& background = view.backgroundColor();
    return (background && background->alpha > 0) || view.contentPaintsWholeArea();
}

}  // namespace

double seenShare(const SeenFacts& facts) {
    if (!facts.shown || !facts.windowShown || facts.presentedOver ||
        facts.applicationState != ApplicationState::Active)
        return 0;
    const double drawn = areaOf(facts.area);
    if (!(drawn > 0) || !std::isfinite(drawn)) return 0;
    const double whole = std::max(drawn, facts.ownArea);
    Rect visible = facts.area;
    for (const auto& clip : facts.clips) {
        visible = visible.intersection(clip);
        if (visible.isEmpty()) return 0;
    }
    std::vector<Rect> over;
    auto cover = [&](const Rect& rect) {
        const Rect part = visible.intersection(rect);
        if (part.isEmpty()) return true;
        if (part == visible) return false;  // nothing left
        over.push_back(part);
        return true;
    };
    for (const auto& rect : facts.covers)
        if (!cover(rect)) return 0;
    for (const auto& rect : facts.windowsAbove)
        if (!cover(rect)) return 0;
    const double left = areaOf(visible) - unionArea(over);
    // Rounded to nine places: positions and sizes in fractions of a point
    // leave a share a few units in the last place off what shows (half of a
    // view 250.3 high, sticking out of the window by 125.15, reads
    // 0.49999999999999994), and a view exactly at a border reads the border.
    return std::round(std::clamp(left / whole, 0.0, 1.0) * kShareScale) / kShareScale;
}

// MARK: Reading the tree

struct SeenScene::WindowTree {
    struct Node {
        Rect rect;          // the box the view's bounds are drawn in, in the window's coordinates
        Rect clip;          // what its clipping ancestors and the window leave
        AffineTransform toWindow;  // from the view's bounds coordinates to the window's
        double opacity = 1;        // its alpha times its ancestors' and the window's
        double ownArea = 0;        // its bounds' area, before any transform
        std::size_t end{};  // one past the last node of its subtree
        bool shown = false; // it and its ancestors below the window
    };
    struct Painter {
        std::size_t index;
        Rect rect;  // cut by its clip
    };

    struct Step {
        const View* view;
        std::size_t parent;
        const View* parentView;
    };

    std::weak_ptr<Window> window;
    const Window* raw = nullptr;
    std::vector<Node> nodes;  // drawing order: a view before its subviews, back to front
    std::vector<std::pair<const View*, std::size_t>> index;  // by view, for a binary search
    std::vector<Painter> painters;  // by index
    // Kept between reads, so a scene asked again and again (a ticker's) reuses its storage.
    std::vector<Step> stack;
    std::vector<std::size_t> parents;
    std::vector<std::size_t> sizes;

    // Reads `w`'s tree, replacing what was read before.
    void read(const std::shared_ptr<Window>& w) {
        window = w;
        raw = w.get();
        nodes.clear();
        index.clear();
        painters.clear();
        parents.clear();
        stack.assign(1, Step{w.get(), SIZE_MAX, nullptr});
        while (!stack.empty()) {
            const Step step = stack.back();
            stack.pop_back();
            const View& view = *step.view;
            const std::size_t at = nodes.size();
            Node node;
            const Rect bounds = view.bounds();
            node.ownArea = areaOf(bounds);
            if (step.parent == SIZE_MAX) {
                node.rect = bounds;
                node.clip = bounds;
                node.toWindow = AffineTransform::identity();  // the window's bounds are its coordinates
                node.opacity = view.alpha();
                node.shown = true;  // the window's own state is a fact of its own
            } else {
                const Node& parent = nodes[step.parent];
                const View& parentView = *step.parentView;
                node.toWindow = placement(view).concat(parent.toWindow);
                node.rect = boxOf(node.toWindow, bounds);
                node.clip = parentView.clipsToBounds() ? parent.clip.intersection(parent.rect) : parent.clip;
                // Drawn through its ancestors, a view fades with each of them.
                node.opacity = parent.opacity * view.alpha();
                node.shown = parent.shown && !view.isHidden() && node.opacity > kTransparentAlpha;
            }
            nodes.push_back(node);
            parents.push_back(step.parent);
            index.emplace_back(&view, at);
            if (node.shown && step.parent != SIZE_MAX && paints(view)) {
                const Rect painted = node.rect.intersection(node.clip);
                if (!painted.isEmpty()) painters.push_back({at, painted});
            }
            // Subviews go on the stack front to back, so the back one comes next.
            const auto& subviews = view.subviews();
            for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
                stack.push_back({it->get(), at, &view});
        }
        // A subtree's nodes follow its root: its end is its index plus its size.
        sizes.assign(nodes.size(), 1);
        for (std::size_t i = nodes.size(); i-- > 1;) sizes[parents[i]] += sizes[i];
        for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i].end = i + sizes[i];
        std::sort(index.begin(), index.end());
    }

    // The node of `view`, if the tree held it when it was read.
    const Node* find(const View* view) const {
        auto it = std::lower_bound(index.begin(), index.end(), std::make_pair(view, std::size_t{0}));
        return it != index.end() && it->first == view ? &nodes[it->second] : nullptr;
    }
};

SeenScene::SeenScene() = default;
SeenScene::~SeenScene() = default;

void SeenScene::forget() {
    for (auto& tree : trees_) tree->window.reset();
    read_ = 0;
}

const SeenScene::WindowTree& SeenScene::treeOf(const std::shared_ptr<Window>& window) {
    for (std::size_t i = 0; i < read_; ++i)
        if (trees_[i]->raw == window.get() && trees_[i]->window.lock() == window) return *trees_[i];
    if (read_ == trees_.size()) trees_.push_back(std::make_unique<WindowTree>());
    WindowTree& tree = *trees_[read_++];
    tree.read(window);
    return tree;
}

SeenFacts SeenScene::facts(const View& view) {
    SeenFacts facts;
    factsInto(view, facts);
    return facts;
}

void SeenScene::factsInto(const View& view, SeenFacts& facts) {
    // Start afresh, keeping the lists' storage.
    facts.shown = facts.windowShown = facts.presentedOver = false;
    facts.applicationState = ApplicationState::Active;
    facts.area = Rect{};
    facts.ownArea = 0;
    facts.clips.clear();
    facts.covers.clear();
    facts.windowsAbove.clear();
    auto window = view.window();
    if (!window) return;
    const WindowTree& tree = treeOf(window);
    const WindowTree::Node* found = tree.find(&view);
    if (!found) return;  // moved in after the scene read the tree
    const auto& node = *found;

    facts.shown = node.shown;
    facts.windowShown = showsItself(*window);
    auto controller = view.nearestViewController();
    if (!controller) controller = window->rootViewController();
    facts.presentedOver = controller && controller->presentedViewController() != nullptr;
    auto application = Application::shared();
    facts.applicationState = application ? application->applicationState() : ApplicationState::Active;
    facts.area = node.rect;
    facts.ownArea = node.ownArea;
    facts.clips.push_back(node.clip);

    const Rect visible = node.rect.intersection(node.clip);
    if (visible.isEmpty()) return;
    auto first = std::lower_bound(tree.painters.begin(), tree.painters.end(), node.end,
                                  [](const WindowTree::Painter& p, std::size_t i) { return p.index < i; });
    for (auto it = first; it != tree.painters.end(); ++it)
        if (it->rect.intersects(visible)) facts.covers.push_back(it->rect);

    // The key window takes input, not the front: a window shown after it
    // (a passcode or lock screen the host shows without making it key) is
    // drawn over it all the same.
    const auto windows = shownWindows();
    auto self = std::find(windows.begin(), windows.end(), window);
    if (self != windows.end()) {
        const Rect frame = window->frame();
        const Rect bounds = window->bounds();
        for (auto it = self + 1; it != windows.end(); ++it) {
            if (!((*it)->alpha() > kTransparentAlpha)) continue;
            const Rect above = (*it)->frame().offsetBy(bounds.minX() - frame.minX(), bounds.minY() - frame.minY());
            if (above.intersects(visible)) facts.windowsAbove.push_back(above);
        }
    }
}

double SeenScene::share(const View& view) {
    factsInto(view, scratch_);
    return seenShare(scratch_);
}

bool SeenScene::canBeSeen(const View& view, double minShare) {
    const double s = share(view);
    return s > 0 && s >= minShare;
}

SeenFacts seenFacts(const View& view) {
    SeenScene scene;
    return scene.facts(view);
}

double seenShare(const View& view) {
    SeenScene scene;
    return scene.share(view);
}

bool canBeSeen(const View& view, double minShare) {
    SeenScene scene;
    return scene.canBeSeen(view, minShare);
}

}  // namespace velotra::platform
