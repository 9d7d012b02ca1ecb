// EffectId 77-95, polygons and clocks. Not drawn yet: the routine returns at once and the worker's final
// full copy shows the new image.
#include "transitions/Families.h"

namespace show {

void PolygonEffects(TTransThread& /*thread*/, int /*kind*/) {}

}  // namespace show
