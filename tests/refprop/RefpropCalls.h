/*
 * Wraps the two set-up calls of the property library so that tests can pass C++ strings. Each
 * helper copies its text into blank-padded local buffers, hands their lengths over as trailing
 * arguments and returns the library's error code, dropping the message. The set-up stays in force
 * inside the library, so later property calls take a composition but no fluid name.
 */
#pragma once
// Set-up calls of the property library's C interface shared by the refprop
// tests: fixed-length text, status, SETUP of fluid files and SETMIX of a
// predefined mixture from the built data tree.

#include "platform/refprop/RefpropApi.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace refpropcalls {

inline const std::string kBin = std::string(MIRA_DATA_DIR) + "/bin";

struct Status {
    int ierr = 0;
    char herr[RP_ERROR_LENGTH] = {};
};

// Fortran-style fixed-length text: blank padded.
inline std::vector<char> Fixed(const std::string& s, std::size_t n) {
    // Text longer than n is cut at n, and no terminator is written.
    std::vector<char> v(n, ' ');
    std::memcpy(v.data(), s.data(), std::min(s.size(), n));
    return v;
}

inline int SetupFiles(const std::string& files) {
    // Separators plus one, less a trailing separator: "a|b" and "a|b|" both give 2.
    int nc = 1 + static_cast<int>(std::count(files.begin(), files.end(), '|'));
    if (!files.empty() && files.back() == '|') --nc;
    auto hf = Fixed(files, RP_FILES_LENGTH);
    auto hm = Fixed(kBin + "/fluids/hmx.bnc", RP_PATH_LENGTH);
    auto hr = Fixed("DEF", RP_REF_LENGTH);
    Status st;
    SETUPdll(&nc, hf.data(), hm.data(), hr.data(), &st.ierr, st.herr, RP_FILES_LENGTH, RP_PATH_LENGTH,
             RP_REF_LENGTH, RP_ERROR_LENGTH);
    return st.ierr;
}

inline int SetupPure(const std::string& file) { return SetupFiles(kBin + "/fluids/" + file); }

inline int SetupMix(const std::string& name, std::vector<double>& z, int* ncOut = nullptr,
                    std::string* files = nullptr) {
    auto hx = Fixed(kBin + "/mixtures/" + name + ".MIX", RP_PATH_LENGTH);
    auto hm = Fixed(kBin + "/fluids/hmx.bnc", RP_PATH_LENGTH);
    auto hr = Fixed("DEF", RP_REF_LENGTH);
    std::vector<char> hf(RP_FILES_LENGTH, 0);
    double x[RP_MAX_COMPONENTS] = {};
    int nc = 0;
    Status st;
    SETMIXdll(hx.data(), hm.data(), hr.data(), &nc, hf.data(), x, &st.ierr, st.herr, RP_PATH_LENGTH, RP_PATH_LENGTH,
              RP_REF_LENGTH, RP_FILES_LENGTH, RP_ERROR_LENGTH);
    // The whole array is copied, even after an error, so z.data() suits calls expecting
    // RP_MAX_COMPONENTS entries.
    z.assign(RP_MAX_COMPONENTS, 0.0);
    std::copy(x, x + RP_MAX_COMPONENTS, z.begin());
    if (ncOut) *ncOut = nc;
    if (files) *files = std::string(hf.data());
    return st.ierr;
}

}  // namespace refpropcalls
