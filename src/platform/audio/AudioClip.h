#pragma once
// A sound by resource path. Its length is known once a backend (or content
// data) has measured it; 0 means unknown. Clips are shared and immutable.
#include <memory>
#include <string>

namespace platform {

struct AudioClip {
  std::string path;
  float length = 0;  // seconds; 0 = unknown

  static std::shared_ptr<const AudioClip> Make(std::string path, float length = 0) {
    return std::make_shared<const AudioClip>(AudioClip{std::move(path), length});
  }
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace platform
