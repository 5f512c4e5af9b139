#pragma once
// Reading an answer file as an answer set: the first pass of the file
// through the program's own readers (readAnswerFile of app/analysis.h), so
// that exactly what the program takes is exported. The lines after the last
// answer that an imported file carries ("About this structure") become the
// set's comments.

#include <string>
#include <vector>

#include "decks/nec_model.h"

namespace zantrix::nec {

struct AnswerReading {
    AnswerSet answers;
    std::string error;  // empty when the file was read
};

AnswerReading readAnswerSet(const std::string& text);

// The sources and loads of an imported answer file that no longer lie where
// the import put them: each comment "the deck's segment S of tag T, at F of
// wire W" says on which wire and how far along it the deck's segment lies,
// and the pulse the answer gives now lies elsewhere (a wire's segment count
// changed, renumbering every later pulse). One sentence each, without
// "Warning: "; none for answer files without such comments.
std::vector<std::string> movedFeeds(const std::string& text, const AnswerSet& answers);

}  // namespace zantrix::nec
