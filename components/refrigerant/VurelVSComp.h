#pragma once
// VurelVSComp001 (type 44), "VUREL VARIABLE SPEED COMPRESSOR DLL": the
// efficiency compressor (CompressorEffic.h) whose ETA_V and ETA_S come from
// our variable-speed compressor model (platform/vurel/VurelModel.h). Both
// are held fixed during each solve; after a converged solve UpdateModel
// runs the model at the solved point and refits them:
//   ETA_V = VOL_suc Mv / (RPM 60 DISPLACEVOL),
//   ETA_S = (H_dis_s - H_Suc) Mv / (3.412 Wv),
// Mv [lb/h] and Wv [W] the model's mass flow and power; from the 17th update
// of a run averaged 1:1 with the previous values. It reports 1 while either
// moves by 0.005 or more, 0 once settled, and -1 with a row (efficiencies
// kept) when the model refuses the point (unknown MODNO, a point out of the
// model's range, a bad model table) or answers a value that is not finite
// and positive.
// Rows, ports and variables as CompressorEffic001 (Stand_Sup unset: a
// warning row at LetCoefficients). ETA_S and ETA_V must both be given
// (fixed), else LetCoefficients fails with "Ev and Es must be input
// attribute".
//   Parameters: 0 Stand_Sup [F], 1 MODNO (model id of the model table
//     TAVOMIRA/vurel/VurelModels.dat), 2 REFESPEED [rpm] (speed at ratio 1;
//     unset or 0: the model's rated speed).
//   Reduced variables (no key): 0 ETA_V, 1 ETA_S.
//   System file: tests/fixtures/components/VurelVSComp001.sys

#include "components/refrigerant/CompressorEffic.h"

struct VurelDetail;

class VurelVSComp001 : public CompressorEffic001 {
public:
    static constexpr int kTypeNumber = 44;
    static constexpr double kDefaultTolerance = 0.005;
    enum Param44 { MODNO = 1, REFESPEED = 2 };

    VurelVSComp001();

    int UpdateModel(int pass) override;
    int LetCoefficients() override;
    int InitializeReducedVariable(int index, double guess, double lower, int hasLower, double upper,
                                  int hasUpper) override;
    std::string GetTitle() const override;

    // The model at the current records: 0 with the mass flow [lb/h] and the
    // power [W], or the model's negative status. `detail` may be null.
    int VendorModel(double& massFlow, double& power, VurelDetail* detail = nullptr);

private:
    double VendorTolerance = kDefaultTolerance;
    double PrevEtaV = 0.0;
    double PrevEtaS = 0.0;
};
