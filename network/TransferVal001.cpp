#include "network/TransferVal001.h"

#include <algorithm>
#include <cmath>
#include <sstream>

int TransferVal001::Connect(Parameter* end, SolvVariable* variable)
{
    if (endCount_ >= 2) {
        Log().RaiseError("TransferVal001::ConnectVariable", "exceed max allowed num");
        return -1;
    }
    if (end == nullptr) {
        Log().RaiseError("TransferVal001::ConnectVariable", "no record to connect");
        return -1;
    }
    ends_[endCount_] = end;
    variables_[endCount_] = variable;
    if (endCount_ == 0) unitRelation_ = 1;
    else if (end->InternalUnit.Code != ends_[0]->InternalUnit.Code) unitRelation_ = 2;
    ++endCount_;
    return 0;
}

int TransferVal001::ConnectVariable(Parameter* end)
{
    return Connect(end, nullptr);
}

int TransferVal001::ConnectVariable(SolvVariable* end)
{
    return Connect(end, end);
}

void TransferVal001::SetRange(double a, double b, bool keepDirection)
{
    if (a < b) {
        rangeLower_ = a;
        rangeUpper_ = b;
        direction_ = 1;
    } else if (a > b) {
        rangeLower_ = b;
        rangeUpper_ = a;
        direction_ = -1;
    } else {
        direction_ = 0;
    }
    lower_ = rangeLower_;
    upper_ = rangeUpper_;
    stopReported_ = false;
    if (!keepDirection) direction_ = 0;
}

bool TransferVal001::Update(int pass)
{
    if (direction_ != 0 || endCount_ < 2) return false;
    Parameter& source = *ends_[0];
    Parameter& target = *ends_[1];

    double v = source.InternalUnit.Convert(target.InternalUnit, source.Value);
    // Late in a run the value is damped against the previous one; a transfer
    // that has never passed a value has nothing to damp against.
    if (pass > 15 && previous_ != kNoValue) v = 0.5 * (v + previous_);
    v = v < lower_ ? lower_ : std::min(v, upper_);

    bool changed = false;
    SolvVariable* guessTarget = variables_[1];
    if (mode_ == 'G' && passCounter_ > 5 && guessTarget != nullptr) {
        guessTarget->SetInitialized(false);
        guessTarget->SetGuess(v);
        guessTarget->SetTransMode('G');
    } else {
        target.Value = v;
        // Relative change against the sum of both values; values of opposite
        // sign that cancel have no scale, so any difference counts then.
        const double sum = std::fabs(previous_ + v);
        const double difference = std::fabs(previous_ - v);
        changed = sum > 0.0 ? difference / sum > 0.01 : difference > 0.0;
    }
    ++passCounter_;
    previous_ = v;
    return changed;
}

bool TransferVal001::Bisect()
{
    if (direction_ == 0 || endCount_ < 2) return false;
    Parameter& source = *ends_[0];
    const double t = ends_[1]->Value;
    const double T = targetValue_;

    // The bracket's width relative to the range; a range symmetric about 0
    // has no such scale and is measured against its own width instead.
    double scale = std::fabs(rangeUpper_ + rangeLower_);
    if (scale == 0.0) scale = std::fabs(rangeUpper_ - rangeLower_);
    const double width = scale > 0.0 ? std::fabs((upper_ - lower_) / scale) : 0.0;
    const bool met = std::fabs(T) > 1e-5 ? std::fabs((t - T) / T) < 0.005 : std::fabs(t - T) < 0.01;
    const bool goOn = width > 0.005 && !met;

    const double g = source.Value;
    const bool above = t > T;
    if (direction_ == 1) {
        if (above) upper_ = g;
        else lower_ = g;
    } else {
        if (above) lower_ = g;
        else upper_ = g;
    }
    // A finished search leaves the source at the value that was solved, so
    // that the run's results and its inputs belong together.
    if (goOn) {
        source.Value = 0.5 * (lower_ + upper_);
    } else if (!met && !stopReported_) {
        std::ostringstream message;
        message << "bisection ended without reaching its target: target " << T << ", reached " << t
                << " with the source at " << g;
        Log().RaiseWarning("TransferVal001::Bisect", message.str());
        stopReported_ = true;
    }
    return goOn;
}
