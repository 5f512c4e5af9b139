#pragma once
// Whether a step worked, and why not: the one form in which the library's
// and the companions' steps hand back a failure as a value. A result that
// can fail derives from Outcome (its other members are the result) or holds
// one; ok is false until the step has worked, and error then says why not
// in words a user reads (a refusal may hold several lines).

#include <string>
#include <utility>

namespace zantrix {

struct Outcome {
    bool ok = false;
    std::string error;  // empty when ok

    static Outcome success() { return {true, {}}; }
    static Outcome failure(std::string why) { return {false, std::move(why)}; }
};

}  // namespace zantrix
