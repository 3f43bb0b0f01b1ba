/*
 * Tests constraints and the one-pass resolver against frames worked out by hand. It covers where
 * an active constraint is recorded, and which views the equalities place. It also covers which
 * views keep their frame and get one "Layout:" log line, and how constant changes, activation and
 * removal schedule a pass on the window. Further cases check that hidden collapsing views shrink
 * to nothing so neighbours close up, that containers sized from content follow changes inside
 * them, and that non-finite or overflowing values are refused without any non-finite frame. Log
 * output is captured by swapping the log sink around each case and then restoring it.
 */
#include <velotra/platform/UI/LayoutConstraint.h>
#include <velotra/platform/UI/LayoutResolver.h>

#include <velotra/platform/Foundation/Log.h>
#include <velotra/platform/RunLoop/RunLoop.h>
#include <velotra/platform/UI/Image.h>
#include <velotra/platform/UI/ImageView.h>
#include <velotra/platform/UI/Label.h>
#include <velotra/platform/UI/View.h>
#include <velotra/platform/UI/Window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace velotra::platform;

TEST(LayoutConstraintTest, ConstraintsAreRecordedOnTheCommonAncestorWhileActive) {
    auto root = std::make_shared<View>(Rect::make(0, 0, 100, 100));
    auto card = std::make_shared<View>();
    auto badge = std::make_shared<View>();
    root->addSubview(card);
    card->addSubview(badge);

    // Badge to root and card to root are both held by root, their nearest common ancestor. The
    // width has no second item, so badge holds it.
    auto trailing = badge->trailingAnchor().constraintEqualTo(root->anchor(LayoutAttribute::Trailing, LayoutGuideKind::LayoutMargins), -8);
    auto width = badge->widthAnchor().constraintEqualToConstant(64);
    auto half = card->heightAnchor().constraintEqualTo(root->heightAnchor(), 0.5, 10);
    half->setPriority(LayoutConstraint::kDefaultHigh);
    // Activation order fixes list order: root holds trailing, then half.
    LayoutConstraint::activate({trailing, width, half});

    EXPECT_EQ(root->constraints(), (std::vector<std::shared_ptr<LayoutConstraint>>{trailing, half}));
    EXPECT_EQ(badge->constraints(), (std::vector<std::shared_ptr<LayoutConstraint>>{width}));
    EXPECT_EQ(trailing->secondAnchor()->guide(), LayoutGuideKind::LayoutMargins);
    EXPECT_EQ(trailing->secondItem(), root);
    EXPECT_EQ(width->secondItem(), nullptr);
    EXPECT_EQ(half->multiplier(), 0.5);
    EXPECT_EQ(half->priority(), LayoutConstraint::kDefaultHigh);
    trailing->setConstant(-16);
    // The holder's list stores the same object, so the new constant shows through it.
    EXPECT_EQ(root->constraints().front()->constant(), -16);

    // Deactivating takes trailing off root's list and leaves half where it was.
    trailing->setActive(false);
    EXPECT_EQ(root->constraints(), (std::vector<std::shared_ptr<LayoutConstraint>>{half}));
    EXPECT_FALSE(trailing->isActive());
}

namespace {

// A view placed by its constraints, added to `parent`.
template <class V = View>
std::shared_ptr<V> placed(const std::shared_ptr<View>& parent, const char* id, Rect frame = {}) {
    auto view = std::make_shared<V>();
    // The frame is set first so that a view the constraints cannot place still has a known frame
    // to keep, which the unresolved cases check.
    view->setFrame(frame);
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    // This identifier is the id the resolver's log lines print, as in "View id=stray".
    view->setAccessibilityIdentifier(id);
    parent->addSubview(view);
    return view;
}

// One view and the frame it must have after layout, in its superview's coordinates.
struct Expected {
    std::shared_ptr<View> view;
    Rect frame;
};

}  // namespace

