#!/usr/bin/env python3
"""Convert the published fluid-specific viscosity, thermal-conductivity and
surface-tension correlations of a collected coefficient set (JSON, one fluid
per file) to the library's own reference transport file
(platform/refprop/fluids/helmholtz/<NAME>.htr).

Run by a developer, once per fluid, and commit the output:

    trn_convert.py <coefficients.json> <ENGINE_NAME> <out.htr>

The build and the tests read only the generated files; the fluid names map as
for eos_convert.py. Model families the library evaluates:

  viscosity     dilute gas: collision-integral fit, kinetic theory with the
                Neufeld collision integral, or a power series in T;
                initial density: Rainwater-Friend;
                higher density: modified Batschinski-Hildebrand;
                or residual-entropy scaling over Chung's dilute gas.
  conductivity  dilute gas: ratio of polynomials in T; residual: polynomial
                in tau and delta; critical enhancement: simplified
                Olchowy-Sengers, or the forms of R123 and ammonia that
                their publications give (transcribed below).
  surface tension  sum a_i (1 - T/Tc)^n_i.

A property whose published model is of another family (a model coded
by hand in its publication, or a corresponding-states model over another
fluid) is left out of the file, and the library keeps its fitted model for
that property. The converter says which on standard error.

File layout (one keyword line per item, counts followed by exactly that many
rows; the reader checks every count and row width):

  TRANSPORT 1
  NAME <name>
  MOLAR_MASS <kg/mol>
  VISCOSITY <publication key>
  ETA_LJ <epsilon/k [K]> <sigma [m]>
  ETA_DILUTE_CI <C> <M kg/mol> <n> rows: a t   eta0 = C sqrt(1000 M T) / (sigma_nm^2 exp(sum a (ln T*)^t))
  ETA_DILUTE_KINETIC                           eta0 by kinetic theory, Neufeld collision integral
  ETA_DILUTE_POWERS <n>            rows: a t   eta0 = sum a T^t
  ETA_DILUTE_LAESECKE <C> <a0> ... <a6>        rational form in T^(1/6), T^(1/3), sqrt(T)
  ETA_DILUTE_CHUNG <Tc K> <rhoc mol/m3>        kinetic theory, epsilon/k = Tc/1.2593,
                                               sigma = 0.809 Vc^(1/3) (excludes ETA_LJ)
  ETA_ENTROPY_SCALING <C> <rho s_r at Tc, J/(m3 K)> <x_cross> <nv> <nl>
                                   nv rows: c e (x < x_cross), nl rows: c e
                                   eta = eta0 [1 + C (exp(sum c x^e) - 1)], x = rho s_r / (rho s_r)_c
  ETA_INITIAL_RF <n>               rows: b t   B* = sum b T*^t
  ETA_DILUTE_RATIO <Tr> <nA> <nB>  nA rows: A n, nB rows: B m   eta0 = sum A (T/Tr)^n / sum B (T/Tr)^m
  ETA_TRIPLE <Tt> <rho_tL kg/m3> <c1> <c2> <gamma>   triple-point scaled higher-density form
  ETA_EXP_FACTOR <Tr> <rhor kg/m3> <n>  rows: c i j   eta = eta0 exp(d sum c (Tr/T-1)^i (d-1)^j)
  ETA_MBH <Tr> <rhor mol/m3> <na> <nf> <ng> <np>
                                   na rows: a t1 d1 gamma l, nf rows: f t2 d2,
                                   ng rows: g h, np rows: p q
  CONDUCTIVITY <publication key>
  TCX_DILUTE_RATIO <Tr> <nA> <nB>  nA rows: A n, nB rows: B m
  TCX_RESIDUAL_POLY <Tr> <rhor kg/m3> <n>  rows: B t d
  TCX_EXP_FACTOR <Tr> <rhor kg/m3> <n>  rows: c i j   lambda0 times the factor, instead of the residual
  TCX_CRITICAL_OS <R0> <gamma> <GAMMA> <zeta0 m> <qD 1/m> <nu> <Tref K>  (Tref 0: 1.5 Tc)
  TCX_CRITICAL_BUMP <a W/(m K)> <Tr> <rhor kg/m3> <b> <i> <c> <j>
                                   a exp(b (Tr/T - 1)^i + c (rho/rhor - 1)^j)
  TCX_CRITICAL_ISOCHORE <Tc> <rhoc kg/m3>   then three rows:
                                   Lambda nu gamma Delta zeta0 a_zeta a_chi Gamma0
                                   etaB0 etaB1 dpdT0 dpdT1 dpdT2
                                   x0 x1 damping low-fraction centre-fraction
                                   (the scaled form along the critical isochore)
  SURFACE_TENSION <publication key>
  SIGMA <Tc> <n>                   rows: a n
  BLEND <n>                        rows: component mole-fraction (a pseudo-pure
                                   blend: its standard composition)
  END
"""
import json
import os
import sys

