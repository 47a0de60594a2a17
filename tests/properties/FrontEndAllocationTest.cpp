// The property calls are the engine's hottest path: on a loaded table set
// they must not allocate. Counted through the program's operator new.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "base/ErrLog.h"
#include "properties/PropertyFrontEnd.h"
#include "properties/tables/RefrPropertyDefinition.h"
#include "tests/support/SyntheticTableSet.h"
#include "tests/support/TestSupport.h"

namespace {
// A plain counter without locking, so a difference between two readings is meaningful only while
// no other thread allocates.
long gAllocations = 0;
}

// Replaces the global operator for the program it is linked into, so allocations made inside the
// property code are counted and not just those of this test.
void* operator new(std::size_t size)
{
    ++gAllocations;
    // A request for 0 bytes becomes 1, because malloc(0) may return null and that would be taken
    // for exhausted memory.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// Forwards to the single form, so an array allocation is counted once.
void* operator new[](std::size_t size) { return operator new(size); }
// The deletes must match the malloc above. The array and sized forms are replaced too, so that
// each ends in free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(FrontEndAllocation, PropertyCallsOnLoadedTablesAllocateNothing)
{
    miratest::ScopedWorkDir dir;
    miratest::SyntheticFluid pure;
    miratest::SyntheticFluid blend;
    blend.name = "R410A";
    blend.glide = 5.0;
    miratest::WriteSyntheticTableSet(dir.Path(), pure);
    miratest::WriteSyntheticTableSet(dir.Path(), blend);
    // Loading allocates, so both sets are selected once before any counting starts.
    ASSERT_EQ(RefrDefinition.LetRefrigerant(410, dir.Path().string()), 0);
    ASSERT_EQ(RefrDefinition.LetRefrigerant(22, dir.Path().string()), 0);

    // Built ahead of the count, because making this string inside the loop could itself allocate.
    const std::string folder = dir.Path().string();
    for (int code : {22, 410}) {
        const miratest::SyntheticFluid& f = code == 22 ? pure : blend;
        ASSERT_EQ(RefrDefinition.LetRefrigerant(code, dir.Path().string()), 0);
        const double P = f.DewPressure(5.0);
        const double hv = f.VapourEnthalpy(5.0);
        const long before = gAllocations;
        double sum = 0.0;
        for (int i = 0; i < 3; ++i) {
            // A repeated selection is free as well.
            EXPECT_EQ(RefrDefinition.LetRefrigerant(code, folder), 0);
            for (int c = 0; c <= 6; ++c) {
                // P is the dew pressure at 5 C, so these four calls ask for superheated vapour at
                // 40 C, subcooled liquid at -20 C, a two-phase state and the saturation line.
                sum += PropertyTXPth(c, TXP{40.0, 1.0, P}, false);
                sum += PropertyTXPth(c, TXP{-20.0, 0.0, P}, false);
                sum += PropertyTXPth(c, TXP{5.0, 0.4, P}, false);
                sum += PropertyTXPth(c, TXP{5.0, 1.0, P}, true);
            }
            for (int c = 0; c <= 5; ++c) {
                sum += PropertyTXPtr(c, TXP{40.0, 1.0, P}, false);
                sum += PropertyTXPtr(c, TXP{-20.0, 0.0, P}, false);
                sum += PropertyTXPtr(c, TXP{5.0, 0.4, P}, false);
            }
            sum += HPtoTXP(HP{hv + 10000.0, P}).T + HPtoTXP(HP{hv - 50000.0, P}).T + HPtoTXP(HP{0.0, P}).T;
            sum += TXPtoHP(TXP{40.0, 1.0, P}).H;
            sum += PropertyTXPth(0, TXP{0.0, 1.0, 5000.0}, false);
        }
        EXPECT_EQ(gAllocations - before, 0) << code;
        EXPECT_EQ(HXErrLog.ErrFlag, 0);
        // False only for NaN, which is not equal to itself; it also keeps the summed results in
        // use.
        EXPECT_TRUE(sum == sum);
    }
}

}  // namespace
