// Drawing of canvases: canvas and hierarchy order, fills, nine-sliced frames,
// masks, group opacity and widget states, checked on the drawn pixels.
#include "platform/sdl/UiPainter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "SoftwareTarget.h"
#include "platform/core/Context.h"
#include "platform/render/Screen.h"
#include "platform/resources/Resources.h"
#include "platform/sdl/TextRenderer.h"
#include "platform/sdl/TextureCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"

using namespace platform;

namespace {

// Draws small canvases into a 200 x 100 software target and judges them by the resulting pixels or
// by the painter's list of drawn components. Each test builds panels under the shared canvas with
// Panel(), sets up fills, sprites, masks or widget states, then calls Draw(), which clears the
// target first so that nothing from an earlier pass is counted. Screen and canvas have the same
// size, so panel numbers convert directly to pixels. Panels are placed with y up while pixels are
// read with y down, so a panel at the canvas bottom appears in the highest rows.
class UiPainterTest : public ::testing::Test {
 protected:
  UiPainterTest()
      : ctx(ContextOptions{"test", 1, std::make_shared<VirtualClock>()}),
        textures(target.renderer, ctx.Get<Resources>()),
        texts(target.renderer, ""),
        painter(target.renderer, textures, texts) {
    ctx.Get<Screen>().Resize(200, 100);
    canvas = CreateCanvas(ctx.world(), "Canvas", {200, 100});  // one canvas unit per pixel
  }
  // A plain colour panel at canvas rectangle (x, y, w, h), y up.
  Image* Panel(const char* name, Transform* parent, float x, float y, float w, float h, Color c) {
    GameObject* o = CreateUIObject(ctx.world(), name, parent);
    auto* rt = o->GetComponent<RectTransform>();
    // With both anchors and the pivot at the parent's lower-left corner, anchoredPosition is the
    // panel's lower-left corner and sizeDelta is its full size. A panel at (0, 0, 50, 50)
    // therefore fills window columns 0..50 and rows 50..100, which is why its middle is sampled at
    // (25, 75).
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0, 0};
    rt->anchoredPosition = {x, y};
    rt->sizeDelta = {w, h};
    auto* image = o->AddComponent<Image>();
    image->color = c;
    return image;
  }
  // Joins the object names of the components drawn by the last Draw(), in drawing order. Each name
  // is followed by a space, so expected strings end with one as well.
  std::string Order() {
    std::string s;
    for (const Component* c : painter.drawn()) s += c->gameObject().name + " ";
    return s;
  }
  void Draw() {
    target.Clear();
    painter.Draw(ctx.world(), 0);
  }

  // Declaration order matters: the constructor passes target.renderer and the Resources of ctx to
  // the members below, and members are initialised in the order written here. Destruction runs the
  // other way, so the target outlives the caches and the painter that were given its renderer.
  test::SoftwareTarget target{200, 100};
  Context ctx;
  TextureCache textures;
  TextRenderer texts;
  UiPainter painter;
  GameObject* canvas;
};

// "Top" is created after the fixture's canvas and sorts higher, so its panel comes last although
// it is added first. Within one canvas a parent precedes its children, and a child precedes the
// parent's next sibling. An inactive object and a disabled component must both be absent from the
// list.
TEST_F(UiPainterTest, DrawsCanvasesBySortingOrderThenTheHierarchy) {
  GameObject* top = CreateCanvas(ctx.world(), "Top", {200, 100});
  top->GetComponent<Canvas>()->sortingOrder = 5;
  Panel("over", &top->transform(), 0, 0, 10, 10, Color::White());
  Image* parent = Panel("parent", &canvas->transform(), 0, 0, 10, 10, Color::White());
  Panel("child", &parent->transform(), 0, 0, 10, 10, Color::White());
  Panel("sibling", &canvas->transform(), 0, 0, 10, 10, Color::White());
  Panel("hidden", &canvas->transform(), 0, 0, 10, 10, Color::White())->gameObject().SetActive(false);
  Panel("off", &canvas->transform(), 0, 0, 10, 10, Color::White())->SetEnabled(false);
  Draw();
  EXPECT_EQ(Order(), "parent child sibling over ");
}

