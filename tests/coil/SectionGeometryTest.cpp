// The section geometry readers: the rated fin-and-tube coil by file and by
// string against a hand calculation, the microchannel port shapes, the plate,
// can and tube-in-tube strings, the plate coefficient file and the inputs
// that must be refused.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "base/ErrLog.h"
#include "coil/SectionGeometry.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TestSupport.h"

namespace {

const double kPi = std::acos(-1.0);
constexpr double kIn = 0.0254;  // m per inch

std::string FixtureText(const std::string& name)
{
    std::string text = miratest::ReadFile(miratest::Fixture("coil/" + name));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

int ReadString(const std::string& text, CoilDimension& cd, int segments = 4)
{
    return DimensionARI410Str(text, static_cast<int>(text.size()), segments, kStringGeometryMultipliers, cd);
}

// The fields of a comma string, so that a test can change one of them.
std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        out.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

std::string Join(const std::vector<std::string>& fields)
{
    std::string s;
    for (std::size_t i = 0; i < fields.size(); ++i) s += (i ? "," : "") + fields[i];
    return s;
}

// Field `position` (counted from 1) replaced.
std::string WithField(const std::string& text, int position, const std::string& value)
{
    auto f = Split(text);
    f.at(position - 1) = value;
    return Join(f);
}

// The rated coil of the fixtures, worked out by hand in inches: 2 rows of 15
// tubes at 1 in by 0.866 in, 3/8 in tubes of 0.02 in wall, 24 in long, 14
// fins per inch of 0.0045 in, four segments per tube (6 in each).
struct RatedCoilByHand {
    double H = 15.0, D = 1.732, tf = 0.0045, Do = 0.375, Di = 0.335, Pt = 1.0, L = 24.0;
    double tubes = 30.0, rows = 2.0, segments = 4.0;
    double Ls = 6.0;
    double Dc = 0.384;                                   // 0.375 + 2 x 0.0045
    double re = std::sqrt(15.0 * 1.732 / (30.0 * kPi));  // 0.52503 in
    double nf = 84.0;                                    // 6 in x 14 per in
    double gap = (6.0 - 84.0 * 0.0045) / 84.0;           // 0.066929 in
    double primary = kPi * 0.375 * 6.0 - 84.0 * kPi * 0.0045 * (0.375 - 2.0 * gap);  // 6.782 in2
    double fin = 84.0 * (2.0 * 15.0 * 1.732 - kPi / 2.0 * 0.384 * 0.384 * 30.0) / 30.0;  // 126.03 in2
    double sigma = (1.0 - 84.0 * 0.0045 * 4.0 / 24.0) * (1.0 - 0.384 / 1.0);  // 0.937 x 0.616
    double minFlow = sigma * 1.0 * 6.0;                  // one pitch by one segment, in2
    double face = 15.0 * 24.0;                           // in2
    // The published air-side hydraulic diameter 4 A_c L / A_o over the whole
    // coil: free-flow area sigma x face, flow length the fin depth, and the
    // outside surface of all 30 x 4 segments.
    double Dh = 4.0 * (sigma * 15.0 * 24.0) * 1.732 / (30.0 * 4.0 * (fin + primary));  // 0.0903 in
    double kw = 225.0 * 1.731;                           // W/(m K)
    double wallResistance = std::log(0.375 / 0.335) / (2.0 * kPi * kw * 6.0 * kIn);
};

void ExpectRatedCoil(const CoilDimension& cd)
{
    const RatedCoilByHand h;
    const double in2 = kIn * kIn;
    EXPECT_EQ(cd.finType, FinType::Louvered);
    EXPECT_EQ(cd.tubeType, TubeType::RoundEnhanced);
    EXPECT_EQ(cd.segmentsPerTube, 4);
    EXPECT_NEAR(cd.outsideDiameter + 2.0 * cd.finThickness, h.Dc * kIn, 1e-12);
    EXPECT_NEAR(cd.equivalentFinDiameter, 2.0 * h.re * kIn, 1e-10);
    EXPECT_NEAR(cd.radialFinHeight, (h.re - h.Dc / 2.0) * kIn, 1e-10);
    EXPECT_NEAR(cd.finsPerSegment, h.nf, 1e-9);
    EXPECT_NEAR(cd.segmentLength, h.Ls * kIn, 1e-12);
    EXPECT_NEAR(cd.primarySurfacePerSegment, h.primary * in2, 1e-9);
    EXPECT_NEAR(cd.finSurfacePerSegment, h.fin * in2, 1e-8);
    EXPECT_NEAR(cd.minFlowAreaPerSegment, h.minFlow * in2, 1e-10);
    EXPECT_NEAR(cd.minFlowAreaPerSegment / (cd.transversePitch * cd.segmentLength), 0.577192, 1e-9);
    EXPECT_NEAR(cd.airHydraulicDiameter, h.Dh * kIn, 1e-9);
    EXPECT_NEAR(cd.airHydraulicDiameter, 0.0022942, 1e-7);  // 2.3 mm, not the 4.6 mm of one tube with the whole depth
    EXPECT_NEAR(cd.wallResistance, h.wallResistance, 1e-12);
    EXPECT_NEAR(cd.faceArea, h.face * in2, 1e-12);
    EXPECT_NEAR(cd.tubeFlowArea, kPi * h.Di * h.Di / 4.0 * in2, 1e-12);
    EXPECT_NEAR(cd.returnBendLength, kPi * 0.5 * kIn, 1e-12);
    EXPECT_NEAR(cd.finPitch, 0.3048 / 168.0, 1e-15);
    EXPECT_NEAR(cd.finConductivity, 118.0 * 1.731, 1e-9);
    EXPECT_EQ(cd.F6, 1.0);
    EXPECT_EQ(cd.microfinCount, 42.0);
    EXPECT_EQ(cd.microfinFurther[2], 0.000419);
}

TEST(SectionGeometryFile, RatedCoilMatchesTheHandCalculation)
{
    HXErrLog.Reset();
    CoilDimension cd;
    ASSERT_EQ(CondDimensionARI(miratest::Fixture("coil/rated_coil_geometry.txt").string(), 4,
                               kFileGeometryMultipliers, cd),
              0)
        << HXErrLog.GetText();
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    ExpectRatedCoil(cd);
}

TEST(SectionGeometryString, RatedCoilMatchesTheHandCalculation)
{
    CoilDimension cd;
    ASSERT_EQ(ReadString(FixtureText("rated_coil.geo"), cd), 0) << HXErrLog.GetText();
    ExpectRatedCoil(cd);
}

TEST(SectionGeometryString, FileAndStringOfTheRatedCoilGiveEqualRecords)
{
    CoilDimension byFile;
    CoilDimension byString;
    ASSERT_EQ(CondDimensionARI(miratest::Fixture("coil/rated_coil_geometry.txt").string(), 4,
                               kFileGeometryMultipliers, byFile),
              0);
    ASSERT_EQ(ReadString(FixtureText("rated_coil.geo"), byString), 0);
    EXPECT_EQ(std::memcmp(&byFile, &byString, sizeof(CoilDimension)), 0);
}

TEST(SectionGeometryString, SixthFactorIsTheTenthMultiplierWhateverTheDataSay)
{
    const std::string text = WithField(FixtureText("rated_coil.geo"), 24, "3.5");
    CoilDimension cd;
    ASSERT_EQ(ReadString(text, cd), 0);
    EXPECT_EQ(cd.F6, 1.0);
    GeometryMultipliers m = kStringGeometryMultipliers;
    m[0] = 2.0;
    m[9] = 0.5;
    ASSERT_EQ(DimensionARI410Str(text, static_cast<int>(text.size()), 4, m, cd), 0);
    EXPECT_EQ(cd.F6, 0.5);
    EXPECT_EQ(cd.F1, 2.0);
    EXPECT_EQ(cd.F5, 2.0);
    EXPECT_EQ(cd.F4, 2.0);
    EXPECT_EQ(cd.F2, 1.0);
}

TEST(SectionGeometryFile, EndMarkerIsTruncatedAndAShortListFails)
{
    miratest::ScopedWorkDir dir;
    std::string text = miratest::ReadFile(miratest::Fixture("coil/rated_coil_geometry.txt"));
    const std::size_t end = text.find("-256");
    ASSERT_NE(end, std::string::npos);

    miratest::WriteFile("truncated.txt", text.substr(0, end) + "-256.4\n");
    CoilDimension cd;
    EXPECT_EQ(CondDimensionARI("truncated.txt", 4, kFileGeometryMultipliers, cd), 0);

    // Drop the spare value: the -256 becomes the 29th value, the list ends.
    const std::size_t spare = text.rfind("\n0 ", end);
    ASSERT_NE(spare, std::string::npos);
    miratest::WriteFile("short.txt", text.substr(0, spare + 1) + "-256\n");
    HXErrLog.Reset();
    CoilDimension untouched;
    untouched.finHeight = 7.0;
    EXPECT_EQ(CondDimensionARI("short.txt", 4, kFileGeometryMultipliers, untouched), -1);
    EXPECT_EQ(HXErrLog.GetText(), "Condenser.parameter input wrong");
    EXPECT_EQ(untouched.finHeight, 7.0);
}

// The fin type is a code and the marker an int: the rated coil's file with
// either of them beyond an int is refused, not converted.
TEST(SectionGeometryFile, CodesBeyondAnIntAreRefused)
{
    miratest::ScopedWorkDir dir;
    const std::string text = miratest::ReadFile(miratest::Fixture("coil/rated_coil_geometry.txt"));
    const std::size_t fin = text.find("\n4        fin type");
    const std::size_t end = text.find("-256");
    ASSERT_NE(fin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    const std::string changed[] = {text.substr(0, fin + 1) + "1e10" + text.substr(fin + 2),
                                   text.substr(0, end) + "1e10\n", text.substr(0, end) + "inf\n"};
    for (const std::string& t : changed) {
        miratest::WriteFile("changed.txt", t);
        HXErrLog.Reset();
        CoilDimension cd;
        EXPECT_EQ(CondDimensionARI("changed.txt", 4, kFileGeometryMultipliers, cd), -1);
        EXPECT_EQ(HXErrLog.GetText(), "Condenser.parameter input wrong");
    }
}

TEST(SectionGeometryFile, RefusesNoSegmentsAndAMissingFile)
{
    CoilDimension cd;
    HXErrLog.Reset();
    EXPECT_EQ(CondDimensionARI(miratest::Fixture("coil/rated_coil_geometry.txt").string(), 0,
                               kFileGeometryMultipliers, cd),
              -1);
    EXPECT_EQ(HXErrLog.GetText(), "CondDimensionARI.Parameters not found");
    HXErrLog.Reset();
    EXPECT_EQ(CondDimensionARI("no such geometry.txt", 4, kFileGeometryMultipliers, cd), -1);
    EXPECT_EQ(HXErrLog.GetText().rfind("CondDimensionARI.File not found: no such geometry.txt", 0), 0u)
        << HXErrLog.GetText();
}

// Strings that must be refused, each with the row it leaves.
using StringReader = int (*)(const std::string&, int, int, const GeometryMultipliers&, CoilDimension&);

struct BadString {
    const char* name;
    std::string text;
    int segments;
    const char* row;
    StringReader reader = &DimensionARI410Str;
};

void PrintTo(const BadString& c, std::ostream* os) { *os << c.name << ": " << c.text; }

class SectionGeometryBadString : public ::testing::TestWithParam<BadString> {};

TEST_P(SectionGeometryBadString, IsRefusedWithItsRow)
{
    const BadString& c = GetParam();
    HXErrLog.Reset();
    CoilDimension cd;
    cd.finHeight = 7.0;
    EXPECT_EQ(c.reader(c.text, static_cast<int>(c.text.size()), c.segments, kStringGeometryMultipliers, cd), -1);
    EXPECT_EQ(HXErrLog.GetText(), c.row);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    EXPECT_EQ(cd.finHeight, 7.0) << "the destination must stay untouched";
}

std::vector<BadString> BadStrings()
{
    const std::string rated = FixtureText("rated_coil.geo");
    const std::string mc = FixtureText("microchannel.geo");
    const std::string plate = FixtureText("plate.geo");
    const std::string can = FixtureText("can.geo");
    const std::string tit = FixtureText("tubeintube.geo");
    const char* finTube = "DimensionARI410Str.parameter input wrong";
    std::string oneShort = rated.substr(0, rated.rfind(",0,-256")) + ",-256";
    std::string longName(500, 'c');
    return {
        {"no segments", rated, 0, "DimensionARI410Str.faulty seg num"},
        {"one field short", oneShort, 4, finTube},
        {"no end marker", rated.substr(0, rated.rfind(",-256")), 4, finTube},
        {"marker not -256", WithField(rated, 30, "-255"), 4, finTube},
        {"fin height not a number", WithField(rated, 2, "abc"), 4, finTube},
        {"empty field", WithField(rated, 3, ""), 4, finTube},
        {"no tubes", WithField(rated, 8, "0"), 4, finTube},
        {"no fins per foot", WithField(rated, 5, "0"), 4, finTube},
        {"no fin stack", WithField(WithField(rated, 10, "0"), 11, "0"), 4, finTube},
        {"no transverse pitch", WithField(rated, 16, "0"), 4, finTube},
        {"no rows", WithField(rated, 19, "0"), 4, finTube},
        {"no outside diameter", WithField(rated, 13, "0"), 4, finTube},
        {"microchannel round-tube length", mc.substr(0, mc.find(",0.03772")) + ",-256", 4, finTube},
        {"microchannel without ports", WithField(mc, 7, "0"), 4, finTube},
        {"microchannel without channel diameter", WithField(mc, 30, "0"), 4, finTube},
        {"rectangular port of zero side", WithField(mc, 33, "0"), 4, finTube},
        {"plate through the entry without segments", plate, 0, "DimensionARI410Str.faulty seg num"},
        {"plate without segments", plate, 0, "DimensionPHEStr.faulty seg num", &DimensionPHEStr},
        {"can without segments", can, 0, "DimensionCANStr.faulty seg num", &DimensionCANStr},
        {"plate of two plates", WithField(plate, 4, "2"), 4, "DimensionPHEStr.parameter input wrong"},
        {"plate without divisions", WithField(plate, 17, "0"), 4, "DimensionPHEStr.parameter input wrong"},
        {"plate file name of 500", WithField(plate, 2, longName), 4, "DimensionPHEStr.parameter input wrong"},
        {"plate pitch not a number", WithField(plate, 5, "x"), 4, "DimensionPHEStr.parameter input wrong"},
        {"can without turns", WithField(can, 8, "0"), 4, "DimensionCANStr.parameter input wrong"},
        {"can without tubes", WithField(can, 7, "0"), 4, "DimensionCANStr.parameter input wrong"},
        {"can one short", can.substr(0, can.rfind(",0,-256")) + ",-256", 4, "DimensionCANStr.parameter input wrong"},
        {"tube in tube without length", WithField(tit, 5, "0"), 4, "DimensiontubintubeStr.parameter input wrong"},
        {"tube in tube angle without flute starts", WithField(tit, 6, "0"), 4,
         "DimensiontubintubeStr.parameter input wrong"},
        {"tube in tube without divisions", WithField(tit, 19, "0"), 4, "DimensiontubintubeStr.parameter input wrong"},
        {"tube in tube no segments", tit, -1, "DimensiontubintubeStr.faulty seg num", &DimensiontubintubeStr},
    };
}

INSTANTIATE_TEST_SUITE_P(Cases, SectionGeometryBadString, ::testing::ValuesIn(BadStrings()),
                         miratest::NameFrom<&BadString::name>{});

TEST(SectionGeometryString, TubeTypeValueIsOneAboveTheCode)
{
    const std::string rated = FixtureText("rated_coil.geo");
    const std::pair<const char*, int> cases[] = {{"1", 0}, {"0", -1}, {"-2", -3}, {"-9", -10}};
    for (const auto& [value, code] : cases) {
        CoilDimension cd;
        ASSERT_EQ(ReadString(WithField(rated, 9, value), cd), 0) << value;
        EXPECT_EQ(cd.tubeType, code) << value;
    }
    // Extra fields after the end marker are not read.
    CoilDimension cd;
    EXPECT_EQ(ReadString(rated + ",17,x,y", cd), 0);
    // Only the given length is read.
    const std::string padded = rated + ",garbage";
    EXPECT_EQ(DimensionARI410Str(padded, static_cast<int>(rated.size()), 4, kStringGeometryMultipliers, cd), 0);
}

// The microchannel fixture: one slab of 20 flat tubes 0.071 in by 0.787 in
// with 12 rectangular ports 0.047 in by 0.0315 in of 0.03772 in hydraulic (4 A/P)
// diameter, 18 fins per inch 0.315 in high, 20 in tubes in four segments.
TEST(SectionGeometryString, MicrochannelRectangularPortsByHand)
{
    CoilDimension cd;
    ASSERT_EQ(ReadString(FixtureText("microchannel.geo"), cd), 0) << HXErrLog.GetText();
    EXPECT_EQ(cd.tubeType, TubeType::Microchannel);
    const double a = 0.0315 / 0.047;
    EXPECT_NEAR(cd.portAspectRatio, a, 1e-12);
    // Laminar-equivalent diameter: D_h (2/3 + 11/24 a (2 - a)).
    const double r = 2.0 / 3.0 + 11.0 / 24.0 * a * (2.0 - a);
    EXPECT_NEAR(cd.innerDiameter, 0.03772 * kIn * r, 1e-12);
    EXPECT_NEAR(cd.inTubeDiameter[0], 0.03772 * kIn * r, 1e-12);
    // The port's equal-area circle: m = (1 + a)/sqrt(pi a).
    const double m = (1.0 + a) / std::sqrt(kPi * a);
    const double port = kPi * std::pow(0.03772 * kIn * m, 2) / 4.0;
    EXPECT_NEAR(cd.channelFlowArea, port, 1e-15);
    EXPECT_NEAR(cd.tubeFlowArea, 12.0 * port, 1e-14);
    EXPECT_NEAR(cd.outsideDiameter, (0.071 + 2.0 * 0.004) * kIn, 1e-12);
    EXPECT_NEAR(cd.segmentLength, 5.0 * kIn, 1e-12);
    EXPECT_NEAR(cd.finsPerSegment, 90.0, 1e-9);  // 5 in x 18 per in
    // One fin layer more than tubes: (20 + 1)/20.
    EXPECT_NEAR(cd.finSurfacePerSegment, 2.0 * 0.787 * (0.315 - 0.008) * 90.0 * 1.05 / 12.0 * kIn * kIn, 1e-10);
    EXPECT_NEAR(cd.faceArea, 20.0 * 0.386 * 20.0 * kIn * kIn, 1e-12);
    EXPECT_EQ(cd.extraFinLayer, 1);
    EXPECT_EQ(cd.F6, 1.0);
}

TEST(SectionGeometryString, PortShapesEndAsPlainMicrochannel)
{
    const std::string mc = FixtureText("microchannel.geo");
    for (const char* value : {"-10", "-11", "-12", "-13", "-20"}) {
        CoilDimension cd;
        std::string text = WithField(mc, 9, value);
        text = WithField(text, 31, "60");
        text = WithField(text, 34, "0.02");
        ASSERT_EQ(ReadString(text, cd), 0) << value << " " << HXErrLog.GetText();
        EXPECT_EQ(cd.tubeType, TubeType::Microchannel) << value;
        EXPECT_GT(cd.innerDiameter, 0.0) << value;
    }
    // Triangular ports of 60 degrees: the equivalent diameter is 1.5 D_h
    // (sides (1 + cos 60) D_h / sin 60 = sqrt 3 D_h), the equal-area circle
    // m = sqrt(tan 60) (1 + cos 60) / (sqrt(pi) sin 60).
    {
        CoilDimension tri;
        ASSERT_EQ(ReadString(WithField(WithField(mc, 9, "-12"), 31, "60"), tri), 0);
        const double Dh = 0.03772 * kIn;
        EXPECT_NEAR(tri.innerDiameter, 1.5 * Dh, 1e-12);
        const double m = std::sqrt(std::sqrt(3.0)) * 1.5 / (std::sqrt(kPi) * std::sqrt(3.0) / 2.0);
        EXPECT_NEAR(tri.channelFlowArea, kPi * (Dh * m) * (Dh * m) / 4.0, 1e-15);
    }
    // A plain port keeps the hydraulic diameter.
    CoilDimension cd;
    ASSERT_EQ(ReadString(WithField(mc, 9, "-10"), cd), 0);
    EXPECT_NEAR(cd.innerDiameter, 0.03772 * kIn, 1e-12);
}

// Plate fixture: 21 plates at 0.0866 in pitch, 4.9 in by 12 in, 0.016 in
// thick, four 0.9 in ports, 0.02 ft3, ten divisions.
TEST(SectionGeometryString, PlateByHand)
{
    CoilDimension cd;
    ASSERT_EQ(ReadString(FixtureText("plate.geo"), cd, 1), 0) << HXErrLog.GetText();
    EXPECT_EQ(cd.tubeType, TubeType::Plate);
    EXPECT_EQ(cd.finType, FinType::Plate);
    const double g = (0.0866 - 0.016) * kIn;
    const double W = 4.9 * kIn;
    EXPECT_NEAR(cd.channelGap, g, 1e-12);
    EXPECT_NEAR(cd.channelHydraulicDiameter, 4.0 * g * W / (2.0 * (g + W)), 1e-12);
    EXPECT_NEAR(cd.airHydraulicDiameter, 4.0 * g * W / (2.0 * (g + W)), 1e-12);
    EXPECT_EQ(cd.channelsPerSide, 10);
    EXPECT_EQ(cd.channelsOtherSide, 11);
    const double Lf = (12.0 - 0.9) * kIn;
    EXPECT_NEAR(cd.flowLength, Lf, 1e-12);
    EXPECT_NEAR(cd.segmentLength, Lf / 10.0, 1e-12);
    EXPECT_NEAR(cd.plateArea, (4.9 * 12.0 - kPi / 4.0 * 4.0 * 0.81) * kIn * kIn, 1e-12);
    EXPECT_NEAR(cd.minFlowAreaPerSegment, 11.0 * g * W / 10.0, 1e-12);
    EXPECT_NEAR(cd.roughness, 1.25e-5 * kIn, 1e-18);
    EXPECT_EQ(cd.F6, cd.F2);
    EXPECT_EQ(cd.F9, cd.F8);
    EXPECT_EQ(cd.returnBendRadius, 0.0);

    // Type 203 keeps its fin code with the plate tube code.
    ASSERT_EQ(ReadString(WithField(FixtureText("plate.geo"), 1, "203"), cd, 1), 0);
    EXPECT_EQ(cd.finType, FinType::PlateCallerCoeff);
    EXPECT_EQ(cd.tubeType, TubeType::Plate);
}

// Can fixture: coils of 6 in and 8 in diameter, 12 in lead, two parallel
// tubes of ten turns, 0.311 in by 0.375 in tube, 0.5 ft3, ten divisions.
TEST(SectionGeometryString, CanByHand)
{
    CoilDimension cd;
    ASSERT_EQ(ReadString(FixtureText("can.geo"), cd, 1), 0) << HXErrLog.GetText();
    EXPECT_EQ(cd.tubeType, TubeType::Can);
    const double Lc = (7.0 * kPi * 10.0 + 12.0) * kIn;
    EXPECT_NEAR(cd.flowLength, Lc, 1e-12);
    const double V = 0.5 * 0.02832;
    const double q = 1.0 * kIn;  // (8 - 6)/2
    const double An = V / Lc - q * q * kPi / 4.0 * 2.0;
    EXPECT_NEAR(cd.tubeFlowArea, An, 1e-12);
    EXPECT_NEAR(cd.channelHydraulicDiameter, 4.0 * An / (2.0 * 12.0 * kIn / 10.0 + q * kPi * 2.0), 1e-12);
    EXPECT_NEAR(cd.minFlowAreaPerSegment, std::pow(0.311 * kIn, 2) * kPi / 4.0 * 2.0, 1e-14);
    EXPECT_EQ(cd.channelsPerSide, 1);
    EXPECT_EQ(cd.F6, cd.F2);
    EXPECT_NEAR(cd.roughness, 1.25e-5 * kIn, 1e-18);
}

// Tube-in-tube fixture: refrigerant in a 0.65 in by 0.75 in inner tube, 10 ft
// long in an outer tube of 1.1 in, three flute starts at a 30 degree helix.
TEST(SectionGeometryString, TubeInTubeHelixAngleBecomesFlutePitch)
{
    CoilDimension cd;
    ASSERT_EQ(ReadString(FixtureText("tubeintube.geo"), cd, 1), 0) << HXErrLog.GetText();
    EXPECT_EQ(cd.tubeType, TubeType::TubeInTube);
    const double pitchIn = kPi * 0.75 / (std::tan(30.0 * kPi / 180.0) * 3.0);  // 1.3603 in
    EXPECT_NEAR(cd.flutePitch, pitchIn * kIn, 1e-12);
    // Helix angle back from the pitch: atan(pi d_o / (n p)) = 30 degrees.
    EXPECT_NEAR(cd.fluteHelixRatio, 30.0 / 90.0, 1e-12);
    EXPECT_NEAR(cd.annulusHydraulicDiameter, (1.1 - 0.75) * kIn, 1e-12);
    EXPECT_NEAR(cd.innerDiameter, 0.65 * kIn, 1e-12);
    EXPECT_NEAR(cd.tubeFlowArea, kPi * std::pow(0.65 * kIn, 2) / 4.0, 1e-14);
    EXPECT_NEAR(cd.segmentLength, 0.3048, 1e-12);  // 10 ft in ten divisions
    // 0.2 ft2 per ft inside, 0.5 outside, over one division of 1 ft.
    EXPECT_NEAR(cd.insideSurfacePerSegment, 0.2 * 0.3048 * 0.3048, 1e-12);
    EXPECT_NEAR(cd.primarySurfacePerSegment, 0.5 * 0.3048 * 0.3048, 1e-12);
    EXPECT_NEAR(cd.wallResistance, std::log(0.75 / 0.65) / (2.0 * kPi * 380.0 * 0.3048), 1e-12);
    EXPECT_EQ(cd.F6, cd.F2);

    ASSERT_EQ(ReadString(WithField(FixtureText("tubeintube.geo"), 1, "204"), cd, 1), 0);
    EXPECT_EQ(cd.finType, FinType::TubeInTubeCallerCoeff);
    EXPECT_EQ(cd.tubeType, TubeType::TubeInTube);
}

TEST(PlateCoefficientFile, OneHundredTwentyBytesHoldTwoRecords)
{
    miratest::ScopedWorkDir dir;
    const double records[15] = {2.0, 1, 2, 3, 4, 5, 6, 1.9, 7, 8, 9, 10, 11, 12, 99.0};
    {
        std::ofstream out("coef.bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(records), sizeof records);
    }
    ASSERT_EQ(sizeof records, 120u);
    const std::string text = WithField(FixtureText("plate.geo"), 2, "coef.bin");
    CoilDimension cd;
    ASSERT_EQ(ReadString(text, cd, 1), 0);
    EXPECT_STREQ(cd.coefficientFile, "coef.bin");
    // Set 2 sits after the four values of set 1; set 1 came second (1.9).
    EXPECT_EQ(cd.coefficientSets[4], 1.0);
    EXPECT_EQ(cd.coefficientSets[9], 6.0);
    EXPECT_EQ(cd.coefficientSets[0], 7.0);
    EXPECT_EQ(cd.coefficientSets[3], 10.0);
    EXPECT_EQ(cd.setPresent[0], 1);  // set 1
    EXPECT_EQ(cd.setPresent[4], 1);  // set 2
    EXPECT_EQ(cd.setPresent[1], 0);  // set 4
}

TEST(PlateCoefficientFile, MissingFileIsAWarningAndThePlateReads)
{
    HXErrLog.Reset();
    CoilDimension cd;
    EXPECT_EQ(ReadString(WithField(FixtureText("plate.geo"), 2, "no such coefficients.bin"), cd, 1), 0);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(cd.setPresent[i], 0);
}

}  // namespace

namespace {

// A bare tube in a coolant (fin type 202) whose fin stack field is a small
// inside perimeter: no fins counted (its fin height is below the tube), the
// perimeter sets the channel, and the stack becomes the tube length.
TEST(SectionGeometryString, TubeInCoolantTakesThePerimeterAndNoFins)
{
    std::string text = WithField(FixtureText("rated_coil.geo"), 1, "202");
    text = WithField(text, 2, "0.3");
    text = WithField(text, 5, "0");
    text = WithField(text, 11, "1.2");
    CoilDimension cd;
    ASSERT_EQ(ReadString(text, cd), 0) << HXErrLog.GetText();
    EXPECT_EQ(cd.finsPerSegment, 0.0);
    EXPECT_EQ(cd.finSurfacePerSegment, 0.0);
    EXPECT_NEAR(cd.primarySurfacePerSegment, kPi * 0.375 * 6.0 * kIn * kIn, 1e-12);
    EXPECT_NEAR(cd.channelPerimeter, 1.2 * kIn, 1e-12);
    EXPECT_NEAR(cd.channelHydraulicDiameter, kPi * std::pow(0.335 * kIn, 2) / (1.2 * kIn), 1e-12);
    EXPECT_NEAR(cd.finStackLength, 24.0 * kIn, 1e-12);
    EXPECT_NEAR(cd.insideSurfacePerSegment, 1.2 * 6.0 * kIn * kIn, 1e-12);
}

}  // namespace
