/*
 * Opens a property library at run time and turns its exported names into typed function pointers.
 * LoadRefpropLibrary looks in the Libraries map first; on a miss it opens the file, looks up the
 * whole name table and binds the needed routines from the result. A library lacking one of them is
 * not put in the map. Owner ids come from a separate counter, and a state reset clears the owner
 * marks without unloading anything.
 */
#include "properties/fluids/RefpropBinding.h"

#include <dlfcn.h>

#include <map>
#include <memory>

#include "base/ProgramState.h"

namespace {

// The position of a name is also its index in RefpropLibrary::entries, so the order here and
// kRefpropEntryCount have to change together.
const char* const kEntryNames[kRefpropEntryCount] = {
    "ABFL1dll",   "ABFL2dll",   "ACTVYdll",   "AGdll",      "CCRITdll",  "CP0dll",     "CRITPdll",
    "CSATKdll",   "CV2PKdll",   "CVCPKdll",   "CVCPdll",    "DBDTdll",   "DBFL1dll",   "DBFL2dll",
    "DDDPdll",    "DDDTdll",    "DEFLSHdll",  "DHD1dll",    "DHFLSHdll", "DIELECdll",  "DOTFILLdll",
    "DPDD2dll",   "DPDDKdll",   "DPDDdll",    "DPDTKdll",   "DPDTdll",   "DPTSATKdll", "DSFLSHdll",
    "ENTHALdll",  "ENTROdll",   "ESFLSHdll",  "FGCTYdll",   "FPVdll",    "GERG04dll",  "GETFIJdll",
    "GETKTVdll",  "GIBBSdll",   "HSFLSHdll",  "INFOdll",    "LIMITKdll", "LIMITSdll",  "LIMITXdll",
    "MELTPdll",   "MELTTdll",   "MLTH2Odll",  "NAMEdll",    "PDFL1dll",  "PDFLSHdll",  "PEFLSHdll",
    "PHFL1dll",   "PHFLSHdll",  "PQFLSHdll",  "PREOSdll",   "PRESSdll",  "PSFL1dll",   "PSFLSHdll",
    "PUREFLDdll", "QMASSdll",   "QMOLEdll",   "SATDdll",    "SATEdll",   "SATHdll",    "SATPdll",
    "SATSdll",    "SATTdll",    "SETAGAdll",  "SETKTVdll",  "SETMIXdll", "SETMODdll",  "SETREFdll",
    "SETUPdll",   "SPECGRdll",  "SUBLPdll",   "SUBLTdll",   "SURFTdll",  "SURTENdll",  "TDFLSHdll",
    "TEFLSHdll",  "THERM0dll",  "THERM2dll",  "THERM3dll",  "THERMdll",  "THFLSHdll",  "TPFLSHdll",
    "TPRHOdll",   "TQFLSHdll",  "TRNPRPdll",  "TSFLSHdll",  "VIRBdll",   "VIRCdll",    "WMOLdll",
    "XMASSdll",   "XMOLEdll",
};

// Loaded libraries by path; entries live until the process ends, because
// fluid objects keep pointers to them.
std::map<std::string, std::unique_ptr<RefpropLibrary>> Libraries;
// Not touched by the state reset, so ids handed out before and after it stay distinct.
std::uint64_t LastOwnerId = 0;

// A fresh program finds no set-up in force in any library.
const int kResetOwners = RegisterStateReset([] {
    // Ids start at 1, so an owner of 0 matches no object and a set-up has to be repeated before
    // use.
    for (auto& entry : Libraries) entry.second->owner = 0;
});

// Null means either that the name is not in the table or that the library does not export it.
void* Entry(const RefpropLibrary& lib, const char* name)
{
    for (int i = 0; i < kRefpropEntryCount; ++i)
        if (std::string(kEntryNames[i]) == name) return lib.entries[static_cast<std::size_t>(i)];
    return nullptr;
}

// Appends a failed name to the list instead of stopping, so that one message can name all the
// missing routines, as in "SETUPdll, SATTdll".
template <typename Fn>
bool Bind(const RefpropLibrary& lib, const char* name, Fn& fn, std::string& missing)
{
    fn = reinterpret_cast<Fn>(Entry(lib, name));
    if (fn == nullptr) missing += missing.empty() ? name : std::string(", ") + name;
    return fn != nullptr;
}

}  // namespace

const char* RefpropEntryName(int i)
{
    return i >= 0 && i < kRefpropEntryCount ? kEntryNames[i] : "";
}

std::uint64_t NewRefpropOwnerId() { return ++LastOwnerId; }

RefpropLibrary* LoadRefpropLibrary(const std::string& path, std::string& error)
{
    if (auto it = Libraries.find(path); it != Libraries.end()) return it->second.get();

    // RTLD_NOW makes unresolved symbols fail here rather than at a later call; RTLD_LOCAL keeps
    // the library's symbols from resolving references of libraries loaded afterwards.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror clears its message when read and may return null, hence one call and a test.
        const char* why = dlerror();
        error = "cannot load " + path + (why != nullptr ? std::string(": ") + why : std::string());
        return nullptr;
    }
    auto lib = std::make_unique<RefpropLibrary>();
    lib->path = path;
    lib->handle = handle;
    // Must come before the Bind calls, which read this array and not the library itself. A null
    // for a routine that is not bound below is accepted.
    for (int i = 0; i < kRefpropEntryCount; ++i) lib->entries[static_cast<std::size_t>(i)] = dlsym(handle, kEntryNames[i]);

    std::string missing;
    Bind(*lib, "SETUPdll", lib->SETUP, missing);
    Bind(*lib, "SETMIXdll", lib->SETMIX, missing);
    Bind(*lib, "SETREFdll", lib->SETREF, missing);
    Bind(*lib, "CRITPdll", lib->CRITP, missing);
    Bind(*lib, "WMOLdll", lib->WMOL, missing);
    Bind(*lib, "XMOLEdll", lib->XMOLE, missing);
    Bind(*lib, "THERMdll", lib->THERM, missing);
    Bind(*lib, "TPFLSHdll", lib->TPFLSH, missing);
    Bind(*lib, "PHFLSHdll", lib->PHFLSH, missing);
    Bind(*lib, "PSFLSHdll", lib->PSFLSH, missing);
    Bind(*lib, "PQFLSHdll", lib->PQFLSH, missing);
    Bind(*lib, "TQFLSHdll", lib->TQFLSH, missing);
    Bind(*lib, "TDFLSHdll", lib->TDFLSH, missing);
    Bind(*lib, "TPRHOdll", lib->TPRHO, missing);
    Bind(*lib, "SATTdll", lib->SATT, missing);
    Bind(*lib, "SATPdll", lib->SATP, missing);
    Bind(*lib, "TRNPRPdll", lib->TRNPRP, missing);
    Bind(*lib, "SURFTdll", lib->SURFT, missing);
    if (!missing.empty()) {
        // The handle stays open (the library may be in use elsewhere); it is
        // simply not offered to any object.
        error = path + " lacks the routines " + missing;
        // Nothing was stored for this path, so a later call tries the file again.
        return nullptr;
    }
    // The raw pointer is taken before the move; the object itself stays where it is on the heap,
    // so the pointer remains valid.
    RefpropLibrary* result = lib.get();
    Libraries.emplace(path, std::move(lib));
    return result;
}