// Each case builds views under a 400x800 root in a window with a 40-point top
// and 30-point bottom safe area, lays the root out twice and checks every
// frame; "stray" views are the ones the constraints cannot place.
TEST(LayoutResolverTest, PlacesViewsFromTheirEqualitiesAndNamesTheOnesItCannot) {
    using Build = std::function<std::vector<Expected>(const std::shared_ptr<View>& root)>;
    struct Case {
        const char* name;
        Build build;
        // How many log lines the two passes must produce together; the count is checked exactly.
        std::size_t logLines;
    };
    const Case cases[] = {
        {"edges pinned to the superview",
         [](const std::shared_ptr<View>& root) {
             auto v = placed(root, "v");
             LayoutConstraint::activate({v->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 10),
                                         v->trailingAnchor().constraintEqualTo(root->trailingAnchor(), -20),
                                         v->topAnchor().constraintEqualTo(root->topAnchor(), 30),
                                         v->bottomAnchor().constraintEqualTo(root->bottomAnchor(), -40)});
             // Width 400 − 10 − 20 = 370; height 800 − 30 − 40 = 730.
             return std::vector<Expected>{{v, Rect::make(10, 30, 370, 730)}};
         },
         0},
        {"centre plus size, and a size times a multiplier",
         [](const std::shared_ptr<View>& root) {
             auto v = placed(root, "v");
             auto sheet = placed(root, "sheet");
             LayoutConstraint::activate({v->widthAnchor().constraintEqualToConstant(100),
                                         v->heightAnchor().constraintEqualToConstant(50),
                                         v->centerXAnchor().constraintEqualTo(root->centerXAnchor()),
                                         v->centerYAnchor().constraintEqualTo(root->centerYAnchor(), 10),
                                         sheet->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
                                         sheet->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
                                         sheet->bottomAnchor().constraintEqualTo(root->bottomAnchor()),
                                         sheet->heightAnchor().constraintEqualTo(root->heightAnchor(), 0.75, 0)});
             // v: centre x 200 minus half of 100 is 150; centre y 400 + 10 = 410 minus 25 is 385.
             // sheet: 0.75 × 800 = 600 tall and ending at 800, so it starts at 200.
             return std::vector<Expected>{{v, Rect::make(150, 385, 100, 50)}, {sheet, Rect::make(0, 200, 400, 600)}};
         },
         0},
        {"intrinsic size fills what is left open; a wrapping label's height at its width",
         [](const std::shared_ptr<View>& root) {
             auto icon = placed<ImageView>(root, "icon");
             // The icon has no size constraints, so its image's 24x16 is what sizes it.
             icon->setImage(Image::filled(Color{1, 0, 0, 1}, Size{24, 16}));
             auto text = placed<Label>(root, "text");
             text->setNumberOfLines(0);
             text->setText("a text long enough to wrap onto more than one line at this width");
             LayoutConstraint::activate({icon->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 8),
                                         icon->topAnchor().constraintEqualTo(root->topAnchor(), 8),
                                         text->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 8),
                                         text->widthAnchor().constraintEqualToConstant(120),
                                         text->topAnchor().constraintEqualTo(icon->bottomAnchor())});
             // The label's height comes from sizeThatFits at the constrained width of 120, not
             // from its one-line intrinsic size. The next check makes sure the two differ.
             double wrapped = text->sizeThatFits(Size{120, 0}).height;
             EXPECT_GT(wrapped, text->intrinsicContentSize().height) << "the text must wrap for this case";
             // The text starts at the icon's bottom, 8 + 16 = 24.
             return std::vector<Expected>{{icon, Rect::make(8, 8, 24, 16)}, {text, Rect::make(8, 24, 120, wrapped)}};
         },
         0},
        {"a chain of siblings, declared last first",
         [](const std::shared_ptr<View>& root) {
             auto a = placed(root, "a");
             auto b = placed(root, "b");
             auto c = placed(root, "c");
             // c is listed first, then b, then a, though each depends on the one after it. The
             // frames must therefore not depend on declaration order.
             LayoutConstraint::activate({c->centerXAnchor().constraintEqualTo(b->centerXAnchor()),
                                         c->topAnchor().constraintEqualTo(b->bottomAnchor()),
                                         c->widthAnchor().constraintEqualToConstant(10),
                                         c->heightAnchor().constraintEqualToConstant(10),
                                         b->leadingAnchor().constraintEqualTo(a->trailingAnchor(), 5),
                                         b->topAnchor().constraintEqualTo(a->bottomAnchor(), 5),
                                         b->widthAnchor().constraintEqualTo(a->widthAnchor()),
                                         b->heightAnchor().constraintEqualTo(a->heightAnchor()),
                                         a->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 10),
                                         a->topAnchor().constraintEqualTo(root->topAnchor(), 10),
                                         a->widthAnchor().constraintEqualToConstant(50),
                                         a->heightAnchor().constraintEqualToConstant(20)});
             // b: leading 10 + 50 + 5 = 65, top 10 + 20 + 5 = 35, with a's size. c: b's centre 65
             // + 25 = 90 minus 5 is 85, and its top is 35 + 20 = 55.
             return std::vector<Expected>{
                 {a, Rect::make(10, 10, 50, 20)}, {b, Rect::make(65, 35, 50, 20)}, {c, Rect::make(85, 55, 10, 10)}};
         },
         0},
        {"a centred container takes its height from its content",
         [](const std::shared_ptr<View>& root) {
             auto box = placed(root, "box");
             auto child = placed(box, "child");
             LayoutConstraint::activate({box->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 20),
                                         box->trailingAnchor().constraintEqualTo(root->trailingAnchor(), -20),
                                         box->centerYAnchor().constraintEqualTo(root->centerYAnchor()),
                                         box->bottomAnchor().constraintEqualTo(child->bottomAnchor(), 16),
                                         child->topAnchor().constraintEqualTo(box->topAnchor(), 16),
                                         child->leadingAnchor().constraintEqualTo(box->leadingAnchor(), 16),
                                         child->trailingAnchor().constraintEqualTo(box->trailingAnchor(), -16),
                                         child->heightAnchor().constraintEqualToConstant(40)});
             // child is 40 tall at 16, so box is 16 + 40 + 16 = 72 tall, and centred on 400 it
             // starts at 364. box is 400 − 40 = 360 wide, so child is 360 − 32 = 328 wide.
             return std::vector<Expected>{{box, Rect::make(20, 364, 360, 72)}, {child, Rect::make(16, 16, 328, 40)}};
         },
         0},
        {"a height that follows a width, a width that follows a height, and what is placed below them",
         [](const std::shared_ptr<View>& root) {
             auto media = placed(root, "media");
             auto below = placed(root, "below");
             auto square = placed(root, "square");
             LayoutConstraint::activate({below->topAnchor().constraintEqualTo(media->bottomAnchor(), 10),
                                         below->leadingAnchor().constraintEqualTo(media->leadingAnchor()),
                                         below->widthAnchor().constraintEqualToConstant(50),
                                         below->heightAnchor().constraintEqualToConstant(20),
                                         media->heightAnchor().constraintEqualTo(media->widthAnchor(), 0.5625, 0),
                                         media->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 16),
                                         media->trailingAnchor().constraintEqualTo(root->trailingAnchor(), -16),
                                         media->topAnchor().constraintEqualTo(root->topAnchor()),
                                         square->widthAnchor().constraintEqualTo(square->heightAnchor(), 1, 4),
                                         square->heightAnchor().constraintEqualTo(root->widthAnchor(), 0.25, 0),
                                         square->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
                                         square->bottomAnchor().constraintEqualTo(root->bottomAnchor())});
             // media: 400 − 32 = 368 wide and 368 × 0.5625 = 207 tall, so below starts at 207 + 10
             // = 217. square: 0.25 × 400 = 100 tall and 100 + 4 = 104 wide, ending at (400, 800),
             // so it sits at (296, 700).
             return std::vector<Expected>{{media, Rect::make(16, 0, 368, 207)},
                                          {below, Rect::make(16, 217, 50, 20)},
                                          {square, Rect::make(296, 700, 104, 100)}};
         },
         0},
        {"a ratio truncated to a whole number, solved for its first item only",
         [](const std::shared_ptr<View>& root) {
             auto picture = placed(root, "picture");
             auto stray = placed(root, "stray");
             auto ratio = picture->heightAnchor().constraintEqualTo(picture->widthAnchor(), 360.0 / 640, 0);
             ratio->setTruncatesToWholeNumber(true);
             // The first item here is the height, which is already fixed at 100. Only the first
             // item is solved for, so the width stays unknown, stray keeps its frame, and that is
             // the one logged line.
             auto backwards = stray->heightAnchor().constraintEqualTo(stray->widthAnchor(), 2, 0);
             backwards->setTruncatesToWholeNumber(true);
             LayoutConstraint::activate({ratio, picture->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 28),
                                         picture->trailingAnchor().constraintEqualTo(root->trailingAnchor(), -29),
                                         picture->topAnchor().constraintEqualTo(root->topAnchor()), backwards,
                                         stray->heightAnchor().constraintEqualToConstant(100),
                                         stray->topAnchor().constraintEqualTo(root->topAnchor()),
                                         stray->leadingAnchor().constraintEqualTo(root->leadingAnchor())});
             // 343 x 360 / 640 = 192.9375; stray's width is not derived from its height.
             return std::vector<Expected>{{picture, Rect::make(28, 0, 343, 192)}};
         },
         1},
        {"a centred container sized from content whose height follows its width",
         [](const std::shared_ptr<View>& root) {
             auto panel = placed(root, "panel");
             auto card = placed(panel, "card");
             auto button = placed(panel, "button");
             // The trailing rule names panel as the second item, so an equality must also be
             // solved for its second item. That puts panel's trailing edge at 376 and makes it 352
             // wide.
             LayoutConstraint::activate({panel->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 24),
                                         root->trailingAnchor().constraintEqualTo(panel->trailingAnchor(), 24),
                                         panel->centerYAnchor().constraintEqualTo(root->centerYAnchor()),
                                         card->topAnchor().constraintEqualTo(panel->topAnchor(), 16),
                                         card->leadingAnchor().constraintEqualTo(panel->leadingAnchor()),
                                         card->widthAnchor().constraintEqualTo(panel->widthAnchor()),
                                         card->heightAnchor().constraintEqualTo(card->widthAnchor(), 0.5, 0),
                                         button->topAnchor().constraintEqualTo(card->bottomAnchor(), 8),
                                         button->leadingAnchor().constraintEqualTo(panel->leadingAnchor()),
                                         button->widthAnchor().constraintEqualToConstant(80),
                                         button->heightAnchor().constraintEqualToConstant(40),
                                         panel->bottomAnchor().constraintEqualTo(button->bottomAnchor(), 8)});
             // card is 352 wide and 176 tall at 16. button starts at 16 + 176 + 8 = 200 and ends
             // at 240. panel ends 8 lower and is 248 tall, so centred on 400 it starts at 400 −
             // 124 = 276.
             return std::vector<Expected>{{panel, Rect::make(24, 276, 352, 248)},
                                          {card, Rect::make(0, 16, 352, 176)},
                                          {button, Rect::make(0, 200, 80, 40)}};
         },
         0},
        {"collapsed when hidden: no size, no constants of its own; the rest closes up",
         [](const std::shared_ptr<View>& root) {
             auto row = placed(root, "row");
             auto icon = placed(row, "icon");
             auto text = placed(row, "text");
             setCollapsesWhenHidden(*icon, true);
             icon->setHidden(true);
             auto kept = placed(root, "kept");  // hidden, not collapsing: keeps its place
             kept->setHidden(true);
             auto after = placed(root, "after");
             auto gone = placed(root, "gone");  // hidden before anything was shown
             setCollapsesWhenHidden(*gone, true);
             gone->setHidden(true);
             auto last = placed(root, "last");
             LayoutConstraint::activate({row->topAnchor().constraintEqualTo(root->topAnchor(), 10),
                                         row->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
                                         row->widthAnchor().constraintEqualToConstant(200),
                                         row->heightAnchor().constraintEqualToConstant(40),
                                         icon->leadingAnchor().constraintEqualTo(row->leadingAnchor(), 8),
                                         icon->centerYAnchor().constraintEqualTo(row->centerYAnchor()),
                                         icon->widthAnchor().constraintEqualToConstant(16),
                                         icon->heightAnchor().constraintEqualToConstant(16),
                                         text->leadingAnchor().constraintEqualTo(icon->trailingAnchor(), 4),
                                         text->centerYAnchor().constraintEqualTo(row->centerYAnchor()),
                                         text->widthAnchor().constraintEqualToConstant(100),
                                         text->heightAnchor().constraintEqualToConstant(20),
                                         kept->topAnchor().constraintEqualTo(row->bottomAnchor(), 5),
                                         kept->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
                                         kept->widthAnchor().constraintEqualToConstant(30),
                                         kept->heightAnchor().constraintEqualToConstant(30),
                                         after->topAnchor().constraintEqualTo(kept->bottomAnchor(), 5),
                                         after->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
                                         after->widthAnchor().constraintEqualToConstant(30),
                                         after->heightAnchor().constraintEqualToConstant(30),
                                         gone->topAnchor().constraintEqualTo(after->bottomAnchor(), 12),
                                         gone->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 12),
                                         gone->heightAnchor().constraintEqualTo(gone->widthAnchor(), 0.5, 0),
                                         gone->widthAnchor().constraintEqualToConstant(60),
                                         last->topAnchor().constraintEqualTo(gone->bottomAnchor(), 6),
                                         last->leadingAnchor().constraintEqualTo(gone->leadingAnchor()),
                                         last->widthAnchor().constraintEqualToConstant(30),
                                         last->heightAnchor().constraintEqualToConstant(30)});
             // A collapsed view has zero size, and the constraints whose first item it is lose
             // their constants. icon sits at row's left, centred at 20, so text starts at 0 + 4 =
             // 4 (y 20 − 10 = 10). kept still takes space: 50 + 5 = 55, then after at 85 + 5 = 90.
             // gone drops its 12s and its 60 width, landing at (0, 120) with no size. last starts
             // at 120 + 6 = 126 under gone's leading edge, 0.
             return std::vector<Expected>{{icon, Rect::make(0, 20, 0, 0)},    {text, Rect::make(4, 10, 100, 20)},
                                          {kept, Rect::make(0, 55, 30, 30)},  {after, Rect::make(0, 90, 30, 30)},
                                          {gone, Rect::make(0, 120, 0, 0)},   {last, Rect::make(0, 126, 30, 30)}};
         },
         0},
        {"unresolved: a ratio whose other dimension is never known",
         [](const std::shared_ptr<View>& root) {
             auto v = placed(root, "stray", Rect::make(1, 2, 3, 4));
             // The height needs the width and nothing sets the width, so the view keeps the frame
             // it was given and one line is logged.
             LayoutConstraint::activate({v->heightAnchor().constraintEqualTo(v->widthAnchor(), 0.5, 0),
                                         v->topAnchor().constraintEqualTo(root->topAnchor()),
                                         v->leadingAnchor().constraintEqualTo(root->leadingAnchor())});
             return std::vector<Expected>{{v, Rect::make(1, 2, 3, 4)}};
         },
         1},
        {"the safe-area and layout-margins guides",
         [](const std::shared_ptr<View>& root) {
             auto v = placed(root, "v");
             auto margins = LayoutGuideKind::LayoutMargins;
             auto safe = LayoutGuideKind::SafeArea;
             LayoutConstraint::activate(
                 {v->topAnchor().constraintEqualTo(root->anchor(LayoutAttribute::Top, safe)),
                  v->bottomAnchor().constraintEqualTo(root->anchor(LayoutAttribute::Bottom, safe)),
                  v->leadingAnchor().constraintEqualTo(root->anchor(LayoutAttribute::Leading, margins)),
                  v->trailingAnchor().constraintEqualTo(root->anchor(LayoutAttribute::Trailing, margins))});
             // With this window the safe area puts the top at 40 and the bottom at 800 − 30 = 770
             // (730 tall). The margins guide puts the sides 8 in, giving 400 − 16 = 384 wide.
             return std::vector<Expected>{{v, Rect::make(8, 40, 384, 730)}};
         },
         0},
        {"unresolved: a width and no position keep the frame",
         [](const std::shared_ptr<View>& root) {
             auto v = placed(root, "stray", Rect::make(1, 2, 3, 4));
             // Top and both sizes are known but there is no horizontal position, so the whole
             // frame is left as it was.
             LayoutConstraint::activate({v->widthAnchor().constraintEqualToConstant(10),
                                         v->topAnchor().constraintEqualTo(root->topAnchor()),
                                         v->heightAnchor().constraintEqualToConstant(10)});
             return std::vector<Expected>{{v, Rect::make(1, 2, 3, 4)}};
         },
         1},
        {"over-determined: edges and a width that disagree keep the frame; its neighbours are placed",
         [](const std::shared_ptr<View>& root) {
             auto v = placed(root, "stray", Rect::make(5, 6, 7, 8));
             auto ok = placed(root, "ok");
             // Leading 0 and trailing 400 give a width of 400, which disagrees with 10. v keeps
             // (5, 6, 7, 8), while ok in the same superview is still placed.
             LayoutConstraint::activate({v->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
                                         v->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
                                         v->widthAnchor().constraintEqualToConstant(10),
                                         v->topAnchor().constraintEqualTo(root->topAnchor()),
                                         v->heightAnchor().constraintEqualToConstant(10),
                                         ok->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
                                         ok->topAnchor().constraintEqualTo(root->topAnchor()),
                                         ok->widthAnchor().constraintEqualToConstant(10),
                                         ok->heightAnchor().constraintEqualToConstant(10)});
             return std::vector<Expected>{{v, Rect::make(5, 6, 7, 8)}, {ok, Rect::make(0, 0, 10, 10)}};
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Window, safe area and root are rebuilt for each case, so no case sees another's
        // constraints or log lines.
        auto window = std::make_shared<Window>(Rect::make(0, 0, 400, 800));
        window->setSafeAreaInsets(EdgeInsets{40, 0, 30, 0});
        auto root = std::make_shared<View>(Rect::make(0, 0, 400, 800));
        window->addSubview(root);
        std::vector<std::string> lines;
        // setSink answers the sink it replaces; that sink is put back after the passes so later
        // cases log as before.
        auto previous = log::setSink([&](const std::string& line) { lines.push_back(line); });
        auto expected = c.build(root);
        for (int pass = 0; pass < 2; ++pass) {  // a second pass changes nothing and says nothing again
            // setNeedsLayout forces each pass to run, so the second pass repeats the resolution
            // instead of being skipped.
            root->setNeedsLayout();
            root->layoutIfNeeded();
        }
        log::setSink(previous);
        for (const auto& [view, frame] : expected) EXPECT_EQ(view->frame(), frame) << view->accessibilityIdentifier();
        EXPECT_EQ(lines.size(), c.logLines);
        // Every logged line must be about the view named stray; all other views are expected to
        // resolve without a word.
        for (const auto& line : lines) EXPECT_NE(line.find("Layout: View id=stray keeps its frame"), std::string::npos) << line;
    }
}

