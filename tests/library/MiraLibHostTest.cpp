// A host program's view of libMiraLib.so: the library is loaded at run time
// and its functions are looked up by name. Each test loads a fresh copy (the
// library keeps state between calls) in a folder of its own, with TAVOMIRA
// pointing at a synthetic refrigerant table set there.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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
        // The REFPROP object looks below the install folder only without RPPrefix.
        const char* prefix = std::getenv("RPPrefix");
        hadPrefix = prefix != nullptr;
        if (hadPrefix) previousPrefix = prefix;
        unsetenv("RPPrefix");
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
        if (hadPrefix) setenv("RPPrefix", previousPrefix.c_str(), 1);
    }

    template <class F>
    F* Fn(const char* name)
    {
        void* p = dlsym(lib, name);
        EXPECT_NE(p, nullptr) << name;
        return reinterpret_cast<F*>(p);
    }

    std::string Log() const { return miratest::ReadFile(dir.Path() / "HXErrLog.htm"); }

    // Our own property library and its fluid files below the install folder,
    // where the REFPROP object looks for them.
    void ProvideRefprop()
    {
        const std::filesystem::path bin = std::filesystem::path(MIRA_DATA_DIR) / "bin";
        ASSERT_TRUE(std::filesystem::exists(bin / "librefprop.so")) << "librefprop.so not built";
        std::filesystem::create_directory_symlink(bin, dir.Path() / "bin");
    }

    ScopedWorkDir dir;
    SyntheticFluid r22;
    SyntheticFluid r32;
    void* lib = nullptr;
    bool hadFolder = false;
    std::string previousFolder;
    bool hadPrefix = false;
    std::string previousPrefix;
};

