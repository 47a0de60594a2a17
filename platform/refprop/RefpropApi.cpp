// The exported routines of librefprop.so. The library keeps one set-up (the
// fluid or mixture of the last SETUP or SETMIX) for the process, as the
// engine's binding expects; every routine works on it.

#include "platform/refprop/RefpropApi.h"

#include "platform/refprop/CubicModel.h"
#include "platform/refprop/FluidFiles.h"
#include "platform/refprop/HelmholtzFluid.h"
#include "platform/refprop/HelmholtzMixtureModel.h"
#include "platform/refprop/HelmholtzModel.h"
#include "platform/refprop/SaturationExpansion.h"
#include "platform/refprop/Transport.h"
#include "platform/refprop/TransportRouting.h"
#include "platform/refprop/ReferenceTransport.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace rplib {
namespace {

namespace fs = std::filesystem;

// Filled by LoadComponents and read by the exported routines through State(). mix and model belong
// together: MakeModel builds model from mix and, for reference equations, writes molar masses back
// into mix, so neither may be replaced without the other.
struct LibraryState {
    // The fluid files as read: molar masses, the transport model's data and
    // the cubic equation of fluids without a reference equation.
    CubicMixture mix;
    // The thermodynamic model every routine works on.
    std::unique_ptr<ThermoModel> model;
    // Becomes true at the end of LoadComponents, once model exists. Routines test it before they
    // dereference model, so it must not be set earlier.
    bool ready = false;
    // Critical point carried by a predefined mixture's file, valid for its
    // own composition.
    bool hasFileCritical = false;
    std::vector<double> fileZ;
    double fileTc = 0.0, filePc = 0.0, fileDc = 0.0;
    std::string reference = "DEF";
    // What the last set-up did without (a pure fluid's saturation
    // expansions missing or refused): SETUP and SETMIX answer it as a
    // warning, and saturation is solved exactly.
    std::string warning;
};

// Constructed on the first call and kept until the process ends. A reference to it stays valid
// across set-ups, but pointers into mix or model do not, because each set-up replaces both.
LibraryState& State() {
    static LibraryState state;
    return state;
}

// Positive codes mean the call failed. kErrInput covers bad arguments as well as calculations that
// threw or did not succeed, so the text in herr is what tells them apart; kErrSetup means that no
// usable set-up stands.
constexpr int kErrInput = 1;
constexpr int kErrFile = 101;
constexpr int kErrSetup = 501;
constexpr int kWarnExpansions = -117;  // negative: a warning, the set-up stands

void SetError(int* ierr, char* herr, long lherr, int code, const std::string& message) {
    if (ierr) *ierr = code;
    ToFixed(message, herr, lherr);
}

void ClearError(int* ierr, char* herr, long lherr) {
    if (ierr) *ierr = 0;
    ToFixed("", herr, lherr);
}

bool Ready(int* ierr, char* herr, long lherr) {
    if (State().ready) return true;
    SetError(ierr, herr, lherr, kErrSetup, "no fluid set up: call SETUP or SETMIX first");
    return false;
}

// The composition of the caller, normalised; a pure fluid needs none.
bool ReadComposition(const double* x, std::vector<double>& z, std::string& err) {
    // The length of x is not passed in, so the caller's array must hold at least as many entries
    // as the set-up has components. For a pure fluid x is not even looked at and may be null.
    const std::size_t n = State().mix.Count();
    z.assign(n, 0.0);
    if (n == 1) {
        z[0] = 1.0;
        return true;
    }
    if (x == nullptr) {
        err = "no composition given";
        return false;
    }
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        // Written as a negated comparison so that NaN, which fails every comparison, is refused
        // along with negative values; isfinite then catches infinity.
        if (!(x[i] >= 0.0) || !std::isfinite(x[i])) {
            err = "composition has a negative or invalid mole fraction";
            return false;
        }
        z[i] = x[i];
        sum += x[i];
    }
    if (!(sum > 0.0)) {
        err = "mole fractions sum to zero";
        return false;
    }
    // Amounts need not add up to one: {2, 6} has the sum 8 and becomes {0.25, 0.75}. The test
    // above guarantees a positive divisor.
    for (double& v : z) v /= sum;
    return true;
}

// Writes one entry per element of v and leaves the rest of the caller's array as it was. A null
// out means the caller does not want the composition.
void WriteComposition(const std::vector<double>& v, double* out) {
    if (out == nullptr) return;
    for (std::size_t i = 0; i < v.size(); ++i) out[i] = v[i];
}

