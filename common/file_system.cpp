/*
 * Turns the names given to programs into paths, and opens, creates and compares files on disk, in
 * memory or through a pipe stage. OpenRead, Create and SameFile deal with the standard stream
 * themselves, pass other names through Resolve and hand the path to the primitives of the derived
 * class; the "as given" calls skip Resolve. An output must be closed to count: a regular file on
 * disk, a file in memory and the kept text of a pipe stage take the new bytes only at Close, and
 * an output dropped before that leaves them unchanged.
 */
#include "file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <system_error>

#include "run_failure.h"
#include "temporary_files.h"

namespace vexa {

namespace {

// Folds only the ASCII letters, whatever the locale; other bytes, such as those of accented
// letters, have to match exactly.
char FoldCase(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    }
    return true;
}

// An empty directory means the current one, so no slash is added: "" and "a" give "a", "/" and "a"
// give "/a", "d" and "a" give "d/a".
std::string Join(const std::string& directory, std::string_view component) {
    if (directory.empty()) return std::string(component);
    if (directory.back() == '/') return directory + std::string(component);
    return directory + "/" + std::string(component);
}

bool IsSeparator(char ch) { return ch == '\\' || ch == '/'; }

// Bytes held in memory, read from the start.
class StringInput : public InputFile {
public:
    // Shares the contents instead of copying them, so an open input keeps its bytes even when the
    // file system puts other contents under the name.
    StringInput(std::shared_ptr<const std::string> contents, bool fails)
        : contents_(std::move(contents)), fails_(fails) {}
    std::size_t Read(char* buffer, std::size_t n) override {
        if (fails_) throw IoError("read failed");
        // The position never passes the size, so the subtraction cannot wrap; at the end it gives
        // 0, which means end of file.
        const std::size_t got = std::min(n, contents_->size() - position_);
        std::copy_n(contents_->data() + position_, got, buffer);
        position_ += got;
        return got;
    }
    std::size_t SizeHint() const override { return contents_->size(); }
    bool Close() override { return true; }

private:
    std::shared_ptr<const std::string> contents_;
    std::size_t position_ = 0;
    bool fails_;
};

// Reads standard input through what is kept of it, reading on from the
// descriptor only when a reader has come to the end of what is kept.
class StandardInputReader : public InputFile {
public:
    explicit StandardInputReader(std::shared_ptr<DiskFileSystem::StandardInputKept> kept) : kept_(std::move(kept)) {}
    std::size_t Read(char* buffer, std::size_t n) override {
        std::string& bytes = kept_->bytes;
        // With 10 bytes kept and this reader at 4, a request for 100 returns 6 without touching
        // the descriptor. Only at the end of the kept bytes does it read on, and one chunk is
        // enough to leave the loop, so a call may return fewer than n bytes before the end.
        while (position_ == bytes.size() && !kept_->ended) {
            char chunk[65536];
            const ssize_t got = ::read(0, chunk, sizeof chunk);
            // A signal interrupted the call before any byte came, so it is simply repeated.
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) throw IoError("read failed");
            // The end is recorded in the shared state, so a later reader does not ask the
            // descriptor again.
            if (got == 0) kept_->ended = true;
            bytes.append(chunk, static_cast<std::size_t>(got));
        }
        const std::size_t got = std::min(n, bytes.size() - position_);
        std::copy_n(bytes.data() + position_, got, buffer);
        position_ += got;
        return got;
    }
    bool Close() override { return true; }

private:
    std::shared_ptr<DiskFileSystem::StandardInputKept> kept_;
    std::size_t position_ = 0;
};

}  // namespace

// Walks the name part by part, settling each directory before looking inside it. If only
// "src/main.asm" exists, "Src\MAIN.asm" first finds "src" in the listing, then "main.asm" in that,
// giving "src/main.asm". With keepLast the last part stays as typed, giving "src/MAIN.asm".
std::string FileSystem::Resolve(std::string_view name, bool keepLast) {
    std::string path = !name.empty() && IsSeparator(name.front()) ? "/" : "";
    std::vector<std::string_view> parts;
    std::size_t begin = 0;
    // The index runs one past the last character so that the final part is closed as well; the
    // size test comes first and keeps name[i] in range.
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || IsSeparator(name[i])) {
            // Empty parts are dropped, so doubled separators count as one and a trailing one
            // disappears.
            if (i > begin) parts.push_back(name.substr(begin, i - begin));
            begin = i + 1;
        }
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string_view part = parts[i];
        const std::string exact = Join(path, part);
        const bool last = i + 1 == parts.size();
        // "." and ".." are steps rather than names to match, and an exact name wins without a
        // listing.
        if ((last && keepLast) || part == "." || part == ".." || Exists(exact)) {
            path = exact;
            continue;
        }
        std::vector<std::string> matches;
        for (std::string& entry : List(path)) {
            if (EqualIgnoringCase(entry, part)) matches.push_back(std::move(entry));
        }
        if (matches.empty()) {
            // With no match the part is kept as typed, and the later open reports the failure.
            path = exact;
        } else {
            // Taking the smallest name makes the choice independent of the order List returns:
            // "README" wins over "Readme", because 'E' sorts before 'e'.
            path = Join(path, *std::min_element(matches.begin(), matches.end()));
        }
    }
    return path;
}

