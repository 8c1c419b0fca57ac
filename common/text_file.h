// Buffered reading and writing over the files of file_system.h. Every read
// and write is checked: a failure throws IoError and ends the run.
#pragma once

#include <cstddef>
#include <cstring>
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

// Copies a short text (the pieces of an output line) without a call; longer
// ones go to memcpy. Returns the end of the copy.
inline char* CopyText(char* to, std::string_view text) {
    const std::size_t n = text.size();
    const char* from = text.data();
    if (n >= 8 && n <= 16) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4 && n < 8) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 0 && n < 4) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    } else if (n > 16) {
        std::memcpy(to, from, n);
    }
    return to + n;
}

// An output text file: lines end with CR LF unless told otherwise. What is
// written is buffered and written to the file once a block is full (checked
// after every Write, WriteLine and EndLine).
class TextWriter {
public:
    explicit TextWriter(std::unique_ptr<OutputFile> file);
    ~TextWriter();

    // The line end that WriteLine writes (a literal that outlives the writer).
    void SetLineEnd(std::string_view lineEnd) { lineEnd_ = lineEnd; }

    void Write(std::string_view text) {
        Append(text);
        FlushWhenFull();
    }
    void Write(char ch) {
        if (used_ == capacity_) Grow(1);
        buffer_[used_++] = ch;
        FlushWhenFull();
    }
    void WriteLine(std::string_view text = {}) {
        Append(text);
        Append(lineEnd_);
        FlushWhenFull();
    }
    // A line written in place: room for `length` characters at the end of
    // the buffer, which the caller fills and hands back to EndLine as the end
    // of what it wrote; EndLine adds the line end. Nothing else may be
    // written in between.
    char* LineSpace(std::size_t length) {
        if (length + lineEnd_.size() > capacity_ - used_) Grow(length + lineEnd_.size());
        return buffer_.get() + used_;
    }
    void EndLine(char* end) {
        used_ = static_cast<std::size_t>(CopyText(end, lineEnd_) - buffer_.get());
        FlushWhenFull();
    }
    // Writes what is buffered; throws IoError when that fails.
    void Flush();
    // Flushes and closes; false when the close failed.
    bool Close();
    // Drops the output of a run that failed: on disk the previous file stays.
    void Discard();

    // Keeps everything written from now on in memory, for a caller that
    // finishes the text before it goes out (see TakeHeld).
    void Hold() { flushAt_ = static_cast<std::size_t>(-1); }
    // While holding: what was written since Hold (or the last TakeHeld).
    std::string_view Held() const { return {buffer_.get(), used_}; }
    // Ends holding and hands the held text over; what is written next goes
    // to the file as before.
    std::string TakeHeld();
    // The line end that WriteLine writes.
    std::string_view LineEnd() const { return lineEnd_; }

private:
    static constexpr std::size_t kFlushAt = 64 * 1024;

    void Append(std::string_view text) {
        if (text.size() > capacity_ - used_) Grow(text.size());
        used_ = static_cast<std::size_t>(CopyText(buffer_.get() + used_, text) - buffer_.get());
    }
    void FlushWhenFull() {
        if (used_ >= flushAt_) Flush();
    }
    // Makes room for `more` characters beyond those buffered.
    void Grow(std::size_t more);

    std::unique_ptr<OutputFile> file_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
    std::string_view lineEnd_ = "\r\n";
    std::size_t flushAt_ = kFlushAt;
};

// `text` with each line feed written as `lineEnd`: for texts made whole
// that go out beside an output whose lines end otherwise.
std::string WithLineEnds(std::string text, std::string_view lineEnd);

}  // namespace vexa
