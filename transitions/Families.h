// Every effect family is one routine with this one signature: the worker gives it the images,
// the target, the presentations and the pacing; kind selects the effect within the family
// (the kind of each EffectId is in the effect table, EffectTable.h).
//
// A family reads thread.stepCount(), changes the target only through PresentNew/outgoing/Work,
// paces each frame with FrameStart and WaitFrame, returns as soon as it finds thread.aborted()
// set, and frees what it made. The worker makes the final full copy after it returns.
#pragma once

namespace show {

class TransitionWorker;

using FamilyRoutine = void (*)(TransitionWorker& thread, int kind);

// EffectId 1-22: slides, doors, iris, jaws, columns, blinds (SlideEffects.cpp).
void slideEffects(TransitionWorker& thread, int kind);
// EffectId 23-64, kinds 1-42: unfolds, lines, cross lines, sweeps, downloads (UnfoldEffects.cpp).
void unfoldEffects(TransitionWorker& thread, int kind);
// EffectId 65-68, kinds 1-4 (BoxEffects.cpp).
void lineDropEffects(TransitionWorker& thread, int kind);
// EffectId 69 and 70; kind is unused (BoxEffects.cpp).
void boxOutEffect(TransitionWorker& thread, int kind);
void boxInEffect(TransitionWorker& thread, int kind);
// EffectId 71-76, kinds 1-6 (EllipseEffects.cpp).
void ellipseEffects(TransitionWorker& thread, int kind);
// EffectId 77-95, kinds 1-19: polygons and clocks (PolygonEffects.cpp).
void polygonEffects(TransitionWorker& thread, int kind);
// EffectId 96-100, kinds 1-5: random shapes (RandomEffects.cpp).
void randomShapeEffects(TransitionWorker& thread, int kind);
// EffectId 101-102, kinds 1-2: sweeps in and out (RandomEffects.cpp).
void sweepInOutEffects(TransitionWorker& thread, int kind);
// EffectId 103-114, kinds 1-12 (ZoomEffects.cpp).
void zoomEffects(TransitionWorker& thread, int kind);
// EffectId 115-116, kinds 1-2: crossfade, fade to black (FadeEffects.cpp).
void fadeEffects(TransitionWorker& thread, int kind);

}  // namespace show
