#include "solution/source_report.h"

namespace zantrix {

void reportSourceData(ModelState& model, Dialogue& dialogue) {
    (void)dialogue;
    model.inputPower = 0.0f;
}

void reportCurrents(ModelState& model, Dialogue& dialogue) { (void)model, (void)dialogue; }

void reportSingularMatrix(ModelState& model, Dialogue& dialogue) { (void)model, (void)dialogue; }

}  // namespace zantrix
