/*
 * Joins two refrigerant streams into one by conserving mass and energy, and in the larger model
 * also ties the inlet pressures together and takes a drop to the outlet. Merger001 runs the
 * MergerMrH002 version of each step first, then appends its pressure part, so the flow and
 * enthalpy rows keep indices 0 and 1. Calculate gives the outlet directly in reduced mode;
 * otherwise the residuals and partials, written in the same row order, describe the same balances.
 */
#include "components/refrigerant/Merger.h"

#include <cmath>
#include <span>

#include "components/refrigerant/RefrigerantUnits.h"

using namespace refrigerant;

namespace {
// Symbols of the rows, by variable index.
enum { M1 = 0, M2 = 1, M = 2, H1 = 3, H2 = 4, H = 5, P1 = 6, P2 = 7, Pout = 8, Dp = 9 };
}  // namespace

// ---- MergerMrH002 ---------------------------------------------------------------

MergerMrH002::MergerMrH002()
{
    TypeID = kTypeNumber;
    UseRecords(6, 0, 2);
    DefineVariable(M1, kLbPerHour, "flow_rate_in1", "mass flow rate", false, 0.0);
    DefineVariable(M2, kLbPerHour, "flow_rate_in2", "mass flow rate", false, 0.0);
    DefineVariable(M, kLbPerHour, "flow_rate_out", "mass flow rate", true, 0.0);
    DefineVariable(H1, kBtuPerLb, "H_in1", "enthalpy", false, -1e20);
    DefineVariable(H2, kBtuPerLb, "H_in2", "enthalpy", false, -1e20);
    DefineVariable(H, kBtuPerLb, "H_out", "enthalpy", true, -1e20);
}

// Registers the leading records of the member arrays. Merger001 calls it again with larger counts,
// keeping the six records already defined.
void MergerMrH002::UseRecords(int variables, int parameters, int equations)
{
    LetRecords(std::span(vars_).first(static_cast<std::size_t>(variables)),
               std::span(params_).first(static_cast<std::size_t>(parameters)));
    SetResidualCount(equations);
}

// The upper bound 1e20 and the step 0.1 are common to the records; the output flag and the lower
// bound vary.
void MergerMrH002::DefineVariable(int i, const UnitType& unit, const char* key, const char* description, bool out,
                                  double lower, char kind)
{
    V(i).Define(kind, unit, key, description);
    V(i).SetBounds(out, lower, 1e20, 0.1);
}

int MergerMrH002::SelfGuess()
{
    SolvVariable& m1 = V(M1);
    SolvVariable& m2 = V(M2);
    // Flows come first because the mixed enthalpy below is weighted by them.
    GuessJunctionFlows(m1, m2, V(M));

    // Taken before H receives its mixed guess, so x reflects what was known beforehand.
    const double x = LastKnownValue({&V(H1), &V(H2), &V(H)});
    if (Known(V(H1)) || Known(V(H2)))
        V(H).SetGuess(MixedValue(m1.Value, V(H1).Value, m2.Value, V(H2).Value));
    SpreadGuess({&V(H1), &V(H2), &V(H)}, x);
    return 0;
}

int MergerMrH002::Calculate()
{
    if (!ReducedMode) return 0;
    const double m1 = V(M1).Value;
    const double m2 = V(M2).Value;
    SetDirectOutput(V(M), m1 + m2);
    SetDirectOutput(V(H), MixedValue(m1, V(H1).Value, m2, V(H2).Value));
    return 0;
}

int MergerMrH002::CalcResiduals()
{
    const double m1 = V(M1).Value;
    const double m2 = V(M2).Value;
    const double m = V(M).Value;
    Residual[0] = m2 + m1 - m;
    // Kept as products, so no division by the total flow is needed. Streams of 100 lb/h at 50
    // Btu/lb and 300 lb/h at 110 carry 38000 Btu/h, which 400 lb/h balances at 95.
    Residual[1] = m2 * V(H2).Value + m1 * V(H1).Value - m * V(H).Value;
    return 0;
}

int MergerMrH002::GetPartials(PartialMatrix& partials)
{
    partials.SetPartial(V(M1).CurrentIndex, 1.0);
    partials.SetPartial(V(M2).CurrentIndex, 1.0);
    partials.SetPartial(V(M).CurrentIndex, -1.0);
    partials.NextEquation();
    // The energy row is a sum of products, so a flow's partial is its enthalpy and an enthalpy's
    // partial is its flow, negative for the outlet.
    partials.SetPartial(V(M1).CurrentIndex, V(H1).Value);
    partials.SetPartial(V(M2).CurrentIndex, V(H2).Value);
    partials.SetPartial(V(M).CurrentIndex, -V(H).Value);
    partials.SetPartial(V(H1).CurrentIndex, V(M1).Value);
    partials.SetPartial(V(H2).CurrentIndex, V(M2).Value);
    partials.SetPartial(V(H).CurrentIndex, -V(M).Value);
    partials.NextEquation();
    return 0;
}

std::string MergerMrH002::GetTitle() const
{
    return "MERGER\tMERGER H-Flow (no pressure), TWO-TO-ONE";
}

// ---- Merger001 ------------------------------------------------------------------

Merger001::Merger001()
{
    TypeID = kTypeNumber;
    UseRecords(10, 0, 4);
    DefineVariable(P1, kPsia, "P_in1", "pressure", false, 0.0);
    DefineVariable(P2, kPsia, "P_in2", "pressure", false, 0.0);
    DefineVariable(Pout, kPsia, "P_out", "pressure", true, 0.0);
    // The lower bound of zero keeps the outlet from rising above the mean inlet pressure.
    DefineVariable(Dp, kPsid, "DP", "pressure drop", false, 0.0, 'g');
}

int Merger001::SelfGuess()
{
    MergerMrH002::SelfGuess();
    // The drop takes no part in this guess, which covers just the three pressures.
    const double x = LastKnownValue({&V(P1), &V(P2), &V(Pout)});
    SpreadGuess({&V(P1), &V(P2), &V(Pout)}, x);
    return 0;
}

int Merger001::Calculate()
{
    if (!ReducedMode) return 0;
    MergerMrH002::Calculate();
    // Averages the inlets without requiring them to agree: 200 and 204 psia with a drop of 3 give
    // 199.
    SetDirectOutput(V(Pout), (V(P2).Value + V(P1).Value) * 0.5 - V(Dp).Value);
    return 0;
}

int Merger001::CalcResiduals()
{
    MergerMrH002::CalcResiduals();
    // In the full solve this row forces equal inlet pressures, so the mean in the next row is then
    // their common value.
    Residual[2] = V(P1).Value - V(P2).Value;
    Residual[3] = (V(P2).Value + V(P1).Value) * 0.5 - V(Dp).Value - V(Pout).Value;
    return 0;
}

int Merger001::GetPartials(PartialMatrix& partials)
{
    // Closes the mass and energy rows, so the pressure entries start at row 2.
    MergerMrH002::GetPartials(partials);
    partials.SetPartial(V(P1).CurrentIndex, 1.0);
    partials.SetPartial(V(P2).CurrentIndex, -1.0);
    partials.NextEquation();
    partials.SetPartial(V(P1).CurrentIndex, 0.5);
    partials.SetPartial(V(P2).CurrentIndex, 0.5);
    partials.SetPartial(V(Dp).CurrentIndex, -1.0);
    partials.SetPartial(V(Pout).CurrentIndex, -1.0);
    partials.NextEquation();
    return 0;
}

std::string Merger001::GetTitle() const
{
    return "MERGER\tMERGER P-H-FLOW, TWO-TO-ONE";
}
