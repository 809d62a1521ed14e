/*
 * Looks the channels up in the runtime on each call.
 */
#include "content/events.h"

namespace content {

GameEvents& events() { return engine::runtime().service<GameEvents>(); }

}  // namespace content
