#pragma once
// The record formats of OUTPUT that are read back: the titles of its
// sections and the fixed columns of its table rows, as column tables that
// the writers (the pattern, the current table) and the report layer's
// reader share, so that the two cannot drift apart.

#include <cstddef>
#include <string>

#include "core/records.h"

namespace zantrix {

// The titles of the report's sections, as printed after their blanks.
inline constexpr char kAntennaPatternTitle[] = "*** Antenna Pattern Data ***";
inline constexpr char kRadarCrossSectionTitle[] = "*** Radar Cross Section Data ***";
inline constexpr char kCurrentTableTitle[] = "*** Current data ***";
inline constexpr char kGeometryTitle[] = "***** Antenna Geometry *****";
inline constexpr char kSourceDataTitle[] = "***Source Data ***";
inline constexpr char kProgramControlTitle[] = "*** Program Control Data ***";
// The blanks before the titles of the far-field sections and of the current
// table.
constexpr int kPatternTitleIndent = 28;
constexpr int kCurrentTableTitleIndent = 32;

// One field of a table row: the blanks before it (nX), its width and its
// decimals (Fw.d), or kIntegerField for an integer (Iw).
constexpr int kIntegerField = -1;
struct RecordField {
    int blanks;
    int width;
    int decimals;
    const char* name;  // what the field holds, for a reader's messages
};

// A row of a far-field section: (4X,F5.1,6X,F5.1,6X,F8.3,5X,F6.1,8X,F8.3,6X,F6.1),
// the zenith and azimuth angles, then level and phase of the horizontal and
// of the vertical component.
inline constexpr RecordField kPatternRow[] = {
    {4, 5, 1, "zenith"},  {6, 5, 1, "azimuth"}, {6, 8, 3, "H level"},
    {5, 6, 1, "H phase"}, {8, 8, 3, "V level"}, {6, 6, 1, "V phase"},
};

// A row of the current table: (2X,I4,10X,F10.7,7X,F10.7,7X,F10.7,7X,F10.5),
// the pulse, then the real and imaginary parts and the amplitude of its
// current in amperes and the phase in degrees.
inline constexpr RecordField kCurrentRow[] = {
    {2, 4, kIntegerField, "pulse"}, {10, 10, 7, "real part"}, {7, 10, 7, "imaginary part"},
    {7, 10, 7, "amplitude"},        {7, 10, 5, "phase"},
};

// The first column (from 0) of field k of a row, and the width of the row.
template <size_t N>
constexpr size_t fieldColumn(const RecordField (&row)[N], size_t k) {
    size_t column = 0;
    for (size_t i = 0; i < k; ++i) column += static_cast<size_t>(row[i].blanks + row[i].width);
    return column + static_cast<size_t>(row[k].blanks);
}
template <size_t N>
constexpr size_t rowWidth(const RecordField (&row)[N]) {
    return fieldColumn(row, N - 1) + static_cast<size_t>(row[N - 1].width);
}

// A row in these columns appended to `out`, values[k] in field k (an
// integer field takes its value as a whole number). A value too wide for
// its field is written as the field's asterisks, as any fixed field is.
template <typename Real, size_t N>
void appendRow(std::string& out, const RecordField (&row)[N], const Real (&values)[N]) {
    for (size_t k = 0; k < N; ++k) {
        out.append(static_cast<size_t>(row[k].blanks), ' ');
        if (row[k].decimals == kIntegerField)
            appendI(out, static_cast<long>(values[k]), row[k].width);
        else
            appendF(out, values[k], row[k].width, row[k].decimals);
    }
}

}  // namespace zantrix
