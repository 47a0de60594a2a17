/*
 * Checks ConvertTableToBinary, which turns a text table into a plain run of 8-byte doubles in
 * reading order, without header or row marks. The output is read back number by number and also
 * through Spline1d, which must answer exactly as it does from the text. A conversion that fails
 * must leave no output file behind.
 */
#include "properties/tables/TableConvert.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "properties/tables/Spline1d.h"
#include "tests/support/TestSupport.h"

namespace {

using miratest::ScopedWorkDir;

std::vector<double> ReadDoubles(const std::filesystem::path& path)
{
    const std::string bytes = miratest::ReadFile(path);
    std::vector<double> values;
    for (std::size_t k = 0; k + 8 <= bytes.size(); k += 8) {
        std::uint64_t bits = 0;
        // The lowest byte comes first in the file, so the value is built from byte 7 downwards,
        // whatever the host's byte order. The unsigned cast stops bytes from 0x80 up from
        // extending their sign into the higher bits.
        for (int b = 7; b >= 0; --b) bits = (bits << 8) | static_cast<unsigned char>(bytes[k + static_cast<std::size_t>(b)]);
        values.push_back(std::bit_cast<double>(bits));
    }
    return values;
}

TEST(ConvertTableToBinary, WritesEveryNumberInReadingOrder)
{
    ScopedWorkDir dir;
    // Tabs as the generator writes them, other separators, a blank line,
    // CR line ends and %g-style numbers.
    miratest::WriteFile("t.dat", "1.5\t-2\t3e-05\r\n\r\n4,5;6!7\n +8 \t.25\t-1.25E+2\n");
    ASSERT_TRUE(ConvertTableToBinary("t.dat", "t.bin"));
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    const std::vector<double> expected = {1.5, -2, 3e-05, 4, 5, 6, 7, 8, 0.25, -125};
    EXPECT_EQ(ReadDoubles("t.bin"), expected);
    // Ten numbers of 8 bytes each. ReadDoubles would overlook a few stray bytes at the end, so the
    // size is checked too.
    EXPECT_EQ(std::filesystem::file_size("t.bin"), 80u);
}

TEST(ConvertTableToBinary, BinaryLoadsLikeTheText)
{
    ScopedWorkDir dir;
    std::string text;
    for (int i = 0; i < 20; ++i) {
        const double p = 50.0 + 37.5 * i;
        char line[200];
        // %g keeps six significant digits, so the binary must hold the rounded number of the text
        // for the exact comparison below to pass.
        std::snprintf(line, sizeof line, "%g\t%g\t%g\t%g\t%g\t%g\t%g\n", p, -40.0 + 3.1 * i, 380000.0 + 1234.5 * i,
                      0.5 / (1 + i), 1700.0 + i, 360000.0 + 1000.0 * i, 2.0 * (1 + i));
        text += line;
    }
    miratest::WriteFile("R001.dat", text);
    ASSERT_TRUE(ConvertTableToBinary("R001.dat", "R001.bin"));
    Spline1d fromText("R001.dat", 0, true);
    Spline1d fromBinary;
    fromBinary.SetBinaryColumns(7);
    fromBinary.Load("R001.bin");
    ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
    ASSERT_EQ(fromBinary.GetRowCount(), 20);
    for (int p = 0; p < 6; ++p)
        for (double x : {50.0, 123.4, 400.0, 762.5}) EXPECT_EQ(fromText.Value(p, x), fromBinary.Value(p, x));
}

TEST(ConvertTableToBinary, PieceThatIsNoNumberFailsTheFile)
{
    const char* fixtures[] = {"tables/bad_piece.dat", "tables/two_numbers_one_piece.dat"};
    for (const char* fixture : fixtures) {
        ScopedWorkDir dir;
        // The old output proves that a failed conversion removes it, so a stale table cannot be
        // loaded afterwards.
        miratest::WriteFile("stale.bin", "old table");
        EXPECT_FALSE(ConvertTableToBinary(miratest::Fixture(fixture), "stale.bin")) << fixture;
        EXPECT_EQ(HXErrLog.ErrFlag, 1);
        EXPECT_NE(HXErrLog.GetText().find("in line 2 of"), std::string::npos) << HXErrLog.GetText();
        EXPECT_FALSE(std::filesystem::exists("stale.bin"));
    }
}

TEST(ConvertTableToBinary, MissingTextDoesNothing)
{
    ScopedWorkDir dir;
    EXPECT_FALSE(ConvertTableToBinary("none.dat", "none.bin"));
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    EXPECT_FALSE(std::filesystem::exists("none.bin"));
}

}  // namespace