KINETIC_NEUFELD = "kinetic_theory"
ENTROPY_SCALING = "rhosr-CS"
# Reference fluids of the corresponding-states models, by the library's names.
ECS_REFERENCE = {"R134a": "R134A", "Propane": "PROPANE", "n-Propane": "PROPANE"}
# Critical enhancement of the corresponding-states conductivity models: the
# same crossover constants for every fluid, only the cut-off qD is the
# fluid's own.
ECS_CRITICAL = (1.03, 1.239, 0.0496, 1.94e-10)


def fmt(x):
    return repr(float(x))


def warn(name, text):
    sys.stderr.write("%s: %s\n" % (name, text))


def paired(a, b, what, name):
    """Rows of two parallel lists; a length mismatch keeps the common part."""
    if len(a) != len(b):
        warn(name, "%s: %d coefficients but %d exponents, the extra ones are dropped"
             % (what, len(a), len(b)))
    n = min(len(a), len(b))
    return [(a[i], b[i]) for i in range(n)]


def pick_viscosity(v, name):
    """The first-listed model, the fluid's reference correlation, when the
    library evaluates its family. A later-listed alternative is not taken:
    it disagrees with the reference correlation by more than the fitted
    model does."""
    e = v[0] if isinstance(v, list) else v
    if isinstance(e, dict) and e.get("type") in ("ECS", ENTROPY_SCALING):
        return e
    if isinstance(e, dict) and isinstance(e.get("dilute"), dict) and \
            e["dilute"].get("hardcoded") in HANDCODED_VISCOSITY and \
            e.get("higher_order", {}).get("hardcoded") == e["dilute"]["hardcoded"]:
        return e
    ok = isinstance(e, dict) and "hardcoded" not in e
    dil = e.get("dilute") if ok else None
    ok = ok and isinstance(dil, dict) and "hardcoded" not in dil
    ho = e.get("higher_order") if ok else None
    ok = ok and (not isinstance(ho, dict) or ho.get("type") == "modified_Batschinski_Hildebrand")
    if not ok:
        warn(name, "no viscosity model of a supported family; the fitted model stays")
        return None
    return e


def entropy_scaling_lines(v, reducing, name):
    """Residual-entropy scaling over Chung's dilute gas, whose Lennard-Jones
    parameters follow from the equation of state's reducing (critical)
    state."""
    out = ["VISCOSITY " + v.get("BibTeX", "unknown")]
    out.append("ETA_DILUTE_CHUNG %s %s" % (fmt(reducing["T"]), fmt(reducing["rhomolar"])))
    vap = [(c, i) for i, c in enumerate(v["c_vap"])]
    liq = [(c, i) for i, c in enumerate(v["c_liq"])]
    out.append("ETA_ENTROPY_SCALING %s %s %s %d %d" % (fmt(v["C"]), fmt(v["rhosr_critical"]),
                                                      fmt(v["x_crossover"]), len(vap), len(liq)))
    out += ["%s %d" % (fmt(c), i) for c, i in vap + liq]
    return out


