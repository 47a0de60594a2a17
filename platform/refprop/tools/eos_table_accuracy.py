#!/usr/bin/env python3
"""Measure the bundled refrigerant table sets against reference property
tables: the worst deviation per fluid and property of what the engine reads
through its property front end (the tables' interpolation) from the
reference values. Run by a developer:

    TAVOMIRA=<build>/tavomira eos_table_accuracy.py <build>/apps/library/libMiraLib.so <reference-folder>

The reference folder holds <fluid>.saturation.tsv and <fluid>.single-phase.tsv
(tab-separated, '#' comment lines, a header line naming the columns; K, kPa,
kg/m3, kJ/kg, kJ/(kg K)). Enthalpy and entropy are compared as differences
from each fluid's first saturated liquid. States the tables do not cover
(superheated vapour above 200 C, the generator's upper end, and a failed
lookup's sentinel) are counted, not compared.
"""
import ctypes
import sys

# table set name, reference table name
FLUIDS = [("R134a", "R134a"), ("R32", "R32"), ("R22", "R22"), ("R123", "R123"), ("R152A", "R152a"),
          ("R290", "R290"), ("R600a", "R600a"), ("CO2", "R744"), ("AMMONIA", "R717"), ("Water", "R718"),
          ("R1234yf", "R1234yf"), ("R1234ze", "R1234zeE"), ("R1233ZDE", "R1233zdE")]


def read(path):
    cols, rows = None, []
    with open(path) as f:
        for line in f:
            line = line.rstrip("\r\n")
            if not line or line.startswith("#"):
                continue
            words = line.split("\t")
            if cols is None:
                cols = words
            else:
                rows.append(dict(zip(cols, (float(w) for w in words))))
    return rows


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    lib = ctypes.CDLL(argv[1])
    th, tr = lib.PropTXPCth, lib.PropTXPCtr
    for f in (th, tr):
        f.restype = ctypes.c_double
        f.argtypes = [ctypes.c_char_p, ctypes.c_int] + [ctypes.c_double] * 4 + [ctypes.c_int]
    ref = argv[2]
    print("%-9s %8s %8s %8s %8s %9s %9s | %8s %8s %9s %9s" % ("set", "Psat%", "rhoL%", "rhoV%", "cpsat%",
          "dh kJ/kg", "ds J/kgK", "rho%", "cp%", "dh kJ/kg", "ds J/kgK"))
    for name, table in FLUIDS:
        n = name.encode()
        sat = read("%s/%s.saturation.tsv" % (ref, table))
        one = read("%s/%s.single-phase.tsv" % (ref, table))
        w = dict.fromkeys(("P", "rl", "rv", "cps", "hs", "ss", "rho", "cp", "h", "s"), 0.0)
        rel = lambda a, b: 100.0 * abs(a - b) / abs(b)
        first = sat[0]
        T0 = first["T_K"]
        P0 = th(n, 6, T0, 0.0, 0.0, -1.0, 0)
        h0 = th(n, 1, T0, 0.0, P0, -1.0, 0) / 1e3
        s0 = th(n, 3, T0, 0.0, P0, -1.0, 0) / 1e3
        for r in sat:
            T = r["T_K"]
            P = th(n, 6, T, 0.0, 0.0, -1.0, 0)
            if P <= 0:
                continue
            w["P"] = max(w["P"], rel(P / 1e3, r["P_bubble_kPa"]))
            for x, rho, h, s, cp in ((0.0, "rho_l", "h_l", "s_l", "cp_l"), (1.0, "rho_v", "h_v", "s_v", "cp_v")):
                key = "rl" if x == 0.0 else "rv"
                w[key] = max(w[key], rel(th(n, 5, T, x, P, -1.0, 0), r[rho]))
                w["cps"] = max(w["cps"], rel(tr(n, 2, T, x, P, -1.0, 0) / 1e3, r[cp]))
                w["hs"] = max(w["hs"], abs(th(n, 1, T, x, P, -1.0, 0) / 1e3 - h0 - (r[h] - first["h_l"])))
                w["ss"] = max(w["ss"], 1e3 * abs(th(n, 3, T, x, P, -1.0, 0) / 1e3 - s0 - (r[s] - first["s_l"])))
        skipped = 0
        for r in one:
            T, P = r["T_K"], r["P_kPa"] * 1e3
            Ts = th(n, 0, 0.0, 1.0, P, -1.0, 0)
            x = 0.0 if T < Ts else 1.0
            rho = th(n, 5, T, x, P, -1.0, 0)
            if (x == 1.0 and T > 473.15) or rho <= 0:
                skipped += 1
                continue
            w["rho"] = max(w["rho"], rel(rho, r["rho"]))
            w["cp"] = max(w["cp"], rel(tr(n, 2, T, x, P, -1.0, 0) / 1e3, r["cp"]))
            w["h"] = max(w["h"], abs(th(n, 1, T, x, P, -1.0, 0) / 1e3 - h0 - (r["h"] - first["h_l"])))
            w["s"] = max(w["s"], 1e3 * abs(th(n, 3, T, x, P, -1.0, 0) / 1e3 - s0 - (r["s"] - first["s_l"])))
        print("%-9s %8.4f %8.4f %8.4f %8.4f %9.4f %9.4f | %8.4f %8.4f %9.4f %9.4f  (%d of %d outside)" % (
            name, w["P"], w["rl"], w["rv"], w["cps"], w["hs"], w["ss"], w["rho"], w["cp"], w["h"], w["s"],
            skipped, len(one)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
