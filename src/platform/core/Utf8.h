#pragma once
// UTF-8 as the text of this program is held: checking it, reading it code
// point by code point, and mending text from outside (the network, files)
// that is not well formed. Well formed means what the Unicode standard
// allows: no stray continuation bytes, no overlong forms, no surrogates,
// nothing past U+10FFFF, no sequence cut short.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// What starts at one byte offset of a text.
struct Utf8Sequence {
  std::uint32_t codePoint = 0;  // U+FFFD when the bytes are not well formed
  std::size_t length = 0;       // bytes read: the whole sequence, or the ill-formed bytes (at least one)
  bool valid = false;
};

// The sequence at s[i] (i < s.size()). An ill-formed one covers its lead
// byte and the continuation bytes that still fit it, so that one
// replacement character stands for each broken piece.
Utf8Sequence ReadUtf8(std::string_view s, std::size_t i);

// Whether the whole text is well-formed UTF-8.
bool IsValidUtf8(std::string_view s);

// The text with every ill-formed piece replaced by U+FFFD (the text itself
// when it is well formed).
std::string ToValidUtf8(std::string_view s);

}  // namespace platform
