/*
 * Each EnvSetting saves a variable, changes it and puts it back on destruction, so tests can point
 * the binding at a folder without affecting later tests. Control opens the library in Folder(),
 * looks up its MockRP_ routines once in the constructor and forwards every query through the
 * stored pointers. The call records live in the library, not in Control, so a test normally checks
 * Loaded(), calls Reset(), runs the binding and then reads what was recorded.
 */
#pragma once
// Test-side access to the test property library: its folder, environment
// settings that point the binding at it, and its control routines (call
// records, scripted errors), reached through the same loaded library the
// binding uses.

#include <dlfcn.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace mockrp {

inline std::string Folder() { return MIRA_MOCK_REFPROP_DIR; }
inline std::string PartialFolder() { return MIRA_MOCK_REFPROP_PARTIAL_DIR; }
inline std::string Fluids() { return Folder() + "/fluids/"; }
inline std::string Mixtures() { return Folder() + "/mixtures/"; }

// Sets (or unsets) an environment variable for the lifetime of the object.
class EnvSetting {
public:
    EnvSetting(const char* name, const char* value) : name_(name)
    {
        // Copied at once, because the setenv below may invalidate the pointer from getenv. A
        // variable that was unset leaves old_ empty, so the destructor unsets it instead of
        // setting it to "".
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvSetting()
    {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    EnvSetting(const EnvSetting&) = delete;
    EnvSetting& operator=(const EnvSetting&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

class Control {
public:
    Control()
    {
        handle_ = dlopen((Folder() + "/librefprop.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr) return;
        reset_ = reinterpret_cast<void (*)()>(dlsym(handle_, "MockRP_Reset"));
        calls_ = reinterpret_cast<int (*)(const char*)>(dlsym(handle_, "MockRP_Calls"));
        text_ = reinterpret_cast<const char* (*)(const char*, int)>(dlsym(handle_, "MockRP_Text"));
        length_ = reinterpret_cast<long (*)(const char*, int)>(dlsym(handle_, "MockRP_Length"));
        composition_ = reinterpret_cast<void (*)(const char*, double*)>(dlsym(handle_, "MockRP_Composition"));
        number_ = reinterpret_cast<double (*)(const char*, int)>(dlsym(handle_, "MockRP_Number"));
        fail_ = reinterpret_cast<void (*)(const char*, int, int, int)>(dlsym(handle_, "MockRP_Fail"));
    }
    // To be checked before any other method: when the library did not open, every pointer below is
    // null and calling through it would crash.
    bool Loaded() const { return handle_ != nullptr && reset_ != nullptr; }
    void Reset() const { reset_(); }
    int Calls(const char* routine) const { return calls_(routine); }
    // Returned as a copy, since the library reuses one buffer for the text of the next query.
    std::string Text(const char* routine, int k) const { return text_(routine, k); }
    long Length(const char* routine, int k) const { return length_(routine, k); }
    double Number(const char* routine, int k) const { return number_(routine, k); }
    std::vector<double> Composition(const char* routine, int n) const
    {
        // The library fills RP_MAX_COMPONENTS values whatever n is, so the buffer must hold that
        // many, and n must not exceed 20.
        double z[20] = {};
        composition_(routine, z);
        return std::vector<double>(z, z + n);
    }
    void Fail(const char* routine, int skip, int times, int ierr) const { fail_(routine, skip, times, ierr); }

private:
    void* handle_ = nullptr;
    void (*reset_)() = nullptr;
    int (*calls_)(const char*) = nullptr;
    const char* (*text_)(const char*, int) = nullptr;
    long (*length_)(const char*, int) = nullptr;
    void (*composition_)(const char*, double*) = nullptr;
    double (*number_)(const char*, int) = nullptr;
    void (*fail_)(const char*, int, int, int) = nullptr;
};

}  // namespace mockrp
