#pragma once
// Readers of the library's own data files:
//  - fluid files ("<NAME>.fld", pseudo-pure "<NAME>.PPF"): line-based
//    "KEY values" text, '#' starts a comment; lines whose first word begins
//    with "TRN" belong to the transport module;
//  - mixture files ("<NAME>.MIX"): component files, mole fractions and the
//    mixture's critical point;
//  - the interaction file ("hmx.bnc"): "KIJ <fluid> <fluid> k0 [k1]" rows and
//    "VIR <fluid> <fluid> v1 [v2]" rows of the pair's cross second-virial term.
// Paths may use '/' or '\'; every path component is matched ignoring case.

#include "platform/refprop/CubicEos.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace rplib {

// Trims blanks and NULs of a fixed-length text argument.
std::string FromFixed(const char* text, long length);
// Writes text into a fixed-length field, zero-padded (truncated if longer).
void ToFixed(const std::string& text, char* field, long length);

std::string ToUpper(std::string s);
// Resolves a path written with either separator, matching each component
// ignoring case; empty when nothing matches.
std::filesystem::path ResolvePathIgnoringCase(const std::string& path);

// Reads a fluid file; throws std::runtime_error with a message on failure.
PureFluid ReadFluidFile(const std::filesystem::path& path);

struct MixtureFile {
    std::vector<std::string> files;  // component file names as written
    std::vector<double> x;           // mole fractions
    double Tc = 0.0, Pc = 0.0, Dc = 0.0;
    bool hasCritical = false;
};
MixtureFile ReadMixtureFile(const std::filesystem::path& path);

// Interaction parameters keyed by the upper-case pair "A|B" (A < B).
using InteractionTable = std::map<std::string, BinaryParameter>;
InteractionTable ReadInteractionFile(const std::filesystem::path& path);
std::string PairKey(const std::string& a, const std::string& b);

// Splits a line into words at blanks and tabs after removing a trailing '\r'
// and a '#' comment.
std::vector<std::string> SplitWords(std::string line);

}  // namespace rplib
