// Runs the real assemblers as their own processes, without a shell, on a
// source written to a private temporary folder.
#include "real_assemblers.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace vexa::test {

namespace {

namespace fs = std::filesystem;

// Whether a program of that name is found on the PATH.
bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return false;
    std::stringstream folders{std::string(path)};
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (!folder.empty() && ::access((fs::path(folder) / program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

// Runs a program with its output and messages thrown away; true when it
// ends with status 0.
bool RunQuietly(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return false;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string ReadAll(const fs::path& file) {
    std::ostringstream text;
    text << std::ifstream(file, std::ios::binary).rdbuf();
    return text.str();
}

// A folder of its own for each run, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        static std::atomic<int> runs{0};
        path_ = fs::temp_directory_path() /
                ("vexa_assemble_" + std::to_string(::getpid()) + "_" + std::to_string(runs++));
        fs::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    fs::path operator/(const char* name) const { return path_ / name; }

private:
    fs::path path_;
};

}  // namespace

std::vector<RealAssembler> FindRealAssemblers() {
    std::vector<RealAssembler> found;
    if (OnPath("pasmo")) found.push_back({AssemblerKind::Pasmo, "pasmo", "pasmo", ""});
    if (OnPath("z80asm")) found.push_back({AssemblerKind::Z80asm, "z80asm", "z80asm", ""});
    for (const char* gnu : {"z80-unknown-coff-as", "z80-unknown-elf-as"}) {
        if (!OnPath(gnu)) continue;
        const std::string tools = std::string(gnu).substr(0, std::string(gnu).size() - 2);
        found.push_back({AssemblerKind::Gnu, "GNU as", gnu, tools + "ld"});
        break;
    }
    return found;
}

std::optional<std::string> AssembleWith(const RealAssembler& assembler, std::string_view source, bool z180) {
    const ScratchFolder folder;
    const fs::path input = folder / "source.asm";
    const fs::path image = folder / "source.bin";
    std::ofstream(input, std::ios::binary) << source;
    bool ok = false;
    switch (assembler.kind) {
        case AssemblerKind::Pasmo:
            ok = RunQuietly({assembler.command, input.string(), image.string()});
            break;
        case AssemblerKind::Z80asm:
            ok = RunQuietly({assembler.command, "-o", image.string(), input.string()});
            break;
        case AssemblerKind::Gnu: {
            const fs::path object = folder / "source.o";
            std::vector<std::string> arguments{assembler.command};
            if (z180) arguments.emplace_back("-march=z180+infc");
            arguments.insert(arguments.end(), {"-o", object.string(), input.string()});
            // A name it does not know, the GNU assembler leaves to the
            // linker, which refuses it: a source that cannot be assembled
            // (its names are case sensitive, those of the others are not).
            ok = RunQuietly(arguments) &&
                 RunQuietly({assembler.linker, "--oformat", "binary", "-Ttext", "0", "-o", image.string(), object.string()});
            break;
        }
    }
    if (!ok) return std::nullopt;
    // An assembler that writes nothing for a source without bytes may leave
    // no file: that is an empty image.
    return ReadAll(image);
}

}  // namespace vexa::test
