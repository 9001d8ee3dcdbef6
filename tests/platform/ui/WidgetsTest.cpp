// Toggles, sliders and input fields operated through the event system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

using namespace platform;
using platform::testing::UiFixture;

namespace {

struct WidgetsTest : UiFixture, ::testing::Test {};

TEST_F(WidgetsTest, ToggleFlipsOnClickAndReportsOnlyChanges) {
  auto* toggle = Widget<Toggle>("sound", {0, 0}, {50, 50});
  auto* check = Element("check", {}, {40, 40}, &toggle->gameObject())->AddComponent<Image>();
  toggle->graphic = check;
  std::vector<bool> seen;
  toggle->onValueChanged.Add([&](bool on) { seen.push_back(on); });
  Click({640, 360});
  EXPECT_FALSE(toggle->isOn());
  EXPECT_FALSE(check->enabled());
  Click({640, 360});
  toggle->SetIsOn(true);  // already on: no event
  toggle->SetIsOnWithoutNotify(false);
  EXPECT_FALSE(check->enabled());
  toggle->interactable = false;
  Click({640, 360});
  EXPECT_FALSE(toggle->isOn());
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST_F(WidgetsTest, SliderFollowsThePointerWithinItsRange) {
  auto* slider = Widget<Slider>("volume", {0, 0}, {400, 20});  // x from 440 to 840
  auto* fill = Element("fill", {}, {}, &slider->gameObject())->GetComponent<RectTransform>();
  slider->fillRect = fill;
  slider->SetRange(0, 10);
  slider->SetWholeNumbers(true);
  std::vector<float> seen;
  slider->onValueChanged.Add([&](float v) { seen.push_back(v); });

  MouseDown({540, 360});  // a quarter: 2.5 rounds to 3
  EXPECT_EQ(slider->value(), 3);
  MouseTo({542, 300});   // still 3 (and off the slider vertically): no event
  MouseTo({2000, 300});  // far past the end: clamped
  MouseUp({2000, 300});
  EXPECT_EQ(slider->value(), 10);
  EXPECT_EQ(fill->anchorMax.x, 1.0f);
  EXPECT_EQ(seen, (std::vector<float>{3, 10}));

  slider->SetRange(5, 2);  // backwards: read as 2..5, value re-clamped
  EXPECT_EQ(slider->minValue(), 2);
  EXPECT_EQ(slider->value(), 5);
  slider->SetValue(std::nanf(""));
  EXPECT_EQ(slider->value(), 2);
  EXPECT_EQ(slider->normalizedValue(), 0);
  slider->SetValueWithoutNotify(4.4f);
  EXPECT_EQ(slider->value(), 4);
  EXPECT_EQ(seen.back(), 2);
}

TEST_F(WidgetsTest, VerticalReversedSliderMeasuresFromTheTop) {
  auto* slider = Widget<Slider>("v", {0, 0}, {20, 200});  // y from 260 to 460
  slider->direction = SliderDirection::TopToBottom;
  MouseDown({640, 410});
  EXPECT_NEAR(slider->value(), 0.25f, 1e-4f);
}

struct InputFieldTest : WidgetsTest {
  InputField* field = nullptr;
  Text* shown = nullptr;
  Text* hint = nullptr;
  std::vector<std::string> changes, ends;
  InputFieldTest() {
    field = Widget<InputField>("name", {0, 0}, {300, 40});
    shown = Element("text", {}, {300, 40}, &field->gameObject())->AddComponent<Text>();
    hint = Element("hint", {}, {300, 40}, &field->gameObject())->AddComponent<Text>();
    field->textComponent = shown;
    field->placeholder = hint;
    field->characterLimit = 5;
    field->onValueChanged.Add([&](const std::string& s) { changes.push_back(s); });
    field->onEndEdit.Add([&](const std::string& s) { ends.push_back(s); });
  }
  // The field ends its edit when the world goes, after these members: stop listening first.
  ~InputFieldTest() override {
    field->onValueChanged.Clear();
    field->onEndEdit.Clear();
  }
  void Type(const std::string& s) {
    src->Type(s);
    Frame();
  }
};

TEST_F(InputFieldTest, TypingNeedsFocusAndStopsAtTheCharacterLimit) {
  Type("ignored");
  EXPECT_EQ(field->text(), "");
  Click({640, 360});
  EXPECT_TRUE(field->isFocused());
  Type("héllo world");  // limit counts characters, not bytes
  EXPECT_EQ(field->text(), "héllo");
  EXPECT_EQ(shown->text, "héllo");
  EXPECT_FALSE(hint->enabled());
  src->Press(Key::Backspace);  // a source without editing keys in its text
  Frame();
  src->Release(Key::Backspace);
  Type("\b\b!");  // backspaces from the typed text (key repeat)
  EXPECT_EQ(field->text(), "hé!");
  Type(std::string("\x01\xff", 2) + "\t");  // control and malformed bytes dropped
  EXPECT_EQ(field->text(), "hé!");
  EXPECT_EQ(changes, (std::vector<std::string>{"héllo", "héll", "hé!"}));
  EXPECT_TRUE(ends.empty());
}

TEST_F(InputFieldTest, ReturnOrClickingElsewhereEndsTheEdit) {
  Click({640, 360});
  Type("ab");
  src->Press(Key::Return);
  Frame();
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ends, (std::vector<std::string>{"ab"}));
  src->Release(Key::Return);
  Type("cd");
  EXPECT_EQ(field->text(), "ab");

  Click({640, 360});
  Click({10, 10});  // empty space deselects
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(events().selected(), nullptr);
  EXPECT_EQ(ends.size(), 2u);
}

TEST_F(InputFieldTest, EditingKeysMoveTheCaretAndEditAtIt) {
  field->characterLimit = 0;
  field->SetText("héllo");
  Click({640, 360});
  EXPECT_TRUE(hint->enabled() == false);
  EXPECT_EQ(field->caretPosition(), field->text().size()) << "focus puts the caret at the end";
  struct Case {
    std::string keys;
    std::string text;
    std::size_t caret;
  };
  using namespace TextKeys;
  for (const Case& c : std::vector<Case>{
           {std::string{kHome} + "X", "Xhéllo", 1},
           {std::string{kRight} + kRight + "Y", "XhéYllo", 5},  // é is two bytes
           {std::string{kLeft} + kBackspace, "XhYllo", 2},
           {std::string{kDelete}, "Xhllo", 2},
           {std::string{kEnd} + "!", "Xhllo!", 6},
           {std::string{kSelectAll} + "new", "new", 3},
           {std::string{kSelectAll} + kBackspace, "", 0},
           // Ten quick Backspaces in one frame all count.
           {"abcdefghijkl" + std::string(10, kBackspace), "ab", 2},
       }) {
    Type(c.keys);
    EXPECT_EQ(field->text(), c.text) << "after keys of case " << c.text;
    EXPECT_EQ(field->caretPosition(), c.caret) << c.text;
  }
  // The placeholder shows only while the field is empty and not focused.
  Type(std::string{kSelectAll} + kBackspace);
  EXPECT_FALSE(hint->enabled());
  Click({10, 10});
  EXPECT_TRUE(hint->enabled());
}

TEST_F(InputFieldTest, SetTextIsCutToTheLimitAndReadOnlyRefusesFocus) {
  field->SetText("abcdefgh");
  EXPECT_EQ(field->text(), "abcde");
  field->SetText("abcde");  // unchanged: no event
  EXPECT_EQ(changes.size(), 1u);
  EXPECT_EQ(Utf8Length("aé\xe2\x82\xac"), 3u);
  EXPECT_EQ(Utf8Length("\xe2\x82"), 2u);  // truncated sequence: one per byte
  field->readOnly = true;
  Click({640, 360});
  EXPECT_FALSE(field->isFocused());
}

}  // namespace