// Cuts a list at the bars and drops blank pieces, so a bar at the end adds no entry: "A.FLD |
// B.FLD|" gives "A.FLD" and "B.FLD". The list that SETMIXdll hands back ends in such a bar.
std::vector<std::string> SplitFiles(const std::string& list) {
    std::vector<std::string> files;
    std::string cur;
    for (char c : list) {
        if (c == '|') {
            std::string t = cur;
            while (!t.empty() && t.back() == ' ') t.pop_back();
            std::size_t f = 0;
            while (f < t.size() && t[f] == ' ') ++f;
            if (f < t.size()) files.push_back(t.substr(f));
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    std::size_t f = 0;
    while (f < cur.size() && cur[f] == ' ') ++f;
    if (f < cur.size()) files.push_back(cur.substr(f));
    return files;
}

// Applies the reference state named by hrf; z is a blend's composition.
std::string ApplyReference(const std::string& hrf, const std::vector<double>& z) {
    // Needs st.model, so it can run only after a successful LoadComponents. An empty name counts
    // as "DEF", and st.reference changes only when the model accepts the name, so a refusal leaves
    // the earlier name recorded.
    LibraryState& st = State();
    const std::string ref = ToUpper(hrf.empty() ? std::string("DEF") : hrf);
    const std::string err = st.model->SetReference(ref, z);
    if (err.empty()) st.reference = ref;
    return err;
}

// The saturation expansions beside a pure fluid's equation file (the same
// name with ".hsx"), checked against the equation: the file's own checks and
// one exact equilibrium halfway along the curve. Returns what went wrong,
// empty when the model has them. The engine sets a fluid up again whenever
// another fluid object has used the library in between: expansions already
// checked are kept for the process, for the same file (path, size and
// time) and the same equation.
std::string LoadExpansions(HelmholtzModel& model, const fs::path& equationFile) {
    fs::path file = equationFile;
    file.replace_extension(".hsx");
    const fs::path found = ResolvePathIgnoringCase(file.string());
    const std::string fallback = ": saturation is solved exactly";
    if (found.empty()) return "saturation expansions not found: " + file.string() + fallback;
    static std::map<std::string, std::shared_ptr<const SaturationExpansions>> checked;
    std::error_code ec;
    const auto size = fs::file_size(found, ec);
    const auto time = fs::last_write_time(found, ec).time_since_epoch().count();
    // The key joins path, size, time and the equation's fingerprint, so replacing the file or
    // changing the equation gives a new key and forces a fresh check instead of reusing expansions
    // fitted to something else.
    const std::string key = found.string() + "|" + std::to_string(size) + "|" + std::to_string(time) + "|" +
                            std::to_string(saturationFingerprint(model.Equation()));
    // When ec reports a failure the key does not identify the file reliably, so the cache is
    // neither searched here nor filled below; the expansions are then read and checked again at
    // each set-up.
    if (!ec) {
        auto it = checked.find(key);
        if (it != checked.end()) {
            model.UseSaturationExpansions(it->second);
            return {};
        }
    }
    auto sx = std::make_shared<SaturationExpansions>();
    std::string error;
    try {
        if (!readSaturationExpansionsFile(found, model.Equation(), *sx, error))
            return "saturation expansions refused: " + error + fallback;
    } catch (const std::exception& e) {
        return "saturation expansions refused: " + found.string() + ": " + e.what() + fallback;
    }
    // Takes the middle interval and the middle of its temperature range: with four intervals this
    // is index 2, and if that one runs from 300 to 310 the test temperature is 305.
    const auto& iv = sx->Intervals()[sx->Intervals().size() / 2];
    const double T = 0.5 * (iv.Ta + iv.Tb);
    double p = 0, l = 0, v = 0, pe = 0, le = 0, ve = 0;
    // Pressure and both densities must agree with the exact solution to a relative 1e-9:
    // 1000.0000005 against 1000 is off by 5e-10 and passes, 1000.000002 is off by 2e-9 and is
    // refused. The negated comparisons also refuse NaN. The check runs before the model receives
    // the expansions.
    if (!sx->AtT(T, p, l, v) || !model.ExactSaturationAtT(T, pe, le, ve) || !(std::fabs(p / pe - 1.0) < 1e-9) ||
        !(std::fabs(l / le - 1.0) < 1e-9) || !(std::fabs(v / ve - 1.0) < 1e-9))
        return "saturation expansions refused: " + found.string() + ": they do not reproduce the equation's equilibrium" +
               fallback;
    if (!ec) {
        // Bounds the cache for a process that goes through many fluids. Everything is dropped at
        // 64 entries; the cost is only that those files are checked once more when next set up.
        if (checked.size() >= 64) checked.clear();
        // Must come before the std::move below, which empties sx; in the other order a null
        // pointer would be cached and handed to the next model with this key.
        checked[key] = sx;
    }
    model.UseSaturationExpansions(std::move(sx));
    return {};
}

// The model of the fluids just loaded: the reference Helmholtz equation of a
// pure or pseudo-pure fluid whose file names one, the cubic equation of the
// fluid files otherwise. A mixture model of reference equations plugs in
// here, for mixtures whose every component has one.
std::string MakeModel(LibraryState& st) {
    // Picks one of three models in order: a single fluid with its own equation file, a multi-fluid
    // mixture, then the cubic equation. For a single fluid that names an equation file, a missing
    // or unreadable file is an error and does not fall back to the cubic equation, so the caller
    // never gets the simpler model unnoticed.
    if (st.mix.Count() == 1 && !st.mix.components[0].helmholtzFile.empty()) {
        const PureFluid& f = st.mix.components[0];
        const fs::path p = ResolvePathIgnoringCase(f.helmholtzFile);
        if (p.empty()) return "reference equation file not found: " + f.helmholtzFile;
        HelmholtzEquation eq;
        std::string error;
        try {
            if (!readHelmholtzFluidFile(p, eq, error)) return error;
        } catch (const std::exception& e) {
            return p.string() + ": " + e.what();
        }
        // Mass units follow the equation's own molar mass (that of the
        // fluid file may be rounded).
        st.mix.components[0].M = eq.molarMass * 1e3;
        auto model = std::make_unique<HelmholtzModel>(std::move(eq), st.mix.components[0]);
        // Expansions are looked for only when the equation's saturation rule is equal Gibbs
        // energy. A problem with them goes into st.warning instead of being returned, because the
        // model can still solve saturation exactly and the set-up should stand.
        if (model->Equation().saturation == SaturationRule::EqualGibbs) st.warning = LoadExpansions(*model, p);
        st.model = std::move(model);
        return {};
    }
    if (st.mix.Count() > 1) {
        // A blend of reference fluids whose pairs all have mixing parameters
        // runs on the multi-fluid model; any other stays on the cubic one.
        std::string why;
        // A null result is not an error here: control falls through to the cubic model. On success
        // the molar masses are taken from the equations, as for a pure fluid, so that mass
        // conversions and the model agree.
        if (auto model = MakeHelmholtzMixtureModel(st.mix.components, why)) {
            for (std::size_t i = 0; i < st.mix.Count(); ++i)
                st.mix.components[i].M = model->Mixture().Fluid(i).molarMass * 1e3;
            st.model = std::move(model);
            return {};
        }
    }
    st.model = std::make_unique<CubicModel>(st.mix);
    return {};
}

// Loads nc fluid files and the interaction file into the library state.
std::string LoadComponents(const std::vector<std::string>& files, const std::string& hfmix) {
    // The old set-up is invalidated before any file is touched, so a failure on the way leaves the
    // library refusing calls instead of answering for the previous fluid. The new components are
    // gathered in a local mix and moved into the state only once all files are read.
    LibraryState& st = State();
    st.ready = false;
    st.hasFileCritical = false;
    st.model.reset();
    st.warning.clear();
    CubicMixture mix;
    for (const auto& file : files) {
        const fs::path p = ResolvePathIgnoringCase(file);
        if (p.empty()) return "fluid file not found: " + file;
        try {
            mix.components.push_back(ReadFluidFile(p));
        } catch (const std::exception& e) {
            return e.what();
        }
    }
    mix.ResetInteraction();
    // Interaction parameters and the mixture parameter set matter only with two or more
    // components; a pure fluid skips the interaction file altogether, so its name may be empty or
    // wrong.
    if (mix.Count() > 1) {
        for (auto& c : mix.components) c.UseMixtureSet();
        const fs::path bnc = ResolvePathIgnoringCase(hfmix);
        // A missing interaction file gives an empty table, not an error. Pairs absent from the
        // table keep the value that ResetInteraction gave them.
        const InteractionTable table = bnc.empty() ? InteractionTable{} : ReadInteractionFile(bnc);
        for (std::size_t i = 0; i < mix.Count(); ++i)
            for (std::size_t j = 0; j < mix.Count(); ++j) {
                if (i == j) continue;
                auto it = table.find(PairKey(mix.components[i].name, mix.components[j].name));
                if (it != table.end()) mix.kij[i][j] = it->second;
            }
    }
    // MakeModel works on st.mix, so the move has to come first; ready follows only when the model
    // has been built.
    st.mix = std::move(mix);
    const std::string err = MakeModel(st);
    if (!err.empty()) return err;
    st.ready = true;
    return {};
}

// The status of a set-up that stands: clear, or its warning.
void EndSetup(int* ierr, char* herr, long lherr) {
    // A warning leaves ready set and reports a negative code with its text. Callers must therefore
    // test for a positive code to detect failure; testing for nonzero would reject a set-up that
    // works.
    if (State().warning.empty())
        ClearError(ierr, herr, lherr);
    else
        SetError(ierr, herr, lherr, kWarnExpansions, State().warning);
}

// A null pointer skips that output. The flash routines use this to leave out the quantities the
// caller supplied, so that a result does not overwrite the input with a slightly different solved
// value.
void FillFlashOutputs(const FlashResult& r, double* t, double* p, double* D, double* Dl, double* Dv,
                      double* x, double* y, double* q, double* e, double* h, double* s, double* cv,
                      double* cp, double* w) {
    if (t) *t = r.T;
    if (p) *p = r.P;
    if (D) *D = r.D;
    if (Dl) *Dl = r.Dl;
    if (Dv) *Dv = r.Dv;
    WriteComposition(r.x, x);
    WriteComposition(r.y, y);
    if (q) *q = r.q;
    if (e) *e = r.e;
    if (h) *h = r.h;
    if (s) *s = r.s;
    if (cv) *cv = r.cv;
    if (cp) *cp = r.cp;
    if (w) *w = r.w;
}

// Refuses null pointers as well as NaN and infinity, so code after a successful check may
// dereference the arguments. That is why it stands before the sign tests in conditions such as the
// one in THERMdll.
bool FiniteInputs(std::initializer_list<const double*> values) {
    for (const double* v : values)
        if (v == nullptr || !std::isfinite(*v)) return false;
    return true;
}

// Runs a flash and writes its outputs and status.
template <typename F>
void RunFlash(F&& flash, double* z, double* t, double* p, double* D, double* Dl, double* Dv, double* x,
              double* y, double* q, double* e, double* h, double* s, double* cv, double* cp, double* w,
              int* ierr, char* herr, long lherr) {
    // The order is set-up, composition, flash, outputs. Each failure returns before
    // FillFlashOutputs, so on an error the caller's result variables keep their old contents and
    // only the status tells. Exceptions are turned into an error code here because they must not
    // cross the C interface.
    if (!Ready(ierr, herr, lherr)) return;
    std::vector<double> comp;
    std::string err;
    if (!ReadComposition(z, comp, err)) {
        SetError(ierr, herr, lherr, kErrInput, err);
        return;
    }
    FlashResult r;
    try {
        r = flash(comp);
    } catch (const std::exception& ex) {
        r.ierr = kErrInput;
        r.herr = ex.what();
    }
    // Only a positive code stops the routine; with a zero or negative one the results are written
    // and the status is cleared.
    if (r.ierr > 0) {
        SetError(ierr, herr, lherr, r.ierr, r.herr);
        return;
    }
    FillFlashOutputs(r, t, p, D, Dl, Dv, x, y, q, e, h, s, cv, cp, w);
    ClearError(ierr, herr, lherr);
}

std::vector<TransportComponent> TransportComponents() {
    std::vector<TransportComponent> out;
    // Iterates by reference on purpose: c.params points into State().mix, and a copied loop
    // variable would leave it dangling. The returned list is valid only until the next set-up
    // replaces the components.
    for (const auto& f : State().mix.components) {
        TransportComponent c;
        c.params = &f.transport;
        c.M = f.M;
        c.Tc = f.Tc;
        c.Pc = f.Pc;
        // Without a positive critical density in the fluid file it is estimated from the
        // compressibility factor Zc: the critical molar volume is Zc R Tc / Pc, and the density is
        // its inverse.
        c.rhoc = f.rhoc > 0.0 ? f.rhoc : 1.0 / (CriticalCompressibility() * kGasConstant * f.Tc / f.Pc);
        c.omega = f.omega;
        out.push_back(c);
    }
    return out;
}

}  // namespace
}  // namespace rplib