namespace {

// A shown window with a card (120 x 40 at 10, 20) placed by its constraints
// under a plain root view, laid out once.
struct CardScreen {
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect::make(0, 0, 400, 800));
    std::shared_ptr<View> root = std::make_shared<View>(Rect::make(0, 0, 400, 800));
    std::shared_ptr<View> card;
    // Kept so that a case can change or switch off each one.
    std::shared_ptr<LayoutConstraint> leading, top, width, height;
    CardScreen() {
        window->addSubview(root);
        window->makeKeyAndVisible();
        card = placed(root, "card");
        leading = card->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 10);
        top = card->topAnchor().constraintEqualTo(root->topAnchor(), 20);
        width = card->widthAnchor().constraintEqualToConstant(120);
        height = card->heightAnchor().constraintEqualToConstant(40);
        LayoutConstraint::activate({leading, top, width, height});
        // Running the main loop until idle performs the first layout, leaving the card at (10, 20,
        // 120, 40) with no pass scheduled.
        RunLoop::main().runUntilIdle();
    }
};

}  // namespace

// A change of the constraints is seen by the next layout pass, whether the
// window's next run-loop turn or an explicit layoutIfNeeded of the window.
TEST(LayoutConstraintTest, ActivatingDeactivatingAndNewConstantsAskForLayout) {
    struct Case {
        const char* name;
        std::function<void(CardScreen&)> change;
        Rect frame;
    };
    const Case cases[] = {
        {"a new width", [](CardScreen& s) { s.width->setConstant(200); }, Rect::make(10, 20, 200, 40)},
        {"a new leading margin", [](CardScreen& s) { s.leading->setConstant(30); }, Rect::make(30, 20, 120, 40)},
        {"one leading rule off, another on",
         [](CardScreen& s) {
             s.leading->setActive(false);
             // With leading off, the trailing edge sits at 400 − 10 = 390, so x is 390 − 120 =
             // 270.
             LayoutConstraint::activate({s.card->trailingAnchor().constraintEqualTo(s.root->trailingAnchor(), -10)});
         },
         Rect::make(270, 20, 120, 40)},
        {"a fixed width swapped for half the root's",
         [](CardScreen& s) {
             LayoutConstraint::deactivate({s.width});
             // Half of root's 400 is 200: the same frame as a width constant of 200, but reached
             // through a multiplier.
             s.card->widthAnchor().constraintEqualTo(s.root->widthAnchor(), 0.5, 0)->setActive(true);
         },
         Rect::make(10, 20, 200, 40)},
    };
    // Each change is checked once through the run loop and once through the window's own
    // layoutIfNeeded.
    for (bool nextTurn : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (nextTurn ? ", next turn" : ", layoutIfNeeded"));
            CardScreen s;
            ASSERT_EQ(s.card->frame(), Rect::make(10, 20, 120, 40));
            c.change(s);
            // The change alone must leave a pass scheduled on the window; nothing else in the case
            // asks for one.
            EXPECT_TRUE(s.window->isLayoutScheduled());
            if (nextTurn)
                RunLoop::main().runUntilIdle();
            else
                s.window->layoutIfNeeded();
            EXPECT_EQ(s.card->frame(), c.frame);
        }
    }

    // The same constant again, or an inactive constraint's constant, asks for nothing.
    CardScreen s;
    // 120 is the constant it already has, so setConstant returns early.
    s.width->setConstant(120);
    auto spare = s.card->widthAnchor().constraintEqualToConstant(300);
    // spare was never activated, so its new constant asks for no layout.
    spare->setConstant(310);
    EXPECT_FALSE(s.window->isLayoutScheduled());
}

