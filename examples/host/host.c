/* mira-host: a host program that drives a MiraLib system through its three
 * system calls, loading libMiraLib.so at run time as hosts do.
 *
 *   mira-host [library [control file]]
 *
 * The system (host.dat names plate.sys) is a plate that loses its heat load
 * Q [Btu/h] by convection to 80 F air, U A = 10 Btu/h F, and a check of the
 * plate temperature against a limit of 110 F. For each heat load the host
 * sets Q, runs the system and prints the plate temperature and the check. */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

#include "MiraLib.h"

#ifndef MIRA_DEFAULT_LIBRARY
#define MIRA_DEFAULT_LIBRARY "libMiraLib.so"
#endif

typedef double InputFn(const char*, int, int, int, int, int, double, int, int);
typedef int RunFn(const char*, int, int, int);
typedef double OutputFn(int, int, int, int);

/* Records of plate.sys: component 0 the film, 1 the check. */
enum { kFilm = 0, kCheck = 1, kQ = 1, kTh = 2, kViolation = 3, kSolvingVariable = 0 };

int main(int argc, char** argv)
{
    const char* library = argc > 1 ? argv[1] : MIRA_DEFAULT_LIBRARY;
    const char* control = argc > 2 ? argv[2] : "host.dat";
    void* lib = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (lib == NULL) {
        fprintf(stderr, "cannot load %s: %s\n", library, dlerror());
        return 1;
    }
    InputFn* input = (InputFn*)dlsym(lib, "TAVOInputVariable");
    RunFn* run = (RunFn*)dlsym(lib, "RunTAVOMIRA");
    OutputFn* output = (OutputFn*)dlsym(lib, "TAVOOutputVariable");
    if (input == NULL || run == NULL || output == NULL) {
        fprintf(stderr, "%s lacks the system calls\n", library);
        dlclose(lib);
        return 1;
    }

    /* Log rows on, before any log is named. */
    input(control, -1, 0, 0, 0, 0, 0.0, 0, 1);
    const double loads[] = {100.0, 200.0, 400.0};
    int status = 0;
    printf("Q [Btu/h]\tTh [F]\tabove 110 F\n");
    for (int i = 0; i < 3; ++i) {
        /* The first input builds system 0 from the control file. */
        if (input(control, 0, kFilm, kSolvingVariable, kQ, i, loads[i], 0, 0) != 0.0 ||
            run(control, 0, 0, i == 2) != 0) {
            fprintf(stderr, "the run of Q = %g failed: see HXErrLog.htm and SysErrLog0.htm\n", loads[i]);
            status = 1;
            break;
        }
        const double th = output(0, kFilm, kTh, i);
        const double violated = output(0, kCheck, kViolation, i);
        printf("%g\t%.4f\t%s\n", loads[i], th, violated != 0.0 ? "yes" : "no");
    }
    dlclose(lib);
    return status;
}
