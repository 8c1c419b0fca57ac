// The real programs, stopped in every way a run can stop (end of input at a
// question, a signal, a full disk), leave the previous output file exactly
// as it was and no temporary file beside it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace vexa::robustness {
namespace {

namespace fs = std::filesystem;

constexpr char kPrevious[] = "previous output\r\n";

// A program started in a directory, its standard input and output on pipes.
class Child {
public:
    Child(const char* program, const std::vector<std::string>& arguments, const fs::path& dir,
          const std::function<void()>& beforeExec = {}) {
        int in[2];
        int out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[1]);
            ::close(out[0]);
            if (::chdir(dir.c_str()) != 0) ::_exit(127);
            if (beforeExec) beforeExec();
            std::vector<char*> argv{const_cast<char*>(program)};
            for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            ::execv(program, argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        toChild_ = in[1];
        fromChild_ = out[0];
    }
    ~Child() {
        if (toChild_ >= 0) ::close(toChild_);
        if (fromChild_ >= 0) ::close(fromChild_);
        if (pid_ > 0 && !waited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    void Type(const std::string& text) {
        ASSERT_EQ(::write(toChild_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void EndInput() {
        ::close(toChild_);
        toChild_ = -1;
    }
    // Reads standard output until it holds `text`; false after 20 seconds.
    bool WaitForOutput(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (output_.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline || !ReadSome(100)) return false;
        }
        return true;
    }
    void Kill(int signalNumber) { ::kill(pid_, signalNumber); }
    // The wait status once the program has ended.
    int Wait() {
        while (ReadSome(-1)) {
        }
        int status = 0;
        ::waitpid(pid_, &status, 0);
        waited_ = true;
        return status;
    }
    // Whether the program ends within 20 seconds, with standard input still
    // open; its wait status in `status`.
    bool EndsInTime(int& status) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            ReadSome(10);
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                waited_ = true;
                return true;
            }
        }
        return false;
    }
    const std::string& Output() const { return output_; }

private:
    bool ReadSome(int milliseconds) {
        pollfd ready{fromChild_, POLLIN, 0};
        if (::poll(&ready, 1, milliseconds) <= 0) return milliseconds >= 0;
        char buffer[4096];
        const ssize_t got = ::read(fromChild_, buffer, sizeof buffer);
        if (got <= 0) return false;
        output_.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    bool waited_ = false;
    std::string output_;
};

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> NamesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A fresh directory holding an input and the previous output.
fs::path Workspace(const std::string& name, const std::string& input, const std::string& inputName,
                   const std::string& outputName) {
    const fs::path dir = fs::temp_directory_path() / ("vexa_previous_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (!inputName.empty()) std::ofstream(dir / inputName, std::ios::binary) << input;
    std::ofstream(dir / outputName, std::ios::binary) << kPrevious;
    return dir;
}

std::string Image() {
    std::string image;
    for (int i = 0; i < 20000; ++i) image += static_cast<char>(i % 64);
    return image;
}

std::string ZilogSource(int lines) {
    std::string source;
    for (int i = 0; i < lines; ++i) {
        source += 'L';
        source += std::to_string(i);
        source += ":\tLD A,(IX+5)\t; comment\n";
    }
    return source;
}

TEST(PreviousOutput, EndOfInputAtEveryQuestionOfTheDisassembler) {
    const std::vector<std::string> answers = {"X", "H", "16", "16'100", "N", "Y"};
    for (std::size_t given = 0; given <= answers.size(); ++given) {
        SCOPED_TRACE(given);
        const fs::path dir = Workspace("questions", Image(), "PROG.BIN", "PROG.ASM");
        Child child(VEXA_DISASSEMBLER_PROGRAM, {"prog"}, dir);
        for (std::size_t i = 0; i < given; ++i) child.Type(answers[i] + "\n");
        child.EndInput();
        const int status = child.Wait();
        ASSERT_TRUE(WIFEXITED(status));
        // Without an I/O width the run cannot go on; with it, the empty
        // answers that follow take their defaults and the run completes,
        // unless area detection on this image ends it with a fatal error.
        constexpr int kStatus[] = {2, 2, 2, 0, 0, 0, 1};
        EXPECT_EQ(WEXITSTATUS(status), kStatus[given]) << child.Output();
        if (kStatus[given] == 0) {
            EXPECT_NE(Slurp(dir / "PROG.ASM").find("\t.END"), std::string::npos);
        } else {
            EXPECT_EQ(Slurp(dir / "PROG.ASM"), kPrevious);
        }
        EXPECT_EQ(NamesIn(dir), (std::vector<std::string>{"PROG.ASM", "PROG.BIN"}));
        fs::remove_all(dir);
    }
}

// An image on a standard input that does not end (a device, a pipe whose
// writer goes on) is refused as soon as more has come than can fit.
TEST(PreviousOutput, AnImageThatCannotFitIsRefusedBeforeItsStreamEnds) {
    const fs::path dir = Workspace("endless", "", "", "PROG.ASM");
    Child child(VEXA_DISASSEMBLER_PROGRAM, {"-q", "-o", "PROG.ASM", "-"}, dir);
    // A program that ends early makes the write fail, not end this test.
    const auto previousHandler = std::signal(SIGPIPE, SIG_IGN);
    child.Type(std::string(65537, '\0'));
    int status = 0;
    const bool ended = child.EndsInTime(status);
    std::signal(SIGPIPE, previousHandler);
    ASSERT_TRUE(ended) << "still reading";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(Slurp(dir / "PROG.ASM"), kPrevious);
    fs::remove_all(dir);
}

TEST(PreviousOutput, ASignalAtAQuestionLeavesNoTrace) {
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        const fs::path dir = Workspace("signal", Image(), "PROG.BIN", "OUT.LST");
        Child child(VEXA_DISASSEMBLER_PROGRAM, {"prog", "out/l"}, dir);
        ASSERT_TRUE(child.WaitForOutput("Select (")) << child.Output();
        // The output is being written under another name by now.
        EXPECT_EQ(NamesIn(dir).size(), 3u);
        child.Kill(signalNumber);
        const int status = child.Wait();
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), signalNumber);
        EXPECT_EQ(Slurp(dir / "OUT.LST"), kPrevious);
        EXPECT_EQ(NamesIn(dir), (std::vector<std::string>{"OUT.LST", "PROG.BIN"}));
        fs::remove_all(dir);
    }
}

TEST(PreviousOutput, ASignalWhileATranslatorWaitsForInputLeavesNoTrace) {
    for (const char* program : {VEXA_ZILOG_PROGRAM, VEXA_DIALECT_PROGRAM}) {
        SCOPED_TRACE(program);
        const fs::path dir = Workspace("fifo", "", "", "DST.OUT");
        ASSERT_EQ(::mkfifo((dir / "SRC.INP").c_str(), 0600), 0);
        Child child(program, {"src", "dst"}, dir);
        const int writer = ::open((dir / "SRC.INP").c_str(), O_WRONLY);
        ASSERT_GE(writer, 0);
        const std::string lines = ZilogSource(500);
        ASSERT_EQ(::write(writer, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
        // The translator waits for more lines with its output half written
        // under another name.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (NamesIn(dir).size() < 3 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(NamesIn(dir).size(), 3u);
        child.Kill(SIGTERM);
        const int status = child.Wait();
        ::close(writer);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(Slurp(dir / "DST.OUT"), kPrevious);
        EXPECT_EQ(NamesIn(dir), (std::vector<std::string>{"DST.OUT", "SRC.INP"}));
        fs::remove_all(dir);
    }
}

// A file size limit stands for a full disk: a write past it fails, or the
// signal it raises ends the program, as the parent chooses.
TEST(PreviousOutput, AFullDiskLeavesThePreviousOutput) {
    struct Case {
        const char* program;
        std::vector<std::string> arguments;
        std::string inputName;
        std::string input;
        std::string outputName;
        int failureStatus;
    };
    const std::vector<Case> cases = {
        {VEXA_DISASSEMBLER_PROGRAM, {"prog", "/C:Z,8,0,N,N"}, "PROG.BIN", Image(), "PROG.ASM", 2},
        {VEXA_ZILOG_PROGRAM, {"src", "dst"}, "SRC.INP", ZilogSource(5000), "DST.OUT", 1},
        {VEXA_DIALECT_PROGRAM, {"src", "dst"}, "SRC.INP", ZilogSource(5000), "DST.OUT", 1},
    };
    for (const Case& setup : cases) {
        for (const bool signalEnds : {false, true}) {
            SCOPED_TRACE(std::string(setup.program) + (signalEnds ? " signal" : " write error"));
            const fs::path dir = Workspace("full", setup.input, setup.inputName, setup.outputName);
            Child child(setup.program, setup.arguments, dir, [signalEnds] {
                const rlimit limit{4096, 4096};
                ::setrlimit(RLIMIT_FSIZE, &limit);
                std::signal(SIGXFSZ, signalEnds ? SIG_DFL : SIG_IGN);
            });
            child.EndInput();
            const int status = child.Wait();
            if (signalEnds) {
                ASSERT_TRUE(WIFSIGNALED(status)) << child.Output();
                EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
            } else {
                ASSERT_TRUE(WIFEXITED(status)) << child.Output();
                EXPECT_EQ(WEXITSTATUS(status), setup.failureStatus) << child.Output();
                EXPECT_NE(child.Output().find("Input/output error: write failed"), std::string::npos);
            }
            EXPECT_EQ(Slurp(dir / setup.outputName), kPrevious);
            EXPECT_EQ(NamesIn(dir), (std::vector<std::string>{setup.outputName, setup.inputName}));
            fs::remove_all(dir);
        }
    }
}

}  // namespace
}  // namespace vexa::robustness