std::string FileSystem::ResolveExisting(std::string_view name) { return Resolve(name, false); }

std::string FileSystem::ResolveForCreate(std::string_view name) { return Resolve(name, true); }

// A NUL byte (typed at a prompt) can be part of no file name: the system
// would see the name cut there and open or create another file.
std::unique_ptr<InputFile> FileSystem::OpenRead(std::string_view name, int* failure) {
    int error = 0;
    std::unique_ptr<InputFile> file;
    // The name of the standard stream holds a NUL byte itself, so it has to be recognised before
    // names with a NUL are refused.
    if (name == kStandardStream) {
        file = OpenStandardInput();
        if (!file) error = ENOENT;
    } else if (name.empty() || name.find('\0') != std::string_view::npos) {
        error = ENOENT;
    } else {
        file = OpenExact(ResolveExisting(name), error);
        // A primitive that returned nothing without giving a reason is reported as EIO, so that a
        // failure never comes out as 0.
        if (!file && error == 0) error = EIO;
    }
    if (failure != nullptr) *failure = file ? 0 : error;
    return file;
}

std::unique_ptr<OutputFile> FileSystem::Create(std::string_view name, int* failure) {
    int error = 0;
    std::unique_ptr<OutputFile> file;
    if (name == kStandardStream) {
        file = CreateStandardOutput();
        if (!file) error = EBADF;
    } else if (name.empty() || name.find('\0') != std::string_view::npos) {
        error = ENOENT;
    } else if (IsSeparator(name.back())) {
        // Resolve would drop the trailing separator and "out/" would create a file "out", so such
        // a name is refused before it gets there.
        error = EISDIR;
    } else {
        file = CreateExact(ResolveForCreate(name), error);
        if (!file && error == 0) error = EIO;
    }
    if (failure != nullptr) *failure = file ? 0 : error;
    return file;
}

// Resolves each name the way it would be used. If only "prog.bin" exists on a case-sensitive disk,
// reading "PROG.BIN" opens it while creating "PROG.BIN" makes a new file, so the answer is false.
bool FileSystem::SameFile(std::string_view inputName, std::string_view outputName) {
    if (inputName == kStandardStream || outputName == kStandardStream) return false;
    return SameExact(ResolveExisting(inputName), ResolveForCreate(outputName));
}

// Without Resolve a backslash is not turned into a directory separator and the case has to match.
bool FileSystem::IsFileAsGiven(std::string_view name) {
    if (name.empty() || name == kStandardStream || name.find('\0') != std::string_view::npos) return false;
    const std::string path(name);
    return Exists(path) && !IsDirectory(path);
}

bool FileSystem::SameFileAsGiven(std::string_view a, std::string_view b) {
    // Keeps the standard stream, empty names and directories away from SameExact.
    if (!IsFileAsGiven(a) || !IsFileAsGiven(b)) return false;
    return SameExact(std::string(a), std::string(b));
}

std::string FileFailureText(int failure, FileAccess access) {
    switch (failure) {
        // Creating does not need the file to exist, so there ENOENT is worded as a directory that
        // is not there.
        case ENOENT: return access == FileAccess::Read ? "no such file" : "no such directory";
        case EISDIR: return "it is a directory";
        case EACCES:
        case EPERM: return "permission denied";
        case ENOTDIR: return "a part of its path is not a directory";
        default: break;
    }
    std::string text = std::generic_category().message(failure);
    // Lowers the first letter to match the wordings above: "No space left on device" becomes "no
    // space left on device".
    if (!text.empty() && text.front() >= 'A' && text.front() <= 'Z') text.front() = static_cast<char>(text.front() - 'A' + 'a');
    return text;
}

// ---- the disk ----

