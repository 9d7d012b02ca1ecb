// EffectId 96-100 (random shapes) and 101-102 (sweeps in and out). Not drawn yet: the
// routines return at once and the worker's final full copy shows the new image.
#include "transitions/Families.h"

namespace show {

void RandomShapeEffects(TTransThread& /*thread*/, int /*kind*/) {}

void SweepInOutEffects(TTransThread& /*thread*/, int /*kind*/) {}

}  // namespace show
