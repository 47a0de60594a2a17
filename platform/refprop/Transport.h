#pragma once
// Transport properties (viscosity, thermal conductivity) and surface tension
// of pure fluids and mixtures for our property library. The equation of state
// supplies the state (temperature, molar density) and the critical constants;
// this module turns them into transport values by a corresponding-states
// method with fluid-specific corrections read from the fluid files.

#include <string>
#include <vector>

namespace rplib {

// Fitted corrections of one fluid, read from the "TRN" lines of its fluid
// file. A default-constructed record means "no corrections": the
// corresponding-states estimate is used as it is.
// The line format is described in TransportModel.h.
struct TransportParams {
    std::vector<std::pair<std::string, std::vector<double>>> entries;  // key -> coefficients
    // First malformed transport line met: its error code and message. A
    // record that carries an error is refused by ComputeTransport and
    // ComputeSurfaceTension, so a damaged file never yields numbers.
    int ierr = 0;
    std::string herr;
};

// Consumes one line of a fluid file when it is a transport line (its first
// word begins with "TRN"); returns false for every other line. A malformed
// transport line is consumed as well (true) but leaves ierr/herr set.
bool ParseTransportLine(TransportParams& params, const std::string& line);

// One component of the fluid as the equation of state knows it.
struct TransportComponent {
    const TransportParams* params = nullptr;  // may be null: no corrections
    double M = 0.0;      // molar mass [g/mol]
    double Tc = 0.0;     // critical temperature [K]
    double Pc = 0.0;     // critical pressure [kPa]
    double rhoc = 0.0;   // critical density [mol/L]
    double omega = 0.0;  // acentric factor [-]
};

struct TransportResult {
    double eta = 0.0;  // dynamic viscosity [uPa s]
    double tcx = 0.0;  // thermal conductivity [W/m K]
    int ierr = 0;      // 0 ok, positive on failure
    std::string herr;  // message on failure
};

// Transport of a single phase of composition x (mole fractions, summing to 1)
// at temperature T [K] and molar density rho [mol/L]; cp0 is the mixture's
// ideal-gas molar heat capacity at T [J/mol K].
TransportResult ComputeTransport(const std::vector<TransportComponent>& components,
                                 const std::vector<double>& x, double T, double rho, double cp0);

struct SurfaceTensionResult {
    double sigma = 0.0;  // [N/m]
    int ierr = 0;
    std::string herr;
};

// Surface tension of the saturated liquid of composition x at T [K].
SurfaceTensionResult ComputeSurfaceTension(const std::vector<TransportComponent>& components,
                                           const std::vector<double>& x, double T);

}  // namespace rplib
