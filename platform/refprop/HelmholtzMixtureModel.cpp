/*
 * Answers property queries for a mixture by handing them to an equilibrium solver that works on
 * the raw equations of state, then moving energies and entropies onto the caller's reference
 * scale. That scale is a set of additive offsets, one per component weighted by mole fraction plus
 * one for the mixture. A target enthalpy or entropy has its offset taken off before the search,
 * and a flash result has it added afterwards. Setup must succeed before any query, because it
 * creates the solver. The factory at the end reads the equations and the pair parameters and runs
 * Setup itself.
 */
#include "platform/refprop/HelmholtzMixtureModel.h"

#include "platform/refprop/FluidFiles.h"
#include "platform/refprop/HelmholtzFluid.h"
#include "platform/refprop/HelmholtzModel.h"

#include <cmath>
#include <exception>
#include <filesystem>

namespace rplib {

namespace {
constexpr double kPa = 1e3;        // Pa per kPa
constexpr double kPerLitre = 1e3;  // mol/m3 per mol/L

// A reader's result, with what a failing stream may throw turned into the
// error text.
template <typename Read>
bool ReadGuarded(const std::filesystem::path& path, std::string& why, Read&& read) {
    // A read that merely returns false has put its own reason in why; only an exception overwrites
    // it here, with the path in front.
    try {
        return read();
    } catch (const std::exception& e) {
        why = path.string() + ": " + e.what();
        return false;
    }
}
}  // namespace

// Both vectors run in the same component order: index i means the same fluid in files_,
// equations_, the offsets and every composition z.
HelmholtzMixtureModel::HelmholtzMixtureModel(std::vector<PureFluid> files, std::vector<HelmholtzEquation> equations)
    : files_(std::move(files)), equations_(std::move(equations)) {
    hOffset_.assign(equations_.size(), 0.0);
    sOffset_.assign(equations_.size(), 0.0);
}

bool HelmholtzMixtureModel::Setup(const MixtureParameters& params, std::string& error) {
    if (!mix_.Setup(equations_, params, error)) return false;
    // The solver refers to mix_ rather than owning a mixture, so it is built only once mix_ is
    // ready, and this object must stay at its address while eq_ is in use.
    eq_ = std::make_unique<HelmholtzMixtureEquilibrium>(mix_);
    return true;
}

// Linear in composition: component offsets of 100 and 300 J/mol at z = (0.25, 0.75) give 25 + 225
// = 250, plus mixH_, which is added in full whatever z is.
double HelmholtzMixtureModel::HOffset(const std::vector<double>& z) const {
    double h = mixH_;
    for (std::size_t i = 0; i < z.size() && i < hOffset_.size(); ++i) h += z[i] * hOffset_[i];
    return h;
}

double HelmholtzMixtureModel::SOffset(const std::vector<double>& z) const {
    double s = mixS_;
    for (std::size_t i = 0; i < z.size() && i < sOffset_.size(); ++i) s += z[i] * sOffset_[i];
    return s;
}

// The offsets of a two-phase state are those of its overall composition: the
// phases' own offsets, weighted by the vapour fraction, add up to them.
FlashResult HelmholtzMixtureModel::Shifted(FlashResult r, const std::vector<double>& z) const {
    // Internal energy takes the same shift as enthalpy because the two differ by P/D, which no
    // reference state changes. Heat capacities stay as they are, the offsets being constant at
    // fixed composition.
    if (r.ierr != 0) return r;
    const double dh = HOffset(z), ds = SOffset(z);
    r.h += dh;
    r.e += dh;
    r.s += ds;
    return r;
}

bool HelmholtzMixtureModel::SaturationAtT(double T, const std::vector<double>& z, int kind, SaturationResult& r,
                                          std::string& err) const {
    return eq_->SaturationAtT(T, z, kind, r, err);
}

bool HelmholtzMixtureModel::SaturationAtP(double P, const std::vector<double>& z, int kind, SaturationResult& r,
                                          std::string& err) const {
    return eq_->SaturationAtP(P, z, kind, r, err);
}

FlashResult HelmholtzMixtureModel::FlashTP(double T, double P, const std::vector<double>& z) const {
    return Shifted(eq_->FlashTP(T, P, z), z);
}

FlashResult HelmholtzMixtureModel::FlashPH(double P, double h, const std::vector<double>& z) const {
    // With an offset of 5000 J/mol, a target of 12000 is searched for as 7000 on the raw scale,
    // and Shifted brings the answer back to 12000.
    return Shifted(eq_->FlashPH(P, h - HOffset(z), z), z);
}

FlashResult HelmholtzMixtureModel::FlashPS(double P, double s, const std::vector<double>& z) const {
    return Shifted(eq_->FlashPS(P, s - SOffset(z), z), z);
}

FlashResult HelmholtzMixtureModel::FlashPQ(double P, double q, const std::vector<double>& z) const {
    return Shifted(eq_->FlashPQ(P, q, z), z);
}

FlashResult HelmholtzMixtureModel::FlashTQ(double T, double q, const std::vector<double>& z) const {
    return Shifted(eq_->FlashTQ(T, q, z), z);
}

FlashResult HelmholtzMixtureModel::FlashTD(double T, double D, const std::vector<double>& z) const {
    return Shifted(eq_->FlashTD(T, D, z), z);
}

bool HelmholtzMixtureModel::DensityTP(double T, double P, const std::vector<double>& z, Phase phase, double& D,
                                      std::string& err) const {
    return eq_->DensityTP(T, P, z, phase, D, err);
}

// Evaluates the equation at the given density as one homogeneous phase, with no test for a split
// into two; FlashTD is the call that goes through the solver.
bool HelmholtzMixtureModel::StateTD(double T, double D, const std::vector<double>& z, PhaseState& st) const {
    // Written as !(T > 0.0) so that NaN is refused too. The length of z is tested first, so
    // MaxDensity is not asked about a mismatched composition.
    if (z.size() != mix_.Count() || !(T > 0.0) || !(D > 0.0) || !std::isfinite(T) || !std::isfinite(D) ||
        D * kPerLitre > mix_.MaxDensity(z))
        return false;
    const double rho = D * kPerLitre;
    const HelmholtzState h = mix_.State(T, rho, z);
    st = PhaseState{};
    st.T = T;
    st.P = h.p / kPa;
    st.D = D;
    st.e = h.u + HOffset(z);
    st.h = h.h + HOffset(z);
    st.s = h.s + SOffset(z);
    st.cv = h.cv;
    st.cp = h.cp;
    st.w = h.w;
    // Joule-Thomson coefficient -(dh/dP)_T / cp [K/kPa].
    st.hjt = (T * h.dpdT / (rho * h.dpdrho) - 1.0) / (rho * h.cp) * kPa;
    // Here st is already filled, so after a false return its contents must not be used.
    return std::isfinite(st.P) && std::isfinite(st.h);
}

void HelmholtzMixtureModel::Critical(const std::vector<double>& z, double& Tc, double& Pc, double& Dc) const {
    if (z.size() != mix_.Count()) {
        Tc = Pc = Dc = 0.0;
        return;
    }
    // The true critical point; where its conditions have no root the
    // pseudo-critical point is the best estimate left.
    std::string err;
    // The reason for a failure is dropped because the caller gets an estimate either way, and
    // nothing in the result tells which of the two points it is.
    if (!eq_->CriticalPoint(z, Tc, Pc, Dc, err)) eq_->PseudoCritical(z, Tc, Pc, Dc);
}

std::string HelmholtzMixtureModel::SetReference(const std::string& ref, const std::vector<double>& z) {
    // Cleared before anything else because the StateTD call further down adds these offsets
    // itself; the liquid state there must carry the components' offsets alone.
    mixH_ = mixS_ = 0.0;
    bool allIIR = true;
    for (std::size_t i = 0; i < equations_.size(); ++i) {
        ReferencePoint point;
        if (!ResolveReference(ref, files_[i], point)) return "unknown reference state \"" + ref + "\"";
        // Stays true only if every component resolves to the fixed point 273.15 K, 200 kJ/kg and 1
        // kJ/(kg K); one that refers to its normal boiling point turns it off.
        allIIR = allIIR && !point.atNormalBoilingPoint && point.T == 273.15 && point.h == 200.0 && point.s == 1.0;
        // Each component's offsets are those its own model sets for this
        // reference: read back as the difference to the raw equation at a
        // dilute-gas state every equation covers.
        HelmholtzModel pure(equations_[i], files_[i]);
        const std::string err = pure.SetReference(ref, {});
        if (!err.empty()) return err;
        // The two evaluations take different units: StateTD gets 1e-3 mol/L, the raw equation the
        // same density as 1 mol/m3.
        const double T = 300.0, D = 1e-3;
        PhaseState st;
        if (!pure.StateTD(T, D, {1.0}, st)) return "no reference state for " + equations_[i].name;
        const HelmholtzState raw = helmholtzState(equations_[i], T, D * kPerLitre);
        hOffset_[i] = st.h - raw.h;
        sOffset_[i] = st.s - raw.s;
    }
    // Component offsets put each pure fluid on the reference, but mixing moves the mixture's own
    // liquid off it. This step brings the bubble-point liquid of z at 273.15 K back to the
    // reference values. If that state cannot be found, the mixture offsets stay zero and the call
    // still succeeds.
    if (allIIR && z.size() == mix_.Count()) {
        SaturationResult s;
        std::string err;
        PhaseState L;
        if (eq_->SaturationAtT(273.15, z, 1, s, err) && StateTD(273.15, s.Dl, z, L)) {
            const double M = mix_.MolarMass(z) * 1e3;  // g/mol: kJ/kg times g/mol is J/mol
            // For M = 80 g/mol the target is 200 * 80 = 16000 J/mol; a liquid at 15500 gives mixH_
            // = 500.
            mixH_ = 200.0 * M - L.h;
            mixS_ = 1.0 * M - L.s;
        }
    }
    return {};
}

// Returns null with the reason in why on any failure. The order of files becomes the component
// order of every composition passed to the model.
std::unique_ptr<HelmholtzMixtureModel> MakeHelmholtzMixtureModel(const std::vector<PureFluid>& files,
                                                                 std::string& why) {
    namespace fs = std::filesystem;
    if (files.size() < 2) {
        why = "a mixture needs two fluids or more";
        return nullptr;
    }
    std::vector<HelmholtzEquation> equations;
    for (const PureFluid& f : files) {
        if (f.helmholtzFile.empty()) {
            why = f.name + " has no reference equation";
            return nullptr;
        }
        const fs::path p = ResolvePathIgnoringCase(f.helmholtzFile);
        if (p.empty()) {
            why = "reference equation file not found: " + f.helmholtzFile;
            return nullptr;
        }
        HelmholtzEquation eq;
        if (!ReadGuarded(p, why, [&] { return readHelmholtzFluidFile(p, eq, why); })) return nullptr;
        equations.push_back(std::move(eq));
    }
    // The pair file is looked for only in the directory of the first fluid's equation, wherever
    // the other fluids' files lie. The loop has already resolved this same path, so it is not
    // empty here.
    const fs::path first = ResolvePathIgnoringCase(files[0].helmholtzFile);
    const fs::path pairs = ResolvePathIgnoringCase((first.parent_path() / "binary_pairs.hmx").string());
    if (pairs.empty()) {
        why = "binary pair file not found beside " + first.string();
        return nullptr;
    }
    MixtureParameters params;
    if (!ReadGuarded(pairs, why, [&] { return readMixtureParametersFile(pairs, params, why); })) return nullptr;
    auto model = std::make_unique<HelmholtzMixtureModel>(files, std::move(equations));
    // A model whose Setup fails is destroyed here, so no caller receives one without a solver.
    if (!model->Setup(params, why)) return nullptr;
    return model;
}

}  // namespace rplib
