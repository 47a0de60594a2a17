#pragma once
// Transport and surface tension of the library's set-up: a fluid whose files
// include a reference transport file (fluids/helmholtz/<NAME>.htr) gets its
// published correlations, a blend the fitted mixture model corrected by its
// components' reference-to-fitted ratios (ReferenceTransport.h), and a
// property no reference model covers stays with the fitted model.

#include "platform/refprop/CubicEos.h"
#include "platform/refprop/Transport.h"

#include <filesystem>
#include <vector>

namespace rplib {

// As ComputeTransport: T [K], rho [mol/L], cp0 the mixture's ideal-gas molar
// heat capacity [J/(mol K)]; eta [uPa s], tcx [W/(m K)]. fluids and
// components describe the same components in the same order. folder holds
// the reference transport files (empty: fitted models only).
TransportResult ComputeTransportWithReference(const std::filesystem::path& folder,
                                              const std::vector<PureFluid>& fluids,
                                              const std::vector<TransportComponent>& components,
                                              const std::vector<double>& x, double T, double rho, double cp0);

// As ComputeSurfaceTension: sigma [N/m] at T [K].
SurfaceTensionResult ComputeSurfaceTensionWithReference(const std::filesystem::path& folder,
                                                        const std::vector<PureFluid>& fluids,
                                                        const std::vector<TransportComponent>& components,
                                                        const std::vector<double>& x, double T);

}  // namespace rplib
