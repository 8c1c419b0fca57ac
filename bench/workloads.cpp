#include "workloads.h"

#include <algorithm>
#include <array>
#include <vector>

namespace vexa::bench {

std::uint64_t Random::Next() {
    // splitmix64
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::string RepeatedTo(const std::string& program, std::size_t size) {
    std::string image;
    if (program.empty()) return image;
    image.reserve(size);
    while (image.size() < size) image.append(program, 0, std::min(program.size(), size - image.size()));
    return image;
}

std::string RandomImage(std::size_t size, std::uint64_t seed) {
    Random random(seed);
    std::string image(size, '\0');
    for (char& byte : image) byte = static_cast<char>(random.Below(256));
    return image;
}

namespace {

// ---- generated code ----

// What follows the opcode bytes of an instruction form.
enum class Tail : std::uint8_t {
    None,          // nothing
    Byte,          // an 8-bit immediate or port
    Word,          // a 16-bit immediate (sometimes the address of a text)
    Address,       // the address of a variable
    Displacement,  // an index displacement
    DisplacementByte,
    IndexBitOperation,  // displacement and a DD CB / FD CB operation byte
};

struct Form {
    std::uint8_t prefix;  // 0 for none
    std::uint8_t opcode;
    Tail tail;
};

bool IsIndexCbOperation(int op) {
    return ((op & 0xC7) == 0x06 && op != 0x36) || ((op & 0x07) == 0x06 && op >= 0x40);
}

// Every instruction form after which execution goes on with the next
// instruction: no jumps, calls or returns.
std::vector<Form> StraightLineForms() {
    std::vector<Form> forms;
    for (int b = 0; b < 256; ++b) {
        const auto op = static_cast<std::uint8_t>(b);
        const bool prefix = b == 0xCB || b == 0xDD || b == 0xED || b == 0xFD;
        const bool flow = b == 0x10 || b == 0x18 || (b & 0xE7) == 0x20 || (b & 0xC7) == 0xC0 ||
                          (b & 0xC7) == 0xC2 || b == 0xC3 || (b & 0xC7) == 0xC4 || b == 0xC9 || b == 0xCD ||
                          b == 0xE9;
        if (prefix || flow) continue;
        Tail tail = Tail::None;
        if ((b & 0xCF) == 0x01) tail = Tail::Word;
        if (b == 0x22 || b == 0x2A || b == 0x32 || b == 0x3A) tail = Tail::Address;
        if ((b & 0xC7) == 0x06 || (b & 0xC7) == 0xC6 || b == 0xD3 || b == 0xDB) tail = Tail::Byte;
        forms.push_back({0, op, tail});
    }
    for (int b = 0; b < 256; ++b) {
        if (b < 0x30 || b > 0x37) forms.push_back({0xCB, static_cast<std::uint8_t>(b), Tail::None});
    }
    for (std::uint8_t prefix : {std::uint8_t{0xDD}, std::uint8_t{0xFD}}) {
        for (int b = 0; b < 256; ++b) {
            const auto op = static_cast<std::uint8_t>(b);
            Tail tail;
            if (((b & 0xC7) == 0x46 && b != 0x76) || (b >= 0x70 && b <= 0x77 && b != 0x76) || b == 0x34 ||
                b == 0x35 || (b & 0xC7) == 0x86) {
                tail = Tail::Displacement;
            } else if (b == 0x21) {
                tail = Tail::Word;
            } else if (b == 0x22 || b == 0x2A) {
                tail = Tail::Address;
            } else if (b == 0x36) {
                tail = Tail::DisplacementByte;
            } else if (b == 0xCB) {
                tail = Tail::IndexBitOperation;
            } else if (b == 0x23 || b == 0x2B || (b & 0xCF) == 0x09 || b == 0xE1 || b == 0xE5 || b == 0xE3 ||
                       b == 0xF9) {
                tail = Tail::None;
            } else {
                continue;
            }
            forms.push_back({prefix, op, tail});
        }
    }
    for (int b = 0x40; b < 0xC0; ++b) {
        const auto op = static_cast<std::uint8_t>(b);
        const bool simple = (b & 0xC7) == 0x40 || ((b & 0xC7) == 0x41 && b != 0x71) || (b & 0xCF) == 0x42 ||
                            (b & 0xCF) == 0x4A || b == 0x44 || b == 0x45 || b == 0x46 || b == 0x47 || b == 0x4F ||
                            b == 0x4D || b == 0x56 || b == 0x57 || b == 0x5F || b == 0x5E || b == 0x67 ||
                            b == 0x6F || (b & 0xE4) == 0xA0;
        const bool address = b == 0x43 || b == 0x53 || b == 0x73 || b == 0x4B || b == 0x5B || b == 0x7B;
        if (address) {
            forms.push_back({0xED, op, Tail::Address});
        } else if (simple) {
            forms.push_back({0xED, op, Tail::None});
        }
    }
    return forms;
}

// The image: code and its data from address 0, then a RAM area of
// variables at the top, left as zeros.
constexpr std::uint32_t kImageSize = 65536;
constexpr std::uint32_t kVariableArea = 0xF000;

class CodeBuilder {
public:
    explicit CodeBuilder(std::uint64_t seed) : random_(seed), forms_(StraightLineForms()) {
        for (auto& address : variables_) {
            address = static_cast<std::uint16_t>(kVariableArea + random_.Below(kImageSize - kVariableArea - 1));
        }
    }

    // Builds a program of `count` subroutines; false when all of them fit
    // below the RAM area.
    bool Build(int count);
    // The image: the program, a fill up to the RAM area, the RAM area.
    std::string Image();

private:
    struct Sub {
        int level;
        std::vector<int> callees;
        std::uint32_t start = 0;
    };
    struct Fixup {
        std::uint32_t at;  // where the low byte of the address goes
        int sub;
    };

    std::size_t Size() const { return bytes_.size(); }
    void Put(std::uint8_t byte) { bytes_.push_back(byte); }
    void PutWord(std::uint32_t word) {
        Put(static_cast<std::uint8_t>(word & 0xFF));
        Put(static_cast<std::uint8_t>((word >> 8) & 0xFF));
    }
    void StraightLine(std::vector<std::uint8_t>& out);
    void EmitSub(int index);
    void EmitData();

    Random random_;
    std::vector<Form> forms_;
    std::array<std::uint16_t, 1500> variables_{};
    std::vector<std::uint32_t> texts_;
    std::vector<Sub> subs_;
    std::vector<Fixup> fixups_;
    std::vector<std::uint8_t> bytes_;
};

void CodeBuilder::StraightLine(std::vector<std::uint8_t>& out) {
    const Form& form = forms_[random_.Below(static_cast<std::uint32_t>(forms_.size()))];
    if (form.prefix != 0) out.push_back(form.prefix);
    if (form.tail == Tail::IndexBitOperation) {
        out.push_back(form.opcode);
        out.push_back(static_cast<std::uint8_t>(random_.Below(256)));
        int op;
        do {
            op = static_cast<int>(random_.Below(256));
        } while (!IsIndexCbOperation(op));
        out.push_back(static_cast<std::uint8_t>(op));
        return;
    }
    out.push_back(form.opcode);
    auto word = [&](std::uint32_t value) {
        out.push_back(static_cast<std::uint8_t>(value & 0xFF));
        out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    };
    switch (form.tail) {
        case Tail::None:
        case Tail::IndexBitOperation:
            break;
        case Tail::Byte:
        case Tail::Displacement:
            out.push_back(static_cast<std::uint8_t>(random_.Below(256)));
            break;
        case Tail::DisplacementByte:
            out.push_back(static_cast<std::uint8_t>(random_.Below(256)));
            out.push_back(static_cast<std::uint8_t>(random_.Below(256)));
            break;
        case Tail::Word:
            // Half of the 16-bit immediates point at a text written earlier.
            if (!texts_.empty() && random_.Chance(50)) {
                word(texts_[random_.Below(static_cast<std::uint32_t>(texts_.size()))]);
            } else {
                word(random_.Below(65536));
            }
            break;
        case Tail::Address:
            word(variables_[random_.Below(static_cast<std::uint32_t>(variables_.size()))]);
            break;
    }
}

void CodeBuilder::EmitSub(int index) {
    Sub& sub = subs_[static_cast<std::size_t>(index)];
    sub.start = static_cast<std::uint32_t>(Size());
    std::vector<std::uint32_t> starts;  // instruction starts, for loops
    std::vector<int> calls = sub.callees;
    const int length = 8 + static_cast<int>(random_.Below(24));
    int forwardJumps = 0;
    std::vector<std::uint8_t> skipped;
    for (int item = 0; item < length || !calls.empty(); ++item) {
        starts.push_back(static_cast<std::uint32_t>(Size()));
        const std::uint32_t choice = random_.Below(100);
        if (!calls.empty() && (choice < 15 || item >= length)) {
            // CALL nn or CALL cc,nn to a subroutine one level deeper.
            Put(random_.Chance(70) ? 0xCD : static_cast<std::uint8_t>(0xC4 | (random_.Below(8) << 3)));
            fixups_.push_back({static_cast<std::uint32_t>(Size()), calls.back()});
            calls.pop_back();
            PutWord(0);
        } else if (choice < 22 && forwardJumps < 3) {
            // A conditional jump over the next one to three instructions.
            ++forwardJumps;
            skipped.clear();
            const int over = 1 + static_cast<int>(random_.Below(3));
            for (int i = 0; i < over; ++i) StraightLine(skipped);
            if (random_.Chance(50)) {
                Put(static_cast<std::uint8_t>(0x20 | (random_.Below(4) << 3)));  // JR cc,e
                Put(static_cast<std::uint8_t>(skipped.size()));
            } else {
                Put(static_cast<std::uint8_t>(0xC2 | (random_.Below(8) << 3)));  // JP cc,nn
                PutWord(static_cast<std::uint32_t>(Size() + 2 + skipped.size()));
            }
            bytes_.insert(bytes_.end(), skipped.begin(), skipped.end());
        } else if (choice < 24) {
            // A conditional return: the path goes on.
            Put(static_cast<std::uint8_t>(0xC0 | (random_.Below(8) << 3)));
        } else if (choice < 28 && starts.size() > 2) {
            // A loop back to an earlier instruction of this subroutine.
            const std::uint32_t target = starts[random_.Below(static_cast<std::uint32_t>(starts.size() - 1))];
            const long distance = static_cast<long>(target) - static_cast<long>(Size() + 2);
            if (distance >= -128) {
                Put(random_.Chance(50) ? 0x10 : 0x20);  // DJNZ e or JR NZ,e
                Put(static_cast<std::uint8_t>(distance & 0xFF));
            } else {
                Put(0xC2);  // JP NZ,nn
                PutWord(target);
            }
        } else {
            std::vector<std::uint8_t> one;
            StraightLine(one);
            bytes_.insert(bytes_.end(), one.begin(), one.end());
        }
    }
    const std::uint32_t end = random_.Below(100);
    if (end < 84) {
        Put(0xC9);  // RET
    } else if (end < 88) {
        Put(0xE9);  // JP (HL)
    } else if (end < 92) {
        Put(random_.Chance(50) ? 0xDD : 0xFD);  // JP (IX) or JP (IY)
        Put(0xE9);
    } else {
        Put(0x18);  // JR back to the start of the subroutine
        const long distance = static_cast<long>(sub.start) - static_cast<long>(Size() + 1);
        if (distance >= -128) {
            Put(static_cast<std::uint8_t>(distance & 0xFF));
        } else {
            bytes_.back() = 0xC3;  // JP nn
            PutWord(sub.start);
        }
    }
}

void CodeBuilder::EmitData() {
    static constexpr std::string_view kWords[] = {"Hello", "world", "Press any key", "Error", "Disk full",
                                                  "Ready", "Z80 <system>", "\"quoted\"", "A", "OK"};
    const std::uint32_t kind = random_.Below(4);
    if (kind == 0) {
        texts_.push_back(static_cast<std::uint32_t>(Size()));
        const std::string_view word = kWords[random_.Below(std::size(kWords))];
        for (char ch : word) Put(static_cast<std::uint8_t>(ch));
        Put(0x0D);
        Put(0x0A);
        Put(0x00);
    } else if (kind == 1) {
        const int count = 4 + static_cast<int>(random_.Below(20));
        for (int i = 0; i < count; ++i) Put(static_cast<std::uint8_t>(random_.Below(256)));
    } else if (kind == 2) {
        const int count = 3 + static_cast<int>(random_.Below(30));
        const auto fill = static_cast<std::uint8_t>(random_.Chance(50) ? 0xFF : 0x00);
        for (int i = 0; i < count; ++i) Put(fill);
    } else {
        return;  // no data after this subroutine
    }
    // Three NOPs let a first pass that decoded the data as instructions
    // come back in step before the next subroutine.
    for (int i = 0; i < 3; ++i) Put(0x00);
}

bool CodeBuilder::Build(int count) {
    constexpr int kLevels = 6;
    constexpr std::size_t kReserve = 400;  // room kept for the last subroutine
    // Subroutine 0 is the main program; the others get levels 1..kLevels,
    // and each calls only subroutines one level deeper. The parent of a
    // subroutine comes before it, so that every subroutine written into the
    // image is reached from the start through the calls.
    subs_.push_back({0, {}});
    for (int i = 1; i < count; ++i) subs_.push_back({1 + (i - 1) % kLevels, {}});
    std::vector<std::vector<int>> byLevel(kLevels + 1);
    for (int i = 0; i < count; ++i) byLevel[static_cast<std::size_t>(subs_[static_cast<std::size_t>(i)].level)].push_back(i);
    for (int i = 1; i < count; ++i) {
        const auto& parents = byLevel[static_cast<std::size_t>(subs_[static_cast<std::size_t>(i)].level - 1)];
        const auto earlier = static_cast<std::uint32_t>(std::lower_bound(parents.begin(), parents.end(), i) - parents.begin());
        const int parent = parents[random_.Below(earlier)];
        subs_[static_cast<std::size_t>(parent)].callees.push_back(i);
    }
    // A few extra calls to deeper subroutines.
    for (int i = 1; i < count; ++i) {
        const int level = subs_[static_cast<std::size_t>(i)].level;
        if (level < kLevels && random_.Chance(40)) {
            const auto& deeper = byLevel[static_cast<std::size_t>(level + 1)];
            subs_[static_cast<std::size_t>(i)].callees.push_back(deeper[random_.Below(static_cast<std::uint32_t>(deeper.size()))]);
        }
    }
    // The main program comes first; the rest follow in the order of their
    // numbers, which mixes the levels.
    int emitted = 0;
    for (int i = 0; i < count && Size() + kReserve < kVariableArea; ++i, ++emitted) {
        EmitSub(i);
        EmitData();
    }
    // Calls to subroutines that did not fit call the main program instead.
    for (const Fixup& fixup : fixups_) {
        const std::uint32_t target =
            fixup.sub < emitted ? subs_[static_cast<std::size_t>(fixup.sub)].start : subs_[0].start;
        bytes_[fixup.at] = static_cast<std::uint8_t>(target & 0xFF);
        bytes_[fixup.at + 1] = static_cast<std::uint8_t>(target >> 8);
    }
    return emitted < count;
}

std::string CodeBuilder::Image() {
    bytes_.resize(kVariableArea, 0xFF);
    bytes_.resize(kImageSize, 0x00);
    return std::string(bytes_.begin(), bytes_.end());
}

// ---- sources ----

constexpr std::string_view kZilogStatements[] = {
    "LD\tA,(IX+%d)", "LD\tHL,%XH",     "LD\t(%XH),A",   "LD\tB,C",        "LD\tA,'%c'",
    "JP\tNZ,L%d",    "JR\tC,$+5",      "JR\tL%d",       "CALL\tL%d",      "CALL\tZ,L%d",
    "ADD\tA,%dD",    "ADC\tHL,DE",     "SBC\tA,(HL)",   "CP\t%XH",        "AND\t0FH",
    "OR\tB",         "XOR\tA",         "SUB\t(IY+%d)",  "INC\t(HL)",      "DEC\tIX",
    "PUSH\tAF",      "POP\tBC",        "EX\tAF,AF'",    "EX\t(SP),HL",    "EXX",
    "IN\tA,(%XH)",   "IN\tB,(C)",      "OUT\t(C),A",    "OUT\t(%XH),A",   "BIT\t7,(HL)",
    "SET\t%d,(IY+3)", "RES\t3,A",      "RLCA",          "RRA",            "RL\tA",
    "RRC\t(IX+1)",   "SLA\tB",         "SRL\tA",        "DJNZ\tL%d",      "RET",
    "RET\tNZ",       "RST\t38H",       "IM\t1",         "LDIR",           "NEG",
    "CPL",           "DAA",            "HALT",          "DI",             "EI",
    "MLT\tBC",       "TST\tB",         "NOP",           "LD\tSP,%XH",     "LD\tA,%o%cB",
};

constexpr std::string_view kZilogDirectives[] = {
    "DB\t'Hello',0DH,0AH,0", "DB\t1,2,%d",        "DW\tL%d,L%d+2",  "DEFB\t1 2 3",   "DEFW\t%XH",
    "DEFS\t10H",             "DEFM\t'He said \"hi\"'", "ORG\t%XH",  "COND\tDEBUG",   "ENDC",
};

constexpr std::string_view kLoadStatements[] = {
    "LOAD\tA,B",          "LOAD\tHL,#D'%d",    "LOAD\tA,(IX)+%d",  "LOAD\tA,'a",       "LOAD\tA , B",
    "ADD\tA,(HL)",        "SUBC\tA,#H'0F",     "EX\tDE,HL",        "EX\t(SP),IX",      "SET\t(HL):3",
    "TEST\tA:D'7",        "INC\t(IX)+2",       "SRC\tA",           "SLC\t(HL)",        "RLD\tA,(HL)",
    "JUMP,SC\tL%d",       "JUMP.,NE\t1$",      "JUMP\t.+5",        "JUMP\"\tFAR",      "CALL\tL%d",
    "RET,SS",             "RET",               "DECJ,NE\tB,2$",    "DA",               "CPL",
    "CPLC",               "IOF",               "PUSH\tAF",         "POP\tBC",          "NOP",
    "LOAD\t(H'%X),A",     "AND\tA,#B'1010",    "COMP\tA,#Q'17",    "XOR\tA,#X'FF&H'0F", "LOAD\tA,$(C)",
    ".B\t1,2,3",          ".BW\t1 2 3",        ".W\tH'FF,1,",      ".byte\t'a,'b ; c", ".L\t%d.",
    ".ASCII\t/AB\"C/",    ".ASCIZ\t'text'",    ".SBTTL\tTitle",    ".LOC\tH'8000",     ".RADIX\t16",
};

// Fills a template: %d a decimal number, %X hexadecimal digits starting with
// a decimal digit, %c a letter, %o a binary digit string start.
void Expand(std::string& out, std::string_view pattern, Random& random) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 == pattern.size()) {
            out.push_back(pattern[i]);
            continue;
        }
        switch (pattern[++i]) {
            case 'd':
                out += std::to_string(random.Below(1000));
                break;
            case 'X':
                out.push_back(kHex[random.Below(10)]);
                for (int n = 0; n < 3; ++n) out.push_back(kHex[random.Below(16)]);
                break;
            case 'c':
                out.push_back(static_cast<char>('A' + random.Below(26)));
                break;
            case 'o':
                for (int n = 0; n < 4; ++n) out.push_back(static_cast<char>('0' + random.Below(2)));
                break;
            default:
                out.push_back(pattern[i]);
        }
    }
}