TEST_F(UiPainterTest, HorizontalAndVerticalFillsShowTheirPart) {
  struct Case {
    FillMethod method;
    int origin;
    const char* litQuarters;  // of top-left, top-right, bottom-left, bottom-right
  };
  // A 100 x 100 panel at the window's left, filled to 0.5.
  for (Case c : {Case{FillMethod::Horizontal, 0, "x.x."}, Case{FillMethod::Horizontal, 1, ".x.x"},
                 Case{FillMethod::Vertical, 0, "..xx"}, Case{FillMethod::Vertical, 2, "xx.."}}) {
    // Clearing the world also removes the fixture's canvas, so the pointer has to be replaced
    // before Panel() can use it as a parent.
    ctx.world().Clear();
    canvas = CreateCanvas(ctx.world(), "Canvas", {200, 100});
    Image* bar = Panel("bar", &canvas->transform(), 0, 0, 100, 100, {1, 0, 0, 1});
    bar->type = ImageType::Filled;
    bar->fillMethod = c.method;
    // What an origin means depends on the method: horizontally 0 fills from the left and 1 from
    // the right, vertically 0 fills from the bottom and 2 from the top.
    bar->fillOrigin = c.origin;
    bar->SetFillAmount(0.5f);
    Draw();
    std::string lit;
    // Samples the middle of each quarter in the order of litQuarters. A horizontal fill from
    // origin 0 lights x = 25 and leaves x = 75 dark in both rows, giving "x.x.".
    for (auto [x, y] : {std::pair{25, 25}, {75, 25}, {25, 75}, {75, 75}}) lit += target.Dark(x, y) ? '.' : 'x';
    EXPECT_EQ(lit, c.litQuarters) << "method " << static_cast<int>(c.method) << " origin " << c.origin;
    // Half of 100 x 100 pixels. The exact count catches an edge that is a pixel off, which the
    // four samples would miss.
    EXPECT_EQ(target.Lit(0, 0, 100, 100), 5000);
    EXPECT_TRUE(target.Dark(150, 50));  // nothing outside the panel
  }
}

TEST_F(UiPainterTest, RadialFillCoversItsShareOfTheRectangle) {
  Image* dial = Panel("dial", &canvas->transform(), 0, 0, 100, 100, Color::White());
  dial->type = ImageType::Filled;
  dial->fillMethod = FillMethod::Radial360;
  dial->fillOrigin = static_cast<int>(FillOrigin::Top);
  dial->SetFillAmount(0.25f);  // clockwise from the top: the top-right quarter
  Draw();
  EXPECT_FALSE(target.Dark(75, 25));
  EXPECT_TRUE(target.Dark(25, 25));
  EXPECT_TRUE(target.Dark(25, 75));
  EXPECT_TRUE(target.Dark(75, 75));
  int lit = target.Lit(0, 0, 100, 100);
  // A quarter of 10000 pixels is 2500; the margin leaves room for how the edges of the fill are
  // rasterised.
  EXPECT_NEAR(lit, 2500, 200);
}

