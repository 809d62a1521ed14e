// The table of behaviour types that layouts name.
#pragma once

namespace app {

void registerBehaviourTypes();

}  // namespace app