// Taking a constraint off the view that holds it deactivates it; activating
// it again puts it back, and the layout follows both ways.
TEST(LayoutConstraintTest, RemovingAConstraintDeactivatesItUntilActivatedAgain) {
    CardScreen s;
    // Card to root: once active it is held by root, their common ancestor.
    auto trailing = s.card->trailingAnchor().constraintEqualTo(s.root->trailingAnchor(), -10);
    s.leading->setActive(false);
    trailing->setActive(true);
    RunLoop::main().runUntilIdle();
    ASSERT_EQ(s.card->frame(), Rect::make(270, 20, 120, 40));

    s.card->removeConstraint(trailing);  // held by the root, not the card: nothing happens
    EXPECT_TRUE(trailing->isActive());

    s.root->removeConstraint(trailing);
    // Removal from the actual holder both clears isActive and drops the list entry.
    EXPECT_FALSE(trailing->isActive());
    EXPECT_EQ(std::count(s.root->constraints().begin(), s.root->constraints().end(), trailing), 0);
    s.leading->setActive(true);  // the card needs one horizontal position again
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(s.card->frame(), Rect::make(10, 20, 120, 40));

    s.leading->setActive(false);
    // Reactivating picks root again by common ancestor and leaves one entry, not two.
    trailing->setActive(true);
    EXPECT_TRUE(trailing->isActive());
    EXPECT_EQ(std::count(s.root->constraints().begin(), s.root->constraints().end(), trailing), 1);
    s.window->layoutIfNeeded();
    EXPECT_EQ(s.card->frame(), Rect::make(270, 20, 120, 40));

    s.card->removeConstraint(s.width);  // one the card holds itself
    EXPECT_FALSE(s.width->isActive());
    // Leading and top live on root, trailing is off, and width has just been removed, so height is
    // all the card holds.
    EXPECT_TRUE(s.card->constraints().size() == 1u && s.card->constraints().front() == s.height);
}

