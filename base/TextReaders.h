#pragma once
// Readers for loosely formatted text files (coil circuitry, section geometry
// and boundary files): the next number, word or int of a file, skipping the
// lines that do not start with one, and a cursor scan for the next number
// inside a line. They never fail loudly: a value that is not found reads as
// 0 (or leaves the output unchanged).

#include <cstdio>
#include <string>

// Line readers. Each tries at most 1000 lines for one that begins (after
// blanks) with a value of its kind and returns that value; 0 (or `out`
// unchanged) when none of them does or the file ends first. A line end of
// "\r\n" reads like "\n".
double ReadNextDouble(std::FILE* file);
void ReadNextString(std::FILE* file, std::string& out);
int ReadNextInt(std::FILE* file);

// Cursor scanners. They skip to the next run of number characters, read it
// and leave the cursor on the character after it; 1 when a number was read,
// 0 when the run is no number, the text ends inside the run (a number must be
// followed by some other character) or the run is longer than 200 characters.
int ScanNextDouble(const char*& cursor, double& out);
int ScanNextInt(const char*& cursor, int& out);
// Skips blanks and then one word (at most 256 characters); 1 when the word
// ends at a blank (the cursor stays on it), 0 at the end of the text or when
// the word is longer.
int ScanNextWord(const char*& cursor);

bool IsDigitChar(char c);
// A digit, '+', '-', '.', 'e' or 'E'.
bool IsNumberChar(char c);
// Tab, line feed, carriage return or blank.
bool IsBlankChar(char c);

// A real read where a count, code or index belongs, truncated towards zero:
// false for nan, an infinity or a value whose truncation an int cannot hold
// (`out` is then unchanged). Converting such a value directly is undefined.
bool TruncateToInt(double x, int& out);

// The local date and time as calendar text, e.g. "Mon Dec 21 22:51:41 2026\n".
std::string CurrentTimeText();

bool AlwaysTrue();
