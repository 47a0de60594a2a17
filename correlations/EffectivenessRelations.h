#pragma once
// Effectiveness-NTU relations of a two-stream exchanger as pure functions of
// the number of transfer units and the capacity ratio (Incropera and DeWitt,
// Fundamentals of Heat and Mass Transfer, table 11.3).
//
// Every relation is written for "stream 1": NTU = UA / C1, Cr = C1 / C2, and
// the result is Q / (C1 (T1,in - T2,in)). With C1 the smaller capacity these
// are the textbook forms; they hold as well for Cr > 1 (stream 1 the larger
// capacity), where the textbook forms follow by exchanging the streams. Cr = 0
// is a stream of infinite capacity (a phase change): every relation then
// gives 1 - exp(-NTU). Callers keep their own limits (a caller that treats
// a tiny Cr as 0, a stream without flow); the relations take any NTU >= 0 and
// Cr >= 0 and use expm1 where the closed forms cancel for a small Cr.

// One stream of infinite capacity: 1 - exp(-NTU).
double InfiniteCapacityEffectiveness(double ntu);

// Counter flow; within 1e-9 of Cr = 1, where the general form has lost its
// digits to cancellation, its limit NTU / (1 + NTU).
double CounterFlowEffectiveness(double ntu, double cr);
// Its inverse: the NTU at which counter flow reaches `effectiveness`,
// ln((eps - 1) / (eps Cr - 1)) / (Cr - 1), and eps / (1 - eps) within 1e-9
// of Cr = 1. Defined for 0 <= eps < min(1, 1 / Cr); callers test that.
double CounterFlowNTU(double effectiveness, double cr);

// Parallel flow.
double ParallelFlowEffectiveness(double ntu, double cr);

// Cross flow, both streams unmixed (the usual approximation
// 1 - exp(NTU^0.22 / Cr (exp(-Cr NTU^0.78) - 1))).
double CrossFlowUnmixedEffectiveness(double ntu, double cr);

// Cross flow with stream 1 mixed and stream 2 unmixed:
// 1 - exp(-(1 - exp(-Cr NTU)) / Cr). With stream 1 the smaller capacity this
// is the textbook's "C_min mixed, C_max unmixed".
double CrossFlowMixedEffectiveness(double ntu, double cr);

// Cross flow with stream 1 unmixed and stream 2 mixed:
// (1 - exp(-Cr (1 - exp(-NTU)))) / Cr. With stream 1 the smaller capacity
// this is the textbook's "C_max mixed, C_min unmixed".
double CrossFlowOtherMixedEffectiveness(double ntu, double cr);

// One shell pass, 2, 4, ... tube passes:
// 2 / (1 + Cr + s (1 + e) / (1 - e)), s = sqrt(1 + Cr^2), e = exp(-NTU s).
double ShellPassEffectiveness(double ntu, double cr);

// n shell passes (NTU the total): eps1 of one shell at NTU / n, then
// r = ((1 - eps1 Cr) / (1 - eps1))^n and (r - 1) / (r - Cr); within 1e-6 of
// Cr = 1 the limit n eps1 / (1 + (n - 1) eps1).
double ShellPassesEffectiveness(double ntu, double cr, double n);
