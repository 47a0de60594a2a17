// A host program's view of libMiraLib.so: the library is loaded at run time
// and its functions are looked up by name. Each test loads a fresh copy (the
// library keeps state between calls) in a folder of its own, with TAVOMIRA
// pointing at a synthetic refrigerant table set there.

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "apps/library/MiraLib.h"
#include "tests/support/SyntheticTableSet.h"
#include "tests/support/TestSupport.h"

namespace {

using miratest::ScopedWorkDir;
using miratest::SyntheticFluid;

constexpr double kRefrFailed = -999999.0;

class MiraLibHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        r22.superheatSpan = 200.0;  // the entropy search reaches 200 C
        miratest::WriteSyntheticTableSet(dir.Path(), r22);
        r32.name = "R32";
        r32.molarMass = 52.024;
        r32.latentHeat = 300000.0;
        r32.referenceP = 800.0;
        miratest::WriteSyntheticTableSet(dir.Path(), r32);
        // The moist-air and coolant tables of the build, beside the synthetic set.
        const std::filesystem::path built = std::filesystem::path(MIRA_DATA_DIR) / "PropTables";
        for (const char* sub : {"Coolant", "AirProp"})
            if (std::filesystem::exists(built / sub))
                std::filesystem::create_directory_symlink(built / sub, dir.Path() / "PropTables" / sub);
        const char* before = std::getenv("TAVOMIRA");
        hadFolder = before != nullptr;
        if (hadFolder) previousFolder = before;
        setenv("TAVOMIRA", dir.Path().c_str(), 1);
        lib = dlopen(MIRA_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib, nullptr) << dlerror();
    }

    void TearDown() override
    {
        // Unloading closes the library's log before the folder goes.
        if (lib != nullptr) dlclose(lib);
        if (hadFolder)
            setenv("TAVOMIRA", previousFolder.c_str(), 1);
        else
            unsetenv("TAVOMIRA");
    }

    template <class F>
    F* Fn(const char* name)
    {
        void* p = dlsym(lib, name);
        EXPECT_NE(p, nullptr) << name;
        return reinterpret_cast<F*>(p);
    }

    std::string Log() const { return miratest::ReadFile(dir.Path() / "HXErrLog.htm"); }

    ScopedWorkDir dir;
    SyntheticFluid r22;
    SyntheticFluid r32;
    void* lib = nullptr;
    bool hadFolder = false;
    std::string previousFolder;
};

TEST_F(MiraLibHost, ExportsOnlyTheFluidPropertyFunctions)
{
    for (const char* name :
         {"PropertyTXPCth", "PropertyTXPCtr", "PropertyHPCth", "PropertyHPCtr", "hrpsc", "PropTXPCth", "PropTXPCtr",
          "PropHPCth", "PropHPCtr", "hrpscs", "PropertyTXPth_Ext", "PropertyTXPtr_Ext", "HPtoTXP_Ext",
          "HPCtoTXPRefProp", "FluidProperty", "FluidHPtoT", "PropertyTXPCthS", "PropertyTXPCtrS", "PropertyHPCthS",
          "PropertyHPCtrS", "hrpscS", "PropertyTXPCthSTD", "PropertyTXPCtrSTD", "PropertyHPCthSTD",
          "PropertyHPCtrSTD", "hrpscSTD", "FluidPropertySTD"})
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    // The engine's own objects and functions stay inside.
    for (const char* name : {"HXErrLog", "RefrDefinition", "InstallFolder", "_Z13GetNewTableIDv",
                             "_Z10LetRefTypeiRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE",
                             "_Z14RefrPropSecantRdddPFddPvEdS0_", "MOISTAIRDLL"})
        EXPECT_EQ(dlsym(lib, name), nullptr) << name;
}

