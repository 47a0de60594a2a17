#pragma once
// C interface of the property library (librefprop.so).
//
// Calling convention, shared with the outside library that a real installation
// provides, so that the engine's binding works with either:
//  - every argument is passed by address;
//  - integers are 32-bit (`int`), reals are `double`;
//  - text arguments are fixed-length character fields, blank- or zero-padded;
//    their lengths follow, one `long` per text argument and in the order of the
//    text arguments, after all ordinary arguments;
//  - compositions are arrays of mole fractions (up to RP_MAX_COMPONENTS);
//  - units: T [K], P [kPa], D [mol/L], e and h [J/mol], s, cv and cp [J/mol K],
//    w [m/s], viscosity [uPa s], conductivity [W/m K], surface tension [N/m];
//  - ierr = 0 on success, positive on failure with a message in herr; output
//    texts are zero-padded;
//  - quality q is molar (kq = 1) or by mass (kq = 2); single-phase states
//    report q = -998 (liquid), 998 (vapour) or 999 (supercritical); two-phase
//    states report cv = cp = w = -9999980.
//
// The binding resolves the routines by name with dlsym ("SETUPdll", ...); the
// `RP_...` typedefs below are the pointer types it casts them to.

#ifdef __cplusplus
extern "C" {
#endif

#define RP_MAX_COMPONENTS 20
#define RP_FILES_LENGTH 10000
#define RP_PATH_LENGTH 255
#define RP_REF_LENGTH 3
#define RP_ERROR_LENGTH 255

#if defined(__GNUC__)
#define RP_EXPORT __attribute__((visibility("default")))
#else
#define RP_EXPORT
#endif

// Sets the library up for nc components listed in hfiles ("path|path|...";
// one path for a pure fluid) with the interaction file hfmix; hrf names the
// reference state ("DEF").
RP_EXPORT void SETUPdll(int* nc, char* hfiles, char* hfmix, char* hrf, int* ierr, char* herr,
                        long lhfiles, long lhfmix, long lhrf, long lherr);
// Sets a predefined mixture up from its ".MIX" file; returns the component
// count, the component file list and the composition.
RP_EXPORT void SETMIXdll(char* hmxnme, char* hfmix, char* hrf, int* ncc, char* hfiles, double* x,
                         int* ierr, char* herr, long lhmxnme, long lhfmix, long lhrf, long lhfiles,
                         long lherr);
// Selects the reference state: "DEF" with ixflag 2 uses every fluid file's own
// default (the mixture bubble point at 0 C for mixtures); the other arguments
// are accepted and not used.
RP_EXPORT void SETREFdll(char* hrf, int* ixflag, double* x0, double* h0, double* s0, double* t0,
                         double* p0, int* ierr, char* herr, long lhrf, long lherr);
RP_EXPORT void CRITPdll(double* x, double* tc, double* pc, double* Dc, int* ierr, char* herr,
                        long lherr);
RP_EXPORT void WMOLdll(double* x, double* wmm);
RP_EXPORT void XMOLEdll(double* xkg, double* xmol, double* wmix);
RP_EXPORT void THERMdll(double* t, double* D, double* x, double* p, double* e, double* h, double* s,
                        double* cv, double* cp, double* w, double* hjt);
RP_EXPORT void TPFLSHdll(double* t, double* p, double* z, double* D, double* Dl, double* Dv,
                         double* x, double* y, double* q, double* e, double* h, double* s,
                         double* cv, double* cp, double* w, int* ierr, char* herr, long lherr);
RP_EXPORT void PHFLSHdll(double* p, double* h, double* z, double* t, double* D, double* Dl,
                         double* Dv, double* x, double* y, double* q, double* e, double* s,
                         double* cv, double* cp, double* w, int* ierr, char* herr, long lherr);
RP_EXPORT void PSFLSHdll(double* p, double* s, double* z, double* t, double* D, double* Dl,
                         double* Dv, double* x, double* y, double* q, double* e, double* h,
                         double* cv, double* cp, double* w, int* ierr, char* herr, long lherr);
RP_EXPORT void PQFLSHdll(double* p, double* q, double* z, int* kq, double* t, double* D,
                         double* Dl, double* Dv, double* x, double* y, double* e, double* h,
                         double* s, double* cv, double* cp, double* w, int* ierr, char* herr,
                         long lherr);
RP_EXPORT void TQFLSHdll(double* t, double* q, double* z, int* kq, double* p, double* D,
                         double* Dl, double* Dv, double* x, double* y, double* e, double* h,
                         double* s, double* cv, double* cp, double* w, int* ierr, char* herr,
                         long lherr);
RP_EXPORT void TDFLSHdll(double* t, double* D, double* z, double* p, double* Dl, double* Dv,
                         double* x, double* y, double* q, double* e, double* h, double* s,
                         double* cv, double* cp, double* w, int* ierr, char* herr, long lherr);
// Density root at (T, P): kph 1 liquid, 2 vapour; kguess 1 takes D as a guess.
RP_EXPORT void TPRHOdll(double* t, double* p, double* x, int* kph, int* kguess, double* D,
                        int* ierr, char* herr, long lherr);
// Saturation at T or P: kph 1 bubble point (x = liquid), 2 dew point (y = vapour).
RP_EXPORT void SATTdll(double* t, double* x, int* kph, double* p, double* Dl, double* Dv,
                       double* xliq, double* xvap, int* ierr, char* herr, long lherr);
RP_EXPORT void SATPdll(double* p, double* x, int* kph, double* t, double* Dl, double* Dv,
                       double* xliq, double* xvap, int* ierr, char* herr, long lherr);
RP_EXPORT void TRNPRPdll(double* t, double* D, double* x, double* eta, double* tcx, int* ierr,
                         char* herr, long lherr);
RP_EXPORT void SURFTdll(double* t, double* Dl, double* x, double* sigma, int* ierr, char* herr,
                        long lherr);

typedef void (*RP_SETUPdll)(int*, char*, char*, char*, int*, char*, long, long, long, long);
typedef void (*RP_SETMIXdll)(char*, char*, char*, int*, char*, double*, int*, char*, long, long,
                             long, long, long);
typedef void (*RP_SETREFdll)(char*, int*, double*, double*, double*, double*, double*, int*, char*,
                             long, long);
typedef void (*RP_CRITPdll)(double*, double*, double*, double*, int*, char*, long);
typedef void (*RP_WMOLdll)(double*, double*);
typedef void (*RP_XMOLEdll)(double*, double*, double*);
typedef void (*RP_THERMdll)(double*, double*, double*, double*, double*, double*, double*, double*,
                            double*, double*, double*);
typedef void (*RP_TPFLSHdll)(double*, double*, double*, double*, double*, double*, double*, double*,
                             double*, double*, double*, double*, double*, double*, double*, int*,
                             char*, long);
typedef void (*RP_PHFLSHdll)(double*, double*, double*, double*, double*, double*, double*, double*,
                             double*, double*, double*, double*, double*, double*, double*, int*,
                             char*, long);
typedef void (*RP_PSFLSHdll)(double*, double*, double*, double*, double*, double*, double*, double*,
                             double*, double*, double*, double*, double*, double*, double*, int*,
                             char*, long);
typedef void (*RP_PQFLSHdll)(double*, double*, double*, int*, double*, double*, double*, double*,
                             double*, double*, double*, double*, double*, double*, double*, double*,
                             int*, char*, long);
typedef void (*RP_TQFLSHdll)(double*, double*, double*, int*, double*, double*, double*, double*,
                             double*, double*, double*, double*, double*, double*, double*, double*,
                             int*, char*, long);
typedef void (*RP_TDFLSHdll)(double*, double*, double*, double*, double*, double*, double*, double*,
                             double*, double*, double*, double*, double*, double*, double*, int*,
                             char*, long);
typedef void (*RP_TPRHOdll)(double*, double*, double*, int*, int*, double*, int*, char*, long);
typedef void (*RP_SATTdll)(double*, double*, int*, double*, double*, double*, double*, double*,
                           int*, char*, long);
typedef void (*RP_SATPdll)(double*, double*, int*, double*, double*, double*, double*, double*,
                           int*, char*, long);
typedef void (*RP_TRNPRPdll)(double*, double*, double*, double*, double*, int*, char*, long);
typedef void (*RP_SURFTdll)(double*, double*, double*, double*, int*, char*, long);

#ifdef __cplusplus
}
#endif
