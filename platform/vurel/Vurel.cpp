// The variable-speed compressor model behind VurelModel.h (equations in
// README.md). The model table is read at every call: a caller runs the
// model once per outer update, and a table edited between runs is taken.

#include "platform/vurel/VurelModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kBtuPerHourPerWatt = 3.412;
constexpr double kMinutesPerHour = 60.0;
// Values of one model table row.
constexpr int kRowValues = 15;

struct ModelRow {
    int Id = 0;
    double RatedSpeed = 0.0;     // [rpm]
    double RatioMin = 0.0;       // speed ratio range [-]
    double RatioMax = 0.0;
    double Clearance = 0.0;      // clearance over displaced volume [-]
    double ReExpansion = 1.0;    // polytropic exponent of the re-expansion [-]
    double Leakage = 0.0;        // leaked fraction per unit (PR - 1) at speed ratio 1 [-]
    double PressureRatioMax = 1.0;
    double EtaInternalMax = 1.0; // at the built-in pressure ratio [-]
    double DesignRatio = 1.0;    // built-in pressure ratio [-]
    double InternalCurvature = 0.0;
    double FrictionLinear = 0.0;     // [W] per speed ratio
    double FrictionQuadratic = 0.0;  // [W] per speed ratio squared
    double EtaMotorMax = 1.0;    // motor and inverter at speed ratio 1 [-]
    double MotorCurvature = 0.0;
};

bool Valid(const ModelRow& r)
{
    return r.RatedSpeed > 0.0 && r.RatioMin > 0.0 && r.RatioMax >= r.RatioMin && r.Clearance >= 0.0 &&
           r.ReExpansion >= 1.0 && r.Leakage >= 0.0 && r.PressureRatioMax > 1.0 && r.EtaInternalMax > 0.0 &&
           r.EtaInternalMax <= 1.0 && r.DesignRatio >= 1.0 && r.InternalCurvature >= 0.0 &&
           r.FrictionLinear >= 0.0 && r.FrictionQuadratic >= 0.0 && r.EtaMotorMax > 0.0 && r.EtaMotorMax <= 1.0 &&
           r.MotorCurvature >= 0.0;
}

// The row of `id`; VUREL_BAD_TABLE for a file that cannot be read, a row
// of another count of numbers, a bad value or an id given twice.
int FindRow(const char* path, int id, ModelRow& found)
{
    std::ifstream in(path);
    if (!in) return VUREL_BAD_TABLE;
    std::vector<int> ids;
    bool have = false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t bang = line.find('!');
        if (bang != std::string::npos) line.erase(bang);
        for (char& c : line)
            if (c == ',' || c == ';' || c == '\t') c = ' ';
        std::istringstream tokens(line);
        std::vector<double> v;
        std::string token;
        while (tokens >> token) {
            char* end = nullptr;
            const double x = std::strtod(token.c_str(), &end);
            if (end == token.c_str() || *end != '\0' || !std::isfinite(x)) return VUREL_BAD_TABLE;
            v.push_back(x);
        }
        if (v.empty()) continue;
        if (static_cast<int>(v.size()) != kRowValues || v[0] != std::floor(v[0])) return VUREL_BAD_TABLE;
        ModelRow r{static_cast<int>(v[0]), v[1], v[2], v[3], v[4], v[5], v[6], v[7],
                   v[8], v[9], v[10], v[11], v[12], v[13], v[14]};
        if (!Valid(r)) return VUREL_BAD_TABLE;
        for (int seen : ids)
            if (seen == r.Id) return VUREL_BAD_TABLE;
        ids.push_back(r.Id);
        if (r.Id == id) {
            found = r;
            have = true;
        }
    }
    return have ? VUREL_OK : VUREL_UNKNOWN_MODEL;
}

bool Positive(double x) { return std::isfinite(x) && x > 0.0; }

}  // namespace