TEST_F(MiraLibHost, RefrigerantByCodeInKelvinAndPascal)
{
    auto* th = Fn<decltype(PropertyTXPCth)>("PropertyTXPCth");
    auto* tr = Fn<decltype(PropertyTXPCtr)>("PropertyTXPCtr");
    auto* hp = Fn<decltype(PropertyHPCth)>("PropertyHPCth");
    auto* hs = Fn<decltype(hrpsc)>("hrpsc");
    const double PkPa = r22.DewPressure(10.0);
    const double P = PkPa * 1000.0;
    EXPECT_NEAR(th(22, 0, 0.0, 1.0, P, -1.0, 0), 283.15, 1e-3);           // saturation T [K]
    EXPECT_NEAR(th(22, 6, 283.15, 1.0, 0.0, -1.0, 0), P, 1e-4 * P);       // saturation P [Pa]
    const double h = th(22, 1, 313.15, 1.0, P, -1.0, 0);
    EXPECT_NEAR(h, r22.VapourEnthalpy(40.0), 0.5);
    EXPECT_NEAR(tr(22, 2, 313.15, 1.0, P, -1.0, 0), r22.cpVapour, 0.5);
    EXPECT_NEAR(hp(22, 7, h, P, -1.0, 0), 313.15, 1e-3);                  // T [K]
    EXPECT_DOUBLE_EQ(hp(22, 8, h, P, -1.0, 0), 1.0);                      // quality
    EXPECT_DOUBLE_EQ(hp(22, 101, h, P, -1.0, 0), 4990.0);                 // critical P [kPa]
    const double s = th(22, 3, 313.15, 1.0, P, -1.0, 0);
    EXPECT_NEAR(hs(22, P, s, -1.0, 0), h, 1.0);
    // The forwarder gives the same.
    EXPECT_DOUBLE_EQ(Fn<decltype(PropertyTXPCthSTD)>("PropertyTXPCthSTD")(22, 1, 313.15, 1.0, P, -1.0, 0), h);
    // _Ext: the front end's units on the refrigerant selected last.
    double v = 0.0;
    ASSERT_EQ(Fn<decltype(PropertyTXPth_Ext)>("PropertyTXPth_Ext")(1, 40.0, 1.0, PkPa, &v), 0);
    EXPECT_DOUBLE_EQ(v, h);
    double T = 0, X = 0, Pout = 0;
    ASSERT_EQ(Fn<decltype(HPtoTXP_Ext)>("HPtoTXP_Ext")(h, PkPa, &T, &X, &Pout), 0);
    EXPECT_NEAR(T, 40.0, 1e-3);
    EXPECT_DOUBLE_EQ(Pout, PkPa);
}

TEST_F(MiraLibHost, NamesAreResolvedOnceAndKeepTheirOwnFluid)
{
    auto* byName = Fn<decltype(PropTXPCth)>("PropTXPCth");
    auto* byCode = Fn<decltype(PropertyTXPCth)>("PropertyTXPCth");
    const double P = 600000.0;
    const double t22 = r22.DewTemperature(600.0) + 273.15;
    const double t32 = r32.DewTemperature(600.0) + 273.15;
    EXPECT_NEAR(byName("R22.fld", 0, 0.0, 1.0, P, -1.0, 0), t22, 1e-3);  // file ending dropped
    EXPECT_NEAR(byName("R-32", 0, 0.0, 1.0, P, -1.0, 0), t32, 1e-3);
    EXPECT_NEAR(byName("R-32", 0, 0.0, 1.0, P, -1.0, 0), t32, 1e-3);     // the kept name
    // Another fluid selected by code in between does not take over the name.
    EXPECT_NEAR(byCode(22, 0, 0.0, 1.0, P, -1.0, 0), t22, 1e-3);
    EXPECT_NEAR(byName("R-32", 0, 0.0, 1.0, P, -1.0, 0), t32, 1e-3);
    EXPECT_NEAR(Fn<decltype(PropertyTXPCthS)>("PropertyTXPCthS")("R22", 0, 0.0, 1.0, P, -1.0, 0), t22, 1e-3);
    auto* hpName = Fn<decltype(PropHPCth)>("PropHPCth");
    const double h = r32.VapourEnthalpy(50.0);
    EXPECT_NEAR(hpName("R32.FLD", 7, h, P, -1.0, 0), 323.15, 1e-3);
}

