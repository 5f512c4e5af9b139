#include "farfield/pattern.h"

namespace zantrix {

void writePattern(ModelState& model, Dialogue& dialogue) { (void)model, (void)dialogue; }

}  // namespace zantrix
