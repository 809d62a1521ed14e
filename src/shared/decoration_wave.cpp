/*
 * Sends decoration bubbles out one by one, looking the layer up again for each because it may
 * vanish during a wait.
 */
#include "shared/decoration_wave.h"

#include "shared/bubble.h"

namespace shared {

engine::Sequence decorationWave(engine::TemplateRef bubbleTemplate, engine::ObjectRef layer, DecorationWave wave) {
  for (int i = 0; i < wave.bubbles; ++i) {
    if (engine::Object* parent = layer.get())
      if (Bubble* bubble = makeBubble(bubbleTemplate, *parent)) {
        // paths must not be 0. With 4 paths, i = 5 gives path 2.
        int path = i % wave.paths + 1;
        bubble->object().setLocalPosition({-600, -600, 0});
        bubble->setOff(decorationKind(path), wave.lifetime, path);
      }
    co_await engine::wait(wave.waitAfterEach);
  }
}

}  // namespace shared
