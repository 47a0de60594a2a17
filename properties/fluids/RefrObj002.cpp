/*
 * Answers refrigerant property calls from the REFPROP library, held in process-wide form with one
 * fluid set-up in force at a time. LetFluid records which fluid is meant, DoSetup loads it into
 * the library, and each property call then converts its inputs to kPa, K and molar units, runs one
 * flash, density or saturation call into the shared state_, and reads the answer back in the
 * caller's units. BeginCall keeps the last state for repeated inputs, and Ready repeats the set-up
 * when another object has taken the library over. Failures collect in thermoError_ and
 * transportError_; for many operations FallBack then turns to the table-based RefrObj003.
 */
#include "properties/fluids/RefrObj002.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <vector>

#include "base/ErrLog.h"
#include "properties/PropertyFrontEnd.h"
#include "properties/fluids/RefpropBinding.h"
#include "properties/fluids/RefrObjUnits.h"
#include "properties/tables/RefrPropertyDefinition.h"

namespace {

using namespace refrunits;

// ChooseFiles tests these by sign and equality: a positive SetupKind takes the file of an alias
// row, this negative one mixes by concentration, and what remains, 0 included, is read as a user's
// own name.
constexpr int kAmmoniaWaterKind = -101;
constexpr int kTableRowKind = 100;
constexpr int kUserKind = 0;

// Field lengths of the library's text arguments.
constexpr std::size_t kFilesLength = RP_FILES_LENGTH;
constexpr std::size_t kPathLength = RP_PATH_LENGTH;
constexpr std::size_t kErrorLength = RP_ERROR_LENGTH;
constexpr std::size_t kNameLength = 249;

// One accepted fluid: up to four spellings, unused places null, then the library file and
// extension and the code that selects the program's own tables. The file replaces the name on
// selection, so "R600a" leaves FluidName as "ISOBUTAN". The extension also matters beyond the
// path: ".MIX" selects the mixture set-up and ".PPF" turns library transport off.
struct AliasRow {
    const char* names[4];
    const char* file;
    const char* extension;
    int code;
};

const AliasRow kAliases[] = {
    {{"R410A", "R410a", "R-410A", nullptr}, "R410A", ".PPF", 410},
    {{"R404a", "R404A", "R-404A", nullptr}, "R404A", ".PPF", 404},
    {{"504a", "R504A", "R-504A", "R-504"}, "R504A", ".PPF", 504},
    {{"R407c", "R407C", "R-407C", nullptr}, "R407C", ".PPF", 407},
    {{"R134a", "R134A", "R-134A", "R-134a"}, "R134A", ".fld", 134},
    {{"R22", "R-22", nullptr, nullptr}, "R22", ".fld", 22},
    {{"R32", "R-32", nullptr, nullptr}, "R32", ".fld", 32},
    {{"R123", "R-123", nullptr, nullptr}, "R123", ".fld", 123},
    {{"R600a", "R-600a", nullptr, nullptr}, "ISOBUTAN", ".fld", 600},
    {{"R510a", "R510A", nullptr, nullptr}, "R510a", ".MIX", 510},
    {{"R512a", "R512A", nullptr, nullptr}, "R512a", ".MIX", 512},
    {{"R152a", "R152A", nullptr, nullptr}, "R152a", ".fld", 152},
    {{"R290", "R-290", nullptr, nullptr}, "PROPANE", ".fld", 290},
    {{"R1234yf", "R-1234yf", "R-1234YF", "R1234YF"}, "R1234YF", ".fld", 1234},
    {{"R1234ze", "R-1234ze", "R-1234ZE", "R1234ZE"}, "R1234ze", ".fld", 12341},
    {{"CO2", nullptr, nullptr, nullptr}, "CO2", ".fld", 744},
    {{"R407A", nullptr, nullptr, nullptr}, "R407A", ".MIX", 4071},
    {{"R1233ZDE", nullptr, nullptr, nullptr}, "R1233ZDE", ".FLD", 12331},
    {{"DR-55", "R452B", "DR55", nullptr}, "R452B", ".MIX", 9055},
    {{"R454B", "R454b", nullptr, nullptr}, "R454B", ".MIX", 454},
    {{"AMMONIA", nullptr, nullptr, nullptr}, "AMMONIA", ".fld", 8001},
    {{"Water", nullptr, nullptr, nullptr}, "WATER", ".fld", 101},
    {{"AMMONIAWATER", nullptr, nullptr, nullptr}, "AMMONIAWATER", ".fld", 8001},
};

const AliasRow* FindAlias(const std::string& name) { return refrunits::FindAlias(kAliases, name); }

// The cast to unsigned char is required, since toupper has no defined result for negative char
// values.
std::string Upper(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// A zero-padded field of `length` characters (one more for a terminator the
// library never reads).
std::vector<char> Field(const std::string& text, std::size_t length)
{
    std::vector<char> f(length + 1, '\0');
    // Longer text is cut here without notice, so callers compare path lengths with the field
    // length before they build the field.
    std::copy_n(text.begin(), std::min(text.size(), length), f.begin());
    return f;
}

// A text the library wrote into a field: up to its first zero, trailing
// blanks removed.
std::string FromField(const std::vector<char>& f, std::size_t length)
{
    // The scan stops at the field length as well as at a zero, because a library text that fills
    // its field carries no terminator.
    std::size_t n = 0;
    while (n < length && n < f.size() && f[n] != '\0') ++n;
    while (n > 0 && (f[n - 1] == ' ' || f[n - 1] == '\0')) --n;
    return std::string(f.data(), n);
}

// Reads one complete number, with blanks around it allowed. "0.5x", an empty text, infinity and
// NaN are refused; a negative number is accepted here and turned away by ComposeFromName.
bool ParseFraction(const std::string& text, double& value)
{
    std::size_t a = 0, b = text.size();
    while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
    if (a == b) return false;
    const char* first = text.data() + a;
    // from_chars takes a minus sign but no plus sign, so a leading plus is stepped over by hand.
    if (*first == '+') ++first;
    const auto r = std::from_chars(first, text.data() + b, value);
    return r.ec == std::errc() && r.ptr == text.data() + b && std::isfinite(value);
}

// Fluid and mixture folders of the library's files, each with its
// trailing separator.
void LibraryFolders(std::string& fluids, std::string& mixtures)
{
    std::string base;
    // This variable wins as soon as it exists, even when empty; an empty value gives the relative
    // folders "fluids/" and "mixtures/". With neither variable set the result is the same.
    if (const char* prefix = std::getenv("RPPrefix")) {
        base = prefix;
        if (!base.empty()) base += "/";
    } else if (const char* install = std::getenv("TAVOMIRA"); install != nullptr && *install != '\0') {
        base = std::string(install) + "/bin/";
    }
    fluids = base + "fluids/";
    mixtures = base + "mixtures/";
}

void Fail(const std::string& message) { HXErrLog.RaiseError("RefrObj002::SetupFluid", message); }

}  // namespace

// ---------------------------------------------------------------------------
// Construction and fluid selection

RefrObj002::RefrObj002() : id_(NewRefpropOwnerId())
{
    Kind = 1;
    RefrigerantCode = 0;
    ClearState();
}

const std::string& RefrObj002::GetLibraryPath() const
{
    // The function returns a reference, so the empty answer must outlive the call; hence the
    // static.
    static const std::string none;
    return lib_ != nullptr ? lib_->path : none;
}

// Records the fluid and its table code but does not touch the library: DoSetup has to follow, as
// it does in Initialize. A refused name sets RefrigerantCode to 0, which TablesReady reads as
// having no fluid.
int RefrObj002::LetFluid(const std::string& name)
{
    if (const AliasRow* row = FindAlias(name)) {
        FluidName = row->file;
        extension_ = row->extension;
        RefrigerantCode = row->code;
        // Pseudo-pure files take their transport values from the program's tables; PropTXPtr,
        // PtoSatTransport and TtoSatLiqTransport branch on this flag.
        refpropTransport_ = extension_ != ".PPF";
        // A row sets the set-up path of its own, whatever fluid the object
        // held before.
        if (name == "AMMONIAWATER") {
            ConcentrationDependent = true;
            SetupKind = kAmmoniaWaterKind;
        } else {
            ConcentrationDependent = false;
            SetupKind = kTableRowKind;
        }
        // A value no real concentration comes within 1e-4 of, so the next SetupFluid cannot skip
        // its work. Ready also reads a negative value as "none set yet" and uses 0.01 instead.
        LastConcentration = -100.0;
    } else {
        if (name.empty() || name.size() > kNameLength) {
            HXErrLog.RaiseError("RefrObj002::LetFluid", "fluid name empty or longer than 249 characters");
            RefrigerantCode = 0;
            return -1;
        }
        // Two forms of the name are kept. FluidName retains the semicolons that ComposeFromName
        // splits on, while UserFluidName has them replaced by underscores to serve as a folder
        // name: "R32;0.5;R125;0.5" gives "R32_0.5_R125_0.5".
        std::string user = name;
        std::replace(user.begin(), user.end(), ';', '_');
        // The user-fluid name names the folder of the fluid's own tables.
        if (!IsSafeFluidName(user)) {
            HXErrLog.RaiseError("RefrObj002::LetFluid", "fluid name unfit for a file name: " + name);
            RefrigerantCode = 0;
            return -1;
        }
        FluidName = name;
        UserFluidName = user;
        extension_.clear();
        RefrigerantCode = UserFluidCode(user);
        ConcentrationDependent = false;
        SetupKind = kUserKind;
        LastConcentration = -100.0;
        refpropTransport_ = true;
    }
    // An object independent of the tables is finished here; neither the table selection nor its
    // critical point is wanted.
    if (tableIndependent_) return 0;

    const int status = RefrDefinition.LetRefrigerant(RefrigerantCode, Folder);
    // Where the tables do not hold the fluid, the library's set-up gives its
    // critical point.
    TakeCriticalPoint(status);
    return status;
}

std::string RefrObj002::LibraryPath(int index) const
{
    // With the prefix set, the index has no effect: both indices give the same library file.
    if (const char* prefix = std::getenv("RPPrefix")) return std::string(prefix) + "/librefprop.so";
    return (std::filesystem::path(Folder) / "bin" / (index == 0 ? "librefprop.so" : "librefprop1.so")).string();
}

// Brings an object to a usable state in the required order: library, fluid, set-up. Any non-zero
// return means that the object holds no complete set-up for this name, and the later steps are not
// tried after a failed one.
int RefrObj002::Initialize(const std::string& name, int index)
{
    std::string error;
    RefpropLibrary* lib = LoadRefpropLibrary(LibraryPath(index), error);
    if (lib == nullptr) {
        HXErrLog.RaiseError("RefrObj002::Initialize", error);
        return -1;
    }
    lib_ = lib;
    // A set-up made through the library loaded before says nothing about this one, so it is
    // dropped before the fluid is chosen.
    setUp_ = false;
    std::cout << "load refprop dll successfully!!! " << std::endl;

    const int status = LetFluid(name);
    if (status != 0) return status;
    std::cout << "intialize refrigerant and functions successfully !!! " << std::endl;
    // For the concentration-dependent fluid 0.01 is the lowest value that still selects the
    // two-component branch of ChooseFiles; the other fluids ignore the number.
    const int setup = DoSetup(0.01);
    if (setup != 0)
        HXErrLog.RaiseError("RefrObj002::Initialize", "fluid " + name + " not set up: " + errorText_);
    return setup;
}

// ---------------------------------------------------------------------------
// Set-up

bool RefrObj002::OwnsSetup() const
{
    return lib_ != nullptr && setUp_ && lib_->owner == id_ && lib_->setupSerial == serial_;
}

// Repeats the set-up unless the concentration has moved by less than 1e-4 and the library still
// holds this object's fluid: from 0.3 to 0.30005 nothing is done, from 0.3 to 0.301 the mixture is
// loaded anew. A fluid that does not depend on concentration is set up on each call.
int RefrObj002::SetupFluid(double concentration)
{
    if (ConcentrationDependent && std::fabs(LastConcentration - concentration) < 1e-4 && OwnsSetup()) return 0;
    return DoSetup(concentration);
}

// Splits a list of names and fractions into the library's "path|path|" file list and the
// normalised z_. "R32;1;R125;3" gives fractions 0.25 and 0.75. A trailing MASS marks the fractions
// as mass fractions, which FinishSetup converts to moles. The name must arrive in upper case,
// since MASS and .FLD are compared as such.
int RefrObj002::ComposeFromName(const std::string& upper, const std::string& fluidFolder, bool& byMass)
{
    std::string list = upper;
    // One semicolon anywhere makes semicolons the separator, and commas then count as part of a
    // piece.
    const char separator = Contains(list, ";") ? ';' : ',';
    byMass = list.size() >= 4 && list.compare(list.size() - 4, 4, "MASS") == 0;
    if (byMass) list.erase(list.size() - 4);

    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = list.find(separator, start);
        pieces.push_back(list.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // "A;x;B;y;MASS" leaves one empty piece behind the last fraction.
    if (!pieces.empty() && pieces.back().empty()) pieces.pop_back();
    // Checked before the pairs are read, because componentCount_ indexes the fixed-size fractions
    // array below.
    if (pieces.size() / 2 > static_cast<std::size_t>(kMaxComponents)) {
        thermoError_ = 1;
        Fail("more than 20 components in " + upper);
        return -1;
    }
    if (pieces.empty() || pieces.size() % 2 != 0) {
        Fail("composition list not of name and fraction pairs: " + upper);
        return -1;
    }
    Composition fractions{};
    double sum = 0.0;
    fluidFiles_.clear();
    componentCount_ = 0;
    for (std::size_t i = 0; i < pieces.size(); i += 2) {
        std::string component = pieces[i];
        double fraction = 0.0;
        if (component.empty() || !ParseFraction(pieces[i + 1], fraction) || fraction < 0.0) {
            Fail("bad component or fraction in " + upper);
            return -1;
        }
        // The name is already upper case, so one spelling of the extension is enough to look for.
        if (!Contains(component, ".FLD")) component += ".fld";
        const std::string path = fluidFolder + component;
        if (path.size() > kPathLength) {
            Fail("fluid file path longer than 255 characters: " + path);
            return -1;
        }
        fluidFiles_ += path + "|";
        fractions[static_cast<std::size_t>(componentCount_++)] = fraction;
        sum += fraction;
    }
    if (fluidFiles_.size() > kFilesLength) {
        Fail("fluid-file list longer than 10000 characters");
        return -1;
    }
    // Written as a negated comparison so that a NaN sum is refused along with zero, before it is
    // used as a divisor.
    if (!(sum > 0.0)) {
        Fail("fractions of " + upper + " do not add up to a positive sum");
        return -1;
    }
    for (int i = 0; i < componentCount_; ++i) z_[static_cast<std::size_t>(i)] = fractions[static_cast<std::size_t>(i)] / sum;
    return 0;
}

// Runs the set-up in three steps that build on each other: choose files and composition, load
// them, then fix the reference state and critical point. Returns 0 or -1, with the cause logged.
int RefrObj002::DoSetup(double x)
{
    if (lib_ == nullptr) {
        thermoError_ = 1;
        Fail("no property library loaded");
        return -1;
    }
    std::string fluidFolder, mixtureFolder;
    LibraryFolders(fluidFolder, mixtureFolder);
    mixingRulePath_ = fluidFolder + "hmx.bnc";
    // ChooseFiles writes only the entries it needs, so fractions of an earlier, longer mixture
    // must be gone first.
    massFractions_.fill(0.0);
    z_.fill(0.0);
    thermoError_ = 0;
    errorText_.clear();
    SetupChoice choice;
    if (ChooseFiles(x, fluidFolder, mixtureFolder, choice) != 0) return -1;
    if (LoadIntoLibrary(choice, x) != 0) return -1;
    if (FinishSetup(choice) != 0) return -1;
    // Set only after all three steps have succeeded, since Ready lets the flashes run on the
    // strength of it.
    setUp_ = true;
    // The state and its cache keys belong to the composition held before; without this, a call
    // with the same numbers would answer for the old mixture.
    ClearState();
    return 0;
}

// Fills either mixturePath_ or fluidFiles_ with z_, and sets the component count and mass flag in
// choice. The concentration is clamped in place, so that LoadIntoLibrary records the value really
// used.
int RefrObj002::ChooseFiles(double& x, const std::string& fluidFolder, const std::string& mixtureFolder,
                            SetupChoice& choice)
{
    if (SetupKind > 0) {
        const std::string file = FluidName + extension_;
        if (extension_ == ".MIX") {
            choice.useMix = true;
            mixturePath_ = mixtureFolder + file;
        } else {
            fluidFiles_ = fluidFolder + file;
            z_[0] = 1.0;
        }
    } else if (SetupKind == kAmmoniaWaterKind) {
        x = std::clamp(x, 0.0, 1.0);
        // Within 0.01 of either end the mixture is treated as the pure component: x = 0.005 loads
        // ammonia alone and x = 0.995 water alone.
        if (x < 0.01) {
            fluidFiles_ = fluidFolder + "Ammonia.fld";
            z_[0] = 1.0;
        } else if (x > 0.99) {
            fluidFiles_ = fluidFolder + "Water.fld";
            z_[0] = 1.0;
        } else {
            fluidFiles_ = fluidFolder + "Ammonia.fld|" + fluidFolder + "Water.fld|";
            choice.nc = 2;
            // The concentration is the water share by mass, in the order of the file list: x = 0.3
            // gives 0.7 ammonia and 0.3 water.
            z_[0] = 1.0 - x;
            z_[1] = x;
            choice.byMass = true;
        }
    } else {
        // Three forms are told apart in this order: a mixture file, a single fluid whose extension
        // may be left out, and a list of components. "r32" becomes "R32.fld".
        const std::string upper = Upper(FluidName);
        if (Contains(upper, ".MIX")) {
            choice.useMix = true;
            mixturePath_ = mixtureFolder + upper;
        } else if (!Contains(upper, ",") && !Contains(upper, ";")) {
            std::string file = upper;
            if (!Contains(file, ".FLD") && !Contains(file, ".PPF")) file += ".fld";
            fluidFiles_ = fluidFolder + file;
            z_[0] = 1.0;
        } else {
            if (ComposeFromName(upper, fluidFolder, choice.byMass) != 0) return -1;
            choice.nc = componentCount_;
        }
    }
    // Field would cut an overlong path silently and the library would then look for another file.
    // A single fluid is held to the path length, a list only to the longer file-list length.
    if (mixingRulePath_.size() > kPathLength || (choice.useMix && mixturePath_.size() > kPathLength) ||
        (!choice.useMix && choice.nc == 1 && fluidFiles_.size() > kPathLength) ||
        fluidFiles_.size() > kFilesLength) {
        thermoError_ = 1;
        Fail("fluid or mixture path too long for the library");
        return -1;
    }
    return 0;
}

// Hands the chosen files to the library and takes over its set-up. For a mixture file the library
// itself supplies the file list, the component count and the composition.
int RefrObj002::LoadIntoLibrary(SetupChoice& choice, double x)
{
    int ierr = 0;
    std::vector<char> herr(kErrorLength + 1, '\0');
    std::vector<char> fmix = Field(mixingRulePath_, kPathLength);
    std::vector<char> ref = Field("DEF", RP_REF_LENGTH);
    std::vector<char> files = Field(choice.useMix ? std::string() : fluidFiles_, kFilesLength);
    int& nc = choice.nc;
    if (choice.useMix) {
        std::vector<char> mixName = Field(mixturePath_, kPathLength);
        Composition x0{};
        nc = 0;
        // The trailing long arguments are the lengths of the text buffers, in the order in which
        // the buffers are passed: mixture path, mixing rules, reference, file list, error text. A
        // change to one list needs the same change in the other.
        lib_->SETMIX(mixName.data(), fmix.data(), ref.data(), &nc, files.data(), x0.data(), &ierr, herr.data(),
                     static_cast<long>(kPathLength), static_cast<long>(kPathLength), RP_REF_LENGTH,
                     static_cast<long>(kFilesLength), static_cast<long>(kErrorLength));
        fluidFiles_ = FromField(files, kFilesLength);
        // The count indexes the composition arrays from here on, so an unusable one is turned into
        // an error even where the library reported none.
        if (ierr <= 0 && (nc < 1 || nc > kMaxComponents)) {
            ierr = 1;
            errorText_ = "mixture file gives an unusable component count";
        }
        if (ierr <= 0) z_ = x0;
    } else {
        lib_->SETUP(&nc, files.data(), fmix.data(), ref.data(), &ierr, herr.data(), static_cast<long>(kFilesLength),
                    static_cast<long>(kPathLength), RP_REF_LENGTH, static_cast<long>(kErrorLength));
    }
    // The library's set-up has changed, whatever the outcome.
    lib_->owner = id_;
    // Taken before the error check on purpose: even a failed set-up may have displaced the
    // previous one, and the raised serial makes every other object's OwnsSetup false.
    serial_ = ++lib_->setupSerial;
    // The molar mass follows the composition, so MolarMass has to ask the library again.
    molarMassValid_ = false;
    mixture_ = choice.useMix || nc > 1 || SetupKind == kAmmoniaWaterKind;
    setUp_ = false;
    if (SetupKind == kAmmoniaWaterKind) LastConcentration = x;
    if (ierr > 0) {
        thermoError_ = ierr;
        // The message about the component count, if set above, is kept, since the library has no
        // text for that case.
        if (errorText_.empty()) errorText_ = FromField(herr, kErrorLength);
        Fail("library set-up failed: " + errorText_);
        return -1;
    }
    // A set-up that stands with a warning (the library works without some
    // of its data, more slowly or less exactly): one row per new warning.
    if (ierr < 0) {
        const std::string warning = FromField(herr, kErrorLength);
        if (warning != setupWarning_)
            HXErrLog.RaiseWarning("RefrObj002::SetupFluid", "library set-up warning " + std::to_string(ierr) + ": " + warning);
        // Kept across set-ups, so that two objects that displace each other in turn do not log the
        // same warning at each change.
        setupWarning_ = warning;
    }
    return 0;
}

// Completes a loaded set-up: z_ is brought to mole fractions first, because the reference state
// and critical point are computed for z_ and later library calls use it too.
int RefrObj002::FinishSetup(const SetupChoice& choice)
{
    if (choice.byMass) {
        massFractions_ = z_;
        Composition mole{};
        double wmix = 0.0;
        lib_->XMOLE(massFractions_.data(), mole.data(), &wmix);
        z_ = mole;
    }
    componentCount_ = choice.nc;

    int ixflag = 2;
    double h0 = 0.0, s0 = 0.0, t0 = 0.0, p0 = 0.0;
    int ierr = 0;
    std::vector<char> herr(kErrorLength + 1, '\0');
    std::vector<char> ref = Field("DEF", RP_REF_LENGTH);
    lib_->SETREF(ref.data(), &ixflag, z_.data(), &h0, &s0, &t0, &p0, &ierr, herr.data(), RP_REF_LENGTH,
                 static_cast<long>(kErrorLength));
    if (ierr > 0) {
        thermoError_ = ierr;
        errorText_ = FromField(herr, kErrorLength);
        Fail("reference state not set: " + errorText_);
        return -1;
    }
    double tc = 0.0, pc = 0.0, dc = 0.0;
    ierr = 0;
    std::fill(herr.begin(), herr.end(), '\0');
    lib_->CRITP(z_.data(), &tc, &pc, &dc, &ierr, herr.data(), static_cast<long>(kErrorLength));
    if (ierr > 0) {
        thermoError_ = ierr;
        errorText_ = FromField(herr, kErrorLength);
        Fail("no critical point: " + errorText_);
        return -1;
    }
    // Stored as the library gives them, in kPa and K.
    CriticalPressure = pc;
    CriticalTemperature = tc;
    return 0;
}

// Makes sure that the library holds this object's fluid before a call, loading it again if another
// object's set-up is in force. Objects used in turn therefore pay for a full set-up at each
// change. False means that no call may be made; thermoError_ is then at least 1.
bool RefrObj002::Ready()
{
    if (lib_ == nullptr || !setUp_) {
        thermoError_ = 1;
        if (errorText_.empty()) errorText_ = "fluid not set up";
        return false;
    }
    if (lib_->owner == id_ && lib_->setupSerial == serial_) return true;
    // Another object's set-up is in force: this object's caches describe
    // its own fluid no longer either.
    const double x = LastConcentration >= 0.0 ? LastConcentration : 0.01;
    if (DoSetup(x) != 0) {
        thermoError_ = std::max(thermoError_, 1);
        return false;
    }
    return true;
}

// Forgets the last state together with its errors and cache keys. The transport keys must go too:
// they claim that state_ holds a given point.
void RefrObj002::ClearState()
{
    state_ = RefpropState{};
    thermoError_ = 0;
    transportError_ = 0;
    errorText_.clear();
    transportErrorText_.clear();
    lastCall_ = Call::None;
    key1_ = key2_ = kFailed;
    keySelector_ = -1;
    vapourTransportP_ = vapourTransportT_ = kFailed;
    liquidTransportP_ = liquidTransportT_ = kFailed;
}

// Only positive codes are failures. A negative code is a library warning and is reported as 0; a
// thermodynamic error takes precedence over a transport error.
int RefrObj002::GetErrorCode() const
{
    if (thermoError_ > 0) return thermoError_;
    if (transportError_ > 0) return transportError_;
    return 0;
}

// Mole fractions joined by bars, such as "0.500000|0.500000"; fewer than two components give
// "1.0".
std::string RefrObj002::GetComposition() const
{
    if (componentCount_ < 2) return "1.0";
    std::string text;
    for (int i = 0; i < componentCount_; ++i) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%f", z_[static_cast<std::size_t>(i)]);
        if (i > 0) text += "|";
        text += buffer;
    }
    return text;
}

// Gives the critical point in kPa and K and the molar mass in g/mol, whatever units the caller
// uses elsewhere. The outputs hold kFailed from the start, so an early return leaves no stale
// numbers.
int RefrObj002::GetCriticalPoint(double& pc, double& tc, double& molarMass)
{
    ClearState();
    pc = tc = molarMass = kFailed;
    if (!Ready()) return -1;
    int ierr = 0;
    std::vector<char> herr(kErrorLength + 1, '\0');
    lib_->CRITP(z_.data(), &state_.T, &state_.P, &state_.D, &ierr, herr.data(), static_cast<long>(kErrorLength));
    thermoError_ = ierr;
    if (ierr > 0) {
        errorText_ = FromField(herr, kErrorLength);
        return -1;
    }
    // Therm overwrites state_.P with the pressure of the equation of state, so the library's
    // critical pressure is saved before it.
    const double criticalP = state_.P;
    Therm();
    pc = criticalP;
    tc = state_.T;
    molarMass = MolarMass();
    return IsFailed(molarMass) ? -1 : 0;
}

// ---------------------------------------------------------------------------
// Cached library calls

bool RefrObj002::BeginCall(Call call, double a, double b, int selector)
{
    if (lib_ != nullptr && setUp_ && OwnsSetup() && lastCall_ == call && key1_ == a && key2_ == b &&
        keySelector_ == selector)
        return false;
    if (!Ready()) {
        // Clearing also resets the keys, so this failure is not cached and the next call tries the
        // set-up again.
        ClearState();
        thermoError_ = 1;
        errorText_ = "fluid not set up";
        return false;
    }
    ClearState();
    lastCall_ = call;
    key1_ = a;
    key2_ = b;
    keySelector_ = selector;
    return true;
}

// Evaluates the single-phase equation at state_.T and state_.D. The pressure is an output here, so
// a caller that needs the earlier one must save it.
void RefrObj002::Therm()
{
    lib_->THERM(&state_.T, &state_.D, z_.data(), &state_.P, &state_.e, &state_.h, &state_.s, &state_.cv, &state_.cp,
                &state_.w, &state_.hjt);
}

void RefrObj002::AfterFlash()
{
    // At the ends of the two-phase region the flash leaves cv, cp and w
    // undefined; the single-phase state at the same T and D has them. The
    // flash's own pressure stands: the mean density lies a little off the
    // saturated one, and a liquid's pressure follows its density so steeply
    // that the equation's P there is not the saturation pressure (5 % low for
    // R22 at 0 C at quality 1e-6, half of it for R32 at -40 C).
    if ((state_.q <= 1e-6 || state_.q >= 0.999999) && state_.cv <= -9999979.0) {
        const double P = state_.P;
        Therm();
        state_.P = P;
    }
}

// Written as &RP_ERR in the calls: the ampersand applies to thermoError_ alone, and the macro
// supplies the last three arguments. It needs a local buffer called herr.
#define RP_ERR thermoError_, herr.data(), static_cast<long>(kErrorLength)

// The pattern of all the flashes: BeginCall clears state_, the two inputs are stored in it, and
// the library fills the rest through pointers. Inputs are in kPa, K and molar units, and storing
// them before BeginCall would lose them.
void RefrObj002::FlashPS(double P, double s)
{
    if (!BeginCall(Call::PS, P, s)) return;
    std::vector<char> herr(kErrorLength + 1, '\0');
    state_.P = P;
    state_.s = s;
    lib_->PSFLSH(&state_.P, &state_.s, z_.data(), &state_.T, &state_.D, &state_.Dl, &state_.Dv, xliq_.data(),
                 yvap_.data(), &state_.q, &state_.e, &state_.h, &state_.cv, &state_.cp, &state_.w, &RP_ERR);
    errorText_ = FromField(herr, kErrorLength);
    AfterFlash();
}

void RefrObj002::FlashPQ(double P, double q)
{
    if (!BeginCall(Call::PQ, P, q)) return;
    std::vector<char> herr(kErrorLength + 1, '\0');
    int kq = 1;
    state_.P = P;
    state_.q = q;
    lib_->PQFLSH(&state_.P, &state_.q, z_.data(), &kq, &state_.T, &state_.D, &state_.Dl, &state_.Dv, xliq_.data(),
                 yvap_.data(), &state_.e, &state_.h, &state_.s, &state_.cv, &state_.cp, &state_.w, &RP_ERR);
    errorText_ = FromField(herr, kErrorLength);
    AfterFlash();
}

void RefrObj002::FlashTQ(double T, double q)
{
    if (!BeginCall(Call::TQ, T, q)) return;
    std::vector<char> herr(kErrorLength + 1, '\0');
    int kq = 1;
    state_.T = T;
    state_.q = q;
    lib_->TQFLSH(&state_.T, &state_.q, z_.data(), &kq, &state_.P, &state_.D, &state_.Dl, &state_.Dv, xliq_.data(),
                 yvap_.data(), &state_.e, &state_.h, &state_.s, &state_.cv, &state_.cp, &state_.w, &RP_ERR);
    errorText_ = FromField(herr, kErrorLength);
    AfterFlash();
}

void RefrObj002::FlashTP(double T, double P)
{
    if (!BeginCall(Call::TP, T, P)) return;
    std::vector<char> herr(kErrorLength + 1, '\0');
    state_.T = T;
    state_.P = P;
    lib_->TPFLSH(&state_.T, &state_.P, z_.data(), &state_.D, &state_.Dl, &state_.Dv, xliq_.data(), yvap_.data(),
                 &state_.q, &state_.e, &state_.h, &state_.s, &state_.cv, &state_.cp, &state_.w, &RP_ERR);
    errorText_ = FromField(herr, kErrorLength);
    AfterFlash();
}

void RefrObj002::FlashPH(double P, double h)
{
    if (!BeginCall(Call::PH, P, h)) return;
    std::vector<char> herr(kErrorLength + 1, '\0');
    state_.P = P;
    state_.h = h;
    lib_->PHFLSH(&state_.P, &state_.h, z_.data(), &state_.T, &state_.D, &state_.Dl, &state_.Dv, xliq_.data(),
                 yvap_.data(), &state_.q, &state_.e, &state_.s, &state_.cv, &state_.cp, &state_.w, &RP_ERR);
    errorText_ = FromField(herr, kErrorLength);
    AfterFlash();
}

void RefrObj002::FlashTD(double T, double D)
{
    if (!BeginCall(Call::TD, T, D)) return;
    std::vector<char> herr(kErrorLength + 1, '\0');
    state_.T = T;
    state_.D = D;
    lib_->TDFLSH(&state_.T, &state_.D, z_.data(), &state_.P, &state_.Dl, &state_.Dv, xliq_.data(), yvap_.data(),
                 &state_.q, &state_.e, &state_.h, &state_.s, &state_.cv, &state_.cp, &state_.w, &RP_ERR);
    errorText_ = FromField(herr, kErrorLength);
    AfterFlash();
}

// Root 2 asks for the vapour density and root 1 for the liquid one. Each has its own Call tag, so
// both phases at the same P and T are never mistaken for each other in the cache.
void RefrObj002::DensityTPVapour(double P, double T) { DensityTP(Call::DensityVapour, 2, P, T); }

void RefrObj002::DensityTPLiquid(double P, double T) { DensityTP(Call::DensityLiquid, 1, P, T); }

void RefrObj002::DensityTP(Call call, int root, double P, double T)
{
    if (!BeginCall(call, P, T)) return;
    std::vector<char> herr(kErrorLength + 1, '\0');
    int guess = 0;
    state_.T = T;
    state_.P = P;
    lib_->TPRHO(&state_.T, &state_.P, z_.data(), &root, &guess, &state_.D, &RP_ERR);
    errorText_ = FromField(herr, kErrorLength);
    // A density search yields no quality, so q gets a value outside 0 to 1, and the one density
    // stands for both phases.
    state_.q = 990.0;
    state_.Dl = state_.Dv = state_.D;
    if (thermoError_ <= 0) Therm();
}

// Completes a saturation state for the chosen side, 2 for vapour and otherwise liquid: the
// matching density and quality are set and Therm adds enthalpy, entropy and heat capacities.
void RefrObj002::AfterSaturation(int selector)
{
    phaseSelector_ = selector;
    // The library can come back without an error yet leave the cleared zeros in place; that counts
    // as a failure.
    if (state_.P == 0.0 || state_.Dl == 0.0) thermoError_ = std::max(thermoError_, 1);
    state_.D = selector == 2 ? state_.Dv : state_.Dl;
    state_.q = selector == 2 ? 1.0 : 0.0;
    // A failed saturation state has no density to evaluate.
    if (thermoError_ <= 0) Therm();
}

void RefrObj002::SaturationT(double T, int selector)
{
    // The saturation calls have one input, so the second key is a constant and the selector tells
    // the two sides apart.
    if (!BeginCall(Call::SaturationT, T, 0.0, selector)) return;
    std::vector<char> herr(kErrorLength + 1, '\0');
    int kph = selector;
    state_.T = T;
    lib_->SATT(&state_.T, z_.data(), &kph, &state_.P, &state_.Dl, &state_.Dv, xliq_.data(), yvap_.data(), &RP_ERR);
    errorText_ = FromField(herr, kErrorLength);
    AfterSaturation(selector);
}

void RefrObj002::SaturationP(double P, int selector)
{
    if (!BeginCall(Call::SaturationP, P, 0.0, selector)) return;
    std::vector<char> herr(kErrorLength + 1, '\0');
    int kph = selector;
    state_.P = P;
    lib_->SATP(&state_.P, z_.data(), &kph, &state_.T, &state_.Dl, &state_.Dv, xliq_.data(), yvap_.data(), &RP_ERR);
    errorText_ = FromField(herr, kErrorLength);
    AfterSaturation(selector);
}

#undef RP_ERR

// Works on the temperature and density already in state_, so a successful state call has to come
// first. Its error is kept apart from thermoError_, which alone decides whether FallBack goes to
// the tables.
void RefrObj002::Transport()
{
    if (lib_ == nullptr || !setUp_) {
        transportError_ = 1;
        return;
    }
    std::vector<char> herr(kErrorLength + 1, '\0');
    transportError_ = 0;
    lib_->TRNPRP(&state_.T, &state_.D, z_.data(), &state_.eta, &state_.tcx, &transportError_, herr.data(),
                 static_cast<long>(kErrorLength));
    transportErrorText_ = FromField(herr, kErrorLength);
}

// Gives viscosity in Pa s, conductivity in W/(m K) and heat capacity in J/(kg K). With eta = 200,
// cp = 120 and M = 100 the results are 0.0002 Pa s and 1200 J/(kg K). The outputs stay untouched
// on failure.
bool RefrObj002::LibraryTransport(double M, double& mu, double& k, double& cp)
{
    Transport();
    if (thermoError_ > 0 || transportError_ > 0) return false;
    mu = state_.eta / 1e6;
    k = state_.tcx;
    cp = state_.cp / (M / 1000.0);
    return true;
}

// Takes the temperature from state_ and the liquid density and composition from the caller. The
// value is returned even when the library reports an error, so the caller must check
// transportError_.
double RefrObj002::SurfaceTension(double D, Composition& x)
{
    if (lib_ == nullptr || !setUp_) {
        transportError_ = 1;
        return kFailed;
    }
    std::vector<char> herr(kErrorLength + 1, '\0');
    transportError_ = 0;
    lib_->SURFT(&state_.T, &D, x.data(), &state_.sigma, &transportError_, herr.data(), static_cast<long>(kErrorLength));
    transportErrorText_ = FromField(herr, kErrorLength);
    return state_.sigma;
}

// ---------------------------------------------------------------------------
// State accessors and conversions

double RefrObj002::GetTemperature(int unit) const
{
    if (!(state_.T > 0.0)) std::cout << "zero temperature !!!!" << std::endl;
    return FromKelvin(unit, state_.T);
}

double RefrObj002::GetPressure(int unit) const { return FromKPa(unit, state_.P); }

// M in g/mol times D in mol/L is the density in kg/m3: M = 100 and D = 12 give 1200 kg/m3 and a
// volume of 0.000833 m3/kg. A missing density raises thermoError_, so that FallBack sees it.
double RefrObj002::GetSpecificVolume(int unit)
{
    const double M = MolarMass();
    if (!(state_.D > 0.0) || IsFailed(M) || !(M > 0.0)) {
        thermoError_ = std::max(thermoError_, 1);
        return kFailed;
    }
    return English(unit) ? kLbPerFt3 / (M * state_.D) : 1.0 / (M * state_.D);
}

// Turns a molar value into one per mass. An enthalpy of 25000 J/mol at M = 100 is 250000 J/kg, or
// 25000 / 232.6 = 107.5 Btu/lb. The English factor is 2.326 for energies and 4.1868 for entropy.
double RefrObj002::Molar(int unit, double value, double englishFactor)
{
    const double M = MolarMass();
    if (IsFailed(M) || !(M > 0.0)) {
        thermoError_ = std::max(thermoError_, 1);
        return kFailed;
    }
    return English(unit) ? value / (M * englishFactor) : value * 1000.0 / M;
}

double RefrObj002::GetEnthalpy(int unit) { return Molar(unit, state_.h, 2.326); }
double RefrObj002::GetEntropy(int unit) { return Molar(unit, state_.s, 4.1868); }
double RefrObj002::GetInternalEnergy(int unit) { return Molar(unit, state_.e, 2.326); }

double RefrObj002::ToMolarDensity(int unit, double rho)
{
    if (!(rho > 0.0) && RefrigerantCode != 744) std::cout << "zero density in !!!!" << std::endl;
    const double M = MolarMass();
    return English(unit) ? rho * kLbPerFt3 / M : rho / M;
}

// The inverse of GetEnthalpy: 250000 J/kg at M = 100 becomes 25000 J/mol.
double RefrObj002::ToMolarEnthalpy(int unit, double h)
{
    const double M = MolarMass();
    return English(unit) ? h * M * 2.326 : h * M / 1000.0;
}

double RefrObj002::ToMolarEntropy(int unit, double s)
{
    const double M = MolarMass();
    return English(unit) ? s * M * 4.1868 : s * M / 1000.0;
}

// ---------------------------------------------------------------------------
// Property operations

void RefrObj002::Concentrate(double concentration)
{
    if (ConcentrationDependent && concentration >= 0.0) SetupFluid(concentration);
}

bool RefrObj002::TablesReady()
{
    // An object without a fluid has no code to select.
    if (tableIndependent_ || RefrigerantCode == 0) return false;
    // The table selection is made anew before each use, because another object may have selected
    // its own fluid since.
    return RefrDefinition.LetRefrigerant(RefrigerantCode, Folder) == 0;
}

template <typename Fn>
double RefrObj002::FallBack(double answer, Fn&& tables)
{
    if (thermoError_ <= 0) return answer;
    // The concentration-dependent fluid has no tables of its own.
    if (ConcentrationDependent || !TablesReady()) return kFailed;
    return tables();
}

double RefrObj002::MolarMass()
{
    // Valid for the whole set-up, whichever object holds the library now; LoadIntoLibrary clears
    // the flag when the composition changes.
    if (molarMassValid_) return molarMass_;
    if (!Ready()) return kFailed;
    double m = 0.0;
    lib_->WMOL(z_.data(), &m);
    if (!(m > 0.0)) return kFailed;
    molarMass_ = m;
    molarMassValid_ = true;
    return m;
}

void RefrObj002::LetConcentration(const std::string&, double concentration) { Concentrate(concentration); }

// The pattern of the operations below: apply the concentration, flash in library units, read the
// answer in the caller's units, and pass the unconverted inputs to the tables if that fails. The
// concentration must come first, as the molar conversion depends on the mixture's molar mass.
double RefrObj002::PStoH(const std::string& name, double P, double s, int unit, double concentration, int flag)
{
    Concentrate(concentration);
    FlashPS(ToKPa(unit, P), ToMolarEntropy(unit, s));
    return FallBack(GetEnthalpy(unit), [&] { return RefrObj003::PStoH(name, P, s, unit, concentration, flag); });
}

double RefrObj002::PXtoH(const std::string& name, double P, double X, int unit, double concentration, int flag)
{
    Concentrate(concentration);
    FlashPQ(ToKPa(unit, P), X);
    return FallBack(GetEnthalpy(unit), [&] { return RefrObj003::PXtoH(name, P, X, unit, concentration, flag); });
}

double RefrObj002::TXtoP(const std::string& name, double T, double X, int unit, double concentration, int flag)
{
    Concentrate(concentration);
    FlashTQ(ToKelvin(unit, T), X);
    return FallBack(GetPressure(unit), [&] { return RefrObj003::TXtoP(name, T, X, unit, concentration, flag); });
}

double RefrObj002::PTtoV(const std::string& name, double P, double T, int unit, double concentration, int flag)
{
    Concentrate(concentration);
    FlashTP(ToKelvin(unit, T), ToKPa(unit, P));
    return FallBack(GetSpecificVolume(unit), [&] { return RefrObj003::PTtoV(name, P, T, unit, concentration, flag); });
}

double RefrObj002::PHtoV(const std::string& name, double P, double h, int unit, double concentration, int flag)
{
    Concentrate(concentration);
    FlashPH(ToKPa(unit, P), ToMolarEnthalpy(unit, h));
    return FallBack(GetSpecificVolume(unit), [&] { return RefrObj003::PHtoV(name, P, h, unit, concentration, flag); });
}

double RefrObj002::PXtoV(const std::string& name, double P, double X, int unit, double concentration, int flag)
{
    Concentrate(concentration);
    FlashPQ(ToKPa(unit, P), X);
    return FallBack(GetSpecificVolume(unit), [&] { return RefrObj003::PXtoV(name, P, X, unit, concentration, flag); });
}

double RefrObj002::PXtoT(const std::string& name, double P, double X, int unit, double concentration, int flag)
{
    Concentrate(concentration);
    double pc = 0.0, tc = 0.0;
    GetCritical(name, pc, tc, unit);
    if (P >= pc) {
        // No saturation above the critical pressure: the critical temperature.
        state_.T = CriticalTemperature;
        // The critical temperature is absolute in both systems, so English units need the shift
        // from Rankine to Fahrenheit.
        return English(unit) ? tc - 459.67 : tc;
    }
    FlashPQ(ToKPa(unit, P), X);
    return FallBack(GetTemperature(unit), [&] { return RefrObj003::PXtoT(name, P, X, unit, concentration, flag); });
}

double RefrObj002::PHtoT(const std::string& name, double P, double h, int unit, double concentration, int flag)
{
    Concentrate(concentration);
    FlashPH(ToKPa(unit, P), ToMolarEnthalpy(unit, h));
    return FallBack(GetTemperature(unit), [&] { return RefrObj003::PHtoT(name, P, h, unit, concentration, flag); });
}

double RefrObj002::PHtoX(const std::string& name, double P, double h, int unit, double concentration, int flag)
{
    Concentrate(concentration);
    FlashPH(ToKPa(unit, P), ToMolarEnthalpy(unit, h));
    // The quality is passed on as the library gives it, not limited to 0 to 1; PHtoSupSub uses the
    // values outside that range to tell liquid from vapour.
    return FallBack(state_.q, [&] { return RefrObj003::PHtoX(name, P, h, unit, concentration, flag); });
}

double RefrObj002::PTtoHvap(const std::string& name, double P, double T, double vGuess, int unit,
                            double concentration, int flag)
{
    Concentrate(concentration);
    DensityTPVapour(ToKPa(unit, P), ToKelvin(unit, T));
    return FallBack(GetEnthalpy(unit),
                    [&] { return RefrObj003::PTtoHvap(name, P, T, vGuess, unit, concentration, flag); });
}

double RefrObj002::PTtoHliq(const std::string& name, double P, double T, int unit, double concentration, int flag)
{
    Concentrate(concentration);
    DensityTPLiquid(ToKPa(unit, P), ToKelvin(unit, T));
    return FallBack(GetEnthalpy(unit), [&] { return RefrObj003::PTtoHliq(name, P, T, unit, concentration, flag); });
}

double RefrObj002::PHtoTliq(const std::string& name, double P, double h, int unit, double, int flag)
{
    return PHtoT(name, P, h, unit, -1.0, flag);
}

// Describes a state by its distance from saturation. A two-phase state returns its negated
// quality, so 0.3 becomes -0.3; a superheated one returns its temperature less the dew
// temperature. Above the critical pressure there is no saturation to measure from, and the
// temperature itself is returned.
double RefrObj002::PHtoSupSub(const std::string& name, double P, double h, int unit, double, int flag)
{
    double pc = 0.0, tc = 0.0;
    GetCritical(name, pc, tc, unit);
    if (P > pc) return PHtoT(name, P, h, unit, -1.0, flag);
    const double X = PHtoX(name, P, h, unit, -1.0, flag);
    if (IsFailed(X)) return kFailed;
    if (X > 0.0 && X < 1.0) return -X;
    // A failed inner value must not turn into a plausible difference.
    if (X <= 0.0) {
        const double T = PHtoTliq(name, P, h, unit, -1.0, flag);
        const double Tb = PXtoT(name, P, 0.0, unit, -1.0, flag);
        return IsFailed(T) || IsFailed(Tb) ? kFailed : Tb - T;
    }
    const double T = PHtoT(name, P, h, unit, -1.0, flag);
    const double Td = PXtoT(name, P, 1.0, unit, -1.0, flag);
    return IsFailed(T) || IsFailed(Td) ? kFailed : T - Td;
}

// Reads b by its range: above 0 it is superheat added to the dew temperature, from 0 to -1 a
// negated quality, and below -1 it is refused. So 5 means vapour 5 degrees above dew, -0.3 quality
// 0.3, and 0 saturated liquid.
double RefrObj002::PSupSubtoH(const std::string& name, double P, double b, int unit, double, int flag)
{
    const double Td = PXtoT(name, P, 1.0, unit, -1.0, flag);
    if (b > 0.0) return IsFailed(Td) ? kFailed : PTtoHvap(name, P, Td + b, 0.0, unit, -1.0, flag);
    if (b >= -1.0) return PXtoH(name, P, -b, unit, -1.0, flag);
    return kFailed;
}

// Answers one property chosen by code: 0 temperature, 1 enthalpy, 2 volume, 3 entropy, 4 internal
// energy, 5 density, 6 pressure. With saturatedOnly the state comes from a saturation call at P,
// or at T for code 6; otherwise X decides between superheated vapour, subcooled liquid and the
// two-phase mixture.
double RefrObj002::PropTXPth(int code, TXP st, const std::string& name, int unit, bool saturatedOnly,
                             double concentration, int flag)
{
    Concentrate(concentration);
    double pc = 0.0, tc = 0.0;
    GetCritical(name, pc, tc, unit);
    const double T = st.T, X = st.X, P = st.P;
    if (P >= pc) {
        if (code == 0) return English(unit) ? tc - 459.67 : tc;
        if (code == 6) return pc;
        if (code == 1 && saturatedOnly) return kFailed + X;
    }
    // The property asked for need not be filled in by the caller, so a fixed number stands in for
    // it in the conversions and comparisons below.
    const double Tw = code == 0 ? 60.0 : T;
    const double Pw = code == 6 ? 50.0 : P;
    const double TK = ToKelvin(unit, Tw);
    const double Pk = ToKPa(unit, Pw);

    double answer = kFailed;
    if (saturatedOnly) {
        // A saturated state lies on one side or the other, so the quality is rounded: 0.5 and
        // above means vapour.
        const int selector = X >= 0.5 ? 2 : 1;
        if (code >= 0 && code <= 5) {
            SaturationP(Pk, selector);
            switch (code) {
            case 0: answer = GetTemperature(unit); break;
            case 1: answer = GetEnthalpy(unit); break;
            case 2: answer = GetSpecificVolume(unit); break;
            case 3: answer = GetEntropy(unit); break;
            case 4: answer = GetInternalEnergy(unit); break;
            default: {
                const double v = GetSpecificVolume(unit);
                answer = IsFailed(v) ? kFailed : 1.0 / v;
            }
            }
        } else if (code == 6) {
            SaturationT(TK, selector);
            answer = GetPressure(unit);
        } else {
            return kFailed;
        }
    } else {
        double m = X;
        double Tdew = kFailed, Tbub = kFailed;
        if (X >= 1.0) {
            Tdew = PXtoT(name, Pw, 1.0, unit, -1.0, flag);
            // Vapour less than 0.001 degrees above dew is moved just inside the two-phase region
            // and handled by quality, since a search by P and T is ill-defined on the boundary.
            // The value 0.999999 is also the limit at which AfterFlash supplies cv, cp and w; 1e-6
            // does the same on the liquid side.
            if (Tw - Tdew < 0.001) m = 0.999999;
        } else if (X <= 0.0) {
            Tbub = PXtoT(name, Pw, 0.0, unit, -1.0, flag);
            if (Tbub - Tw < 0.001) m = 1e-6;
        }
        // Above the critical pressure every quality takes the vapour branch, which works from P
        // and T alone.
        const bool vapour = P >= pc || m >= 1.0;
        const bool liquid = !vapour && m <= 0.0;
        auto invert = [](double v) { return IsFailed(v) ? kFailed : 1.0 / v; };
        switch (code) {
        // Tdew is set whenever the vapour branch is taken here: code 0 above the critical pressure
        // has already returned, so only X of 1 or more leads to it.
        case 0: answer = vapour ? Tdew : liquid ? Tbub : PXtoT(name, Pw, m, unit, -1.0, flag); break;
        case 1:
            answer = vapour   ? PTtoHvap(name, Pw, Tw, 0.0, unit, -1.0, flag)
                     : liquid ? PTtoHliq(name, Pw, Tw, unit, -1.0, flag)
                              : PXtoH(name, Pw, m, unit, -1.0, flag);
            break;
        case 2:
            answer = vapour || liquid ? PTtoV(name, Pw, Tw, unit, -1.0, flag) : PXtoV(name, Pw, m, unit, -1.0, flag);
            break;
        case 3:
        case 4:
            // Entropy and internal energy have no operation of their own, so the state is set
            // directly and read from state_; there is no table answer behind these two codes.
            if (vapour)
                DensityTPVapour(Pk, TK);
            else if (liquid)
                DensityTPLiquid(Pk, TK);
            else
                FlashPQ(Pk, m);
            answer = code == 3 ? GetEntropy(unit) : GetInternalEnergy(unit);
            break;
        case 5:
            answer = invert(vapour || liquid ? PTtoV(name, Pw, Tw, unit, -1.0, flag)
                                             : PXtoV(name, Pw, m, unit, -1.0, flag));
            break;
        case 6: answer = TXtoP(name, Tw, vapour ? 1.0 : liquid ? 0.0 : m, unit, -1.0, flag); break;
        default: return kFailed;
        }
    }
    // Raising the error as well as returning kFailed lets GetErrorCode report a value that is not
    // a number.
    if (!std::isfinite(answer)) thermoError_ = std::max(thermoError_, 1);
    if (thermoError_ > 0) return kFailed;
    return answer;
}

// Answers one transport property by code: 0 conductivity, 1 viscosity, 2 heat capacity, 3 surface
// tension, 4 Prandtl number, 5 kinematic viscosity. Outside saturation the state is the single
// phase at P and T, vapour for X above 0.5 and liquid otherwise.
double RefrObj002::PropTXPtr(int code, TXP st, const std::string& name, int unit, bool saturatedOnly,
                             double concentration, int)
{
    Concentrate(concentration);
    double pc = 0.0, tc = 0.0;
    GetCritical(name, pc, tc, unit);
    double X = st.X;
    // Above the critical pressure the fluid is treated as vapour, whatever quality was given.
    if (st.P >= pc) X = 1.0;
    const double Pk = ToKPa(unit, st.P);
    const double TK = ToKelvin(unit, st.T);
    const bool e = English(unit);

    if (!refpropTransport_) {
        // Pseudo-pure blends: transport from the program's tables.
        if (!TablesReady()) return kFailed;
        // The table front end is called in Celsius and kPa, with the pressure held at the top of
        // the tables' range. The leading colons select the free function instead of a member.
        const double r = ::PropertyTXPtr(code, TXP{TK - 273.15, X, std::min(Pk, RefrDefinition.GetUpperPressure())},
                                         false);
        if (FrontFailed()) return Cleared();
        if (!e) return code >= 0 && code <= 5 ? r : kFailed;
        return EnglishTransport(code, r);
    }

    if (saturatedOnly) {
        SaturationP(Pk, X >= 0.5 ? 2 : 1);
        Transport();
    } else {
        const bool vapour = X > 0.5;
        double& keyP = vapour ? vapourTransportP_ : liquidTransportP_;
        double& keyT = vapour ? vapourTransportT_ : liquidTransportT_;
        // A match means that state_ still holds this phase at this point with its transport
        // values, since any new state call resets both key pairs through ClearState. Vapour,
        // liquid and vapour again at one point are therefore evaluated three times.
        if (!(keyP == Pk && keyT == TK && code != 4)) {
            if (vapour)
                DensityTPVapour(Pk, TK);
            else
                DensityTPLiquid(Pk, TK);
            Transport();
            (vapour ? vapourTransportP_ : liquidTransportP_) = Pk;
            (vapour ? vapourTransportT_ : liquidTransportT_) = TK;
        }
    }
    if (thermoError_ > 0 || transportError_ > 0) return kFailed;
    const double M = MolarMass();
    if (IsFailed(M)) return kFailed;

    double answer = kFailed;
    switch (code) {
    case 0: answer = e ? state_.tcx / kConductivity : state_.tcx; break;
    case 1: answer = e ? state_.eta / 1e6 / kViscosity : state_.eta / 1e6; break;
    case 2: answer = e ? state_.cp / (M * 4.1868) : state_.cp / (M / 1000.0); break;
    case 3: {
        double sigma = kFailed;
        if (saturatedOnly) {
            sigma = SurfaceTension(state_.Dl, xliq_);
        } else if (X > 0.0 && X < 1.0) {
            // Surface tension needs the liquid in equilibrium with the vapour, so the single-phase
            // state is replaced by a flash that supplies the liquid density and composition.
            FlashPQ(Pk, X);
            if (thermoError_ <= 0) sigma = SurfaceTension(state_.Dl, xliq_);
        } else {
            sigma = SurfaceTension(state_.D, z_);
        }
        answer = e ? sigma / kTension : sigma;
        break;
    }
    case 4:
        Therm();
        // The factors of viscosity and molar mass combine to 1000 M: eta = 200, cp = 120, tcx =
        // 0.08 and M = 100 give 24000 / 8000 = 3.
        answer = state_.eta * state_.cp / (state_.tcx * M * 1000.0);
        break;
    case 5: {
        const double v = GetSpecificVolume(unit);
        answer = IsFailed(v) ? kFailed : (e ? state_.eta / 1e6 / kViscosity * v : state_.eta / 1e6 * v);
        break;
    }
    default: return kFailed;
    }
    // A value that is not a number is a failure the library did not report.
    if (!std::isfinite(answer)) transportError_ = std::max(transportError_, 1);
    if (thermoError_ > 0 || transportError_ > 0) return kFailed;
    return answer;
}

// Fills viscosity, conductivity and heat capacity for both phases. The work is done in SI, unit 1
// in the inner call, and converted once at the end. On -1 the vapour values may already be
// written, so the return value decides, not the outputs.
int RefrObj002::PtoSatTransport(const std::string& name, double P, double& muLiquid, double& muVapour,
                                double& kLiquid, double& kVapour, double& cpLiquid, double& cpVapour, int unit,
                                double concentration)
{
    muLiquid = muVapour = kLiquid = kVapour = cpLiquid = cpVapour = kFailed;
    const double Pk = ToKPa(unit, P);
    if (refpropTransport_) {
        Concentrate(concentration);
        const double Td = PXtoT(name, Pk, 1.0, 1, -1.0, 0);
        if (IsFailed(Td)) return -1;
        const double M = MolarMass();
        if (IsFailed(M)) return -1;
        DensityTPVapour(Pk, Td);
        if (!LibraryTransport(M, muVapour, kVapour, cpVapour)) return -1;
        // The dew temperature serves for the liquid too; the requested density root makes it the
        // liquid phase.
        DensityTPLiquid(Pk, Td);
        if (!LibraryTransport(M, muLiquid, kLiquid, cpLiquid)) return -1;
        if (English(unit)) {
            ToEnglishTransport(muLiquid, kLiquid, cpLiquid);
            ToEnglishTransport(muVapour, kVapour, cpVapour);
        }
        return 0;
    }
    if (!TablesReady()) return -1;
    const double Pt = std::min(Pk, RefrDefinition.GetUpperPressure());
    return TableSaturatedTransport(Pt, unit, muLiquid, muVapour, kLiquid, kVapour, cpLiquid, cpVapour) ? 0 : -1;
}

// Finds the bubble pressure at T and evaluates the liquid there, by the library or from the
// tables. Both ways start in SI, so the inner call gets kelvin with unit 1.
int RefrObj002::TtoSatLiqTransport(const std::string& name, double T, double& muLiquid, double& kLiquid,
                                   double& cpLiquid, int unit, double concentration)
{
    muLiquid = kLiquid = cpLiquid = kFailed;
    const double TK = ToKelvin(unit, T);
    if (refpropTransport_) {
        Concentrate(concentration);
        const double Pb = TXtoP(name, TK, 0.0, 1, -1.0, 0);
        const double M = MolarMass();
        if (IsFailed(Pb) || IsFailed(M)) return -1;
        DensityTPLiquid(Pb, TK);
        if (!LibraryTransport(M, muLiquid, kLiquid, cpLiquid)) return -1;
        if (English(unit)) ToEnglishTransport(muLiquid, kLiquid, cpLiquid);
        return 0;
    }
    const double Pb = TXtoP(name, TK, 0.0, 1, -1.0, 0);
    if (IsFailed(Pb) || !TablesReady()) return -1;
    const double Pt = std::min(Pb, RefrDefinition.GetUpperPressure());
    // The tables are entered by pressure, which is why the bubble pressure is needed here too,
    // limited to their range.
    return TableLiquidTransport(Pt, unit, muLiquid, kLiquid, cpLiquid) ? 0 : -1;
}

// Two flashes at the same pressure, vapour first; the latent heat is the difference of the
// enthalpies and is kFailed unless both succeed. There is no table fallback here.
int RefrObj002::PtoSatProps(const std::string&, double P, double& vLiquid, double& vVapour, double& hLiquid,
                            double& hLatent, double& hVapour, int unit, double concentration)
{
    const double Pk = ToKPa(unit, P);
    Concentrate(concentration);
    FlashPQ(Pk, 1.0);
    vVapour = GetSpecificVolume(unit);
    hVapour = GetEnthalpy(unit);
    // Noted before the second flash, which clears thermoError_, and after the getters, which can
    // raise it.
    const bool vapourFailed = thermoError_ > 0;
    FlashPQ(Pk, 0.0);
    vLiquid = GetSpecificVolume(unit);
    hLiquid = GetEnthalpy(unit);
    const bool liquidFailed = thermoError_ > 0;
    hLatent = vapourFailed || liquidFailed ? kFailed : hVapour - hLiquid;
    return vapourFailed || liquidFailed ? -1 : 0;
}

// Finds pressure and quality from density and temperature by comparing the volume with the
// saturated volumes at T. Beyond them the library flashes the single phase; between them the
// quality is interpolated. The temperature is returned as given.
TXP RefrObj002::TDtoTXP(double density, double T, const std::string& name, int unit, double concentration,
                        int flag)
{
    Concentrate(concentration);
    const double D = ToMolarDensity(unit, density);
    const double TK = ToKelvin(unit, T);
    TXP answer{T, 0.0, kFailed};
    if (density > 0.0) {
        const double Pd = TXtoP(name, T, 1.0, unit, concentration, flag);
        const double vV = PXtoV(name, Pd, 1.0, unit, concentration, flag);
        const double Pb = TXtoP(name, T, 0.0, unit, concentration, flag);
        const double vL = PXtoV(name, Pb, 0.0, unit, concentration, flag);
        const double v = 1.0 / density;
        if (IsFailed(Pd) || IsFailed(vV) || IsFailed(Pb) || IsFailed(vL)) {
            thermoError_ = std::max(thermoError_, 1);
        } else if (v >= vV || v < vL) {
            FlashTD(TK, D);
            answer.X = v >= vV ? 1.0 : 0.0;
            answer.P = GetPressure(unit);
        } else {
            // With vL = 0.001, vV = 0.021 and a density of 100, v is 0.01 and X = 0.009 / 0.02 =
            // 0.45. The pressure moves by the same share from bubble to dew: 1010 and 1000 give
            // 1005.5.
            answer.X = (v - vL) / (vV - vL);
            answer.P = Pb + answer.X * (Pd - Pb);
        }
    } else {
        // No state has a density of zero or less.
        thermoError_ = std::max(thermoError_, 1);
    }
    if (thermoError_ <= 0) return answer;
    if (ConcentrationDependent || !TablesReady()) return TXP{kFailed, 0.0, kFailed};
    return RefrObj003::TDtoTXP(density, T, name, unit, concentration, flag);
}
