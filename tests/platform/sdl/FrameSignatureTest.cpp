// The frame's fingerprint changes with every change that shows and with
// nothing else, and the backend leaves an unchanged frame undrawn.
#include "platform/sdl/FrameSignature.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/core/Context.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace platform;

namespace {

// Checks that the hash of the UI changes with what is visible, and that the backend uses such a
// signature to skip drawing frames that look the same. The fixture builds a canvas with a panel
// and its label, an input field, and a text hidden by a group with alpha 0. The first test hashes
// this tree directly through Ui; the second ticks the whole context with a real backend and counts
// the frames presented. Both work by comparing with a baseline taken while nothing changes.
class FrameSignatureTest : public ::testing::Test {
 protected:
  FrameSignatureTest() {
    ctx.Get<Screen>().Resize(200, 100);
    canvas = CreateCanvas(ctx.world(), "Canvas", {200, 100});
    GameObject* p = CreateUIObject(ctx.world(), "panel", &canvas->transform());
    panel = p->AddComponent<Image>();
    panel->sprite = Sprite{"ui/panel", 100, {0.5f, 0.5f}, {64, 64}};
    group = p->AddComponent<CanvasGroup>();
    button = p->AddComponent<Button>();
    GameObject* l = CreateUIObject(ctx.world(), "label", &p->transform());
    label = l->AddComponent<Text>();
    label->text = "Find Match";
    GameObject* f = CreateUIObject(ctx.world(), "field", &canvas->transform());
    field = f->AddComponent<InputField>();
    field->textComponent = CreateUIObject(ctx.world(), "typed", &f->transform())->AddComponent<Text>();
    GameObject* hidden = CreateUIObject(ctx.world(), "hidden", &canvas->transform());
    hiddenText = hidden->AddComponent<Text>();
    hidden->AddComponent<CanvasGroup>()->alpha = 0;
  }
  // Starts from a fresh hash on each call, so two results are equal only when the same content
  // went in. The time is passed in by hand, which lets a test pick the caret's blink phase without
  // waiting.
  std::uint64_t Ui(double seconds = 0) {
    FrameHash h;
    AddUi(h, ctx.world(), seconds);
    return h.value();
  }

