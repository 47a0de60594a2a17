#include "platform/refprop/CubicModel.h"

#include "platform/refprop/FluidFiles.h"

namespace rplib {

bool ResolveReference(const std::string& name, const PureFluid& f, ReferencePoint& point) {
    const std::string ref = ToUpper(name.empty() ? std::string("DEF") : name);
    point = ReferencePoint{};
    if (ref == "DEF") {
        if (!f.refIIR) point = ReferencePoint{f.refT, f.refH, f.refS, false};
    } else if (ref == "ASH") {
        point = ReferencePoint{233.15, 0.0, 0.0, false};
    } else if (ref == "NBP") {
        point = ReferencePoint{0.0, 0.0, 0.0, true};
    } else if (ref != "IIR") {
        return false;
    }
    return true;
}

namespace {

bool IsIIR(const ReferencePoint& p) { return !p.atNormalBoilingPoint && p.T == 273.15 && p.h == 200.0 && p.s == 1.0; }

// Offsets of a pure fluid so that its saturated liquid at T has h, s [per kg].
bool ReferenceOffsets(PureFluid& f, double T, double hKg, double sKg) {
    f.hOffset = f.sOffset = 0.0;
    CubicMixture one;
    one.components.push_back(f);
    one.ResetInteraction();
    const std::vector<double> z{1.0};
    // The reference temperature may lie a hair below the accepted range (water).
    double P, Vl, Vv;
    if (!Equilibrium::PureSaturation(f, T, P, Vl, Vv)) return false;
    double c, dc, d2c;
    f.Translation(T, c, dc, d2c);
    const PhaseState L = one.StateTV(T, Vl - c, z);
    f.hOffset = hKg * f.M - L.h;
    f.sOffset = sKg * f.M - L.s;
    return true;
}

bool NormalBoilingPoint(const PureFluid& f, double& T) {
    CubicMixture one;
    one.components.push_back(f);
    one.ResetInteraction();
    Equilibrium eq(one);
    SaturationResult s;
    std::string err;
    if (!eq.SaturationAtP(101.325, {1.0}, 1, s, err)) return false;
    T = s.T;
    return true;
}

}  // namespace

bool CubicModel::StateTD(double T, double D, const std::vector<double>& z, PhaseState& st) const {
    if (!(T > 0.0) || !(D > 0.0)) return false;
    const auto params = mix_.MixParams(T, z);
    if (!(1.0 / D + params.c > params.b)) return false;
    st = mix_.StateTV(T, 1.0 / D, z);
    return true;
}

// Applies the reference state named by ref to every component and, for
// mixtures of refrigerants, shifts the mixture so that its bubble point at
// 0 C has h = 200 kJ/kg and s = 1 kJ/(kg K).
std::string CubicModel::SetReference(const std::string& ref, const std::vector<double>& z) {
    mix_.mixHOffset = mix_.mixSOffset = 0.0;
    bool allIIR = true;
    for (auto& f : mix_.components) {
        ReferencePoint point;
        if (!ResolveReference(ref, f, point)) return "unknown reference state \"" + ref + "\"";
        allIIR = allIIR && IsIIR(point);
        double T = point.T;
        const bool ok = (!point.atNormalBoilingPoint || NormalBoilingPoint(f, T)) &&
                        ReferenceOffsets(f, T, point.h, point.s);
        // Keep the raw equation's zero when the point cannot be reached; the
        // fluid stays usable.
        if (!ok) f.hOffset = f.sOffset = 0.0;
    }
    if (mix_.Count() > 1 && allIIR && z.size() == mix_.Count()) {
        SaturationResult s;
        std::string err;
        if (eq_.SaturationAtT(273.15, z, 1, s, err)) {
            const PhaseState L = mix_.StateTV(273.15, 1.0 / s.Dl, z);
            const double M = mix_.MolarMass(z);
            mix_.mixHOffset = 200.0 * M - L.h;
            mix_.mixSOffset = 1.0 * M - L.s;
        }
    }
    return {};
}

}  // namespace rplib
