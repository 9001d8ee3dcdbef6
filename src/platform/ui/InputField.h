#pragma once
// A one-line text entry. Selecting it (pressing it) gives it focus; while
// focused it takes the text typed on the client at its caret: printable
// characters are inserted up to characterLimit characters (0 = no limit,
// counted in characters, not bytes); the editing keys of the typed text
// (TextKeys: Backspace, Delete, Left, Right, Home, End, Ctrl+A selecting the
// whole text, which the next key replaces or removes) edit it; Return ends
// the edit, Escape ends it too. onValueChanged is raised on every change,
// onEndEdit when focus is lost. The optional textComponent shows the text;
// the optional placeholder shows while the field is empty and not focused.
#include <string>
#include <string_view>

#include "platform/core/Event.h"
#include "platform/ui/Selectable.h"

namespace platform {

class Text;

class InputField : public Selectable {
 public:
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;
  int characterLimit = 0;
  bool readOnly = false;
  Text* textComponent = nullptr;
  Text* placeholder = nullptr;

  const std::string& text() const { return text_; }
  // Replaces the text (cut to the limit); raises onValueChanged when it changed.
  void SetText(std::string_view text);
  void SetTextWithoutNotify(std::string_view text);

  bool isFocused() const { return focused_; }
  // Byte offset of the caret in text() (at a character boundary).
  std::size_t caretPosition() const { return caret_; }
  // The whole text is selected (Ctrl+A).
  bool allSelected() const { return allSelected_; }
  void ActivateInputField();
  // Drops focus and raises onEndEdit (when it was focused).
  void DeactivateInputField();

  // Typing of one frame, delivered by the event system while focused;
  // `backspace` is one more Backspace press before the typed text.
  void ReceiveTyping(std::string_view utf8, bool backspace, bool submit, bool cancel);

  void OnSelect() override { ActivateInputField(); }
  // Pressing it again after an edit ended focuses it again.
  void OnPointerDown(const PointerEventData& e) override {
    Selectable::OnPointerDown(e);
    ActivateInputField();
  }
  void OnDeselect() override { DeactivateInputField(); }
  void OnDisable() override;
  void Awake() override { Show(); }

 private:
  bool Apply(std::string_view text);  // true when changed
  void Show();
  std::string text_;
  std::size_t caret_ = 0;
  bool allSelected_ = false;
  bool focused_ = false;
};

// Number of characters (code points) of UTF-8 text; malformed bytes count one each.
std::size_t Utf8Length(std::string_view s);

}  // namespace platform
