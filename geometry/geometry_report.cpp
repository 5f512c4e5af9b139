#include "geometry/geometry_report.h"

#include "core/report_format.h"

namespace zantrix {

void reportGeometry(const ModelState& model, Dialogue& dialogue) {
    Console& console = dialogue.console;
    Report& report = dialogue.report;

    report.record(listBlankRecord());
    report.record(listBlankRecord());
    both(console, report, Fmt().x(23).t(kGeometryTitle));
    report.record(listBlankRecord());
    both(console, report, "");
    both(console, report, Fmt().x(13).t("Coordinates").x(22).t("Connection").x(3).t("Pulse"));
    both(console, report,
         Fmt().x(6).t("X").x(8).t("Y").x(8).t("Z").x(9).t("Radius").x(6).t("End1  End2").t(
             "   Number"));

    // Every pulse prints its centre point and the radius of its wire.
    for (int i = 1; i <= model.pulseCount; ++i) {
        const int16_t h1 = model.pulseWire(i, 1);
        const int16_t h2 = model.pulseWire(i, 2);
        const int r = pulseCentreWire(model, i);
        const int centre = pulseCentrePoint(model, i);
        both(console, report,
             Fmt()
                 .f(model.pointX(centre), 9, 4)
                 .f(model.pointY(centre), 9, 4)
                 .f(model.pointZ(centre), 9, 4)
                 .x(6)
                 .f(model.wireRadius(r), 6, 4)
                 .x(6)
                 .i(h1, 4)
                 .x(3)
                 .i(h2, 4)
                 .x(5)
                 .i(i, 3));
    }
}

}  // namespace zantrix
