/*
 * Reads Intel HEX text into runs of bytes with their addresses. ReadIntelHex walks the lines;
 * RecordBytes turns each one into checked bytes, and Loader applies them to a 64 KiB memory,
 * keeping the base address from one record to the next. The first error ends the reading with its
 * line number and no segments. Segments are gathered only after an end record has been met, so a
 * text that was cut short yields an error and not a partial image.
 */
#include "disasm/intel_hex.h"

#include <algorithm>
#include <array>

#include "disasm/number_text.h"

namespace vexa::disasm {

namespace {

// A record is ":" then, in hexadecimal pairs: the count of data bytes, the
// 16-bit offset (high byte first), the type, the data, and a checksum that
// makes the sum of all its bytes 0 modulo 256.
constexpr std::size_t kHeaderBytes = 4;  // count, offset high, offset low, type
constexpr std::size_t kChecksumBytes = 1;
constexpr std::uint32_t kImageLimit = 0x10000;  // a Z80 addresses 64 KiB
constexpr char kCpmEndOfFile = '\x1A';           // pads the last record of a CP/M file

// The values are the type bytes as they stand in a record, and also the row numbers of
// kRecordTable.
enum class RecordType : std::uint8_t {
    Data = 0x00,
    EndOfFile = 0x01,
    ExtendedSegmentAddress = 0x02,
    StartSegmentAddress = 0x03,
    ExtendedLinearAddress = 0x04,
    StartLinearAddress = 0x05,
};

struct RecordRow {
    RecordType type;
    int dataLength;  // -1: any
    std::string_view name;  // with its article, for messages
};

// Load picks a row with the type byte itself, so a row out of place would give a type the wrong
// length and name. The assertion below checks the number of rows, not their order.
constexpr RecordRow kRecordTable[] = {
    {RecordType::Data, -1, "a data"},
    {RecordType::EndOfFile, 0, "an end"},
    {RecordType::ExtendedSegmentAddress, 2, "an extended segment address"},
    {RecordType::StartSegmentAddress, 4, "a start segment address"},
    {RecordType::ExtendedLinearAddress, 2, "an extended linear address"},
    {RecordType::StartLinearAddress, 4, "a start linear address"},
};
// One row per type, in the order of their numbers.
static_assert(std::size(kRecordTable) == static_cast<std::size_t>(RecordType::StartLinearAddress) + 1);

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

// The line feed is absent because lines are split at it beforehand; the carriage return is here so
// that CR LF line ends work.
bool IsSpace(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\f' || ch == '\v'; }

std::string_view TrimSpace(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::string Character(char ch) {
    // Other characters are shown by their code; the cast to unsigned char keeps one above 0x7F
    // from turning into a negative number.
    if (ch >= ' ' && ch <= '~') return std::string("'") + ch + "'";
    return "character " + VexaHex(static_cast<unsigned char>(ch));
}

// The bytes of one record; `error` tells what keeps it from being one.
std::vector<std::uint8_t> RecordBytes(std::string_view record, std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (record.empty() || record.front() != ':') {
        error = "a record begins with ':'";
        return bytes;
    }
    const std::string_view digits = record.substr(1);
    // All digits are checked before any pair is put together, so the -1 of HexDigit cannot get
    // into a byte. Spaces inside a record are refused here too.
    for (const char ch : digits) {
        if (HexDigit(ch) < 0) {
            error = Character(ch) + " is not a hexadecimal digit";
            return bytes;
        }
    }
    if (digits.size() % 2 != 0) {
        error = "an odd number of hexadecimal digits";
        return bytes;
    }
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(HexDigit(digits[i]) * 16 + HexDigit(digits[i + 1])));
    }
    // With at least five bytes present, the count, offset and type can be read by index, here and
    // in Loader::Load.
    if (bytes.size() < kHeaderBytes + kChecksumBytes) {
        error = "the record is too short";
        return bytes;
    }
    const std::size_t count = bytes[0];
    if (bytes.size() != kHeaderBytes + count + kChecksumBytes) {
        error = "the length field says " + std::to_string(count) + ", the record holds " +
                std::to_string(bytes.size() - kHeaderBytes - kChecksumBytes) + " data bytes";
        return bytes;
    }
    unsigned sum = 0;
    for (std::size_t i = 0; i + kChecksumBytes < bytes.size(); ++i) sum += bytes[i];
    // For the end record 00 00 00 01 the sum is 1 and the checksum 0xFF. A sum whose low byte is 0
    // gives 0x100, which the cast brings to 0.
    const auto expected = static_cast<std::uint8_t>(0x100 - (sum & 0xFF));
    if (bytes.back() != expected) {
        error = "checksum error: the record says " + VexaHex(bytes.back()) + ", its bytes give " + VexaHex(expected);
    }
    return bytes;
}

// Holds what outlasts a single record: the base address, whether the end was met, and the memory
// with the line that loaded each byte. Load expects bytes that passed RecordBytes without an
// error, as it does not check their number against the count again.
class Loader {
public:
    // Loads one record of `line`; false (and `error` set) when it is wrong.
    bool Load(const std::vector<std::uint8_t>& bytes, int line, std::string& error) {
        const std::uint8_t type = bytes[3];
        // Has to come before the table is indexed, since the type is an unchecked byte of the
        // text.
        if (type >= std::size(kRecordTable)) {
            error = "unknown record type " + VexaHex(type);
            return false;
        }
        const RecordRow& row = kRecordTable[type];
        const std::size_t count = bytes[0];
        if (row.dataLength >= 0 && count != static_cast<std::size_t>(row.dataLength)) {
            error = std::string(row.name) + " record holds " + std::to_string(row.dataLength) + " data bytes, not " +
                    std::to_string(count);
            return false;
        }
        const std::uint32_t offset = bytes[1] * 0x100u + bytes[2];
        // Matters to the two extended address records alone, whose length of 2 was checked just
        // above.
        const std::uint32_t value = count == 2 ? bytes[4] * 0x100u + bytes[5] : 0;
        switch (row.type) {
            case RecordType::Data:
                return LoadData(bytes.data() + kHeaderBytes, count, offset, line, error);
            case RecordType::EndOfFile:
                ended_ = true;
                return true;
            case RecordType::ExtendedSegmentAddress:
                // A segment counts in steps of 16 bytes: 0x0800 gives the base 0x8000. It replaces
                // the former base and is not added to it.
                base_ = value * 16;
                return true;
            case RecordType::ExtendedLinearAddress:
                // The value is the upper half of a 32-bit address, so even 1 puts the base at
                // 0x10000, where data no longer fits; only 0 leaves room for it.
                base_ = value << 16;
                return true;
            case RecordType::StartSegmentAddress:
            case RecordType::StartLinearAddress:
                // Start addresses are accepted but not kept, as they load no bytes.
                return true;
        }
        return true;
    }

