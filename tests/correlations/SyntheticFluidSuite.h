#pragma once
// Test fixtures whose suite writes a synthetic refrigerant's table set once
// and whose every test selects it (the program state being reset between
// tests): the pure fluid as R22, or a blend of 5 K glide as R410A. Their
// saturation rows lie every 2 K, so states at an even saturation
// temperature meet table rows exactly.

#include <gtest/gtest.h>

#include <memory>

#include "base/ErrLog.h"
#include "properties/PropertyTypes.h"
#include "properties/tables/RefrPropertyDefinition.h"
#include "tests/support/SyntheticTableSet.h"
#include "tests/support/TestSupport.h"

namespace miratest {

template <bool Blend>
class SyntheticSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = std::make_unique<ScopedWorkDir>();
        WriteSyntheticTableSet(folder_->Path(), Fluid());
    }
    static void TearDownTestSuite() { folder_.reset(); }

    void SetUp() override
    {
        ASSERT_EQ(RefrDefinition.LetRefrigerant(Blend ? 410 : 22, folder_->Path().string()), 0) << HXErrLog.GetText();
    }

    static const SyntheticFluid& Fluid()
    {
        static const SyntheticFluid fluid = [] {
            SyntheticFluid f;
            if (Blend) {
                f.name = "R410A";
                f.glide = 5.0;
            }
            return f;
        }();
        return fluid;
    }
    // Dew pressure at the dew temperature T [C].
    static double Psat(double T) { return Fluid().DewPressure(T); }
    static const std::filesystem::path& Folder() { return folder_->Path(); }

private:
    static inline std::unique_ptr<ScopedWorkDir> folder_;
};

using SyntheticFluidSuite = SyntheticSuite<false>;
using SyntheticBlendSuite = SyntheticSuite<true>;

}  // namespace miratest
