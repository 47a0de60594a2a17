#include "properties/generator/PropertyTableGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "base/ErrLog.h"
#include "properties/fluids/RefrObj002.h"
#include "properties/tables/RefrPropertyDefinition.h"
#include "properties/tables/TableConvert.h"

namespace fs = std::filesystem;

namespace {

constexpr double kZeroC = 273.15;

// The ten tables of a set, by the number in their file names.
enum class Table : int {
    SaturatedVapour = 1,       // 001: Pdew, Tsat, h, v, s, u, density
    SaturatedLiquid,           // 002: Pbub, Tsat, h, v, s, u, density
    SaturatedVapourTransport,  // 003: Pdew, k, mu, cp, sigma, Pr, nu
    SaturatedLiquidTransport,  // 004: Pbub, k, mu, cp, sigma, Pr, nu
    Superheated,               // 005: blocks of one P: P, T, h, v, s, u, density
    Subcooled,                 // 006: the same below the bubble point
    SuperheatedTransport,      // 007: blocks of one P: P, T, k, mu, cp, Pr, nu
    SubcooledTransport,        // 008: the same below the bubble point
    TwoPhase,                  // 009: blocks of one Pdew: P, q, T, h, v, s, u, density
    TwoPhaseTension,           // 010: blocks of one Pdew: P, q, sigma
};
constexpr int kTableCount = 10;

void WriteRow(std::ostream& out, const std::vector<double>& values)
{
    for (std::size_t i = 0; i < values.size(); ++i) out << (i > 0 ? "\t" : "") << values[i];
    out << '\n';
}

// The rows of one pressure of a two-dimensional table. A block of a single
// row gives the table nothing to interpolate across and makes the whole set
// unreadable, so it is left out.
struct Block {
    std::vector<std::vector<double>> rows;

    void Row(std::initializer_list<double> values) { rows.emplace_back(values); }
};

// The text tables of a set while it is written, converted to their binary
// form at the end; B is the set's name.
class TableSetFiles {
public:
    TableSetFiles(const fs::path& folder, const std::string& B) : folder_(folder), B_(B) {}

    fs::path Path(int n, const char* extension) const
    {
        char number[8];
        std::snprintf(number, sizeof number, "%03d", n);
        return folder_ / (B_ + number + extension);
    }
    fs::path DefinitionPath() const { return folder_ / (B_ + ".DEF"); }

    // False, with the file named on the error stream, when a table cannot be
    // opened for writing.
    bool Open()
    {
        for (int n = 1; n <= kTableCount; ++n) File(n).open(Path(n, ".dat"));
        definition_.open(DefinitionPath());
        for (int n = 1; n <= kTableCount; ++n)
            if (!File(n)) {
                std::cerr << "GeneratePropertyTables: cannot write " << Path(n, ".dat").string() << "\n";
                return false;
            }
        return true;
    }

    void Row(Table t, std::initializer_list<double> values) { WriteRow(File(t), values); }

    void Write(Table t, Block& block)
    {
        if (block.rows.size() >= 2)
            for (const auto& r : block.rows) WriteRow(File(t), r);
        block.rows.clear();
    }

    std::ofstream& Definition() { return definition_; }

    // Closes every file and converts the text tables; false when a table did
    // not convert or the definition line was not written.
    bool Finish()
    {
        for (std::ofstream& f : files_) f.close();
        definition_.close();
        bool converted = true;
        std::error_code ec;
        for (int n : {1, 3, 2, 4, 5, 7, 6, 8, 9, 10}) {
            const fs::path text = Path(n, ".dat");
            if (!ConvertTableToBinary(text, Path(n, ".bin"))) converted = false;
            fs::remove(text, ec);
        }
        return converted && static_cast<bool>(definition_);
    }

private:
    std::ofstream& File(int n) { return files_[static_cast<std::size_t>(n - 1)]; }
    std::ofstream& File(Table t) { return File(static_cast<int>(t)); }

    fs::path folder_;
    std::string B_;
    std::array<std::ofstream, kTableCount> files_;
    std::ofstream definition_;
};

bool Finite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

struct Thermo {
    double h = 0, v = 0, s = 0, u = 0;
    bool valid = false;
};

struct Transport {
    double k = 0, mu = 0, cp = 0, pr = 0, nu = 0;
    bool valid = false;
};

// The range the ".DEF" line gives: the temperatures where both the thermo
// and the transport tables start and end, and the pressures (with their
// saturation temperatures) of the lowest and highest complete saturation
// rows.
struct SetLimits {
    double Tmin = -100.0, Tmax = 200.0;
    double Pmin = 1000000.0, TPmin = 1000000.0, Pmax = -1000000.0, TPmax = -1000000.0;