  // Declared ahead of the pointers, which the constructor fills with objects that live in this
  // context's world.
  Context ctx{ContextOptions{"test", 1, std::make_shared<VirtualClock>()}};
  GameObject* canvas = nullptr;
  Image* panel = nullptr;
  CanvasGroup* group = nullptr;
  Button* button = nullptr;
  Text* label = nullptr;
  InputField* field = nullptr;
  Text* hiddenText = nullptr;
};

TEST_F(FrameSignatureTest, EveryChangeThatShowsChangesTheUiFingerprint) {
  const std::uint64_t still = Ui();
  // Hashing twice without a change must agree; otherwise no comparison below would mean anything.
  EXPECT_EQ(Ui(), still);
  struct Change {
    const char* what;
    std::function<void()> make, undo;
  };
  RectTransform* rt = panel->rectTransform();
  // Each undo has to restore the starting value exactly, since all rows are compared with the same
  // baseline. Some of those values, such as font size 24 and centred alignment, are defaults the
  // fixture never sets, so changing a default makes the "undone" check fail here. Moving the label
  // back under the panel restores the order because it is the panel's only child.
  const Change changes[] = {
      {"colour", [&] { panel->color.g = 0.5f; }, [&] { panel->color.g = 1; }},
      {"picture", [&] { panel->sprite.path = "ui/other"; }, [&] { panel->sprite.path = "ui/panel"; }},
      {"slicing", [&] { panel->sprite.border.left = 8; }, [&] { panel->sprite.border.left = 0; }},
      {"fill", [&] { panel->SetFillAmount(0.5f); }, [&] { panel->SetFillAmount(1); }},
      {"place", [&] { rt->anchoredPosition.x += 1; }, [&] { rt->anchoredPosition.x -= 1; }},
      {"size", [&] { rt->sizeDelta.y += 1; }, [&] { rt->sizeDelta.y -= 1; }},
      {"group fade", [&] { group->alpha = 0.5f; }, [&] { group->alpha = 1; }},
      {"pressed", [&] { button->OnPointerDown(PointerEventData{}); }, [&] { button->OnPointerUp(PointerEventData{}); }},
      {"disabled", [&] { button->interactable = false; }, [&] { button->interactable = true; }},
      {"text", [&] { label->text = "Cancel"; }, [&] { label->text = "Find Match"; }},
      {"text colour", [&] { label->color.r = 0; }, [&] { label->color.r = 1; }},
      {"outline",
       [&] {
         label->outline = Color{0, 0, 0, 1};
       },
       [&] { label->outline = Color::Clear(); }},
      {"font size", [&] { label->fontSize = 30; }, [&] { label->fontSize = 24; }},
      {"alignment", [&] { label->alignment = TextAlignment::MiddleLeft; },
       [&] { label->alignment = TextAlignment::MiddleCenter; }},
      {"hidden", [&] { label->gameObject().SetActive(false); }, [&] { label->gameObject().SetActive(true); }},
      {"shown", [&] { hiddenText->gameObject().GetComponent<CanvasGroup>()->alpha = 1; },
       [&] { hiddenText->gameObject().GetComponent<CanvasGroup>()->alpha = 0; }},
      {"sibling order", [&] { label->transform().SetParent(&canvas->transform()); },
       [&] { label->transform().SetParent(&panel->transform()); }},
  };
  // Checking after the undo as well keeps a leftover of one row from making the next row pass for
  // the wrong reason.
  for (const Change& c : changes) {
    c.make();
    EXPECT_NE(Ui(), still) << c.what;
    c.undo();
    EXPECT_EQ(Ui(), still) << c.what << " undone";
  }
  // What does not show leaves it alone: a text under a fully faded group.
  hiddenText->text = "changed";
  EXPECT_EQ(Ui(), still);
  // A focused field's caret blinks and moves.
  field->ActivateInputField();
  // 0.1 s and 0.2 s fall in the same blink phase and must hash alike; at 0.7 s the caret is in the
  // other phase.
  const std::uint64_t focused = Ui(0.1);
  EXPECT_NE(focused, still);
  EXPECT_EQ(Ui(0.2), focused);
  EXPECT_NE(Ui(0.7), focused);
}

TEST_F(FrameSignatureTest, TheBackendLeavesUnchangedFramesUndrawn) {
  // Has to be set before the backend is created, because SDL reads it when its video part starts.
  // The test then needs no display.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  SdlBackendOptions o;
  o.width = 200;
  o.height = 100;
  o.audio = false;
  std::string error;
  auto backend = SdlBackend::Create(ctx, o, &error);
  ASSERT_TRUE(backend) << error;
  auto* cam = ctx.world().CreateObject("cam")->AddComponent<Camera>();
  auto* sprite = ctx.world().CreateObject("tile")->AddComponent<SpriteRenderer>();
  sprite->sprite = Sprite{"sprites/tiles/forest/ground.svg", 100, {0.5f, 0.5f}, {64, 64}};
  for (int i = 0; i < 5; ++i) ctx.Tick(1.0f / 60);  // the window's first events draw too
  // Taken only after the first ticks have settled, so everything below counts from a still
  // picture.
  const std::int64_t base = backend->framesPresented();
  for (int i = 0; i < 10; ++i) ctx.Tick(1.0f / 60);
  EXPECT_EQ(backend->framesPresented(), base);
  // A moved sprite, a recoloured camera, a UI change: drawn once each.
  sprite->transform().SetPosition({0.5f, 0, 0});
  // Of these five ticks only the first shows something new; the other four must be skipped. Three
  // changes handled this way give base + 3, not base + 15.
  for (int i = 0; i < 5; ++i) ctx.Tick(1.0f / 60);
  cam->backgroundColor = {1, 0, 0, 1};
  for (int i = 0; i < 5; ++i) ctx.Tick(1.0f / 60);
  label->text = "Cancel";
  for (int i = 0; i < 5; ++i) ctx.Tick(1.0f / 60);
  EXPECT_EQ(backend->framesPresented(), base + 3);
  // The window uncovered: drawn again; and once in a while regardless.
  SDL_Event exposed{};
  exposed.type = SDL_WINDOWEVENT;
  exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
  // Nothing in the world has changed, so the one extra frame counted below comes from this event
  // alone.
  SDL_PushEvent(&exposed);
  ctx.Tick(1.0f / 60);  // reads the event
  ctx.Tick(1.0f / 60);
  EXPECT_EQ(backend->framesPresented(), base + 4);
  // Runs one tick past the limit on skipped frames, which forces a single redraw of the same
  // picture.
  for (int i = 0; i < SdlBackend::kMaxFramesKept + 1; ++i) ctx.Tick(1.0f / 60);
  EXPECT_EQ(backend->framesPresented(), base + 5);
  // A screenshot is always drawn.
  backend->RequestScreenshot((std::filesystem::temp_directory_path() / "arena-signature-test.png").string());
  // The request only takes effect while a frame is drawn, so the file exists after this tick and
  // not before. It also overrides the skipping, since the picture is still unchanged.
  ctx.Tick(1.0f / 60);
  EXPECT_TRUE(backend->screenshotWritten());
  EXPECT_EQ(backend->framesPresented(), base + 6);
  std::filesystem::remove(std::filesystem::temp_directory_path() / "arena-signature-test.png");
  // Turned off, every frame is drawn.
  backend->SetSkipUnchangedFrames(false);
  // Three identical frames now count as three, which takes base + 6 to base + 9.
  for (int i = 0; i < 3; ++i) ctx.Tick(1.0f / 60);
  EXPECT_EQ(backend->framesPresented(), base + 9);
}

}  // namespace