def viscosity_lines(v, M, name, reducing):
    if v.get("type") == ENTROPY_SCALING:
        return entropy_scaling_lines(v, reducing, name)
    out = ["VISCOSITY " + v.get("BibTeX", "unknown")]
    out.append("ETA_LJ %s %s" % (fmt(v.get("epsilon_over_k", 0)), fmt(v.get("sigma_eta", 0))))
    if v.get("type") == "ECS":
        psi = v["psi"]
        rows = paired(psi["a"], psi["t"], "viscosity psi", name)
        out.append("ETA_ECS %s %s %d" % (ECS_REFERENCE[v["reference_fluid"]], fmt(psi["rhomolar_reducing"]), len(rows)))
        out += ["%s %s" % (fmt(a), fmt(t)) for a, t in rows]
        return out
    dil = v["dilute"]
    kind = dil.get("type")
    handcoded = HANDCODED_VISCOSITY.get(dil.get("hardcoded"))
    if handcoded:
        out.append("ETA_DILUTE_LAESECKE " + " ".join(fmt(x) for x in handcoded[0]))
    elif kind == "collision_integral":
        rows = paired(dil["a"], dil["t"], "collision integral", name)
        out.append("ETA_DILUTE_CI %s %s %d" % (fmt(dil["C"]), fmt(dil["molar_mass"]), len(rows)))
        out += ["%s %s" % (fmt(a), fmt(t)) for a, t in rows]
    elif kind == KINETIC_NEUFELD:
        out.append("ETA_DILUTE_KINETIC")
    elif kind == "powers_of_T":
        rows = paired(dil["a"], dil["t"], "dilute gas", name)
        out.append("ETA_DILUTE_POWERS %d" % len(rows))
        out += ["%s %s" % (fmt(a), fmt(t)) for a, t in rows]
    else:
        raise ValueError("%s: dilute-gas viscosity type %s" % (name, kind))
    ini = v.get("initial_density")
    if isinstance(ini, dict) and ini.get("type") == "Rainwater-Friend":
        rows = paired(ini["b"], ini["t"], "Rainwater-Friend", name)
        out.append("ETA_INITIAL_RF %d" % len(rows))
        out += ["%s %s" % (fmt(b), fmt(t)) for b, t in rows]
    ho = v.get("higher_order")
    if handcoded:
        out.append("ETA_TRIPLE " + " ".join(fmt(x) for x in handcoded[1]))
    elif isinstance(ho, dict):
        n = min(len(ho[k]) for k in ("a", "t1", "d1", "gamma", "l"))
        if any(len(ho[k]) != n for k in ("a", "t1", "d1", "gamma", "l")):
            warn(name, "higher-order lists of unequal length, %d rows kept" % n)
        A = [(ho["a"][i], ho["t1"][i], ho["d1"][i], ho["gamma"][i], ho["l"][i]) for i in range(n)]
        nf = min(len(ho[k]) for k in ("f", "t2", "d2"))
        F = [(ho["f"][i], ho["t2"][i], ho["d2"][i]) for i in range(nf) if ho["f"][i] != 0]
        G = paired(ho["g"], ho["h"], "delta0 numerator", name) if F else []
        P = paired(ho["p"], ho["q"], "delta0 denominator", name) if F else []
        out.append("ETA_MBH %s %s %d %d %d %d" % (fmt(ho["T_reduce"]), fmt(ho["rhomolar_reduce"]),
                                                 len(A), len(F), len(G), len(P)))
        out += [" ".join(fmt(x) for x in r) for r in A]
        out += [" ".join(fmt(x) for x in r) for r in F]
        out += ["%s %s" % (fmt(a), fmt(b)) for a, b in G]
        out += ["%s %s" % (fmt(a), fmt(b)) for a, b in P]
    return out


def ecs_conductivity_lines(k, v, name):
    """The corresponding-states conductivity; the dilute gas needs the
    Lennard-Jones parameters of the fluid's corresponding-states viscosity."""
    lj = [e for e in (v if isinstance(v, list) else [v]) if isinstance(e, dict) and e.get("type") == "ECS"]
    if not lj:
        warn(name, "corresponding-states conductivity without Lennard-Jones parameters; the fitted model stays")
        return []
    psi, fint = k["psi"], k["f_int"]
    if float(fint.get("T_reducing", 1.0)) != 1.0:
        raise ValueError("%s: f_int with a reducing temperature" % name)
    P = paired(psi["a"], psi["t"], "conductivity psi", name)
    F = paired(fint["a"], fint["t"], "f_int", name)
    out = ["CONDUCTIVITY " + k.get("BibTeX", "unknown")]
    out.append("TCX_ECS %s %s %s %s %d %d" % (ECS_REFERENCE[k["reference_fluid"]], fmt(lj[0]["epsilon_over_k"]),
                                            fmt(lj[0]["sigma_eta"]), fmt(psi["rhomolar_reducing"]), len(P), len(F)))
    out += ["%s %s" % (fmt(a), fmt(t)) for a, t in P + F]
    out.append("TCX_CRITICAL_OS %s %s %s %s %s 0.63 0.0" % (
        fmt(ECS_CRITICAL[0]), fmt(ECS_CRITICAL[1]), fmt(ECS_CRITICAL[2]), fmt(ECS_CRITICAL[3]), fmt(k["q_D"])))
    return out