extern "C" int VurelCompressorRun(const char* table_path, const VurelPoint* point, double* mass_flow, double* power,
                                  VurelDetail* detail)
{
    if (table_path == nullptr || point == nullptr || mass_flow == nullptr || power == nullptr) return VUREL_BAD_INPUT;
    ModelRow m;
    const int found = FindRow(table_path, point->model_id, m);
    if (found != VUREL_OK) return found;

    const VurelPoint& p = *point;
    if (!Positive(p.speed) || !Positive(p.p_suc) || !Positive(p.p_dis) || !Positive(p.v_suc) ||
        !Positive(p.displacement) || !std::isfinite(p.h_suc) || !std::isfinite(p.h_dis_s) ||
        !std::isfinite(p.reference_speed))
        return VUREL_BAD_INPUT;
    // An isentropic discharge below the suction enthalpy is no compression.
    if (p.h_dis_s < p.h_suc - 1e-9 * std::fabs(p.h_suc)) return VUREL_BAD_INPUT;

    const double nRef = p.reference_speed > 0.0 ? p.reference_speed : m.RatedSpeed;
    const double ratio = p.speed / nRef;
    const double pr = p.p_dis / p.p_suc;
    if (ratio < m.RatioMin || ratio > m.RatioMax) return VUREL_OUT_OF_RANGE;
    if (pr < 1.0 - 1e-12 || pr > m.PressureRatioMax) return VUREL_OUT_OF_RANGE;
    const double prUsed = std::max(pr, 1.0);

    // Volumetric efficiency: the clearance gas re-expands polytropically
    // before fresh gas enters; gas leaks back through fixed gaps, in
    // proportion to the pressure rise and the time of a revolution.
    const double etaClearance = 1.0 + m.Clearance - m.Clearance * std::pow(prUsed, 1.0 / m.ReExpansion);
    const double leakage = m.Leakage * (prUsed - 1.0) / ratio;
    const double etaV = etaClearance - leakage;
    if (!(etaV > 0.0)) return VUREL_OUT_OF_RANGE;
    const double flow = etaV * p.displacement * p.speed * kMinutesPerHour / p.v_suc;

    // Power: the isentropic power over an internal efficiency that falls
    // with the mismatch of the pressure ratio and the built-in one (under-
    // and over-compression), friction growing with speed, and a motor and
    // inverter best at the reference speed.
    const double isentropic = flow * (std::max(p.h_dis_s, p.h_suc) - p.h_suc) / kBtuPerHourPerWatt;
    const double mismatch = std::log(prUsed / m.DesignRatio);
    const double etaInternal = m.EtaInternalMax / (1.0 + m.InternalCurvature * mismatch * mismatch);
    const double friction = m.FrictionLinear * ratio + m.FrictionQuadratic * ratio * ratio;
    const double etaMotor = m.EtaMotorMax - m.MotorCurvature * (ratio - 1.0) * (ratio - 1.0);
    if (!(etaMotor > 0.0)) return VUREL_OUT_OF_RANGE;
    const double electrical = (isentropic / etaInternal + friction) / etaMotor;
    if (!std::isfinite(flow) || !std::isfinite(electrical) || !(electrical > 0.0)) return VUREL_OUT_OF_RANGE;

    *mass_flow = flow;
    *power = electrical;
    if (detail != nullptr) {
        detail->speed_ratio = ratio;
        detail->pressure_ratio = pr;
        detail->eta_clearance = etaClearance;
        detail->leakage = leakage;
        detail->eta_volumetric = etaV;
        detail->isentropic_power = isentropic;
        detail->eta_internal = etaInternal;
        detail->friction_power = friction;
        detail->eta_motor_inverter = etaMotor;
    }
    return VUREL_OK;
}

extern "C" const char* VurelStatusText(int status)
{
    switch (status) {
    case VUREL_OK: return "model run";
    case VUREL_UNKNOWN_MODEL: return "unknown compressor model id";
    case VUREL_BAD_TABLE: return "model table missing or bad";
    case VUREL_BAD_INPUT: return "bad operating point";
    case VUREL_OUT_OF_RANGE: return "operating point out of the model's range";
    default: return "unknown status";
    }
}
