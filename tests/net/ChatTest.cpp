// The chat service: channels with history, publish, batches, unsubscribe.
#include <gtest/gtest.h>

#include "support/NetHarness.h"

namespace net {
namespace {

// Records what the chat service reports so that tests can compare it later. Each delivery stays a
// batch of its own, which lets a test tell history sent in one piece from live messages arriving
// one by one. Only the latest error is kept.
struct ChatLog : ChatListener {
  bool connected = false;
  std::vector<std::string> disconnects, subscribed;
  std::vector<std::vector<std::string>> batches;  // "sender: message" per batch
  ErrorCode lastError = ErrorCode::Ok;
  void OnChatConnected() override { connected = true; }
  void OnChatDisconnected(const std::string& r) override { disconnects.push_back(r); }
  void OnSubscribed(const std::string& c) override { subscribed.push_back(c); }
  void OnChatMessages(const std::string&, const std::vector<std::string>& s,
                      const std::vector<std::string>& m) override {
    std::vector<std::string> b;
    // Senders and messages are parallel lists, so entry i of one belongs to entry i of the other.
    for (std::size_t i = 0; i < m.size(); ++i) b.push_back(s[i] + ": " + m[i]);
    batches.push_back(b);
  }
  void OnChatError(ErrorCode c, const std::string&) override { lastError = c; }
};

class ChatTest : public ::testing::Test {
 protected:
  test::NetHarness h;
  // Connects a client and steps the harness until its listener reports success. Each client needs
  // a fresh log: one already marked as connected would end the wait at once.
  ChatClient& Connected(ChatLog& log, const std::string& user) {
    ChatClient& c = h.AddChatClient(&log);
    EXPECT_TRUE(c.Connect("embedded", "arena-chat", "0.1", user));
    EXPECT_TRUE(h.RunUntil([&] { return log.connected; }));
    return c;
  }
};

TEST_F(ChatTest, SubscribersGetHistoryThenLiveMessagesWithServerSetSenders) {
  ChatLog annLog, bobLog, lateLog;
  ChatClient& ann = Connected(annLog, "ann");
  ChatClient& bob = Connected(bobLog, "bob");
  ann.Subscribe("room-1", 5);
  bob.Subscribe("room-1", 5);
  h.Step(2);
  // Ann sends the even messages and Bob the odd ones, so the sender names expected below follow
  // from the number alone.
  for (int i = 0; i < 7; ++i) (i % 2 ? bob : ann).Publish("room-1", "m" + std::to_string(i));
  h.Step(3);
  ASSERT_EQ(annLog.batches.size(), 7u) << "every subscriber, the sender too, gets each message";
  EXPECT_EQ(annLog.batches[1][0], "bob: m1");
  ChatClient& late = Connected(lateLog, "cid");
  late.Subscribe("room-1", 5);
  h.Step(3);
  ASSERT_EQ(lateLog.batches.size(), 1u);
  // Seven messages were stored and five were asked for, so the late subscriber gets m2 to m6,
  // oldest first, in a single batch.
  EXPECT_EQ(lateLog.batches[0], (std::vector<std::string>{"ann: m2", "bob: m3", "ann: m4", "bob: m5", "ann: m6"}));
  EXPECT_EQ(lateLog.subscribed, (std::vector<std::string>{"room-1"}));
  // Other channels are separate; an unsubscribed client hears nothing more.
  late.Unsubscribe("room-1");
  h.Step(2);
  ann.Publish("room-1", "after");
  ann.Subscribe("room-2", 0);
  h.Step(3);
  // The count is still one, so the message published after unsubscribing did not arrive, while
  // Bob, who stayed, has it as his latest batch.
  EXPECT_EQ(lateLog.batches.size(), 1u);
  EXPECT_EQ(bobLog.batches.back()[0], "ann: after");
}

TEST_F(ChatTest, PublishingWithoutSubscribingOrOversizedIsRefused) {
  ChatLog log;
  ChatClient& c = Connected(log, "ann");
  c.Publish("nowhere", "hi");
  h.Step(3);
  EXPECT_EQ(log.lastError, ErrorCode::NotAllowed);
  c.Subscribe("r", 0);
  // The client is subscribed now, so this refusal can only be about the size of 5,000 characters.
  // Its error code replaces the earlier one in the log.
  c.Publish("r", std::string(5000, 'x'));
  h.Step(3);
  EXPECT_EQ(log.lastError, ErrorCode::BadMessage);
  // A subscribed sender receives its own messages, so an empty list shows that the oversized one
  // was not delivered.
  EXPECT_TRUE(log.batches.empty());
}

TEST_F(ChatTest, OperationsWhileDisconnectedAreRefusedLocally) {
  ChatLog log;
  // This client is built directly and never connected. Both calls must report false by their
  // return value, with no server involved.
  ChatClient offline(h.Factory(), &log);
  EXPECT_FALSE(offline.Subscribe("r", 5));
  EXPECT_FALSE(offline.Publish("r", "hi"));
}

}  // namespace
}  // namespace net
