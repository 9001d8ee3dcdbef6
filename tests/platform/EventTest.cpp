// Multicast events: listeners added and removed while the event is raised.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Event.h"

using platform::Event;
using platform::ListenerId;

TEST(EventTest, RaiseWithoutListenersDoesNothing) {
  Event<> e;
  e.Raise();
  Event<int> withArg;
  withArg.Raise(3);
  EXPECT_TRUE(e.Empty());
}

TEST(EventTest, ListenersChangeDuringRaise) {
  Event<int> e;
  std::vector<std::string> calls;
  ListenerId second = 0;
  ListenerId first = e.Add([&](int v) {
    calls.push_back("first" + std::to_string(v));
    e.Remove(second);                                                    // removed before its turn: not called
    e.Add([&](int w) { calls.push_back("late" + std::to_string(w)); });  // called from the next raise on
  });
  second = e.Add([&](int) { calls.push_back("second"); });
  e.Raise(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first1"}));
  e.Remove(first);
  e.Remove(12345);  // unknown id: ignored
  calls.clear();
  e.Raise(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"late2"}));
}

TEST(EventTest, ListenerRemovingItselfAndClearing) {
  Event<> e;
  int a = 0, b = 0;
  ListenerId self = 0;
  self = e.Add([&] {
    ++a;
    e.Remove(self);
  });
  e.Add([&] {
    ++b;
    e.Clear();
  });
  e.Raise();
  e.Raise();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(e.ListenerCount(), 0u);
}