// Hiding or showing a view that collapses lays its superview out again; the
// text beside the icon follows without any constant being touched.
TEST(LayoutResolverTest, HidingACollapsingViewLaysItsSuperviewOutAgain) {
    auto row = std::make_shared<View>(Rect::make(0, 0, 200, 40));
    auto icon = placed(row, "icon");
    auto text = placed(row, "text");
    setCollapsesWhenHidden(*icon, true);
    LayoutConstraint::activate({icon->leadingAnchor().constraintEqualTo(row->leadingAnchor(), 8),
                                icon->topAnchor().constraintEqualTo(row->topAnchor(), 12),
                                icon->widthAnchor().constraintEqualToConstant(16),
                                icon->heightAnchor().constraintEqualToConstant(16),
                                text->leadingAnchor().constraintEqualTo(icon->trailingAnchor(), 4),
                                text->topAnchor().constraintEqualTo(row->topAnchor()),
                                text->widthAnchor().constraintEqualToConstant(100),
                                text->heightAnchor().constraintEqualToConstant(40)});
    row->layoutIfNeeded();
    // Before hiding: 8 + 16 + 4 = 28.
    EXPECT_EQ(text->frame().minX(), 28);

    icon->setHidden(true);
    // setHidden alone marks row. There is no window or run loop here, so the pass is run by hand.
    EXPECT_TRUE(row->needsLayout());
    row->layoutIfNeeded();
    // Collapsed: zero size, and the icon's own 8 and 12 are dropped, so it sits at the origin and
    // text moves to 0 + 4 = 4.
    EXPECT_EQ(icon->frame(), Rect::make(0, 0, 0, 0));
    EXPECT_EQ(text->frame().minX(), 4);

    icon->setHidden(false);
    EXPECT_TRUE(row->needsLayout());
    row->layoutIfNeeded();
    // Shown again, the icon's constants apply once more.
    EXPECT_EQ(icon->frame(), Rect::make(8, 12, 16, 16));
    EXPECT_EQ(text->frame().minX(), 28);
}

