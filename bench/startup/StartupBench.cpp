// Start-up of `kestrel --help` (load the shared libraries, start, parse the command line, print
// the help and exit) against starting a program that links the same shared libraries and does
// nothing, in the same run. Prints how many libraries each loads at start.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <vector>

#include "../common/RatioMain.h"

namespace {

// Runs `exe args...` with its output thrown away; its exit status.
int RunQuietly(const char* exe, std::vector<const char*> args, bool listLibraries = false, std::string* listing = nullptr) {
    int pipeFds[2] = {-1, -1};
    if (listing && pipe(pipeFds) != 0) return -1;
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(listing ? pipeFds[1] : null, 1);
        dup2(null, 2);
        if (listLibraries) setenv("LD_TRACE_LOADED_OBJECTS", "1", 1);
        args.insert(args.begin(), exe);
        args.push_back(nullptr);
        execv(exe, const_cast<char* const*>(args.data()));
        _exit(127);
    }
    if (listing) {
        close(pipeFds[1]);
        char buf[4096];
        ssize_t n;
        while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) listing->append(buf, std::size_t(n));
        close(pipeFds[0]);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int LibrariesLoaded(const char* exe) {
    std::string listing;
    if (RunQuietly(exe, {}, true, &listing) != 0) return -1;
    int lines = 0;
    for (char c : listing) lines += c == '\n';
    return lines;
}

void BM_StartEmptyProgramWithTheSameLibraries(benchmark::State& state) {
    for (auto _ : state)
        if (RunQuietly(KESTREL_BASELINE_EXE, {}) != 0) state.SkipWithError("the baseline program failed");
    state.counters["libraries"] = LibrariesLoaded(KESTREL_BASELINE_EXE);
}
BENCHMARK(BM_StartEmptyProgramWithTheSameLibraries)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_KestrelHelp(benchmark::State& state) {
    for (auto _ : state)
        if (RunQuietly(KESTREL_EXE, {"--help"}) != 0) state.SkipWithError("kestrel --help failed");
    state.counters["libraries"] = LibrariesLoaded(KESTREL_EXE);
}
BENCHMARK(BM_KestrelHelp)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Within twice the bare cost of loading the libraries: the app's own start (static set-up,
    // command line, help text) must stay small next to the loader's work.
    return kestrel_bench::RunWithRatios(
        argc, argv, {{"BM_KestrelHelp/real_time", "BM_StartEmptyProgramWithTheSameLibraries/real_time", 2.0}});
}
