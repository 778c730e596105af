// A fresh git repository in a temporary folder, with git run apart from the
// user's and the system's configuration (a HOME of its own) and without case
// folding: the oracle of the ignore-rule and folder-scan tests.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

class GitSandbox {
public:
    static bool git_available() { return std::system("git --version >/dev/null 2>&1") == 0; }

    // Call git_available() first; the repository is made here.
    GitSandbox() { run("init -q"); }

    const std::filesystem::path& root() const { return repo_.path(); }

    // Runs git in the repository with `input` on its standard input and
    // returns its standard output; `status` gets git's exit code.
    std::string run(const std::string& args, const std::string& input = "", int* status = nullptr) const {
        const std::string home = home_.path().string();
        const std::filesystem::path in = home_.write("stdin", input);
        const std::filesystem::path out = home_.path("stdout");
        const std::string command = "HOME='" + home + "' XDG_CONFIG_HOME='" + home + "' GIT_CONFIG_NOSYSTEM=1 git -C '" +
                                    repo_.path().string() + "' -c core.ignorecase=false -c core.quotepath=false " +
                                    args + " < '" + in.string() + "' > '" + out.string() + "'";
        const int rc = std::system(command.c_str());
        if (status != nullptr) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        return ScratchDir::read(out);
    }

    // Writes `bytes` to the repository-relative `rel`, making its folders.
    void file(const std::string& rel, const std::string& bytes = "x") const {
        std::filesystem::create_directories((repo_.path() / rel).parent_path());
        repo_.write(rel, bytes);
    }
    void folder(const std::string& rel) const { std::filesystem::create_directories(repo_.path() / rel); }

    // The fields of git's "-z" output.
    static std::vector<std::string> split_nul(const std::string& bytes) {
        std::vector<std::string> fields;
        size_t start = 0;
        for (size_t nul = bytes.find('\0'); nul != std::string::npos; nul = bytes.find('\0', start)) {
            fields.push_back(bytes.substr(start, nul - start));
            start = nul + 1;
        }
        return fields;
    }

private:
    ScratchDir repo_;
    ScratchDir home_;
};