    void Saturation(double P, double Tsat)
    {
        if (P < Pmin) {
            Pmin = P;
            TPmin = Tsat;
        }
        if (P > Pmax) {
            Pmax = P;
            TPmax = Tsat;
        }
    }
};

// One side of a saturation row: its pressure, the saturated state and, for
// the saturated transport table, its transport and surface tension.
struct SaturatedSide {
    double P = 0.0;
    Thermo thermo;
    Transport transport;
    double sigma = 0.0;
    bool sigmaOk = false;
};

// The property calls of the sweeps. The library keeps the bubble and dew
// points it solved last, so the order of the calls below is part of the
// output: every sweep makes its calls in the order the tables were first
// written with.
class SetGenerator {
public:
    SetGenerator(RefrObj002& o, const std::string& name, double Pc, TableSetFiles& files, SetLimits& limits)
        : o_(o), name_(name), Pc_(Pc), files_(files), limits_(limits)
    {
    }

    // The saturation loop from -80 C up to the critical temperature: every
    // saturation temperature gives its saturated rows and its blocks.
    // The sweep ends early where a saturation pressure stops rising: the
    // saturated tables and the blocks are read with pressure as abscissa,
    // and a blend's bubble line can pass its highest pressure a little
    // below the critical temperature and fall towards the critical point.
    void SaturationSweep(double TcC)
    {
        double Tsat = -80.0;
        int passes = 0;
        do {
            if (!SaturationRow(Tsat)) break;
            Tsat += Tsat >= TcC - 20.0 ? 0.1 : 0.5;
            ++passes;
        } while (Tsat < TcC && passes < 5001);
    }

    // Blocks above the critical pressure, every 100 kPa up to twice Pc, on
    // the 2.5 K grid from 0 C to 200 C.
    void SupercriticalSweep()
    {
        for (int i = 0;; ++i) {
            const double P = Pc_ + 50.0 + 100.0 * i;
            if (!(P < 2.0 * Pc_)) break;
            Block thermo, transport;
            for (int k = 0; k <= 80; ++k) {
                const double T = 2.5 * k;
                SingleStateRows(T, 1.0, P, thermo, transport);
            }
            files_.Write(Table::Superheated, thermo);
            files_.Write(Table::SuperheatedTransport, transport);
        }
    }

private:
    double Th(int code, double TK, double X, double P, bool sat, bool& ok)
    {
        const double v = o_.PropTXPth(code, TXP{TK, X, P}, name_, 1, sat, -1.0, 0);
        if (o_.GetErrorCode() != 0 || !std::isfinite(v)) ok = false;
        return v;
    }

    double Tr(int code, double TK, double X, double P, bool sat, bool& ok)
    {
        const double v = o_.PropTXPtr(code, TXP{TK, X, P}, name_, 1, sat, -1.0, 0);
        if (o_.GetErrorCode() != 0 || !std::isfinite(v)) ok = false;
        return v;
    }

    Thermo ThermoAt(double TK, double X, double P, bool sat)
    {
        o_.ClearState();
        Thermo t;
        bool ok = true;
        t.h = Th(1, TK, X, P, sat, ok);
        t.v = Th(2, TK, X, P, sat, ok);
        t.s = Th(3, TK, X, P, sat, ok);
        t.u = Th(4, TK, X, P, sat, ok);
        t.valid = ok && t.h > -99999998.0 && t.v != 0.0 && Finite({t.h, t.v, t.s, t.u, 1.0 / t.v});
        return t;
    }

    Transport TransportAt(double TK, double X, double P, bool sat)
    {
        o_.ClearState();
        Transport t;
        bool ok = true;
        t.k = Tr(0, TK, X, P, sat, ok);
        t.mu = Tr(1, TK, X, P, sat, ok);
        t.cp = Tr(2, TK, X, P, sat, ok);
        t.pr = Tr(4, TK, X, P, sat, ok);
        t.nu = Tr(5, TK, X, P, sat, ok);
        t.valid = ok && t.k > 0.0 && Finite({t.k, t.mu, t.cp, t.pr, t.nu});
        return t;
    }

    // Surface tension at the state of the last group; ok when the library
    // reported no error (its value is checked by the caller).
    double Tension(double TK, double X, double P, bool sat, bool& ok)
    {
        ok = true;
        return Tr(3, TK, X, P, sat, ok);
    }

