#include "numerics/Timer.h"

#include <chrono>
#include <cstdint>

int GetMillisecondTime()
{
    using namespace std::chrono;
    const auto now = system_clock::now().time_since_epoch();
    const auto seconds = duration_cast<std::chrono::seconds>(now).count();
    const auto millis = duration_cast<milliseconds>(now).count() - seconds * 1000;
    // Unsigned arithmetic wraps without overflow; the conversion back to a
    // 32-bit int is modular.
    const std::uint32_t value =
        static_cast<std::uint32_t>(seconds) * 1000u + static_cast<std::uint32_t>(millis);
    return static_cast<std::int32_t>(value);
}
