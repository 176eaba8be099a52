#pragma once
// telvane runs of the drawing tests: started directly (fork and exec, so
// that the process id is telvane's own), with the registry and fault
// variables unset, standard output and error in files. Every run carries an
// alarm: a run that hangs is ended by SIGALRM and fails its test instead of
// hanging it.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace civiltest {

inline std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

struct TelvaneRun {
    pid_t pid = -1;
    int input = -1;        // write end of its standard input (held runs)
    std::string out, err;  // files of its standard output and error
};

struct TelvaneResult {
    int status = -1;  // exit status; -1 when ended by a signal
    int signal = 0;   // the signal that ended it
    std::string out, err;
};

// Starts telvane --no-module with args. held: its standard input is a pipe
// that stays open until Finish (telvane waits for commands meanwhile);
// otherwise it reads /dev/null. With a wrapper, that program is started
// (found on PATH) with telvane's command line after its own arguments.
inline TelvaneRun StartTelvane(const std::string& dir, const std::vector<std::string>& args,
                               bool held, unsigned alarmSeconds = 60,
                               const std::vector<std::string>& wrapper = {}) {
    static int counter = 0;
    TelvaneRun run;
    const std::string stem = dir + "/run" + std::to_string(++counter);
    run.out = stem + ".out";
    run.err = stem + ".err";
    int pipeFds[2] = {-1, -1};
    if (held && ::pipe(pipeFds) != 0) return run;
    run.pid = ::fork();
    if (run.pid == 0) {
        int in = held ? pipeFds[0] : ::open("/dev/null", O_RDONLY);
        int out = ::open(run.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(run.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) ::_exit(126);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        if (held) ::close(pipeFds[1]);
        ::unsetenv("TELVANE_REGISTRY");
        ::unsetenv("TELVANE_FAULTS");
        std::vector<std::string> all = wrapper;
        all.insert(all.end(), {TELVANE_EXE, "--no-module"});
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::alarm(alarmSeconds);  // kept across exec
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    if (held) {
        ::close(pipeFds[0]);
        run.input = pipeFds[1];
    }
    return run;
}

// Sends a line of commands to a held run.
inline bool SendLine(const TelvaneRun& run, const std::string& line) {
    const std::string text = line + "\n";
    return ::write(run.input, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// Closes a held run's input (it ends as at the end of a script) and waits.
inline TelvaneResult Finish(TelvaneRun& run) {
    TelvaneResult r;
    if (run.input >= 0) ::close(run.input);
    run.input = -1;
    int raw = 0;
    if (run.pid > 0 && ::waitpid(run.pid, &raw, 0) == run.pid) {
        if (WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
        if (WIFSIGNALED(raw)) r.signal = WTERMSIG(raw);
    }
    r.out = Slurp(run.out);
    r.err = Slurp(run.err);
    std::remove(run.out.c_str());
    std::remove(run.err.c_str());
    return r;
}

inline TelvaneResult RunTelvane(const std::string& dir, const std::vector<std::string>& args,
                                unsigned alarmSeconds = 60,
                                const std::vector<std::string>& wrapper = {}) {
    TelvaneRun run = StartTelvane(dir, args, false, alarmSeconds, wrapper);
    return Finish(run);
}

}  // namespace civiltest
