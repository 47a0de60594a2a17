#ifndef MIRA_PLATFORM_RATING_H
#define MIRA_PLATFORM_RATING_H
/*
 * Seasonal rating of an air conditioner or heat pump from a table of test
 * results (the run file's block table). Plain C interface; every argument is
 * passed by address.
 *
 *   kind     rating to compute (MIRA_RATING_KIND_...)
 *   rows     row count of the block table
 *   columns  column count of the block table
 *   inputs   20 doubles that place the tests in the table and set options
 *            (see platform/rating/README.md)
 *   block    rows x columns doubles, column-major: row r, column c at
 *            r + c * rows (both counted from 0)
 *   result   receives the rating (SEER or HSPF, Btu/(W h)); left untouched
 *            when the rating fails
 *   status   set to MIRA_RATING_OK (0) on success, to a negative
 *            MIRA_RATING_... code otherwise
 *
 * The routine keeps no state between calls and never reads outside the
 * table it is given.
 */

#ifdef __cplusplus
extern "C" {
#endif

/* Number of doubles in the inputs array. */
#define MIRA_RATING_INPUT_COUNT 20

/* Kinds. */
#define MIRA_RATING_KIND_SEER_SINGLE_SPEED 1
#define MIRA_RATING_KIND_HSPF_SINGLE_SPEED_REGION4 2

/* Status codes. */
#define MIRA_RATING_OK 0
#define MIRA_RATING_UNSUPPORTED_KIND (-1)
#define MIRA_RATING_BAD_TABLE (-2)
#define MIRA_RATING_BAD_INPUT (-3)
#define MIRA_RATING_BAD_TEST_DATA (-4)
#define MIRA_RATING_DHR_OUT_OF_RANGE (-5)

void CAL210240(const int* kind, const int* rows, const int* columns, const double* inputs,
               const double* block, double* result, int* status);

/* Short English text for a status code, for error logs. Never NULL. */
const char* RatingStatusText(int status);

#ifdef __cplusplus
}
#endif

#endif