TEST_F(MiraLibHost, ExportsOnlyItsOwnCalls)
{
    for (const char* name :
         {"TAVOInputVariable", "RunTAVOMIRA", "TAVOOutputVariable", "PropertyTXPCth", "PropertyTXPCtr", "PropertyHPCth", "PropertyHPCtr", "hrpsc", "PropTXPCth", "PropTXPCtr",
          "PropHPCth", "PropHPCtr", "hrpscs", "PropertyTXPth_Ext", "PropertyTXPtr_Ext", "HPtoTXP_Ext",
          "HPCtoTXPRefProp", "LetRefPropFluid", "RefPropTXPth", "FluidProperty", "FluidHPtoT", "PropertyTXPCthS", "PropertyTXPCtrS", "PropertyHPCthS",
          "PropertyHPCtrS", "hrpscS", "PropertyTXPCthSTD", "PropertyTXPCtrSTD", "PropertyHPCthSTD",
          "PropertyHPCtrSTD", "hrpscSTD", "FluidPropertySTD"})
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    // The engine's own objects and functions stay inside.
    for (const char* name : {"HXErrLog", "RefrDefinition", "InstallFolder", "_Z13GetNewTableIDv", "SystemTable",
                             "SharedRunToken", "_Z16InitializeSystemPKcib",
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

// Saturation states of the reference equations (the values of the NIST
// tables): T [K], P [Pa], latent heat [J/kg]. Our library's cubic equation
// meets them within 1.5 % in pressure and 2 % in latent heat this far below
// the critical point.
struct PublishedSaturation {
    int code;
    double T, P, latent;
};

TEST_F(MiraLibHost, RefpropBridgeByNameAndByCode)
{
    ProvideRefprop();
    auto* let = Fn<decltype(LetRefPropFluid)>("LetRefPropFluid");
    auto* th = Fn<decltype(RefPropTXPth)>("RefPropTXPth");
    // The first call of the library: the code of the name's table set.
    EXPECT_EQ(let("R22"), 22);
    EXPECT_EQ(let("R22"), 22);  // held already: the code kept with it
    EXPECT_EQ(let("R-32"), -1);  // another fluid: set up again, no code
    EXPECT_EQ(let("R-32"), 32);

    for (const PublishedSaturation& c : {PublishedSaturation{22, 273.15, 497988.0, 205048.0},
                                         PublishedSaturation{22, 313.15, 1533580.0, 166600.0},
                                         PublishedSaturation{32, 233.15, 177411.0, 368792.0},
                                         PublishedSaturation{32, 273.15, 813101.0, 315299.0}}) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " at " << c.T << " K");
        // Saturation pressure in Pa (the pressure argument is not used), at
        // the bubble and the dew line.
        EXPECT_NEAR(th(c.code, 6, c.T, 0.0, 0.0), c.P, 0.015 * c.P);
        EXPECT_NEAR(th(c.code, 6, c.T, 1.0, 0.0), c.P, 0.015 * c.P);
        // Saturation temperature in K at the published pressure: 1.5 % in
        // pressure is at most 0.6 K here.
        const double Tb = th(c.code, 0, 0.0, 0.0, c.P);
        const double Td = th(c.code, 0, 0.0, 1.0, c.P);
        EXPECT_NEAR(Tb, c.T, 0.6);
        EXPECT_NEAR(Td, Tb, 1e-6);  // a pure fluid has no glide
        const double latent = th(c.code, 1, Td, 1.0, c.P) - th(c.code, 1, Tb, 0.0, c.P);
        EXPECT_NEAR(latent, c.latent, 0.02 * c.latent);
    }
    // By code and by name in mode 100 are one computation.
    EXPECT_DOUBLE_EQ(th(32, 6, 273.15, 1.0, 0.0),
                     Fn<decltype(PropTXPCth)>("PropTXPCth")("R32", 6, 273.15, 1.0, 0.0, -1.0, 100));
}

TEST_F(MiraLibHost, RefpropBridgeFailures)
{
    ProvideRefprop();
    auto* let = Fn<decltype(LetRefPropFluid)>("LetRefPropFluid");
    auto* th = Fn<decltype(RefPropTXPth)>("RefPropTXPth");
    // The log's rows are printed from a mode -256 call on.
    EXPECT_NEAR(Fn<decltype(PropertyTXPCth)>("PropertyTXPCth")(22, 0, 0.0, 1.0, 600000.0, -1.0, -256),
                r22.DewTemperature(600.0) + 273.15, 1e-3);
    // No REFPROP fluid for R134a's code: no number.
    EXPECT_DOUBLE_EQ(th(134, 6, 273.15, 1.0, 0.0), kRefrFailed);
    // Names that are no fluid or could build a path.
    EXPECT_EQ(let("../R22"), -999999);
    EXPECT_EQ(let(nullptr), -999999);
    EXPECT_EQ(let(""), -999999);
    EXPECT_EQ(let(std::string(300, 'R').c_str()), -999999);
    EXPECT_EQ(let("NoSuchFluid"), -999999);  // neither tables nor a fluid file
    // After them a fluid is set up as before.
    EXPECT_EQ(let("R22"), -1);
    EXPECT_NEAR(th(22, 6, 273.15, 1.0, 0.0), 497988.0, 0.015 * 497988.0);

    const std::string log = Log();
    EXPECT_NE(log.find("<TD>RefTypeToRefPropName</TD>"), std::string::npos);
    EXPECT_NE(log.find("<TD>ResolveFluidName</TD>"), std::string::npos);
    EXPECT_NE(log.find("<TD>unable to initialize refrigerant type</TD>"), std::string::npos);
    EXPECT_EQ(log.find("..\\R22"), std::string::npos);
}

TEST_F(MiraLibHost, RefpropBridgeWithoutTheLibrary)
{
    auto* let = Fn<decltype(LetRefPropFluid)>("LetRefPropFluid");
    auto* th = Fn<decltype(RefPropTXPth)>("RefPropTXPth");
    EXPECT_NEAR(Fn<decltype(PropertyTXPCth)>("PropertyTXPCth")(22, 0, 0.0, 1.0, 600000.0, -1.0, -256),
                r22.DewTemperature(600.0) + 273.15, 1e-3);
    EXPECT_EQ(let("R22"), -999999);
    EXPECT_DOUBLE_EQ(th(22, 6, 273.15, 1.0, 0.0), kRefrFailed);
    const std::string log = Log();
    EXPECT_NE(log.find("<TD>RefrObj002::Initialize</TD>"), std::string::npos);
    EXPECT_NE(log.find("librefprop.so"), std::string::npos);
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

// The table paths of two answers that no other call reaches: the moist-air
// specific volume (per kg of moist air) against the ideal-gas mixture of
// dry air (R 287.042 J/kg K) and water vapour (M ratio 0.621945) at the
// humidity ratio the same path gives, and the saturation pressure of a
// state given by its enthalpy, in Pa as the other pressures here.
TEST_F(MiraLibHost, MoistAirVolumeAndTheSaturationPressureOfAnEnthalpyState)
{
    auto* fp = Fn<decltype(FluidProperty)>("FluidProperty");
    const double P = 101325.0;
    auto idealGas = [P](double T, double W) { return 287.042 * T * (1.0 + W / 0.621945) / (P * (1.0 + W)); };
    struct Case {
        int kind;
        double T, second;
    };
    for (const Case& c : {Case{1, 298.15, 0.5}, Case{2, 303.15, 0.015}, Case{3, 308.15, 293.15}, Case{0, 293.15, 0.3}}) {
        SCOPED_TRACE(c.kind);
        const double W = c.kind == 0 ? 0.0 : fp(0, 7, c.T, c.second, P, c.kind, 200);
        if (c.kind == 2) {
            EXPECT_DOUBLE_EQ(W, c.second);
        }
        const double expected = idealGas(c.T, W);
        EXPECT_NEAR(fp(0, 1, c.T, c.second, P, c.kind, 200), expected, 1e-3 * expected);
    }
    // The chart's 0.858 m3 per kg of dry air at 25 C and 50 %.
    const double W25 = fp(0, 7, 298.15, 0.5, P, 1, 200);
    EXPECT_NEAR(fp(0, 1, 298.15, 0.5, P, 1, 200) * (1.0 + W25), 0.858, 0.002);

    auto* th = Fn<decltype(PropertyTXPCth)>("PropertyTXPCth");
    auto* hp = Fn<decltype(PropertyHPCth)>("PropertyHPCth");
    const double P10 = r22.DewPressure(10.0) * 1000.0;
    const double hf = th(22, 1, 283.15, 0.0, P10, -1.0, 0), hg = th(22, 1, 283.15, 1.0, P10, -1.0, 0);
    // Inside the dome the saturation pressure is the state's own pressure.
    EXPECT_NEAR(hp(22, 6, 0.5 * (hf + hg), P10, -1.0, 0), P10, 1e-4 * P10);
    // Superheated to 40 C: the saturation pressure at 40 C.
    const double h40 = th(22, 1, 313.15, 1.0, P10, -1.0, 0);
    const double P40 = r22.DewPressure(40.0) * 1000.0;
    EXPECT_NEAR(hp(22, 6, h40, P10, -1.0, 0), P40, 1e-4 * P40);
    EXPECT_NEAR(hp(22, 6, h40, P10, -1.0, 0), th(22, 6, 313.15, 1.0, P10, -1.0, 0), 1e-4 * P40);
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

// ---- System calls -------------------------------------------------------------

// A wall of resistance 0.01 F per Btu/h between Th and Tl = 80 F (component
// 0) and a line Y = 1 + 2 Q of its heat rate, checked against REFV (component
// 1, Logic 1: REFV must stay above Y).
constexpr const char* kWall =
    "! host test: a wall and a line of its heat rate\n"
    "C\t0\t65\tn\t10001\tY\t! Wall\n"
    "P\t0\ts\tTYPE\t0\tplain\t!\ta text parameter\n"
    "V\t0\ti\tRESISTANCE\t0\ty\t0.01\t!\n"
    "V\t1\tr\tQ\t0\ty\t!\n"
    "V\t2\ti\tTh\t0\ty\t100\t!\n"
    "V\t3\ti\tTl\t0\ty\t80\t!\n"
    "C\t1\t30\tn\t10001\tY\t! Line\n"
    "P\t0\td\tC0\t0\t1\t!\n"
    "P\t1\td\tC1\t0\t2\t!\n"
    "P\t2\td\tC2\t0\t0\t!\n"
    "P\t3\td\tC3\t0\t0\t!\n"
    "P\t4\td\tC4\t0\t0\t!\n"
    "P\t5\td\tC5\t0\t0\t!\n"
    "P\t6\td\tC6\t0\t0\t!\n"
    "P\t7\td\tC7\t0\t0\t!\n"
    "P\t8\td\tC8\t0\t0\t!\n"
    "P\t9\ti\tLogic\t0\t1\t!\n"
    "V\t0\tg\tX\t0\ty\t!\n"
    "V\t1\tr\tY\t0\ty\t!\n"
    "V\t2\tt\tREFV\t0\ty\t100000\t!\n"
    "V\t3\to\tLogicVIOLATION\t0\ty\t!\n"
    "L\tV\t0\t1\t1\t0\t!\tthe line reads the heat rate\n";

class MiraLibSystems : public MiraLibHost {
protected:
    void SetUp() override
    {
        MiraLibHost::SetUp();
        input = Fn<decltype(TAVOInputVariable)>("TAVOInputVariable");
        run = Fn<decltype(RunTAVOMIRA)>("RunTAVOMIRA");
        output = Fn<decltype(TAVOOutputVariable)>("TAVOOutputVariable");
        WriteSystem(kWall);
    }
    void WriteSystem(const std::string& text, const std::string& ctrl = "wall.dat")
    {
        miratest::WriteFile(dir.Path() / ctrl, "host test !\nINFILE, wall.sys !\nOUTFILE, Out.xls !\n");
        miratest::WriteFile(dir.Path() / "wall.sys", text);
    }
    // Logs as the library left them: after unloading, which closes them.
    std::string Unloaded(const char* log)
    {
        if (lib != nullptr) dlclose(lib);
        lib = nullptr;
        return miratest::ReadFile(dir.Path() / log);
    }
    double In(int system, int component, int kind, int index, double value, int allocate = 0)
    {
        return input("wall.dat", system, component, kind, index, 7, value, allocate, 0);
    }

    decltype(TAVOInputVariable)* input = nullptr;
    decltype(RunTAVOMIRA)* run = nullptr;
    decltype(TAVOOutputVariable)* output = nullptr;
};

TEST_F(MiraLibSystems, TheFirstCallSwitchesTheLogsOn)
{
    EXPECT_DOUBLE_EQ(input("wall.dat", -1, 0, 0, 0, 0, 0.0, 0, 1), 0.0);
    ASSERT_TRUE(std::filesystem::exists(dir.Path() / "HXErrLog.htm"));
    EXPECT_NE(Log().find("Starting error log"), std::string::npos);
    // A wrong index now writes its rows into both logs.
    EXPECT_DOUBLE_EQ(In(0, 0, 1, 1, 3.0), -1.0);
    EXPECT_DOUBLE_EQ(In(0, 0, 0, 4, 3.0), -1.0);
    const std::string system = Unloaded("SysErrLog0.htm");
    EXPECT_NE(system.find("<TD>Component001::GetParameter</TD>"), std::string::npos);
    EXPECT_NE(system.find("<TD>Component001::GetSolvVariable</TD>"), std::string::npos);
    EXPECT_NE(system.find("<TD>wrong ID</TD>"), std::string::npos);
    const std::string hx = miratest::ReadFile(dir.Path() / "HXErrLog.htm");
    EXPECT_NE(hx.find("<TD>-Input (0, 0, 1, 1, 7, 3.000000, 0)</TD>"), std::string::npos);
    EXPECT_NE(hx.find("<TD>-Input (0, 0, 0, 4, 7, 3.000000, 0)</TD>"), std::string::npos);
    EXPECT_NE(hx.find("<TD>wall.dat</TD>"), std::string::npos);
    // Unloading closed both tables.
    for (const std::string& text : {system, hx}) EXPECT_EQ(text.substr(text.size() - 9), "</TABLE>\n");
    // The library is gone with its last handle.
    EXPECT_EQ(dlopen(MIRA_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST_F(MiraLibSystems, WithoutTheSwitchTheLogsHoldNoRows)
{
    EXPECT_DOUBLE_EQ(In(0, 0, 1, 1, 3.0), -1.0);
    const std::string system = Unloaded("SysErrLog0.htm");
    EXPECT_NE(system.find("Starting error log"), std::string::npos);
    EXPECT_EQ(system.find("wrong ID"), std::string::npos);
    EXPECT_EQ(miratest::ReadFile(dir.Path() / "HXErrLog.htm").find("-Input"), std::string::npos);
}

// Switched on after the library's log was named: that log stays quiet,
// the logs of systems prepared from then on print.
TEST_F(MiraLibSystems, ALateSwitchReachesOnlyTheSystemsPreparedAfterIt)
{
    EXPECT_DOUBLE_EQ(In(0, 0, 1, 1, 3.0), -1.0);  // names both logs, rows off
    EXPECT_DOUBLE_EQ(input("wall.dat", -1, 0, 0, 0, 0, 0.0, 0, 1), 0.0);
    EXPECT_DOUBLE_EQ(In(1, 0, 1, 1, 3.0), -1.0);
    EXPECT_DOUBLE_EQ(In(0, 0, 1, 1, 4.0), -1.0);
    const std::string hx = Unloaded("HXErrLog.htm");
    EXPECT_EQ(hx.find("-Input"), std::string::npos);
    EXPECT_NE(miratest::ReadFile(dir.Path() / "SysErrLog1.htm").find("wrong ID"), std::string::npos);
    // System 0 was prepared before the switch and is not prepared again.
    EXPECT_EQ(miratest::ReadFile(dir.Path() / "SysErrLog0.htm").find("wrong ID"), std::string::npos);
}

TEST_F(MiraLibSystems, SystemNumbersOutsideTheTable)
{
    input("wall.dat", -1, 0, 0, 0, 0, 0.0, 0, 1);
    EXPECT_DOUBLE_EQ(In(20, 0, 0, 2, 1.0), -1.0);
    EXPECT_EQ(run("wall.dat", 20, 0, 0), -1);
    EXPECT_EQ(run("wall.dat", -1, 0, 0), -1);
    EXPECT_DOUBLE_EQ(output(20, 0, 1, 3), -999999999.0);
    EXPECT_DOUBLE_EQ(output(-1, 0, 1, 4), -999999999.0);
    // Never built: no components, so no record is looked at.
    EXPECT_DOUBLE_EQ(output(5, 0, 1, 5), -999999999.0);
    const std::string hx = Unloaded("HXErrLog.htm");
    EXPECT_NE(hx.find("<TD>-Input (20, 0, 0, 2, 7, 1.000000, 0)</TD>"), std::string::npos);
    EXPECT_NE(hx.find("<TD>-Run (20)</TD>"), std::string::npos);
    EXPECT_NE(hx.find("<TD>-Run (-1)</TD>"), std::string::npos);
    EXPECT_NE(hx.find("<TD>-Out (20, 0, 1, 3)</TD>"), std::string::npos);
    EXPECT_NE(hx.find("<TD>-Out (-1, 0, 1, 4)</TD>"), std::string::npos);
    EXPECT_NE(hx.find("<TD>-Out (5, 0, 1, 5)</TD>"), std::string::npos);
    EXPECT_NE(hx.find("<TD>Output variable -</TD>"), std::string::npos);
    EXPECT_EQ(hx.find("wrong ID"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "SysErrLog5.htm"));
}

TEST_F(MiraLibSystems, RunAfterRunTheHeatRateFollowsTh)
{
    for (double th : {100.0, 150.0, 90.0, 80.0}) {
        SCOPED_TRACE(th);
        ASSERT_DOUBLE_EQ(In(0, 0, 0, 2, th), 0.0);
        ASSERT_EQ(run("wall.dat", 0, 0, 0), 0);
        const double q = (th - 80.0) / 0.01;
        EXPECT_NEAR(output(0, 0, 1, 0), q, 1e-6 * std::max(1.0, q));
        EXPECT_NEAR(output(0, 1, 1, 0), 1.0 + 2.0 * q, 1e-6 * std::max(1.0, q));
        EXPECT_DOUBLE_EQ(output(0, 1, 3, 0), 0.0);
    }
    // A free variable is the solver's: writing it changes nothing.
    EXPECT_DOUBLE_EQ(In(0, 0, 0, 1, 5.0), 0.0);
    EXPECT_DOUBLE_EQ(output(0, 0, 1, 0), 0.0);
    // An integer parameter takes the host's value: Logic -1 wants Y above REFV.
    EXPECT_DOUBLE_EQ(In(0, 1, 1, 9, -1.0), 0.0);
    ASSERT_EQ(run("wall.dat", 0, 0, 0), 0);
    EXPECT_DOUBLE_EQ(output(0, 1, 3, 0), 1.0);
    // A text parameter holds no number.
    EXPECT_DOUBLE_EQ(In(0, 0, 1, 0, 2.0), -1.0);
    // The second system of the same files is a system of its own.
    EXPECT_DOUBLE_EQ(In(1, 0, 0, 2, 120.0), 0.0);
    ASSERT_EQ(run("wall.dat", 1, 0, 0), 0);
    EXPECT_NEAR(output(1, 0, 1, 0), 4000.0, 1e-6);
    EXPECT_NEAR(output(0, 0, 1, 0), 0.0, 1e-9);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "SysErrLog1.htm"));
}

TEST_F(MiraLibSystems, ATankStepsRunByRun)
{
    // The two-region tank of its system file: heated at 10000 Btu/h, each
    // run one step in which its mean temperature rises by DTMAX = 2 F.
    WriteSystem(miratest::ReadFile(miratest::Fixture("components/TwoRegionTank001.sys")));
    double before = 60.0;
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(run("wall.dat", 0, 0, 0), 0);
        const double tavg = output(0, 0, 2, 0);
        EXPECT_NEAR(tavg, before + 2.0, 1e-9);
        // The step is the time 10000 Btu/h takes to warm the tank by 2 F:
        // 10 ft3 of water at 62.37 lb/ft3 and about 1.0 Btu/(lb F), 449 s.
        EXPECT_NEAR(output(0, 0, 8, 0), 10.0 * 62.37 * 1.0 * 2.0 / 10000.0 * 3600.0, 0.01 * 449.0);
        before = tavg;
    }
}

// ---- Tanks through the library and through MiraSys ---------------------------------

// An output table as rows of cells: the title row first, then one row per
// batch run (the status letter first); the list of outputs above is left out.
using Table = std::vector<std::vector<std::string>>;

Table ReadTable(const std::filesystem::path& path)
{
    Table rows;
    std::istringstream in(miratest::ReadFile(path));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '!') continue;
        std::vector<std::string> cells;
        std::istringstream c(line);
        for (std::string cell; std::getline(c, cell, '\t');) cells.push_back(cell);
        if (rows.empty() && (cells.empty() || cells[0] != "Status")) continue;
        rows.push_back(cells);
    }
    return rows;
}

std::size_t Column(const Table& t, const std::string& key)
{
    for (std::size_t i = 0; i < t.front().size(); ++i)
        if (t.front()[i] == key) return i;
    ADD_FAILURE() << "no column " << key;
    return 0;
}

// MiraSys in its control-file mode in `folder` (its console lines go to
// console.txt there); its exit status.
int RunMiraSys(const std::filesystem::path& folder)
{
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.c_str()) != 0) _exit(126);
        const int out = open("console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
        }
        execl(MIRA_SYS_PATH, MIRA_SYS_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class MiraLibTanks : public MiraLibSystems {
protected:
    // The same files in the working folder, for the library, and in
    // console/, for MiraSys; MiraSys's table of every batch run.
    Table UnderMiraSys(const std::filesystem::path& from)
    {
        const std::filesystem::path console = dir.Path() / "console";
        std::filesystem::create_directory(console);
        for (const auto& entry : std::filesystem::directory_iterator(from))
            if (entry.is_regular_file()) {
                std::filesystem::copy_file(entry.path(), dir.Path() / entry.path().filename(),
                                           std::filesystem::copy_options::overwrite_existing);
                std::filesystem::copy_file(entry.path(), console / entry.path().filename());
            }
        EXPECT_EQ(RunMiraSys(console), 0) << miratest::ReadFile(console / "console.txt");
        return ReadTable(console / "Out.xls");
    }

    // Both tables hold the same runs, status letters and numbers (as
    // written, to the digits of the output file).
    static void ExpectSameTables(const Table& mirasys, const Table& library)
    {
        ASSERT_EQ(library.size(), mirasys.size());
        ASSERT_EQ(library.front(), mirasys.front());
        for (std::size_t r = 1; r < mirasys.size(); ++r)
            for (std::size_t c = 0; c < mirasys[r].size(); ++c)
                ASSERT_EQ(library[r].at(c), mirasys[r][c]) << "run " << r << ", " << mirasys.front()[c];
    }

    // The index of component 0's variable `key` ("0:TAVG") from the V rows
    // of its system file.
    static int VariableIndex(const std::string& systemText, const std::string& key)
    {
        std::istringstream in(systemText);
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> f;
            std::istringstream c(line);
            for (std::string cell; std::getline(c, cell, '\t');) f.push_back(cell);
            if (f.size() > 3 && f[0] == "V" && "0:" + f[3] == key) return std::stoi(f[1]);
        }
        ADD_FAILURE() << "no variable " << key;
        return -1;
    }

    // Every output of run `run` of MiraSys's table against what the library
    // reads from system `system` now (to the digits of the table).
    void ExpectRun(const Table& mirasys, std::size_t run, int system, const std::string& systemText)
    {
        for (std::size_t c = 1; c < mirasys.front().size(); ++c) {
            const std::string& key = mirasys.front()[c];
            const double expected = std::stod(mirasys.at(run).at(c));
            EXPECT_NEAR(output(system, 0, VariableIndex(systemText, key), 0), expected,
                        5e-6 * std::max(1.0, std::fabs(expected)))
                << key;
        }
    }
};

