#pragma once
// Small helpers shared by the exchanger components.

namespace hx {

// x per unit of a flow (or a capacity rate); 0 without flow. A stream that
// does not flow leaves the exchanger as it entered, so whatever the heat
// rate, it changes nothing per unit of that stream.
inline double PerFlow(double x, double flow)
{
    return flow > 0.0 ? x / flow : 0.0;
}

}  // namespace hx