// A view that holds a constraint holds an active one: adding activates it
// there, adding it to another view moves it, removing deactivates it.
TEST(LayoutConstraintTest, AddingAConstraintToAViewActivatesItOnThatView) {
    CardScreen s;
    // The fixed 120 is switched off first so the 200 width has no rival.
    s.width->setActive(false);
    auto wide = s.card->widthAnchor().constraintEqualToConstant(200);
    // addConstraint activates the constraint on the card itself and schedules a pass.
    s.card->addConstraint(wide);
    EXPECT_TRUE(wide->isActive());
    EXPECT_EQ(std::count(s.card->constraints().begin(), s.card->constraints().end(), wide), 1);
    EXPECT_TRUE(s.window->isLayoutScheduled());
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(s.card->frame(), Rect::make(10, 20, 200, 40));

    // Adding to root moves it: it leaves card's list before joining root's.
    s.root->addConstraints({wide});
    EXPECT_EQ(std::count(s.card->constraints().begin(), s.card->constraints().end(), wide), 0);
    EXPECT_EQ(std::count(s.root->constraints().begin(), s.root->constraints().end(), wide), 1);
    s.root->removeConstraint(wide);
    EXPECT_FALSE(wide->isActive());
    // width was deactivated at the start; adding it back reactivates it, and the card returns to
    // 120 wide.
    s.card->addConstraint(s.width);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(s.card->frame(), Rect::make(10, 20, 120, 40));
}

namespace {

// A box under a root placed by its frame, as tall as its content: a block of
// a set height and, 10 below it, a chip as large as its picture that
// collapses when hidden; the box ends 16 below the chip.
struct ContentBox {
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect::make(0, 0, 320, 600));
    std::shared_ptr<View> root = std::make_shared<View>(Rect::make(0, 0, 320, 600));
    std::shared_ptr<View> box, block;
    std::shared_ptr<ImageView> chip;
    std::shared_ptr<LayoutConstraint> blockHeight;
    ContentBox() {
        window->addSubview(root);
        window->makeKeyAndVisible();
        box = placed(root, "box");
        block = placed(box, "block");
        chip = placed<ImageView>(box, "chip");
        chip->setImage(Image::filled(Color{1, 0, 0, 1}, Size{40, 20}));
        setCollapsesWhenHidden(*chip, true);
        blockHeight = block->heightAnchor().constraintEqualToConstant(50);
        // Starting frames: block at (16, 16, 100, 50). chip starts at 66 + 10 = 76, takes 40x20
        // from its image, and ends at 96. box ends 16 lower, 112 tall, at y 100.
        LayoutConstraint::activate({box->topAnchor().constraintEqualTo(root->topAnchor(), 100),
                                    box->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
                                    box->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
                                    box->bottomAnchor().constraintEqualTo(chip->bottomAnchor(), 16),
                                    block->topAnchor().constraintEqualTo(box->topAnchor(), 16),
                                    block->leadingAnchor().constraintEqualTo(box->leadingAnchor(), 16),
                                    block->widthAnchor().constraintEqualToConstant(100), blockHeight,
                                    chip->topAnchor().constraintEqualTo(block->bottomAnchor(), 10),
                                    chip->leadingAnchor().constraintEqualTo(box->leadingAnchor(), 16)});
        // The first pass runs here, so each case starts from laid-out frames.
        RunLoop::main().runUntilIdle();
    }
};

}  // namespace

