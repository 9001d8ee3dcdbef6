#pragma once
// One participant's appearance: the item each sprite layer shows and the
// body, eye and hat tints. Built once, then only read.
#include <cstdint>

namespace Morvet {

// The cosmetic kinds of the catalogue and the customisation screen.
enum class CosmeticType : std::int32_t {
  Hat = 0,
  Body = 1,
  Eyes = 2,
  Pupils = 3,
  Mouths = 4,
  Ears = 5,
  Hairs = 6,
  Glasses = 7,
  Masks = 8,
  Cosmetics = 9,
};

struct Cosmetics {
  std::int32_t hat = 0;  // negative: no hat
  std::int32_t bodys = 0;
  std::int32_t eye = 0;
  std::int32_t pupil = 0;
  std::int32_t mouth = 0;
  std::int32_t ear = 0;      // never set by the constructor, never applied
  std::int32_t hair = 0;     // negative: no hair
  std::int32_t glasses = 0;  // negative: none
  std::int32_t mask = 0;     // negative: none
  std::int32_t cosmetic = 0;
  float BodyR = 0, BodyG = 0, BodyB = 0;  // all three 0: the record carries no colours
  float EyeR = 0, EyeG = 0, EyeB = 0;
  float HatR = 0, HatG = 0, HatB = 0;

  Cosmetics() = default;
  // Argument order as the record is published; `ear` keeps 0.
  Cosmetics(std::int32_t hat_, std::int32_t bodys_, std::int32_t eye_, std::int32_t pupil_, std::int32_t mouth_,
            std::int32_t hair_, std::int32_t glasses_, std::int32_t mask_, std::int32_t cosmetics_, float bodyR = 0,
            float bodyG = 0, float bodyB = 0, float eyeR = 0, float eyeG = 0, float eyeB = 0, float hatR = 0,
            float hatG = 0, float hatB = 0)
      : hat(hat_),
        bodys(bodys_),
        eye(eye_),
        pupil(pupil_),
        mouth(mouth_),
        hair(hair_),
        glasses(glasses_),
        mask(mask_),
        cosmetic(cosmetics_),
        BodyR(bodyR),
        BodyG(bodyG),
        BodyB(bodyB),
        EyeR(eyeR),
        EyeG(eyeG),
        EyeB(eyeB),
        HatR(hatR),
        HatG(hatG),
        HatB(hatB) {}
};

// A record whose body tint is (0, 0, 0) carries no colours, whatever its eye
// and hat tints: the carried colours apply instead.
constexpr bool CarriesColours(const Cosmetics& c) { return !(c.BodyR == 0 && c.BodyG == 0 && c.BodyB == 0); }

}  // namespace Morvet
