// The component types the engine itself provides, by the names layouts use.
#include "engine/button.h"
#include "engine/layout.h"

namespace engine {

void registerEngineComponents(ComponentTypes& types) { types.add<Button>("Button"); }

}  // namespace engine