    // Saturation pressure at TsK of the bubble (X 0) or dew (X 1) line, and
    // whether it lies in the range the tables cover.
    bool SaturationPressure(double TsK, double X, double& P)
    {
        o_.ClearState();
        bool ok = true;
        P = Th(6, TsK, X, 0.0, true, ok);
        return ok && P >= 0.0 && P < Pc_ - 0.2;
    }

    // The thermo and transport rows of one single-phase state at T [C];
    // the state's valid parts.
    std::pair<bool, bool> SingleStateRows(double T, double X, double P, Block& thermo, Block& transport)
    {
        const Thermo th = ThermoAt(T + kZeroC, X, P, false);
        if (th.valid) thermo.Row({P, T, th.h, th.v, th.s, th.u, 1.0 / th.v});
        const Transport tr = TransportAt(T + kZeroC, X, P, false);
        if (tr.valid) transport.Row({P, T, tr.k, tr.mu, tr.cp, tr.pr, tr.nu});
        return {th.valid, tr.valid};
    }

    // The rows of one saturation temperature; false, with nothing written,
    // when its bubble or dew pressure is not above the last one written.
    bool SaturationRow(double Tsat)
    {
        const double TsK = Tsat + kZeroC;
        Block superheated, subcooled, superheatedTr, subcooledTr, twoPhase, tension;

        SaturatedSide liquid;
        bool liquidComplete = false;
        const bool bubbleKnown = SaturationPressure(TsK, 0.0, liquid.P);
        if (bubbleKnown && !(liquid.P > lastBubbleP_)) return false;
        if (bubbleKnown) {
            SubcooledSweep(Tsat, liquid.P, subcooled, subcooledTr);
            liquidComplete = SaturatedLiquid(Tsat, liquid, subcooled, subcooledTr);
        }

        SaturatedSide vapour;
        const bool dewKnown = SaturationPressure(TsK, 1.0, vapour.P);
        if (dewKnown && liquidComplete && !(vapour.P > lastDewP_)) return false;
        if (dewKnown && liquidComplete) {
            SaturatedVapour(Tsat, vapour, superheated, superheatedTr);
            SuperheatedSweep(Tsat, vapour.P, superheated, superheatedTr);
            if (vapour.thermo.valid) TwoPhaseSweep(TsK, vapour.P, twoPhase, tension);
        }

        files_.Write(Table::Superheated, superheated);
        files_.Write(Table::Subcooled, subcooled);
        files_.Write(Table::SuperheatedTransport, superheatedTr);
        files_.Write(Table::SubcooledTransport, subcooledTr);
        files_.Write(Table::TwoPhase, twoPhase);
        files_.Write(Table::TwoPhaseTension, tension);

        const bool liquidRow = liquid.thermo.valid;
        const bool liquidTransportRow = liquidComplete && std::isfinite(liquid.sigma);
        const bool vapourRow = vapour.thermo.valid;
        const bool vapourTransportRow = vapour.transport.valid && vapour.sigmaOk && std::isfinite(vapour.sigma);
        if (liquidRow) SaturatedThermoRow(Table::SaturatedLiquid, Tsat, liquid);
        if (liquidTransportRow) SaturatedTransportRow(Table::SaturatedLiquidTransport, liquid);
        if (vapourRow) SaturatedThermoRow(Table::SaturatedVapour, Tsat, vapour);
        if (vapourTransportRow) SaturatedTransportRow(Table::SaturatedVapourTransport, vapour);
        if (liquidRow && liquidTransportRow && vapourRow && vapourTransportRow) limits_.Saturation(vapour.P, Tsat);
        if (bubbleKnown) lastBubbleP_ = liquid.P;
        if (dewKnown && liquidComplete) lastDewP_ = vapour.P;
        return true;
    }

    void SaturatedThermoRow(Table t, double Tsat, const SaturatedSide& side)
    {
        const Thermo& th = side.thermo;
        files_.Row(t, {side.P, Tsat, th.h, th.v, th.s, th.u, 1.0 / th.v});
    }

    void SaturatedTransportRow(Table t, const SaturatedSide& side)
    {
        const Transport& tr = side.transport;
        files_.Row(t, {side.P, tr.k, tr.mu, tr.cp, side.sigma, tr.pr, tr.nu});
    }

