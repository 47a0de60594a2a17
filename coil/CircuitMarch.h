#pragma once
// The circuit march (gCoil::Cal_HP and the segment steps, declared with the
// coil in coil/gCoil.h) and the tube air inlet update it calls.

#include "coil/gCoil.h"

// The segment steps of the march, as gCoil::ChooseSegmentModel numbers them
// in gCoil::segmentModel.
namespace SegmentModel {
constexpr int CoolantEvap = 1;        // one port, coolant outside, evaporator
constexpr int CoolantCond = 2;        // one port, coolant outside, condenser
constexpr int AirEvap = 3;            // one port, air outside, evaporator
constexpr int AirCond = 4;            // one port, air outside, dry condenser
constexpr int PortsEvap = 5;          // microchannel ports, evaporator
constexpr int PortsCond = 6;          // microchannel ports, air outside, condenser
constexpr int PortsCoolantCond = 7;   // microchannel ports, coolant outside, condenser
constexpr int AirCondWet = 8;         // one port, air outside, condenser on a wetted fin
}  // namespace SegmentModel

namespace StructEvap {
// Sets the air inlet of every segment of one tube from the air leaving the
// tubes upstream of it in the air stream. 0, or -1 after a row.
int Cal_HP(gCoil& coil, int tube);
}  // namespace StructEvap
