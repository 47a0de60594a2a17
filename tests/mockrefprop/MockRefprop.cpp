// A test property library with the routines and calling convention of
// platform/refprop/RefpropApi.h. It answers from the analytic fluid of
// MockFluid.h (the composition changes only the molar mass), records every
// call (count, text arguments, their hidden lengths, the composition) and
// fails calls on request, so that the binding's call sequences and error
// paths can be tested without a real library.

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/refprop/RefpropApi.h"
#include "tests/mockrefprop/MockFluid.h"

using namespace mockfluid;

namespace {

// Put into cv, cp and w of two-phase states, for which the analytic fluid gives no value.
constexpr double kTwoPhase = -9999980.0;

// What is kept for one routine: calls adds up until the next reset, while texts, lengths and
// numbers describe the last call only.
struct Record {
    int calls = 0;
    std::vector<std::string> texts;
    std::vector<long> lengths;
    std::array<double, RP_MAX_COMPONENTS> z{};
    std::vector<double> numbers;
};

// A pending failure of one routine. Both counters run down as calls arrive, skip first and then
// times.
struct Script {
    int skip = 0;
    int times = 0;
    int ierr = 0;
};

// The whole state of the library, so that assigning a fresh object resets everything. The
// component data come from SETUPdll or SETMIXdll.
struct Library {
    std::map<std::string, Record> records;
    std::map<std::string, Script> scripts;
    int nc = 0;
    std::array<double, RP_MAX_COMPONENTS> molarMass{};
    std::string lastText;
};

Library L;

// Reads a fixed-length text argument, which need not end in a null: it stops at the first null or
// at length, then drops the padding blanks. "R32  " with length 5 gives "R32".
std::string Text(const char* field, long length)
{
    std::size_t n = 0;
    while (n < static_cast<std::size_t>(length) && field[n] != '\0') ++n;
    std::string s(field, n);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Fills the field with nulls and cuts the text to length. A text as long as the field or longer
// leaves no terminating null, so readers must respect the length.
void Put(char* field, long length, const std::string& text)
{
    std::memset(field, 0, static_cast<std::size_t>(length));
    std::memcpy(field, text.data(), std::min(text.size(), static_cast<std::size_t>(length)));
}

// Starts the record of a call. The routines run it before they look at scripts or inputs, so
// failed calls are counted too. A composition must have RP_MAX_COMPONENTS entries; with a null z
// the one recorded earlier stays. The returned reference holds until the next reset, as map
// entries do not move.
Record& Note(const char* routine, const double* z = nullptr, std::vector<double> numbers = {})
{
    Record& r = L.records[routine];
    ++r.calls;
    r.texts.clear();
    r.lengths.clear();
    if (z != nullptr) std::copy_n(z, RP_MAX_COMPONENTS, r.z.begin());
    r.numbers = std::move(numbers);
    return r;
}

// Keeps the hidden length as passed, next to the trimmed text, so a test can check both.
void NoteText(Record& r, const char* field, long length)
{
    r.texts.push_back(Text(field, length));
    r.lengths.push_back(length);
}

// The scripted error code of this call, or 0.
int Scripted(const char* routine, char* herr, long lherr)
{
    auto it = L.scripts.find(routine);
    if (it == L.scripts.end() || it->second.times <= 0) return 0;
    // With skip 1 and times 2, the first call passes, the second and third fail and the fourth
    // passes again.
    if (it->second.skip > 0) {
        --it->second.skip;
        return 0;
    }
    --it->second.times;
    if (herr != nullptr) Put(herr, lherr, std::string("[") + routine + "] scripted error");
    return it->second.ierr;
}

void Error(int* ierr, char* herr, long lherr, int code, const std::string& text)
{
    *ierr = code;
    Put(herr, lherr, text);
}

// Finds the molar mass from the bare file name: the folder is cut first, so that dots in it do not
// matter, then the extension, and case is ignored. "fluids/r32.fld" becomes "R32" and gives
// 52.024; an unknown name gets the default.
double ComponentMass(std::string file)
{
    const std::size_t slash = file.find_last_of("/\\");
    if (slash != std::string::npos) file = file.substr(slash + 1);
    const std::size_t dot = file.find('.');
    if (dot != std::string::npos) file = file.substr(0, dot);
    for (char& c : file) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (file == "R32") return 52.024;
    if (file == "R125") return 120.02;
    if (file == "AMMONIA") return 17.03;
    if (file == "WATER") return 18.015;
    return DefaultMolarMass;
}

// Components of a "path|path|" list (or one path).
std::vector<std::string> Components(const std::string& files)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < files.size()) {
        std::size_t end = files.find('|', start);
        if (end == std::string::npos) end = files.size();
        // Empty pieces are skipped, so the closing bar adds no component: "R32.FLD|R125.FLD|"
        // gives two.
        if (end > start) out.push_back(files.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Lets a test provoke a file error by name alone, since no file is opened here. The match covers
// the whole path, folders included.
bool HasBadFile(const std::vector<std::string>& files)
{
    for (const std::string& f : files)
        if (f.find("BAD") != std::string::npos || f.find("bad") != std::string::npos) return true;
    return false;
}

struct Props {
    double P = 0, e = 0, h = 0, s = 0, cv = 0, cp = 0, w = 0;
};

// Evaluates one phase from temperature and density, with the branch chosen by IsLiquid. Pressure
// comes first because the vapour entropy and the energy need it.
Props Single(double T, double D, double molarMass)
{
    Props p;
    if (IsLiquid(T, D)) {
        // The inverse of Dl(T, P), so a density found from a pressure leads back to that pressure.
        p.P = Psat(T) + Kb * (D / DlSat(T) - 1.0);
        p.h = Hl(T);
        p.s = Sl(T);
        p.cv = p.cp = CpLiquid;
        p.w = 1000.0;
    } else {
        p.P = D * R * T;
        p.h = Hv(T);
        p.s = Sv(T, p.P);
        p.cp = CpVapour;
        p.cv = CpVapour - R;
        // Ideal-gas sound speed. The molar mass is divided by 1000 to get kg/mol: at 300 K and 100
        // g/mol the result is about 167 m/s. This is the one property here that depends on
        // composition.
        p.w = std::sqrt(CpVapour / (CpVapour - R) * R * T / (molarMass / 1000.0));
    }
    // kPa divided by mol/L is already J/mol, so no factor is needed.
    p.e = p.h - p.P / D;
    return p;
}


// Mole-fraction average over the components set up. A single component ignores z, so an
// unnormalised composition does not matter there, and before any set-up the default mass is used.
double MolarMassOf(const double* z)
{
    if (L.nc <= 1) return L.nc == 1 ? L.molarMass[0] : DefaultMolarMass;
    double m = 0.0;
    for (int i = 0; i < L.nc; ++i) m += z[i] * L.molarMass[static_cast<std::size_t>(i)];
    return m;
}

// Two-phase state at saturation temperature T, quality q.
void TwoPhase(double T, double q, double* P, double* D, double* Dl_, double* Dv_, double* x, double* y, double* e,
              double* h, double* s, double* cv, double* cp, double* w, const double* z)
{
    *P = Psat(T);
    *Dl_ = DlSat(T);
    *Dv_ = Dv(T, *P);
    *D = 1.0 / (q / *Dv_ + (1.0 - q) / *Dl_);
    *h = (1.0 - q) * Hl(T) + q * Hv(T);
    *s = (1.0 - q) * Sl(T) + q * Sv(T, *P);
    *e = *h - *P / *D;
    *cv = *cp = *w = kTwoPhase;
    // Both phases get the overall composition, so a mixture boils at one temperature like a pure
    // fluid.
    std::copy_n(z, RP_MAX_COMPONENTS, x);
    std::copy_n(z, RP_MAX_COMPONENTS, y);
}

// Fills the outputs of a single-phase state. Both phase densities are set to the bulk density, and
// q is passed through as the caller's phase marker.
void SinglePhase(double T, double D, double q, double* P, double* Dl_, double* Dv_, double* x, double* y,
                 double* qOut, double* e, double* h, double* s, double* cv, double* cp, double* w, const double* z)
{
    const Props p = Single(T, D, MolarMassOf(z));
    // Null where pressure is an input of the flash, so the caller's value is not overwritten.
    if (P != nullptr) *P = p.P;
    *Dl_ = *Dv_ = D;
    std::copy_n(z, RP_MAX_COMPONENTS, x);
    std::copy_n(z, RP_MAX_COMPONENTS, y);
    *qOut = q;
    *e = p.e;
    if (h != nullptr) *h = p.h;
    if (s != nullptr) *s = p.s;
    *cv = p.cv;
    *cp = p.cp;
    *w = p.w;
}

}  // namespace

extern "C" {

// ---- Control of the test library --------------------------------------------

RP_EXPORT void MockRP_Reset()
{
    // Clears records, pending failures and components together, so a set-up is needed again before
    // component masses apply.
    L = Library{};
}

RP_EXPORT int MockRP_Calls(const char* routine)
{
    auto it = L.records.find(routine);
    return it == L.records.end() ? 0 : it->second.calls;
}

// Text argument k of the last call of the routine ("" when none).
RP_EXPORT const char* MockRP_Text(const char* routine, int k)
{
    auto it = L.records.find(routine);
    if (it == L.records.end() || k < 0 || k >= static_cast<int>(it->second.texts.size())) return "";
    // Kept in the library so that the returned pointer outlives this call. It holds until the next
    // text query or reset.
    L.lastText = it->second.texts[static_cast<std::size_t>(k)];
    return L.lastText.c_str();
}

// The index can go past the text arguments, because set-up routines also record the lengths of
// output fields. For SETUPdll, 0 to 2 belong to the texts and 3 to the error field. Returns -1
// when there is no such entry.
RP_EXPORT long MockRP_Length(const char* routine, int k)
{
    auto it = L.records.find(routine);
    if (it == L.records.end() || k < 0 || k >= static_cast<int>(it->second.lengths.size())) return -1;
    return it->second.lengths[static_cast<std::size_t>(k)];
}

// Composition of the last call of the routine.
RP_EXPORT void MockRP_Composition(const char* routine, double* z)
{
    auto it = L.records.find(routine);
    for (int i = 0; i < RP_MAX_COMPONENTS; ++i)
        z[i] = it == L.records.end() ? 0.0 : it->second.z[static_cast<std::size_t>(i)];
}

// Numeric input k of the last call of the routine.
RP_EXPORT double MockRP_Number(const char* routine, int k)
{
    auto it = L.records.find(routine);
    // A value far outside the range of real inputs marks a missing entry.
    if (it == L.records.end() || k < 0 || k >= static_cast<int>(it->second.numbers.size())) return -1e300;
    return it->second.numbers[static_cast<std::size_t>(k)];
}

// After `skip` more calls of the routine, the next `times` calls fail with
// error code ierr (TRNPRPdll: -999 answers a viscosity that is not a number).
RP_EXPORT void MockRP_Fail(const char* routine, int skip, int times, int ierr)
{
    // Replaces an earlier script of the same routine, including what was left of it.
    L.scripts[routine] = Script{skip, times, ierr};
}

// ---- The library's routines ---------------------------------------------------

void SETUPdll(int* nc, char* hfiles, char* hfmix, char* hrf, int* ierr, char* herr, long lhfiles, long lhfmix,
              long lhrf, long lherr)
{
    Record& r = Note("SETUPdll", nullptr, {static_cast<double>(*nc)});
    NoteText(r, hfiles, lhfiles);
    NoteText(r, hfmix, lhfmix);
    NoteText(r, hrf, lhrf);
    r.lengths.push_back(lherr);
    *ierr = 0;
    Put(herr, lherr, "");
    // A scripted error stops the set-up; a scripted warning (a negative
    // code) lets it stand and is answered with it.
    const int scripted = Scripted("SETUPdll", herr, lherr);
    // Only positive codes stop here. A negative one is held back until the end, and an error found
    // by the checks below takes its place.
    if (scripted > 0) {
        *ierr = scripted;
        return;
    }
    // Uses the recorded text, which is already trimmed, so blank padding does not become part of a
    // file name.
    const std::vector<std::string> files = Components(r.texts[0]);
    if (*nc < 1 || *nc > RP_MAX_COMPONENTS || static_cast<int>(files.size()) != *nc)
        return Error(ierr, herr, lherr, 102, "[SETUP error 102] component count does not match the file list");
    if (HasBadFile(files)) return Error(ierr, herr, lherr, 101, "[SETUP error 101] error in opening file");
    // Reached only after all checks pass, so a failed set-up leaves the earlier components in
    // force.
    L.nc = *nc;
    for (int i = 0; i < *nc; ++i) L.molarMass[static_cast<std::size_t>(i)] = ComponentMass(files[static_cast<std::size_t>(i)]);
    *ierr = scripted;
}

void SETMIXdll(char* hmxnme, char* hfmix, char* hrf, int* ncc, char* hfiles, double* x, int* ierr, char* herr,
               long lhmxnme, long lhfmix, long lhrf, long lhfiles, long lherr)
{
    Record& r = Note("SETMIXdll");
    NoteText(r, hmxnme, lhmxnme);
    NoteText(r, hfmix, lhfmix);
    NoteText(r, hrf, lhrf);
    r.lengths.push_back(lhfiles);
    r.lengths.push_back(lherr);
    *ierr = 0;
    Put(herr, lherr, "");
    // Any nonzero code ends the call here, a negative one too, unlike in SETUPdll. The outputs and
    // the components stay as they were.
    if ((*ierr = Scripted("SETMIXdll", herr, lherr)) != 0) return;
    if (HasBadFile({r.texts[0]})) return Error(ierr, herr, lherr, 101, "[SETMIX error 101] mixture file not found");
    *ncc = 2;
    // The same blend is answered for every accepted mixture name, and it is set up at once without
    // a call of SETUPdll.
    Put(hfiles, lhfiles, "R32.FLD|R125.FLD|");
    for (int i = 0; i < RP_MAX_COMPONENTS; ++i) x[i] = 0.0;
    // These mole fractions are equal masses of the two components: 0.697614 * 52.024 and 0.302386
    // * 120.02 are both about 36.29, which makes a molar mass of about 72.585.
    x[0] = 0.697614;
    x[1] = 0.302386;
    L.nc = 2;
    L.molarMass[0] = 52.024;
    L.molarMass[1] = 120.02;
}

void SETREFdll(char* hrf, int* ixflag, double* x0, double*, double*, double*, double*, int* ierr, char* herr,
               long lhrf, long lherr)
{
    // The reference state is recorded but not applied: enthalpy and entropy keep the fixed zero
    // points of the analytic fluid.
    Record& r = Note("SETREFdll", x0, {static_cast<double>(*ixflag)});
    NoteText(r, hrf, lhrf);
    r.lengths.push_back(lherr);
    *ierr = Scripted("SETREFdll", herr, lherr);
}

void CRITPdll(double* x, double* tc, double* pc, double* Dc_, int* ierr, char* herr, long lherr)
{
    // The critical point is the same for every composition; x is only recorded.
    Note("CRITPdll", x);
    if ((*ierr = Scripted("CRITPdll", herr, lherr)) != 0) return;
    *tc = Tc;
    *pc = Pc;
    *Dc_ = Dc;
}

void WMOLdll(double* x, double* wmm)
{
    Note("WMOLdll", x);
    *wmm = MolarMassOf(x);
}

void XMOLEdll(double* xkg, double* xmol, double* wmix)
{
    Note("XMOLEdll", xkg);
    // The sum is moles per unit of mass, so its inverse is the mixture's molar mass. Mass
    // fractions of 0.5 each for R32 and R125 give mole fractions of about 0.6976 and 0.3024 and a
    // molar mass of about 72.585. If the sum is zero, all outputs are zero instead of a division
    // by zero.
    double sum = 0.0;
    for (int i = 0; i < L.nc; ++i) sum += xkg[i] / L.molarMass[static_cast<std::size_t>(i)];
    for (int i = 0; i < RP_MAX_COMPONENTS; ++i)
        xmol[i] = i < L.nc && sum > 0.0 ? xkg[i] / L.molarMass[static_cast<std::size_t>(i)] / sum : 0.0;
    *wmix = sum > 0.0 ? 1.0 / sum : 0.0;
}

void THERMdll(double* t, double* D, double* x, double* p, double* e, double* h, double* s, double* cv, double* cp,
              double* w, double* hjt)
{
    // There is no error argument, so scripts do not apply here. A density between the saturated
    // ones is evaluated on a single branch, not as a two-phase mixture.
    Note("THERMdll", x, {*t, *D});
    const Props pr = Single(*t, *D, MolarMassOf(x));
    *p = pr.P;
    *e = pr.e;
    *h = pr.h;
    *s = pr.s;
    *cv = pr.cv;
    *cp = pr.cp;
    *w = pr.w;
    *hjt = 0.0;
}

void TPFLSHdll(double* t, double* p, double* z, double* D, double* Dl_, double* Dv_, double* x, double* y, double* q,
               double* e, double* h, double* s, double* cv, double* cp, double* w, int* ierr, char* herr, long lherr)
{
    Note("TPFLSHdll", z, {*t, *p});
    if ((*ierr = Scripted("TPFLSHdll", herr, lherr)) != 0) return;
    // The negated comparisons also refuse values that are not a number, which a plain "<= 0" would
    // let through.
    if (!(*t > 0.0) || !(*p > 0.0)) return Error(ierr, herr, lherr, 1, "[TPFLSH error 1] bad input");
    // At 300 K the saturation pressure is about 781 kPa, so 500 kPa is vapour and 1000 kPa is
    // liquid. A pressure exactly at saturation counts as liquid.
    const bool vapour = *t >= Tc || *p < Psat(*t);
    *D = vapour ? Dv(*t, *p) : Dl(*t, *p);
    // A quality outside 0 to 1 marks a single phase: -998 for liquid, 998 for vapour, and 999
    // where both temperature and pressure are at least critical.
    SinglePhase(*t, *D, vapour ? (*t >= Tc && *p >= Pc ? 999.0 : 998.0) : -998.0, nullptr, Dl_, Dv_, x, y, q, e, h, s,
                cv, cp, w, z);
}

void PHFLSHdll(double* p, double* h, double* z, double* t, double* D, double* Dl_, double* Dv_, double* x, double* y,
               double* q, double* e, double* s, double* cv, double* cp, double* w, int* ierr, char* herr, long lherr)
{
    Note("PHFLSHdll", z, {*p, *h});
    if ((*ierr = Scripted("PHFLSHdll", herr, lherr)) != 0) return;
    if (!(*p > 0.0)) return Error(ierr, herr, lherr, 1, "[PHFLSH error 1] bad input");
    if (*p < Pc) {
        const double Ts = Tsat(*p);
        const double hl = Hl(Ts), hv = Hv(Ts);
        if (*h > hl && *h < hv) {
            // At 1000 kPa the saturation temperature is about 308.84 K, with hl about 24282 and hv
            // about 42855, so an enthalpy of 33569 gives a quality of about 0.5.
            const double qq = (*h - hl) / (hv - hl);
            // Take the pressure and enthalpy that TwoPhase computes, since here both are inputs
            // and must keep the caller's values.
            double P = 0, hh = 0;
            TwoPhase(Ts, qq, &P, D, Dl_, Dv_, x, y, e, &hh, s, cv, cp, w, z);
            *t = Ts;
            *q = qq;
            return;
        }
        // Liquid up to and including hl. The temperature is the inverse of Hl, so 20000 leads back
        // to T0.
        if (*h <= hl) {
            *t = T0 + (*h - 20000.0) / CpLiquid;
            *D = Dl(*t, *p);
            double hh = 0;
            SinglePhase(*t, *D, -998.0, nullptr, Dl_, Dv_, x, y, q, e, &hh, s, cv, cp, w, z);
            return;
        }
    }
    *t = T0 + (*h - 40000.0) / CpVapour;
    *D = Dv(*t, *p);
    // Reached from hv upwards, and for every enthalpy once the pressure is critical or higher,
    // where no saturation split is made.
    double hh = 0;
    SinglePhase(*t, *D, *p >= Pc ? 999.0 : 998.0, nullptr, Dl_, Dv_, x, y, q, e, &hh, s, cv, cp, w, z);
}

void PSFLSHdll(double* p, double* s, double* z, double* t, double* D, double* Dl_, double* Dv_, double* x, double* y,
               double* q, double* e, double* h, double* cv, double* cp, double* w, int* ierr, char* herr, long lherr)
{
    Note("PSFLSHdll", z, {*p, *s});
    if ((*ierr = Scripted("PSFLSHdll", herr, lherr)) != 0) return;
    // Every branch below starts from the saturation temperature, so pressures from the critical
    // one upwards are refused, unlike in PHFLSHdll.
    if (!(*p > 0.0) || *p >= Pc) return Error(ierr, herr, lherr, 1, "[PSFLSH error 1] bad input");
    const double Ts = Tsat(*p);
    const double sl = Sl(Ts), sv = Sv(Ts, *p);
    double ss = 0;
    // The limits themselves count as single phase. Outside them the temperature comes from
    // inverting Sl or Sv, so the entropy computed again agrees with the input up to rounding; ss
    // takes it and is dropped.
    if (*s > sl && *s < sv) {
        const double qq = (*s - sl) / (sv - sl);
        double P = 0;
        TwoPhase(Ts, qq, &P, D, Dl_, Dv_, x, y, e, h, &ss, cv, cp, w, z);
        *t = Ts;
        *q = qq;
    } else if (*s <= sl) {
        *t = T0 * std::exp((*s - 100.0) / CpLiquid);
        *D = Dl(*t, *p);
        SinglePhase(*t, *D, -998.0, nullptr, Dl_, Dv_, x, y, q, e, h, &ss, cv, cp, w, z);
    } else {
        *t = Ts * std::exp((*s - sv) / CpVapour);
        *D = Dv(*t, *p);
        SinglePhase(*t, *D, 998.0, nullptr, Dl_, Dv_, x, y, q, e, h, &ss, cv, cp, w, z);
    }
}

void PQFLSHdll(double* p, double* q, double* z, int* kq, double* t, double* D, double* Dl_, double* Dv_, double* x,
               double* y, double* e, double* h, double* s, double* cv, double* cp, double* w, int* ierr, char* herr,
               long lherr)
{
    // kq is recorded for the tests but has no effect on the answer.
    Note("PQFLSHdll", z, {*p, *q, static_cast<double>(*kq)});
    if ((*ierr = Scripted("PQFLSHdll", herr, lherr)) != 0) return;
    // Qualities of exactly 0 and 1 are accepted and give the saturated liquid and vapour.
    if (!(*p > 0.0) || *p >= Pc || *q < 0.0 || *q > 1.0)
        return Error(ierr, herr, lherr, 1, "[PQFLSH error 1] state outside the two-phase region");
    *t = Tsat(*p);
    double P = 0;
    TwoPhase(*t, *q, &P, D, Dl_, Dv_, x, y, e, h, s, cv, cp, w, z);
}

void TQFLSHdll(double* t, double* q, double* z, int* kq, double* p, double* D, double* Dl_, double* Dv_, double* x,
               double* y, double* e, double* h, double* s, double* cv, double* cp, double* w, int* ierr, char* herr,
               long lherr)
{
    Note("TQFLSHdll", z, {*t, *q, static_cast<double>(*kq)});
    if ((*ierr = Scripted("TQFLSHdll", herr, lherr)) != 0) return;
    if (!(*t > 0.0) || *t >= Tc || *q < 0.0 || *q > 1.0)
        return Error(ierr, herr, lherr, 1, "[TQFLSH error 1] state outside the two-phase region");
    // Pressure is an output here, so TwoPhase writes straight to it.
    TwoPhase(*t, *q, p, D, Dl_, Dv_, x, y, e, h, s, cv, cp, w, z);
}

void TDFLSHdll(double* t, double* D, double* z, double* p, double* Dl_, double* Dv_, double* x, double* y, double* q,
               double* e, double* h, double* s, double* cv, double* cp, double* w, int* ierr, char* herr, long lherr)
{
    Note("TDFLSHdll", z, {*t, *D});
    if ((*ierr = Scripted("TDFLSHdll", herr, lherr)) != 0) return;
    if (!(*t > 0.0) || !(*D > 0.0)) return Error(ierr, herr, lherr, 1, "[TDFLSH error 1] bad input");
    if (*t < Tc) {
        const double Dvs = Dv(*t, Psat(*t)), Dls = DlSat(*t);
        if (*D > Dvs && *D < Dls) {
            // Quality follows from molar volumes, not densities. At 300 K the saturated densities
            // are about 0.313 and 11, so a density of 1 gives (1 - 0.0909) / (3.193 - 0.0909), or
            // about 0.293.
            const double qq = (1.0 / *D - 1.0 / Dls) / (1.0 / Dvs - 1.0 / Dls);
            // Takes the density worked back from the quality, so the input D is not overwritten.
            double DD = 0;
            TwoPhase(*t, qq, p, &DD, Dl_, Dv_, x, y, e, h, s, cv, cp, w, z);
            *q = qq;
            return;
        }
        // Only densities at or beyond a saturation limit get here, so one comparison tells liquid
        // from vapour.
        SinglePhase(*t, *D, *D >= Dls ? -998.0 : 998.0, p, Dl_, Dv_, x, y, q, e, h, s, cv, cp, w, z);
        return;
    }
    SinglePhase(*t, *D, 999.0, p, Dl_, Dv_, x, y, q, e, h, s, cv, cp, w, z);
}

void TPRHOdll(double* t, double* p, double* x, int* kph, int* kguess, double* D, int* ierr, char* herr, long lherr)
{
    // Phase 2 asks for the vapour density; any other value gives the liquid one below the critical
    // temperature, even where that phase is not the stable one. From the critical temperature
    // upwards the phase is ignored. kguess is only recorded.
    Note("TPRHOdll", x, {*t, *p, static_cast<double>(*kph), static_cast<double>(*kguess)});
    if ((*ierr = Scripted("TPRHOdll", herr, lherr)) != 0) return;
    if (!(*t > 0.0) || !(*p > 0.0)) return Error(ierr, herr, lherr, 1, "[TPRHO error 1] bad input");
    *D = *kph == 2 || *t >= Tc ? Dv(*t, *p) : Dl(*t, *p);
}

void SATTdll(double* t, double* x, int* kph, double* p, double* Dl_, double* Dv_, double* xliq, double* xvap,
             int* ierr, char* herr, long lherr)
{
    // kph is only recorded: both phase densities are answered in every case.
    Note("SATTdll", x, {*t, static_cast<double>(*kph)});
    if ((*ierr = Scripted("SATTdll", herr, lherr)) != 0) return;
    if (!(*t > 0.0) || *t >= Tc) return Error(ierr, herr, lherr, 1, "[SATT error 1] temperature above critical");
    *p = Psat(*t);
    *Dl_ = DlSat(*t);
    *Dv_ = Dv(*t, *p);
    std::copy_n(x, RP_MAX_COMPONENTS, xliq);
    std::copy_n(x, RP_MAX_COMPONENTS, xvap);
}

void SATPdll(double* p, double* x, int* kph, double* t, double* Dl_, double* Dv_, double* xliq, double* xvap,
             int* ierr, char* herr, long lherr)
{
    // As in SATTdll, kph does not change the answer. The temperature has to be found first,
    // because both densities depend on it.
    Note("SATPdll", x, {*p, static_cast<double>(*kph)});
    if ((*ierr = Scripted("SATPdll", herr, lherr)) != 0) return;
    if (!(*p > 0.0) || *p >= Pc) return Error(ierr, herr, lherr, 1, "[SATP error 1] pressure above critical");
    *t = Tsat(*p);
    *Dl_ = DlSat(*t);
    *Dv_ = Dv(*t, *p);
    std::copy_n(x, RP_MAX_COMPONENTS, xliq);
    std::copy_n(x, RP_MAX_COMPONENTS, xvap);
}

void TRNPRPdll(double* t, double* D, double* x, double* eta, double* tcx, int* ierr, char* herr, long lherr)
{
    Note("TRNPRPdll", x, {*t, *D});
    if ((*ierr = Scripted("TRNPRPdll", herr, lherr)) != 0) {
        // A scripted code of -999 stands for a library that reports no error
        // and answers a viscosity that is not a number.
        if (*ierr != -999) return;
        *ierr = 0;
        *eta = std::nan("");
        *tcx = IsLiquid(*t, *D) ? ConductivityLiquid(*t) : ConductivityVapour(*t, *D);
        return;
    }
    if (IsLiquid(*t, *D)) {
        *eta = ViscosityLiquid(*t);
        *tcx = ConductivityLiquid(*t);
    } else {
        *eta = ViscosityVapour(*t, *D);
        *tcx = ConductivityVapour(*t, *D);
    }
}

#ifndef MOCKRP_WITHOUT_SURFT
// Building with MOCKRP_WITHOUT_SURFT leaves this symbol out, so tests can load a library that
// lacks one routine.
void SURFTdll(double* t, double* Dl_, double* x, double* sigma, int* ierr, char* herr, long lherr)
{
    // The density is recorded but not used. From the critical temperature upwards the tension is
    // zero, not an error.
    Note("SURFTdll", x, {*t, *Dl_});
    if ((*ierr = Scripted("SURFTdll", herr, lherr)) != 0) return;
    *sigma = Tension(*t);
}
#endif

}  // extern "C"
