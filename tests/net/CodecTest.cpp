/*
 * Encodes values, messages and stream records, decodes them again and checks that type and content
 * survive. The other half feeds the decoders damaged or hostile bytes: the message and value
 * decoders must throw DecodeError, while the stream parsers and StreamReader report failure by
 * returning false. Raw builds byte sequences that the normal encoders would not produce.
 */
#include <gtest/gtest.h>

#include "net/Codec.h"
#include "net/Protocol.h"
#include "net/StreamFrame.h"

namespace net {
namespace {

TEST(Codec, EveryValueTypeKeepsItsTypeAndContent) {
  // Whole-number floats and doubles are included because they must not come back as integers. The
  // empty lists matter too: with no elements to tell the type, the encoding has to carry it.
  const Values values = {std::monostate{},
                         true,
                         false,
                         std::int32_t{-7},
                         std::int32_t{2147483647},
                         1.5f,
                         0.1,
                         2.0f,
                         3.0,
                         -0.0,
                         std::vector<float>{1, 2},
                         std::string("héllo"),
                         std::string(),
                         Vec2{1, 2},
                         Vec3{1, 2, 3},
                         std::vector<std::int32_t>{1, -1, 5},
                         std::vector<float>{0.25f, 1},
                         std::vector<std::string>{"a", ""},
                         std::vector<Vec2>{{1, 2}},
                         std::vector<Vec3>{{3, 2, 1}, {0, 0, 0}},
                         std::vector<std::int32_t>{},
                         std::vector<std::string>{},
                         std::vector<Vec3>{}};
  const Values back = DecodeValues(EncodeValues(values));
  ASSERT_EQ(back.size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Compares the variant's alternative first, so a changed type is reported by name and not just
    // as an unequal value.
    EXPECT_EQ(back[i].index(), values[i].index()) << "element " << i << " is " << TypeName(back[i]);
    EXPECT_EQ(back[i], values[i]) << "element " << i;
  }
}

TEST(Codec, MessageRoundTripKeepsNestedFields) {
  CreateRoom m;
  m.name = "lobby-1";
  m.options.maxPlayers = 6;
  // Zero is set on purpose here.
  m.options.emptyRoomTtl = 0;
  m.options.initial = {
      {"map", std::int32_t{2}}, {"isInMatchmaking", true}, {"botScores", std::vector<Vec3>{{3, 1, 2}}}};
  m.options.listed = {"map", "isInMatchmaking"};
  auto decoded = DecodeClientMessage(Encode(m));
  auto* back = std::get_if<CreateRoom>(&decoded);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->name, "lobby-1");
  EXPECT_EQ(back->options.maxPlayers, 6);
  EXPECT_EQ(back->options.initial, m.options.initial);
  EXPECT_EQ(back->options.listed, m.options.listed);
}

// Takes ints so that cast Op values and plain numbers can be mixed in one list; each is cut to its
// low byte.
Bytes Raw(std::initializer_list<int> bytes) {
  Bytes b;
  for (int x : bytes) b.push_back(static_cast<std::uint8_t>(x));
  return b;
}

TEST(Codec, MalformedInputIsRefusedNotCrashed) {
  Bytes valid = Encode(JoinRoom{.name = "abc"});
  // One byte short and, below, one byte too long: a message must fill its buffer exactly.
  Bytes truncated(valid.begin(), valid.end() - 1);
  Bytes trailing = valid;
  trailing.push_back(0);
  Bytes serverOp = Encode(Welcome{});
  struct Case {
    const char* what;
    Bytes data;
  } cases[] = {
      {"empty", {}},
      {"not an array", Raw({0x05})},
      {"truncated", truncated},
      {"trailing bytes", trailing},
      {"unknown op", Raw({0x91, 0x7f})},
      {"op of the other direction", serverOp},
      {"missing field", Raw({0x91, static_cast<int>(Op::JoinRoom)})},
      {"wrong field type", Raw({0x92, static_cast<int>(Op::JoinRoom), 0x05})},
      {"array claims 2^32 elements", Raw({0xdd, 0xff, 0xff, 0xff, 0xff})},
      {"string claims 4 GiB", Raw({0x92, static_cast<int>(Op::JoinRoom), 0xdb, 0xff, 0xff, 0xff, 0xff})},
      {"int field out of range",
       Raw({0x93, static_cast<int>(Op::Kick), 0xcf, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff})},
      {"deep nesting", Raw({0x91, 0x91, 0x91, 0x91, 0x91, 0x91, 0x91, 0x91, 0x91, 0x91, 0x91, 0x90})},
      {"typed array of odd length", Raw({0x93, static_cast<int>(Op::SetRoomProps), 0x92, 0xa1, 'k', 0xd5, 3, 0, 0})},
      {"map where array expected", Raw({0x92, static_cast<int>(Op::SetRoomProps), 0x80})},
  };
  // The huge claimed sizes must be refused by comparing them with the bytes present, not by trying
  // to allocate them.
  for (const auto& c : cases) EXPECT_THROW(DecodeClientMessage(c.data), DecodeError) << c.what;
}

TEST(Codec, IntegersOutsideInt32AreRefusedAsValues) {
  Writer w;
  w.ArrayHeader(1);
  // 2^40 is far above the int32 limit of 2147483647. The writer takes 64-bit integers, so the
  // refusal has to come from decoding.
  w.Int(std::int64_t{1} << 40);
  EXPECT_THROW(DecodeValues(w.Buffer()), DecodeError);
}

TEST(StreamFrame, RecordsRoundTripAndMalformedFramesFail) {
  StreamWriter sw;
  sw.Write(Vec2{1, 2});
  sw.Write(Vec2{3, 4});
  sw.Write(true);
  sw.Write(false);
  sw.Write(0.5f);
  // Two Vec2 of 8 bytes, two bools of 1 and a float of 4 make 22, which leaves no room for type
  // tags. The reader must therefore read the same types in the same order.
  ASSERT_EQ(sw.Data().size(), 22u);
  Bytes up{kStreamUp};
  // 300 does not fit into the 7 bits of a single varint byte, so this also tests an id of two
  // bytes.
  PutVarint(up, 300);
  PutVarint(up, static_cast<std::uint32_t>(sw.Data().size()));
  up.insert(up.end(), sw.Data().begin(), sw.Data().end());
  std::vector<StreamRecordView> recs;
  ASSERT_TRUE(ParseStreamUp(up, 256, 64, recs));
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].objectId, 300u);
  StreamReader r(recs[0].data);
  Vec2 a, b;
  // Both start as the opposite of what was written, so a read that leaves them untouched is
  // noticed.
  bool walking = false, falling = true;
  float x = 0;
  EXPECT_TRUE(r.Read(a) && r.Read(b) && r.Read(walking) && r.Read(falling) && r.Read(x));
  EXPECT_EQ(b, (Vec2{3, 4}));
  EXPECT_TRUE(walking);
  EXPECT_FALSE(falling);
  EXPECT_FALSE(r.Read(x)) << "reading past the end fails softly";

  Bytes longLen = Raw({kStreamUp, 1, 0x7f});  // length beyond the frame
  // A 32-bit varint needs at most five bytes; this one still continues after the fifth.
  Bytes badVarint = Raw({kStreamUp, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01});
  // The length of 10 is honest, so only the bound of 8 passed below can refuse it.
  Bytes tooBig{kStreamUp, 1, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(ParseStreamUp(longLen, 256, 64, recs));
  EXPECT_FALSE(ParseStreamUp(badVarint, 256, 64, recs));
  EXPECT_FALSE(ParseStreamUp(tooBig, 8, 64, recs)) << "record over the size bound";
  std::vector<StreamGroupView> groups;
  EXPECT_FALSE(ParseStreamDown(Raw({kStreamDown, 1, 2}), groups));
  EXPECT_FALSE(ParseStreamDown(Raw({kStreamDown, 0, 0, 0, 0, 5}), groups)) << "claims 5 records, holds none";
}

}  // namespace
}  // namespace net
