// The run records: the byte offsets the coil link addresses, the defaults,
// and what ResetCoilMainInput keeps.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "coil/CoilRun.h"

namespace {

// Copies sizeof(T) bytes out of the record with memcpy, so a value can be read at a bare byte
// offset without naming its field or casting to a T pointer. T must be trivially copyable, and
// offset plus sizeof(T) must stay inside CoilMainInput, because nothing checks it.
template <typename T>
T At(const CoilMainInput& in, std::size_t offset)
{
    T v{};
    std::memcpy(&v, reinterpret_cast<const unsigned char*>(&in) + offset, sizeof(T));
    return v;
}

TEST(CoilMainInputRecord, DefaultsSitAtTheirByteOffsets)
{
    CoilMainInput in;
    in.coilId = 77;
    in.iterationMode = 4;
    in.target = 12.5;
    in.outletPressureMode = 1;
    EXPECT_EQ(At<int>(in, 0), 77);
    // Bytes 4 to 12: uniform state 1, uniform flow 1, balance 0, spare 0,
    // air initialisation 0, evaporator 0, factors 0, clear pending 1, print 0.
    const std::uint8_t bytes[9] = {1, 1, 0, 0, 0, 0, 0, 1, 0};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(At<std::uint8_t>(in, 4 + i), bytes[i]) << "byte " << 4 + i;
    // The offsets follow alignment: the byte flags end at 12, the int starts at 16, a multiple of
    // four, and the double at 24, a multiple of eight.
    EXPECT_EQ(At<int>(in, 16), 4);
    EXPECT_EQ(At<double>(in, 24), 12.5);
    EXPECT_EQ(At<std::uint8_t>(in, 32), 1);
    EXPECT_EQ(in.outsideFluid, -1);
    // A fresh record is needed here, since target in the first one already holds 12.5.
    EXPECT_EQ(CoilMainInput{}.target, -99999.0);
}

TEST(CoilMainInputRecord, ResetKeepsTheRunIdentity)
{
    CoilMainInput in;
    in.coilId = 5, in.iterationMode = 2, in.target = 3.0, in.outletPressureMode = 1, in.targetSelector = 2;
    in.refrigerantCode[3] = 410, in.bypassRatio = 0.25;
    // Each flag gets the opposite of its default, so a reset that skipped one would show below.
    in.uniformInletState = 0, in.evaporator = 1, in.printLog = 1, in.clearPendingError = 0;
    in.arrays[CoilRunIn::MassFlow][0] = 300.0, in.arrays[CoilRunIn::InletPressure][19] = 5000.0;
    in.outsidePressure = 14.7, in.outsideInletT = 95.0, in.outsideHumidity = 0.01, in.outsideVolumeFlow = 900.0;
    in.outsideFluid = 2;
    ResetCoilMainInput(in);
    EXPECT_EQ(in.coilId, 5);
    EXPECT_EQ(in.iterationMode, 2);
    EXPECT_EQ(in.target, 3.0);
    EXPECT_EQ(in.outletPressureMode, 1);
    EXPECT_EQ(in.targetSelector, 2);
    EXPECT_EQ(in.refrigerantCode[3], 410);
    EXPECT_EQ(in.bypassRatio, 0.25);
    // From here on the fields must be back at their defaults, which are not all zero: two flags
    // return to 1 and outsideFluid to -1.
    EXPECT_EQ(in.uniformInletState, 1);
    EXPECT_EQ(in.evaporator, 0);
    EXPECT_EQ(in.printLog, 0);
    EXPECT_EQ(in.clearPendingError, 1);
    EXPECT_EQ(in.arrays[CoilRunIn::MassFlow][0], 0.0);
    EXPECT_EQ(in.arrays[CoilRunIn::InletPressure][19], 0.0);
    EXPECT_EQ(in.outsidePressure, 0.0);
    EXPECT_EQ(in.outsideInletT, 0.0);
    EXPECT_EQ(in.outsideHumidity, 0.0);
    EXPECT_EQ(in.outsideVolumeFlow, 0.0);
    EXPECT_EQ(in.outsideFluid, -1);
}

TEST(CoilMainOutputRecord, StartsAtZeroWithASensibleHeatRatioOfOne)
{
    const CoilMainOutput out;
    // The values are counted from 1, so index 0 is not checked.
    for (int v = 1; v <= 8; ++v) EXPECT_EQ(out.values[v], v == 6 ? 1.0 : 0.0) << "value " << v;
    for (const auto& a : out.arrays)
        for (double x : a) EXPECT_EQ(x, 0.0);
    for (const auto& a : out.extra)
        for (double x : a) EXPECT_EQ(x, 0.0);
}

}  // namespace
