#pragma once
// What the segment-model and circuit tests share: R410A from the build's
// tables, the moist-air tables at 101.3 kPa, refrigerant states by phase and
// the sums of a section's region accumulators.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/ErrLog.h"
#include "correlations/CoilDimension.h"
#include "properties/PropertyFrontEnd.h"
#include "properties/aircoolant/CoolantPropertyDefinition.h"
#include "properties/aircoolant/WairPropertyDefinition.h"
#include "properties/aircoolant/WairPropertyFunctions.h"
#include "properties/tables/RefrPropertyDefinition.h"

namespace segtest {

class R410ATables : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(RefrDefinition.LetRefrigerant(410, MIRA_DATA_DIR), 0) << HXErrLog.GetText();
        WairDefinition.LetAtm(101.3, MIRA_DATA_DIR);
        ASSERT_EQ(HXErrLog.ErrFlag, 0) << HXErrLog.GetText();
        RefrDefinition.VoidFractionModel = 3;
    }
    void TearDown() override { CoolantDefinition.LetCoolantMode(0); }

    static double Psat(double T) { return PropertyTXPth(6, MakeTXP(T, 0.5, 0.0), false); }
    static double Hf(double P) { return PropertyTXPth(1, MakeTXP(0.0, 0.0, P), true); }
    static double Hg(double P) { return PropertyTXPth(1, MakeTXP(0.0, 1.0, P), true); }
    // The enthalpy at P of: quality x in 0..1; superheat dT for x = 2;
    // subcooling dT for x = -1.
    static double H(double P, double x, double dT = 0.0)
    {
        const double Ts = PropertyTXPth(0, MakeTXP(0.0, 0.5, P), false);
        if (x > 1.0) return TXPtoHP(MakeTXP(Ts + dT, 1.0, P)).H;
        if (x < 0.0) return TXPtoHP(MakeTXP(Ts - dT, 0.0, P)).H;
        return Hf(P) + x * (Hg(P) - Hf(P));
    }
};

inline double Sum(const CoilDimension& cd, Region a, Region b, Region c) { return cd.Acc(a) + cd.Acc(b) + cd.Acc(c); }
inline double TotalLength(const CoilDimension& cd)
{
    return Sum(cd, Region::VapourLength, Region::TwoPhaseLength, Region::LiquidLength);
}
inline double TotalHeat(const CoilDimension& cd)
{
    return Sum(cd, Region::VapourHeat, Region::TwoPhaseHeat, Region::LiquidHeat);
}

}  // namespace segtest
