#pragma once
// Process-wide logging with levels. Lines go to stderr by default; a sink can be
// installed (tests capture lines). Each line carries the name of the client whose
// frame is running, so logs of several clients in one process stay readable.
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace platform {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

using LogSink = std::function<void(LogLevel, std::string_view line)>;

namespace log {
void Write(LogLevel level, std::string_view message);
// Replaces the sink; returns the previous one. An empty sink restores stderr.
LogSink SetSink(LogSink sink);
// Lines below this level are dropped (default Info; ARENA_LOG=debug lowers it).
void SetMinLevel(LogLevel level);
LogLevel MinLevel();
// Name printed before each line while set (the running client's name).
void SetThreadTag(std::string tag);
const std::string& ThreadTag();
const char* LevelName(LogLevel level);

template <class... Args>
std::string Concat(Args&&... args) {
  std::ostringstream out;
  (out << ... << std::forward<Args>(args));
  return out.str();
}
template <class... Args>
void Debug(Args&&... a) {
  if (MinLevel() <= LogLevel::Debug) Write(LogLevel::Debug, Concat(std::forward<Args>(a)...));
}
template <class... Args>
void Info(Args&&... a) {
  Write(LogLevel::Info, Concat(std::forward<Args>(a)...));
}
template <class... Args>
void Warn(Args&&... a) {
  Write(LogLevel::Warning, Concat(std::forward<Args>(a)...));
}
template <class... Args>
void Error(Args&&... a) {
  Write(LogLevel::Error, Concat(std::forward<Args>(a)...));
}
}  // namespace log

}  // namespace platform
