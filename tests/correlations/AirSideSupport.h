#pragma once
// What the air-side correlation tests share: the build's moist-air tables
// at the default atmospheric pressure, the sample sections by the names the
// reference script gives them, and the conversions from a coefficient back
// to the Colburn factor.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "base/ErrLog.h"
#include "correlations/AirProperties.h"
#include "correlations/CoilDimension.h"
#include "properties/aircoolant/WairPropertyDefinition.h"
#include "properties/aircoolant/WairPropertyFunctions.h"
#include "tests/support/CoilSections.h"

namespace airside {

constexpr double kPatm = 101.3;

// Selects the installed moist-air tables; true when they loaded.
inline bool LoadAirTables()
{
    WairDefinition.LetAtm(kPatm, MIRA_DATA_DIR);
    return HXErrLog.ErrFlag == 0 && WairDefinition.DryAir().IsLoaded();
}

class AirTables : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(LoadAirTables()) << HXErrLog.GetText(); }
};

inline CoilDimension SampleSection(const std::string& name)
{
    if (name == "MC") return miratest::MicrochannelSection();
    miratest::FinTubeInputs in;
    std::string base = name;
    double overrides[5] = {0, 0, 0, 0, 0};
    if (name == "L38_wavy_ovr") {
        overrides[0] = 3.0, overrides[1] = 0.0015;
    } else if (name == "L38_louver_ovr") {
        overrides[0] = 0.002, overrides[1] = 0.0009;
    } else if (name == "L38_slit_ovr") {
        overrides[0] = 5.0, overrides[2] = 0.0012, overrides[3] = 0.0025;
    } else if (name == "S5_ovr") {
        overrides[0] = 5.0, overrides[1] = 0.0012, overrides[2] = 0.0006;
    }
    if (name.rfind("S5", 0) == 0) {
        in.Do = 0.005, in.Di = 0.0042, in.finThickness = 0.0001, in.finPitch = 0.0013;
        in.Pt = 0.0127, in.Pl = 0.011, in.rows = 3, in.tubesPerRow = 12, in.tubeLength = 0.5, in.segments = 5;
        if (name == "S5_2row") in.rows = 2;
        if (name == "S5_1row") in.rows = 1;
    } else if (name == "L58") {
        in.Do = 0.0159, in.Di = 0.0147, in.finThickness = 0.00013, in.finPitch = 0.0025;
        in.Pt = 0.0381, in.Pl = 0.033, in.rows = 3, in.tubesPerRow = 6;
    } else if (name == "L38_1row") {
        in.rows = 1;
    } else if (name == "L38_4row") {
        in.rows = 4;
    } else if (name.rfind("L38", 0) != 0) {
        throw std::invalid_argument("no sample section " + name);
    }
    CoilDimension d = miratest::FinTubeSection(in);
    bool any = false;
    for (int i = 0; i < 5; ++i) {
        d.overrideFin[i] = overrides[i];
        any = any || overrides[i] != 0.0;
    }
    d.finOverride = any ? 1 : 0;
    return d;
}

struct Film {
    double cp, mu, k, Pr;
};
inline Film FilmAt(double T, double RH)
{
    Film f{CPwair(T, RH), AirViscosityLinear(T), AirConductivityLinear(T), 0.0};
    f.Pr = f.cp * f.mu / f.k;
    return f;
}

// The Colburn factor behind a coefficient of the j-type forms.
inline double ColburnOf(double h, double T, double RH, double G)
{
    const Film f = FilmAt(T, RH);
    return h * std::pow(f.Pr, 0.666667) / (G * f.cp);
}

}  // namespace airside
