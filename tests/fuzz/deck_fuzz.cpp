// Fuzz target for the deck importer: any bytes as a NEC-2 card deck. The
// deck must either be refused with a message or be turned into answers and
// back into a deck; nothing may crash, overflow an integer or grow without
// bound (what a deck generates is counted before it is built).

#include <cstddef>
#include <cstdint>
#include <string>

#include "decks/deck_import.h"
#include "decks/deck_reader.h"
#include "programs/nec/answer_writer.h"
#include "programs/nec/deck_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zantrix::nec;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const DeckReading reading = readDeck(text);
    if (!reading.ok) {
        // A refusal is one printable message: no byte of it cuts it short.
        if (reading.error.find('\0') != std::string::npos) __builtin_trap();
        return 0;
    }
    const Import imported = importDeck(reading.deck);
    if (!imported.ok) return 0;
    const std::string answers = writeAnswers(imported.answers);
    const Export exported = exportDeck(imported.answers);
    if (answers.empty() || exported.deck.empty()) __builtin_trap();
    return 0;
}
