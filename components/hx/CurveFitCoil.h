#pragma once
// The curve-fitted exit state of a detailed coil: a coil class of the
// fin-and-tube family whose record 0 names a coil coefficient file instead
// of a circuitry file. After the coil is built the file is read; while
// SPEC_EXT is fixed and the file gave at least one form (C, D, H or I),
// every residual evaluation sets SPEC_EXT from the fits of the reference air
// temperatures (FTCoil003::ApplyCurveFit). With SPEC_EXT free, or a file
// that cannot be read or sets no form, the coil solves SPEC_EXT as usual. A
// file with a value that is no number fails the build.
//
// FTCoil005 = CurveFitCoil<FTCoil004>, MHXCoil005 = CurveFitCoil<MHXCoil004>.

#include "components/hx/FTCoil.h"

template <class Coil>
class CurveFitCoil : public Coil {
public:
    int LetCoefficients() override
    {
        const int status = Coil::LetCoefficients();
        const int read = this->ReadCoilCoefficients(this->P(FTCoil003::Circuitry_file).Description);
        const hx::CoilCurveFit& fit = this->fit_;
        const bool form = fit.FormC || fit.FormD || fit.FormH || fit.FormI;
        this->curveFit_ = this->V(FTCoil003::SPEC_EXT).Fixed && form;
        return status != 0 ? status : read;
    }

    bool IsCurveFitOn() const { return this->curveFit_; }

protected:
    CurveFitCoil()
    {
        this->P(FTCoil003::Circuitry_file)
            .Define('s', kNoUnit, "CoefficientFile", "data file containing curve-fit coefficients");
        // No fit before the file is read: both arrays and all four forms clear.
        this->fit_ = hx::CoilCurveFit{};
    }
};