// The heat-pump water heater's day (examples/hpwh-day: a stratified tank
// of ten layers, 1440 batch runs of 60 s from its batch file): one
// RunTAVOMIRA call runs the whole batch and writes the same table as
// MiraSys, the draws stopped and resumed and the heat pump's repeated
// starts included.
TEST_F(MiraLibTanks, TheWaterHeaterDayGivesWhatMiraSysGives)
{
    const std::filesystem::path example =
        miratest::Fixture("components").parent_path().parent_path().parent_path() / "examples" / "hpwh-day";
    const Table mirasys = UnderMiraSys(example);
    ASSERT_EQ(mirasys.size(), 1441u);
    input("SystemConfig.dat", -1, 0, 0, 0, 0, 0.0, 0, 1);
    ASSERT_EQ(run("SystemConfig.dat", 0, 0, 1), 0);
    ExpectSameTables(mirasys, ReadTable(dir.Path() / "Out.xls"));
    ExpectRun(mirasys, mirasys.size() - 1, 0, miratest::ReadFile(example / "hpwh.sys"));
    EXPECT_NEAR(output(0, 0, 47, 0), 24.0, 1e-9) << "TotTime [h]: the whole day";
    // Both runs of the day saw the draw stop and resume.
    const std::size_t served = Column(mirasys, "0:MW_actuse"), asked = Column(mirasys, "0:MW_use");
    int stopped = 0;
    for (std::size_t r = 1; r < mirasys.size(); ++r)
        if (std::stod(mirasys[r][asked]) > 0.0 && std::stod(mirasys[r][served]) == 0.0) ++stopped;
    EXPECT_GT(stopped, 0);
    EXPECT_EQ(Unloaded("SysErrLog0.htm").find("Error!"), std::string::npos);
}

