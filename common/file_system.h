// Files as the programs see them. Names are given the programs' way: a
// backslash (or a slash) separates directories. A name to read that does not
// exist is matched ignoring case, component by component (the exact name
// wins, else the first match in byte order). An output is created under its
// own name in the directory resolved that way.
//
// FileSystem does the name resolution once for every implementation; the
// disk and the in-memory file systems only supply the primitives.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vexa {

class InputFile {
public:
    virtual ~InputFile() = default;
    // Reads up to n bytes; 0 at the end of the file. Throws IoError on failure.
    virtual std::size_t Read(char* buffer, std::size_t n) = 0;
    // The file's size when it is known before reading, else 0. Only a hint
    // for sizing tables: the bytes read are what count.
    virtual std::size_t SizeHint() const { return 0; }
    // False when closing failed.
    virtual bool Close() = 0;
};

class OutputFile {
public:
    virtual ~OutputFile() = default;
    // Throws IoError when the bytes cannot be written.
    virtual void Write(std::string_view bytes) = 0;
    // False when closing failed (the last bytes may not have been written).
    virtual bool Close() = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // The name that stands for standard input when read and for standard
    // output when created. It holds a NUL byte, which no file name can.
    static constexpr std::string_view kStandardStream{"\0-", 2};
    // A name as messages show it: the standard stream as "-".
    static std::string_view Shown(std::string_view name) { return name == kStandardStream ? "-" : name; }

    // Nothing when the file cannot be opened; then `failure`, when given,
    // holds why, as an errno value (FileFailureText words it).
    std::unique_ptr<InputFile> OpenRead(std::string_view name, int* failure = nullptr);
    // Creates or replaces; nothing when the file cannot be created.
    std::unique_ptr<OutputFile> Create(std::string_view name, int* failure = nullptr);
    // Whether creating `outputName` would replace the file that `inputName`
    // opens: the same regular file, by identity (device and inode after
    // following links on disk), whatever the names.
    bool SameFile(std::string_view inputName, std::string_view outputName);

    // Whether `name`, taken exactly as given (a path of the host, case kept,
    // no name matching), is a file that can be read: anything but a
    // directory.
    bool IsFileAsGiven(std::string_view name);
    // Whether two names, each taken exactly as given, are the same existing file.
    bool SameFileAsGiven(std::string_view a, std::string_view b);

    // The host path that a name to read resolves to.
    std::string ResolveExisting(std::string_view name);
    // The host path that an output of this name is created at.
    std::string ResolveForCreate(std::string_view name);

protected:
    // Primitives on host paths ("/" separated; "" is the current directory).
    // OpenExact and CreateExact set `failure` to an errno value when they
    // return nothing.
    virtual bool Exists(const std::string& path) = 0;
    virtual bool IsDirectory(const std::string& path) = 0;
    virtual std::vector<std::string> List(const std::string& directory) = 0;
    virtual std::unique_ptr<InputFile> OpenExact(const std::string& path, int& failure) = 0;
    virtual std::unique_ptr<OutputFile> CreateExact(const std::string& path, int& failure) = 0;
    // Both are the same existing regular file.
    virtual bool SameExact(const std::string& a, const std::string& b) = 0;
    // Nothing where the file system has no standard streams.
    virtual std::unique_ptr<InputFile> OpenStandardInput() { return nullptr; }
    virtual std::unique_ptr<OutputFile> CreateStandardOutput() { return nullptr; }

private:
    friend class PipeStage;
    std::string Resolve(std::string_view name, bool keepLast);
};

// One stage of a pipe between two runs inside one program: passes
// everything on to another file system, except that what the run creates
// (its one output) is kept in memory, and standard input is read from a
// text in memory.
class PipeStage : public FileSystem {
public:
    explicit PipeStage(FileSystem& target) : target_(target) {}
    // What was created and closed, in order, joined.
    const std::string& Kept() const { return *kept_; }
    // Outputs go on to the target from now on; standard input reads `text`.
    void PassOutputs(std::string text) {
        passOutputs_ = true;
        input_ = std::move(text);
    }

protected:
    bool Exists(const std::string& path) override { return target_.Exists(path); }
    bool IsDirectory(const std::string& path) override { return target_.IsDirectory(path); }
    std::vector<std::string> List(const std::string& directory) override { return target_.List(directory); }
    std::unique_ptr<InputFile> OpenExact(const std::string& path, int& failure) override {
        return target_.OpenExact(path, failure);
    }
    std::unique_ptr<OutputFile> CreateExact(const std::string& path, int& failure) override;
    bool SameExact(const std::string& a, const std::string& b) override { return target_.SameExact(a, b); }
    std::unique_ptr<InputFile> OpenStandardInput() override;
    std::unique_ptr<OutputFile> CreateStandardOutput() override;

private:
    FileSystem& target_;
    std::shared_ptr<std::string> kept_ = std::make_shared<std::string>();
    bool passOutputs_ = false;
    std::string input_;
};

