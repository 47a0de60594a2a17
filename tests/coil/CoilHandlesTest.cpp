// The coil handle interface: the rated coil built and given its geometry
// through the handles, its areas and volume against a hand calculation, the
// queries on built and unbuilt coils, the fin-code override and the
// corrugation factor, and the set-up functions.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/ErrLog.h"
#include "coil/CoilHandles.h"
#include "coil/CoilRegistry.h"
#include "properties/PropertyFrontEnd.h"
#include "properties/tables/RefrPropertyDefinition.h"
#include "tests/coil/RatedCoil.h"
#include "tests/support/StubFluidObject.h"
#include "tests/support/TestSupport.h"

namespace {

using ::testing::HasSubstr;

const double kPi = std::acos(-1.0);
constexpr double kIn = 0.0254;
// The factors are rounded, and the tolerances below are too tight for exact ones: 360 in2 gives
// 2.50008 ft2 with 0.0929 instead of 2.5.
constexpr double kM2PerFt2 = 0.0929;  // the engine's conversion factors
constexpr double kFt3PerM3 = 35.31;

using coiltest::kRatedCircuitry;
using coiltest::RatedGeometryFile;
using coiltest::RatedGeometryString;
using coiltest::WithField;

// The description has to be set before the build, which reads it. The result is that of BuildCoil
// alone.
int BuildRated(int id)
{
    LetCoilString(kRatedCircuitry, id);
    return BuildCoil(id);
}

// Hand values of the rated coil in ft2 and ft3 (inches first): face
// 15 in x 24 in; per segment (6 in) primary pi x 0.375 x 6 less the fin
// roots, fin 84 fins x (2 x 15 x 1.732 - pi/2 x 0.384^2 x 30)/30; 30 tubes
// of 24 in with a 0.335 in bore.
struct RatedAreas {
    double face = 15.0 * 24.0 * kIn * kIn / kM2PerFt2;  // 2.50008 ft2
    // Clear space between two fins in inches: 84 fins of 0.0045 in on a 6 in segment leave 5.622 /
    // 84 = 0.0669.
    double gap = (6.0 - 84.0 * 0.0045) / 84.0;
    // 120 segments are 30 tubes times four 6 in segments. One has 7.069 in2 of tube surface less
    // 0.286 in2 of fin roots, which makes about 5.65 ft2 for the coil.
    double primary = 120.0 * (kPi * 0.375 * 6.0 - 84.0 * kPi * 0.0045 * (0.375 - 2.0 * gap)) * kIn * kIn / kM2PerFt2;
    // Both faces of a fin count, so the holes are taken off as pi/2 x d^2, twice pi/4 x d^2. The
    // 0.384 in hole is the 0.375 in tube plus two fin thicknesses of 0.0045 in, and dividing by 30
    // gives one tube's share. The total is about 105.03 ft2.
    double fin = 120.0 * 84.0 * (2.0 * 15.0 * 1.732 - kPi / 2.0 * 0.384 * 0.384 * 30.0) / 30.0 * kIn * kIn / kM2PerFt2;
    double volume = 30.0 * 24.0 * kIn * kPi / 4.0 * std::pow(0.335 * kIn, 2) * kFt3PerM3;  // 0.03672 ft3
};

// Needs a coil that is built and has its section geometry. The hand values use the same formulas
// with the rated dimensions, so the tolerances only have to cover rounding.
void ExpectRatedAreas(int id)
{
    const RatedAreas h;
    double area = 0.0;
    EXPECT_EQ(GetCoilFrontArea(area, id), 0);
    EXPECT_NEAR(area, h.face, 1e-9);
    // A second check against a plain number, which a mistake in the formula above could not hide.
    // The tolerance leaves room for the 0.00008 that comes from the rounded factor.
    EXPECT_NEAR(area, 2.5, 1e-4);
    double primary = 0.0;
    double fin = 0.0;
    EXPECT_EQ(GetCoilSurfaceArea(primary, fin, id), 0);
    EXPECT_NEAR(primary, h.primary, 1e-9);
    EXPECT_NEAR(fin, h.fin, 1e-8);
    EXPECT_NEAR(fin, 105.03, 0.01);
    double volume = 0.0;
    EXPECT_EQ(GetCoilInnerVolume(volume, id), 0);
    EXPECT_NEAR(volume, h.volume, 1e-12);
}

// Coils stay in the registry between tests of one run, so the tests use handle numbers of their
// own; a new test should take a free one.
TEST(CoilHandles, RatedCoilThroughTheGeometryFile)
{
    ASSERT_EQ(BuildRated(201), 0) << HXErrLog.GetText();
    // Circuit -1 asks for the tubes of the whole coil.
    EXPECT_EQ(GetCoilTubNum(-1, 201), 30);
    ASSERT_EQ(LetCoilTubFinFile(RatedGeometryFile(), 201, 0), 0) << HXErrLog.GetText();
    EXPECT_EQ(GetCoilObject(201).sections[0].geometry.geometrySet, 1);
    ExpectRatedAreas(201);
}

TEST(CoilHandles, RatedCoilThroughTheGeometryString)
{
    ASSERT_EQ(BuildRated(202), 0) << HXErrLog.GetText();
    ASSERT_EQ(LetCoilTubFinString(RatedGeometryString(), 202, 0), 0) << HXErrLog.GetText();
    const CoilDimension& g = GetCoilObject(202).sections[0].geometry;
    EXPECT_EQ(g.geometrySet, 1);
    EXPECT_EQ(g.rowCount, 2.0);
    // The backup does not follow the numbers of the factors: F6 sits at index 4 and F4 comes last,
    // as SwitchesAndSectionFactors shows.
    EXPECT_EQ(g.factorBackup[4], 1.0);  // F6 saved
    ExpectRatedAreas(202);
}

TEST(CoilHandles, GeometrySettersRefuseBadInputAndMissingSections)
{
    ASSERT_EQ(BuildRated(203), 0);
    // The log is cleared before each attempt whose text is checked, so a message left by an
    // earlier step cannot satisfy the match.
    HXErrLog.Reset();
    EXPECT_EQ(LetCoilTubFinString(WithField(RatedGeometryString(), 8, "0"), 203, 0), -1);
    EXPECT_THAT(HXErrLog.GetText(), HasSubstr("LetCoilTubFinString.Fin and Tube data wrong"));
    // Refused input must not leave the section marked as having geometry.
    EXPECT_EQ(GetCoilObject(203).sections[0].geometry.geometrySet, 0);
    HXErrLog.Reset();
    EXPECT_EQ(LetCoilTubFinFile("no such file.txt", 203, 0), -1);
    EXPECT_THAT(HXErrLog.GetText(), HasSubstr("LetCoilTubFinFile.Fin and Tube data wrong"));
    HXErrLog.Reset();
    // The rated coil has one section, so 1 and -1 are the nearest indices outside the range.
    EXPECT_EQ(LetCoilTubFinString(RatedGeometryString(), 203, 1), -1);
    EXPECT_EQ(LetCoilTubFinFile(RatedGeometryFile(), 203, -1), -1);
    EXPECT_EQ(LetCoilTubFinFile(RatedGeometryFile(), 204, 0), -1) << "an unbuilt coil has no sections";
}

// Every query of an unbuilt coil answers -1 and writes nothing.
TEST(CoilHandles, QueriesOfAnUnbuiltCoilAnswerMinusOne)
{
    const int id = 205;
    // The outputs start at 7, a value no query here should give, so any write shows up in the
    // checks below.
    double a = 7.0, b = 7.0, c = 7.0, d = 7.0;
    int i = 7, j = 7;
    TXP s = MakeTXP(7.0, 7.0, 7.0);
    EXPECT_EQ(GetCoilSegAir(0, 0, 1, a, b, c, i, d, id), -1);
    EXPECT_EQ(GetCoilSegRef(0, 0, s, a, id), -1);
    EXPECT_EQ(GetCoilJuncRef(0, 1, s, a, id), -1);
    EXPECT_EQ(GetCoilSegDH(0, 0, a, id), -1);
    EXPECT_EQ(GetCoilSegBoundaryH(0, 0, a, id), -1);
    EXPECT_EQ(GetCoilTubNum(-1, id), -1);
    EXPECT_EQ(GetCoilCircMr(0, id, a), -1);
    EXPECT_EQ(GetCoilSegNum(id), -1);
    EXPECT_EQ(GetCoilSectionNum(i, id), -1);
    EXPECT_EQ(GetCoilCircNum(id), -1);
    EXPECT_EQ(GetCoilCircTub(id, 0, 0, i, j), -1);
    EXPECT_EQ(GetCoilFrontArea(a, id), -1);
    EXPECT_EQ(GetCoilSurfaceArea(a, b, id), -1);
    EXPECT_EQ(GetCoilInnerVolume(a, id), -1);
    EXPECT_EQ(GetCoilAirInlet(a, b, id), -1);
    EXPECT_EQ(a, 7.0);
    EXPECT_EQ(b, 7.0);
    EXPECT_EQ(c, 7.0);
    EXPECT_EQ(d, 7.0);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(j, 7);
    EXPECT_EQ(s.T, 7.0);
    // The idle-tube answer of GetCoilTubRef is written even out of range.
    EXPECT_EQ(GetCoilTubRef(0, 0, 1, s, a, id), -1);
    EXPECT_EQ(s.T, -999.0);
    EXPECT_EQ(a, 0.0);
    // The boundary setter answers 0 even without tubes, so its result does not tell whether a
    // value was stored.
    EXPECT_EQ(LetCoilSegBoundaryT(0, 0, 5.0, id), 0);
}

// Indices just outside each range on a built coil.
TEST(CoilHandles, IndicesOutsideTheirRangesAnswerMinusOne)
{
    const int id = 206;
    ASSERT_EQ(BuildRated(id), 0);
    double a = 7.0;
    int i = 7, j = 7;
    TXP s;
    // Valid tubes are 0 to 29; the loop takes the neighbour on each side.
    for (int tube : {-1, 30}) {
        EXPECT_EQ(GetCoilSegDH(tube, 0, a, id), -1) << tube;
        EXPECT_EQ(GetCoilSegBoundaryH(tube, 0, a, id), -1) << tube;
        EXPECT_EQ(GetCoilSegRef(tube, 0, s, a, id), -1) << tube;
        // Starts at 5.0 so that the 0.0 written by the failing query can be seen.
        double G = 5.0;
        EXPECT_EQ(GetCoilTubRef(0, tube, 1, s, G, id), -1) << tube;
        EXPECT_EQ(G, 0.0);
        EXPECT_EQ(s.T, -999.0);
    }
    // Four segments per tube make 0 to 3 the valid range.
    for (int segment : {-1, 4}) {
        EXPECT_EQ(GetCoilSegDH(0, segment, a, id), -1) << segment;
        EXPECT_EQ(GetCoilSegBoundaryH(0, segment, a, id), -1) << segment;
        double T = 0, RH = 0, G = 0, Ho = 0;
        int wet = 0;
        EXPECT_EQ(GetCoilSegAir(0, segment, 1, T, RH, G, wet, Ho, id), -1) << segment;
    }
    for (int junction : {-1, 2}) EXPECT_EQ(GetCoilJuncRef(junction, 1, s, a, id), -1) << junction;
    // Circuits 0 to 2 exist. -1 is left out here because GetCoilTubNum and GetCoilCircMr accept it
    // for the whole coil.
    for (int circuit : {3, 4}) {
        EXPECT_EQ(GetCoilTubNum(circuit, id), -1);
        EXPECT_EQ(GetCoilCircMr(circuit, id, a), -1);
        double G = 5.0;
        EXPECT_EQ(GetCoilTubRef(circuit, 0, 1, s, G, id), -1);
        EXPECT_EQ(GetCoilCircTub(id, circuit, 0, i, j), -1);
    }
    // GetCoilCircTub has no whole-coil meaning for -1 and refuses it.
    EXPECT_EQ(GetCoilCircTub(id, -1, 0, i, j), -1);
    // Circuit 0 has ten tubes, so positions 0 to 9 are valid.
    EXPECT_EQ(GetCoilCircTub(id, 0, 10, i, j), -1);
    EXPECT_EQ(GetCoilCircTub(id, 0, -1, i, j), -1);
    // The failing queries that were given this variable must have left it alone.
    EXPECT_EQ(a, 7.0);
    // The boundary setters ignore them.
    EXPECT_EQ(LetCoilSegBoundaryH(30, 0, 5.0, id), 0);
    EXPECT_EQ(LetCoilSegBoundaryT(0, 4, 5.0, id), 0);
}

TEST(CoilHandles, CountsAndTubesOfABuiltCoil)
{
    const int id = 207;
    ASSERT_EQ(BuildRated(id), 0);
    EXPECT_EQ(GetCoilTubNum(-1, id), 30);
    EXPECT_EQ(GetCoilTubNum(1, id), 10);
    EXPECT_EQ(GetCoilSegNum(id), 4);
    EXPECT_EQ(GetCoilCircNum(id), 3);
    int n = 0;
    EXPECT_EQ(GetCoilSectionNum(n, id), 0);
    EXPECT_EQ(n, 1);
    double G = 5.0;
    // The whole-coil query is valid before any run; it succeeds and replaces the 5.0 with 0.0.
    EXPECT_EQ(GetCoilCircMr(-1, id, G), 0);
    EXPECT_EQ(G, 0.0);
    // The flux is put into the circuit record directly, so the query can be checked without
    // running the coil.
    GetCoilObject(id).circuits[2].massFlux = 180.0;
    EXPECT_EQ(GetCoilCircMr(2, id, G), 0);
    EXPECT_EQ(G, 180.0);
    // Circuit 1 enters at row 1, column 5: tube 15 + 5 = 20, then 21.
    int tube = 0, direction = 0;
    // Position 1 is the second tube of the circuit, counted from 0, hence tube 21 and not 20.
    EXPECT_EQ(GetCoilCircTub(id, 1, 1, tube, direction), 0);
    EXPECT_EQ(tube, 21);
    EXPECT_EQ(direction, 1);

    LetCoilSegBoundaryT(3, 2, 12.5, id);
    LetCoilSegBoundaryH(3, 2, 40.0, id);
    EXPECT_EQ(GetCoilObject(id).tubes[3].segments[2].boundaryT, 12.5);
    double value = 0.0;
    EXPECT_EQ(GetCoilSegBoundaryH(3, 2, value, id), 0);
    EXPECT_EQ(value, 40.0);
    gCoil_Segment& seg = GetCoilObject(id).tubes[3].segments[2];
    seg.refIn.H = 420e3;
    seg.refOut.H = 300e3;
    double dh = 0.0;
    // The answer is inlet minus outlet enthalpy, 420 - 300 = 120 kJ/kg, so it is positive when the
    // refrigerant gives off heat.
    EXPECT_EQ(GetCoilSegDH(3, 2, dh, id), 0);
    EXPECT_EQ(dh, 120e3);
}

TEST(CoilHandles, SegmentAirOfTheInletAndItsFaceFlux)
{
    const int id = 208;
    ASSERT_EQ(BuildRated(id), 0);
    gCoil& coil = GetCoilObject(id);
    // The records are filled by hand, so the query has known values to return without a run.
    gCoil_Segment& s = coil.tubes[5].segments[1];
    s.airInT = 27.0;
    s.airInRH = 0.5;
    s.airMassFlux = 4.0;
    s.wetState = 1;
    s.Ho = 60.0;
    double T = 0, RH = 0, G = 0, Ho = 0;
    int wet = 0;
    // No run yet: the coil-level segment face is unknown, no flux.
    EXPECT_EQ(GetCoilSegAir(5, 1, 1, T, RH, G, wet, Ho, id), 0);
    EXPECT_EQ(G, 0.0);
    // After a run: flux through the free-flow area referred to the face.
    coil.geometry.segmentLength = 0.1524;
    coil.geometry.transversePitch = 0.0254;
    // This is the coil-level geometry, not that of a section. The free-flow area is chosen as
    // 0.577192 of the face, segment length times transverse pitch, so a flux of 4.0 becomes
    // 2.308768 referred to the face.
    coil.geometry.minFlowAreaPerSegment = 0.577192 * 0.1524 * 0.0254;
    EXPECT_EQ(GetCoilSegAir(5, 1, 1, T, RH, G, wet, Ho, id), 0);
    EXPECT_EQ(T, 27.0);
    EXPECT_EQ(RH, 0.5);
    EXPECT_NEAR(G, 4.0 * 0.577192, 1e-12);
    EXPECT_EQ(wet, 1);
    EXPECT_EQ(Ho, 60.0);
    // An inlet pressure of -999 marks the tube as idle. The query still succeeds, but its wet
    // state becomes -1 although the segment's own value is 1.
    coil.tubes[5].inlet.P = -999.0;
    EXPECT_EQ(GetCoilSegAir(5, 1, 1, T, RH, G, wet, Ho, id), 0);
    EXPECT_EQ(wet, -1);
    // GetCoilAirInlet takes temperature and humidity from the first two entries of the coil-level
    // work array, so both are set here.
    coil.geometry.work[0] = 26.7;
    coil.geometry.work[1] = 0.51;
    EXPECT_EQ(GetCoilAirInlet(T, RH, id), 0);
    EXPECT_EQ(T, 26.7);
    EXPECT_EQ(RH, 0.51);
}

// A fluid of a 4 K glide at any pressure: bubble 38 C at h = 250 kJ/kg, dew
// 42 C at 420 kJ/kg, linear in between, liquid 1.5 kJ/(kg K) below. A
// negative enthalpy fails with a row.
class GlideFluid : public miratest::StubFluidObject {
public:
    // At 235 kJ/kg this gives 38 - 15000 / 1500 = 28 C, at 335 kJ/kg a quality of 0.5 and 40 C.
    // Temperatures are returned in kelvin and the pressure is passed through unchanged.
    TXP HPtoTXP(HP state, const std::string&, int, double) override
    {
        // Raises an entry in the error log as well as returning kFailed, so the tests can check
        // that a query clears the flag afterwards.
        if (state.H < 0.0) {
            HXErrLog.RaiseError("GlideFluid", "no state");
            return TXP{kFailed, 0.0, state.P};
        }
        if (state.H < 250e3) return TXP{38.0 - (250e3 - state.H) / 1500.0 + 273.15, 0.0, state.P};
        // The quality is capped at 1, so states above 420 kJ/kg stay at the dew point; there is no
        // superheat in this fluid.
        const double x = std::min((state.H - 250e3) / 170e3, 1.0);
        return TXP{38.0 + 4.0 * x + 273.15, x, state.P};
    }
    // Only property code 0 is answered, with the saturation temperature at quality X: 38 C at 0
    // and 42 C at 1. The temperature in the state is ignored.
    double PropTXPth(int code, TXP s, const std::string&, int, bool, double, int) override
    {
        return code == 0 ? 38.0 + 4.0 * s.X + 273.15 : kFailed;
    }
};

class CoilHandlesWithFluid : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(LetCoilRefrObject(1, 410, &fluid), 0) << HXErrLog.GetText();
        ASSERT_EQ(BuildRated(id), 0);
    }
    // The fluid is a member of the fixture and is destroyed with it, so the registered pointer has
    // to be removed first. GoogleTest calls TearDown even when SetUp has failed.
    void TearDown() override { LetCoilRefrObject(0, 0, nullptr); }
    GlideFluid fluid;
    // Both tests of this fixture use the same handle, and building an already built coil again
    // does nothing. Values written by one test can therefore still be there in the other, so each
    // has to set what it reads.
    const int id = 209;
};

