// TextBuffer grows in place: every growth must keep what was written, and
// what is written into a room counts only up to where advance() says.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "common/text_buffer.h"

namespace qarv {
namespace {

TEST(TextBuffer, KeepsEveryPieceAcrossGrowthsAsAStringWould) {
    TextBuffer buffer;
    std::string want;
    // Pieces of many lengths, one of them longer than any room so far, and
    // rooms asked for larger than what is then written into them.
    for (int i = 0; i < 3000; ++i) {
        const std::string piece(static_cast<std::size_t>(i % 37 == 0 ? 9000 : i % 13),
                                static_cast<char>('a' + i % 26));
        buffer += piece;
        want += piece;
        buffer.push_back('|');
        want.push_back('|');
        char* at = buffer.room(40);
        std::memcpy(at, "12345", 5);
        buffer.advance(at + 5);
        want += "12345";
    }
    EXPECT_EQ(buffer.size(), want.size());
    EXPECT_TRUE(buffer.view() == want);
    buffer.clear();
    EXPECT_TRUE(buffer.empty());
    buffer += "again";
    EXPECT_EQ(buffer.view(), "again");
}

// Texts handed on by moving (a file's full piece for one of its own emptied
// ones): the text goes with its storage, and the one moved from is empty,
// ready to be written again.
TEST(TextBuffer, MovingHandsOnTheTextAndLeavesAnEmptyOne) {
    TextBuffer pending;
    pending += std::string(20000, 'x');
    TextBuffer spare;
    spare += "old";
    spare.clear();
    std::swap(pending, spare);
    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(spare.size(), 20000u);
    TextBuffer piece(std::move(spare));
    EXPECT_EQ(piece.size(), 20000u);
    EXPECT_TRUE(spare.empty());  // NOLINT(bugprone-use-after-move): moved-from is empty
    spare += "next";
    EXPECT_EQ(spare.view(), "next");
    pending = std::move(piece);
    EXPECT_EQ(pending.size(), 20000u);
    EXPECT_TRUE(piece.empty());  // NOLINT(bugprone-use-after-move)
}

}  // namespace
}  // namespace qarv
