// The three time steps of the tank model: the stratified liquid and the
// phase-change material in explicit sub-steps, and the fully mixed tank in
// closed form between heater events.

#include <algorithm>
#include <array>
#include <cmath>

#include "components/storage/PCMMaterial.h"
#include "components/storage/TankModel.h"

// Runs once per step call, before the first sub-step, because FinishStep divides the integrals
// zeroed here by the whole step length. The heater flags are restored with the temperatures:
// between the two switching points a thermostat's answer depends on its earlier state, so
// temperatures alone would not reproduce a step.
void TankModel::BeginStep(double tag)
{
    // A new tag starts a new step from the state the last one left; the same
    // tag again recomputes that step from the same start.
    if (tag != timeTag) {
        for (int i = 0; i < nodeCount; ++i) nodes[i].tStart = nodes[i].t;
        heater1.onAtStart = heater1.on;
        heater2.onAtStart = heater2.on;
        timeTag = tag;
    }
    for (int i = 0; i < nodeCount; ++i) {
        nodes[i].t = nodes[i].tStart;
        nodes[i].tIntegral = 0.0;
    }
    heater1.on = heater1.onAtStart;
    heater2.on = heater2.onAtStart;
}

namespace {

// A thermostat: off at or above the set point, on below set point - deadband.
void Thermostat(TankHeater& h, double sensed)
{
    // With a set point of 50 and a deadband of 5, a heater that is on stays on at 47 and stops at
    // 50, while one that is off starts only below 45.
    if (h.on) {
        if (sensed >= h.setPoint) h.on = false;
    } else if (sensed < h.setPoint - h.deadband) {
        h.on = true;
    }
}

}  // namespace

// Heater 1 is decided first because modes 1 and 3 read its new flag to decide heater 2.
void TankModel::SwitchHeaters(bool heater1SensesDeadband2)
{
    // An element placed outside the tank takes no part (its warning was
    // written when the geometry was set).
    if (heater1.capacity > 0.0 && heater1.node >= 0) {
        double sensed = nodes[heater1.node].t;
        // Raising the sensed value lowers both switching points of heater 1 by heater 2's
        // deadband. With set point 50 and deadbands 5 and 3, it starts below 42 and stops at 47.
        if (heater1SensesDeadband2 && heaterMode == 3 && heater2.capacity > 100.0) sensed += heater2.deadband;
        Thermostat(heater1, sensed);
    } else {
        heater1.on = false;
    }
    if (heater2.capacity > 0.0 && heater2.node >= 0) {
        // In mode 1 heater 2 is blocked while heater 1 runs and otherwise follows its own
        // thermostat. In mode 3 it copies heater 1, and its own set point is not consulted.
        if (heaterMode == 1 && heater1.on)
            heater2.on = false;
        else if (heaterMode == 3)
            heater2.on = heater1.on;
        else
            Thermostat(heater2, nodes[heater2.node].t);
    } else {
        heater2.on = false;
    }
}

void TankModel::FinishStep(double dt, double hpSum, double drawSum, double on1, double on2)
{
    double massT = 0.0;
    double endT = 0.0;
    for (int i = 0; i < nodeCount; ++i) {
        TankNode& n = nodes[i];
        // The integral holds end-of-sub-step temperatures times sub-step lengths that add up to
        // dt, so this average leaves out the starting temperature itself.
        n.tAvg = n.tIntegral / dt;
        n.tIntegral = 0.0;
        massT += n.mass * n.tAvg;
        endT += n.mass * n.t;
    }
    meanT = totalMass > 0.0 ? massT / totalMass : 0.0;
    endMeanT = totalMass > 0.0 ? endT / totalMass : 0.0;
    // Without a use outlet in the tank nothing is drawn: the supply is the
    // tank's mean.
    supplyT = useOutNode >= 0 ? nodes[useOutNode].tAvg : meanT;
    // An effectiveness below 1 mixes cold water into the supply: 0.9 with an outlet average of 50
    // and a cold inlet of 10 gives 0.1 x 10 + 0.9 x 50 = 46.
    if (useFlow > 0.0) supplyT = (1.0 - useEffectiveness) * tCold + useEffectiveness * supplyT;
    hpRate = hpSum / dt;
    drawRate = drawSum / dt;
    // Adding up many 0.1 s pieces can round to slightly more than dt, and the cap keeps the
    // average rate within the capacity. A 4500 W heater on for 30 s of a 60 s step reports 2250 W.
    heater1Rate = std::min(dt, on1) * heater1.capacity / dt;
    heater2Rate = std::min(dt, on2) * heater2.capacity / dt;
    heaterRate = heater1Rate + heater2Rate;
}