    bool Ended() const { return ended_; }

    // Goes through the memory by rising address, so the order of the records does not matter.
    // Sixteen bytes at 0x100 and more at 0x110 join into one segment; a gap of a single byte
    // begins a new one.
    std::vector<LoadSegment> Segments() const {
        std::vector<LoadSegment> segments;
        for (std::uint32_t address = 0; address < kImageLimit; ++address) {
            // The line number decides, not the byte, because a loaded byte may itself be 0.
            if (lineOfByte_[address] == 0) continue;
            if (segments.empty() || segments.back().address + segments.back().bytes.size() != address) {
                segments.push_back({address, {}});
            }
            segments.back().bytes.push_back(memory_[address]);
        }
        return segments;
    }

private:
    bool LoadData(const std::uint8_t* data, std::size_t count, std::uint32_t offset, int line, std::string& error) {
        if (count == 0) return true;  // loads nothing, wherever it points
        // Beyond 32 bits: a linear base of 16'FFFF0000 plus an offset.
        const std::uint64_t start = std::uint64_t{base_} + offset;
        // The end may equal the limit: 16 bytes at 0xFFF0 fit exactly. The message names the first
        // address outside, so 16 bytes at 0xFFF8 are reported at 0x10000.
        if (start + count > kImageLimit) {
            error = "bytes at " + VexaHex(static_cast<std::uint32_t>(std::max<std::uint64_t>(start, kImageLimit))) +
                    " lie above 64 KiB";
            return false;
        }
        const auto first = static_cast<std::uint32_t>(start);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t address = first + static_cast<std::uint32_t>(i);
            // A second load of an address is an error even with an equal byte. Bytes stored before
            // the clash stay in memory, but ReadIntelHex then returns without asking for segments.
            if (lineOfByte_[address] != 0) {
                error = "the byte at " + VexaHex(address) + " is loaded already in line " +
                        std::to_string(lineOfByte_[address]);
                return false;
            }
            lineOfByte_[address] = line;
            memory_[address] = data[i];
        }
        return true;
    }

    std::uint32_t base_ = 0;
    bool ended_ = false;
    std::vector<std::uint8_t> memory_ = std::vector<std::uint8_t>(kImageLimit);
    // Line numbers start at 1, which leaves 0 free as the mark.
    std::vector<int> lineOfByte_ = std::vector<int>(kImageLimit);  // 0: not loaded
};

}  // namespace

HexImage ReadIntelHex(std::string_view text) {
    HexImage image;
    Loader loader;
    int line = 0;
    while (!text.empty()) {
        // Blank lines count as well, so that the number in an error matches the line of the text.
        ++line;
        const std::size_t end = text.find('\n');
        const std::string_view content = TrimSpace(text.substr(0, end));
        // The last line may lack a line feed; npos + 1 would wrap to 0 and read the same text for
        // ever.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (content.empty()) continue;
        if (loader.Ended()) {
            // Behind the end record only blank lines and CP/M padding are let through.
            if (content.find_first_not_of(kCpmEndOfFile) == std::string_view::npos) continue;
            image.error = HexError{line, "a record after the end record"};
            return image;
        }
        std::string error;
        const std::vector<std::uint8_t> bytes = RecordBytes(content, error);
        // Load runs only on a well-formed record. Both steps report through `error`, so the test
        // below covers them and the result of Load is not needed.
        if (error.empty()) loader.Load(bytes, line, error);
        if (!error.empty()) {
            image.error = HexError{line, error};
            return image;
        }
    }
    if (!loader.Ended()) {
        image.error = HexError{std::max(line, 1), "no end record"};
        return image;
    }
    image.segments = loader.Segments();
    return image;
}

}  // namespace vexa::disasm
