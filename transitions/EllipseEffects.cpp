// EffectId 71-76, ellipses. Not drawn yet: the routine returns at once and the worker's final
// full copy shows the new image.
#include "transitions/Families.h"

namespace show {

void EllipseEffects(TTransThread& /*thread*/, int /*kind*/) {}

}  // namespace show
