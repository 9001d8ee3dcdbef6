/*
 * Turns typed values into MessagePack bytes and back. Writer appends to one byte buffer, mostly
 * through the msgpack packer, while Reader parses a whole message up front and then walks the
 * resulting tree with a cursor. Nested readers share that tree and keep it alive. Vectors and
 * typed arrays travel as extension values holding raw memory, so both ends must agree on byte
 * order and struct layout. Input that breaks a type or size rule throws DecodeError.
 */
#include "net/Codec.h"

#include <cstring>

#define MSGPACK_NO_BOOST
#include <msgpack.hpp>

namespace net {
namespace {

// Extension type codes of the built-in vector and typed-array values.
enum ExtType : std::int8_t { kVec2 = 1, kVec3 = 2, kIntArray = 3, kFloatArray = 4, kVec2Array = 5, kVec3Array = 6 };

// The packer asks of its stream only a write(data, size) member; appending lets each Writer call
// build its own short-lived packer over the same buffer.
struct VectorBuffer {
  Bytes* out;
  void write(const char* data, std::size_t size) { out->insert(out->end(), data, data + size); }
};

// elementSize must equal sizeof(T), because the copy fills count elements with size bytes. With
// elementSize 4, a 12-byte body gives 3 elements and a 10-byte body is refused.
template <class T>
std::vector<T> UnpackPlain(const msgpack::object& o, std::size_t elementSize, const DecodeLimits& limits) {
  const auto size = o.via.ext.size;
  if (size % elementSize != 0) throw DecodeError("typed array of odd length");
  const std::size_t count = size / elementSize;
  // The parser bounds an extension only in bytes, so elements are counted here: with the default
  // limits a body of 49152 bytes parses, but as 4-byte integers it would be 12288 elements, over
  // the 4096 allowed.
  if (count > limits.maxArray) throw DecodeError("typed array too long");
  std::vector<T> out(count);
  if (count) std::memcpy(out.data(), o.via.ext.data(), size);
  return out;
}

}  // namespace

// Writes only the count; the caller must follow it with exactly n elements, or the reader will
// take the wrong bytes as part of this array.
void Writer::ArrayHeader(std::uint32_t n) {
  VectorBuffer b{&out_};
  msgpack::packer<VectorBuffer>(b).pack_array(n);
}
void Writer::Nil() {
  VectorBuffer b{&out_};
  msgpack::packer<VectorBuffer>(b).pack_nil();
}
void Writer::Bool(bool v) {
  VectorBuffer b{&out_};
  msgpack::packer<VectorBuffer> p(b);
  v ? p.pack_true() : p.pack_false();
}
// The packer picks the shortest encoding that holds the value, so the integer's original width is
// not kept and the reader checks the range instead.
void Writer::Int(std::int64_t v) {
  VectorBuffer b{&out_};
  msgpack::packer<VectorBuffer>(b).pack_int64(v);
}
// msgpack-cxx packs whole-numbered floats as integers; the type must survive,
// so floats are written as float32/float64 explicitly (big-endian).
void Writer::Float(float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  out_.push_back(0xca);
  // Most significant byte first: 1.0f has the bits 3f800000 and goes out as ca 3f 80 00 00.
  for (int shift = 24; shift >= 0; shift -= 8) out_.push_back(static_cast<std::uint8_t>(bits >> shift));
}
void Writer::Double(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, 8);
  out_.push_back(0xcb);
  for (int shift = 56; shift >= 0; shift -= 8) out_.push_back(static_cast<std::uint8_t>(bits >> shift));
}
void Writer::Str(std::string_view v) {
  VectorBuffer b{&out_};
  msgpack::packer<VectorBuffer> p(b);
  p.pack_str(static_cast<std::uint32_t>(v.size()));
  p.pack_str_body(v.data(), static_cast<std::uint32_t>(v.size()));
}
void Writer::Ext(std::int8_t type, const void* data, std::size_t size) {
  VectorBuffer b{&out_};
  msgpack::packer<VectorBuffer> p(b);
  p.pack_ext(size, type);
  p.pack_ext_body(static_cast<const char*>(data), static_cast<std::uint32_t>(size));
}