namespace {

// Owns the stream; a null file_ marks it as closed, which keeps the destructor from closing it
// twice.
class DiskInput : public InputFile {
public:
    explicit DiskInput(std::FILE* file) : file_(file) {}
    ~DiskInput() override {
        if (file_ != nullptr) std::fclose(file_);
    }
    std::size_t Read(char* buffer, std::size_t n) override {
        if (file_ == nullptr) throw IoError("read after close");
        const std::size_t got = std::fread(buffer, 1, n, file_);
        // A short count means either the end or an error, and only ferror tells them apart.
        if (got < n && std::ferror(file_)) throw IoError("read failed");
        return got;
    }
    std::size_t SizeHint() const override {
        struct stat status {};
        // Only a regular file has a size that says how much can be read; for a pipe or a device
        // the hint is 0, not known.
        if (file_ == nullptr || ::fstat(::fileno(file_), &status) != 0 || !S_ISREG(status.st_mode)) return 0;
        return static_cast<std::size_t>(status.st_size);
    }
    bool Close() override {
        if (file_ == nullptr) return true;
        const bool ok = std::fclose(file_) == 0;
        // Cleared even when fclose failed, since the stream may not be used again either way.
        file_ = nullptr;
        return ok;
    }

private:
    std::FILE* file_;
};

// An output on disk. A regular file is written to a temporary file in the
// same directory, which Close renames over it: until then, and after any
// failure, the previous file stays as it was. Anything else (a device, a
// pipe) is written in place.
class DiskOutput : public OutputFile {
public:
    // Takes over the descriptor. An empty temporary means that the bytes go straight to their
    // destination; target and slot are then not used.
    DiskOutput(int descriptor, std::string target, std::string temporary, int slot)
        : descriptor_(descriptor), target_(std::move(target)), temporary_(std::move(temporary)), slot_(slot) {}
    ~DiskOutput() override { Abandon(); }
    void Write(std::string_view bytes) override {
        if (descriptor_ < 0) throw IoError("write after close");
        // The system may take only part of the bytes: if 4 of 10 are written, the next round
        // offers the remaining 6.
        while (!bytes.empty()) {
            const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR) continue;
            // A result of 0 counts as a failure too, as repeating it could loop forever.
            if (written <= 0) throw IoError("write failed");
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
    }
    bool Close() override {
        if (descriptor_ < 0) return true;
        // Closing comes before the rename because it can still report a failed write, and only a
        // file closed without error may replace the target.
        bool ok = ::close(descriptor_) == 0;
        descriptor_ = -1;
        if (temporary_.empty()) return ok;
        if (ok) ok = std::rename(temporary_.c_str(), target_.c_str()) == 0;
        // After a failed close or rename the temporary file goes and the previous file stays.
        if (!ok) ::unlink(temporary_.c_str());
        ForgetTemporaryFile(slot_);
        // Leaves nothing for Abandon to remove when the destructor runs it later.
        temporary_.clear();
        return ok;
    }

private:
    // An output dropped without Close belongs to a run that failed.
    void Abandon() {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = -1;
        // An output written in place has nothing to undo: the bytes already written stay.
        if (temporary_.empty()) return;
        ::unlink(temporary_.c_str());
        ForgetTemporaryFile(slot_);
        temporary_.clear();
    }

    int descriptor_;
    std::string target_;
    std::string temporary_;
    int slot_;
};

// Opening empties an existing file at once, so its old contents are gone even if a later write
// fails.
int CreateInPlace(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

// A new file next to `target`, named after it and this process; created
// exclusively, so it never replaces anything itself.
int CreateTemporaryBeside(const std::string& target, std::string& temporary, int& slot) {
    const std::filesystem::path path(target);
    // A bare name has no parent path. Staying in the target's directory lets the rename replace
    // the file without crossing file systems.
    const std::string directory = path.has_parent_path() ? path.parent_path().string() : ".";
    // Short enough for any file system's name limit.
    std::string stem = directory;
    // For "out/a.bin" in process 42 the first name tried is "out/.a.bin.42.0.tmp", the next
    // "out/.a.bin.42.1.tmp".
    stem += "/.";
    stem += path.filename().string().substr(0, 128);
    stem += '.';
    stem += std::to_string(::getpid());
    stem += '.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = stem;
        temporary += std::to_string(attempt);
        temporary += ".tmp";
        // Registered before it is created, so that the file never exists without a registration;
        // each attempt that fails gives its slot back.
        slot = RegisterTemporaryFile(temporary);
        const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0) return descriptor;
        ForgetTemporaryFile(slot);
        // Only a name already taken is worth another number; other errors would meet the next name
        // too.
        if (errno != EEXIST) break;
    }
    // The empty name tells DiskOutput that there is no temporary file to rename or remove.
    temporary.clear();
    return -1;
}

