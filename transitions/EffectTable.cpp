#include "transitions/EffectTable.h"

namespace show {

static_assert(
    [] {
      for (int i = 0; i <= kEffectCount; ++i)
        if (kEffectTable[std::size_t(i)].id != i) return false;
      return true;
    }(),
    "the effect table is indexed by EffectId");

FamilyRoutine RoutineOf(EffectFamily family) {
  switch (family) {
    case EffectFamily::PlainCopy:
      return nullptr;
    case EffectFamily::Slide:
      return SlideEffects;
    case EffectFamily::Unfold:
      return UnfoldEffects;
    case EffectFamily::LineDrop:
      return LineDropEffects;
    case EffectFamily::BoxOut:
      return BoxOutEffect;
    case EffectFamily::BoxIn:
      return BoxInEffect;
    case EffectFamily::Ellipse:
      return EllipseEffects;
    case EffectFamily::Polygon:
      return PolygonEffects;
    case EffectFamily::RandomShape:
      return RandomShapeEffects;
    case EffectFamily::SweepInOut:
      return SweepInOutEffects;
    case EffectFamily::Zoom:
      return ZoomEffects;
    case EffectFamily::Fade:
      return FadeEffects;
  }
  return nullptr;
}

}  // namespace show
