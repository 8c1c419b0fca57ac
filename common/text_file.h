// Buffered reading and writing over the files of file_system.h. Every read
// and write is checked: a failure throws IoError and ends the run.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "file_system.h"

namespace vexa {

// Sequential bytes of an input file, read in large blocks.
class ByteReader {
public:
    explicit ByteReader(std::unique_ptr<InputFile> file);

    bool AtEnd() { return position_ >= filled_ && !Fill(); }
    // The next byte (0..255), or -1 at the end of the file.
    int Next() {
        if (position_ >= filled_ && !Fill()) return -1;
        return static_cast<unsigned char>(buffer_[position_++]);
    }
    // The next byte without taking it, or -1 at the end of the file.
    int Peek() {
        if (position_ >= filled_ && !Fill()) return -1;
        return static_cast<unsigned char>(buffer_[position_]);
    }
    // The bytes read from the file and not yet taken; empty at the end of
    // the file. Skip(n) takes the first n of them.
    std::string_view Buffered();
    void Skip(std::size_t n) { position_ += n; }
    // False when closing failed.
    bool Close();

private:
    bool Fill();

    std::unique_ptr<InputFile> file_;
    std::unique_ptr<char[]> buffer_;
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    bool ended_ = false;
};

// Lines of a text file: LF, CR LF and a lone CR each end a line; a last line
// without a line end is a line too.
class LineReader {
public:
    explicit LineReader(std::unique_ptr<InputFile> file) : bytes_(std::move(file)) {}

    bool AtEnd() {
        SkipPendingLf();
        return bytes_.AtEnd();
    }
    // Reads the next line without its line end, keeping at most `keep`
    // characters of it (the rest of the line is skipped). False at the end.
    bool ReadLine(std::string& line, std::size_t keep = static_cast<std::size_t>(-1));
    // Reads the next line without its line end, whole, as a view that stays
    // valid until the next read: into the read buffer when the line lies in
    // it, which is the rule, and so without a copy. False at the end.
    bool NextLine(std::string_view& line);
    bool Close() { return bytes_.Close(); }

private:
    // A CR that ended the read buffer may be the first half of a CR LF:
    // its LF is skipped when the next line is read, so that the buffer
    // that holds the line just returned is not refilled by a look ahead.
    void SkipPendingLf() {
        if (!pendingLf_) return;
        pendingLf_ = false;
        if (bytes_.Peek() == '\n') bytes_.Skip(1);
    }
    // After the CR or LF at the end of `block`, which the reader has taken.
    void TakeLf(std::string_view block, std::size_t end);

    ByteReader bytes_;
    std::string longLine_;  // a line that runs on past the read buffer
    bool pendingLf_ = false;
};

// An output text file: lines end with CR LF unless told otherwise.
class TextWriter {
public:
    explicit TextWriter(std::unique_ptr<OutputFile> file);
    ~TextWriter();

    // The line end that WriteLine writes (a literal that outlives the writer).
    void SetLineEnd(std::string_view lineEnd) { lineEnd_ = lineEnd; }

    void Write(std::string_view text);
    void Write(char ch);
    void WriteLine(std::string_view text = {});
    // Writes what is buffered; throws IoError when that fails.
    void Flush();
    // Flushes and closes; false when the close failed.
    bool Close();
    // Drops the output of a run that failed: on disk the previous file stays.
    void Discard();

private:
    std::unique_ptr<OutputFile> file_;
    std::string buffer_;
    std::string_view lineEnd_ = "\r\n";
};

}  // namespace vexa
