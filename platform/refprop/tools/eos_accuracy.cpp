/*
 * Development tool: measures the library's thermodynamic properties against
 * reference property tables and prints the worst deviation per fluid and
 * property. The default build leaves it out; build it and run it with the
 * library's data tree and the folder of the reference tables:
 *
 *   cmake --build <build dir> --target refprop_eos_accuracy     (or mira_dev_tools)
 *   <build dir>/platform/refprop/refprop_eos_accuracy <build dir>/tavomira/bin <reference-folder>
 *
 * The reference folder holds <fluid>.saturation.tsv and
 * <fluid>.single-phase.tsv (tab-separated, '#' comment lines, a header line
 * naming the columns; K, kPa, kg/m3, kJ/kg, kJ/(kg K)). Enthalpy and entropy
 * are compared as differences from each fluid's first saturated liquid, so
 * that fluids with reference states of their own compare as well.
 */

#include "platform/refprop/RefpropApi.h"
#include "platform/refprop/tools/ReferenceTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Table = rptools::ReferenceTable;

// Strict read: with the reader's default, one row of the wrong width fails the whole table, and
// main then reports that fluid's tables as missing.
bool ReadTable(const std::string& path, Table& t) { return rptools::ReadReferenceTable(path, t); }

// Builds a text argument of exactly n characters, padded with blanks and without a terminating
// zero. A string longer than n is cut to n, so the length passed along with the buffer must be the
// same n.
std::vector<char> Fixed(const std::string& s, std::size_t n) {
    std::vector<char> v(n, ' ');
    std::memcpy(v.data(), s.data(), std::min(s.size(), n));
    return v;
}

// Running maxima for one fluid: saturated states in the first row, single-phase states in the
// second. Members starting with h are in kJ/kg and those starting with s in J/(kg K); the others
// are percentages. A member stays 0 when no row was compared.
struct Worst {
    double Psat = 0, rhoL = 0, rhoV = 0, cpSat = 0, hSat = 0, sSat = 0;
    double rho = 0, cp = 0, h = 0, s = 0;
};

// Deviation in percent of b, so the reference goes second and must not be zero: Rel(101, 100) is
// 1.
double Rel(double a, double b) { return 100.0 * std::fabs(a - b) / std::fabs(b); }

}  // namespace

