#pragma once
// The rating-block exchangers: three-zone exchangers (ThreePhaseHX001: its
// ports, 17 equations and refit) whose detailed rating goes through the
// single-precision blocks of the velk library's exchanger rating: an input
// block of 100 floats, an output block of 100 floats and a control block of
// 10 ints (layout in platform/velk/README.md, "Exchanger rating").
//
// Input block from the rating inputs in[]: 0 MR; 2 refrigerant inlet
// temperature (condenser); 3 inlet saturation (condenser) or exit
// saturation (evaporator); 4 inlet saturation (evaporator); 5 inlet
// pressure (evaporator); 6 inlet quality; 7 fluid inlet temperature; 8 the
// fluid flow (cfm of air, gpm of water, else lb/h); 9 the relative humidity
// of air (TWtoRH_Fundamental, 273.14 K offset), else HUMI.
// Rejected before any rating (-1): a mass flow below 0.001, a negative
// fluid flow, a temperature below -50 F in single precision, a condenser
// whose fluid is not colder than TSIN, an evaporator whose TSIN is above
// the fluid inlet. A rating whose outputs are not finite or whose zone
// heats do not add up to a positive sum fails with a row. The zone heats
// are scaled to the total (element 9) and negated for an evaporator; SHR
// becomes 1 (condenser) or the rated sensible heat ratio, fixed.
//
// Velk6HX001 (type 15), "HEX\tVelk VI HX model, condenser or evaporator":
//   parameter 4 List_Data_Out (int, not read). It has no rating routine:
//   its rating packs the blocks and fails with a row.
//   System file: tests/fixtures/components/Velk6HX001.sys (its run fails
//   with that row)
// Velk7HX001 (type 37), "HEX\tVelk 7 HX model, condenser or evaporator":
//   parameter 4 TAVO_SYSID (int): the id of the data file HPDATA<id>.DAT
//   read from the working folder when the component is built (a failed
//   set-up fails the build with a row and the routine's status).
//   System file: tests/fixtures/components/Velk7HX001.sys

#include <array>

#include "components/hx/ThreePhaseHX.h"

// The blocks and their packing, shared by both classes.
class VelkBlockHX : public ThreePhaseHX001 {
public:
    static constexpr float kMinTemperature = -50.0f;

    std::array<float, 100> RatingInBlock{};
    std::array<float, 100> RatingOutBlock{};
    std::array<int, 10> RatingCtrlBlock{};

protected:
    // Fills the input block from the rating inputs; element 8 is `flow`.
    void PackInput(double flow);
    // -1 (no row: the refit retries) when the packed inputs are refused.
    int RejectInput() const;
    // Reads the output block into the rating results; the total charge
    // from `chargeElement`, the evaporator's SHR from `shrElement`. -1 with
    // a row when the block holds no usable rating.
    int ReadOutput(int chargeElement, int shrElement);
};

class Velk6HX001 : public VelkBlockHX {
public:
    static constexpr int kTypeNumber = 15;
    Velk6HX001();
    int LetCoefficients() override;
    int ProcessOutputs() override;
    std::string GetTitle() const override;
    int RunDetailedModel() override { return IsEvaporator() ? RunEvaporator() : RunCondenser(); }
    int RunCondenser();
    int RunEvaporator();

private:
    int Rate();
};

class Velk7HX001 : public VelkBlockHX {
public:
    static constexpr int kTypeNumber = 37;
    enum Param { TAVO_SYSID = 4 };
    Velk7HX001();
    int LetCoefficients() override;
    int ProcessOutputs() override { return 0; }
    std::string GetTitle() const override;
    int RunDetailedModel() override { return IsEvaporator() ? RunEvaporator() : RunCondenser(); }
    int RunCondenser();
    int RunEvaporator();

private:
    int Rate();
};