// Resolve uses an empty path for the current directory, which system calls know only as ".".
std::string HostPath(const std::string& path) { return path.empty() ? "." : path; }

}  // namespace

bool DiskFileSystem::Exists(const std::string& path) {
    std::error_code error;
    // With an error code the call does not throw on a failed lookup: a path that cannot be
    // examined counts as not existing.
    return std::filesystem::exists(HostPath(path), error);
}

bool DiskFileSystem::IsDirectory(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(HostPath(path), error);
}

std::vector<std::string> DiskFileSystem::List(const std::string& directory) {
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator it(HostPath(directory), error);
    // Stops at the first error and keeps the names found so far; a directory that cannot be opened
    // gives an empty list.
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        names.push_back(it->path().filename().string());
    }
    return names;
}

std::unique_ptr<InputFile> DiskFileSystem::OpenExact(const std::string& path, int& failure) {
    // Opening a directory for reading can succeed and fail only at the first read, so it is
    // refused here with a clear reason.
    if (IsDirectory(path)) {
        failure = EISDIR;
        return nullptr;
    }
    std::FILE* file = std::fopen(HostPath(path).c_str(), "rb");
    if (file == nullptr) {
        failure = errno;
        return nullptr;
    }
    return std::make_unique<DiskInput>(file);
}

std::unique_ptr<OutputFile> DiskFileSystem::CreateExact(const std::string& path, int& failure) {
    const std::string host = HostPath(path);
    struct stat existing {};
    // stat follows links, so this describes the file a link leads to, not the link.
    const bool exists = ::stat(host.c_str(), &existing) == 0;
    std::string target = host;
    std::error_code error;
    if (exists && std::filesystem::is_symlink(host, error)) {
        // The file a link points to is the one replaced; the link stays.
        target = std::filesystem::canonical(host, error).string();
        if (error) target = host;
    }
    std::string temporary;
    int slot = -1;
    int descriptor = -1;
    // Only a regular file, or none, may be replaced by a rename; over a device it would put an
    // ordinary file in the device's place.
    if (!exists || S_ISREG(existing.st_mode)) {
        descriptor = CreateTemporaryBeside(target, temporary, slot);
        // The rename brings in a new file, so the permission bits of the old one are carried over.
        // A failure here is ignored and leaves the default mode.
        if (descriptor >= 0 && exists) ::fchmod(descriptor, existing.st_mode & 07777);
    }
    // A device or a pipe is written in place; so is a file in a directory
    // that takes no new file, as before (such a run cannot keep the old file).
    if (descriptor < 0) descriptor = CreateInPlace(target);
    if (descriptor < 0) {
        // This is the error of the attempt in place, not that of the temporary file.
        failure = errno;
        return nullptr;
    }
    return std::make_unique<DiskOutput>(descriptor, target, temporary, slot);
}

std::unique_ptr<InputFile> DiskFileSystem::OpenStandardInput() {
    // Made once and shared by all readers; each new reader starts at position 0 and first gets the
    // bytes already kept.
    if (!standardInput_) standardInput_ = std::make_shared<StandardInputKept>();
    return std::make_unique<StandardInputReader>(standardInput_);
}

std::unique_ptr<OutputFile> DiskFileSystem::CreateStandardOutput() {
    // Standard output stays open for the program: its descriptor is a copy.
    const int descriptor = ::dup(1);
    if (descriptor < 0) return nullptr;
    // Without a target or a temporary, Close only closes the copy.
    return std::make_unique<DiskOutput>(descriptor, std::string(), std::string(), -1);
}

