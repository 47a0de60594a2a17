#include "properties/generator/PropertyTableGenerator.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "base/ErrLog.h"
#include "properties/fluids/RefrObj002.h"
#include "properties/tables/TableConvert.h"

namespace fs = std::filesystem;

namespace {

constexpr double kZeroC = 273.15;

// One table file being written.
struct TableFile {
    std::ofstream out;

    void Row(std::initializer_list<double> values)
    {
        bool first = true;
        for (double v : values) {
            if (!first) out << '\t';
            out << v;
            first = false;
        }
        out << '\n';
    }
};

// The rows of one pressure of a two-dimensional table. A block of a single
// row gives the table nothing to interpolate across and makes the whole set
// unreadable, so it is left out.
struct Block {
    std::vector<std::vector<double>> rows;

    void Row(std::initializer_list<double> values) { rows.emplace_back(values); }
    void WriteTo(TableFile& file)
    {
        if (rows.size() >= 2)
            for (const auto& r : rows) {
                for (std::size_t i = 0; i < r.size(); ++i) file.out << (i > 0 ? "\t" : "") << r[i];
                file.out << '\n';
            }
        rows.clear();
    }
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

class Generator {
public:
    Generator(RefrObj002& o, const std::string& name) : o_(o), name_(name) {}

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

private:
    RefrObj002& o_;
    const std::string& name_;
};

// The base name of the set: the last component of the folder path.
std::string SetName(const fs::path& folder)
{
    fs::path p = folder.lexically_normal();
    if (p.filename().empty()) p = p.parent_path();
    return p.filename().string();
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
    double Pc = 0.0, Tc = 0.0, M = 0.0;
    if (o.GetCriticalPoint(Pc, Tc, M) != 0) {
        std::cerr << "GeneratePropertyTables: no critical point for \"" << fluidName << "\"\n";
        return 2;
    }
    ec.clear();
    if (!fs::create_directories(folder, ec) || ec) {
        std::cerr << "GeneratePropertyTables: output folder \"" << outputFolder << "\" cannot be created"
                  << (ec ? ": " + ec.message() : std::string()) << "\n";
        return 1;
    }

    std::array<TableFile, 10> files;
    auto tablePath = [&](int n, const char* ext) {
        char number[8];
        std::snprintf(number, sizeof number, "%03d", n);
        return folder / (B + number + ext);
    };
    for (int n = 1; n <= 10; ++n) files[static_cast<std::size_t>(n - 1)].out.open(tablePath(n, ".dat"));
    std::ofstream def(folder / (B + ".DEF"));
    auto F = [&](int n) -> TableFile& { return files[static_cast<std::size_t>(n - 1)]; };
    for (int n = 1; n <= 10; ++n)
        if (!F(n).out) {
            std::cerr << "GeneratePropertyTables: cannot write " << tablePath(n, ".dat").string() << "\n";
            return 3;
        }

    Generator g(o, fluidName);
    const double TcC = Tc - kZeroC;
    double Tmin = -100.0, Tmax = 200.0;
    double Pmin = 1000000.0, TPmin = 1000000.0, Pmax = -1000000.0, TPmax = -1000000.0;
    bool completed = false;
    try {
        double Tsat = -80.0;
        int passes = 0;
        do {
            const double TsK = Tsat + kZeroC;
            Block b5, b6, b7, b8, b9, b10;
            o.ClearState();
            bool ok = true;
            const double Pbub = g.Th(6, TsK, 0.0, 0.0, true, ok);

            Thermo liquid, vapour;
            Transport liquidTr, vapourTr;
            double liquidSigma = 0.0, vapourSigma = 0.0;
            bool liquidComplete = false, vapourSigmaOk = false;

            if (ok && Pbub >= 0.0 && Pbub < Pc - 0.2) {
                double lastGrid = -1e300;
                bool thermoWritten = false, tminRaised = false;
                for (int k = 0;; ++k) {
                    const double T = -100.0 + 2.5 * k;
                    if (k > 0 && !(T < Tsat)) break;
                    const Thermo th = g.ThermoAt(T + kZeroC, 0.0, Pbub, false);
                    if (th.valid) {
                        b6.Row({Pbub, T, th.h, th.v, th.s, th.u, 1.0 / th.v});
                        thermoWritten = true;
                    }
                    const Transport tr = g.TransportAt(T + kZeroC, 0.0, Pbub, false);
                    if (tr.valid) {
                        b8.Row({Pbub, T, tr.k, tr.mu, tr.cp, tr.pr, tr.nu});
                        if (thermoWritten && !tminRaised) {
                            if (T > Tmin) Tmin = T;
                            tminRaised = true;
                        }
                    }
                    lastGrid = T;
                }
                liquid = g.ThermoAt(TsK, 0.0, Pbub, true);
                // A grid row within 0.01 K of the saturated row would give the
                // block two abscissas that are the same to the table's eye
                // (six digits): the transport block as much as this one.
                const bool onGrid = std::fabs(lastGrid - Tsat) <= 0.01;
                if (liquid.valid && !onGrid)
                    b6.Row({Pbub, Tsat, liquid.h, liquid.v, liquid.s, liquid.u, 1.0 / liquid.v});
                liquidTr = g.TransportAt(TsK, 0.0, Pbub, true);
                if (liquidTr.valid && !onGrid)
                    b8.Row({Pbub, Tsat, liquidTr.k, liquidTr.mu, liquidTr.cp, liquidTr.pr, liquidTr.nu});
                bool sigmaOk = true;
                liquidSigma = g.Tension(TsK, 0.0, Pbub, true, sigmaOk);
                liquidComplete = liquidTr.valid && sigmaOk;
            }

            o.ClearState();
            ok = true;
            const double Pdew = g.Th(6, TsK, 1.0, 0.0, true, ok);
            if (ok && Pdew >= 0.0 && Pdew < Pc - 0.2 && liquidComplete) {
                vapour = g.ThermoAt(TsK, 1.0, Pdew, true);
                if (vapour.valid) b5.Row({Pdew, Tsat, vapour.h, vapour.v, vapour.s, vapour.u, 1.0 / vapour.v});
                vapourTr = g.TransportAt(TsK, 1.0, Pdew, true);
                if (vapourTr.valid)
                    b7.Row({Pdew, Tsat, vapourTr.k, vapourTr.mu, vapourTr.cp, vapourTr.pr, vapourTr.nu});
                vapourSigma = g.Tension(TsK, 1.0, Pdew, true, vapourSigmaOk);

                double highest = 0.0;
                for (int k = 1;; ++k) {
                    const double T = Tsat + 2.5 * k;
                    if (k > 1 && !(T <= 200.0)) break;
                    const Thermo th = g.ThermoAt(T + kZeroC, 1.0, Pdew, false);
                    if (th.valid) b5.Row({Pdew, T, th.h, th.v, th.s, th.u, 1.0 / th.v});
                    const Transport tr = g.TransportAt(T + kZeroC, 1.0, Pdew, false);
                    if (tr.valid) b7.Row({Pdew, T, tr.k, tr.mu, tr.cp, tr.pr, tr.nu});
                    if (th.valid && tr.valid) highest = T;
                }
                if (highest < Tmax) Tmax = highest;

                if (vapour.valid) {
                    std::vector<double> qualities{0.0};
                    for (double q = 0.1; q < 0.999; q += 0.1) qualities.push_back(q);
                    qualities.push_back(1.0);
                    for (double q : qualities) {
                        const bool sat = q == 0.0 || q == 1.0;
                        o.ClearState();
                        bool okT = true;
                        const double TK = g.Th(0, TsK, q, Pdew, sat, okT);
                        const Thermo th = g.ThermoAt(TK, q, Pdew, sat);
                        if (okT && th.valid && std::isfinite(TK))
                            b9.Row({Pdew, q, TK - kZeroC, th.h, th.v, th.s, th.u, 1.0 / th.v});
                        o.ClearState();
                        bool okS = true;
                        const double sigma = g.Tension(TK, q, Pdew, sat, okS);
                        if (okT && okS && sigma > 0.0) b10.Row({Pdew, q, sigma});
                    }
                }
            }

            b5.WriteTo(F(5));
            b6.WriteTo(F(6));
            b7.WriteTo(F(7));
            b8.WriteTo(F(8));
            b9.WriteTo(F(9));
            b10.WriteTo(F(10));

            const bool liquidRow = liquid.valid;
            const bool liquidTransportRow = liquidComplete && std::isfinite(liquidSigma);
            const bool vapourRow = vapour.valid;
            const bool vapourTransportRow = vapourTr.valid && vapourSigmaOk && std::isfinite(vapourSigma);
            if (liquidRow) F(2).Row({Pbub, Tsat, liquid.h, liquid.v, liquid.s, liquid.u, 1.0 / liquid.v});
            if (liquidTransportRow)
                F(4).Row({Pbub, liquidTr.k, liquidTr.mu, liquidTr.cp, liquidSigma, liquidTr.pr, liquidTr.nu});
            if (vapourRow) F(1).Row({Pdew, Tsat, vapour.h, vapour.v, vapour.s, vapour.u, 1.0 / vapour.v});
            if (vapourTransportRow)
                F(3).Row({Pdew, vapourTr.k, vapourTr.mu, vapourTr.cp, vapourSigma, vapourTr.pr, vapourTr.nu});
            if (liquidRow && liquidTransportRow && vapourRow && vapourTransportRow) {
                if (Pdew < Pmin) {
                    Pmin = Pdew;
                    TPmin = Tsat;
                }
                if (Pdew > Pmax) {
                    Pmax = Pdew;
                    TPmax = Tsat;
                }
            }

            Tsat += Tsat >= TcC - 20.0 ? 0.1 : 0.5;
            ++passes;
        } while (Tsat < TcC && passes < 5001);

        if (supercritical) {
            for (int i = 0;; ++i) {
                const double P = Pc + 50.0 + 100.0 * i;
                if (!(P < 2.0 * Pc)) break;
                Block b5, b7;
                for (int k = 0; k <= 80; ++k) {
                    const double T = 2.5 * k;
                    const Thermo th = g.ThermoAt(T + kZeroC, 1.0, P, false);
                    if (th.valid) b5.Row({P, T, th.h, th.v, th.s, th.u, 1.0 / th.v});
                    const Transport tr = g.TransportAt(T + kZeroC, 1.0, P, false);
                    if (tr.valid) b7.Row({P, T, tr.k, tr.mu, tr.cp, tr.pr, tr.nu});
                }
                b5.WriteTo(F(5));
                b7.WriteTo(F(7));
            }
        }
        completed = true;
    } catch (const std::exception& e) {
        HXErrLog.RaiseError("GeneratePropertyTables", std::string("try-catch: ") + e.what());
        std::cerr << "GeneratePropertyTables: " << e.what() << "\n";
    }

    for (TableFile& f : files) f.out.close();
    if (completed) {
        def << Pc << '\t' << Tc << '\t' << M << '\t' << Pmin << '\t' << Pmax << '\t' << TPmin << '\t' << TPmax
            << '\t' << (o.IsMixture() ? 1 : 0) << '\t' << Tmin << '\t' << Tmax << '\t' << fluidName << '\t'
            << o.GetComposition() << '\t' << o.GetFluidFiles() << '\n';
    }
    def.close();
    bool converted = true;
    for (int n : {1, 3, 2, 4, 5, 7, 6, 8, 9, 10}) {
        const fs::path text = tablePath(n, ".dat");
        if (!ConvertTableToBinary(text, tablePath(n, ".bin"))) converted = false;
        fs::remove(text, ec);
    }
    if (!completed || !converted || !def) {
        std::cerr << "GeneratePropertyTables: the table set in \"" << outputFolder << "\" is incomplete\n";
        return 3;
    }
    return 0;
}
