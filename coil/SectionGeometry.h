#pragma once
// Section geometry readers: a coil section's geometry from a geometry file
// or from the comma-separated geometry string a detailed-coil component
// composes from its parameters, turned into a complete CoilDimension.
//
// Files and strings carry English units (in, ft, ft2, ft3, fins per ft,
// Btu/(h ft F)); the readers convert them to SI and derive the per-segment
// geometry the correlations and segment models need. Each reader works on a
// fresh record and copies it whole into the destination only when reading
// and deriving succeeded; on failure the destination is untouched, an
// "Error!" row is on HXErrLog and the result is -1.
//
// Every reader takes a table of ten multipliers: the correction factors it
// reads are scaled by the first three or four, and the derivation sets F6 to
// the tenth.

#include <array>
#include <string>

#include "correlations/CoilDimension.h"

using GeometryMultipliers = std::array<double, 10>;

// The multiplier records of the two geometry setters (file reads and string
// reads). They hold 1.0 in all ten places and nothing changes them.
inline constexpr GeometryMultipliers kFileGeometryMultipliers = {1.0, 1.0, 1.0, 1.0, 1.0,
                                                                 1.0, 1.0, 1.0, 1.0, 1.0};
inline constexpr GeometryMultipliers kStringGeometryMultipliers = {1.0, 1.0, 1.0, 1.0, 1.0,
                                                                   1.0, 1.0, 1.0, 1.0, 1.0};

// Fin-and-tube geometry file: 30 values, one per line (labels may follow a
// value; lines that do not begin with a number are skipped), the ninth a
// word, the last the end marker -256. 0 or -1.
int CondDimensionARI(const std::string& fileName, int segmentsPerTube, const GeometryMultipliers& multipliers,
                     CoilDimension& destination);

// A geometry string of any kind: the first field picks the plate (200, 203),
// tube-in-tube (201, 204) or can (206) reader; anything else is a
// fin-and-tube string (30 fields, 36 for a microchannel tube). Only the first
// `length` characters of `text` are read. 0 or -1.
int DimensionARI410Str(const std::string& text, int length, int segmentsPerTube,
                       const GeometryMultipliers& multipliers, CoilDimension& destination);
int DimensionPHEStr(const std::string& text, int length, int segmentsPerTube, const GeometryMultipliers& multipliers,
                    CoilDimension& destination);
int DimensionCANStr(const std::string& text, int length, int segmentsPerTube, const GeometryMultipliers& multipliers,
                    CoilDimension& destination);
int DimensiontubintubeStr(const std::string& text, int length, int segmentsPerTube,
                          const GeometryMultipliers& multipliers, CoilDimension& destination);

// Reads the binary coefficient file named in the record (records of seven
// doubles: set code 1 to 6, then six coefficients) into its coefficient sets.
// A missing file is a warning; the sets then stay empty.
void ReadPHECoefficient(CoilDimension& record);

// The derived-geometry steps, on a record whose read fields are in SI (the
// tube-in-tube step converts its own: lengths in ft, diameters in in). Each
// checks the values it divides by and returns -1 (without a row: the reader
// writes it) when one of them is not positive; 0 otherwise.
namespace SectionGeometry {
int DeriveRoundTube(CoilDimension& cd, const GeometryMultipliers& multipliers);
int DeriveMicrochannel(CoilDimension& cd, const GeometryMultipliers& multipliers);
int DerivePlate(CoilDimension& cd, const GeometryMultipliers& multipliers);
int DeriveCan(CoilDimension& cd, const GeometryMultipliers& multipliers);
int DeriveTubeInTube(CoilDimension& cd, const GeometryMultipliers& multipliers);
}  // namespace SectionGeometry
