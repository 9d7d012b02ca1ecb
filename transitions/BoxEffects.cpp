#include "transitions/Families.h"
namespace show {
void BoxOutEffect(TTransThread&, int) {}
void BoxInEffect(TTransThread&, int) {}
}
