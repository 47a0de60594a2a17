#include "properties/aircoolant/CoolantPropertyTables.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <system_error>

#include "base/ErrLog.h"
#include "platform/velk/VelkLib.h"
#include "properties/aircoolant/CoolantPropertyDefinition.h"
#include "properties/EnglishSIConversions.h"
#include "properties/aircoolant/MoistAirTables.h"
#include "properties/aircoolant/OutsideLibProperties.h"
#include "properties/tables/Spline1d.h"

namespace {

constexpr double kReferenceC = (0.0 - 32.0) / 1.8;  // 0 degF
// Largest step [K] of the enthalpy integration.
constexpr double kIntegrationStep = 0.1;

struct LiquidRow {
    double density = 0.0;
    double cp = 0.0;
    double conductivity = 0.0;
    double viscosity = 0.0;
    double freezing = 0.0;  // degC
    float freezingF = 0.0f;  // as the library gave it
};

// One library call at T [degF, as the float that is passed] and a mass
// percent; false when the library refuses the state.
bool Library(int libraryId, float tF, double percent, LiquidRow& row)
{
    int id = libraryId;
    float t = tF;
    float x = static_cast<float>(percent);
    float mu = 0.0f, k = 0.0f, cp = 0.0f, rho = 0.0f, tf = 0.0f;
    int error = 0;
    GLYWPROPDLL(&id, &t, &x, &mu, &k, &cp, &rho, &tf, &error);
    if (error != 0) return false;
    row.density = OutsideLibUnits::DensityToSI(rho);
    row.cp = OutsideLibUnits::CpToSI(cp);
    row.conductivity = OutsideLibUnits::ConductivityToSI(k);
    row.viscosity = OutsideLibUnits::ViscosityToSI(mu);
    row.freezing = FtoC(tf);
    row.freezingF = tf;
    return true;
}

float ToLibraryT(double tC) { return static_cast<float>(CtoF(tC)); }

// A block of rows at one concentration: temperatures [degC] with the float
// degF values passed to the library for each.
struct Block {
    std::vector<double> tC;
    std::vector<float> tF;
};

// Rows from `startF` (the freezing point, as the library gave it) up to tMax
// [degC] on a grid of `step`.
Block MakeBlock(float startF, double tMax, double step)
{
    Block b;
    const double start = FtoC(startF);
    b.tC.push_back(start);
    b.tF.push_back(startF);
    for (double t = std::ceil((start + 0.25 * step) / step) * step; t < tMax - 0.25 * step; t += step) {
        b.tC.push_back(t);
        b.tF.push_back(ToLibraryT(t));
    }
    b.tC.push_back(tMax);
    b.tF.push_back(ToLibraryT(tMax));
    return b;
}

// Enthalpy [J/kg] at every row of the block: the integral of cp from 0 degF.
bool BlockEnthalpy(int libraryId, double percent, const Block& b, std::vector<double>& h)
{
    // Fine samples from the first to the last row, every row among them.
    std::vector<double> ts;
    std::vector<float> fs;
    for (std::size_t k = 0; k + 1 < b.tC.size(); ++k) {
        const double a = b.tC[k];
        const double z = b.tC[k + 1];
        const int n = std::max(1, static_cast<int>(std::ceil((z - a) / kIntegrationStep)));
        ts.push_back(a);
        fs.push_back(b.tF[k]);
        for (int j = 1; j < n; ++j) {
            const double t = a + (z - a) * j / n;
            ts.push_back(t);
            fs.push_back(ToLibraryT(t));
        }
    }
    ts.push_back(b.tC.back());
    fs.push_back(b.tF.back());

    std::vector<double> cp(ts.size());
    for (std::size_t k = 0; k < ts.size(); ++k) {
        LiquidRow r;
        if (!Library(libraryId, fs[k], percent, r)) return false;
        cp[k] = r.cp;
    }
    std::vector<double> cumulative(ts.size(), 0.0);
    for (std::size_t k = 1; k < ts.size(); ++k)
        cumulative[k] = cumulative[k - 1] + 0.5 * (cp[k] + cp[k - 1]) * (ts[k] - ts[k - 1]);

    // Integral at the reference: below the first sample with the first cp,
    // else interpolated between the samples around it.
    double atReference = 0.0;
    if (kReferenceC <= ts.front()) {
        atReference = -cp.front() * (ts.front() - kReferenceC);
    } else {
        const auto it = std::upper_bound(ts.begin(), ts.end(), kReferenceC);
        const std::size_t k = static_cast<std::size_t>(std::min<std::ptrdiff_t>(it - ts.begin(), ts.size() - 1));
        atReference = cumulative[k - 1] + cp[k - 1] * (kReferenceC - ts[k - 1]);
    }
    h.clear();
    std::size_t k = 0;
    for (double t : b.tC) {
        while (ts[k] != t) ++k;
        h.push_back(cumulative[k] - atReference);
    }
    return true;
}

bool RefusedState(const char* fluid, double tC, double percent)
{
    HXErrLog.RaiseError("WriteCoolantTables",
                        TableFile::Format("library refuses %s at T=%lf C, %lf %%", fluid, tC, percent));
    return false;
}

}  // namespace

