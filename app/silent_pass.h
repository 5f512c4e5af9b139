#pragma once
// The analysis interface's silent dialogue: the first pass of a run whose
// console and report write nothing, with a stopped clock, ending at the
// first refusal. It reads an answer file for the interface, and its model
// is the default one that a pass in the written arithmetic solves.

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "app/analysis.h"
#include "app/passes.h"
#include "core/answers.h"
#include "core/dialogue.h"
#include "core/model_state.h"

namespace zantrix {

// The first pass of a run on a dialogue whose console and report write
// nothing, with a stopped clock, that ends at the first refusal.
class SilentPass {
public:
    template <class Answers>
    SilentPass(Answers& answers, Arithmetic arithmetic, int threads, double memoryBytes)
        : model(std::make_unique<ModelState>()),
          reader_(answers, console_),
          dialogue(Dialogue{console_, report_, reader_, [] { return LocalTime{}; }}) {
        setStartUpConstants(*model);
        if (arithmetic == Arithmetic::Precise) applyPreciseCapacity(*model, threads, memoryBytes);
        dialogue.refusalEndsDialogue = true;
    }

    // The questions of the pass: the geometry stage, then the pass entered at
    // program control up to its loads. Returns the refusal or the run-time
    // error that ended them (the latter as runErrorText gives it), empty when
    // every answer was taken.
    template <class RunErrorText>
    std::string ask(RunErrorText runErrorText) {
        try {
            runGeometryStage(*model, dialogue);
            askPassInput(*model, dialogue, PassEntry::ProgramControl);
        } catch (const Refusal& refusal) {
            return refusal.message;
        } catch (const RunError& error) {
            return runErrorText(error);
        }
        return "";
    }

    // The model is large (the 72 x 72 matrix); it is kept off the stack.
    std::unique_ptr<ModelState> model;

private:
    // A console and report that take every character and keep none: the
    // writers treat a stream that refuses characters as a lost console or a
    // failed report file.
    struct DiscardingBuffer : std::streambuf {
        int overflow(int c) override { return traits_type::not_eof(c); }
        std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
    };
    DiscardingBuffer discard_;
    std::ostream sink_{&discard_};
    Console console_{sink_, false};
    Report report_{sink_};
    AnswerReader reader_;

public:
    Dialogue dialogue;
};

// The written arithmetic's solution of the pass whose default model
// `pass.model` holds, filled as the dialogue fills it: the matrix, the
// currents, the health check against the double-precision shadow and the
// values as the report prints them, into `result` (ok set, its warning
// codes kept and those of the check added).
void solveWrittenPass(SilentPass& pass, AnalysisResult& result);

}  // namespace zantrix
