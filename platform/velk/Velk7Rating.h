/*
 * Velk7Rating.h - the three-zone exchanger rating of the library.
 *
 * One C entry point. Every argument is passed by pointer (by reference),
 * reals are 32-bit floats, the mode, the status and the control block are
 * 32-bit ints. The routine computes in double precision and rounds to float
 * on output. It keeps one data set per system id between calls (set up by
 * mode 0), so calls for one id must come after its set-up.
 *
 * Units: F, psia (psi for differences), Btu/lbm, lbm/h, Btu/h, ft3, lbm.
 *
 * The data file, the model and the block layout are described in
 * platform/velk/README.md ("Exchanger rating").
 */
#ifndef MIRA_PLATFORM_VELK_VELK7RATING_H
#define MIRA_PLATFORM_VELK_VELK7RATING_H

#ifdef __cplusplus
extern "C" {
#endif

/* Sizes of the exchange blocks. */
#define VELK7_BLOCK_IN 100
#define VELK7_BLOCK_OUT 100
#define VELK7_BLOCK_CTRL 10

/* Modes. */
#define VELK7_MODE_SETUP 0  /* read HPDATA<ctrl[0]>.DAT from the working folder */
#define VELK7_MODE_RATE 1   /* rate with the data set of ctrl[0]               */

/* Rating kinds (control element 1 of a rating). */
#define VELK7_CONDENSER 3
#define VELK7_EVAPORATOR 4

/* Statuses. */
#define VELK7_OK 0
#define VELK7_FILE_MISSING 1     /* HPDATA<id>.DAT cannot be opened              */
#define VELK7_FILE_MALFORMED 2   /* a line, key or value of the file is wrong    */
#define VELK7_NOT_SET_UP 3       /* a rating for an id without a data set        */
#define VELK7_UNKNOWN_MODE 4     /* mode other than 0 and 1                      */
#define VELK7_UNKNOWN_KIND 5     /* control element 1 other than 3 and 4         */
#define VELK7_NO_SOLUTION 6      /* no physical rating of these inputs           */
#define VELK7_BAD_ARGUMENT 7     /* a null block pointer                         */

/* Value of every output element after a failed rating. */
#define VELK7_FAILED (-9999999.0f)

/*
 * VELK7RUN(in, out, ctrl, mode, status)
 *
 * mode 0: loads the data set of system id ctrl[0]; out is not touched.
 * mode 1: rates a condenser (ctrl[1] = 3) or an evaporator (ctrl[1] = 4)
 *         from the input block into the output block.
 * status: written on return, VELK7_OK or one of the codes above. After a
 *         failed rating every element of out is VELK7_FAILED; a failed
 *         set-up forgets any earlier data set of that id.
 */
void VELK7RUN(float* in, float* out, int* ctrl, int* mode, int* status);

/* Forgets every data set (for tests that start from nothing). */
void VELK7RESET(void);

#ifdef __cplusplus
}
#endif

#endif