TEST_F(MiraLibHost, FailuresGiveSentinelsAndLogRows)
{
    auto* th = Fn<decltype(PropertyTXPCth)>("PropertyTXPCth");
    auto* byName = Fn<decltype(PropTXPCth)>("PropTXPCth");
    // The first call prints the log's rows from then on.
    EXPECT_NEAR(th(22, 0, 0.0, 1.0, 600000.0, -1.0, -256), r22.DewTemperature(600.0) + 273.15, 1e-3);
    EXPECT_DOUBLE_EQ(th(22, 1, 300.0, 1.0, 1.0, -1.0, 0), kRefrFailed);  // 1 Pa: below the tables
    EXPECT_DOUBLE_EQ(th(123, 1, 300.0, 1.0, 600000.0, -1.0, 0), kRefrFailed);  // no such table set
    EXPECT_DOUBLE_EQ(byName("../R22", 1, 300.0, 1.0, 600000.0, -1.0, 0), kRefrFailed);
    EXPECT_DOUBLE_EQ(byName("NoSuchFluid", 1, 300.0, 1.0, 600000.0, -1.0, 0), kRefrFailed);
    // REFPROP is not available: no fluid set up, no number.
    EXPECT_DOUBLE_EQ(th(22, 1, 300.0, 1.0, 600000.0, -1.0, 100), kRefrFailed);
    EXPECT_DOUBLE_EQ(th(134, 1, 300.0, 1.0, 600000.0, -1.0, 100), kRefrFailed);  // no REFPROP name
    double T = 0, X = 0, Pout = 0;
    EXPECT_EQ(Fn<decltype(HPCtoTXPRefProp)>("HPCtoTXPRefProp")(22, 4e5, 6e5, -1.0, &T, &X, &Pout), -1);
    EXPECT_DOUBLE_EQ(Fn<decltype(FluidHPtoT)>("FluidHPtoT")(9, 1e5, 101325.0, 0.0, 0, 0), -99999.0);

    const std::string log = Log();
    EXPECT_NE(log.find("<TD>failed to calculate property</TD>"), std::string::npos);
    EXPECT_NE(log.find("Related Input (3.000000e+02,1.000000e+00,1.000000e+00,1,22)"), std::string::npos);
    EXPECT_NE(log.find("<TD>unable to initialize refrigerant type</TD>"), std::string::npos);
    EXPECT_NE(log.find("<TD>ResolveFluidName</TD>"), std::string::npos);
    EXPECT_NE(log.find("<TD>RefrObj002::Initialize</TD>"), std::string::npos);
    EXPECT_NE(log.find("<TD>RefTypeToRefPropName</TD>"), std::string::npos);
    EXPECT_NE(log.find("<TD>FluidHPtoT</TD>"), std::string::npos);
    EXPECT_EQ(log.find("..\\R22"), std::string::npos);
}

TEST_F(MiraLibHost, MoistAirAndCoolantsInBothModes)
{
    auto* fp = Fn<decltype(FluidProperty)>("FluidProperty");
    // Water at 20 C: cp 4182 J/kg K, density 998.2 kg/m3 (handbook values).
    EXPECT_NEAR(fp(1, 2, 293.15, 0.0, 101325.0, 0, 0), 4182.0, 4182.0 * 0.01);
    EXPECT_NEAR(1.0 / fp(1, 1, 293.15, 0.0, 101325.0, 0, 0), 998.2, 998.2 * 0.005);
    EXPECT_NEAR(1.0 / fp(1, 1, 293.15, 0.0, 101325.0, 0, 200), 998.2, 998.2 * 0.005);
    // Mode 200 answers from the tables what the library has no answer for.
    EXPECT_DOUBLE_EQ(fp(1, 7, 293.15, 0.0, 101325.0, 0, 200), 0.0);
    EXPECT_DOUBLE_EQ(fp(1, 7, 293.15, 0.0, 101325.0, 0, 0), -99999.0);
    // Moist air at 25 C, RH 0.5, 101.325 kPa: W = 0.00988 (psychrometric chart).
    EXPECT_NEAR(fp(0, 7, 298.15, 0.5, 101325.0, 1, 0), 0.00988, 1e-4);
    EXPECT_NEAR(fp(0, 7, 298.15, 0.5, 101325.0, 1, 200), 0.00988, 1e-4);
    EXPECT_DOUBLE_EQ(fp(8, 2, 293.15, 0.0, 101325.0, 0, 0), -9999999.0);
    EXPECT_DOUBLE_EQ(Fn<decltype(FluidPropertySTD)>("FluidPropertySTD")(8, 2, 293.15, 0.0, 101325.0, 0, 0),
                     -9999999.0);
    // Enthalpy back to temperature.
    auto* hpt = Fn<decltype(FluidHPtoT)>("FluidHPtoT");
    const double h = fp(1, 3, 323.15, 0.0, 101325.0, 0, 0);
    EXPECT_NEAR(hpt(1, h, 101325.0, 0.0, 0, 0), 323.15, 0.01);
}

TEST_F(MiraLibHost, EachLoadStartsFromAFreshState)
{
    auto* byName = Fn<decltype(PropTXPCth)>("PropTXPCth");
    EXPECT_NEAR(byName("R22", 0, 0.0, 1.0, 600000.0, -1.0, 0), r22.DewTemperature(600.0) + 273.15, 1e-3);
    dlclose(lib);
    // A new table set under the same name is read by the next load.
    SyntheticFluid other;
    other.referenceP = 900.0;
    std::filesystem::remove_all(dir.Path() / "PropTables" / "R22");
    miratest::WriteSyntheticTableSet(dir.Path(), other);
    lib = dlopen(MIRA_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    byName = Fn<decltype(PropTXPCth)>("PropTXPCth");
    EXPECT_NEAR(byName("R22", 0, 0.0, 1.0, 600000.0, -1.0, 0), other.DewTemperature(600.0) + 273.15, 1e-3);
}

}  // namespace
