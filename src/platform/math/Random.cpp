/*
 * Keeps the engine's shared random stream, built on the first State call.
 */
#include "platform/math/Random.h"

namespace platform {

RandomState& Random::State() {
    static RandomState state;
    return state;
}

}  // namespace platform
