#pragma once
// The wire encoding of typed values and protocol messages (MessagePack).
// A struct that lists its fields once in `template <class S> void Fields(S& s)`
// is written as a MessagePack array of those fields and read back the same way.
// Reading never trusts the input: sizes are bounded and every type is checked;
// a violation throws DecodeError, which the protocol layer turns into a refusal.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "net/Value.h"

namespace net {

using Bytes = std::vector<std::uint8_t>;

struct DecodeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Structural bounds applied while parsing untrusted bytes.
struct DecodeLimits {
  std::size_t maxString = 4096;  // bytes of one string
  std::size_t maxArray = 4096;   // elements of one array (also typed arrays)
  std::size_t maxDepth = 8;      // nesting of arrays
};

class Writer {
 public:
  void ArrayHeader(std::uint32_t n);
  void Nil();
  void Bool(bool v);
  void Int(std::int64_t v);
  void Float(float v);
  void Double(double v);
  void Str(std::string_view v);
  void Val(const Value& v);
  Bytes& Buffer() { return out_; }
  Bytes Take() { return std::move(out_); }

 private:
  void Ext(std::int8_t type, const void* data, std::size_t size);
  Bytes out_;
};

// A cursor over the elements of one MessagePack array.
class Reader {
 public:
  // Parses `data` as one array; throws DecodeError when malformed or too large.
  Reader(std::span<const std::uint8_t> data, const DecodeLimits& limits);
  ~Reader();
  Reader(Reader&&) noexcept;
  Reader(const Reader&) = delete;

  std::size_t Remaining() const;
  bool NextIsNil() const;
  void Skip();
  bool Bool();
  std::int64_t Int(std::int64_t min, std::int64_t max);
  float Float();    // accepts any number
  double Double();  // accepts any number
  std::string Str();
  Value Val();
  Reader Array();  // the next element, which must be an array

 private:
  struct Shared;
  Reader(std::shared_ptr<Shared> shared, const void* array);
  const void* Next();
  std::shared_ptr<Shared> shared_;
  const void* array_ = nullptr;  // msgpack::object of type ARRAY
  std::size_t index_ = 0;
};

// ---- generic field encoding -------------------------------------------------

template <class T>
concept HasFields = requires(T& t) {
  t.Fields(std::declval<struct FieldCounter&>());
};

// A struct may end with `s.Trailing(...)` fields added after its first
// release: they are written as usual, and a reader that finds them missing
// (a message from an older peer) leaves their defaults.
struct FieldCounter {
  std::uint32_t n = 0;
  template <class... T>
  void operator()(T&...) {
    n += sizeof...(T);
  }
  template <class... T>
  void Trailing(T&...) {
    n += sizeof...(T);
  }
};

inline void Put(Writer& w, bool v) { w.Bool(v); }
template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) void Put(Writer& w, T v) {
  w.Int(static_cast<std::int64_t>(v));
}
template <class T>
requires std::is_enum_v<T>
void Put(Writer& w, T v) { w.Int(static_cast<std::int64_t>(v)); }
inline void Put(Writer& w, float v) { w.Float(v); }
inline void Put(Writer& w, double v) { w.Double(v); }
inline void Put(Writer& w, const std::string& v) { w.Str(v); }
inline void Put(Writer& w, const Value& v) { w.Val(v); }
template <class T>
void Put(Writer& w, const std::vector<T>& v);
void Put(Writer& w, const Properties& p);
template <HasFields T>
void Put(Writer& w, const T& v);

struct FieldWriter {
  Writer& w;
  template <class... T>
  void operator()(const T&... v) {
    (Put(w, v), ...);
  }
  template <class... T>
  void Trailing(const T&... v) {
    (Put(w, v), ...);
  }
};

template <class T>
void Put(Writer& w, const std::vector<T>& v) {
  w.ArrayHeader(static_cast<std::uint32_t>(v.size()));
  for (const auto& e : v) Put(w, e);
}
template <HasFields T>
void Put(Writer& w, const T& v) {
  FieldCounter c;
  const_cast<T&>(v).Fields(c);
  w.ArrayHeader(c.n);
  FieldWriter fw{w};
  const_cast<T&>(v).Fields(fw);
}

inline void Take(Reader& r, bool& v) { v = r.Bool(); }
template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) void Take(Reader& r, T& v) {
  v = static_cast<T>(r.Int(static_cast<std::int64_t>(std::numeric_limits<T>::min()),
                           static_cast<std::int64_t>(std::min<std::uint64_t>(
                               std::numeric_limits<T>::max(), std::numeric_limits<std::int64_t>::max()))));
}
template <class T>
requires std::is_enum_v<T>
void Take(Reader& r, T& v) {
  std::underlying_type_t<T> raw{};
  Take(r, raw);
  v = static_cast<T>(raw);
}
inline void Take(Reader& r, float& v) { v = r.Float(); }
inline void Take(Reader& r, double& v) { v = r.Double(); }
inline void Take(Reader& r, std::string& v) { v = r.Str(); }
inline void Take(Reader& r, Value& v) { v = r.Val(); }
template <class T>
void Take(Reader& r, std::vector<T>& v);
void Take(Reader& r, Properties& p);
template <HasFields T>
void Take(Reader& r, T& v);

struct FieldReader {
  Reader& r;
  template <class... T>
  void operator()(T&... v) {
    (Take(r, v), ...);
  }
  template <class... T>
  void Trailing(T&... v) {
    ((r.Remaining() > 0 ? Take(r, v) : void()), ...);
  }
};

template <class T>
void Take(Reader& r, std::vector<T>& v) {
  Reader a = r.Array();
  v.clear();
  v.reserve(a.Remaining());
  while (a.Remaining() > 0) {
    v.emplace_back();
    Take(a, v.back());
  }
}
template <HasFields T>
void Take(Reader& r, T& v) {
  Reader a = r.Array();
  FieldReader fr{a};
  v.Fields(fr);
}

// Whole values and property sets as standalone byte strings (tests, fuzzing).
Bytes EncodeValues(const Values& values);
Values DecodeValues(std::span<const std::uint8_t> data, const DecodeLimits& limits = {});

}  // namespace net
