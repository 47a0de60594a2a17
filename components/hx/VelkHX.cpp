/*
 * Converts an exchanger's rating inputs to a single-precision block, refuses inputs out of range
 * and turns the routine's output block back into rating results. A rating goes through PackInput,
 * RejectInput, the library routine and ReadOutput in that order, and the blocks are members that
 * carry the state between these steps. Velk7HX001 follows the path to its end, after a set-up call
 * at build time; Velk6HX001 stops after the input check and returns failure. Condenser and
 * evaporator share one path, with IsEvaporator choosing elements and signs.
 */
#include "components/hx/VelkHX.h"

#include <cmath>
#include <string>

#include "base/UnitConstants.h"
#include "platform/velk/Velk7Rating.h"
#include "properties/aircoolant/Psychrometrics.h"

// ---- Blocks -------------------------------------------------------------------------

void VelkBlockHX::PackInput(double flow)
{
    // Both blocks are cleared so that nothing of the previous rating survives. An output block
    // left untouched then has a zone sum of zero, which ReadOutput refuses.
    RatingInBlock.fill(0.0f);
    RatingOutBlock.fill(0.0f);
    const bool evap = IsEvaporator();
    auto& b = RatingInBlock;
    b[0] = static_cast<float>(in_[6]);
    b[2] = evap ? 0.0f : static_cast<float>(in_[3]);
    b[3] = static_cast<float>(evap ? in_[4] : in_[5]);
    b[4] = evap ? static_cast<float>(in_[5]) : 0.0f;
    b[5] = evap ? static_cast<float>(in_[0]) : 0.0f;
    b[6] = static_cast<float>(in_[1]);
    b[7] = static_cast<float>(in_[7]);
    b[8] = static_cast<float>(flow);
    // The 273.14 K offset is the rating routine's own convention.
    b[9] = static_cast<float>(FluidType() == 0
                                  ? TWtoRH_Fundamental((in_[7] - 32.0) / units::exact::kRPerK + units::rounded::kKelvinAtZeroC, in_[9], V(P_FLD).Value * units::rounded::kKPaPerPsi)
                                  : in_[9]);
}

int VelkBlockHX::RejectInput() const
{
    const auto& b = RatingInBlock;
    // A fluid flow of exactly zero passes; only a negative one is refused.
    if (b[0] < 0.001f || b[8] < 0.0f) return -1;
    const bool evap = IsEvaporator();
    for (int i : evap ? std::array<int, 3>{3, 4, 7} : std::array<int, 3>{2, 3, 7}) {
        if (b[static_cast<std::size_t>(i)] < kMinTemperature) return -1;
    }
    // Equal temperatures are refused for a condenser but pass for an evaporator. These two tests
    // compare the double inputs, while the ones above see the packed floats.
    if (!evap && in_[7] >= in_[5]) return -1;
    if (evap && in_[5] > in_[7]) return -1;
    return 0;
}

int VelkBlockHX::ReadOutput(int chargeElement, int shrElement)
{
    const auto& o = RatingOutBlock;
    const auto e = [&](int i) { return static_cast<double>(o[static_cast<std::size_t>(i)]); };
    const double total = e(9);
    const double zones = e(15) + e(16) + e(17);
    bool finite = true;
    // The list covers the elements read below, so no result is written until they are known to be
    // finite. The SHR element is tested for a condenser too, although its value is not used there.
    for (int i : {1, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, chargeElement, shrElement}) {
        finite = finite && std::isfinite(e(i));
    }
    if (!finite || !(zones > 0.0)) {
        GetLog().RaiseError("VelkBlockHX::ReadOutput",
                            !finite ? "rating outputs not finite" : "zone heats do not add up to a positive sum");
        return -1;
    }
    // Element 1 overwrites the inlet saturation of an evaporator, which PackInput had sent as
    // element 4; for a condenser it goes to in_[4].
    const bool evap = IsEvaporator();
    (evap ? in_[5] : in_[4]) = e(1);
    const double sign = evap ? -1.0 : 1.0;
    R_[0] = e(7);
    for (int z = 0; z < 3; ++z) {
        const auto zi = static_cast<std::size_t>(z);
        // Scaling keeps the zone shares but makes them add up to the total: zones of 30, 60 and 10
        // with a total of 110 become 33, 66 and 11, or their negatives for an evaporator.
        R_[1 + zi] = sign * e(15 + z) * total / zones;
        R_[4 + zi] = e(12 + z);
        R_[7 + zi] = e(21 + z);
    }
    R_[10] = e(chargeElement);
    R_[11] = e(19);
    R_[12] = e(18);
    R_[13] = e(10);
    R_[14] = e(11);
    R_[15] = e(8);
    R_[16] = e(20);
    V(SHR).Value = evap ? e(shrElement) : 1.0;
    V(SHR).SetFixed(true);
    return 0;
}