# Viscosity forms that the collected set codes by hand, transcribed from
# their publications: the dilute gas (C, a0 ... a6) and the higher-density
# part (Tt, rho_tL, c1, c2, gamma).
HANDCODED_VISCOSITY = {
    # Laesecke-JPCRD-2017-CO2: eta0 in Pa s.
    "CarbonDioxideLaeseckeJPCRD2017": (
        [1.0055e-3, 1749.354893188350, -369.069300007128, 5423856.34887691, -2.21283852168356,
         -269503.247933569, 73145.021531826, 5.34368649509278],
        [216.592, 1178.53, 0.360603235428487, 0.121550806591497, 8.06282737481277]),
}

# The water formulations, coded by hand in the collected set, transcribed
# from their publications: dilute gas as a ratio of powers of T/Tc, the
# density dependence as a factor exp(d sum c (Tc/T - 1)^i (d - 1)^j).
_WATER_TC, _WATER_RHOC = 647.096, 322.0
HANDCODED_WATER = {
    # Huber-JPCRD-2009: eta0 = 1e-4 sqrt(Tr) / sum H_i Tr^-i [Pa s].
    "viscosity": (
        [(1e-4, 0.5)],
        [(1.67752, 0), (2.20462, -1), (0.6366564, -2), (-0.241605, -3)],
        [(5.20094e-1, 0, 0), (8.50895e-2, 1, 0), (-1.08374, 2, 0), (-2.89555e-1, 3, 0),
         (2.22531e-1, 0, 1), (9.99115e-1, 1, 1), (1.88797, 2, 1), (1.26613, 3, 1), (1.20573e-1, 5, 1),
         (-2.81378e-1, 0, 2), (-9.06851e-1, 1, 2), (-7.72479e-1, 2, 2), (-4.89837e-1, 3, 2),
         (-2.57040e-1, 4, 2), (1.61913e-1, 0, 3), (2.57399e-1, 1, 3), (-3.25372e-2, 0, 4),
         (6.98452e-2, 3, 4), (8.72102e-3, 4, 5), (-4.35673e-3, 3, 6), (-5.93264e-4, 5, 6)]),
    # Huber-JPCRD-2012: lambda0 = 1e-3 sqrt(Tr) / sum L_k Tr^-k [W/(m K)]; its
    # critical enhancement is the crossover form with R0 = 1.01, GAMMA = 0.06,
    # zeta0 = 0.13 nm, qD = 1/(0.40 nm) and Tref = 1.5 Tc.
    "conductivity": (
        [(1e-3, 0.5)],
        [(2.443221e-3, 0), (1.323095e-2, -1), (6.770357e-3, -2), (-3.454586e-3, -3), (4.096266e-4, -4)],
        [(c, i, j) for i, row in enumerate([
            [1.60397357, -0.646013523, 0.111443906, 0.102997357, -0.0504123634, 0.00609859258],
            [2.33771842, -2.78843778, 1.53616167, -0.463045512, 0.0832827019, -0.00719201245],
            [2.19650529, -4.54580785, 3.55777244, -1.40944978, 0.275418278, -0.0205938816],
            [-1.21051378, 1.60812989, -0.621178141, 0.0716373224, 0.0, 0.0],
            [-2.7203370, 4.57586331, -3.18369245, 1.1168348, -0.19268305, 0.012913842]])
         for j, c in enumerate(row) if c != 0.0],
        (1.01, 1.239, 0.06, 0.13e-9, 1.0 / 0.40e-9, 0.630, 1.5 * 647.096)),
}


def water_lines(kind, key):
    """A water formulation's lines."""
    entry = HANDCODED_WATER[kind]
    A, B, F = entry[0], entry[1], entry[2]
    tag = "ETA" if kind == "viscosity" else "TCX"
    out = ["%s %s" % (kind.upper(), key), "%s_DILUTE_RATIO %s %d %d" % (tag, fmt(_WATER_TC), len(A), len(B))]
    out += ["%s %s" % (fmt(a), fmt(e)) for a, e in A + B]
    out.append("%s_EXP_FACTOR %s %s %d" % (tag, fmt(_WATER_TC), fmt(_WATER_RHOC), len(F)))
    out += ["%s %d %d" % (fmt(c), i, j) for c, i, j in F]
    if kind == "conductivity":
        out.append("TCX_CRITICAL_OS " + " ".join(fmt(x) for x in entry[3]))
    return out


