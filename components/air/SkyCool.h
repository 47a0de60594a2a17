#pragma once
// Skycool001 (type 89), "Sky-Cool Panel": a field of radiative sky-cooling
// panels through which a liquid (or air) flows. For the day's weather and the
// fluid's inlet state it finds, by bisection, the panel surface temperature
// Ts at which the panel's heat flows per m2 balance,
//   q_rad - q_sol - q_conv - q_fld = 0 (insulated; q_conv the air's gain)
//   q_rad - q_sol + q_conv - q_fld = 0 (open; q_conv the panel's loss)
// with q_rad the long-wave radiation to the sky (a fit of the sky map's
// coefficients in Ta/300, Tdew/300, (Ta - Ts)/300 and, under clouds, the
// cloud cover and ceiling), q_sol = sabs F CoverTrans (solar irradiation),
// F the noon solar factor of the tilted panel, and q_fld the heat taken from
// the fluid leaving at Ts + Tapproach. It has no equations: UpdateModel
// computes the outputs after each solve. SI inside: K, Pa, W, m/s; panel
// sizes in ft.
//   Ports: fluid in 0 (FLOWRATE, P_IN, TIN, Conc), out 0 (FLOWRATE, P_OUT,
//     TOUT, Conc).
//   Parameters: 0 "SkyMap " (file), 1 FLDID, 2 Insulation (1 insulated), 3
//     PanelLength, 4 PanelWidth [ft], 5 PanelNum, 6 TitleAngel [degree], 7
//     sabs, 8 AreaRatio, 9 "CoverTrans ", 10 "Hloss " [W/m2K].
//   Variables: 0 WEATHERDAY, 1 weatherData_pres [Pa], 2 "weatherData_temp "
//     [K], 3 weatherData_RH, 4 weatherData_latitude [degree], 5
//     weatherData_cloudCoverage, 6 weatherData_cloudCeiling [m], 7
//     weatherData_sols [W/m2], 8 weatherData_windSpeed [m/s], 9 Tapproach [K],
//     10 Conc, 11 "HTADJ ", 12 FLOWRATE [l/min per m2 of panel], 13 DP, 14
//     P_IN [Pa], 16 TIN [K]; outputs 15 P_OUT [Pa], 17 TOUT, 18 TSURF [K],
//     19 Qrad, 20 Qsol, 21 Qconv, 22 Qfld [W].
//   Sky map (the component data-file reader): rows C (cloudy sky), M (clear
//   sky, open panel), N (clear sky, insulated panel), either case, up to 20
//   numbers each.
//   System file: tests/fixtures/components/Skycool001.sys

#include <array>
#include <string>

#include "base/Component001.h"

class ErrLog;

struct SkyFluidState {
    double t = 0.0, h = 0.0, p = 0.0, x = 0.0, rho = 0.0;
    int fluid = 1;
};

class SkyPanelModel {
public:
    std::string skyMap;
    std::array<double, 20> cloudy{}, clearOpen{}, clearInsulated{};
    SkyFluidState out, in;
    double solarFactor = 0.0, sabs = 0.0, coverTrans = 0.0, hloss = 0.0;
    int tilt = 0, insulated = 0;
    double tApproach = 0.0, massFlow = 0.0, lc = 0.0, areaRatio = 0.0, dp = 0.0, area = 0.0, htAdj = 1.0;
    double ta = 0.0, td = 0.0, cloudCover = 0.0, ceiling = 0.0, solar = 0.0, rh = 0.0, pressure = 0.0, wind = 0.0,
           latitude = 0.0;
    int day = 0;
    double qRad = 0.0, qSol = 0.0, qConv = 0.0, qFld = 0.0, ts = 0.0;

    // 0, or -1 with the reader's row.
    int ReadSkyMap(ErrLog& log, const std::string& where);
    // Stores F; returns sin of the noon altitude.
    double SolarFactor();
    double ClearSkyRadiation(double ts, const std::array<double, 20>& c) const;
    double CloudySkyRadiation(double ts, const std::array<double, 20>& c) const;
    // The sky's long-wave radiation the panel gives off at ts [W/m2].
    double SkyRadiation(double ts) const;
    double BalanceInsulated(double ts);
    double BalanceOpen(double ts);
    // The surface temperature by bisection on [253.15 K, TIN - Tapproach];
    // false when that interval holds no trial (then the balance is
    // evaluated at the returned Ts all the same).
    bool SolveSurface();
    double BisectSurface(int insulatedPanel, double htAdjArea);

private:
    // The fluid leaving at ts + Tapproach and the heat it took [W/m2].
    void FluidAt(double ts);
};

class Skycool001 : public Component001 {
public:
    static constexpr int kTypeNumber = 89;
    enum Param { SkyMap = 0, FLDID, Insulation, PanelLength, PanelWidth, PanelNum, TitleAngel, sabs, AreaRatio,
                 CoverTrans, Hloss };
    enum Var {
        WEATHERDAY = 0, Pres, Temp, RH, Latitude, CloudCoverage, CloudCeiling, Sols, WindSpeed, Tapproach, Conc,
        HTADJ, FLOWRATE, DP, P_IN, P_OUT, TIN, TOUT, TSURF, Qrad, Qsol, Qconv, Qfld
    };
    // 16 / 10.7639: m2 per 4 ft x 4 ft panel, by which the flows per m2 scale.
    static constexpr double kPanelArea = 1.486450078503145;

    Skycool001();
    int UpdateModel(int pass) override;
    int LetCoefficients() override;
    int GetInPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction) override;
    int GetOutPortIDs(int port, int& massFlow, int& pressure, int& temperature, int& fraction) override;
    std::string GetTitle() const override;
    SkyPanelModel& Model() { return model_; }

private:
    double P(int i) const { return params_[static_cast<std::size_t>(i)].Value; }
    SolvVariable& V(int i) { return vars_[static_cast<std::size_t>(i)]; }

    std::array<SolvVariable, 23> vars_;
    std::array<Parameter, 11> params_;
    SkyPanelModel model_;
};