TEST_F(CoilHandlesWithFluid, JunctionSubcoolingAndTheUnsetState)
{
    gCoil& coil = GetCoilObject(id);
    TXP s;
    double dT = 5.0;
    // 235 kJ/kg is 15 kJ/kg below the bubble point; at 1.5 kJ/(kg K) that makes 10 K.
    coil.junctions[1].upstream = MakeHP(235e3, 2400.0);  // 10 K below the bubble point
    coil.junctions[1].downstream = MakeHP(335e3, 2380.0);  // two-phase, x = 0.5
    // The second argument picks the side of the junction: 1 reads upstream and 0 downstream.
    EXPECT_EQ(GetCoilJuncRef(1, 1, s, dT, id), 0);
    EXPECT_NEAR(s.T, 28.0, 1e-9);
    EXPECT_NEAR(dT, 10.0, 1e-9);
    EXPECT_EQ(GetCoilJuncRef(1, 0, s, dT, id), 0);
    EXPECT_NEAR(s.X, 0.5, 1e-12);
    // The subcooling is the bubble temperature less the state's temperature, 38 - 40 = -2.
    EXPECT_NEAR(dT, -2.0, 1e-9);  // inside the glide: negative
    // A pressure of -999 means that the junction has no state yet. This is no failure: the query
    // answers 0, gives -999 for the state and sets the subcooling to 0.
    coil.junctions[0].upstream = MakeHP(0.0, -999.0);
    EXPECT_EQ(GetCoilJuncRef(0, 1, s, dT, id), 0);
    EXPECT_EQ(s.T, -999.0);
    EXPECT_EQ(s.P, -999.0);
    EXPECT_EQ(dT, 0.0);

    // A negative enthalpy makes GlideFluid fail, and the query must pass that on as -1.
    coil.junctions[1].upstream = MakeHP(-5.0, 2400.0);
    HXErrLog.Reset();
    EXPECT_EQ(GetCoilJuncRef(1, 1, s, dT, id), -1);
    EXPECT_EQ(HXErrLog.ErrFlag, 0) << "a failed query leaves the flag clear";
}