// Each sub-step sets the heaters, computes every node's tNew from the old temperatures, and then
// shifts all nodes equally to close the energy balance. If there are no sub-steps or the specific
// heat call fails, it returns before FinishStep, so the results of the previous step remain.
void TankModel::StepStratified(double tag, double hpHeat, double /*hpRise*/, double dt)
{
    const int steps = SubStepCount(dt);
    if (steps == 0 || nodeCount < 1) return;
    BeginStep(tag);
    const double c = LiquidCp();
    if (!(c > 0.0)) return;
    if (inletMode == 1) SetNodeFlows(1);
    const double qhp = hpHeat * sourceEffectiveness;

    std::array<int, kMaxNodes> group{};
    std::array<double, kMaxNodes> rate{};
    int groups = 0;
    for (int i = 0; i < nodeCount; ++i) {
        // A code of 2.05 puts the node in group 2 with a rate of 0.05 per second. The clamp keeps
        // the group a valid index into the arrays below. A code of 0 gives rate 0, which removes
        // the mixing term for that node.
        group[i] = std::clamp(static_cast<int>(nodes[i].bulkMixCode), 0, kMaxNodes - 1);
        rate[i] = nodes[i].bulkMixCode - group[i];
        groups = std::max(groups, group[i]);
    }

    double on1 = 0.0, on2 = 0.0, hpSum = 0.0, drawSum = 0.0;
    const int last = nodeCount - 1;
    for (int k = 0; k < steps; ++k) {
        // Whole sub-steps of 0.1 s, the last one ending exactly at dt.
        const double h = k < steps - 1 ? kSubStep : dt - (steps - 1) * kSubStep;
        // Sought inlets depend on the node temperatures, so they are placed again in each
        // sub-step; the fixed ones were placed once before the loop.
        if (inletMode == 2) SetNodeFlows(2);
        SwitchHeaters(true);
        const double p1 = heater1.on ? heater1.capacity : 0.0;
        const double p2 = heater2.on ? heater2.capacity : 0.0;
        const bool anyOn = heater1.on || heater2.on;
        if (heater1.on) on1 += h;
        if (heater2.on) on2 += h;

        std::array<double, kMaxNodes> groupSum{}, groupMass{}, groupMean{};
        for (int i = 0; i < nodeCount; ++i) {
            // The means use temperatures from the start of the sub-step. Nodes of a group that
            // share one rate therefore only exchange heat, and their mixing terms add up to zero.
            groupSum[group[i]] += nodes[i].mass * nodes[i].t;
            groupMass[group[i]] += nodes[i].mass;
        }
        for (int g = 0; g <= groups; ++g) groupMean[g] = groupMass[g] > 0.0 ? groupSum[g] / groupMass[g] : 0.0;

        double ambientSum = 0.0;
        for (int i = 0; i < nodeCount; ++i) {
            TankNode& n = nodes[i];
            const double t = n.t;
            // The top and bottom nodes take their own temperature for the missing neighbour, so
            // every exchange term towards it vanishes.
            const double tUp = i > 0 ? nodes[i - 1].t : t;
            const double tDn = i < last ? nodes[i + 1].t : t;
            const double w = n.useIn * useEffectiveness * c * (tCold - t);
            double d = 0.0;
            // For a pumped loop a node with loop inflow takes all of qhp, not a share. Since hpSum
            // adds d over the nodes, the reported rate equals qhp when exactly one node has
            // inflow, or, for the other types, when the shares add up to 1.
            if (hpTypeCode == kPumpedLoop)
                d = n.srcIn * sourceEffectiveness > 0.0 ? qhp : 0.0;
            else
                d = qhp * n.hpShare;
            // Inversion mixing acts only where a warmer node lies under a colder one. Each side
            // uses its own coefficient, so the two sides cancel exactly only for equal
            // coefficients; the correction after the loop absorbs the difference.
            const double f = i >= 1 && t > tUp ? n.inversionCoef : 0.0;
            const double hInv = i < last && t < tDn ? n.inversionCoef : 0.0;
            const double a = (tAmbient - t) * (anyOn ? n.uaOn : n.uaOff);
            double l = 0.0;
            if (anyOn) {
                l = n.paraOn * paraOnFraction;
                if (i == heater1.node) l += p1;
                if (heater2.on) {
                    // A heater 2 in the bottom node is spread over the whole tank by mass: 4500 W
                    // in ten equal nodes gives each 450 W. Any other position heats its own node
                    // only.
                    if (heater2.node == last)
                        l += n.mass * p2 / totalMass;
                    else if (i == heater2.node)
                        l += p2;
                }
            } else {
                l = n.paraOff * paraOffFraction;
            }
            const double mc = n.mass * c;
            // An explicit step: only old temperatures stand on the right, so the node order does
            // not matter, but h must stay small against mc divided by the node's total
            // conductance. For scale, 4500 W for 0.1 s on 20 kg at 4180 J/(kg K) adds about 0.0054
            // K.
            double tNew = t + h / mc *
                                  ((groupMean[group[i]] - t) * rate[i] * mc + d + w + n.kUp * (tUp - t) +
                                   n.kDown * (tDn - t) + c * n.flowFromAbove * (tUp - t) +
                                   c * n.flowFromBelow * (tDn - t) + c * f * (tUp - t) + c * hInv * (tDn - t) +
                                   a + l);
            // A positive a means that the surroundings are warmer than the node; only then is the
            // result lifted to the cold inlet temperature.
            if (tCold > tNew && a > 0.0) tNew = tCold;
            if (hpTypeCode == kWrappedCondenser) tNew = std::min(tNew, n.tMax);
            if (i == 0) tNew = std::min(tNew, tMaxTank);
            n.tNew = tNew;
            ambientSum += a;
            hpSum += d * h;
        }
        // Negative while the outlet node is warmer than the cold inlet, so a draw counts as heat
        // leaving the tank, in J for this sub-step.
        const double drawHeat = useOutNode >= 0 ? (tCold - nodes[useOutNode].t) * c * useFlow * h : 0.0;
        drawSum += drawHeat;

        // One uniform correction makes the stored energy follow the tank's
        // overall balance; the node terms only share energy out.
        double stored = 0.0;
        for (int i = 0; i < nodeCount; ++i) stored += nodes[i].mass * (nodes[i].tNew - nodes[i].t);
        // The heat that crossed the tank boundary minus what the nodes stored, as a temperature
        // shift. A gap of 10 J in 200 kg at 4180 J/(kg K) moves each node by about 0.000012 K.
        // Energy cut off by the limits on tNew is missing from stored, so it is spread over all
        // nodes here.
        const double delta =
            ((p1 + p2 + qhp) * h + ambientSum * h + drawHeat - c * stored) / (totalMass * c);
        for (int i = 0; i < nodeCount; ++i) {
            TankNode& n = nodes[i];
            n.t = n.tNew + delta;
            n.tIntegral += n.t * h;
        }
    }
    FinishStep(dt, hpSum, drawSum, on1, on2);
}