// Works through the fluids one at a time. A fluid that cannot be set up or has no tables gets a
// message and the run goes on, still returning 0; only a wrong argument count returns 2.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <data-tree bin folder> <reference folder>\n", argv[0]);
        return 2;
    }
    const std::string bin = argv[1], ref = argv[2];
    const struct {
        const char* file;
        const char* table;
    } fluids[] = {{"R134A.fld", "R134a"},     {"R32.fld", "R32"},          {"R22.fld", "R22"},
                  {"R125.fld", "R125"},       {"R123.fld", "R123"},        {"R143A.fld", "R143a"},
                  {"R152A.fld", "R152a"},     {"PROPANE.fld", "R290"},     {"ISOBUTAN.fld", "R600a"},
                  {"CO2.fld", "R744"},        {"AMMONIA.fld", "R717"},     {"WATER.fld", "R718"},
                  {"R1234YF.fld", "R1234yf"}, {"R1234ZE.fld", "R1234zeE"}, {"R1233ZDE.fld", "R1233zdE"},
                  {"DME.fld", "RE170"},       {"R410A.PPF", "R410A-pseudo"}, {"R404A.PPF", "R404A-pseudo"},
                  {"R407C.PPF", "R407C-pseudo"}, {"R507A.PPF", "R507A-pseudo"}};
    std::printf("%-10s %8s %8s %8s %8s %9s %9s | %8s %8s %9s %9s\n", "fluid", "Psat%", "rhoL%", "rhoV%", "cpsat%",
                "dh kJ/kg", "ds J/kgK", "rho%", "cp%", "dh kJ/kg", "ds J/kgK");
    for (const auto& f : fluids) {
        int nc = 1, ierr = 0;
        char herr[RP_ERROR_LENGTH];
        auto hf = Fixed(bin + "/fluids/" + f.file, RP_FILES_LENGTH);
        auto hm = Fixed(bin + "/fluids/hmx.bnc", RP_PATH_LENGTH);
        auto hr = Fixed("DEF", RP_REF_LENGTH);
        // The calls below name no fluid: they work on the one set up here, so this must come first
        // in each pass.
        SETUPdll(&nc, hf.data(), hm.data(), hr.data(), &ierr, herr, RP_FILES_LENGTH, RP_PATH_LENGTH, RP_REF_LENGTH,
                 RP_ERROR_LENGTH);
        if (ierr != 0) {
            std::printf("%-10s set-up failed: %s\n", f.file, herr);
            continue;
        }
        double z[RP_MAX_COMPONENTS] = {1.0}, M = 0;
        // The molar mass turns the library's molar values into the tables' units: mol/L times
        // g/mol is kg/m3, and J/mol over g/mol is kJ/kg. With M = 100, 12 mol/L becomes 1200
        // kg/m3.
        WMOLdll(z, &M);
        // Declared inside the loop because the reader keeps an existing header and appends rows;
        // reused tables would mix two fluids.
        Table sat, one;
        if (!ReadTable(ref + "/" + f.table + ".saturation.tsv", sat) ||
            !ReadTable(ref + "/" + f.table + ".single-phase.tsv", one)) {
            std::printf("%-10s reference tables missing\n", f.table);
            continue;
        }
        Worst w;
        double h0ref = 0, s0ref = 0, h0 = 0, s0 = 0;
        bool anchored = false;
        for (const auto& r : sat.rows) {
            double T = r[sat.col("T_K")];
            double x[RP_MAX_COMPONENTS], y[RP_MAX_COMPONENTS];
            double pb = 0, pd = 0, Dl = 0, Dv = 0, d1 = 0, d2 = 0;
            int kph = 1;
            // The bubble call supplies pb and the liquid density, the dew call below pd and the
            // vapour density; d1 and d2 take the unused ones. If either call fails, the whole row
            // is left out of the maxima.
            SATTdll(&T, z, &kph, &pb, &Dl, &d1, x, y, &ierr, herr, RP_ERROR_LENGTH);
            if (ierr) continue;
            kph = 2;
            SATTdll(&T, z, &kph, &pd, &d2, &Dv, x, y, &ierr, herr, RP_ERROR_LENGTH);
            if (ierr) continue;
            // The running value comes first in these std::max calls, so a NaN deviation compares
            // false and leaves it unchanged.
            w.Psat = std::max({w.Psat, Rel(pb, r[sat.col("P_bubble_kPa")]), Rel(pd, r[sat.col("P_dew_kPa")])});
            w.rhoL = std::max(w.rhoL, Rel(Dl * M, r[sat.col("rho_l")]));
            w.rhoV = std::max(w.rhoV, Rel(Dv * M, r[sat.col("rho_v")]));
            // Quality 0 is the saturated liquid and 1 the saturated vapour. The flash overwrites
            // Dl and Dv, so the densities are compared before this loop.
            for (int phase = 0; phase < 2; ++phase) {
                double q = phase, P, D, e, h, s, cv, cp, ww;
                int kq = 1;
                TQFLSHdll(&T, &q, z, &kq, &P, &D, &Dl, &Dv, x, y, &e, &h, &s, &cv, &cp, &ww, &ierr, herr,
                          RP_ERROR_LENGTH);
                if (ierr) continue;
                const double href = r[sat.col(phase ? "h_v" : "h_l")], sref = r[sat.col(phase ? "s_v" : "s_l")];
                // The first flash that succeeds fixes the zero point for model and reference
                // alike. If the model goes from 200 to 400.5 while the table goes from 0 to 200,
                // the deviation is 0.5 kJ/kg.
                if (!anchored) {
                    anchored = true;
                    h0ref = href, s0ref = sref, h0 = h / M, s0 = s / M;
                }
                w.cpSat = std::max(w.cpSat, Rel(cp / M, r[sat.col(phase ? "cp_v" : "cp_l")]));
                w.hSat = std::max(w.hSat, std::fabs((h / M - h0) - (href - h0ref)));
                // The factor 1e3 turns kJ/(kg K) into the J/(kg K) of the printed column: 0.0012
                // prints as 1.2.
                w.sSat = std::max(w.sSat, 1e3 * std::fabs((s / M - s0) - (sref - s0ref)));
            }
        }
        // Runs after the saturation loop because it measures enthalpy and entropy from the zero
        // point found there.
        for (const auto& r : one.rows) {
            double T = r[one.col("T_K")], P = r[one.col("P_kPa")];
            double x[RP_MAX_COMPONENTS], y[RP_MAX_COMPONENTS], D, Dl, Dv, q, e, h, s, cv, cp, ww;
            TPFLSHdll(&T, &P, z, &D, &Dl, &Dv, x, y, &q, &e, &h, &s, &cv, &cp, &ww, &ierr, herr, RP_ERROR_LENGTH);
            if (ierr) continue;
            w.rho = std::max(w.rho, Rel(D * M, r[one.col("rho")]));
            w.cp = std::max(w.cp, Rel(cp / M, r[one.col("cp")]));
            w.h = std::max(w.h, std::fabs((h / M - h0) - (r[one.col("h")] - h0ref)));
            w.s = std::max(w.s, 1e3 * std::fabs((s / M - s0) - (r[one.col("s")] - s0ref)));
        }
        std::printf("%-10s %8.4f %8.4f %8.4f %8.4f %9.4f %9.4f | %8.4f %8.4f %9.4f %9.4f\n", f.table, w.Psat, w.rhoL,
                    w.rhoV, w.cpSat, w.hSat, w.sSat, w.rho, w.cp, w.h, w.s);
    }
    return 0;
}