// The real file system of the machine.
class DiskFileSystem : public FileSystem {
public:
    // What has been read of standard input, kept for reading it again.
    struct StandardInputKept {
        std::string bytes;
        bool ended = false;
    };

protected:
    bool Exists(const std::string& path) override;
    bool IsDirectory(const std::string& path) override;
    std::vector<std::string> List(const std::string& directory) override;
    std::unique_ptr<InputFile> OpenExact(const std::string& path, int& failure) override;
    std::unique_ptr<OutputFile> CreateExact(const std::string& path, int& failure) override;
    bool SameExact(const std::string& a, const std::string& b) override;
    // What is read of standard input is kept, so that it can be read again
    // from the start (the disassembler reads its image twice); it is read only
    // as far as a reader asks, so a reader that stops early (an image that
    // cannot fit) does not wait for the end of an endless stream.
    std::unique_ptr<InputFile> OpenStandardInput() override;
    std::unique_ptr<OutputFile> CreateStandardOutput() override;

private:
    std::shared_ptr<StandardInputKept> standardInput_;
};

// A file system held in memory, for tests, benchmarks and fuzzers: strings in,
// strings out. As on disk, an output replaces the file of its name only when
// it is closed. Faults can be switched on to test how the programs meet them.
class MemoryFileSystem : public FileSystem {
public:
    void AddFile(const std::string& path, std::string contents);
    void AddDirectory(const std::string& path);
    bool HasFile(const std::string& path) const;
    // The contents of a file; empty when there is none. While an output of
    // that name is open: what has been written to it so far.
    std::string Contents(const std::string& path) const;
    std::vector<std::string> FileNames() const;
    void SetStandardInput(std::string contents) { standardInput_ = std::move(contents); }
    const std::string& StandardOutput() const { return *standardOutput_; }

    // Faults: writes beyond this many bytes per output fail (a full disk);
    // closing an output fails; opening an existing file for reading fails;
    // a file of this name cannot be opened: permission denied.
    void SetWriteLimit(std::size_t bytes) { writeLimit_ = bytes; }
    void SetCloseFails(bool fails) { closeFails_ = fails; }
    void SetReadFails(bool fails) { readFails_ = fails; }
    void DenyReading(const std::string& path) { unreadable_.insert(Normal(path)); }
    // Files opened for reading and outputs created, in order.
    const std::vector<std::string>& Opened() const { return opened_; }
    const std::vector<std::string>& Created() const { return created_; }

protected:
    bool Exists(const std::string& path) override;
    bool IsDirectory(const std::string& path) override;
    std::vector<std::string> List(const std::string& directory) override;
    std::unique_ptr<InputFile> OpenExact(const std::string& path, int& failure) override;
    std::unique_ptr<OutputFile> CreateExact(const std::string& path, int& failure) override;
    bool SameExact(const std::string& a, const std::string& b) override;
    std::unique_ptr<InputFile> OpenStandardInput() override;
    std::unique_ptr<OutputFile> CreateStandardOutput() override;

private:
    static std::string Normal(const std::string& path);
    std::shared_ptr<std::string> Find(const std::string& path) const;

    std::map<std::string, std::shared_ptr<std::string>> files_;
    // Outputs created and not yet closed, by name.
    std::map<std::string, std::shared_ptr<std::string>> pending_;
    std::set<std::string> directories_;
    std::set<std::string> unreadable_;
    std::size_t writeLimit_ = static_cast<std::size_t>(-1);
    bool closeFails_ = false;
    bool readFails_ = false;
    std::vector<std::string> opened_;
    std::vector<std::string> created_;
    std::string standardInput_;
    std::shared_ptr<std::string> standardOutput_ = std::make_shared<std::string>();
};

// Why a file could not be opened or created, from the errno value that
// OpenRead or Create gave: "no such file", "it is a directory", "permission
// denied", or the system's own words.
enum class FileAccess { Read, Create };
std::string FileFailureText(int failure, FileAccess access);

}  // namespace vexa
