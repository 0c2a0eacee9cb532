// The layout records' compact array behaves as the vector it stands in for.
#include <gtest/gtest.h>

#include <stdexcept>

#include "WPLayoutTypes.h"

namespace zant {
namespace {

TEST(CompactArray, GrowsCopiesAndResizesAsAVector) {
  TWPCompactArray<TWPLine> lines;
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(nullptr, lines.data());
  EXPECT_THROW(lines.at(0), std::out_of_range);
  for (int i = 0; i < 40; ++i) {
    TWPLine line;
    line.First = i;
    lines.push_back(line);
  }
  // A record of the array itself can be appended while the array grows.
  for (int i = 0; i < 40; ++i) lines.push_back(lines.front());
  ASSERT_EQ(80u, lines.size());
  EXPECT_EQ(0, lines.back().First);
  EXPECT_EQ(39, lines[39].First);

  TWPCompactArray<TWPLine> copy = lines;
  copy.resize(42);
  copy.pop_back();
  EXPECT_EQ(41u, copy.size());
  EXPECT_EQ(80u, lines.size());
  copy.resize(43);
  // Records added by resizing are default records.
  EXPECT_EQ(0, copy[42].Count);
  EXPECT_EQ(0, copy[42].Top);

  TWPCompactArray<TWPLine> moved = std::move(copy);
  EXPECT_TRUE(copy.empty());
  EXPECT_EQ(43u, moved.size());
  moved.clear();
  EXPECT_TRUE(moved.empty());
  EXPECT_GE(moved.capacity(), 43u);

  TWPCompactArray<TWPLineRoomUse> rooms;
  rooms.resize(2);
  EXPECT_TRUE(rooms[1].Room.IsFree());
  TWPCompactArray<TWPLine>& same = lines;
  lines = same;
  ASSERT_EQ(80u, lines.size());
  EXPECT_EQ(39, lines[39].First);
}

}  // namespace
}  // namespace zant