    // Subcooled liquid on the 2.5 K grid from -100 C below Tsat. The first
    // grid temperature of a row with both rows raises the set's Tmin.
    void SubcooledSweep(double Tsat, double P, Block& thermo, Block& transport)
    {
        bool thermoWritten = false, tminRaised = false;
        lastGrid_ = -1e300;
        for (int k = 0;; ++k) {
            const double T = -100.0 + 2.5 * k;
            if (k > 0 && !(T < Tsat)) break;
            const auto [thermoValid, transportValid] = SingleStateRows(T, 0.0, P, thermo, transport);
            thermoWritten = thermoWritten || thermoValid;
            if (transportValid && thermoWritten && !tminRaised) {
                limits_.Tmin = std::max(limits_.Tmin, T);
                tminRaised = true;
            }
            lastGrid_ = T;
        }
    }

    // The saturated liquid closes the subcooled blocks; true when its
    // transport and surface tension are known.
    bool SaturatedLiquid(double Tsat, SaturatedSide& liquid, Block& thermo, Block& transport)
    {
        const double TsK = Tsat + kZeroC;
        liquid.thermo = ThermoAt(TsK, 0.0, liquid.P, true);
        // A grid row within 0.01 K of the saturated row would give the
        // block two abscissas that are the same to the table's eye (six
        // digits): the transport block as much as this one.
        const bool onGrid = std::fabs(lastGrid_ - Tsat) <= 0.01;
        const Thermo& th = liquid.thermo;
        if (th.valid && !onGrid) thermo.Row({liquid.P, Tsat, th.h, th.v, th.s, th.u, 1.0 / th.v});
        liquid.transport = TransportAt(TsK, 0.0, liquid.P, true);
        const Transport& tr = liquid.transport;
        if (tr.valid && !onGrid) transport.Row({liquid.P, Tsat, tr.k, tr.mu, tr.cp, tr.pr, tr.nu});
        liquid.sigma = Tension(TsK, 0.0, liquid.P, true, liquid.sigmaOk);
        return tr.valid && liquid.sigmaOk;
    }

    // The saturated vapour opens the superheated blocks.
    void SaturatedVapour(double Tsat, SaturatedSide& vapour, Block& thermo, Block& transport)
    {
        const double TsK = Tsat + kZeroC;
        vapour.thermo = ThermoAt(TsK, 1.0, vapour.P, true);
        const Thermo& th = vapour.thermo;
        if (th.valid) thermo.Row({vapour.P, Tsat, th.h, th.v, th.s, th.u, 1.0 / th.v});
        vapour.transport = TransportAt(TsK, 1.0, vapour.P, true);
        const Transport& tr = vapour.transport;
        if (tr.valid) transport.Row({vapour.P, Tsat, tr.k, tr.mu, tr.cp, tr.pr, tr.nu});
        vapour.sigma = Tension(TsK, 1.0, vapour.P, true, vapour.sigmaOk);
    }

    // Superheated vapour every 2.5 K above Tsat up to 200 C. The highest
    // temperature with both rows bounds the set's Tmax.
    void SuperheatedSweep(double Tsat, double P, Block& thermo, Block& transport)
    {
        double highest = 0.0;
        for (int k = 1;; ++k) {
            const double T = Tsat + 2.5 * k;
            if (k > 1 && !(T <= 200.0)) break;
            const auto [thermoValid, transportValid] = SingleStateRows(T, 1.0, P, thermo, transport);
            if (thermoValid && transportValid) highest = T;
        }
        limits_.Tmax = std::min(limits_.Tmax, highest);
    }

    // The two-phase rows of the dew pressure at qualities 0, 0.1, ..., 1.
    void TwoPhaseSweep(double TsK, double P, Block& thermo, Block& tension)
    {
        std::vector<double> qualities{0.0};
        for (double q = 0.1; q < 0.999; q += 0.1) qualities.push_back(q);
        qualities.push_back(1.0);
        for (double q : qualities) {
            const bool sat = q == 0.0 || q == 1.0;
            o_.ClearState();
            bool okT = true;
            const double TK = Th(0, TsK, q, P, sat, okT);
            const Thermo th = ThermoAt(TK, q, P, sat);
            if (okT && th.valid && std::isfinite(TK))
                thermo.Row({P, q, TK - kZeroC, th.h, th.v, th.s, th.u, 1.0 / th.v});
            o_.ClearState();
            bool okS = true;
            const double sigma = Tension(TK, q, P, sat, okS);
            if (okT && okS && sigma > 0.0) tension.Row({P, q, sigma});
        }
    }