// The same file by identity: links followed, device and inode compared. Only
// a regular file can be replaced by an output: a device or a pipe is written
// in place, whatever reads it.
bool DiskFileSystem::SameExact(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    // An output that does not exist yet ends here: there is nothing it could replace.
    if (::stat(HostPath(a).c_str(), &first) != 0 || ::stat(HostPath(b).c_str(), &second) != 0) return false;
    // Inode numbers are unique only within one device, so both are compared. Testing one file for
    // being regular is enough, as equal identity makes them the same file.
    return S_ISREG(first.st_mode) && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// ---- memory ----

namespace {

// Like an output on disk, the file appears (or replaces the previous one)
// only when the output is closed; until then its bytes are pending.
class MemoryOutput : public OutputFile {
public:
    // Calls end once in its life: from Close with the outcome, or from the destructor with false.
    // The contents are shared with the file system, which can show them while the output is open.
    MemoryOutput(std::function<void(bool keep)> end, std::shared_ptr<std::string> contents, std::size_t limit,
                 bool closeFails)
        : end_(std::move(end)), contents_(std::move(contents)), limit_(limit), closeFails_(closeFails) {}
    ~MemoryOutput() override {
        if (!closed_) end_(false);
    }
    void Write(std::string_view bytes) override {
        if (closed_) throw IoError("write after close");
        // The inner min keeps the subtraction from wrapping. With a limit of 10 and 8 bytes held
        // there is room for 2, so a write of 3 throws and adds nothing; with 12 held, room is 0.
        if (bytes.size() > limit_ - std::min(limit_, contents_->size())) throw IoError("write failed: disk full");
        contents_->append(bytes);
    }
    bool Close() override {
        if (closed_) return true;
        closed_ = true;
        // A close set to fail discards the new contents, so a previous file stays.
        end_(!closeFails_);
        return !closeFails_;
    }

private:
    std::function<void(bool keep)> end_;
    std::shared_ptr<std::string> contents_;
    std::size_t limit_;
    bool closeFails_;
    bool closed_ = false;
};

}  // namespace

// Gives the form used for the keys of the maps and sets, so a lookup must go through it too. "./a"
// becomes "a" and "." becomes empty, the current directory; "./" or ".." further inside stays as
// it is.
std::string MemoryFileSystem::Normal(const std::string& path) {
    std::string normal = path;
    while (normal.size() >= 2 && normal[0] == '.' && normal[1] == '/') normal.erase(0, 2);
    if (normal == ".") normal.clear();
    return normal;
}

std::shared_ptr<std::string> MemoryFileSystem::Find(const std::string& path) const {
    const auto it = files_.find(Normal(path));
    return it == files_.end() ? nullptr : it->second;
}

void MemoryFileSystem::AddFile(const std::string& path, std::string contents) {
    // Puts a new string in the map instead of changing the old one, so inputs already open read on
    // in the old contents.
    files_[Normal(path)] = std::make_shared<std::string>(std::move(contents));
}

// AddFile adds no parent directory, so this call is needed before an output can be created in a
// directory or its name matched ignoring case.
void MemoryFileSystem::AddDirectory(const std::string& path) { directories_.insert(Normal(path)); }

bool MemoryFileSystem::HasFile(const std::string& path) const { return Find(path) != nullptr; }

std::string MemoryFileSystem::Contents(const std::string& path) const {
    const auto open = pending_.find(Normal(path));
    // An open output hides a finished file of the same name.
    if (open != pending_.end()) return *open->second;
    const auto file = Find(path);
    return file ? *file : std::string();
}

std::vector<std::string> MemoryFileSystem::FileNames() const {
    std::vector<std::string> names;
    for (const auto& entry : files_) names.push_back(entry.first);
    return names;
}

bool MemoryFileSystem::Exists(const std::string& path) {
    const std::string normal = Normal(path);
    return normal.empty() || files_.count(normal) != 0 || directories_.count(normal) != 0;
}

std::vector<std::string> MemoryFileSystem::List(const std::string& directory) {
    // For "src" the prefix is "src/": "src/a.asm" is listed as "a.asm", while "src/lib/b.asm" is
    // left out because another slash follows. An empty prefix lists the names without a slash.
    std::string prefix = Normal(directory);
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    std::vector<std::string> names;
    auto collect = [&](const std::string& path) {
        if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
            path.find('/', prefix.size()) == std::string::npos) {
            names.push_back(path.substr(prefix.size()));
        }
    };
    for (const auto& entry : files_) collect(entry.first);
    for (const auto& entry : directories_) collect(entry);
    return names;
}

bool MemoryFileSystem::IsDirectory(const std::string& path) {
    const std::string normal = Normal(path);
    return normal.empty() || directories_.count(normal) != 0;
}

std::unique_ptr<InputFile> MemoryFileSystem::OpenExact(const std::string& path, int& failure) {
    const auto file = Find(path);
    if (!file) {
        failure = IsDirectory(path) ? EISDIR : ENOENT;
        return nullptr;
    }
    if (unreadable_.count(Normal(path)) != 0) {
        failure = EACCES;
        return nullptr;
    }
    // Only an open that succeeds is recorded, including one whose reads are set to fail.
    opened_.push_back(Normal(path));
    return std::make_unique<StringInput>(file, readFails_);
}

