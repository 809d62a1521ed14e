#include "engine/io/browser_storage.h"

#include "engine/core/log.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

namespace engine {
namespace {

// The formatter reads JavaScript as C++ (and would split its => and ===), so it leaves these blocks be.

// clang-format off
EM_JS(void, startPersisting, (), {
  const state = Module.persistentStorage || (Module.persistentStorage = {copying: false, asked: false, failure: null});
  state.asked = true;
  if (state.copying) return;
  const copy = () => {
    state.copying = true;
    state.asked = false;
    FS.syncfs(false, (error) => {
      state.copying = false;
      if (error) state.failure = String(error && error.message || error);
      if (state.asked) copy();
    });
  };
  copy();
});
// clang-format on

// clang-format off
EM_JS(int, persistingDone, (), {
  const state = Module.persistentStorage;
  return !state || (!state.copying && !state.asked);
});
// clang-format on

// The last copy's failure, once (malloc'd; null when there was none).
// clang-format off
EM_JS(char*, takePersistFailure, (), {
  const state = Module.persistentStorage;
  if (!state || state.failure === null) return 0;
  const failure = state.failure;
  state.failure = null;
  return allocateUTF8(failure);
});
// clang-format on

}  // namespace

void persistBrowserStorage() { startPersisting(); }

bool browserStoragePersisted() {
  if (char* failure = takePersistFailure()) {
    log().warn(std::string("could not keep the data folder in the browser's storage: ") + failure);
    std::free(failure);
  }
  return persistingDone() != 0;
}

}  // namespace engine