    RefrObj002& o_;
    const std::string& name_;
    double Pc_;
    TableSetFiles& files_;
    SetLimits& limits_;
    double lastGrid_ = -1e300;  // the last subcooled grid temperature of the row
    // The pressures of the last saturation row [kPa].
    double lastBubbleP_ = -1e300;
    double lastDewP_ = -1e300;
};

// The base name of the set: the last component of the folder path.
std::string SetName(const fs::path& folder)
{
    fs::path p = folder.lexically_normal();
    if (p.filename().empty()) p = p.parent_path();
    return p.filename().string();
}

// The fluid set up for the generator with its critical point; 0, or the
// generator's status with the reason on the error stream.
int SetUpFluid(RefrObj002& o, const std::string& fluidName, const std::string& installFolder, double& Pc,
               double& Tc, double& M)
{
    o.LetPath(installFolder);
    o.SetTableIndependent(true);
    if (o.Initialize(fluidName, 0) != 0) {
        std::cerr << "GeneratePropertyTables: fluid \"" << fluidName << "\" could not be set up"
                  << (o.GetErrorText().empty() ? std::string() : ": " + o.GetErrorText()) << "\n";
        return 2;
    }
    if (!o.HasRefpropTransport()) {
        std::cerr << "GeneratePropertyTables: \"" << fluidName
                  << "\" takes its transport properties from the program's own tables; generate its set from"
                     " its mixture file (e.g. \"R410A.MIX\") or a composition list instead\n";
        return 2;
    }
    if (o.GetCriticalPoint(Pc, Tc, M) != 0) {
        std::cerr << "GeneratePropertyTables: no critical point for \"" << fluidName << "\"\n";
        return 2;
    }
    return 0;
}

}  // namespace

int GeneratePropertyTables(const std::string& fluidName, const std::string& outputFolder,
                           const std::string& installFolder, bool supercritical)
{
    const fs::path folder(outputFolder);
    const std::string B = SetName(folder);
    if (B.empty() || B == "." || B == "..") {
        std::cerr << "GeneratePropertyTables: \"" << outputFolder << "\" names no folder for a table set\n";
        return 1;
    }
    std::error_code ec;
    // An error here (a path through a file, say) shows when it is created.
    if (fs::exists(folder, ec)) {
        std::cerr << "GeneratePropertyTables: output folder \"" << outputFolder
                  << "\" exists already; nothing is written\n";
        return 1;
    }

    auto object = std::make_unique<RefrObj002>();
    RefrObj002& o = *object;
    double Pc = 0.0, Tc = 0.0, M = 0.0;
    if (const int status = SetUpFluid(o, fluidName, installFolder, Pc, Tc, M); status != 0) return status;
    ec.clear();
    if (!fs::create_directories(folder, ec) || ec) {
        std::cerr << "GeneratePropertyTables: output folder \"" << outputFolder << "\" cannot be created"
                  << (ec ? ": " + ec.message() : std::string()) << "\n";
        return 1;
    }

    TableSetFiles files(folder, B);
    if (!files.Open()) return 3;

    SetLimits limits;
    SetGenerator generator(o, fluidName, Pc, files, limits);
    bool completed = false;
    try {
        generator.SaturationSweep(Tc - kZeroC);
        if (supercritical) generator.SupercriticalSweep();
        completed = true;
    } catch (const std::exception& e) {
        HXErrLog.RaiseError("GeneratePropertyTables", std::string("try-catch: ") + e.what());
        std::cerr << "GeneratePropertyTables: " << e.what() << "\n";
    }

    if (completed) {
        files.Definition() << Pc << '\t' << Tc << '\t' << M << '\t' << limits.Pmin << '\t' << limits.Pmax << '\t'
                           << limits.TPmin << '\t' << limits.TPmax << '\t' << (o.IsMixture() ? 1 : 0) << '\t'
                           << limits.Tmin << '\t' << limits.Tmax << '\t' << fluidName << '\t' << o.GetComposition()
                           << '\t' << o.GetFluidFiles() << '\n';
    }
    const bool converted = files.Finish();
    if (!completed || !converted) {
        std::cerr << "GeneratePropertyTables: the table set in \"" << outputFolder << "\" is incomplete\n";
        return 3;
    }
    // A set is done only when the readers take every table of it: rows the
    // sweeps wrote in an order the readers refuse would otherwise surface
    // only when a run selects the fluid. The library's calls answer through
    // their own error codes, so a flag they left up says nothing of the set.
    if (HXErrLog.ErrFlag) HXErrLog.ClearError("GeneratePropertyTables", "reading the written set back");
    std::string failure;
    if (!RefrPropertyDefinition::TableSetLoads(folder, B, failure)) {
        std::cerr << "GeneratePropertyTables: the table set in \"" << outputFolder
                  << "\" is incomplete: its tables do not load (" << failure << ")\n";
        return 3;
    }
    return 0;
}