// The held type picks the wire form, and Reader::Val must mirror each choice. Numeric arrays carry
// their own extension code, so even an empty one keeps its type; a string list is a plain array.
void Writer::Val(const Value& v) {
  std::visit(
      [this](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) Nil();
        else if constexpr (std::is_same_v<T, bool>) Bool(x);
        else if constexpr (std::is_same_v<T, std::int32_t>) Int(x);
        else if constexpr (std::is_same_v<T, float>) Float(x);
        else if constexpr (std::is_same_v<T, double>) Double(x);
        else if constexpr (std::is_same_v<T, std::string>) Str(x);
        else if constexpr (std::is_same_v<T, Vec2>) Ext(kVec2, &x, sizeof x);
        else if constexpr (std::is_same_v<T, Vec3>) Ext(kVec3, &x, sizeof x);
        else if constexpr (std::is_same_v<T, std::vector<std::int32_t>>) Ext(kIntArray, x.data(), x.size() * 4);
        else if constexpr (std::is_same_v<T, std::vector<float>>) Ext(kFloatArray, x.data(), x.size() * 4);
        else if constexpr (std::is_same_v<T, std::vector<Vec2>>) Ext(kVec2Array, x.data(), x.size() * sizeof(Vec2));
        else if constexpr (std::is_same_v<T, std::vector<Vec3>>) Ext(kVec3Array, x.data(), x.size() * sizeof(Vec3));
        else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
          ArrayHeader(static_cast<std::uint32_t>(x.size()));
          for (const auto& s : x) Str(s);
        }
      },
      v);
}

void Put(Writer& w, const Properties& p) {
  // A property set is an array of alternating keys and values; keys stay sorted.
  w.ArrayHeader(static_cast<std::uint32_t>(p.size() * 2));
  for (const auto& [k, v] : p) {
    w.Str(k);
    w.Val(v);
  }
}

// Replaces the contents of p rather than merging into them. An odd element count is refused before
// p is cleared, and a repeated key keeps its last value.
void Take(Reader& r, Properties& p) {
  Reader a = r.Array();
  if (a.Remaining() % 2 != 0) throw DecodeError("property set of odd length");
  p.clear();
  while (a.Remaining() > 0) {
    // The key needs its own statement: the right side of an assignment is evaluated first, so
    // reading both in one expression would take the value before the key.
    std::string key = a.Str();
    p[std::move(key)] = a.Val();
  }
}

// The handle owns the memory of the parsed objects. Readers hold raw pointers into it, so each
// keeps a shared reference, and a nested reader may outlive its parent.
struct Reader::Shared {
  msgpack::object_handle handle;
  DecodeLimits limits;
};

Reader::Reader(std::span<const std::uint8_t> data, const DecodeLimits& limits) : shared_(std::make_shared<Shared>()) {
  shared_->limits = limits;
  // Zero for maps and binary refuses any non-empty one while parsing. The extension bound allows
  // 12 bytes per array element, 4096 * 12 = 49152 by default, or maxString if that is larger.
  msgpack::unpack_limit ul(limits.maxArray, 0, limits.maxString, 0,
                           std::max<std::size_t>(limits.maxArray * 12, limits.maxString), limits.maxDepth);
  std::size_t offset = 0;
  try {
    shared_->handle =
        msgpack::unpack(reinterpret_cast<const char*>(data.data()), data.size(), offset, nullptr, nullptr, ul);
  } catch (const std::exception& e) {
    // Parser exceptions become DecodeError, so callers have one type to catch for bad input.
    throw DecodeError(std::string("malformed message: ") + e.what());
  }
  // The parser stops after the first complete object and reports its end in offset; without this
  // check, extra bytes would be silently ignored.
  if (offset != data.size()) throw DecodeError("trailing bytes after message");
  const msgpack::object& o = shared_->handle.get();
  if (o.type != msgpack::type::ARRAY) throw DecodeError("message is not an array");
  // Points into the heap-allocated Shared, so the address stays valid when the Reader is moved.
  array_ = &o;
}

Reader::Reader(std::shared_ptr<Shared> shared, const void* array) : shared_(std::move(shared)), array_(array) {}
Reader::~Reader() = default;
Reader::Reader(Reader&&) noexcept = default;

static const msgpack::object& Obj(const void* p) { return *static_cast<const msgpack::object*>(p); }

// Cannot wrap below zero, since index_ advances only in Next(), after its check for a remaining
// element.
std::size_t Reader::Remaining() const { return Obj(array_).via.array.size - index_; }

// The element counts as consumed even when the caller then rejects its type.
const void* Reader::Next() {
  if (Remaining() == 0) throw DecodeError("missing field");
  return &Obj(array_).via.array.ptr[index_++];
}

// Peeks without moving the cursor; at the end of the array it returns false instead of throwing.
bool Reader::NextIsNil() const {
  return Remaining() > 0 && Obj(array_).via.array.ptr[index_].type == msgpack::type::NIL;
}

// Passes over one element of whatever type, a nested array included, but still throws when none is
// left.
void Reader::Skip() { Next(); }

bool Reader::Bool() {
  const auto& o = Obj(Next());
  if (o.type != msgpack::type::BOOLEAN) throw DecodeError("expected bool");
  return o.via.boolean;
}