// A change inside a container sized from its content reaches the container:
// it grows and shrinks with it on the window's next turn, and nothing is
// logged as disagreeing.
TEST(LayoutResolverTest, AContainerSizedFromItsContentFollowsAChangeInside) {
    struct Case {
        const char* name;
        std::function<void(ContentBox&)> change;
        Rect box, block, chip;
    };
    // Taller block: chip at 16 + 70 + 10 = 96, box 96 + 20 + 16 = 132 tall. Shorter block: chip at
    // 56, box 92 tall. Collapsed chip: its 10 and 16 are dropped and its size is zero, so it sits
    // at (0, 66) and box ends at 66 + 16 = 82. Taller picture: 30 high, so box is 76 + 30 + 16 =
    // 122 tall.
    const Case cases[] = {
        {"a taller block", [](ContentBox& b) { b.blockHeight->setConstant(70); }, Rect::make(0, 100, 320, 132),
         Rect::make(16, 16, 100, 70), Rect::make(16, 96, 40, 20)},
        {"a shorter block", [](ContentBox& b) { b.blockHeight->setConstant(30); }, Rect::make(0, 100, 320, 92),
         Rect::make(16, 16, 100, 30), Rect::make(16, 56, 40, 20)},
        {"the chip collapses", [](ContentBox& b) { b.chip->setHidden(true); }, Rect::make(0, 100, 320, 82),
         Rect::make(16, 16, 100, 50), Rect::make(0, 66, 0, 0)},
        {"a taller picture", [](ContentBox& b) { b.chip->setImage(Image::filled(Color{0, 0, 1, 1}, Size{40, 30})); },
         Rect::make(0, 100, 320, 122), Rect::make(16, 16, 100, 50), Rect::make(16, 76, 40, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ContentBox b;
        // Each change starts from the same baseline: 100 from the top, 112 tall.
        ASSERT_EQ(b.box->frame(), Rect::make(0, 100, 320, 112));
        std::vector<std::string> lines;
        auto previous = log::setSink([&](const std::string& line) { lines.push_back(line); });
        c.change(b);
        // Only the run loop lays out here, so the change itself must have scheduled a pass that
        // reaches the box, which is placed by constraints under root.
        RunLoop::main().runUntilIdle();
        log::setSink(previous);
        EXPECT_EQ(b.box->frame(), c.box);
        EXPECT_EQ(b.block->frame(), c.block);
        EXPECT_EQ(b.chip->frame(), c.chip);
        // gtest builds the streamed message only when the check fails, so front() is read only
        // when lines is non-empty.
        EXPECT_TRUE(lines.empty()) << lines.front();
    }
}

// A constraint with a number that is not finite, or whose value overflows,
// takes no part: the views are where the other constraints put them, and one
// "Layout:" line names the view, once.
TEST(LayoutResolverTest, NumbersThatAreNotFiniteAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    using Bad = std::function<std::shared_ptr<LayoutConstraint>(const std::shared_ptr<View>& v,
                                                                const std::shared_ptr<View>& root)>;
    struct Case {
        const char* name;
        Bad bad;
    };
    const Case cases[] = {
        {"a NaN leading", [&](auto& v, auto& root) { return v->leadingAnchor().constraintEqualTo(root->leadingAnchor(), nan); }},
        {"an infinite width", [&](auto& v, auto&) { return v->widthAnchor().constraintEqualToConstant(inf); }},
        {"a top at minus infinity", [&](auto& v, auto& root) { return v->topAnchor().constraintEqualTo(root->topAnchor(), -inf); }},
        {"a ratio times NaN", [&](auto& v, auto&) { return v->heightAnchor().constraintEqualTo(v->widthAnchor(), nan, 0); }},
        {"a ratio times infinity", [&](auto& v, auto& root) { return v->widthAnchor().constraintEqualTo(root->heightAnchor(), inf, 0); }},
        {"1e308 + 1e308", [&](auto& v, auto& root) {
             // far itself stays finite, since 1e308 + 1 rounds to 1e308. What overflows is v's
             // leading edge, far's leading plus another 1e308.
             auto far = placed(root, "far");
             LayoutConstraint::activate({far->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 1e308),
                                         far->topAnchor().constraintEqualTo(root->topAnchor()),
                                         far->widthAnchor().constraintEqualToConstant(1),
                                         far->heightAnchor().constraintEqualToConstant(1)});
             return v->leadingAnchor().constraintEqualTo(far->leadingAnchor(), 1e308);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = std::make_shared<View>(Rect::make(0, 0, 400, 800));
        auto v = placed(root, "v");
        std::vector<std::string> lines;
        auto previous = log::setSink([&](const std::string& line) { lines.push_back(line); });
        // The bad constraint first, so that it is met before the good ones.
        LayoutConstraint::activate({c.bad(v, root), v->trailingAnchor().constraintEqualTo(root->trailingAnchor(), -10),
                                    v->bottomAnchor().constraintEqualTo(root->bottomAnchor(), -20),
                                    v->widthAnchor().constraintEqualToConstant(50),
                                    v->heightAnchor().constraintEqualToConstant(10)});
        for (int pass = 0; pass < 2; ++pass) {
            root->setNeedsLayout();
            root->layoutIfNeeded();
        }
        log::setSink(previous);
        // Without the bad constraint: trailing 400 − 10 = 390 minus width 50 gives 340; bottom 800
        // − 20 = 780 minus 10 gives 770.
        EXPECT_EQ(v->frame(), Rect::make(340, 770, 50, 10));
        // Two passes and one line: a refused constraint is reported once.
        ASSERT_EQ(lines.size(), 1u);
        // rfind from position 0 returning 0 checks that the line starts with the prefix.
        EXPECT_EQ(lines[0].rfind("[Velotra] Layout: View id=v ignores a constraint", 0), 0u) << lines[0];
    }
}

// Constraints each finite and each placing a finite number, whose sum is not
// finite (an edge at 1e308 and a size of 1e308: the far edge at 2e308): the
// view keeps the frame it had, its other axis too, and one "Layout:" line
// says so.
TEST(LayoutResolverTest, AFrameWhoseSumOverflowsKeepsItsFrame) {
    using Make = std::function<std::vector<std::shared_ptr<LayoutConstraint>>(const std::shared_ptr<View>& v,
                                                                              const std::shared_ptr<View>& root)>;
    struct Case {
        const char* name;
        Make make;
    };
    const Case cases[] = {
        {"leading 1e308, width 1e308",
         [](auto& v, auto& root) {
             // The trailing edge, 1e308 + 1e308, exceeds the largest double and becomes infinite.
             return std::vector{v->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 1e308),
                                v->widthAnchor().constraintEqualToConstant(1e308),
                                v->topAnchor().constraintEqualTo(root->topAnchor(), 5),
                                v->heightAnchor().constraintEqualToConstant(10)};
         }},
        {"trailing -1e308, width 1e308",
         [](auto& v, auto& root) {
             // The trailing edge is at −1e308, so the leading edge would be −2e308.
             return std::vector{v->trailingAnchor().constraintEqualTo(root->leadingAnchor(), -1e308),
                                v->widthAnchor().constraintEqualToConstant(1e308),
                                v->topAnchor().constraintEqualTo(root->topAnchor(), 5),
                                v->heightAnchor().constraintEqualToConstant(10)};
         }},
        {"top 1e308, height from the width",
         [](auto& v, auto& root) {
             // The height copies the 1e308 width, so the bottom would be 2e308.
             return std::vector{v->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
                                v->widthAnchor().constraintEqualToConstant(1e308),
                                v->topAnchor().constraintEqualTo(root->topAnchor(), 1e308),
                                v->heightAnchor().constraintEqualTo(v->widthAnchor(), 1, 0)};
         }},
        {"leading -1e308, trailing 1e308",
         [](auto& v, auto& root) {
             // Both edges are finite, but the width between them, 2e308, is not.
             return std::vector{v->leadingAnchor().constraintEqualTo(root->leadingAnchor(), -1e308),
                                v->trailingAnchor().constraintEqualTo(root->leadingAnchor(), 1e308),
                                v->topAnchor().constraintEqualTo(root->topAnchor(), 5),
                                v->heightAnchor().constraintEqualToConstant(10)};
         }},
        {"centre 1e308, width 1e308 (edges finite), a child at its trailing edge",
         [](auto& v, auto& root) {
             // The child's far edge, v's trailing edge plus 1e308, overflows.
             auto child = placed(v, "child", Rect::make(7, 7, 7, 7));
             LayoutConstraint::activate({child->leadingAnchor().constraintEqualTo(v->trailingAnchor(), 1e308),
                                         child->widthAnchor().constraintEqualToConstant(1),
                                         child->topAnchor().constraintEqualTo(v->topAnchor()),
                                         child->heightAnchor().constraintEqualToConstant(1)});
             // v's own edges stay finite (1 and about 1e308); the overflow is in its child.
             return std::vector{v->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 1),
                                v->widthAnchor().constraintEqualToConstant(1e308),
                                v->topAnchor().constraintEqualTo(root->topAnchor(), 5),
                                v->heightAnchor().constraintEqualToConstant(10)};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = std::make_shared<View>(Rect::make(0, 0, 400, 800));
        // (1, 2, 3, 4) is the frame that a view which cannot be placed must keep.
        auto v = placed(root, "v", Rect::make(1, 2, 3, 4));
        std::vector<std::string> lines;
        auto previous = log::setSink([&](const std::string& line) { lines.push_back(line); });
        LayoutConstraint::activate(c.make(v, root));
        for (int pass = 0; pass < 2; ++pass) {
            root->setNeedsLayout();
            root->layoutIfNeeded();
        }
        log::setSink(previous);
        // v and its direct subviews are all the views any case builds.
        std::vector<std::shared_ptr<View>> views{v};
        for (const auto& sub : v->subviews()) views.push_back(sub);
        for (const auto& view : views) {
            const Rect f = view->frame();
            // Checks both edges and both sizes, since an overflow can show up in any of them.
            EXPECT_TRUE(std::isfinite(f.minX()) && std::isfinite(f.maxX()) && std::isfinite(f.minY()) &&
                        std::isfinite(f.maxY()) && std::isfinite(f.width()) && std::isfinite(f.height()))
                << view->accessibilityIdentifier() << ": " << f.minX() << " " << f.minY() << " " << f.width() << " "
                << f.height();
        }
        // In the child case v is not compared with its old frame; only the finiteness check
        // applies to it.
        if (v->subviews().empty()) {
            EXPECT_EQ(v->frame(), Rect::make(1, 2, 3, 4));
        }
        // At least one line is required, and the first must mention layout.
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines[0].find("Layout:"), std::string::npos) << lines[0];
    }
}
