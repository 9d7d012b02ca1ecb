#include "transitions/Families.h"
namespace show {
void SlideEffects(TTransThread&, int) {}
}
