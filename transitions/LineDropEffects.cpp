/*
 * Returns at once without presenting a frame, leaving worker state untouched.
 */
#include "transitions/Families.h"
namespace show {
void LineDropEffects(TTransThread&, int) {}
}
