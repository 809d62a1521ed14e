/*
 * Keeps one modifiable settings object, built on the first call.
 */
#include "content/deployment.h"

namespace content {

Deployment& deployment() {
  static Deployment settings;
  return settings;
}

}  // namespace content
