/*
 * Turns one day's weather and a fluid inlet state into a panel surface temperature, a fluid outlet
 * temperature and four heat rates. LetCoefficients comes first, because it resets the fluid states
 * and loads the fitted sky rows; UpdateModel then copies parameters and variables into the
 * SkyPanelModel and asks it to solve. SolveSurface sets the solar factor once, and the bisection
 * calls one of the two balance functions per trial. Those functions leave their flows in qRad,
 * qSol, qConv and qFld, the shared state from which UpdateModel fills the outputs.
 */
#include "components/air/SkyCool.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "base/DataFileReader.h"
#include "base/ErrLog.h"
#include "base/UnitConstants.h"
#include "properties/exports/FluidPropertyExports.h"

namespace {

constexpr double kDegree = units::rounded::kPi / 180.0;
constexpr double kColdest = 253.15;               // K
// Ceiling scale of the cloudy-sky fit [m] and the least ceiling share it
// is given: below it the fit's terms in cc / d grow without bound.
constexpr double kCeilingScale = 22000.0;
constexpr double kLeastCeilingShare = 1e-3;

}  // namespace

// ---- The panel model ----------------------------------------------------------

int SkyPanelModel::ReadSkyMap(ErrLog& log, const std::string& where)
{
    // The sink writes straight into the model's coefficient arrays through a reference, so the
    // model has to outlive the read; both are confined to this call.
    struct Sink : datafile::Sink {
        SkyPanelModel& m;
        explicit Sink(SkyPanelModel& model) : m(model) {}
        int TakeRecord(datafile::Record& r, ErrLog&) override
        {
            // Only C and M are tested and any other key lands in the insulated row, so a letter
            // added to Keys below needs its own branch here.
            std::array<double, 20>* row = r.Key() == 'C' ? &m.cloudy : r.Key() == 'M' ? &m.clearOpen : &m.clearInsulated;
            r.Numbers(std::span<double>(*row), {.Max = 20});
            return 0;
        }
    } sink(*this);
    datafile::Policy p{.Where = where, .Owner = "Skycool001", .Keys = "CMN", .Case = datafile::KeyCase::Either};
    return datafile::ReadDataFile(skyMap, p, sink, log);
}

// Takes the declination from the day, then the noon altitude, and compares the sine on the tilted
// plane with that on the horizontal. Day 172 at latitude 40 gives a declination of 23.45 and an
// altitude of 73.45 degrees; a tilt of 30 then yields sin 43.45 / sin 73.45, about 0.72. The
// returned sine may be negative although the stored factor is held at 0 or above.
double SkyPanelModel::SolarFactor()
{
    const double d = (day + 284) * 360.0 / 365.0;
    const double delta = 23.45 * std::sin(d * kDegree);
    const double alpha = (delta + 90.0 - latitude) * kDegree;
    const double beta = tilt * kDegree;
    const double s = std::sin(alpha);
    // A sun that stays below the horizon at noon gives nothing.
    solarFactor = s > 0.0 ? std::max(0.0, std::sin(alpha - beta) / s) : 0.0;
    return s;
}

// A quadratic in three temperatures scaled by 300 K, with cross terms. The coefficients are used
// from c[1] to c[10]. Air at 300 K over a panel at 285 K gives a = 1 and x = 0.05.
double SkyPanelModel::ClearSkyRadiation(double t, const std::array<double, 20>& c) const
{
    const double a = ta / 300.0, b = td / 300.0, x = (ta - t) / 300.0;
    return c[1] + c[2] * x + c[3] * x * x + c[4] * a + c[5] * a * a + c[6] * b + c[7] * b * b + c[8] * x * a +
           c[9] * x * b + c[10] * a * b;
}

double SkyPanelModel::CloudySkyRadiation(double t, const std::array<double, 20>& c) const
{
    const double b = td / 300.0, cc = cloudCover;
    // A ceiling of 11000 m gives d = 0.5, so half cover makes cc / d equal to 1. The floor takes
    // effect below 22 m.
    const double d = std::max(ceiling / kCeilingScale, kLeastCeilingShare);
    return ClearSkyRadiation(t, c) + c[11] * cc / d + c[12] * (cc / d) * (cc / d) + c[13] * cc + c[14] * d +
           c[15] * d * b;
}

