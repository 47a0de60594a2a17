/*
 * Turns a component type number into a newly made component, which the caller then owns. Two
 * sources are asked in a fixed order: a map of makers registered at run time, then a constant
 * table searched by halving, so a registered maker can stand in for a built-in type or add a new
 * number. A number found in neither gives a null pointer, which the caller must test. The map is
 * shared by the whole program and has no lock, so registering and clearing must not overlap with
 * creation on another thread.
 */
#include "network/ComponentFactory.h"

#include <algorithm>
#include <map>

#include "base/ProgramState.h"
#include "components/air/AdsorpGenerator.h"
#include "components/air/AirLeak.h"
#include "components/air/AirMixer.h"
#include "components/air/AirState.h"
#include "components/air/CapacityCal.h"
#include "components/air/DessicantWheel.h"
#include "components/air/EnergyWheel.h"
#include "components/air/EvapCooling.h"
#include "components/air/Fan.h"
#include "components/air/FanPump.h"
#include "components/air/FanVarSpeed.h"
#include "components/air/LiqDesiccant.h"
#include "components/air/SkyCool.h"
#include "components/air/SprayEnhance.h"
#include "components/control/DriverLogic.h"
#include "components/control/Dummy.h"
#include "components/control/Equation.h"
#include "components/control/Solver1D.h"
#include "components/functions/CurveFit.h"
#include "components/functions/PropertyProbes.h"
#include "components/functions/Resistance.h"
#include "components/functions/TableReaders.h"
#include "components/functions/ThermoElectric.h"
#include "components/hx/ENTU.h"
#include "components/hx/EffectHX.h"
#include "components/hx/EffectivenessHX.h"
#include "components/hx/FTCoil.h"
#include "components/hx/FTCoilGenerated.h"
#include "components/hx/GroupHX.h"
#include "components/hx/InterlacedCoil.h"
#include "components/hx/MHXCoil.h"
#include "components/hx/SegToSegHX.h"
#include "components/hx/WrapTankCoil.h"
#include "components/hx/WrapTankMHX.h"
#include "components/hx/SubmergedHX.h"
#include "components/hx/UAATD.h"
#include "components/hx/VelkHX.h"
#include "components/refrigerant/Accumulator.h"
#include "components/refrigerant/CompInjection.h"
#include "components/refrigerant/Compressor.h"
#include "components/refrigerant/CompressorEffic.h"
#include "components/refrigerant/CompressorOilFlooded.h"
#include "components/refrigerant/ConcMixer.h"
#include "components/refrigerant/Ejector.h"
#include "components/refrigerant/ExpansionDevice.h"
#include "components/refrigerant/FlashTank.h"
#include "components/refrigerant/HeatLines.h"
#include "components/refrigerant/LineLoss.h"
#include "components/refrigerant/Merger.h"
#include "components/refrigerant/Splitter.h"
#include "components/refrigerant/TorqueToPow.h"
#include "components/refrigerant/VurelVSComp.h"
#include "components/storage/MixedTank.h"
#include "components/storage/StratTank.h"
#include "components/storage/TransCool.h"
#include "components/storage/TransHeat.h"
#include "components/storage/TwoRegionTank.h"