// Works in enthalpy because a melting node takes up much heat with little change of temperature.
// There is no draw, so the draw rate is reported as 0, and no uniform correction follows the node
// loop.
void TankModel::StepPCM(double tag, double hpHeat, double /*hpRise*/, double dt)
{
    const int steps = SubStepCount(dt);
    if (steps == 0 || nodeCount < 1) return;
    BeginStep(tag);
    const double qhp = hpHeat * sourceEffectiveness;
    double on1 = 0.0, on2 = 0.0, hpSum = 0.0;
    const int last = nodeCount - 1;
    auto enthalpy = [&](double t) { return Enthalpy_PCM(t, liquidus, solidus, latentScale); };
    for (int k = 0; k < steps; ++k) {
        const double h = k < steps - 1 ? kSubStep : dt - (steps - 1) * kSubStep;
        SwitchHeaters(false);
        const double p1 = heater1.on ? heater1.capacity : 0.0;
        const double p2 = heater2.on ? heater2.capacity : 0.0;
        const bool anyOn = heater1.on || heater2.on;
        if (heater1.on) on1 += h;
        if (heater2.on) on2 += h;
        for (int i = 0; i < nodeCount; ++i) {
            TankNode& n = nodes[i];
            const double t = n.t;
            const double d = qhp * n.hpShare;
            const double hT = enthalpy(t);
            double sum = d + (anyOn ? n.paraOn * paraOnFraction : n.paraOff * paraOffFraction);
            if (i == heater1.node) sum += p1;
            if (i == heater2.node) sum += p2;
            sum += (tAmbient - t) * (anyOn ? n.uaOn : n.uaOff);
            if (i > 0) {
                const double tUp = nodes[i - 1].t;
                sum += n.kUp * (tUp - t);
                // The coefficient in kg/s times an enthalpy difference in J/kg gives W, so the
                // exchanged mass carries its latent heat along.
                if (t > tUp) sum += n.inversionCoef * (enthalpy(tUp) - hT);
            }
            if (i < last) {
                const double tDn = nodes[i + 1].t;
                sum += n.kDown * (tDn - t);
                if (t < tDn) sum += n.inversionCoef * (enthalpy(tDn) - hT);
            }
            // Specific enthalpy in J/kg: 5000 W on 10 kg for 0.1 s adds 50 J/kg. The next line
            // turns it back into a temperature.
            const double hNew = hT + h / n.mass * sum;
            double tNew = Iter_Enthalpy_PCM(hNew, liquidus, solidus, latentScale);
            // tMin is applied last and wins if the two bounds cross. Only the temperature is kept
            // between sub-steps, so heat beyond a limit is not carried on.
            tNew = std::max(std::min(tNew, n.tMax), n.tMin);
            if (i == 0) tNew = std::min(tNew, tMaxTank);
            n.tNew = tNew;
            hpSum += d * h;
        }
        for (int i = 0; i < nodeCount; ++i) {
            TankNode& n = nodes[i];
            n.t = n.tNew;
            n.tIntegral += n.t * h;
        }
    }
    FinishStep(dt, hpSum, 0.0, on1, on2);
}

