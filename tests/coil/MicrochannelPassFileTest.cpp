// The microchannel circuitry file the microchannel coil component reads: a
// keyed file laid out by hand for two passes of 12 and 8 flat tubes. It
// must build exactly the coil the pass generator builds from the string of
// the same coil, element by element, so that a coil described either way
// rates the same.

#include <gtest/gtest.h>

#include <string>

#include "base/ErrLog.h"
#include "coil/CoilRegistry.h"
#include "tests/coil/CircuitryWriter.h"
#include "tests/support/TestSupport.h"

namespace {

// Everything but the first line, which carries the coil-level header values:
// a keyed file and a generator string give them different defaults, and no
// rating of a one-section coil reads them.
std::string Elements(const gCoil& coil)
{
    const std::string dump = coiltest::DumpElements(coil);
    return dump.substr(dump.find('\n') + 1);
}

TEST(MicrochannelPassFile, BuildsTheCoilOfThePassString)
{
    gCoil& byFile = GetCoilObject(91);
    byFile.circuitryFile = miratest::Fixture("coil/microchannel_passes.txt").string();
    byFile.BuildObject();
    ASSERT_EQ(byFile.buildStatus, 0) << HXErrLog.GetText();

    gCoil& byString = GetCoilObject(92);
    byString.circuitryDescription = miratest::ReadFile(miratest::Fixture("coil/microchannel.circ"));
    while (!byString.circuitryDescription.empty() &&
           (byString.circuitryDescription.back() == '\n' || byString.circuitryDescription.back() == '\r'))
        byString.circuitryDescription.pop_back();
    byString.BuildObject();
    ASSERT_EQ(byString.buildStatus, 0) << HXErrLog.GetText();

    // Two passes chained by three junctions, one tube per circuit.
    EXPECT_EQ(byFile.sectionCount, 1);
    EXPECT_EQ(byFile.junctionCount, 3);
    EXPECT_EQ(byFile.circuitCount, 20);
    EXPECT_EQ(byFile.tubeCount, 20);
    EXPECT_EQ(byFile.tubeRows, 1);
    EXPECT_EQ(byFile.segmentsPerTube, 5);
    EXPECT_EQ(byFile.junctions[1].inflowCount, 12);
    EXPECT_EQ(byFile.junctions[1].outflowCount, 8);
    EXPECT_EQ(Elements(byFile), Elements(byString));
    CoilRegistry.Erase(91);
    CoilRegistry.Erase(92);
}

}  // namespace
