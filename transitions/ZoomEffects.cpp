// EffectId 103-114, zooms. Not drawn yet: the routine returns at once and the worker's final
// full copy shows the new image.
#include "transitions/Families.h"

namespace show {

void ZoomEffects(TTransThread& /*thread*/, int /*kind*/) {}

}  // namespace show
