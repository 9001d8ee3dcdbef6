/*
 * Filters a message by level, puts the calling thread's tag in front, and hands the line to the
 * installed sink or to stderr. One mutex covers both the sink and the output, so lines from
 * several threads come out one at a time.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform::log {
namespace {
std::mutex gMutex;
LogSink gSink;
// An unset or unrecognised value gives Info; the match is case-sensitive.
LogLevel gMin = [] {
  const char* env = std::getenv("ARENA_LOG");
  if (env && std::strcmp(env, "debug") == 0) return LogLevel::Debug;
  if (env && std::strcmp(env, "warning") == 0) return LogLevel::Warning;
  if (env && std::strcmp(env, "error") == 0) return LogLevel::Error;
  return LogLevel::Info;
}();
thread_local std::string tTag;
}  // namespace

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

void Write(LogLevel level, std::string_view message) {
  if (level < gMin) return;
  std::string line;
  if (!tTag.empty()) line.append("[").append(tTag).append("] ");
  line.append(message);
  // Held while the sink runs and not recursive, so a sink must not call SetSink or log a line that
  // passes the filter.
  std::lock_guard lock(gMutex);
  if (gSink) {
    gSink(level, line);
  } else {
    std::fprintf(stderr, "%-7s %s\n", LevelName(level), line.c_str());
  }
}

LogSink SetSink(LogSink sink) {
  std::lock_guard lock(gMutex);
  LogSink old = std::move(gSink);
  gSink = std::move(sink);
  return old;
}

void SetMinLevel(LogLevel level) { gMin = level; }
LogLevel MinLevel() { return gMin; }
void SetThreadTag(std::string tag) { tTag = std::move(tag); }
const std::string& ThreadTag() { return tTag; }

}  // namespace platform::log