// ---- Velk6HX001 ---------------------------------------------------------------------

Velk6HX001::Velk6HX001()
{
    TypeID = kTypeNumber;
    UseParameters(5);
    P(4).Define('i', kNoUnit, "List_Data_Out", "whether or not to print list data, 1 means printing, others mean not");
}

std::string Velk6HX001::GetTitle() const
{
    return "HEX\tVelk VI HX model, condenser or evaporator";
}

int Velk6HX001::LetCoefficients()
{
    // The count goes up before the base build and whatever its outcome; ProcessOutputs takes it
    // down again. Both do nothing when there is no token.
    if (RunToken* t = GetRunToken()) {
        if (!t->GetFlag()) t->SetFlag();
        t->Increase();
    }
    return ThreePhaseHX001::LetCoefficients();
}

int Velk6HX001::ProcessOutputs()
{
    if (RunToken* t = GetRunToken()) t->Decrease();
    return 0;
}

int Velk6HX001::Rate()
{
    RatingCtrlBlock.fill(0);
    RatingCtrlBlock[0] = 1;
    PackInput(in_[8]);
    if (RejectInput() != 0) return -1;
    // No rating routine fills the output block of this exchanger: its zeros
    // are no rating.
    GetLog().RaiseError("Velk6HX001::RunDetailedModel", "no rating routine");
    return -1;
}

int Velk6HX001::RunCondenser() { return Rate(); }
int Velk6HX001::RunEvaporator() { return Rate(); }

// ---- Velk7HX001 ---------------------------------------------------------------------

Velk7HX001::Velk7HX001()
{
    TypeID = kTypeNumber;
    UseParameters(5);
    P(TAVO_SYSID).Define('i', kNoUnit, "TAVO_SYSID",
                         "TAVO SYSTEM ID, RELATED TO SUBSCRIPT OF THE HPDATA FILE, E.G. HPDATA(ID).DAT");
}

std::string Velk7HX001::GetTitle() const
{
    return "HEX\tVelk 7 HX model, condenser or evaporator";
}

int Velk7HX001::LetCoefficients()
{
    RatingCtrlBlock.fill(0);
    RatingCtrlBlock[0] = P(TAVO_SYSID).IntValue;
    int mode = VELK7_MODE_SETUP;
    int status = 0;
    VELK7RUN(RatingInBlock.data(), RatingOutBlock.data(), RatingCtrlBlock.data(), &mode, &status);
    // A failed set-up ends the build before the base class forms its coefficients.
    if (status != 0) {
        GetLog().RaiseError("Velk7HX001::LetCoefficients",
                            "rating set-up failed for HPDATA" + std::to_string(RatingCtrlBlock[0]) +
                                ".DAT, status " + std::to_string(status));
        return status;
    }
    return ThreePhaseHX001::LetCoefficients();
}

int Velk7HX001::Rate()
{
    RatingCtrlBlock.fill(0);
    RatingCtrlBlock[0] = P(TAVO_SYSID).IntValue;
    RatingCtrlBlock[1] = IsEvaporator() ? VELK7_EVAPORATOR : VELK7_CONDENSER;
    PackInput(in_[8] * GetFlowToVolume());
    if (RejectInput() != 0) return -1;
    int mode = VELK7_MODE_RATE;
    int status = 0;
    VELK7RUN(RatingInBlock.data(), RatingOutBlock.data(), RatingCtrlBlock.data(), &mode, &status);
    // The routine's status is passed on without a row, and the results of the last rating stay as
    // they were.
    if (status != 0) return status;
    return ReadOutput(24, 25);
}

int Velk7HX001::RunCondenser() { return Rate(); }
int Velk7HX001::RunEvaporator() { return Rate(); }
