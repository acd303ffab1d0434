/*
 * Hands out the one shared generator, built on the first call.
 */
#include "editor/pseudo_random.h"

namespace editor {

PseudoRandom& processRandom() {
  static PseudoRandom generator(1);
  return generator;
}

}  // namespace editor
