#include "sim/room/StateRecord.h"

#include <cmath>
#include <limits>

namespace Morvet::record {

namespace {
bool Fits(float v, float steps, std::int16_t& q) {
  const float s = std::round(v * steps);
  if (!(s >= std::numeric_limits<std::int16_t>::min() && s <= std::numeric_limits<std::int16_t>::max())) return false;
  q = static_cast<std::int16_t>(s);
  return true;
}
}  // namespace

Point Quantise(platform::Vec2 v, float stepsPerUnit) {
  Point p;
  if (Fits(v.x, stepsPerUnit, p.x) && Fits(v.y, stepsPerUnit, p.y)) return p;
  return Point{0, 0, true, v.x, v.y};
}

platform::Vec2 Value(const Point& p, float stepsPerUnit) {
  if (p.wide) return {p.fx, p.fy};
  return {p.x / stepsPerUnit, p.y / stepsPerUnit};
}

void Write(net::StreamWriter& out, const Point& p) {
  if (p.wide) {
    out.Write(p.fx);
    out.Write(p.fy);
  } else {
    out.Write(p.x);
    out.Write(p.y);
  }
}

bool Read(net::StreamReader& in, bool wide, float stepsPerUnit, platform::Vec2& out) {
  if (wide) {
    float x = 0, y = 0;
    if (!in.Read(x) || !in.Read(y) || !std::isfinite(x) || !std::isfinite(y)) return false;
    out = {x, y};
    return true;
  }
  std::int16_t x = 0, y = 0;
  if (!in.Read(x) || !in.Read(y)) return false;
  out = {x / stepsPerUnit, y / stepsPerUnit};
  return true;
}

Input QuantiseInput(float v) {
  if (v >= -1 && v <= 1) return Input{static_cast<std::int8_t>(std::lround(v * 127)), false, 0};
  return Input{0, true, v};
}

void Write(net::StreamWriter& out, const Input& in) {
  if (in.wide) out.Write(in.f);
  else out.Write(in.q);
}

bool Read(net::StreamReader& in, bool wide, float& out) {
  if (wide) {
    float f = 0;
    if (!in.Read(f) || !std::isfinite(f)) return false;
    out = f;
    return true;
  }
  std::int8_t q = 0;
  if (!in.Read(q)) return false;
  out = std::max(-1.0f, q / 127.0f);
  return true;
}

}  // namespace Morvet::record