// The phase-change-material tank of its system file, given a batch of five
// 600 s steps in which the heat pump's heat changes: the same table as
// MiraSys through one RunTAVOMIRA call (system 0), and the same states
// when a host sets each step's heat and runs the files without the batch
// step by step (system 1).
TEST_F(MiraLibTanks, ThePhaseChangeTankStepsAsUnderMiraSys)
{
    const std::filesystem::path files = dir.Path() / "files";
    std::filesystem::create_directory(files);
    // The heat-pump heat is fixed, so that a host's value reaches it.
    std::string text = miratest::ReadFile(miratest::Fixture("components/PCMTank001.sys"));
    const std::string qhp = "V\t6\ti\tQhp\t0\tn\t10000";
    ASSERT_NE(text.find(qhp), std::string::npos);
    text.replace(text.find(qhp), qhp.size(), "V\t6\ti\tQhp\t0\ty\t10000");
    miratest::WriteFile(dir.Path() / "host.sys", text);
    miratest::WriteFile(dir.Path() / "host.dat", "host steps !\nINFILE, host.sys !\nOUTFILE, HostOut.xls !\n");
    miratest::WriteFile(files / "pcm.sys", text + "B\tsteps.dat\t0\tV\t6\t!\theat-pump heat of each step\n");
    const double heat[] = {10000, 10000, 0, 0, 5000};
    std::string steps = "Heat-pump heat [Btu/h] of each 600 s step !\nN\t5\t!\n";
    for (double q : heat) steps += std::to_string(q) + "\n";
    miratest::WriteFile(files / "steps.dat", steps);
    miratest::WriteFile(files / "SystemConfig.dat", "PCM tank steps !\nINFILE, pcm.sys !\nOUTFILE, Out.xls !\n");

    const Table mirasys = UnderMiraSys(files);
    ASSERT_EQ(mirasys.size(), 6u);
    input("SystemConfig.dat", -1, 0, 0, 0, 0, 0.0, 0, 1);
    ASSERT_EQ(run("SystemConfig.dat", 0, 0, 1), 0);
    ExpectSameTables(mirasys, ReadTable(dir.Path() / "Out.xls"));
    ExpectRun(mirasys, mirasys.size() - 1, 0, text);

    // The tank melts as the heat goes in and stands while it is off.
    const std::size_t tavg = Column(mirasys, "0:TAVG"), used = Column(mirasys, "0:QhpUsed");
    EXPECT_GT(std::stod(mirasys[2][tavg]), std::stod(mirasys[1][tavg]));
    EXPECT_EQ(mirasys[4][tavg], mirasys[3][tavg]);
    EXPECT_EQ(std::stod(mirasys[3][used]), 0.0);
    EXPECT_GT(std::stod(mirasys[5][tavg]), std::stod(mirasys[4][tavg]));

    // A host stepping the same tank run by run.
    for (std::size_t k = 0; k < std::size(heat); ++k) {
        SCOPED_TRACE(testing::Message() << "step " << k + 1);
        ASSERT_DOUBLE_EQ(input("host.dat", 1, 0, 0, 6, 7, heat[k], 0, 0), 0.0);
        ASSERT_EQ(run("host.dat", 1, 0, 0), 0);
        ExpectRun(mirasys, k + 1, 1, text);
    }
    EXPECT_EQ(Unloaded("SysErrLog0.htm").find("Error!"), std::string::npos);
    EXPECT_EQ(miratest::ReadFile(dir.Path() / "SysErrLog1.htm").find("Error!"), std::string::npos);
}