double SkyPanelModel::SkyRadiation(double t) const
{
    // The clear-sky rows differ by panel type, while one cloudy row serves both. Since the switch
    // is at 21000 m, d in the cloudy fit stays at or below about 0.955.
    if (ceiling > 21000.0) return ClearSkyRadiation(t, insulated == 1 ? clearInsulated : clearOpen);
    return CloudySkyRadiation(t, cloudy);
}

// Each trial must call this before its balance is formed, since it refreshes both the outlet state
// and qFld. The adjustment factor divides the heat per m2, so a larger HTADJ means less fluid heat
// for the same temperature drop.
void SkyPanelModel::FluidAt(double t)
{
    out.t = t + tApproach;
    out.h = FluidProperty(out.fluid, 3, out.t, out.x, out.p, 0, 0);
    out.rho = 1.0 / FluidProperty(out.fluid, 1, out.t, out.x, out.p, 0, 0);
    qFld = massFlow * (in.h - out.h) / (htAdj * area);
}

// Here qConv is positive when the air is warmer than the panel, the opposite sign to BalanceOpen.
// Air at 300 K, a surface at 285 K and hloss 1 give 15 W/m2.
double SkyPanelModel::BalanceInsulated(double t)
{
    FluidAt(t);
    qRad = SkyRadiation(t);
    qSol = sabs * solarFactor * coverTrans * solar;
    qConv = (ta - t) * hloss;
    return qRad - qSol - qConv - qFld;
}

double SkyPanelModel::BalanceOpen(double t)
{
    FluidAt(t);
    qRad = SkyRadiation(t);
    qSol = sabs * solarFactor * coverTrans * solar;
    // Air properties are taken at the film temperature, the mean of surface and air, whose inverse
    // also serves as the expansion coefficient in the Grashof number.
    const double tf = 0.5 * (t + ta);
    const double rho = 1.0 / FluidProperty(0, 1, tf, rh, pressure, 1, 0);
    const double k = FluidProperty(0, 5, tf, rh, pressure, 1, 0);
    const double mu = FluidProperty(0, 4, tf, rh, pressure, 1, 0);
    const double cp = FluidProperty(0, 2, tf, rh, pressure, 1, 0);
    // The dimensionless groups take the kinematic viscosity.
    const double nu = mu / rho;
    const double alpha = k / (cp * rho);
    const double pr = nu / alpha;
    const double gr = lc * lc * lc * std::fabs(t - ta) * (9.81 / tf) / (nu * nu);
    const double ra = pr * gr;
    const double re = lc * wind / nu;
    const double nuUp = ra > 1e8 ? 0.15 * std::cbrt(ra) : 0.54 * std::pow(ra, 0.25);
    const double nuLow = 0.27 * std::pow(ra, 0.25);
    // The bracketed constant, about 871, makes the turbulent branch meet the laminar one at Re
    // 500000, where both give about 470. Changing one coefficient alone would put a jump into the
    // balance that the bisection searches.
    double nuForced = re < 500000.0 ? 0.664 * std::sqrt(re)
                                    : 0.037 * std::pow(re, 0.8) - (0.037 * std::pow(500000.0, 0.8) - 0.664 * std::sqrt(500000.0));
    nuForced *= std::cbrt(pr);
    const double ratio = re > 0.0 ? gr / (re * re) : 0.0;
    double upper = 0.0, lower = 0.0;
    // Gr / Re^2 weighs buoyancy against wind: above 10 natural convection is used, below 0.1
    // forced. The Re test catches still air, where ratio is set to 0 and would otherwise select a
    // forced value of zero.
    if (ratio > 10.0 || re < 1.0) {
        upper = nuUp, lower = nuLow;
    } else if (ratio < 0.1) {
        upper = lower = nuForced;
    } else {
        // In the mixed range the cubes add on the upper face and subtract on the lower. With nuUp
        // 30, nuLow 20 and nuForced 40 the results are about 45 and 38.
        upper = std::cbrt(std::fabs(nuUp * nuUp * nuUp + nuForced * nuForced * nuForced));
        lower = std::cbrt(std::fabs(nuForced * nuForced * nuForced - nuLow * nuLow * nuLow));
    }
    qConv = (k * lower / lc * areaRatio + k * upper / lc) * (t - ta);
    return qRad - qSol + qConv - qFld;
}