double TempAfter(double t0, const MixedTankBalance& b, double t)
{
    // Without losses or flows TInf would divide by zero; the temperature then changes linearly
    // with the heat input.
    if (b.R() == 0.0) return t0 + b.q * t / (b.m * b.c);
    const double tInf = b.TInf();
    return tInf + (t0 - tInf) * std::exp(b.Lambda() * t);
}

// Inverts TempAfter. From 20 towards a final 60, reaching 50 gives the ratio -10 / -40 = 0.25, and
// with lambda = -0.001 the time is 1386 s.
double TimeToReach(double t0, double t1, const MixedTankBalance& b)
{
    if (t1 == t0) return 0.0;
    double y = 0.0;
    if (b.R() != 0.0) {
        const double tInf = b.TInf();
        // A tank already at its final temperature does not move, and the final temperature itself
        // is only approached, not reached in finite time.
        if (tInf == t0 || tInf == t1) return kNeverReached;
        const double ratio = (t1 - tInf) / (t0 - tInf);
        // A ratio of zero or less means that t1 lies beyond the final temperature. A ratio above 1
        // means the tank moves away from t1; it gives a negative time, which the last line
        // rejects.
        if (!(ratio > 0.0)) return kNeverReached;
        y = std::log(ratio) / b.Lambda();
    } else {
        if (b.q == 0.0) return kNeverReached;
        y = (t1 - t0) * b.m * b.c / b.q;
    }
    return y < 0.0 || !std::isfinite(y) ? kNeverReached : y;
}

