#pragma once
// Component doubles for the network tests. They are registered under test
// type numbers (and under the merger types 7 and 19) through the factory's
// test-only registry, which the factory consults first: while registered,
// the merger doubles stand in front of the engine's Merger001 and
// MergerMrH002.

#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/Component001.h"
#include "components/control/GroupComponent001.h"
#include "properties/fluids/RefrPropBase001.h"

namespace nettest {

constexpr int kPortType = 901;
constexpr int kGroupType = 902;

inline constexpr UnitType kLbPerHour{2, 17, 482};
inline constexpr UnitType kPsia{2, 1, 1};
inline constexpr UnitType kFahrenheit{2, 2, 33};
inline constexpr UnitType kCelsius{2, 2, 32};
inline constexpr UnitType kBtuPerLb{2, 5, 124};
inline constexpr UnitType kHumidity{2, 19, 541};

// What the doubles saw, in order ("let 3", "bind 0 1", ...).
std::vector<std::string>& Events();

// A stream component with inlet port 0 (variables 0-3: mass flow, pressure,
// temperature, humidity) and outlet port 0 (4-7); state points on port 0 with
// enthalpies 8 (inlet) and 9 (outlet); port 1 has an outlet (4-7) but no
// inlet, and an inlet state point without enthalpy.
// Parameters: 0 SIDE0, 1 SIDE1 (substance numbers taken in LetCoefficients),
// 2 VALUE [F], 3 MODE (1: the outlet temperature is computed in C,
// 2: LetCoefficients fails).
// Variables: 10 INTERNAL [no unit], 11 TC [C].
class PortDouble : public Component001 {
public:
    PortDouble();
    int LetCoefficients() override;
    int OnRunEvent(int event, int index, int isParameter) override;
    int GetHinID(int port) override { return port == 0 ? 8 : -1; }
    int GetHoutID(int port) override { return port == 0 ? 9 : -1; }
    int GetPinID(int port) override { return port == 0 || port == 1 ? 1 : -1; }
    int GetPoutID(int port) override { return port == 0 ? 5 : -1; }
    int GetMrinID(int port) override { return port == 0 || port == 1 ? 0 : -1; }
    int GetMroutID(int port) override { return port == 0 ? 4 : -1; }
    int GetInPortIDs(int port, int& m, int& p, int& t, int& x) override;
    int GetOutPortIDs(int port, int& m, int& p, int& t, int& x) override;
    int ReadRecord(const std::string& text, int index, TokenReader& tokens) override;
    std::string GetTitle() const override { return "TEST\tport double"; }

    int RunEvents = 0;
    std::string Record;

private:
    std::array<SolvVariable, 12> vars_;
    std::array<Parameter, 4> params_;
};

// Inlets 0 and 1 (mass flow 3p, enthalpy 3p+1, pressure 3p+2) and outlet 0
// (6, 7, 8). Registered as type 7; as type 19 it has no inlet pressures.
class MergerDouble : public Component001 {
public:
    explicit MergerDouble(int type);
    int GetMrinID(int port) override { return port == 0 || port == 1 ? 3 * port : -1; }
    int GetHinID(int port) override { return port == 0 || port == 1 ? 3 * port + 1 : -1; }
    int GetPinID(int port) override { return (TypeID == 7 && (port == 0 || port == 1)) ? 3 * port + 2 : -1; }
    int GetMroutID(int port) override { return port == 0 ? 6 : -1; }
    int GetHoutID(int port) override { return port == 0 ? 7 : -1; }
    int GetPoutID(int port) override { return port == 0 ? 8 : -1; }
    std::string GetTitle() const override { return "TEST\tmerger double"; }

private:
    std::array<SolvVariable, 9> vars_;
};

// Parameters: 0 NMEMBER, 1 MEMBER0, 2 MEMBER1, 3 REFUSE (a position that
// LinkMember refuses).
class GroupDouble : public GroupComponent001 {
public:
    GroupDouble();
    int UpdateModel(int) override { return 0; }
    int LetCoefficients() override;
    std::string GetTitle() const override { return "TEST\tgroup double"; }
    int LinkMember(Component001* member, int position) override;
    int GetMemberCount() override { return params_[0].IntValue; }
    int GetMemberID(int position) override;

    std::vector<Component001*> Members;

private:
    std::array<Parameter, 4> params_;
};

// A fluid object that answers nothing (every slot keeps its no-answer
// default); it only carries its substance number.
class FakeFluid : public RefrPropBase001 {
public:
    explicit FakeFluid(int id) : Id(id) {}
    int GetSubstanceNumber() override { return Id; }

    int Id;
};

// Registers the doubles under their test types (and 7, 19).
void RegisterDoubles();

// One row of an error log file.
struct LogRow {
    LogRow(std::string event, std::string location, std::string message, std::string context = "")
        : Event(std::move(event)), Location(std::move(location)), Message(std::move(message)),
          Context(std::move(context))
    {
    }
    std::string Event;
    std::string Location;
    std::string Message;  // without the context
    std::string Context;  // what the log added in brackets: component, file and line, run
    // Rows compare by their event, location and message.
    bool operator==(const LogRow& o) const
    {
        return Event == o.Event && Location == o.Location && Message == o.Message;
    }
};
std::vector<LogRow> ReadLogRows(const std::filesystem::path& file);
// The error rows only, as "location | message".
std::vector<std::string> ErrorRows(const std::filesystem::path& file);

}  // namespace nettest
