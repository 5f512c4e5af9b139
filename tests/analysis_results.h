#pragma once
// Two results of the analysis interface compared value by value, every real
// to its last bit: the tests of the written fill, the engine and the
// interface hold two ways to the same pass to that.

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>

#include "app/analysis.h"
#include "tests/test_support.h"

namespace zantrix::testing {

// Every value of `got` is the one of `want`: the refusal, the singular
// matrix, the Source Data, the input power, the pulse currents, the
// pattern, the health check and the warning codes.
inline void expectSameAnalysis(const AnalysisResult& want, const AnalysisResult& got) {
    EXPECT_EQ(got.ok, want.ok);
    EXPECT_EQ(got.error, want.error);
    EXPECT_EQ(got.singularMatrix, want.singularMatrix);
    EXPECT_EQ(got.warningCodes, want.warningCodes);
    ASSERT_EQ(got.sources.size(), want.sources.size());
    for (size_t s = 0; s < want.sources.size(); ++s) {
        const SourceResult& a = want.sources[s];
        const SourceResult& b = got.sources[s];
        EXPECT_EQ(b.pulse, a.pulse) << "source " << s;
        EXPECT_EQ(b.impedanceDefined, a.impedanceDefined) << "source " << s;
        for (const auto& [x, y] : {std::pair{a.voltageRe, b.voltageRe},
                                   {a.voltageIm, b.voltageIm},
                                   {a.currentRe, b.currentRe},
                                   {a.currentIm, b.currentIm},
                                   {a.impedanceRe, b.impedanceRe},
                                   {a.impedanceIm, b.impedanceIm},
                                   {a.power, b.power}})
            EXPECT_EQ(bitsOf(y), bitsOf(x)) << "source " << s << ": " << y << " against " << x;
    }
    EXPECT_EQ(bitsOf(got.inputPower), bitsOf(want.inputPower));
    ASSERT_EQ(got.pulseCurrents.size(), want.pulseCurrents.size());
    for (size_t k = 0; k < want.pulseCurrents.size(); ++k) {
        EXPECT_EQ(bitsOf(got.pulseCurrents[k].first), bitsOf(want.pulseCurrents[k].first))
            << "pulse " << k + 1;
        EXPECT_EQ(bitsOf(got.pulseCurrents[k].second), bitsOf(want.pulseCurrents[k].second))
            << "pulse " << k + 1;
    }
    EXPECT_EQ(got.radarCrossSection, want.radarCrossSection);
    EXPECT_EQ(got.gainUndefined, want.gainUndefined);
    ASSERT_EQ(got.pattern.size(), want.pattern.size());
    for (size_t k = 0; k < want.pattern.size(); ++k) {
        const PatternRow& a = want.pattern[k];
        const PatternRow& b = got.pattern[k];
        for (const auto& [x, y] : {std::pair{a.zenith, b.zenith},
                                   {a.azimuth, b.azimuth},
                                   {a.vertical, b.vertical},
                                   {a.horizontal, b.horizontal},
                                   {a.total, b.total},
                                   {a.verticalPhase, b.verticalPhase},
                                   {a.horizontalPhase, b.horizontalPhase}})
            EXPECT_EQ(bitsOf(y), bitsOf(x)) << "pattern row " << k << ": " << y << " against " << x;
    }
    EXPECT_EQ(got.health.checked, want.health.checked);
    EXPECT_EQ(got.health.sound, want.health.sound);
    EXPECT_EQ(got.health.message, want.health.message);
}

}  // namespace zantrix::testing