namespace {

// Gives each class a plain function of one common signature, whose address can stand in the
// constant table. T must be derived from Component001 and be constructible without arguments; the
// unique_ptr to T converts to one to the base on return.
template <class T>
std::unique_ptr<Component001> Make()
{
    return std::make_unique<T>();
}

// Entries must stay in ascending order of type number with no number twice, because
// FindComponentType searches by halving and could miss an entry that is out of place. Gaps are
// allowed: 14 and 21 to 23 have no entry and are simply not found. The number, the name text and
// the maker of a row are tied together only by standing in it, so a new row needs all three to
// agree, and its class's header must be included above.
constexpr ComponentTypeEntry kTypes[] = {
    {-202, "DriverLogic001", &Make<DriverLogic001>},
    {-201, "SolverNRBound1D001", &Make<SolverNRBound1D001>},
    {-200, "SolverBisection001", &Make<SolverBisection001>},
    {-2, "EquAdd001", &Make<EquAdd001>},
    {-1, "Equation001", &Make<Equation001>},
    {0, "DummyComponent001", &Make<DummyComponent001>},
    {1, "Compressor001", &Make<Compressor001>},
    {2, "Fan001", &Make<Fan001>},
    {3, "FTCoil003", &Make<FTCoil003>},
    {4, "PHtoSUBCOOLING001", &Make<PHtoSUBCOOLING001>},
    {5, "PHtoSuperheat001", &Make<PHtoSuperheat001>},
    {6, "Splitter001", &Make<Splitter001>},
    {7, "Merger001", &Make<Merger001>},
    {8, "PtoTdew001", &Make<PtoTdew001>},
    {9, "CompInjection002", &Make<CompInjection002>},
    {10, "FlashTank001", &Make<FlashTank001>},
    {11, "EffectivenessHX001", &Make<EffectivenessHX001>},
    {12, "ENTU001", &Make<ENTU001>},
    {13, "EffectivenessHX002", &Make<EffectivenessHX002>},
    {15, "Velk6HX001", &Make<Velk6HX001>},
    {16, "CompVarSpeedMap001", &Make<CompVarSpeedMap001>},
    {17, "LineLoss001", &Make<LineLoss001>},
    {18, "MHXCoil003", &Make<MHXCoil003>},
    {19, "MergerMrH002", &Make<MergerMrH002>},
    {20, "DessicantWheel001", &Make<DessicantWheel001>},
    {24, "Ejector001", &Make<Ejector001>},
    {25, "EffectivenessHX003", &Make<EffectivenessHX003>},
    {26, "FullBiQuardratic001", &Make<FullBiQuardratic001>},
    {27, "TorqueToPow001", &Make<TorqueToPow001>},
    {28, "SprayEnhanceHa001", &Make<SprayEnhanceHa001>},
    {29, "BPHE001", &Make<BPHE001>},
    {30, "Poly1D001", &Make<Poly1D001>},
    {31, "LineLoss002", &Make<LineLoss002>},
    {32, "SubmergedHX001", &Make<SubmergedHX001>},
    {33, "ShortTube001", &Make<ShortTube001>},
    {34, "FanPumpSingleSpeed001", &Make<FanPumpSingleSpeed001>},
    {35, "FanPumpVarSpeed001", &Make<FanPumpVarSpeed001>},
    {36, "LineLoss003", &Make<LineLoss003>},
    {37, "Velk7HX001", &Make<Velk7HX001>},
    {38, "LineLoss004", &Make<LineLoss004>},
    {39, "CompInjection003", &Make<CompInjection003>},
    {40, "CompressorEffic001", &Make<CompressorEffic001>},
    {41, "CompressorEffic002", &Make<CompressorEffic002>},
    {42, "MHXCoil004", &Make<MHXCoil004>},
    {43, "PHtoTX001", &Make<PHtoTX001>},
    {44, "VurelVSComp001", &Make<VurelVSComp001>},
    {45, "Accumulator001", &Make<Accumulator001>},
    {46, "Accumulator002", &Make<Accumulator002>},
    {47, "FTCoil004", &Make<FTCoil004>},
    {48, "Splitter002", &Make<Splitter002>},
    {49, "TubInTub001", &Make<TubInTub001>},
    {50, "EvapCooling001", &Make<EvapCooling001>},
    {51, "EffectHXSimple001", &Make<EffectHXSimple001>},
    {52, "EvapCooling002", &Make<EvapCooling002>},
    {53, "Fan002", &Make<Fan002>},
    {54, "EvapCoolTrans001", &Make<EvapCoolTrans001>},
    {55, "AirMixer001", &Make<AirMixer001>},
    {56, "AirLeak001", &Make<AirLeak001>},
    {57, "UAATD001", &Make<UAATD001>},
    {58, "ConcMixer001", &Make<ConcMixer001>},
    {59, "ConcMixer002", &Make<ConcMixer002>},
    {60, "DessicantWheel002", &Make<DessicantWheel002>},
    {61, "AdsorpGenerator001", &Make<AdsorpGenerator001>},
    {62, "EnergyWheel001", &Make<EnergyWheel001>},
    {63, "SensibleWheel001", &Make<SensibleWheel001>},
    {64, "ThermalElectric001", &Make<ThermalElectric001>},
    {65, "ThermalResistance001", &Make<ThermalResistance001>},
    {66, "ConvResist001", &Make<ConvResist001>},
    {67, "CondResist001", &Make<CondResist001>},
    {68, "WrapTankCoil001", &Make<WrapTankCoil001>},
    {69, "WrapTankCoil002", &Make<WrapTankCoil002>},
    {70, "TwoRegionTank001", &Make<TwoRegionTank001>},
    {71, "AdjExpV001", &Make<AdjExpV001>},
    {72, "Accumulator003", &Make<Accumulator003>},
    {73, "StratTank001", &Make<StratTank001>},
    {74, "WrapTankCoil003", &Make<WrapTankCoil003>},
    {75, "MixedTank001", &Make<MixedTank001>},
    {76, "AdsorpGenerator002", &Make<AdsorpGenerator002>},
    {77, "LatentHX001", &Make<LatentHX001>},
    {78, "FTCoil005", &Make<FTCoil005>},
    {79, "MHXCoil005", &Make<MHXCoil005>},
    {80, "Fan003", &Make<Fan003>},
    {81, "Fan004", &Make<Fan004>},
    {82, "Cabinet001", &Make<Cabinet001>},
    {83, "Map10Coeff001", &Make<Map10Coeff001>},
    {84, "LineLoss005", &Make<LineLoss005>},
    {85, "Accumulator004", &Make<Accumulator004>},
    {86, "EffectivenessHX004", &Make<EffectivenessHX004>},
    {87, "CapacityCal001", &Make<CapacityCal001>},
    {88, "FTCoil006", &Make<FTCoil006>},
    {89, "Skycool001", &Make<Skycool001>},
    {90, "Comp20Map001", &Make<Comp20Map001>},
    {91, "WrapTankMHX001", &Make<WrapTankMHX001>},
    {92, "PTCH001", &Make<PTCH001>},
    {93, "FanEff001", &Make<FanEff001>},
    {94, "FanEffMap001", &Make<FanEffMap001>},
    {95, "CompInjection004", &Make<CompInjection004>},
    {96, "CompInjection005", &Make<CompInjection005>},
    {97, "PTSup001", &Make<PTSup001>},
    {98, "Fan005", &Make<Fan005>},
    {99, "CapacityCal002", &Make<CapacityCal002>},
    {100, "CompressorEffic003", &Make<CompressorEffic003>},
    {101, "AirState001", &Make<AirState001>},
    {102, "EnergyWheel002", &Make<EnergyWheel002>},
    {103, "EnergyWheel003", &Make<EnergyWheel003>},
    {104, "GroupTPHX001", &Make<GroupTPHX001>},
    {105, "FTCoil010", &Make<FTCoil010>},
    {106, "InterlacedFTC001", &Make<InterlacedFTC001>},
    {107, "Ejector002", &Make<Ejector002>},
    {108, "AirMixer002", &Make<AirMixer002>},
    {109, "TransCool001", &Make<TransCool001>},
    {110, "TransHeat001", &Make<TransHeat001>},
    {111, "LiqDessicant001", &Make<LiqDessicant001>},
    {112, "WrapTankCoil004", &Make<WrapTankCoil004>},
    {113, "GroupWrapHX001", &Make<GroupWrapHX001>},
    {114, "TableReader001", &Make<TableReader001>},
    {115, "TableReader002", &Make<TableReader002>},
    {116, "GroupTable001", &Make<GroupTable001>},
    {117, "SubTankCoil001", &Make<SubTankCoil001>},
    {118, "LiqDessicant002", &Make<LiqDessicant002>},
    {119, "CompressorOilFld001", &Make<CompressorOilFld001>},
    {120, "CompressorOilFld002", &Make<CompressorOilFld002>},
    {121, "PCMTank001", &Make<PCMTank001>},
    {122, "LDMixer001", &Make<LDMixer001>},
    {123, "CannisterHX001", &Make<CannisterHX001>},
    {124, "CompInjection006", &Make<CompInjection006>},
};

// The map is built on the first call and not at a fixed point of start-up, so code that runs
// during the initialization of another source file can already register a maker. The reference
// leads to the one shared map, so changes made through it are seen by every later lookup.
std::map<int, TestComponentMaker>& TestTypes()
{
    static std::map<int, TestComponentMaker> types;
    return types;
}

// The variable exists so that its initializer runs at start-up and hands the clearing function to
// the program's state reset. The number itself is not used here. With this in place a reset also
// drops makers registered earlier, which would otherwise carry over into later work.
const int kResetTestTypes = RegisterStateReset([] { ClearTestComponentTypes(); });

}  // namespace

