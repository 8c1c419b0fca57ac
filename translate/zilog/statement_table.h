// The mnemonic and directive words of Zilog sources and what becomes of
// them. One row per word, sorted by the Zilog word, looked up by exact
// comparison with the upper-cased word.
#pragma once

#include <iterator>
#include <string_view>

#include "translate/frame/word_table.h"

namespace vexa::zilog {

// How the operands of a statement are rewritten once its word is replaced.
enum class StatementRule {
    WordOnly,              // no operands; a VEXA form with a tab writes the implied operand
    SwappedPair,           // destination,source -> source,destination
    AccumulatorOperation,  // operand -> operand,implied destination
    SingleOperand,
    Rotation,              // as SingleOperand; a "Z" in front of the mnemonic for register A
    BitOperation,          // bit,operand -> operand:#bit
    ExpressionOperand,     // an expression, no "#"
    ConditionOperand,      // as ExpressionOperand, the condition of .IF
    Multiply,              // rr -> r,r,rr
    Exchange,
    Input,
    Output,
    JumpOrCall,            // condition after a comma, a tab, the target prefix and the target
    ConditionalReturn,
    InterruptMode,         // IM n -> IMn and a tab
    DecrementJump,         // DJNZ target -> DJ,NE tab B,target
    SkipToStatementEnd,    // the operands stay as typed
    ByteList,              // DB: expressions, and quoted texts on lines of their own
    BlankSeparatedByteList,  // DEFB: as ByteList, blanks also separate items
    ExpressionList,
    ExpressionListWithBlanks,  // as ExpressionList, items may hold blanks
    String,
    End,
    MacroStart,            // MACRO: the parameters stay as typed, and are known in the body
    RepeatStart,           // REPT, IRP, IRPC: marked, as Unsupported; a later ENDM is marked too
    BlockEnd,              // ENDM: ends a macro, or a repeat block (marked)
    // Extended notation only:
    BlockOrFill,           // DS n -> .BLK.8 n; DS n,fill -> .FILL.8 n,fill
    IncludeFile,           // INCLUDE "file" -> .INS file
    Unsupported,           // no VEXA equivalent: error 46 at the word, the line kept
};

struct StatementRow {
    std::string_view zilog;
    // The replacing word; empty when the word stays as written.
    std::string_view vexa;
    StatementRule rule;
    // The implied destination (AccumulatorOperation), the target prefix
    // (JumpOrCall), or for the HD64180's IN0 and OUT0 (Input, Output) the
    // bytes in front of the port when the register is A.
    std::string_view detail = {};
};

using enum StatementRule;

constexpr StatementRow statementTable[] = {
    {"ADC", "ADDC", SwappedPair, "A"},
    {"ADD", "ADD", SwappedPair, "A"},
    {"AND", "AND", AccumulatorOperation, "A"},
    {"ASEG", "; ASEG", SkipToStatementEnd},      // directive: the statement becomes a comment
    {"BIT", "TEST", BitOperation},
    {"CALL", "CALL", JumpOrCall, ""},
    {"CCF", "NOTC", WordOnly},
    {"COND", ".IF", ConditionOperand},          // directive
    {"CP", "COMP", AccumulatorOperation, "A"},
    {"CPD", "", WordOnly},
    {"CPDR", "", WordOnly},
    {"CPI", "", WordOnly},
    {"CPIR", "", WordOnly},
    {"CPL", "NOT\tA", WordOnly},
    {"CSEG", "", Unsupported},                   // directive: segments, which VEXA has not
    {"DAA", "DAA\tA", WordOnly},
    {"DB", ".8", ByteList},                      // directive
    {"DEC", "DEC", SingleOperand},
    {"DEFB", ".8", BlankSeparatedByteList},      // directive
    {"DEFM", ".ASCII", String},                  // directive
    {"DEFS", ".BLK.8", ExpressionOperand},       // directive
    {"DEFW", ".16", ExpressionList},             // directive
    {"DI", "IOFF", WordOnly},
    {"DJNZ", "", DecrementJump},
    {"DS", ".BLK.8", ExpressionOperand},         // directive
    {"DSEG", "", Unsupported},                   // directive
    {"DW", ".16", ExpressionListWithBlanks},     // directive
    {"EI", "ION", WordOnly},
    {"ELSE", "", Unsupported},                   // directive: VEXA has no alternative of .IF
    {"END", ".END", End},                        // directive
    {"ENDC", ".ENDIF", SkipToStatementEnd},      // directive
    {"ENDIF", ".ENDIF", SkipToStatementEnd},     // directive
    {"ENDM", "", BlockEnd},                      // directive: ".ENDMACRO" at the end of a macro
    {"ENDR", "", Unsupported},                   // directive
    {"EX", "EX", Exchange},
    {"EXITM", "", Unsupported},                  // directive
    {"EXX", "EX\tBL", WordOnly},
    {"HALT", "WAIT", WordOnly},
    {"IF", ".IF", ConditionOperand},            // directive
    {"IFDEF", "", Unsupported},                  // directive
    {"IFNDEF", "", Unsupported},                 // directive
    {"IM", "", InterruptMode},
    {"IN", "MOVE", Input},
    {"IN0", "MOVE", Input, "16'ED,16'38,"},
    {"INC", "INC", SingleOperand},
    {"IND", "", WordOnly},
    {"INDR", "", WordOnly},
    {"INI", "", WordOnly},
    {"INIR", "", WordOnly},
    {"IRP", "", RepeatStart},                    // directive
    {"IRPC", "", RepeatStart},                   // directive
    {"JP", "JUMP", JumpOrCall, ""},
    {"JR", "JUMP", JumpOrCall, "R8^"},
    {"LD", "MOVE", SwappedPair},
    {"LDD", "", WordOnly},
    {"LDDR", "", WordOnly},
    {"LDI", "", WordOnly},
    {"LDIR", "", WordOnly},
    {"MACRO", ".MACRO", MacroStart},             // directive: the parameters stay as typed
    {"MLT", "MUL", Multiply},
    {"NEG", "NEG\tA", WordOnly},
    {"NOP", "", WordOnly},
    {"OR", "OR", AccumulatorOperation, "A"},
    {"ORG", ".LOC", ExpressionOperand},          // directive
    {"OTDM", "OUTDM", WordOnly},
    {"OTDMR", "OUTDMR", WordOnly},
    {"OTDR", "OUTDR", WordOnly},
    {"OTIM", "OUTIM", WordOnly},
    {"OTIMR", "OUTIMR", WordOnly},
    {"OTIR", "OUTIR", WordOnly},
    {"OUT", "MOVE", Output},
    {"OUT0", "MOVE", Output, "16'ED,16'39,"},
    {"OUTD", "", WordOnly},
    {"OUTI", "", WordOnly},
    {"POP", "POP", SingleOperand},
    {"PUSH", "PUSH", SingleOperand},
    {"REPT", "", RepeatStart},                   // directive
    {"RES", "CLR", BitOperation},
    {"RET", "RET", ConditionalReturn},
    {"RETI", "", WordOnly},
    {"RETN", "", WordOnly},
    {"RL", "RLC", Rotation},
    {"RLA", "RLC\tA", WordOnly},
    {"RLC", "RL", Rotation},
    {"RLCA", "RL\tA", WordOnly},
    {"RLD", "RLD\tA{HL}", WordOnly},
    {"RR", "RRC", Rotation},
    {"RRA", "RRC\tA", WordOnly},
    {"RRC", "RR", Rotation},
    {"RRCA", "RR\tA", WordOnly},
    {"RRD", "RRD\tA{HL}", WordOnly},
    {"RST", "RST", ExpressionOperand},
    {"SBC", "SUBC", SwappedPair, "A"},
    {"SCF", "SETC", WordOnly},
    {"SET", "SET", BitOperation},
    {"SLA", "SL", SingleOperand},
    {"SLP", "SLEEP", WordOnly},
    {"SRA", "ASR", SingleOperand},
    {"SRL", "SR", SingleOperand},
    {"SUB", "SUB", AccumulatorOperation, "A"},
    {"TST", "TEST", AccumulatorOperation, "A"},
    {"TSTIO", "TEST", AccumulatorOperation, "${C}"},
    {"XOR", "XOR", AccumulatorOperation, "A"},
};
static_assert(std::size(statementTable) == 103);
static_assert(SortedBy<&StatementRow::zilog>(statementTable));

// Words of today's assemblers, looked up before statementTable when the
// extended notation is on. Sorted.
constexpr StatementRow extendedStatementTable[] = {
    {"ALIGN", ".ALIGN", ExpressionOperand},
    {"DEFM", ".8", ByteList},                    // texts with either quote, and lists
    {"DEFS", ".BLK.8", BlockOrFill},
    {"DS", ".BLK.8", BlockOrFill},
    {"INCLUDE", ".INS", IncludeFile},
};
static_assert(std::size(extendedStatementTable) == 5);
static_assert(SortedBy<&StatementRow::zilog>(extendedStatementTable));

// The row of a word, or nothing; the extended notation's rows come first.
constexpr const StatementRow* FindStatement(std::string_view word, bool extended = false) {
    if (extended) {
        if (const StatementRow* row = FindWord<&StatementRow::zilog, extendedStatementTable>(word)) return row;
    }
    return FindWord<&StatementRow::zilog, statementTable>(word);
}

}  // namespace vexa::zilog