TEST_F(MiraLibSystems, TheOutputFileIsWrittenOnceAndSkipRunRefusesTheRun)
{
    ASSERT_EQ(run("wall.dat", 0, 0, 0), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "Out.xls"));
    // A refused run writes the output of the last batch when asked, and
    // leaves the results as they were.
    EXPECT_DOUBLE_EQ(In(0, 0, 0, 2, 150.0), 0.0);
    EXPECT_EQ(run("wall.dat", 0, 1, 1), -1);
    EXPECT_NEAR(output(0, 0, 1, 0), 2000.0, 1e-6);
    const std::string out = miratest::ReadFile(dir.Path() / "Out.xls");
    EXPECT_NE(out.find("0:Q"), std::string::npos);
    EXPECT_NE(out.find("\t2000\t"), std::string::npos);
    std::filesystem::remove(dir.Path() / "Out.xls");
    ASSERT_EQ(run("wall.dat", 0, 0, 1), 0);
    EXPECT_NEAR(output(0, 0, 1, 0), 7000.0, 1e-6);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "Out.xls")) << "written once only";
}

// The library writes no subset files, whatever the system file's O rows ask.
TEST_F(MiraLibSystems, NoSubsetFile)
{
    WriteSystem(std::string(kWall) + "O\t0\t0\t1\t0\t!\tsubset file: the heat rate\n");
    ASSERT_EQ(run("wall.dat", 0, 0, 1), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "Out.xls"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "OutSubset.xls"));
}

