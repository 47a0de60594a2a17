/*
 * Checks how keyword text is cut into records at each '!' and which carriage returns are removed
 * before that.
 */
#include "base/KeywordText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(KeywordText, RecordsEndAtTheBangAndSkipTheRestOfTheLine)
{
    const std::string text = WithoutCarriageReturns("Title ! comment\r\nC\t1\n\t2 ! rest\r\nlast");
    EXPECT_EQ(text, "Title ! comment\nC\t1\n\t2 ! rest\nlast");
    std::vector<std::string> records;
    std::size_t pos = 0;
    std::string record;
    while (NextBangRecord(text, pos, record)) records.push_back(record);
    // A record may span lines; the text after the last '!' is a record too.
    const std::vector<std::string> expected = {"Title ", "C\t1\n\t2 ", "last"};
    EXPECT_EQ(records, expected);
    EXPECT_FALSE(NextBangRecord(text, pos, record));
    EXPECT_EQ(record, "");
}

// The '\r' between a and b stays. The one before '\n' goes, and so does the last one, which ends
// the text.
TEST(KeywordText, OnlyCarriageReturnsThatEndALineAreDropped)
{
    EXPECT_EQ(WithoutCarriageReturns("a\rb\r\n\r"), "a\rb\n");
}

}  // namespace