double TempIntegral(double t0, double t1, const MixedTankBalance& b, double t)
{
    if (t == 0.0) return 0.0;
    // Between events the temperature moves in one direction only, so equal ends mean that it stood
    // still.
    if (t1 == t0) return t1 * t;
    if (b.R() == 0.0) return b.q / (b.m * b.c) * t * t / 2.0 + t0 * t;
    const double tInf = b.TInf();
    const double lambda = b.Lambda();
    return tInf * t + (t0 - tInf) * (std::exp(lambda * t) - 1.0) / lambda;
}

// Walks through the step in segments that end at the next heater event or at the end of the step,
// each with its own constant balance. It keeps its own start state instead of calling BeginStep: a
// new tag starts from endMeanT and heaterState, a repeated tag from the saved copies.
int TankModel::StepMixed(double tag, double /*hpHeat*/, double hpRise, double dt)
{
    if (tag != timeTag) {
        startMeanT = endMeanT;
        heaterStateStart = heaterState;
        timeTag = tag;
    }
    double temp = startMeanT;
    int state = heaterStateStart;
    // A step too short to integrate leaves the results as they were.
    if (!(dt > 1e-6)) return 0;

    const double c = LiquidCp();
    if (!(c > 0.0) || !(totalMass > 0.0)) return -1;
    MixedTankBalance b;
    b.m = totalMass;
    b.c = c;
    b.ta = tAmbient;
    b.tc = tCold;
    b.th = tHpOut;
    b.mu = useEffectiveness * useFlow;
    const double loopHeat = c * sourceEffectiveness * sourceFlow * hpRise;
    // A loop with a positive temperature rise enters as constant heat, and its flow is set to zero
    // so that it is not counted twice. Otherwise it enters as a flow at tHpOut.
    b.ms = loopHeat > 0.0 ? 0.0 : sourceEffectiveness * sourceFlow;
    const double loopAsHeat = loopHeat > 0.0 ? loopHeat : 0.0;
    const double setPoint = heater1.setPoint;
    const double threshold = setPoint - heater1.deadband;
    const double maxCapacity = heater1.capacity;
    const double minCapacity = heaterMinCapacity;
    const double paraOnHeat = paraOnPower * paraOnFraction;
    const double paraOffHeat = paraOffPower * paraOffFraction;

    double remaining = dt;
    double integral = 0.0;
    double heaterEnergy = 0.0;
    int starts = 0;
    // Allows one heater start per whole second, so 60 in a 60 s step.
    const double maxStarts = std::floor(dt);
    // Each pass either uses up time or changes the heater state; a change of
    // state without time can only go off -> on (counted as a start) or on ->
    // off / held -> off, so the cap on starts and on passes ends the loop.
    int passes = 0;
    constexpr int kMaxPasses = 100000;
    int result = 0;
    while (remaining > 0.0) {
        if (++passes > kMaxPasses) {
            result = -1;
            break;
        }
        double y = 0.0;       // segment length [s]
        double tEnd = temp;
        double power = 0.0;   // heater power over the segment [W]
        MixedTankBalance seg = b;
        if (state == 1) {
            seg.ua = uaOnCycle;
            seg.q = paraOnHeat + maxCapacity + loopAsHeat;
            if (temp > setPoint) {
                state = 0;
                continue;
            }
            if (temp < setPoint) {
                const double reach = TimeToReach(temp, setPoint, seg);
                power = maxCapacity;
                if (reach > remaining) {
                    y = remaining;
                    tEnd = TempAfter(temp, seg, remaining);
                } else {
                    y = reach;
                    // Set exactly, not computed: the next pass compares temp with the set point
                    // for equality to enter the holding branch, and a rounding error would miss
                    // it.
                    tEnd = setPoint;
                }
            } else {
                const double loop = loopHeat > 0.0 ? loopHeat : c * b.ms * (tHpOut - setPoint);
                // The power that balances the tank at the set point. With 5 W/K to a room at 20, a
                // set point of 50 and 0.01 kg/s drawn at 10 and 4180 J/(kg K), it is 150 + 1672 =
                // 1822 W before loop and parasitic heat.
                const double need =
                    -(c * b.mu * (tCold - setPoint) + loop + seg.ua * (tAmbient - setPoint) + paraOnHeat);
                // The heater cannot modulate this low, so it goes off and the tank drifts until
                // the lower threshold starts it again.
                if (need <= 0.0 || need < minCapacity) {
                    state = 0;
                    continue;
                }
                y = remaining;
                if (need <= maxCapacity) {
                    power = need;
                    tEnd = setPoint;
                } else {
                    power = maxCapacity;
                    tEnd = TempAfter(temp, seg, remaining);
                }
            }
        } else if (state == 0) {
            seg.ua = uaOffCycle;
            seg.q = loopAsHeat + paraOffHeat;
            if (temp < threshold) {
                state = 1;
                if (++starts > maxStarts) {
                    result = -1;
                    break;
                }
                continue;
            }
            const double reach = TimeToReach(temp, threshold, seg);
            if (reach <= remaining) {
                y = reach;
                tEnd = threshold;
                state = 1;
                if (++starts > maxStarts) {
                    result = -1;
                    // The segment up to the start still counts.
                    integral += TempIntegral(temp, tEnd, seg, y);
                    temp = tEnd;
                    remaining -= y;
                    break;
                }
            } else if (TempAfter(temp, seg, remaining) < tMaxTank) {
                y = remaining;
                tEnd = TempAfter(temp, seg, remaining);
            } else {
                // The unheated tank would end at or above its maximum, so this segment runs only
                // up to the maximum and state -1 holds it there. The length can be 0 when the tank
                // is already at the maximum.
                y = TimeToReach(temp, tMaxTank, seg);
                if (y > remaining) y = remaining;
                tEnd = tMaxTank;
                state = -1;
            }
        } else {
            seg.ua = uaOffCycle;
            seg.q = loopAsHeat + paraOffHeat;
            // Checking the end of the remaining time is enough: the path runs in one direction, so
            // a lower end means the tank starts to cool now.
            if (TempAfter(temp, seg, remaining) < tMaxTank) {
                state = 0;
                continue;
            }
            y = remaining;
            tEnd = tMaxTank;
        }
        if (y > 0.0) {
            // A held temperature is integrated as temp x y because seg.q does not contain the
            // modulated power or the effect of the limit.
            integral += tEnd == temp ? temp * y : TempIntegral(temp, tEnd, seg, y);
            heaterEnergy += power * y;
            temp = tEnd;
            remaining -= y;
        }
    }
    endMeanT = temp;
    heaterState = state;
    // A step given up early reports the means of the part it integrated:
    // dividing that part's integrals by the whole step would pull the mean
    // and the supply towards 0 C. With nothing integrated the tank stood
    // where it started.
    const double span = dt - remaining;
    if (span > 0.0) {
        meanT = supplyT = integral / span;
        heaterRate = heaterEnergy / span;
    } else {
        meanT = supplyT = temp;
        heaterRate = 0.0;
    }
    return result;
}

double TankModel::HeaterPartLoadEff(double x) const
{
    // Coefficients 0.5, 0.6 and -0.1 at x = 0.5 give 0.5 + 0.3 - 0.025 = 0.775. Coefficients left
    // at their default of zero still count as a curve and give the floor of 0.1.
    if (partLoadCoef[0] > -1000.0)
        return std::max(0.1, partLoadCoef[0] + partLoadCoef[1] * x + partLoadCoef[2] * x * x);
    return 1.0;
}
