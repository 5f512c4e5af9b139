#include "geometry/geometry_report.h"

#include <algorithm>

namespace zantrix {

void reportGeometry(const ModelState& model, Dialogue& dialogue) {
    Console& console = dialogue.console;
    Report& report = dialogue.report;

    report.record(listBlankRecord());
    report.record(listBlankRecord());
    both(console, report, Fmt().x(23).t("***** Antenna Geometry *****"));
    report.record(listBlankRecord());
    both(console, report, "");
    both(console, report, Fmt().x(13).t("Coordinates").x(22).t("Connection").x(3).t("Pulse"));
    both(console, report,
         Fmt().x(6).t("X").x(8).t("Y").x(8).t("Z").x(9).t("Radius").x(6).t("End1  End2").t(
             "   Number"));

    // The cursor walks the point table so that every pulse of a wire with at
    // least two pulses prints its centre point.
    int cursor = 0;
    for (int i = 1; i <= model.pulseCount; ++i) {
        const int16_t h1 = model.pulseWire(i, 1);
        const int16_t h2 = model.pulseWire(i, 2);
        const int r = std::max(h1, h2);
        ++cursor;
        if (h2 > 0 && h2 > h1) ++cursor;
        both(console, report,
             Fmt()
                 .f(model.pointX(cursor), 9, 4)
                 .f(model.pointY(cursor), 9, 4)
                 .f(model.pointZ(cursor), 9, 4)
                 .x(6)
                 .f(model.wireRadius(r), 6, 4)
                 .x(6)
                 .i(h1, 4)
                 .x(3)
                 .i(h2, 4)
                 .x(5)
                 .i(i, 3));
        if (h1 > h2) ++cursor;
    }
}

}  // namespace zantrix