// A system file that fails after its first component, then mended: the
// failed preparation uses up neither the output request nor the system,
// and the rebuild holds only the mended file's components.
TEST_F(MiraLibSystems, AFailedPreparationIsMadeAgain)
{
    input("wall.dat", -1, 0, 0, 0, 0, 0.0, 0, 1);
    const std::string mended = kWall;
    WriteSystem(mended.substr(0, mended.find("C\t1")) + "C\t1\t9999\tn\t10001\tY\t! NoSuchType\n");
    EXPECT_NE(run("wall.dat", 0, 0, 1), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "Out.xls"));
    EXPECT_DOUBLE_EQ(output(0, 0, 1, 0), -999999999.0);
    WriteSystem(mended);
    ASSERT_EQ(run("wall.dat", 0, 0, 1), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "Out.xls")) << "the request was kept";
    EXPECT_NEAR(output(0, 0, 1, 0), 2000.0, 1e-6);
    EXPECT_NEAR(output(0, 1, 1, 0), 4001.0, 1e-6);
    EXPECT_DOUBLE_EQ(output(0, 2, 0, 0), -999999999.0) << "no component is left from the failed build";
    const std::string hx = Unloaded("HXErrLog.htm");
    EXPECT_NE(hx.find("<TD>-Initialize System (0)</TD>"), std::string::npos);
    EXPECT_NE(hx.find("<TD>-Run (0)</TD>"), std::string::npos);
}

