#pragma once
// Reading the keyword files (control, guess and batch-input files): the whole
// text with Windows line ends taken as plain ones, cut into records that end
// at a '!' (the rest of that line is a comment).

#include <cstddef>
#include <string>

// The text with every "\r" that ends a line removed.
std::string WithoutCarriageReturns(const std::string& raw);

// The next record of text from pos on: the text up to the next '!'
// (line ends included); pos moves past the rest of that line. False at the
// end of the text.
bool NextBangRecord(const std::string& text, std::size_t& pos, std::string& record);