// Both bounds are inclusive: with 0 and 255, 255 is returned and 256 throws.
std::int64_t Reader::Int(std::int64_t min, std::int64_t max) {
  const auto& o = Obj(Next());
  std::int64_t v;
  if (o.type == msgpack::type::POSITIVE_INTEGER) {
    // Non-negative integers arrive unsigned; a value above the int64 maximum would turn negative
    // in the cast and could then pass the range check.
    if (o.via.u64 > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      throw DecodeError("integer out of range");
    v = static_cast<std::int64_t>(o.via.u64);
  } else if (o.type == msgpack::type::NEGATIVE_INTEGER) {
    v = o.via.i64;
  } else {
    throw DecodeError("expected integer");
  }
  if (v < min || v > max) throw DecodeError("integer out of range");
  return v;
}

double Reader::Double() {
  const auto& o = Obj(Next());
  switch (o.type) {
    case msgpack::type::FLOAT32:
    // The parser stores 32-bit floats widened to double, so one field serves both types.
    case msgpack::type::FLOAT64: return o.via.f64;
    case msgpack::type::POSITIVE_INTEGER: return static_cast<double>(o.via.u64);
    case msgpack::type::NEGATIVE_INTEGER: return static_cast<double>(o.via.i64);
    default: throw DecodeError("expected number");
  }
}

float Reader::Float() { return static_cast<float>(Double()); }

std::string Reader::Str() {
  const auto& o = Obj(Next());
  if (o.type != msgpack::type::STR) throw DecodeError("expected string");
  return std::string(o.via.str.ptr, o.via.str.size);
}

Reader Reader::Array() {
  const void* p = Next();
  if (Obj(p).type != msgpack::type::ARRAY) throw DecodeError("expected array");
  return Reader(shared_, p);
}

// The wire type alone decides which type the Value holds. Integers must fit 32 bits, so 2147483648
// throws rather than becoming a wider type.
Value Reader::Val() {
  const auto& o = Obj(Next());
  const DecodeLimits& limits = shared_->limits;
  switch (o.type) {
    case msgpack::type::NIL: return std::monostate{};
    case msgpack::type::BOOLEAN: return o.via.boolean;
    case msgpack::type::POSITIVE_INTEGER:
      if (o.via.u64 > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        throw DecodeError("int out of range");
      return static_cast<std::int32_t>(o.via.u64);
    case msgpack::type::NEGATIVE_INTEGER:
      if (o.via.i64 < std::numeric_limits<std::int32_t>::min()) throw DecodeError("int out of range");
      return static_cast<std::int32_t>(o.via.i64);
    case msgpack::type::FLOAT32: return static_cast<float>(o.via.f64);
    case msgpack::type::FLOAT64: return o.via.f64;
    case msgpack::type::STR: return std::string(o.via.str.ptr, o.via.str.size);
    // Only string lists are written as plain arrays, so any other element is refused, and an empty
    // array reads back as an empty string list. The parser has already bounded the size that is
    // reserved.
    case msgpack::type::ARRAY: {
      std::vector<std::string> out;
      out.reserve(o.via.array.size);
      for (std::uint32_t i = 0; i < o.via.array.size; ++i) {
        const auto& e = o.via.array.ptr[i];
        if (e.type != msgpack::type::STR) throw DecodeError("string array holds a non-string");
        out.emplace_back(e.via.str.ptr, e.via.str.size);
      }
      return out;
    }
    case msgpack::type::EXT:
      switch (o.via.ext.type()) {
        case kVec2: {
          // The exact size is required because the copy below always reads sizeof v bytes.
          if (o.via.ext.size != sizeof(Vec2)) throw DecodeError("bad vec2");
          Vec2 v;
          std::memcpy(&v, o.via.ext.data(), sizeof v);
          return v;
        }
        case kVec3: {
          if (o.via.ext.size != sizeof(Vec3)) throw DecodeError("bad vec3");
          Vec3 v;
          std::memcpy(&v, o.via.ext.data(), sizeof v);
          return v;
        }
        case kIntArray: return UnpackPlain<std::int32_t>(o, 4, limits);
        case kFloatArray: return UnpackPlain<float>(o, 4, limits);
        case kVec2Array: return UnpackPlain<Vec2>(o, sizeof(Vec2), limits);
        case kVec3Array: return UnpackPlain<Vec3>(o, sizeof(Vec3), limits);
        default: throw DecodeError("unknown value type");
      }
    default: throw DecodeError("unsupported value type");
  }
}

Bytes EncodeValues(const Values& values) {
  Writer w;
  Put(w, values);
  return w.Take();
}

// Reads the top-level array to its end, so the number of values comes from the message itself.
Values DecodeValues(std::span<const std::uint8_t> data, const DecodeLimits& limits) {
  Reader r(data, limits);
  Values out;
  while (r.Remaining() > 0) out.push_back(r.Val());
  return out;
}

}  // namespace net
