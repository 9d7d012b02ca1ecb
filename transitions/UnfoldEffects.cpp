#include "transitions/Families.h"
namespace show {
void UnfoldEffects(TTransThread&, int) {}
}
