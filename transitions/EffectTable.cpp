/*
 * Checks at compile time that each table entry sits at the index equal to its id, and maps a
 * family to the routine that draws it.
 */
#include "transitions/EffectTable.h"

namespace show {

static_assert(
    [] {
      // The bound is inclusive because entry 0 counts too: ids 0 to 116 make 117 entries.
      for (int i = 0; i <= kEffectCount; ++i)
        if (kEffectTable[std::size_t(i)].id != i) return false;
      return true;
    }(),
    "the effect table is indexed by EffectId");

FamilyRoutine routineOf(EffectFamily family) {
  switch (family) {
    case EffectFamily::PlainCopy:
      return nullptr;
    case EffectFamily::Slide:
      return slideEffects;
    case EffectFamily::Unfold:
      return unfoldEffects;
    case EffectFamily::LineDrop:
      return lineDropEffects;
    case EffectFamily::BoxOut:
      return boxOutEffect;
    case EffectFamily::BoxIn:
      return boxInEffect;
    case EffectFamily::Ellipse:
      return ellipseEffects;
    case EffectFamily::Polygon:
      return polygonEffects;
    case EffectFamily::RandomShape:
      return randomShapeEffects;
    case EffectFamily::SweepInOut:
      return sweepInOutEffects;
    case EffectFamily::Zoom:
      return zoomEffects;
    case EffectFamily::Fade:
      return fadeEffects;
  }
  // Reached only by a value that is no enumerator; PlainCopy also gives nullptr, so test before
  // calling.
  return nullptr;
}

}  // namespace show