// A 30x30 frame picture: red 10x10 corners, green edges, a blue centre.
TEST_F(UiPainterTest, SlicedFramesKeepTheirCornersAndStretchEdgesAndCentre) {
  // The process id keeps test processes running at the same time out of each other's directory.
  const auto root = std::filesystem::temp_directory_path() / ("arena-sliced-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "sprites");
  std::ofstream(root / "sprites/frame.svg")
      << "<svg xmlns='http://www.w3.org/2000/svg' width='30' height='30'>"
         "<rect width='30' height='30' fill='#00ff00'/><rect x='10' y='10' width='10' height='10' fill='#0000ff'/>"
         "<rect width='10' height='10' fill='#ff0000'/><rect x='20' width='10' height='10' fill='#ff0000'/>"
         "<rect y='20' width='10' height='10' fill='#ff0000'/>"
         "<rect x='20' y='20' width='10' height='10' fill='#ff0000'/></svg>";
  // The texture cache was built on this same Resources object, so the root must point at the new
  // directory before the first Draw() looks up the sprite.
  ctx.Get<Resources>().SetRoot(root.string());
  Image* frame = Panel("frame", &canvas->transform(), 20, 20, 150, 60, Color::White());  // window x 20..170, y 20..80
  // The size {30, 30} and the border of 10 on each side match the rectangles in the SVG, so every
  // slice holds a single colour.
  frame->sprite = Sprite{"sprites/frame.svg", 100, {0.5f, 0.5f}, {30, 30}, {10, 10, 10, 10}};
  frame->type = ImageType::Sliced;
  // Two borders of 10 need 20 units but the panel has only 12, so the corners have to shrink to
  // about 6 each. The samples at (182, 90) and (189, 97) then fall in opposite corners.
  Image* small = Panel("small", &canvas->transform(), 180, 0, 12, 12, Color::White());  // window x 180..192, y 88..100
  small->sprite = frame->sprite;
  small->type = ImageType::Sliced;
  Draw();
  enum Hue { Red, Green, Blue };
  // Sorts a pixel by clear thresholds instead of exact values. Whatever is neither plainly red nor
  // plainly green counts as Blue.
  auto hue = [&](int x, int y) {
    SDL_Color c = target.At(x, y);
    return c.r > 200 && c.g < 60 && c.b < 60 ? Red : c.g > 200 && c.r < 60 && c.b < 60 ? Green : Blue;
  };
  struct Point {
    int x, y;
    Hue expected;
    const char* what;
  } points[] = {
      {23, 23, Red, "top-left corner"},
      {166, 23, Red, "top-right corner"},
      {23, 76, Red, "bottom-left corner"},
      {166, 76, Red, "bottom-right corner"},
      {34, 25, Green, "top edge beside the corner"},
      {95, 76, Green, "bottom edge"},
      {25, 50, Green, "left edge"},
      {165, 50, Green, "right edge"},
      {35, 35, Blue, "centre near the corner"},
      {150, 64, Blue, "centre"},
      {182, 90, Red, "a frame too big for its rectangle shrinks"},
      {189, 97, Red, "its last corner"},
  };
  for (const Point& p : points) EXPECT_EQ(hue(p.x, p.y), p.expected) << p.what;
  EXPECT_TRUE(target.Dark(10, 50)) << "nothing outside";

  // A frame that leaves the picture no middle (a bar whose ends meet) has
  // the seam stretched over the middle, not a hole.
  frame->sprite.border = {15, 15, 15, 15};
  // Borders of 15 + 15 use up the whole 30 unit picture, leaving a centre slice of no width, while
  // the 150 x 60 panel still has a middle to cover.
  Draw();
  EXPECT_FALSE(target.Dark(95, 50)) << "the middle of a frame with no middle is drawn";

  // Without a frame a sliced image is stretched: the corner covers a third.
  frame->sprite.border = {};
  Draw();
  // Stretched whole, the 10 unit corner grows to 50 x 20 pixels and covers x 20..70, y 20..40.
  // Both points lie inside it, though they were green and blue with the border set.
  EXPECT_EQ(hue(34, 25), Red);
  EXPECT_EQ(hue(35, 35), Red);
  std::filesystem::remove_all(root);
}

// A frame whose slices meet between pixels (any window size but the
// reference one) shows no seam: every row and column inside is covered.
TEST_F(UiPainterTest, SlicedFramesAtFractionalPlacesShowNoSeams) {
  const auto root = std::filesystem::temp_directory_path() / ("arena-seams-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "sprites");
  std::ofstream(root / "sprites/plain.svg") << "<svg xmlns='http://www.w3.org/2000/svg' width='30' height='30'><rect "
                                               "width='30' height='30' fill='#00ff00'/></svg>";
  ctx.Get<Resources>().SetRoot(root.string());
  for (const float at : {20.0f, 20.3f, 20.5f, 20.7f}) {
    Image* frame = Panel("frame", &canvas->transform(), at, at, 150.4f, 50.6f, Color::White());
    frame->sprite = Sprite{"sprites/plain.svg", 100, {0.5f, 0.5f}, {30, 30}, {10.3f, 9.6f, 10.6f, 9.4f}};
    frame->type = ImageType::Sliced;
    Draw();
    // Inside the frame, away from its own outer (partly covered) pixels.
    const int left = static_cast<int>(at) + 1, right = static_cast<int>(at + 150.4f) - 1;
    const int top = 100 - static_cast<int>(at + 50.6f) + 1, bottom = 100 - static_cast<int>(at) - 1;
    int uncovered = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) uncovered += target.At(x, y).g < 250;
    EXPECT_EQ(uncovered, 0) << "at " << at;
    ctx.world().Destroy(&frame->gameObject());
    ctx.Tick(0.016f);
  }
  std::filesystem::remove_all(root);
}

TEST_F(UiPainterTest, MasksClipTheirSubtreeAndGroupsFadeIt) {
  // The viewport itself is fully transparent, so any lit pixel comes from the content, which is
  // 200 wide and must be cut at the mask's 50.
  Image* viewport = Panel("viewport", &canvas->transform(), 0, 0, 50, 100, {0, 0, 0, 0});
  viewport->gameObject().AddComponent<RectMask>();
  Panel("content", &viewport->transform(), 0, 0, 200, 100, {0, 1, 0, 1});
  Draw();
  EXPECT_FALSE(target.Dark(25, 50));
  EXPECT_TRUE(target.Dark(75, 50));  // outside the mask

  auto* group = viewport->gameObject().AddComponent<CanvasGroup>();
  group->alpha = 0.5f;
  Draw();
  // The group sits on the viewport, yet it is the child's green that fades: 255 * 0.5 is about 128
  // over black.
  EXPECT_NEAR(target.At(25, 50).g, 128, 3);
  group->alpha = 0;
  Draw();
  EXPECT_EQ(target.Lit(0, 0, 200, 100), 0);
}

TEST_F(UiPainterTest, WidgetGraphicsShowPressedAndDisabledStates) {
  Image* face = Panel("button", &canvas->transform(), 0, 0, 50, 50, Color::White());
  auto* button = face->gameObject().AddComponent<Button>();
  Draw();
  EXPECT_EQ(target.At(25, 75).r, 255);
  button->OnPointerDown(PointerEventData{});
  Draw();
  EXPECT_NEAR(target.At(25, 75).r, 199, 2);  // darker while held
  // The press is ended before the button is disabled, so the last sample shows the disabled look
  // alone: a grey near 200 at half opacity over black gives about 100.
  button->OnPointerUp(PointerEventData{});
  button->interactable = false;
  Draw();
  EXPECT_NEAR(target.At(25, 75).r, 100, 3);  // darker and half transparent over black
}

}  // namespace
