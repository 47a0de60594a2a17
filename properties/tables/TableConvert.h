#pragma once
// Conversion of a text property table into the binary form the table
// readers load (the layout is described in properties/Spline1d.h): every
// number of the text, in reading order, as a 64-bit little-endian IEEE
// double, with no header and no counts.
//
// The text is split at any of the characters , ; tab ! and line ends; each
// piece, blanks around it aside, must be one number. A piece that is not
// fails the whole file (an error row on HXErrLog, the binary file removed),
// since a dropped number would shift every later column of the table.

#include <filesystem>

// True when the binary file was written. A text file that cannot be opened
// does nothing and gives false without a row.
bool ConvertTableToBinary(const std::filesystem::path& textName, const std::filesystem::path& binaryName);
