#pragma once
// A test fixture whose suite writes the synthetic refrigerant's table set
// once and whose every test selects it (as R22, the program state being
// reset between tests). Its saturation rows lie every 2 K, so states at an
// even saturation temperature meet table rows exactly.

#include <gtest/gtest.h>

#include <memory>

#include "base/ErrLog.h"
#include "properties/PropertyTypes.h"
#include "properties/tables/RefrPropertyDefinition.h"
#include "tests/support/SyntheticTableSet.h"
#include "tests/support/TestSupport.h"

namespace miratest {

class SyntheticFluidSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = std::make_unique<ScopedWorkDir>();
        WriteSyntheticTableSet(folder_->Path(), Fluid());
    }
    static void TearDownTestSuite() { folder_.reset(); }

    void SetUp() override
    {
        ASSERT_EQ(RefrDefinition.LetRefrigerant(22, folder_->Path().string()), 0) << HXErrLog.GetText();
    }

    static const SyntheticFluid& Fluid()
    {
        static const SyntheticFluid fluid;
        return fluid;
    }
    // Dew pressure at the saturation temperature T [C].
    static double Psat(double T) { return Fluid().DewPressure(T); }
    static const std::filesystem::path& Folder() { return folder_->Path(); }

private:
    static inline std::unique_ptr<ScopedWorkDir> folder_;
};

}  // namespace miratest
