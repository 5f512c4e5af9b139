/*
 * Prints a heading and then one row per pulse, sending each row to the console and the report
 * alike. It only reads the model, so the pulse table must already be filled by the segmentation.
 */
#include "geometry/geometry_report.h"

#include <string>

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
         Fmt()
             .x(6)
             .t("X")
             .x(8)
             .t("Y")
             .x(8)
             .t("Z")
             .x(9)
             .t("Radius")
             .x(6)
             .t("End1  End2")
             .t("   Number"));

    // Every pulse prints its centre point and the radius of its wire.
    for (int i = 1; i <= model.pulseCount; ++i) {
        // The signed halves are read raw, so a wire 1 of four segments with both ends free lists
        // its three pulses as 0 1, 1 1 and 1 0.
        const int16_t h1 = model.pulseWire(i, 1);
        const int16_t h2 = model.pulseWire(i, 2);
        const int r = pulseCentreWire(model, i);
        const int centre = pulseCentrePoint(model, i);
        // The order must match the column headings; the integers become floats to share one array,
        // which holds any 16-bit value exactly.
        const float values[] = {model.pointX(centre),   model.pointY(centre),
                                model.pointZ(centre),   model.wireRadius(r),
                                static_cast<float>(h1), static_cast<float>(h2),
                                static_cast<float>(i)};
        std::string row;
        appendRow(row, kGeometryRow, values);
        both(console, report, row);
    }
}

}  // namespace zantrix
