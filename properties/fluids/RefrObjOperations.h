#pragma once
// The property operations of RefrPropBase001 as one list of overrides, for
// the fluid objects that answer them all (the table-backed RefrObj003 and
// the library-backed RefrObj002 built on it). A class states the list once
// inside its body; what each operation means, its units and its failure
// answer are those of RefrPropBase001, slot by slot.

// Slots 4-19: properties at a state and the values of a pair of state
// values.
#define REFR_OBJ_STATE_OPERATIONS                                                                                   \
    double PropTXPth(int code, TXP state, const std::string& name, int unit, bool saturatedOnly,                   \
                     double concentration, int flag) override;                                                     \
    double PropTXPtr(int code, TXP state, const std::string& name, int unit, bool saturatedOnly,                   \
                     double concentration, int flag) override;                                                     \
    double PStoH(const std::string& name, double P, double s, int unit, double concentration, int flag) override;  \
    double PXtoH(const std::string& name, double P, double X, int unit, double concentration, int flag) override;  \
    double TXtoP(const std::string& name, double T, double X, int unit, double concentration, int flag) override;  \
    double PTtoV(const std::string& name, double P, double T, int unit, double concentration, int flag) override;  \
    double PHtoV(const std::string& name, double P, double h, int unit, double concentration, int flag) override;  \
    double PXtoV(const std::string& name, double P, double X, int unit, double concentration, int flag) override;  \
    double PXtoT(const std::string& name, double P, double X, int unit, double concentration, int flag) override;  \
    double PHtoT(const std::string& name, double P, double h, int unit, double concentration, int flag) override;  \
    double PHtoX(const std::string& name, double P, double h, int unit, double concentration, int flag) override;  \
    double PTtoHvap(const std::string& name, double P, double T, double vGuess, int unit, double concentration,    \
                    int flag) override;                                                                            \
    double PTtoHliq(const std::string& name, double P, double T, int unit, double concentration, int flag)         \
        override;                                                                                                  \
    double PHtoTliq(const std::string& name, double P, double h, int unit, double concentration, int flag)         \
        override;                                                                                                  \
    double PHtoSupSub(const std::string& name, double P, double h, int unit, double concentration, int flag)       \
        override;                                                                                                  \
    double PSupSubtoH(const std::string& name, double P, double supSub, int unit, double concentration, int flag)  \
        override;

// Slots 20-25: the saturated properties, the molar mass [g/mol], the
// concentration and the state of a density and a temperature.
#define REFR_OBJ_SATURATED_OPERATIONS                                                                               \
    int PtoSatTransport(const std::string& name, double P, double& muLiquid, double& muVapour, double& kLiquid,    \
                        double& kVapour, double& cpLiquid, double& cpVapour, int unit, double concentration)       \
        override;                                                                                                  \
    int TtoSatLiqTransport(const std::string& name, double T, double& muLiquid, double& kLiquid,                   \
                           double& cpLiquid, int unit, double concentration) override;                             \
    int PtoSatProps(const std::string& name, double P, double& vLiquid, double& vVapour, double& hLiquid,          \
                    double& hLatent, double& hVapour, int unit, double concentration) override;                    \
    double MolarMass() override;                                                                                   \
    void LetConcentration(const std::string& name, double concentration) override;                                 \
    TXP TDtoTXP(double density, double T, const std::string& name, int unit, double concentration, int flag)       \
        override;