// The span looks straight into the constant table, so it stays valid for the whole run and lists
// the types in ascending order. Registered makers do not appear in it.
std::span<const ComponentTypeEntry> ComponentTypeTable()
{
    return kTypes;
}

// The pointer leads into the constant table and must not be freed; it is null for an unknown
// number. Only built-in types are found, so a number that exists just as a registered maker gives
// null here although NewComponentOfType can make it.
const ComponentTypeEntry* FindComponentType(int type)
{
    const auto* end = std::end(kTypes);
    // The search stops at the first entry whose number is not below the wanted one, which need not
    // be a match: for 14 it stops at the entry of 15, and the comparison below turns that into
    // null. For 200 it runs to the end, where there is no entry to read, so the test against end
    // has to come before the look at Type.
    const auto* it = std::lower_bound(std::begin(kTypes), end, type,
                                      [](const ComponentTypeEntry& e, int t) { return e.Type < t; });
    return (it != end && it->Type == type) ? it : nullptr;
}

std::unique_ptr<Component001> NewComponentOfType(int type)
{
    const auto& tests = TestTypes();
    // A registered maker has the last word: with one registered for 2, the table's Fan001 is not
    // made, and if that maker returns null the caller gets null without a second try in the table.
    if (const auto it = tests.find(type); it != tests.end()) return it->second();
    const ComponentTypeEntry* entry = FindComponentType(type);
    if (entry == nullptr || entry->Create == nullptr) return nullptr;
    return entry->Create();
}

// A second registration for the same number replaces the first. The maker is moved into the map
// and is used only for components created from then on; those already made are not affected.
void RegisterTestComponentType(int type, TestComponentMaker maker)
{
    TestTypes()[type] = std::move(maker);
}

// Built-in types that were covered by a registered maker come from the table again, and numbers
// known only through the map give null from now on. The makers are destroyed together with
// whatever they captured.
void ClearTestComponentTypes()
{
    TestTypes().clear();
}