std::unique_ptr<OutputFile> MemoryFileSystem::CreateExact(const std::string& path, int& failure) {
    const std::string normal = Normal(path);
    if (normal.empty() || directories_.count(normal) != 0) {
        failure = EISDIR;
        return nullptr;
    }
    const std::size_t slash = normal.rfind('/');
    if (slash != std::string::npos) {
        const std::string parent = normal.substr(0, slash);
        // The parent has to have been added as a directory. It is empty for a name such as "/a",
        // directly under the root, which is accepted.
        if (!parent.empty() && directories_.count(parent) == 0) {
            failure = files_.count(parent) != 0 ? ENOTDIR : ENOENT;
            return nullptr;
        }
    }
    created_.push_back(normal);
    auto contents = std::make_shared<std::string>();
    // Makes the bytes visible to Contents before the close; a later output of the same name takes
    // this entry over.
    pending_[normal] = contents;
    // Holds a pointer to this file system, which therefore has to outlive the output.
    auto end = [this, normal, contents](bool keep) {
        if (keep) files_[normal] = contents;
        const auto it = pending_.find(normal);
        // With two outputs open under one name, ending the first must not remove the entry of the
        // second.
        if (it != pending_.end() && it->second == contents) pending_.erase(it);
    };
    return std::make_unique<MemoryOutput>(end, contents, writeLimit_, closeFails_);
}

bool MemoryFileSystem::SameExact(const std::string& a, const std::string& b) {
    // There are no links in memory, so equal normal names of an existing file are the whole test.
    return Normal(a) == Normal(b) && Find(a) != nullptr;
}

std::unique_ptr<InputFile> MemoryFileSystem::OpenStandardInput() {
    // Each reader gets its own copy from the start; a later SetStandardInput does not reach it.
    return std::make_unique<StringInput>(std::make_shared<const std::string>(standardInput_), readFails_);
}

std::unique_ptr<OutputFile> MemoryFileSystem::CreateStandardOutput() {
    auto contents = standardOutput_;
    // Writes go directly into the shared text and the end does nothing, so bytes show before the
    // close and a failed close does not take them back. The write limit counts everything already
    // in that text.
    return std::make_unique<MemoryOutput>([](bool) {}, contents, writeLimit_, closeFails_);
}

}  // namespace vexa

namespace vexa {

// ---- pipe stage ----

namespace {

// Appends what is written to the kept text when it is closed.
class KeptOutput : public OutputFile {
public:
    explicit KeptOutput(std::shared_ptr<std::string> kept) : kept_(std::move(kept)) {}
    void Write(std::string_view bytes) override { text_.append(bytes); }
    bool Close() override {
        kept_->append(text_);
        // Cleared so that a second Close adds nothing.
        text_.clear();
        return true;
    }

private:
    std::shared_ptr<std::string> kept_;
    std::string text_;
};

// Owns its text, so it does not depend on the stage that made it.
class TextInput : public InputFile {
public:
    explicit TextInput(std::string text) : text_(std::move(text)) {}
    std::size_t Read(char* buffer, std::size_t n) override {
        const std::size_t count = std::min(n, text_.size() - at_);
        std::copy_n(text_.data() + at_, count, buffer);
        at_ += count;
        return count;
    }
    std::size_t SizeHint() const override { return text_.size(); }
    bool Close() override { return true; }

private:
    std::string text_;
    std::size_t at_ = 0;
};

}  // namespace

// Until PassOutputs is called the path is ignored and creating cannot fail for its sake: nothing
// reaches the target.
std::unique_ptr<OutputFile> PipeStage::CreateExact(const std::string& path, int& failure) {
    if (passOutputs_) return target_.CreateExact(path, failure);
    return std::make_unique<KeptOutput>(kept_);
}

// The switch works the other way round for input: the first run reads the target's standard input,
// the second the text given to PassOutputs.
std::unique_ptr<InputFile> PipeStage::OpenStandardInput() {
    if (!passOutputs_) return target_.OpenStandardInput();
    return std::make_unique<TextInput>(std::move(input_));
}

// An output to the standard stream joins the same kept text as a named one until outputs are
// passed on.
std::unique_ptr<OutputFile> PipeStage::CreateStandardOutput() {
    if (passOutputs_) return target_.CreateStandardOutput();
    return std::make_unique<KeptOutput>(kept_);
}

}  // namespace vexa