double CoolantMaxConcentration(int id)
{
    static const double kMax[7] = {0.0, 0.5, 0.5, 0.2, 0.25, 0.3, 0.3};
    return id >= 1 && id <= 6 ? kMax[id] : 0.0;
}

double CoolantMaxTemperature(int id)
{
    return id == 1 || id == 2 ? 80.0 : 40.0;  // 176 degF for the glycols, else 104 degF
}

bool WriteCoolantTables(const std::filesystem::path& folder, const CoolantTableLayout& layout, bool binary)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string extension = binary ? ".bin" : ".tbl";

    // Water: one block, library id 1.
    {
        Block b;
        for (double t = layout.waterTmin; t <= layout.waterTmax + 1e-9; t += layout.waterStep) {
            b.tC.push_back(t);
            b.tF.push_back(ToLibraryT(t));
        }
        std::vector<double> h;
        if (b.tC.size() < 2 || !BlockEnthalpy(1, 0.0, b, h)) return RefusedState("Water", layout.waterTmin, 0.0);
        std::vector<double> rows;
        for (std::size_t k = 0; k < b.tC.size(); ++k) {
            LiquidRow r;
            if (!Library(1, b.tF[k], 0.0, r)) return RefusedState("Water", b.tC[k], 0.0);
            rows.insert(rows.end(), {b.tC[k], h[k], r.density, r.cp, r.conductivity, r.viscosity, r.freezing});
        }
        if (!WritePropertyTable(folder / ("Water" + extension), rows, 7, binary)) return false;
    }

    for (int id = 1; id <= 6; ++id) {
        const std::string name = CoolantPropertyDefinition::NameOf(id);
        const int libraryId = id + 1;
        const double tMax = CoolantMaxTemperature(id);
        std::vector<double> rows;
        const int steps = std::max(1, layout.concentrationSteps);
        for (int c = 0; c <= steps; ++c) {
            const double x = CoolantMaxConcentration(id) * c / steps;
            const double percent = 100.0 * x;
            LiquidRow top;
            if (!Library(libraryId, ToLibraryT(tMax), percent, top)) return RefusedState(name.c_str(), tMax, percent);
            // The block starts at the freezing point as the library reports it
            // (nudged up should rounding put it just outside the range).
            float startF = top.freezingF;
            LiquidRow probe;
            for (int tries = 0; tries < 8 && !Library(libraryId, startF, percent, probe); ++tries)
                startF = std::nextafter(startF, 1000.0f);
            const Block b = MakeBlock(startF, tMax, layout.solutionStep);
            std::vector<double> h;
            if (!BlockEnthalpy(libraryId, percent, b, h)) return RefusedState(name.c_str(), b.tC.front(), percent);
            for (std::size_t k = 0; k < b.tC.size(); ++k) {
                LiquidRow r;
                if (!Library(libraryId, b.tF[k], percent, r)) return RefusedState(name.c_str(), b.tC[k], percent);
                rows.insert(rows.end(),
                            {x, b.tC[k], h[k], r.density, r.cp, r.conductivity, r.viscosity, r.freezing});
            }
        }
        if (!WritePropertyTable(folder / (name + extension), rows, 8, binary)) return false;
    }
    return true;
}
