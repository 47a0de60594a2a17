/*
 * Chooses between reference correlations and the fitted corresponding-states model for transport
 * properties and surface tension. Both entry points first gather the reference fluids of the
 * components and stop if a file is in error. A single fluid with a reference takes its values from
 * it directly. A mixture starts from the fitted result, which is then scaled, either by the ratio
 * of a matching pseudo-pure blend to the fitted model at the blend's standard composition or by a
 * correction built from the components. The reference functions work in SI units with mol/m3, so
 * values are converted on the way in and out.
 */
#include "platform/refprop/TransportRouting.h"

#include "platform/refprop/ReferenceTransport.h"

#include <cmath>
#include <memory>
#include <string>

namespace rplib {

namespace {

// The same numbers ComputeTransport uses for a refused fluid record (5) and an unacceptable
// temperature (2).
constexpr int kErrReferenceFile = 5;
constexpr int kErrRange = 2;

// The components' reference fluids (null where a component has none). A
// reference file that exists but cannot be read is an error, never a silent
// return to the fitted model.
struct ReferenceSet {
    // Owns the fluids, while blend holds bare pointers to them, so the set must stay alive as long
    // as blend is used. Both have one element per component, in set-up order.
    std::vector<std::shared_ptr<const ReferenceFluid>> fluids;
    std::vector<BlendComponent> blend;
    bool any = false;
    // A pseudo-pure blend of exactly these components, and its standard
    // composition in the set-up's component order.
    std::shared_ptr<const ReferenceFluid> pseudoPure;
    std::vector<double> standard;
    std::string error;
};

// With an empty folder nothing is looked up and any stays false, which sends the callers to the
// fitted model. components must have at least as many elements as fluids.
ReferenceSet FindReferences(const std::filesystem::path& folder, const std::vector<PureFluid>& fluids,
                            const std::vector<TransportComponent>& components) {
    ReferenceSet set;
    for (std::size_t i = 0; i < fluids.size(); ++i) {
        std::shared_ptr<const ReferenceFluid> f;
        if (!folder.empty()) {
            std::string err;
            f = findReferenceFluid(folder, fluids[i].name, err);
            // Only the first error is kept.
            if (!err.empty() && set.error.empty()) set.error = err;
        }
        set.any = set.any || f != nullptr;
        // Must come before the move below, which leaves f null. The factor 1000 turns mol/L into
        // mol/m3.
        set.blend.push_back({f.get(), components[i].Tc, components[i].rhoc * 1000.0});
        set.fluids.push_back(std::move(f));
    }
    if (fluids.size() > 1 && !folder.empty() && set.error.empty()) {
        std::vector<std::string> names;
        for (const auto& f : fluids) names.push_back(f.name);
        set.pseudoPure = findPseudoPureBlend(folder, names, set.error);
        if (set.pseudoPure) {
            // The outer loop runs over the set-up, so the fractions come out in its order: a blend
            // file listing B 0.4, A 0.6 for a set-up A, B gives {0.6, 0.4}.
            for (const auto& f : fluids)
                for (const auto& b : set.pseudoPure->model.blend)
                    if (b.component == f.name) set.standard.push_back(b.x);
            set.any = true;
        }
    }
    return set;
}

// The fitted model's ideal-gas cp of the composition x [J/(mol K)].
double IdealCp(const std::vector<PureFluid>& fluids, const std::vector<double>& x, double T) {
    double cp = 0;
    for (std::size_t i = 0; i < fluids.size(); ++i) {
        double c = 0, h = 0, s = 0;
        fluids[i].IdealGas(T, c, h, s);
        cp += x[i] * c;
    }
    return cp;
}

}  // namespace

TransportResult ComputeTransportWithReference(const std::filesystem::path& folder,
                                              const std::vector<PureFluid>& fluids,
                                              const std::vector<TransportComponent>& components,
                                              const std::vector<double>& x, double T, double rho, double cp0) {
    const ReferenceSet refs = FindReferences(folder, fluids, components);
    TransportResult r;
    if (!refs.error.empty()) {
        r.ierr = kErrReferenceFile;
        r.herr = "[TRNPRP] " + refs.error;
        return r;
    }
    // Without any reference the plain model answers; a mismatch in lengths also goes there, before
    // x is used alongside the reference data.
    if (!refs.any || fluids.size() != x.size()) return ComputeTransport(components, x, T, rho, cp0);

    // Component i's fitted model alone, in SI units and mol/m3.
    const FittedComponentTransport fitted = [&](std::size_t i, double Ti, double rhoi) {
        double cp = 0, h = 0, s = 0;
        fluids[i].IdealGas(Ti, cp, h, s);
        const TransportResult f = ComputeTransport({components[i]}, {1.0}, Ti, rhoi / 1000.0, cp);
        return FittedTransport{f.eta * 1e-6, f.tcx, f.ierr <= 0};
    };
    // Here any can only have been set by the fluid itself, since blends are looked up for two or
    // more fluids; fluids[0] is therefore not null.
    if (fluids.size() == 1) {
        const FittedTransport ref = referenceComponentTransport(*refs.fluids[0], 0, T, rho * 1000.0, fitted);
        if (!ref.ok) {
            r.ierr = kErrRange;
            r.herr = "[TRNPRP] state outside the range of the transport correlations of " + fluids[0].name;
            return r;
        }
        r.eta = ref.eta * 1e6;
        r.tcx = ref.tcx;
        return r;
    }
    r = ComputeTransport(components, x, T, rho, cp0);
    if (r.ierr > 0) return r;
    if (refs.pseudoPure) {
        // The blend's own published correlations hold at its standard
        // composition; the fitted mixture model carries their ratio to it
        // over to the compositions of the phases (a continuous model that is
        // exactly the published one at the standard composition).
        const ReferenceFluid& pp = *refs.pseudoPure;
        // The fitted mixture model at the standard composition.
        const FittedComponentTransport fittedBlend = [&](std::size_t, double Ti, double rhoi) {
            const TransportResult f =
                ComputeTransport(components, refs.standard, Ti, rhoi / 1000.0, IdealCp(fluids, refs.standard, Ti));
            return FittedTransport{f.eta * 1e-6, f.tcx, f.ierr <= 0};
        };
        // Evaluated at the mixture's own T and rho, so that the ratio below compares both models
        // at one state.
        const FittedTransport s = fittedBlend(0, T, rho * 1000.0);
        if (!s.ok) {
            r.ierr = kErrRange;
            r.herr = "[TRNPRP] the fitted model of " + pp.model.name + " fails at its standard composition";
            return r;
        }
        const FittedTransport ref = referenceComponentTransport(pp, 0, T, rho * 1000.0, fittedBlend);
        if (!ref.ok) {
            r.ierr = kErrRange;
            r.herr = "[TRNPRP] state outside the range of the transport correlations of " + pp.model.name;
            return r;
        }
        // With a fitted 200 at x, 180 at the standard composition and a reference of 189, the
        // result is 200 * 189 / 180 = 210. At x equal to the standard composition the fitted
        // values cancel and the reference remains.
        r.eta *= ref.eta / s.eta;
        r.tcx *= ref.tcx / s.tcx;
        return r;
    }
    // The corrections are logarithms: 0 leaves the fitted value unchanged, 0.05 raises it by about
    // 5 percent.
    const BlendCorrection c = blendCorrection(refs.blend, x, T, rho * 1000.0, fitted);
    r.eta *= std::exp(c.lnEta);
    r.tcx *= std::exp(c.lnTcx);
    return r;
}

SurfaceTensionResult ComputeSurfaceTensionWithReference(const std::filesystem::path& folder,
                                                        const std::vector<PureFluid>& fluids,
                                                        const std::vector<TransportComponent>& components,
                                                        const std::vector<double>& x, double T) {
    const ReferenceSet refs = FindReferences(folder, fluids, components);
    SurfaceTensionResult r;
    if (!refs.error.empty()) {
        r.ierr = kErrReferenceFile;
        r.herr = "[SURFT] " + refs.error;
        return r;
    }
    // The null test matters because any has not been consulted yet. A reference without a surface
    // tension falls through to the fitted model.
    if (fluids.size() == 1 && refs.fluids[0] && refs.fluids[0]->model.sigma.present) {
        r.sigma = referenceSurfaceTension(refs.fluids[0]->model.sigma, T);
        return r;
    }
    r = ComputeSurfaceTension(components, x, T);
    // A zero or negative sigma is returned as it is, since scaling could not make it meaningful.
    if (r.ierr > 0 || !refs.any || fluids.size() != x.size() || !(r.sigma > 0)) return r;
    if (refs.pseudoPure) {
        if (!refs.pseudoPure->model.sigma.present) return r;
        const SurfaceTensionResult s = ComputeSurfaceTension(components, refs.standard, T);
        // Unlike the transport route, a failure at the standard composition is not reported as an
        // error: the uncorrected fitted value is returned. The test also keeps the division below
        // away from zero.
        if (s.ierr > 0 || !(s.sigma > 0)) return r;
        r.sigma *= referenceSurfaceTension(refs.pseudoPure->model.sigma, T) / s.sigma;
        return r;
    }
    const FittedComponentSurfaceTension fitted = [&](std::size_t i, double Ti) {
        const SurfaceTensionResult f = ComputeSurfaceTension({components[i]}, {1.0}, Ti);
        // The callback returns a bare number, so -1 marks a failure.
        return f.ierr > 0 ? -1.0 : f.sigma;
    };
    r.sigma *= std::exp(blendSurfaceTensionCorrection(refs.blend, x, T, fitted));
    return r;
}

}  // namespace rplib
