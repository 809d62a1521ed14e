/*
 * Makes the wave's bubbles one by one in a sequence that pauses after each. Each bubble is placed
 * first and then handed to startBubble(), which passes its values to the script on its child 0.
 */
#include "menus/decoration_wave.h"

#include "content/process_state.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "menus/screen_parts.h"
#include "quiz/bubble_script.h"

namespace menus {

bool startBubble(engine::Object& bubble, int kind, float time, int range) {
  engine::Object* body = bubble.child(0);
  auto* script = body ? body->get<quiz::bubbleScript>() : nullptr;
  if (!script) {
    engine::log().warn("bubble " + bubble.name() + " has no bubbleScript on its child 0; not started");
    return false;
  }
  // The script gets its values by position: kind, time, range.
  script->startAnimationFromOut(nlohmann::json::array({kind, time, range}));
  return true;
}

engine::Sequence decorationWave(engine::TemplateRef bubbleTemplate, DecorationWave wave) {
  state::MainScript::pressBubble = true;
  for (int i = 0; i < wave.bubbles; ++i) {
    // Looked up again for each bubble, because the scene can change during the waits.
    engine::Object* others = sceneObjectTagged("others");
    if (others && bubbleTemplate) {
      // With 4 kinds, bubbles 0 to 3 get kinds 1 to 4 and bubble 4 gets 1 again; kinds must not be
      // 0.
      int kind = i % wave.kinds + 1;
      engine::Object& bubble = engine::runtime().instantiate(*bubbleTemplate.layout, *others);
      bubble.setLocalPosition({-600, -600, 0});
      // One bubble less in a decoration wave is nothing the child would miss.
      if (!startBubble(bubble, kind, wave.time, kind)) bubble.destroy();
    }
    // Skipped bubbles wait too, which keeps the rhythm.
    co_await engine::wait(wave.waitAfterEach);
  }
}

}  // namespace menus
