/*
 * Bounded nonlinear least squares by a trust-region method, driven by
 * reverse communication, and a finite-difference Jacobian.
 *
 * The solver minimises ||F(x)||_2 over lower <= x <= upper for F: R^n -> R^m.
 * It never calls the function itself: each call of dtrnlspbc_solve returns a
 * request, the caller acts on it and calls again:
 *
 *    1   evaluate F at x (the array handed to dtrnlspbc_init) into fvec
 *    2   evaluate the Jacobian at x into fjac (m x n, column-major: dF_i/dx_j
 *        at fjac[i + j*m])
 *    0   one iteration has been accepted: x holds the new point, fvec its
 *        residuals; calling again goes on
 *   -1   stop: the iteration limit iter1 is reached
 *   -2   stop: the trust-region radius fell below eps[0]
 *   -3   stop: ||F||_2 fell below eps[1]
 *   -4   stop: the Jacobian is numerically zero: every column norm below eps[2]
 *   -5   stop: the trial step ||s||_2 fell below eps[3]
 *   -6   stop: the predicted decrease ||F|| - ||F + J s|| fell below eps[4]
 *
 * eps[5] is the relative precision to which a trial step is fitted to the
 * trust region, iter2 the iteration limit of that fit. Every point handed to
 * the caller lies within the bounds; a start outside them is projected into
 * the box. After a stop, x holds the best point found and fvec its
 * residuals. rs is the initial step bound as a multiple of the scaled start
 * point (100 when rs is 0).
 *
 * All routines return TR_SUCCESS or an error code; sizes and limits are
 * passed by address.
 */
#ifndef MIRA_PLATFORM_LSQ_TRUST_REGION_LSQ_H
#define MIRA_PLATFORM_LSQ_TRUST_REGION_LSQ_H

#ifdef __cplusplus
extern "C" {
#endif

#define TR_SUCCESS 1501
#define TR_INVALID_OPTION 1502  /* a size, bound, tolerance or limit is not acceptable */
#define TR_OUT_OF_MEMORY 1503
#define TR_INVALID_VALUE 1504   /* residuals or Jacobian handed back hold values that are not finite */

typedef struct lsq_trnlspbc_state* lsq_trnlspbc_handle;

/* Residual function for djacobix: f (m values) at x (n values). */
typedef void (*lsq_residual_fn)(int* m, int* n, double* x, double* f, void* user_data);

/* Creates a solver for n unknowns and m residuals. x (n values) is the start
 * and is kept by the solver: every point it asks for is written there.
 * lower, upper: n bounds each (infinite values allowed, lower <= upper).
 * eps: the six tolerances above (finite, not negative). iter1, iter2 >= 1. */
int dtrnlspbc_init(lsq_trnlspbc_handle* handle, const int* n, const int* m, double* x, const double* lower,
                   const double* upper, const double* eps, const int* iter1, const int* iter2, const double* rs);

/* One step of the reverse-communication loop; the request goes to *request.
 * fvec holds the residuals at x after a request 1, fjac the Jacobian at x
 * after a request 2. */
int dtrnlspbc_solve(lsq_trnlspbc_handle* handle, double* fvec, double* fjac, int* request);

/* Iterations made (trial steps evaluated), stop criterion met (k for a stop
 * request -k, 0 while none), ||F||_2 at the start and at the current point. */
int dtrnlspbc_get(lsq_trnlspbc_handle* handle, int* iterations, int* stop_criterion, double* initial_residual,
                  double* final_residual);

/* Releases the solver and sets *handle to null. */
int dtrnlspbc_delete(lsq_trnlspbc_handle* handle);

/* Jacobian of fcn at x by central differences, step eps * max(|x_j|, 1)
 * (0 < eps < 1), into fjac (m x n, column-major). The points x +- step may lie
 * outside any bounds of the caller. */
int djacobix(lsq_residual_fn fcn, const int* n, const int* m, double* fjac, const double* x, const double* eps,
             void* user_data);

/* Releases work memory kept between calls. This library keeps none beyond
 * the lifetime of a handle, so there is nothing left to release; the call
 * exists so that callers can release as they would with any pool. */
void mkl_serv_free_buffers(void);

#ifdef __cplusplus
}
#endif

#endif