# Dilute-gas conductivities that the collected set codes by hand, as
# ratios of powers of T/Tr (numerator and denominator rows), transcribed from
# their publications.
HANDCODED_DILUTE_CONDUCTIVITY = {
    # Huber-JPCRD-2016-CO2: lambda0 = 1e-3 sqrt(Tr) / sum L_k Tr^-k [W/(m K)].
    "CarbonDioxideHuberJPCRD2016": (304.1282, [(1e-3, 0.5)],
                                    [(1.51874307e-2, 0), (2.80674040e-2, -1),
                                     (2.28564190e-2, -2), (-7.41624210e-3, -3)]),
}


# Critical enhancements of the conductivity that the collected set codes by
# hand, transcribed from their publications.
HANDCODED_CRITICAL = {
    # Laesecke, Perkins and Howley, Int. J. Refrig. 19 (1996) 231-238 (R123):
    # 4.86742e-3 exp(-100 (Tc/T - 1)^4 - 7.08535 (rho/rhoc - 1)^2) W/(m K),
    # Tc = 456.831 K, rhoc = 550 kg/m3.
    "R123": ["TCX_CRITICAL_BUMP 0.00486742 456.831 550.0 -100.0 4 -7.08535 2"],
    # Tufeu, Ivanov, Garrabos and Le Neindre, Ber. Bunsenges. Phys. Chem. 88
    # (1984) 422-427 (ammonia): the scaled enhancement along the critical
    # isochore, Tc = 405.4 K, rhoc = 235 kg/m3; Lambda = 1.2, nu = 0.63,
    # gamma = 1.24, Delta = 0.50, zeta0+ = 1.34e-10 m, a_zeta = 1,
    # a_chi = a_zeta/0.7, Gamma0+ = 0.423e-8; background viscosity
    # (2.60 + 1.6 t) 1e-5 Pa s; dp/dT on the isochore
    # (2.18 - 0.12 exp(-17.8 t)) 1e5 Pa/K; damping exp(-36 t^2); density
    # width X = 0.61 rhoc + 16.5 ln t about 0.96 rhoc, below 0.6 rhoc scaled
    # by rho^2.
    "Ammonia": ["TCX_CRITICAL_ISOCHORE 405.4 235.0",
                "1.2 0.63 1.24 0.5 1.34e-10 1.0 %s 0.423e-8" % fmt(1.0 / 0.7),
                "2.6e-5 1.6e-5 218000.0 12000.0 17.8",
                "0.61 16.5 36.0 0.6 0.96"],
}


def conductivity_lines(k, v, name):
    if isinstance(k, dict) and k.get("type") == "ECS":
        return ecs_conductivity_lines(k, v, name)
    if not isinstance(k, dict) or "hardcoded" in k:
        warn(name, "no conductivity model of a supported family; the fitted model stays")
        return []
    dil, res, crit = k.get("dilute"), k.get("residual"), k.get("critical")
    if isinstance(dil, dict) and dil.get("hardcoded") in HANDCODED_DILUTE_CONDUCTIVITY:
        Tr, A, B = HANDCODED_DILUTE_CONDUCTIVITY[dil["hardcoded"]]
        dil = {"type": "ratio_of_polynomials", "T_reducing": Tr, "A": [a for a, _ in A], "n": [e for _, e in A],
               "B": [b for b, _ in B], "m": [e for _, e in B]}
    if not isinstance(dil, dict) or dil.get("type") != "ratio_of_polynomials":
        warn(name, "dilute-gas conductivity not a ratio of polynomials; the fitted model stays")
        return []
    if not isinstance(res, dict) or res.get("type") != "polynomial":
        warn(name, "residual conductivity not a polynomial; the fitted model stays")
        return []
    out = ["CONDUCTIVITY " + k.get("BibTeX", "unknown")]
    A = paired(dil["A"], dil["n"], "dilute numerator", name)
    B = paired(dil["B"], dil["m"], "dilute denominator", name)
    out.append("TCX_DILUTE_RATIO %s %d %d" % (fmt(dil["T_reducing"]), len(A), len(B)))
    out += ["%s %s" % (fmt(a), fmt(b)) for a, b in A + B]
    n = min(len(res["B"]), len(res["t"]), len(res["d"]))
    out.append("TCX_RESIDUAL_POLY %s %s %d" % (fmt(res["T_reducing"]), fmt(res["rhomass_reducing"]), n))
    out += ["%s %s %s" % (fmt(res["B"][i]), fmt(res["t"][i]), fmt(res["d"][i])) for i in range(n)]
    if isinstance(crit, dict) and crit.get("type") == "simplified_Olchowy_Sengers":
        out.append("TCX_CRITICAL_OS %s %s %s %s %s %s %s" % (
            fmt(crit["R0"]), fmt(crit["gamma"]), fmt(crit["GAMMA"]), fmt(crit["zeta0"]),
            fmt(crit["qD"]), fmt(crit.get("nu", 0.63)), fmt(crit.get("T_ref", 0.0))))
    elif isinstance(crit, dict) and crit.get("hardcoded") in HANDCODED_CRITICAL:
        out += HANDCODED_CRITICAL[crit["hardcoded"]]
    elif isinstance(crit, dict) and crit.get("hardcoded") not in (None, "None"):
        # Without its critical enhancement the model is worse near the
        # critical point than the fitted one.
        warn(name, "critical enhancement %s coded by hand in its publication; the fitted model stays" % crit["hardcoded"])
        return []
    return out


