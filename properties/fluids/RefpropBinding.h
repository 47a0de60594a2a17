#pragma once
// The property library loaded at run time by file name, with its routines
// resolved by name.
//
// A library file is loaded once per process and never unloaded; every fluid
// object that names the same file shares one entry. The library keeps one
// fluid set-up inside itself, so the entry also records which object set it
// up last (its owner token): an object whose set-up is no longer the one in
// force repeats it before its next call instead of computing for another
// object's fluid.

#include <array>
#include <cstdint>
#include <string>

#include "platform/refprop/RefpropApi.h"

constexpr int kRefpropEntryCount = 93;

struct RefpropLibrary {
    std::string path;
    void* handle = nullptr;
    // Every routine the library offers, by the order of RefpropEntryName;
    // null for a name it lacks.
    std::array<void*, kRefpropEntryCount> entries{};

    // The routines the engine calls; all non-null in a loaded library.
    RP_SETUPdll SETUP = nullptr;
    RP_SETMIXdll SETMIX = nullptr;
    RP_SETREFdll SETREF = nullptr;
    RP_CRITPdll CRITP = nullptr;
    RP_WMOLdll WMOL = nullptr;
    RP_XMOLEdll XMOLE = nullptr;
    RP_THERMdll THERM = nullptr;
    RP_TPFLSHdll TPFLSH = nullptr;
    RP_PHFLSHdll PHFLSH = nullptr;
    RP_PSFLSHdll PSFLSH = nullptr;
    RP_PQFLSHdll PQFLSH = nullptr;
    RP_TQFLSHdll TQFLSH = nullptr;
    RP_TDFLSHdll TDFLSH = nullptr;
    RP_TPRHOdll TPRHO = nullptr;
    RP_SATTdll SATT = nullptr;
    RP_SATPdll SATP = nullptr;
    RP_TRNPRPdll TRNPRP = nullptr;
    RP_SURFTdll SURFT = nullptr;

    // Id of the object whose set-up is in force (0: none), and a counter
    // that moves with every set-up, so that an object can tell that its own
    // set-up was replaced even by itself under another fluid.
    std::uint64_t owner = 0;
    std::uint64_t setupSerial = 0;
};

// Name of entry i (0 .. kRefpropEntryCount - 1), e.g. "SETUPdll".
const char* RefpropEntryName(int i);

// The library at `path`, loading it and resolving its routines at the first
// call for that path. Null, with the reason in `error`, when the file does
// not load or lacks a routine the engine calls (a library that cannot serve
// every call is refused whole).
RefpropLibrary* LoadRefpropLibrary(const std::string& path, std::string& error);

// A fresh id for a fluid object (never 0, never reused).
std::uint64_t NewRefpropOwnerId();