double SkyPanelModel::BisectSurface(int insulatedPanel, double htAdjArea)
{
    // The first trial is 10 K below the inlet, not the midpoint. For TIN 293.15 K and Tapproach 3
    // K the bracket is 37 K wide; the trial at 283.15 K leaves 30 or 7 K, and nine or seven more
    // trials bring it to 0.1 K or less.
    double lo = kColdest, hi = in.t - tApproach;
    double t = in.t - 10.0;
    (void)htAdjArea;
    for (int trial = 0; trial < 100 && std::fabs(hi - lo) > 0.1; ++trial) {
        const double g = insulatedPanel == 1 ? BalanceInsulated(t) : BalanceOpen(t);
        // A positive balance means the panel loses more heat than it receives, so the trial is too
        // warm and becomes the upper end.
        if (g > 0.0)
            hi = t;
        else
            lo = t;
        t = 0.5 * (lo + hi);
    }
    // The flows and outlet state kept in the model are those of the last trial, an end of the
    // final bracket; the midpoint returned is within 0.05 K of it once the width test has ended
    // the loop.
    return t;
}

bool SkyPanelModel::SolveSurface()
{
    // Must precede the search, because both balances read solarFactor without computing it.
    SolarFactor();
    const bool room = std::fabs(in.t - tApproach - kColdest) > 0.1 && in.t - tApproach > kColdest;
    ts = BisectSurface(insulated, htAdj * area);
    // With no interval to search, the flows are those of the surface returned.
    if (!room) {
        // A bracket that starts at 0.1 K or narrower runs no trial, and without this evaluation
        // the flows would still be those of an earlier call.
        if (insulated == 1)
            BalanceInsulated(ts);
        else
            BalanceOpen(ts);
    }
    return room;
}

// ---- The component ------------------------------------------------------------

