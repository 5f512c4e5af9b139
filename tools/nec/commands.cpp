/*
 * Carries out the import command as a chain: the deck file becomes text, readDeck parses it,
 * importDeck turns it into answers and writeAnswers into the text to deliver. The first three
 * stages can end the run before any output is opened, so a refused deck leaves an existing output
 * file untouched. Messages go to `notes`, so that `out` carries the result alone.
 */
#include "tools/nec/commands.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/nec/answer_writer.h"
#include "tools/nec/deck_import.h"
#include "tools/nec/deck_reader.h"

namespace zantrix::nec {

namespace {

bool readFile(const std::string& path, std::string& text, std::ostream& notes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        notes << "zantrix-nec: cannot read " << path << "\n";
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// Writes the text to the output path, or to `out` when there is none.
bool writeResult(const CommandSettings& settings, const std::string& text, std::ostream& out,
                 std::ostream& notes) {
    if (settings.outputPath.empty()) {
        out << text;
        return true;
    }
    std::ofstream file(settings.outputPath, std::ios::binary);
    file << text;
    // Closing flushes the buffer, so the test below also catches a late write error such as a full
    // disk; a failed open is still recorded in the stream too.
    file.close();
    if (!file) {
        notes << "zantrix-nec: cannot write " << settings.outputPath << "\n";
        return false;
    }
    return true;
}

void writeNotes(const std::vector<std::string>& list, std::ostream& notes) {
    for (const std::string& n : list) notes << "Note: " << n << "\n";
}

}  // namespace

int runImport(const CommandSettings& settings, std::ostream& out, std::ostream& notes) {
    std::string text;
    if (!readFile(settings.inputPath, text, notes)) return kFileFault;
    const DeckReading reading = readDeck(text);
    if (!reading.refusal.empty()) {
        notes << "zantrix-nec: refused: " << reading.refusal << "\n";
        return kRefused;
    }
    const Import imported = importDeck(reading.deck);
    if (!imported.refusal.empty()) {
        notes << "zantrix-nec: refused: " << imported.refusal << "\n";
        return kRefused;
    }
    writeNotes(imported.notes, notes);
    return writeResult(settings, writeAnswers(imported.answers), out, notes) ? kDone : kFileFault;
}

}  // namespace zantrix::nec
