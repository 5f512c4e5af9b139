#pragma once
// The command line of zantrix-sweep:
//
//   zantrix-sweep ANSWERS --mhz START:STOP:STEP [--z0 OHMS] [--written]
//                 [--jobs N] [-o PREFIX] [--title TEXT]

#include <string>
#include <vector>

#include "core/outcome.h"

namespace zantrix::sweep {

struct SweepOptions {
    std::string answersPath;
    std::vector<float> frequenciesMhz;  // the grid of --mhz
    int frequencyDecimals = -1;         // the grid's decimals as typed (-1: not known)
    double z0 = 50.0;                   // reference impedance of the s1p, ohms
    bool precise = true;                // false with --written: the written arithmetic
    unsigned jobs = 0;                  // threads; 0 until resolved to the processors available
    std::string prefix;                 // PREFIX.csv, PREFIX.s1p, PREFIX.svg
    // Names the model in the picture's title; empty: the first line of the
    // answer file's description, else the answer file's name.
    std::string title;
};

struct ParsedCommandLine : Outcome {
    bool help = false;  // -h or --help: print the usage and stop
    SweepOptions options;
};

// Reads the arguments (without the program name). One answer file is
// required, and --mhz unless the file is a deck (isDeckPath); --z0 takes a
// value from 0.001 to 1e6 ohms, --jobs a whole number from 1 to 1024; the
// default prefix is the answer file's name without its folder
// and extension, so the files land in the current folder.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args);

// Whether the path names a NEC-2 deck: its extension is .nec, in any case.
bool isDeckPath(const std::string& path);

// The file name of a path without its folders and its last extension.
std::string defaultPrefix(const std::string& answersPath);

// The usage text, ending in a line end.
std::string usageText();

}  // namespace zantrix::sweep
