#include "properties/FluidView.h"

namespace fluid {

int UnansweredReadings = 0;

}  // namespace fluid
