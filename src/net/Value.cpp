/*
 * Renders a Value as text for people: TypeName looks the held type up in a table, and ToString
 * visits the held value and passes most pieces to a Print overload.
 */
#include "net/Value.h"

#include <sstream>

namespace net {

const char* TypeName(const Value& v) {
  // Indexed by the variant's alternative number, so the order must follow that of Value: a list of
  // ints is alternative 8 and gives int[].
  static const char* names[] = {"null",    "bool",  "int",     "float",    "double",    "string",   "vector2",
                                "vector3", "int[]", "float[]", "string[]", "vector2[]", "vector3[]"};
  return names[v.index()];
}

namespace {
void Print(std::ostream& o, float f) { o << f; }
void Print(std::ostream& o, std::int32_t i) { o << i; }
void Print(std::ostream& o, const std::string& s) { o << '"' << s << '"'; }
void Print(std::ostream& o, const Vec2& v) { o << '(' << v.x << ',' << v.y << ')'; }
void Print(std::ostream& o, const Vec3& v) { o << '(' << v.x << ',' << v.y << ',' << v.z << ')'; }
}  // namespace

std::string ToString(const Value& v) {
  std::ostringstream o;
  std::visit(
      [&o](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) o << "null";
        else if constexpr (std::is_same_v<T, bool>) o << (x ? "true" : "false");
        else if constexpr (std::is_same_v<T, double>) o << x;
        else if constexpr (requires { x.begin(); } && !std::is_same_v<T, std::string>) {
          // std::string has begin() too and is kept out of this branch, or it would be taken for a
          // list.
          o << '[';
          bool first = true;
          for (const auto& e : x) {
            if (!first) o << ',';
            first = false;
            Print(o, e);
          }
          o << ']';
        } else Print(o, x);
      },
      v);
  return o.str();
}

}  // namespace net