def blend_lines(name, mixtures):
    """Standard composition of a pseudo-pure blend from the predefined
    mixtures next to the fluid files."""
    with open(mixtures) as f:
        for m in json.load(f):
            if m.get("name", "").upper() == name.upper():
                out = ["BLEND %d" % len(m["fluids"])]
                out += ["%s %s" % (c.upper(), fmt(x)) for c, x in zip(m["fluids"], m["mole_fractions"])]
                return out
    raise ValueError("%s: pseudo-pure blend without a standard composition" % name)


def convert(path, name):
    with open(path) as f:
        d = json.load(f)
    M = float(d["EOS"][0]["molar_mass"])
    lines = [
        "# Reference transport and surface-tension correlations of %s, generated by" % name,
        "# platform/refprop/tools/trn_convert.py from the published coefficients.",
        "TRANSPORT 1",
        "NAME " + name,
        "MOLAR_MASS " + fmt(M),
    ]
    tr = d.get("TRANSPORT", {})
    water = [k for k in ("viscosity", "conductivity")
             if isinstance(tr.get(k), dict) and tr[k].get("hardcoded") == "Water"]
    for k in water:
        lines += water_lines(k, tr[k].get("BibTeX", "unknown"))
        tr = dict(tr)
        del tr[k]
    if water and "viscosity" not in tr:
        pass
    elif tr.get("viscosity"):
        v = pick_viscosity(tr["viscosity"], name)
        if v is not None:
            lines += viscosity_lines(v, M, name, d["EOS"][0]["STATES"]["reducing"])
    else:
        warn(name, "no viscosity model; the fitted model stays")
    if "conductivity" in water:
        pass
    elif tr.get("conductivity"):
        lines += conductivity_lines(tr["conductivity"], tr.get("viscosity"), name)
    else:
        warn(name, "no conductivity model; the fitted model stays")
    st = d.get("ANCILLARIES", {}).get("surface_tension")
    if isinstance(st, dict) and st.get("a"):
        rows = paired(st["a"], st["n"], "surface tension", name)
        lines.append("SURFACE_TENSION " + st.get("BibTeX", "unknown"))
        lines.append("SIGMA %s %d" % (fmt(st["Tc"]), len(rows)))
        lines += ["%s %s" % (fmt(a), fmt(n)) for a, n in rows]
    else:
        warn(name, "no surface-tension correlation; the fitted model stays")
    if len(lines) == 5:
        return None
    if d["EOS"][0].get("pseudo_pure"):
        mixtures = os.path.join(os.path.dirname(os.path.abspath(path)), "..", "mixtures", "predefined_mixtures.json")
        lines += blend_lines(name, mixtures)
    lines.append("END")
    return "\n".join(lines) + "\n"


def main(argv):
    if len(argv) != 4:
        sys.stderr.write("usage: trn_convert.py <coefficients.json> <ENGINE_NAME> <out.htr>\n")
        return 2
    text = convert(argv[1], argv[2])
    if text is None:
        sys.stderr.write("%s: nothing the library evaluates; no file written\n" % argv[2])
        return 1
    with open(argv[3], "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
