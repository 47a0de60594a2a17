#ifndef MIRA_VUREL_MODEL_H
#define MIRA_VUREL_MODEL_H
/* Our variable-speed compressor model: refrigerant mass flow and electrical
 * power of a rotary variable-speed compressor at one operating point, from
 * a displacement, a volumetric efficiency (clearance re-expansion and
 * leakage) and a shaft power (isentropic power with internal, mechanical and
 * motor-inverter losses by speed ratio). README.md beside this header gives
 * the equations, the model table and the status codes.
 *
 * English units throughout: F, psia, Btu/lbm, ft3/lbm, ft3 per revolution,
 * rpm; results in lbm/h and W. */

#ifdef __cplusplus
extern "C" {
#endif

/* Status codes. */
#define VUREL_OK 0
#define VUREL_UNKNOWN_MODEL (-1)  /* no row of the model table has the id */
#define VUREL_BAD_TABLE (-2)      /* the table cannot be read or holds a bad row */
#define VUREL_BAD_INPUT (-3)      /* a missing argument, a value not finite or not positive */
#define VUREL_OUT_OF_RANGE (-4)   /* speed ratio or pressure ratio outside the model's range */

/* One operating point. */
typedef struct VurelPoint {
    int model_id;           /* id of the model table row */
    double reference_speed; /* speed at ratio 1 [rpm]; <= 0: the row's rated speed */
    double speed;           /* shaft speed [rpm] */
    double t_suc_sat;       /* suction dew temperature [F] */
    double t_dis_sat;       /* discharge dew temperature [F] */
    double p_suc;           /* suction pressure [psia] */
    double p_dis;           /* discharge pressure [psia] */
    double h_suc;           /* suction enthalpy [Btu/lbm] */
    double v_suc;           /* suction specific volume [ft3/lbm] */
    double h_dis_s;         /* isentropic discharge enthalpy [Btu/lbm] */
    double superheat;       /* suction superheat [R]; minus the quality when wet */
    double displacement;    /* displaced volume [ft3 per revolution] */
} VurelPoint;

/* Intermediate results, for callers that want to see the model at work. */
typedef struct VurelDetail {
    double speed_ratio;         /* speed / reference speed [-] */
    double pressure_ratio;      /* p_dis / p_suc [-] */
    double eta_clearance;       /* clearance re-expansion term [-] */
    double leakage;             /* leaked fraction of the displaced flow [-] */
    double eta_volumetric;      /* eta_clearance - leakage [-] */
    double isentropic_power;    /* [W] */
    double eta_internal;        /* indicated over isentropic work [-] */
    double friction_power;      /* mechanical loss [W] */
    double eta_motor_inverter;  /* shaft over electrical power [-] */
} VurelDetail;

/* Runs the model of `point->model_id` from the model table at `table_path`.
 * VUREL_OK with *mass_flow [lbm/h] and *power [W] written, or a negative
 * status with both left as they were. `detail` may be null. */
int VurelCompressorRun(const char* table_path, const VurelPoint* point, double* mass_flow, double* power,
                       VurelDetail* detail);

/* A short English text of a status code. */
const char* VurelStatusText(int status);

/* The model table's name below the data tree (TAVOMIRA). */
#define VUREL_TABLE_NAME "vurel/VurelModels.dat"

#ifdef __cplusplus
}
#endif

#endif
