#include "platform/ui/InputField.h"

#include <algorithm>

#include "platform/core/Utf8.h"
#include "platform/input/InputSource.h"
#include "platform/ui/Text.h"

namespace platform {
namespace {

// Length in bytes of the UTF-8 sequence starting at s[i]; an ill-formed
// byte counts as one.
std::size_t SequenceLength(std::string_view s, std::size_t i) {
  const Utf8Sequence seq = ReadUtf8(s, i);
  return seq.valid ? seq.length : 1;
}

bool IsValidSequence(std::string_view s, std::size_t i) { return ReadUtf8(s, i).valid; }

// Start of the character before byte offset `at`.
std::size_t PreviousStart(std::string_view s, std::size_t at) {
  // Scans from the front so that boundaries match SequenceLength on malformed text too. With a
  // one-byte and a two-byte character, offset 3 gives 1; offset 0 gives 0.
  std::size_t i = 0, last = 0;
  while (i < at && i < s.size()) {
    last = i;
    i += SequenceLength(s, i);
  }
  return last;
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
  // Unchanged text leaves caret and selection alone; changed text puts the caret at its end.
  if (cut == text_) return false;
  text_ = std::move(cut);
  caret_ = text_.size();
  allSelected_ = false;
  Show();
  return true;
}

void InputField::SetText(std::string_view text) {
  if (Apply(text)) onValueChanged.Raise(text_);
}

void InputField::SetTextWithoutNotify(std::string_view text) { Apply(text); }

void InputField::ActivateInputField() {
  if (!IsInteractable() || readOnly) return;
  // Pressing a field that already has focus keeps its caret and selection.
  if (!focused_) {
    caret_ = text_.size();
    allSelected_ = false;
  }
  focused_ = true;
  Show();
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Focus is cleared before the event, so a handler that deactivates the field again returns at
  // once and onEndEdit is not raised twice.
  focused_ = false;
  allSelected_ = false;
  Show();
  onEndEdit.Raise(text_);
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  DeactivateInputField();
}

void InputField::ReceiveTyping(std::string_view utf8, bool backspace, bool submit, bool cancel) {
  if (!focused_) return;
  std::string next = text_;
  std::size_t caret = std::min(caret_, next.size());
  bool all = allSelected_;
  std::size_t count = Utf8Length(next);
  // Removes the whole text when it is selected; true when it did.
  auto takeSelection = [&] {
    if (!all) return false;
    all = false;
    next.clear();
    caret = count = 0;
    return true;
  };
  auto key = [&](char k) {
    switch (k) {
      case TextKeys::kBackspace:
        if (!takeSelection() && caret > 0) {
          const std::size_t from = PreviousStart(next, caret);
          next.erase(from, caret - from);
          caret = from;
          --count;
        }
        return true;
      case TextKeys::kDelete:
        if (!takeSelection() && caret < next.size()) {
          next.erase(caret, SequenceLength(next, caret));
          --count;
        }
        return true;
      case TextKeys::kLeft:
        caret = all ? 0 : PreviousStart(next, caret);
        all = false;
        return true;
      case TextKeys::kRight:
        caret = all || caret >= next.size() ? next.size() : caret + SequenceLength(next, caret);
        all = false;
        return true;
      case TextKeys::kHome:
        caret = 0;
        all = false;
        return true;
      case TextKeys::kEnd:
        caret = next.size();
        all = false;
        return true;
      case TextKeys::kSelectAll:
        all = !next.empty();
        caret = next.size();
        return true;
      default: return false;
    }
  };
  if (backspace) key(TextKeys::kBackspace);
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t n = SequenceLength(utf8, i);
    auto c = static_cast<unsigned char>(utf8[i]);
    if (n == 1 && key(static_cast<char>(c))) {
      // an editing key
    } else if (IsValidSequence(utf8, i) && c >= 0x20 && c != 0x7F) {
      takeSelection();
      if (characterLimit <= 0 || count < static_cast<std::size_t>(characterLimit)) {
        next.insert(caret, utf8.substr(i, n));  // control characters and malformed bytes are dropped
        caret += n;
        ++count;
      }
    }
    i += n;
  }
  SetText(next);
  caret_ = std::min(caret, text_.size());
  allSelected_ = all && !text_.empty();
  if (submit || cancel) DeactivateInputField();
}

void InputField::Show() {
  if (textComponent) {
    textComponent->text = text_;
    textComponent->singleLine = true;  // the typed text keeps its size as it grows
  }
  if (placeholder) placeholder->SetEnabled(text_.empty() && !focused_);
}

}  // namespace platform