using namespace rplib;

extern "C" {

void SETUPdll(int* nc, char* hfiles, char* hfmix, char* hrf, int* ierr, char* herr, long lhfiles,
              long lhfmix, long lhrf, long lherr) {
    if (nc == nullptr || *nc < 1 || *nc > RP_MAX_COMPONENTS) {
        SetError(ierr, herr, lherr, kErrInput, "component count must lie between 1 and 20");
        return;
    }
    std::vector<std::string> files = SplitFiles(FromFixed(hfiles, lhfiles));
    // Too few names are an error, while surplus names are dropped by the resize below, so *nc
    // decides how many components are loaded.
    if (files.size() < static_cast<std::size_t>(*nc)) {
        State().ready = false;
        SetError(ierr, herr, lherr, kErrFile, "fewer fluid files than components");
        return;
    }
    files.resize(static_cast<std::size_t>(*nc));
    const std::string err = LoadComponents(files, FromFixed(hfmix, lhfmix));
    if (!err.empty()) {
        SetError(ierr, herr, lherr, kErrFile, err);
        return;
    }
    // Follows LoadComponents because the reference state is set on the new model. The composition
    // is left empty here, since SETUP receives none; SETMIXdll passes the one from its file.
    const std::string refErr = ApplyReference(FromFixed(hrf, lhrf), {});
    if (!refErr.empty()) {
        SetError(ierr, herr, lherr, kErrInput, refErr);
        return;
    }
    EndSetup(ierr, herr, lherr);
}

void SETMIXdll(char* hmxnme, char* hfmix, char* hrf, int* ncc, char* hfiles, double* x, int* ierr,
               char* herr, long lhmxnme, long lhfmix, long lhrf, long lhfiles, long lherr) {
    const std::string name = FromFixed(hmxnme, lhmxnme);
    fs::path path = ResolvePathIgnoringCase(name);
    // The name is tried as given first and with ".MIX" added second, so callers may leave out the
    // extension.
    if (path.empty()) path = ResolvePathIgnoringCase(name + ".MIX");
    if (path.empty()) {
        State().ready = false;
        SetError(ierr, herr, lherr, kErrFile, "mixture file not found: " + name);
        return;
    }
    MixtureFile m;
    try {
        m = ReadMixtureFile(path);
    } catch (const std::exception& e) {
        State().ready = false;
        SetError(ierr, herr, lherr, kErrFile, e.what());
        return;
    }
    const std::string mixRule = FromFixed(hfmix, lhfmix);
    std::string ruleDir = mixRule;
    // On platforms where a backslash is an ordinary character in a path, parent_path would find no
    // folder in "data\fluids\HMX.BNC". With forward slashes it yields "data/fluids", where the
    // component files are looked for first.
    std::replace(ruleDir.begin(), ruleDir.end(), '\\', '/');
    const fs::path fluidDir = fs::path(ruleDir).parent_path();
    std::vector<std::string> files;
    std::string list;
    for (const auto& f : m.files) {
        std::string found = (fluidDir / f).string();
        // Second choice is the fluids folder next to the one holding the mixture file: for
        // "data/mixtures/A.MIX" that is "data/fluids". If the file is not there either,
        // LoadComponents reports this second path as missing.
        if (ResolvePathIgnoringCase(found).empty())
            found = (path.parent_path().parent_path() / "fluids" / f).string();
        files.push_back(found);
        list += found + "|";
    }
    const std::string err = LoadComponents(files, mixRule);
    if (!err.empty()) {
        SetError(ierr, herr, lherr, kErrFile, err);
        return;
    }
    LibraryState& st = State();
    // Has to come after LoadComponents, which clears hasFileCritical; set earlier, the file's
    // critical point would be lost.
    if (m.hasCritical) {
        st.hasFileCritical = true;
        st.fileZ = m.x;
        st.fileTc = m.Tc;
        st.filePc = m.Pc;
        st.fileDc = m.Dc;
    }
    const std::string refErr = ApplyReference(FromFixed(hrf, lhrf), m.x);
    if (!refErr.empty()) {
        SetError(ierr, herr, lherr, kErrInput, refErr);
        return;
    }
    // The caller's outputs are written only after the files and the reference state have been
    // accepted. x must have room for one fraction per component of the mixture file.
    if (ncc) *ncc = static_cast<int>(m.files.size());
    ToFixed(list, hfiles, lhfiles);
    WriteComposition(m.x, x);
    EndSetup(ierr, herr, lherr);
}

void SETREFdll(char* hrf, int* ixflag, double* x0, double* h0, double* s0, double* t0, double* p0,
               int* ierr, char* herr, long lhrf, long lherr) {
    (void)ixflag, (void)h0, (void)s0, (void)t0, (void)p0;
    if (!Ready(ierr, herr, lherr)) return;
    std::vector<double> z;
    std::string err;
    if (!ReadComposition(x0, z, err)) z = State().fileZ;
    // Acts on the standing model without reloading files, so it is much cheaper than a new set-up
    // and leaves the components and the file's critical point alone.
    const std::string refErr = ApplyReference(FromFixed(hrf, lhrf), z);
    if (!refErr.empty()) {
        SetError(ierr, herr, lherr, kErrInput, refErr);
        return;
    }
    ClearError(ierr, herr, lherr);
}

void CRITPdll(double* x, double* tc, double* pc, double* Dc, int* ierr, char* herr, long lherr) {
    if (!Ready(ierr, herr, lherr)) return;
    std::vector<double> z;
    std::string err;
    if (!ReadComposition(x, z, err)) {
        SetError(ierr, herr, lherr, kErrInput, err);
        return;
    }
    LibraryState& st = State();
    double T, P, D;
    st.model->Critical(z, T, P, D);
    if (st.hasFileCritical && st.fileZ.size() == z.size()) {
        double diff = 0.0;
        // The file's critical point replaces the calculated one only if the largest difference in
        // a mole fraction is below 1e-6. With {0.5, 0.5} in the file, {0.5000004, 0.4999996}
        // differs by 4e-7 and matches; {0.501, 0.499} does not and gets the model's values.
        for (std::size_t i = 0; i < z.size(); ++i) diff = std::max(diff, std::fabs(z[i] - st.fileZ[i]));
        if (diff < 1e-6) {
            T = st.fileTc;
            P = st.filePc;
            // A file may give no critical density; then the model's density stays beside the
            // file's temperature and pressure.
            if (st.fileDc > 0.0) D = st.fileDc;
        }
    }
    if (tc) *tc = T;
    if (pc) *pc = P;
    if (Dc) *Dc = D;
    ClearError(ierr, herr, lherr);
}

void WMOLdll(double* x, double* wmm) {
    // There is no status argument, so a result of zero is how the caller learns that no set-up
    // stands or the composition was refused.
    if (wmm == nullptr) return;
    *wmm = 0.0;
    if (!State().ready) return;
    std::vector<double> z;
    std::string err;
    if (!ReadComposition(x, z, err)) return;
    *wmm = State().mix.MolarMass(z);
}

void XMOLEdll(double* xkg, double* xmol, double* wmix) {
    if (wmix) *wmix = 0.0;
    if (!State().ready || xkg == nullptr || xmol == nullptr) return;
    const auto& comps = State().mix.components;
    double sum = 0.0;
    // Dividing mass by molar mass gives moles. With masses {0.5, 0.5} and molar masses {20, 40}
    // the amounts are 0.025 and 0.0125, their sum 0.0375, the mole fractions 2/3 and 1/3, and the
    // mixture's molar mass 1/0.0375 = 26.67. Negative and NaN entries count as zero.
    for (std::size_t i = 0; i < comps.size(); ++i) sum += std::max(0.0, xkg[i]) / comps[i].M;
    if (!(sum > 0.0)) return;
    for (std::size_t i = 0; i < comps.size(); ++i) xmol[i] = std::max(0.0, xkg[i]) / comps[i].M / sum;
    double wsum = 0.0;
    // Dividing by the total mass actually given makes wmix right even when the masses do not add
    // up to one. xkg is read again here after xmol was written, so the two must be separate
    // arrays.
    for (std::size_t i = 0; i < comps.size(); ++i) wsum += std::max(0.0, xkg[i]);
    if (wmix) *wmix = wsum / sum;
}

void THERMdll(double* t, double* D, double* x, double* p, double* e, double* h, double* s, double* cv,
              double* cp, double* w, double* hjt) {
    // With no status argument, the outputs are zeroed first and filled only at the end, so zeros
    // mean that the state could not be evaluated.
    double* outs[] = {p, e, h, s, cv, cp, w, hjt};
    for (double* o : outs)
        if (o) *o = 0.0;
    if (!State().ready || !FiniteInputs({t, D}) || !(*t > 0.0) || !(*D > 0.0)) return;
    std::vector<double> z;
    std::string err;
    if (!ReadComposition(x, z, err)) return;
    PhaseState st;
    if (!State().model->StateTD(*t, *D, z, st)) return;
    if (p) *p = st.P;
    if (e) *e = st.e;
    if (h) *h = st.h;
    if (s) *s = st.s;
    if (cv) *cv = st.cv;
    if (cp) *cp = st.cp;
    if (w) *w = st.w;
    if (hjt) *hjt = st.hjt;
}

void TPFLSHdll(double* t, double* p, double* z, double* D, double* Dl, double* Dv, double* x, double* y,
               double* q, double* e, double* h, double* s, double* cv, double* cp, double* w, int* ierr,
               char* herr, long lherr) {
    if (!FiniteInputs({t, p})) return SetError(ierr, herr, lherr, kErrInput, "invalid input");
    const double T = *t, P = *p;
    RunFlash([&](const std::vector<double>& c) { return State().model->FlashTP(T, P, c); }, z, nullptr,
             nullptr, D, Dl, Dv, x, y, q, e, h, s, cv, cp, w, ierr, herr, lherr);
}

void PHFLSHdll(double* p, double* h, double* z, double* t, double* D, double* Dl, double* Dv, double* x,
               double* y, double* q, double* e, double* s, double* cv, double* cp, double* w, int* ierr,
               char* herr, long lherr) {
    if (!FiniteInputs({p, h})) return SetError(ierr, herr, lherr, kErrInput, "invalid input");
    const double P = *p, H = *h;
    RunFlash([&](const std::vector<double>& c) { return State().model->FlashPH(P, H, c); }, z, t, nullptr,
             D, Dl, Dv, x, y, q, e, nullptr, s, cv, cp, w, ierr, herr, lherr);
}

void PSFLSHdll(double* p, double* s, double* z, double* t, double* D, double* Dl, double* Dv, double* x,
               double* y, double* q, double* e, double* h, double* cv, double* cp, double* w, int* ierr,
               char* herr, long lherr) {
    if (!FiniteInputs({p, s})) return SetError(ierr, herr, lherr, kErrInput, "invalid input");
    const double P = *p, S = *s;
    RunFlash([&](const std::vector<double>& c) { return State().model->FlashPS(P, S, c); }, z, t, nullptr,
             D, Dl, Dv, x, y, q, e, h, nullptr, cv, cp, w, ierr, herr, lherr);
}

namespace {
// Molar quality from the caller's basis (kq 2 = by mass, pure fluids only).
bool MolarQuality(const int* kq, double q, double& out, int* ierr, char* herr, long lherr) {
    out = q;
    if (kq == nullptr || *kq == 1) return true;
    // For a pure fluid both phases have the same molar mass, which cancels: 0.3 kg of vapour per
    // kg is also 0.3 mol per mol, so q passes unchanged. In a mixture the phases differ in molar
    // mass, and converting would need their compositions, which are not known before the flash.
    if (*kq == 2) {
        if (State().ready && State().mix.Count() == 1) return true;
        SetError(ierr, herr, lherr, kErrInput, "a quality by mass is accepted for pure fluids only");
        return false;
    }
    SetError(ierr, herr, lherr, kErrInput, "quality basis must be 1 (molar) or 2 (mass)");
    return false;
}
}  // namespace

void PQFLSHdll(double* p, double* q, double* z, int* kq, double* t, double* D, double* Dl, double* Dv,
               double* x, double* y, double* e, double* h, double* s, double* cv, double* cp, double* w,
               int* ierr, char* herr, long lherr) {
    if (!FiniteInputs({p, q})) return SetError(ierr, herr, lherr, kErrInput, "invalid input");
    double Q;
    if (!MolarQuality(kq, *q, Q, ierr, herr, lherr)) return;
    const double P = *p;
    RunFlash([&](const std::vector<double>& c) { return State().model->FlashPQ(P, Q, c); }, z, t, nullptr,
             D, Dl, Dv, x, y, nullptr, e, h, s, cv, cp, w, ierr, herr, lherr);
}

void TQFLSHdll(double* t, double* q, double* z, int* kq, double* p, double* D, double* Dl, double* Dv,
               double* x, double* y, double* e, double* h, double* s, double* cv, double* cp, double* w,
               int* ierr, char* herr, long lherr) {
    if (!FiniteInputs({t, q})) return SetError(ierr, herr, lherr, kErrInput, "invalid input");
    double Q;
    if (!MolarQuality(kq, *q, Q, ierr, herr, lherr)) return;
    const double T = *t;
    RunFlash([&](const std::vector<double>& c) { return State().model->FlashTQ(T, Q, c); }, z, nullptr, p,
             D, Dl, Dv, x, y, nullptr, e, h, s, cv, cp, w, ierr, herr, lherr);
}

void TDFLSHdll(double* t, double* D, double* z, double* p, double* Dl, double* Dv, double* x, double* y,
               double* q, double* e, double* h, double* s, double* cv, double* cp, double* w, int* ierr,
               char* herr, long lherr) {
    if (!FiniteInputs({t, D})) return SetError(ierr, herr, lherr, kErrInput, "invalid input");
    const double T = *t, Dm = *D;
    RunFlash([&](const std::vector<double>& c) { return State().model->FlashTD(T, Dm, c); }, z, nullptr, p,
             nullptr, Dl, Dv, x, y, q, e, h, s, cv, cp, w, ierr, herr, lherr);
}

void TPRHOdll(double* t, double* p, double* x, int* kph, int* kguess, double* D, int* ierr, char* herr,
              long lherr) {
    (void)kguess;
    if (!Ready(ierr, herr, lherr)) return;
    if (!FiniteInputs({t, p}) || D == nullptr)
        return SetError(ierr, herr, lherr, kErrInput, "invalid input");
    if (kph == nullptr || (*kph != 1 && *kph != 2))
        return SetError(ierr, herr, lherr, kErrInput, "phase selector must be 1 (liquid) or 2 (vapour)");
    std::vector<double> z;
    std::string err;
    if (!ReadComposition(x, z, err)) return SetError(ierr, herr, lherr, kErrInput, err);
    double rho = 0.0;
    // On failure the density is set to zero besides the error status, so a caller that ignores
    // ierr does not go on with an old value.
    if (!State().model->DensityTP(*t, *p, z, *kph == 1 ? Phase::Liquid : Phase::Vapour, rho, err)) {
        *D = 0.0;
        return SetError(ierr, herr, lherr, kErrInput, err);
    }
    *D = rho;
    ClearError(ierr, herr, lherr);
}

namespace {
// Shared by SATTdll and SATPdll: atT says whether value is a temperature or a pressure, and out
// receives the other one. Phase 1 asks for the bubble point and 2 for the dew point at composition
// x.
void Saturation(bool atT, double* value, double* x, int* kph, double* out, double* Dl, double* Dv,
                double* xliq, double* xvap, int* ierr, char* herr, long lherr) {
    if (!Ready(ierr, herr, lherr)) return;
    if (!FiniteInputs({value})) return SetError(ierr, herr, lherr, kErrInput, "invalid input");
    if (kph == nullptr || (*kph != 1 && *kph != 2))
        return SetError(ierr, herr, lherr, kErrInput, "phase selector must be 1 (bubble) or 2 (dew)");
    std::vector<double> z;
    std::string err;
    if (!ReadComposition(x, z, err)) return SetError(ierr, herr, lherr, kErrInput, err);
    SaturationResult r;
    // Stays false when the model throws, so an exception takes the same exit as an ordinary
    // failure, with zeroed scalars; the composition arrays are not touched there.
    bool ok = false;
    try {
        ok = atT ? State().model->SaturationAtT(*value, z, *kph, r, err)
                 : State().model->SaturationAtP(*value, z, *kph, r, err);
    } catch (const std::exception& ex) {
        err = ex.what();
    }
    if (!ok) {
        if (out) *out = 0.0;
        if (Dl) *Dl = 0.0;
        if (Dv) *Dv = 0.0;
        return SetError(ierr, herr, lherr, kErrInput, err);
    }
    if (out) *out = atT ? r.P : r.T;
    if (Dl) *Dl = r.Dl;
    if (Dv) *Dv = r.Dv;
    WriteComposition(r.x, xliq);
    WriteComposition(r.y, xvap);
    ClearError(ierr, herr, lherr);
}
}  // namespace

void SATTdll(double* t, double* x, int* kph, double* p, double* Dl, double* Dv, double* xliq, double* xvap,
             int* ierr, char* herr, long lherr) {
    Saturation(true, t, x, kph, p, Dl, Dv, xliq, xvap, ierr, herr, lherr);
}

void SATPdll(double* p, double* x, int* kph, double* t, double* Dl, double* Dv, double* xliq, double* xvap,
             int* ierr, char* herr, long lherr) {
    Saturation(false, p, x, kph, t, Dl, Dv, xliq, xvap, ierr, herr, lherr);
}

void TRNPRPdll(double* t, double* D, double* x, double* eta, double* tcx, int* ierr, char* herr, long lherr) {
    // Zeroed before the first check, so every error exit leaves zeros instead of values from an
    // earlier call.
    if (eta) *eta = 0.0;
    if (tcx) *tcx = 0.0;
    if (!Ready(ierr, herr, lherr)) return;
    if (!FiniteInputs({t, D}) || !(*t > 0.0) || !(*D > 0.0))
        return SetError(ierr, herr, lherr, kErrInput, "temperature and density must be positive");
    std::vector<double> z;
    std::string err;
    if (!ReadComposition(x, z, err)) return SetError(ierr, herr, lherr, kErrInput, err);
    TransportResult r;
    try {
        // Transport works from the fluid files' data and the reference folder, with the ideal-gas
        // heat capacity taken from mix, not from the thermodynamic model. That is why mix must
        // stay filled even when a Helmholtz model is in use.
        r = ComputeTransportWithReference(referenceTransportFolder(), State().mix.components, TransportComponents(), z,
                                          *t, *D, State().mix.IdealCp(*t, z));
    } catch (const std::exception& ex) {
        r.ierr = kErrInput;
        r.herr = ex.what();
    }
    if (r.ierr > 0) return SetError(ierr, herr, lherr, r.ierr, r.herr);
    if (eta) *eta = r.eta;
    if (tcx) *tcx = r.tcx;
    ClearError(ierr, herr, lherr);
}

void SURFTdll(double* t, double* Dl, double* x, double* sigma, int* ierr, char* herr, long lherr) {
    (void)Dl;
    if (sigma) *sigma = 0.0;
    if (!Ready(ierr, herr, lherr)) return;
    if (!FiniteInputs({t}) || !(*t > 0.0))
        return SetError(ierr, herr, lherr, kErrInput, "temperature must be positive");
    std::vector<double> z;
    std::string err;
    if (!ReadComposition(x, z, err)) return SetError(ierr, herr, lherr, kErrInput, err);
    SurfaceTensionResult r;
    // Surface tension depends here on temperature and composition alone; the liquid density passed
    // by the caller has no effect on the result.
    try {
        r = ComputeSurfaceTensionWithReference(referenceTransportFolder(), State().mix.components,
                                               TransportComponents(), z, *t);
    } catch (const std::exception& ex) {
        r.ierr = kErrInput;
        r.herr = ex.what();
    }
    if (r.ierr > 0) return SetError(ierr, herr, lherr, r.ierr, r.herr);
    if (sigma) *sigma = r.sigma;
    ClearError(ierr, herr, lherr);
}

}  // extern "C"
