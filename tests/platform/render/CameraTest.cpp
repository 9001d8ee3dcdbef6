// World/screen conversions of the orthographic camera and main-camera lookup.
#include "platform/render/Camera.h"

#include <gtest/gtest.h>

#include "platform/core/Context.h"
#include "platform/render/Screen.h"

using namespace platform;

namespace {

// Checks the camera's mapping between world and screen on an 800x400 screen, and how the main
// camera is chosen. The fixture's camera sits at (10, -2, -10) and sees x from 0 to 20 and y from
// -7 to 3; the expected numbers follow from that.
struct CameraTest : ::testing::Test {
  Context ctx{ContextOptions{"test", 1, std::make_shared<VirtualClock>()}};
  Camera* cam = nullptr;
  CameraTest() {
    ctx.Get<Screen>().Resize(800, 400);
    GameObject* o = ctx.world().CreateObject("cam");
    o->transform().localPosition = {10, -2, -10};
    cam = o->AddComponent<Camera>();
    cam->orthographicSize = 5;  // 10 units high, 20 wide at 2:1
  }
};

void ExpectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-3f);
  EXPECT_NEAR(a.y, b.y, 1e-3f);
  EXPECT_NEAR(a.z, b.z, 1e-3f);
}

TEST_F(CameraTest, MapsTheVisibleRectangleOntoThePixels) {
  EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
  EXPECT_FLOAT_EQ(cam->worldWidth(), 20.0f);
  // 400 pixels over 10 units is 40 pixels a unit, so 10 units right of the centre is 400 + 10 * 40
  // = 800. Screen y grows upwards, and z is the distance in front of the camera.
  ExpectNear(cam->WorldToScreenPoint({10, -2, 0}), {400, 200, 10});  // centre, 10 in front
  ExpectNear(cam->WorldToScreenPoint({0, -7, 0}), {0, 0, 10});       // bottom-left corner
  ExpectNear(cam->WorldToScreenPoint({20, 3, 0}), {800, 400, 10});   // top-right corner
  ExpectNear(cam->ScreenToWorldPoint({0, 400, 10}), {0, 3, 0});
  EXPECT_TRUE(cam->IsVisible({19, 2.9f, 0}));
  EXPECT_FALSE(cam->IsVisible({21, 0, 0}));
}

TEST_F(CameraTest, ScreenAndWorldRoundTripUnderRotationViewportAndResize) {
  // The last point is outside the view and at another depth: the conversions must not clamp to the
  // screen.
  const Vec3 points[] = {{10, -2, 0}, {13.5f, 1.25f, 0}, {-40, 7, 3}};
  auto roundTrip = [&] {
    for (Vec3 p : points) ExpectNear(cam->ScreenToWorldPoint(cam->WorldToScreenPoint(p)), p);
  };
  roundTrip();
  cam->transform().localRotation = 30;
  roundTrip();
  cam->viewportOrigin = {0.5f, 0};
  cam->viewportSize = {0.5f, 1};
  roundTrip();
  // The viewport now spans x from 400 to 800, so its middle is 600.
  ExpectNear(cam->WorldToScreenPoint({10, -2, 0}), {600, 200, 10});  // centre of the right half
  ctx.Get<Screen>().Resize(0, 0);                                    // clamps to 1x1 instead of dividing by zero
  roundTrip();
}

TEST_F(CameraTest, MainCameraPrefersTheTaggedActiveOne) {
  EXPECT_EQ(Camera::main(ctx.world()), cam);
  GameObject* other = ctx.world().CreateObject("main");
  other->tag = "MainCamera";
  Camera* tagged = other->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(ctx.world()), tagged);
  // A disabled camera loses its claim despite the tag, and the untagged one takes over.
  tagged->SetEnabled(false);
  EXPECT_EQ(Camera::main(ctx.world()), cam);
  cam->gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(ctx.world()), nullptr);
}

}  // namespace
