/*
 * Holds the opening dialogue: it prints a question, takes the answer from the pre-set entries or
 * from a console line, and stores the outcome in RunOptions. The questions share one running entry
 * number, so their order is part of the command line's meaning: moving a question shifts the
 * entries of those after it. Most answers have a default, but the I/O width is asked again until
 * it is 8 or 16.
 */
#include "disasm/dialogue.h"

#include <string>

#include "common/run_failure.h"

namespace vexa::disasm {

namespace {

constexpr int kAnswerCapacity = 255;
constexpr int kNumberCapacity = 60;

char Upper(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

bool StartsWithYes(const BoundedText& answer) { return Upper(answer.At(1)) == 'Y'; }

// Keeps references to the console and the entries, so that one object carries the running entry
// number through the whole dialogue.
class Questions {
public:
    Questions(Console& console, CommandEntries& entries) : console_(console), entries_(entries) {}

    // The answer to the question just printed; `fromEndedConsole` tells that
    // it was to be read from the console but the console input had ended.
    BoundedText NextAnswer(bool* fromEndedConsole = nullptr);
    std::uint16_t ReadNumber();
    void AskProcessor(RunOptions& options);

private:
    Console& console_;
    CommandEntries& entries_;
};

BoundedText Questions::NextAnswer(bool* fromEndedConsole) {
    if (fromEndedConsole != nullptr) *fromEndedConsole = false;
    if (entries_.nextEntry != 0) {
        const int number = entries_.nextEntry;
        // The number moves on even when the entry turns out empty, so that entry's question goes
        // to the console and the next question still gets its own entry. A nextEntry of 0 means
        // that no entries are in use.
        ++entries_.nextEntry;
        if (number >= 1 && number <= CommandEntries::kCount) {
            const BoundedText& entry = entries_.entry[static_cast<std::size_t>(number - 1)];
            if (!entry.Empty()) {
                // Echoed after the question, so the console reads as if the answer had been typed.
                console_.WriteLine(entry.View());
                return BoundedText(kAnswerCapacity, entry.View());
            }
        }
    }
    const auto line = console_.ReadLine();
    if (!line) {
        // An empty line and the end of the input both return an empty text; this flag is what
        // tells them apart.
        if (fromEndedConsole != nullptr) *fromEndedConsole = true;
        return BoundedText(kAnswerCapacity);
    }
    return BoundedText(kAnswerCapacity, *line);
}

// Decimal, or hexadecimal after "16'": the leading digits count, modulo 65536.
std::uint16_t Questions::ReadNumber() {
    BoundedText answer(kNumberCapacity, NextAnswer().View());
    if (answer.Empty()) answer = "0";
    unsigned base = 10;
    int position = 1;
    if (answer.View().substr(0, 3) == "16'") {
        base = 16;
        // Positions count from 1, so 4 is the first character after the three of "16'".
        position = 4;
    }
    std::uint16_t value = 0;
    // Stops at the first character that is no digit of the base: "12AB" gives 12 and "16'1F" gives
    // 1 * 16 + 15 = 31. The cast at each step wraps, so 70000 gives 4464.
    for (; position <= answer.Length(); ++position) {
        const char ch = Upper(answer.At(position));
        unsigned digit = 0;
        if (ch >= '0' && ch <= '9') {
            digit = static_cast<unsigned>(ch - '0');
        } else if (base == 16 && ch >= 'A' && ch <= 'F') {
            digit = static_cast<unsigned>(ch - 'A' + 10);
        } else {
            break;
        }
        value = static_cast<std::uint16_t>(value * base + digit);
    }
    return value;
}

void Questions::AskProcessor(RunOptions& options) {
    options.processor.io16 = false;
    for (;;) {
        // Set afresh on each turn, so an answer that is not understood leaves nothing behind. The
        // name stays Z80 for the HD64180 too, which shows in procSet alone.
        options.procName = "Z80";
        options.procSet.Clear();
        options.processor.processor = Processor::Z80;
        console_.Write("Select (I=I8080/5, H=HD64180, Z=Z80/NSC800): ");
        const BoundedText answer = NextAnswer();
        // An empty answer chooses the Z80, so this loop also ends when the console input has
        // ended.
        const char choice = answer.Empty() ? 'Z' : Upper(answer.At(1));
        if (choice == 'I') {
            options.procName = "I8080";
            options.procSet = "I8085";
            options.processor.processor = Processor::I8080;
            // The I8080 is not asked for an I/O width: io16 stays false and procSet gets no I/O
            // part.
            return;
        }
        if (choice == 'H') {
            options.procSet = "HD64180";
            options.processor.processor = Processor::HD64180;
            break;
        }
        if (choice == 'Z') {
            options.procSet = "Z80";
            break;
        }
    }

    for (;;) {
        console_.Write("I/O width (8 or 16 bits): ");
        bool ended = false;
        const BoundedText answer = NextAnswer(&ended);
        if (answer == "8" || answer == "16") {
            options.processor.io16 = answer == "16";
            // The parts add up to a text such as "HD64180,IO16BIT".
            options.procSet += ",IO";
            options.procSet += answer.View();
            options.procSet += "BIT";
            return;
        }
        // Without this, an ended console would give empty answers for ever and the loop would not
        // end.
        if (ended) throw InputEnded("the I/O width (8 or 16) is needed, but standard input has ended");
    }
}

}  // namespace

void ShowEntries(const CommandEntries& entries, Console& console) {
    for (int number = 1; number <= CommandEntries::kCount; ++number) {
        std::string text = number < 10 ? " " : "";
        text += std::to_string(number);
        text += ": ";
        text += entries.entry[static_cast<std::size_t>(number - 1)].View();
        console.WriteLine(text);
    }
}

void AskQuestions(Console& console, CommandEntries& entries, RunOptions& options) {
    Questions questions(console, entries);
    questions.AskProcessor(options);

    console.Write("Start address (decimal or 16'hexadecimal, 0=return): ");
    options.startAddress = questions.ReadNumber();

    console.Write("Disassemble as debugger in one pass ? (Y/N=return) ");
    options.debuggerMode = StartsWithYes(questions.NextAnswer());
    if (options.debuggerMode) {
        console.WriteLine("Disassemble in one pass. No symbol list. No addresses.");
        // Debugger mode settles this without the next question, so no pre-set entry is used up for
        // it.
        options.disassembleAll = true;
    } else {
        console.Write("Detect program and data areas ? (Y/N=return) ");
        // The answer is turned round: Y asks for areas to be detected, which clears
        // disassembleAll.
        options.disassembleAll = !StartsWithYes(questions.NextAnswer());
        console.WriteLine(options.disassembleAll ? "Disassemble all." : "Program area must be in the beginning.");
    }

    console.WriteLine("Command line options:");
    console.WriteLine("  /C:71,N,N,0,Y - command line entries: 71, N, N, 0, Y");
    console.WriteLine("  name/L        - generate listing file name.LST (else name.ASM)");
    console.WriteLine("  name/O        - other output file name.ASM");
}

}  // namespace vexa::disasm