template <std::size_t S, std::size_t D>
std::string Source(std::size_t lines, std::uint64_t seed, const std::string_view (&statements)[S],
                   const std::string_view (&directives)[D], bool zilog) {
    Random random(seed);
    std::string text;
    text.reserve(lines * 24);
    for (std::size_t line = 0; line + 1 < lines; ++line) {
        const std::uint32_t kind = random.Below(100);
        if (kind < 4) {
            text += "; comment line ";
            text += std::to_string(line);
        } else if (kind < 6) {
            // an empty line
        } else {
            if (kind < 20) {
                text += 'L';
                text += std::to_string(line);
                text += zilog && random.Chance(30) ? "" : ":";
            }
            text += '\t';
            if (kind < 94) {
                Expand(text, statements[random.Below(S)], random);
            } else {
                Expand(text, directives[random.Below(D)], random);
            }
            if (random.Chance(25)) text += "\t; remark";
        }
        text += "\r\n";
    }
    if (lines > 0) text += zilog ? "\tEND\tL1\r\n" : "\t.END\tL1\r\n";
    return text;
}

constexpr std::string_view kLoadDirectives[] = {
    "X%d = D'%d", "1$:\tLOAD\tA,B", "LAB%d:\tLAB2:\tINC\tA", ".FILLW\t4,H'FFFF", ".BLKB\t10", ".LINES\t60.",
};

}  // namespace

std::string CodeImage(std::uint64_t seed) {
    // The fewest subroutines that fill the space below the RAM area, so that
    // the image is code up to there and not a long fill.
    for (int count = 800;; count += 20) {
        CodeBuilder builder(seed);
        if (builder.Build(count)) return builder.Image();
    }
}

std::string ZilogSource(std::size_t lines, std::uint64_t seed) {
    return Source(lines, seed, kZilogStatements, kZilogDirectives, true);
}

std::string LoadDialectSource(std::size_t lines, std::uint64_t seed) {
    return Source(lines, seed, kLoadStatements, kLoadDirectives, false);
}

}  // namespace vexa::bench
