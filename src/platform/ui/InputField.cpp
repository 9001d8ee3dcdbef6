#include "platform/ui/InputField.h"

#include "platform/ui/Text.h"

namespace platform {
namespace {

// Length in bytes of the UTF-8 sequence starting at s[i]; a malformed start
// or a truncated sequence counts as one byte.
std::size_t SequenceLength(std::string_view s, std::size_t i) {
  auto c = static_cast<unsigned char>(s[i]);
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  if (i + n > s.size()) return 1;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  return n;
}

bool IsValidSequence(std::string_view s, std::size_t i, std::size_t n) {
  auto c = static_cast<unsigned char>(s[i]);
  return n > 1 || c < 0x80;
}

// Drops the last character (a whole UTF-8 sequence).
void PopCharacter(std::string& s) {
  if (s.empty()) return;
  std::size_t i = s.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80 && s.size() - i < 4) --i;
  if (SequenceLength(s, i) != s.size() - i) i = s.size() - 1;
  s.erase(i);
}

}  // namespace

std::size_t Utf8Length(std::string_view s) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size(); i += SequenceLength(s, i)) ++count;
  return count;
}

bool InputField::Apply(std::string_view text) {
  // Keep whole characters up to the limit.
  std::string cut;
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = SequenceLength(text, i);
    if (characterLimit > 0 && count >= static_cast<std::size_t>(characterLimit)) break;
    cut.append(text.substr(i, n));
    ++count;
    i += n;
  }
  if (cut == text_) return false;
  text_ = std::move(cut);
  Show();
  return true;
}

void InputField::SetText(std::string_view text) {
  if (Apply(text)) onValueChanged.Raise(text_);
}

void InputField::SetTextWithoutNotify(std::string_view text) { Apply(text); }

void InputField::ActivateInputField() {
  if (!IsInteractable() || readOnly) return;
  focused_ = true;
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  focused_ = false;
  onEndEdit.Raise(text_);
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  DeactivateInputField();
}

void InputField::ReceiveTyping(std::string_view utf8, bool backspace, bool submit, bool cancel) {
  if (!focused_) return;
  std::string next = text_;
  if (backspace) PopCharacter(next);
  std::size_t count = Utf8Length(next);
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t n = SequenceLength(utf8, i);
    auto c = static_cast<unsigned char>(utf8[i]);
    if (c == '\b') {
      PopCharacter(next);
      count = Utf8Length(next);
    } else if (IsValidSequence(utf8, i, n) && c >= 0x20 && c != 0x7F &&
               (characterLimit <= 0 || count < static_cast<std::size_t>(characterLimit))) {
      next.append(utf8.substr(i, n));  // control characters and malformed bytes are dropped
      ++count;
    }
    i += n;
  }
  SetText(next);
  if (submit || cancel) DeactivateInputField();
}

void InputField::Show() {
  if (textComponent) textComponent->text = text_;
  if (placeholder) placeholder->SetEnabled(text_.empty());
}

}  // namespace platform