// A system whose solving space cannot be prepared (its one unknown has no
// first guess) stays unready: every run prepares it again, none runs on
// arrays that do not exist.
TEST_F(MiraLibSystems, AnUnpreparedSystemIsNeverRun)
{
    std::string text = kWall;
    text = text.substr(0, text.find("C\t1"));
    text.replace(text.find("V\t2\ti\tTh\t0\ty\t100"), 19, "V\t2\tr\tTh\t0\ty\t");
    WriteSystem(text);
    input("wall.dat", -1, 0, 0, 0, 0, 0.0, 0, 1);
    EXPECT_NE(In(0, 0, 0, 3, 80.0, 1), 0.0);
    EXPECT_NE(run("wall.dat", 0, 0, 1), 0);
    EXPECT_NE(run("wall.dat", 0, 0, 1), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "Out.xls"));
    const std::string hx = Unloaded("HXErrLog.htm");
    std::size_t rows = 0;
    for (std::size_t at = hx.find("-Initialize System (0)"); at != std::string::npos;
         at = hx.find("-Initialize System (0)", at + 1))
        ++rows;
    EXPECT_EQ(rows, 3u) << "the input's preparation and each run's";
}

TEST_F(MiraLibSystems, TheInstallFolder)
{
    // Unset: an empty folder, which this system (no property tables) needs not.
    unsetenv("TAVOMIRA");
    ASSERT_EQ(run("wall.dat", 0, 0, 0), 0);
    EXPECT_NEAR(output(0, 0, 1, 0), 2000.0, 1e-6);
    // Longer than the folder holds: refused.
    setenv("TAVOMIRA", std::string(500, 'x').c_str(), 1);
    input("wall.dat", -1, 0, 0, 0, 0, 0.0, 0, 1);
    EXPECT_EQ(run("wall.dat", 2, 0, 0), -1);
    const std::string hx = Unloaded("HXErrLog.htm");
    EXPECT_NE(hx.find("<TD>-Initialize System (2)</TD>"), std::string::npos);
    EXPECT_EQ(hx.find("xxxxxxxxxx"), std::string::npos);
}

}  // namespace