Skycool001::Skycool001()
{
    TypeID = kTypeNumber;
    NeverReduced = true;
    LetRecords(vars_, params_);
    SetResidualCount(0);
    const ParameterRow ps[] = {
        {SkyMap, 's', "SkyMap ", "sky map file name"},
        {FLDID, 'i', "FLDID",
         "-1: refrigerant 0; -2: refrigerant 1; 0: air; 1: water; 2: propylene glycol-water; 3: ethylene "
         "glycol-water; 4: sodium  chloride-water; 5: calcium chloride-water; 6: methyl alcohol-water; 7: ethyl "
         "alcohol-water mixture"},
        {Insulation, 'i', "Insulation", "0=not insulated; 1=insulated"},
        {PanelLength, 'd', "PanelLength", "panel length [ft]"},
        {PanelWidth, 'd', "PanelWidth", "panel width [ft]"},
        {PanelNum, 'd', "PanelNum", "Panel number [ft]"},
        {TitleAngel, 'd', "TitleAngel", "tilt angle [degree]"},
        {sabs, 'd', "sabs", "solar absorptance of the panel"},
        {AreaRatio, 'd', "AreaRatio", "area ratio, back to front, for convection heat transfer"},
        {CoverTrans, 'd', "CoverTrans ", "transparency of the cover"},
        {Hloss, 'd', "Hloss ", "panel heat loss coefficient of an insulated panel [W/m2K]"},
    };
    DefineParameters(params_, ps);
    struct Vr {
        int i;
        char kind;
        const char* key;
        const char* description;
        bool computed;
        // 0 for the weather, approach, concentration, adjustment and flow inputs; -1e20 for the
        // pressure drop, fluid pressures, fluid and surface temperatures and heat rates, which
        // leaves room for either sign.
        double lower;
    };
    const Vr vs[] = {
        {WEATHERDAY, 'i', "WEATHERDAY", "day of the year", false, 0.0},
        {Pres, 'i', "weatherData_pres", "atmospheric pressure [Pa]", false, 0.0},
        {Temp, 'i', "weatherData_temp ", "outdoor dry-bulb temperature [K]", false, 0.0},
        {RH, 'i', "weatherData_RH", "outdoor relative humidity", false, 0.0},
        {Latitude, 'i', "weatherData_latitude", "latitude [degree]", false, 0.0},
        {CloudCoverage, 'i', "weatherData_cloudCoverage", "cloud coverage", true, 0.0},
        {CloudCeiling, 'i', "weatherData_cloudCeiling", "cloud ceiling [m]", false, 0.0},
        {Sols, 'i', "weatherData_sols", "solar irradiation [W/m2]", true, 0.0},
        {WindSpeed, 'i', "weatherData_windSpeed", "wind speed [m/s]", false, 0.0},
        {Tapproach, 'i', "Tapproach", "temperature approach of the fluid outlet to the panel surface [K]", true, 0.0},
        {Conc, 'i', "Conc", "fluid concentration", false, 0.0},
        {HTADJ, 'i', "HTADJ ", "heat transfer adjustment factor", false, 0.0},
        {FLOWRATE, 'i', "FLOWRATE", "panel flow rate per m2 of panels, between 0.2 to 0.5 LPM / m2", true, 0.0},
        {DP, 'i', "DP", "fluid pressure drop [Pa]", true, -1e20},
        {P_IN, 'i', "P_IN", "fluid inlet pressure [Pa]", true, -1e20},
        {P_OUT, 'o', "P_OUT", "fluid outlet pressure [Pa]", true, -1e20},
        {TIN, 'i', "TIN", "fluid inlet temperature [K]", true, -1e20},
        {TOUT, 'o', "TOUT", "fluid outlet temperature [K]", true, -1e20},
        {TSURF, 'o', "TSURF", "panel surface temperature [K]", true, -1e20},
        {Qrad, 'o', "Qrad", "radiation heat transfer rate [W]", true, -1e20},
        {Qsol, 'o', "Qsol", "solar heat rate absorbed [W]", true, -1e20},
        {Qconv, 'o', "Qconv", "convective heat transfer rate [W]", true, -1e20},
        {Qfld, 'o', "Qfld", "heat rate taken from the fluid [W]", false, -1e20},
    };
    for (const Vr& v : vs) {
        V(v.i).Define(v.kind, kNoUnit, v.key, v.description);
        V(v.i).SetBounds(v.computed, v.lower, 1e20, 0.1);
    }
}

std::string Skycool001::GetTitle() const
{
    return "Sky-Cool Panel";
}


// Hands back indices into vars_, not values. Both ports name the same FLOWRATE and Conc, so flow
// and concentration pass through unchanged. For a port other than 0 the references are left
// untouched.
int Skycool001::GetInPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    if (port != 0) return -1;
    massFlow = FLOWRATE, pressure = P_IN, temperature = TIN, fraction = Conc;
    return 0;
}

int Skycool001::GetOutPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction)
{
    if (port != 0) return -1;
    massFlow = FLOWRATE, pressure = P_OUT, temperature = TOUT, fraction = Conc;
    return 0;
}

int Skycool001::LetCoefficients()
{
    SkyPanelModel& m = model_;
    // The fluid number is set before the copy so that inlet and outlet use the same fluid.
    // UpdateModel does not read FLDID again.
    m.in = SkyFluidState{};
    m.in.fluid = params_[FLDID].IntValue;
    m.out = m.in;
    m.skyMap = params_[SkyMap].Description;
    return m.ReadSkyMap(GetLog(), "Skycool001::LetCoefficients");
}

