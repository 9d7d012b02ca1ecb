// EffectId 115-116, crossfade and fade to black. Not drawn yet: the routine returns at once and the worker's final
// full copy shows the new image.
#include "transitions/Families.h"

namespace show {

void FadeEffects(TTransThread& /*thread*/, int /*kind*/) {}

}  // namespace show