TEST_F(CoilHandlesWithFluid, TubeAndSegmentStates)
{
    gCoil& coil = GetCoilObject(id);
    gCoil_Tube& t = coil.tubes[7];
    // The inlet is at the dew point and the outlet at the bubble point, so the third argument of
    // GetCoilTubRef, 1 or 0, decides between 42 C and a quality of 0.
    t.inlet = MakeHP(420e3, 2400.0);
    t.outlet = MakeHP(250e3, 2390.0);
    t.segments[3].refOut = MakeHP(335e3, 2395.0);
    t.segments[3].Hi = 2500.0;
    coil.circuits[0].massFlux = 250.0;
    TXP s;
    double G = 0.0;
    EXPECT_EQ(GetCoilTubRef(0, 7, 1, s, G, id), 0);
    EXPECT_NEAR(s.T, 42.0, 1e-9);
    EXPECT_EQ(G, 250.0);
    EXPECT_EQ(GetCoilTubRef(0, 7, 0, s, G, id), 0);
    EXPECT_NEAR(s.X, 0.0, 1e-12);
    double Hi = 0.0;
    // A segment is reported by its outlet state, here 335 kJ/kg with a quality of 0.5.
    EXPECT_EQ(GetCoilSegRef(7, 3, s, Hi, id), 0);
    EXPECT_NEAR(s.X, 0.5, 1e-12);
    EXPECT_EQ(Hi, 2500.0);

    // A switched-off circuit's tube is idle.
    t.inlet.P = -999.0;
    EXPECT_EQ(GetCoilTubRef(0, 7, 1, s, G, id), 0);
    EXPECT_EQ(s.X, -999.0);
    EXPECT_EQ(G, 0.0);
    // The segment still holds a valid outlet state, but the idle mark on its tube's inlet takes
    // precedence.
    EXPECT_EQ(GetCoilSegRef(7, 3, s, Hi, id), 0);
    EXPECT_EQ(s.P, -999.0);

    t.inlet = MakeHP(-1.0, 2400.0);
    HXErrLog.Reset();
    EXPECT_EQ(GetCoilTubRef(0, 7, 1, s, G, id), -1);
    // The idle query before this one left G at 0.0, so the 250 must come from this failing call.
    EXPECT_EQ(G, 250.0) << "the flux is written before the conversion fails";
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

TEST(CoilHandles, VoidFractionModelOutsideItsRangeBecomesOne)
{
    // The valid models are 1 to 15, so 0 and 16 are the first values outside. The model is set to
    // 7 before each try to make the fallback to 1 visible.
    for (int n : {0, 16}) {
        RefrDefinition.VoidFractionModel = 7;
        EXPECT_EQ(LetVoidFractionModel(n), -1) << n;
        EXPECT_EQ(RefrDefinition.VoidFractionModel, 1) << n;
    }
    EXPECT_EQ(LetVoidFractionModel(15), 0);
    EXPECT_EQ(RefrDefinition.VoidFractionModel, 15);
    // The handle has no circuitry and the result of the build is not checked; what counts is that
    // the call replaces model 15 with 3. A model chosen before a build has to be set again after
    // it.
    BuildCoil(210);
    EXPECT_EQ(RefrDefinition.VoidFractionModel, 3);
}

TEST(CoilHandles, SameStringKeepsTheElementsAnotherFreesThem)
{
    const int id = 211;
    ASSERT_EQ(BuildRated(id), 0);
    // A reference, so the checks below see the registered coil change and not a copy.
    const gCoil& coil = GetCoilObject(id);
    EXPECT_EQ(LetCoilString(kRatedCircuitry, id), 0);
    EXPECT_EQ(coil.built, 1);
    EXPECT_EQ(coil.tubes.size(), 30u);
    // A different description releases the elements at once, without waiting for the next build.
    // The new one describes 2 x 3 = 6 tubes.
    EXPECT_EQ(LetCoilString("B,0,0,2,3,-256", id), 0);
    EXPECT_EQ(coil.built, 0);
    EXPECT_TRUE(coil.tubes.empty());
    EXPECT_EQ(coil.circuitryDescription, "B,0,0,2,3,-256");
    EXPECT_EQ(BuildCoil(id), 0);
    EXPECT_EQ(coil.tubes.size(), 6u);
    // A second build of a built coil does nothing.
    EXPECT_EQ(BuildCoil(id), 0);
    // The count stays at 6, so the second build does not append to the existing elements.
    EXPECT_EQ(coil.tubes.size(), 6u);
}

TEST(CoilHandles, FileNameIsKeptWhole)
{
    // At 304 characters the name would show any cut at a fixed buffer length.
    const std::string name = std::string(300, 'd') + ".txt";
    EXPECT_EQ(LetCoilFileName(name, 212), 0);
    EXPECT_EQ(GetCoilObject(212).circuitryFile, name);
}

TEST(CoilHandles, DeletingAFixedCoilFreesOnlyItsElements)
{
    // The reference stays usable across DeleteCoil only because this handle is fixed and its
    // object remains. Deleting an ordinary handle removes its entry, so a reference to that coil
    // must not be used afterwards.
    gCoil& fixed = GetCoilObject(-3556);
    ASSERT_EQ(BuildRated(-3556), 0);
    EXPECT_EQ(DeleteCoil(-3556), 0);
    EXPECT_EQ(&GetCoilObject(-3556), &fixed);
    EXPECT_EQ(fixed.built, 0);
    EXPECT_TRUE(fixed.tubes.empty());
    EXPECT_EQ(fixed.tubeCount, 30) << "the counts stay";

    ASSERT_EQ(BuildRated(213), 0);
    EXPECT_TRUE(CoilRegistry.Contains(213));
    EXPECT_EQ(DeleteCoil(213), 0);
    EXPECT_FALSE(CoilRegistry.Contains(213));
    // Deleting an unknown handle also answers 0, and it must not create an entry on the way.
    EXPECT_EQ(DeleteCoil(214), 0);
    EXPECT_FALSE(CoilRegistry.Contains(214));
}

TEST(CoilHandles, DisconnectSwitchesOffTheSectionsCircuits)
{
    ASSERT_EQ(BuildRated(215), 0);
    EXPECT_EQ(DisconnectCoilSection(215, 0), 0);
    for (const gCoil_Circuit& c : GetCoilObject(215).circuits) {
        // -2 marks a circuit as switched off. The working and the stored number both carry it, so
        // the two copies agree.
        EXPECT_EQ(c.equalNumber, -2);
        EXPECT_EQ(c.storedEqualNumber, -2);
    }
}

TEST(CoilHandles, SwitchesAndSectionFactors)
{
    const int id = 216;
    ASSERT_EQ(BuildRated(id), 0);
    EXPECT_EQ(LetCoilUniformAirState(0, id), 0);
    EXPECT_EQ(LetCoilUniformAirFlow(0, id), 0);
    EXPECT_EQ(LetCoilAirInitialization(0, id), 0);
    EXPECT_EQ(LetCoilBalanceDPs(1, id), 0);
    EXPECT_EQ(LetCoilSpareSwitch(1, id), 0);
    const gCoil& coil = GetCoilObject(id);
    EXPECT_EQ(coil.uniformInletState, 0);
    EXPECT_EQ(coil.uniformInletFlow, 0);
    EXPECT_EQ(coil.airInitialization, 0);
    EXPECT_EQ(coil.balancePressure, 1);
    EXPECT_EQ(coil.spareSwitch, 1);

    // F4 is passed last, after the seventh factor's neighbours, and the backup keeps this order of
    // the arguments: 1.4 ends up at index 6 and F6 = 1.6 at index 4.
    EXPECT_EQ(LetCoilSectionFactors(1.1, 1.2, 1.3, 1.5, 1.6, 1.7, 1.4, id, 0), 0);
    const CoilDimension& g = coil.sections[0].geometry;
    EXPECT_EQ(g.F4, 1.4);
    EXPECT_EQ(g.F6, 1.6);
    const double backup[7] = {1.1, 1.2, 1.3, 1.5, 1.6, 1.7, 1.4};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(g.factorBackup[i], backup[i]) << i;
    // The rated coil has section 0 only, so section 1 is refused.
    EXPECT_EQ(LetCoilSectionFactors(1, 1, 1, 1, 1, 1, 1, id, 1), -1);
}

TEST(CoilHandles, ErrorFlagByExternalCall)
{
    // The text is compared as a whole below, so the log has to be empty at the start.
    HXErrLog.Reset();
    EXPECT_EQ(SetCoilError(), 0);
    EXPECT_EQ(HXErrLog.ErrFlag, 1);
    EXPECT_EQ(HXErrLog.GetText(), "Cond, set error by external call.");
    EXPECT_EQ(ClearCoilError(), 0);
    EXPECT_EQ(HXErrLog.ErrFlag, 0);
}

// The fin-code override replaces the fin code of every section set after
// it, until a tube in a coolant (202), or through the string setter a wet
// plain fin (205), cancels it.
TEST(CoilHandles, FinCodeOverrideAndWhatCancelsIt)
{
    const int id = 217;
    ASSERT_EQ(BuildRated(id), 0);
    gCoil& coil = GetCoilObject(id);
    // The override lives on the coil and is copied into a section when its geometry is set, so it
    // must be in place before the setter is called.
    coil.finCodeOverride = 3;
    coil.overrideFin[0] = 0.0127;
    coil.overrideFin[4] = 0.5;
    ASSERT_EQ(LetCoilTubFinString(RatedGeometryString(), id, 0), 0);
    // This reference stays good through the following calls, because they set the geometry of the
    // existing section and do not rebuild the coil.
    const CoilDimension& g = coil.sections[0].geometry;
    EXPECT_EQ(g.finType, 3);
    EXPECT_EQ(g.finOverride, 1);
    EXPECT_EQ(g.overrideFin[0], 0.0127);
    EXPECT_EQ(g.overrideFin[4], 0.5);

    // Through the file a 205 section keeps the override ...
    miratest::ScopedWorkDir dir;
    std::string file = miratest::ReadFile(RatedGeometryFile());
    const std::size_t code = file.find("\n4        fin type");
    // code is the position of the newline before the 4. Keeping code + 1 characters keeps that
    // newline, and going on at code + 2 drops the single digit that is replaced.
    miratest::WriteFile("wet.txt", file.substr(0, code + 1) + "205" + file.substr(code + 2));
    miratest::WriteFile("coolant.txt", file.substr(0, code + 1) + "202" + file.substr(code + 2));
    ASSERT_EQ(LetCoilTubFinFile("wet.txt", id, 0), 0) << HXErrLog.GetText();
    EXPECT_EQ(g.finType, 3);
    EXPECT_EQ(coil.finCodeOverride, 3);
    // ... a 202 section cancels it, and it stays cancelled.
    ASSERT_EQ(LetCoilTubFinFile("coolant.txt", id, 0), 0) << HXErrLog.GetText();
    EXPECT_EQ(g.finType, FinType::TubeInCoolant);
    // -250 is the value without an override. The cancellation is stored on the coil, so it also
    // affects sections set later.
    EXPECT_EQ(coil.finCodeOverride, -250);
    ASSERT_EQ(LetCoilTubFinString(RatedGeometryString(), id, 0), 0);
    EXPECT_EQ(g.finType, FinType::Louvered);
    // With the override gone, the section takes the louvered code from its own string and no
    // longer carries the override mark.
    EXPECT_EQ(g.finOverride, 0);

    // Through the string, 205 cancels it; 202 also sets parallel flow.
    coil.finCodeOverride = 3;
    // The earlier cancellation has removed the override, so it is set to 3 again before each of
    // these two strings.
    ASSERT_EQ(LetCoilTubFinString(WithField(RatedGeometryString(), 1, "205"), id, 0), 0);
    EXPECT_EQ(g.finType, FinType::PlainWetCondensing);
    EXPECT_EQ(coil.finCodeOverride, -250);
    coil.finCodeOverride = 3;
    ASSERT_EQ(LetCoilTubFinString(WithField(RatedGeometryString(), 1, "202"), id, 0), 0);
    EXPECT_EQ(coil.finCodeOverride, -250);
    EXPECT_EQ(g.flowArrangement, 1);
}

TEST(CoilHandles, CorrugationAreaFactor)
{
    const int id = 218;
    ASSERT_EQ(BuildRated(id), 0);
    gCoil& coil = GetCoilObject(id);
    const CoilDimension& g = coil.sections[0].geometry;
    // No wave count and no amplitude: a quarter of the row pitch and 1.32 mm.
    ASSERT_EQ(LetCoilTubFinString(WithField(RatedGeometryString(), 1, "2"), id, 0), 0);
    // The factor is the slanted length over its horizontal run. The run is 0.0219964 / 4 =
    // 0.0054991 m and the height 0.00132 m, which gives about 1.0284.
    const double c = 0.25 * 0.866 * kIn;
    EXPECT_NEAR(g.corrugationAreaFactor, std::sqrt(0.00132 * 0.00132 + c * c) / c, 1e-12);
    // Two waves per row pitch of 1 mm amplitude, by the override.
    coil.finCodeOverride = 2;
    coil.overrideFin[0] = 2.0;
    coil.overrideFin[1] = 0.001;
    ASSERT_EQ(LetCoilTubFinFile(RatedGeometryFile(), id, 0), 0);
    // Two waves make the run half the row pitch, 0.0109982 m; with a height of 0.001 m the factor
    // is about 1.0041.
    const double c2 = 0.866 * kIn / 2.0;
    EXPECT_NEAR(g.corrugationAreaFactor, std::sqrt(0.001 * 0.001 + c2 * c2) / c2, 1e-12);
    // The louvered fin keeps 1.0.
    coil.finCodeOverride = -250;
    // The override has to be taken off first, or the section would get the corrugated code 2 again
    // and the factor would not return to 1.0.
    ASSERT_EQ(LetCoilTubFinString(RatedGeometryString(), id, 0), 0);
    EXPECT_EQ(g.corrugationAreaFactor, 1.0);
}

// The microchannel fixture builds with its pass string, and its segments
// get the ports of the tube; its surfaces count per port.
TEST(CoilHandles, MicrochannelCoilGetsItsPorts)
{
    const int id = 219;
    std::string circuit = miratest::ReadFile(miratest::Fixture("coil/microchannel.circ"));
    std::string geometry = miratest::ReadFile(miratest::Fixture("coil/microchannel.geo"));
    // Line ends at the end of the fixture files are removed, so the handles receive the bare
    // strings.
    for (std::string* s : {&circuit, &geometry})
        while (!s->empty() && (s->back() == '\n' || s->back() == '\r')) s->pop_back();
    LetCoilString(circuit, id);
    ASSERT_EQ(BuildCoil(id), 0) << HXErrLog.GetText();
    ASSERT_EQ(LetCoilTubFinString(geometry, id, 0), 0) << HXErrLog.GetText();
    const gCoil& coil = GetCoilObject(id);
    EXPECT_EQ(coil.tubes.size(), 20u);
    for (const gCoil_Tube& t : coil.tubes) {
        // The ports are checked only after the geometry string is set, because the number of ports
        // comes from the section's geometry, which the build alone does not have.
        EXPECT_EQ(t.portsMade, 1);
        EXPECT_EQ(t.segments[0].portCount, 12);
    }
    const CoilDimension& g = coil.sections[0].geometry;
    double primary = 0.0, fin = 0.0;
    EXPECT_EQ(GetCoilSurfaceArea(primary, fin, id), 0);
    // The factor is 5 x 20 x 12 = 1200 times the fin surface of one segment, with 20 tubes and 12
    // ports; leaving out the ports would give a result 12 times too small.
    EXPECT_NEAR(fin, 5.0 * 20.0 * 12.0 * g.finSurfacePerSegment / kM2PerFt2, 1e-12);
}

// The plate, can and tube-in-tube fixtures build with their channel strings
// and take their geometry strings.
TEST(CoilHandles, ChannelExchangersBuildWithTheirStrings)
{
    // The three exchangers get handles 220 to 222, so each one is built from a fresh coil.
    int id = 220;
    for (const char* name : {"plate", "can", "tubeintube"}) {
        std::string circuit = miratest::ReadFile(miratest::Fixture(std::string("coil/") + name + ".circ"));
        std::string geometry = miratest::ReadFile(miratest::Fixture(std::string("coil/") + name + ".geo"));
        for (std::string* s : {&circuit, &geometry})
            while (!s->empty() && (s->back() == '\n' || s->back() == '\r')) s->pop_back();
        LetCoilString(circuit, id);
        ASSERT_EQ(BuildCoil(id), 0) << name << HXErrLog.GetText();
        ASSERT_EQ(LetCoilTubFinString(geometry, id, 0), 0) << name << HXErrLog.GetText();
        const CoilDimension& g = GetCoilObject(id).sections[0].geometry;
        // For these exchangers F6 must equal F2 once the geometry string is set.
        EXPECT_EQ(g.F6, g.F2) << name;
        EXPECT_EQ(g.rowCount, 10.0) << name;  // the coil's rows: the channel string's segments
        ++id;
    }
}

}  // namespace