int Skycool001::UpdateModel(int)
{
    SkyPanelModel& m = model_;
    m.tApproach = V(Tapproach).Value;
    m.areaRatio = P(AreaRatio);
    m.in.x = m.out.x = V(Conc).Value;
    // The tilt is cut to whole degrees: 22.5 becomes 22. The day and the panel count are cut the
    // same way.
    m.tilt = static_cast<int>(P(TitleAngel));
    m.sabs = P(sabs);
    m.in.p = V(P_IN).Value;
    m.dp = V(DP).Value;
    m.out.p = m.in.p - m.dp;
    V(P_OUT).Value = m.out.p;
    V(P_OUT).SetFixed(true);
    m.insulated = params_[Insulation].IntValue == 1 ? 1 : 0;
    m.coverTrans = P(CoverTrans);
    m.hloss = P(Hloss);
    m.day = static_cast<int>(V(WEATHERDAY).Value);
    m.latitude = V(Latitude).Value;
    m.cloudCover = V(CloudCoverage).Value;
    m.ceiling = V(CloudCeiling).Value;
    m.solar = V(Sols).Value;
    m.wind = V(WindSpeed).Value;
    m.in.t = V(TIN).Value;
    m.htAdj = V(HTADJ).Value;
    m.pressure = V(Pres).Value;
    m.ta = V(Temp).Value;
    m.rh = V(RH).Value;

    const double w = P(PanelWidth) * 12.0 * units::exact::kMPerIn, l = P(PanelLength) * 12.0 * units::exact::kMPerIn;
    m.area = static_cast<int>(P(PanelNum)) * w * l;
    // Characteristic length for the convection groups, area over perimeter of one panel: a 4 ft
    // square gives 1 ft, about 0.305 m.
    m.lc = w * l / (2.0 * (w + l));
    // The sky fits need this dew point, so the air temperature, humidity and pressure must already
    // be set.
    m.td = FluidProperty(0, 10, m.ta, m.rh, m.pressure, 1, 0);
    m.in.rho = 1.0 / FluidProperty(m.in.fluid, 1, m.in.t, m.in.x, m.in.p, 0, 0);
    m.in.h = FluidProperty(m.in.fluid, 3, m.in.t, m.in.x, m.in.p, 0, 0);
    // Converts l/min per m2 to kg/s, so the inlet density has to be known first: 0.3 over 10 m2 at
    // 1000 kg/m3 gives 0.05 kg/s.
    m.massFlow = V(FLOWRATE).Value * m.area * m.in.rho / 1000.0 / 60.0;
    if (m.ceiling / kCeilingScale < kLeastCeilingShare && m.ceiling <= 21000.0)
        GetLog().RaiseWarning("Skycool001::UpdateModel",
                              Identity() + ": a cloud ceiling of " + std::to_string(m.ceiling) +
                                  " m is taken as 22 m, the lowest the cloudy-sky fit holds");
    // Without flow or area the fluid heat per m2 has no meaning, so the solve is skipped, the heat
    // rates are 0 and both temperatures equal the inlet's.
    if (V(FLOWRATE).Value * m.area > 0.0) {
        if (!m.SolveSurface())
            GetLog().RaiseWarning("Skycool001::UpdateModel",
                                  Identity() + ": the fluid enters too cold (TIN - Tapproach at 253.15 K or below): the "
                                          "surface is not searched");
        const double n = m.area / kPanelArea;
        V(Qrad).Value = n * m.qRad;
        V(Qsol).Value = n * m.qSol;
        V(Qconv).Value = n * m.qConv;
        V(Qfld).Value = n * m.qFld;
        V(TSURF).Value = m.ts;
        V(TOUT).Value = m.out.t;
    } else {
        V(Qrad).Value = V(Qsol).Value = V(Qconv).Value = V(Qfld).Value = 0.0;
        V(TSURF).Value = V(TOUT).Value = m.in.t;
    }
    for (int i : {int(Qrad), int(Qsol), int(Qconv), int(Qfld), int(TSURF), int(TOUT)}) V(i).SetFixed(true);
    return 0;
}
