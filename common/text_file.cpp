#include "text_file.h"

#include "run_failure.h"

namespace vexa {

namespace {
constexpr std::size_t kBlockSize = 64 * 1024;
}  // namespace

ByteReader::ByteReader(std::unique_ptr<InputFile> file)
    : file_(std::move(file)), buffer_(new char[kBlockSize]) {}

bool ByteReader::Fill() {
    if (position_ < filled_) return true;
    if (ended_ || !file_) return false;
    filled_ = file_->Read(buffer_.get(), kBlockSize);
    position_ = 0;
    if (filled_ == 0) ended_ = true;
    return filled_ > 0;
}

bool ByteReader::AtEnd() { return !Fill(); }

int ByteReader::Next() {
    if (!Fill()) return -1;
    return static_cast<unsigned char>(buffer_[position_++]);
}

int ByteReader::Peek() {
    if (!Fill()) return -1;
    return static_cast<unsigned char>(buffer_[position_]);
}

bool ByteReader::Close() {
    if (!file_) return true;
    const bool ok = file_->Close();
    file_.reset();
    ended_ = true;
    return ok;
}

bool LineReader::ReadLine(std::string& line, std::size_t keep) {
    line.clear();
    if (bytes_.AtEnd()) return false;
    for (;;) {
        const int c = bytes_.Next();
        if (c < 0 || c == '\n') return true;
        if (c == '\r') {
            if (bytes_.Peek() == '\n') bytes_.Next();
            return true;
        }
        if (line.size() < keep) line.push_back(static_cast<char>(c));
    }
}

TextWriter::TextWriter(std::unique_ptr<OutputFile> file) : file_(std::move(file)) {
    buffer_.reserve(kBlockSize + 512);
}

TextWriter::~TextWriter() = default;

void TextWriter::Write(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= kBlockSize) Flush();
}

void TextWriter::Write(char ch) {
    buffer_.push_back(ch);
    if (buffer_.size() >= kBlockSize) Flush();
}

void TextWriter::WriteLine(std::string_view text) {
    buffer_.append(text);
    buffer_.append("\r\n");
    if (buffer_.size() >= kBlockSize) Flush();
}

void TextWriter::Flush() {
    if (buffer_.empty()) return;
    if (!file_) throw IoError("write after close");
    file_->Write(buffer_);
    buffer_.clear();
}

bool TextWriter::Close() {
    if (!file_) return true;
    Flush();
    const bool ok = file_->Close();
    file_.reset();
    return ok;
}

}  // namespace vexa
