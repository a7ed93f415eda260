// A mail server on the loopback address for the tests that send mail: it runs
// SmtpTestServer.py (SMTP_TEST_SERVER names it) while the object lives, and decodes every
// letter it takes with an independent mail parser.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace mailtest {

namespace fs = std::filesystem;

inline std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// What the server took, one letter decoded.
struct TLetter {
    std::vector<std::string> envelope;
    std::map<std::string, std::string> headers;
    std::vector<std::string> addresses;  // "From\tdisplay name\taddress", as a mail program parses them
    std::string body;
    fs::path files;
};

// The loopback mail server, running while the object lives.
class TMailServer {
public:
    explicit TMailServer(const std::string& outDir, std::vector<std::string> options = {}) : out_(outDir) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> args = {"/usr/bin/python3", SMTP_TEST_SERVER, outDir};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        FILE* f = ::fdopen(out[0], "r");
        char line[64] = "";
        if (pid_ > 0 && f && std::fgets(line, sizeof line, f)) std::sscanf(line, "PORT %d", &port_);
        if (f) std::fclose(f);
    }
    ~TMailServer() {
        ::close(input_);  // the server stops when its input closes
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    int Port() const { return port_; }

    // The letters taken so far, in order.
    std::vector<TLetter> Letters() const {
        std::vector<TLetter> out;
        for (int n = 1; fs::exists(fs::path(out_) / std::to_string(n) / "done"); ++n) {
            const fs::path dir = fs::path(out_) / std::to_string(n);
            TLetter l;
            std::istringstream env(ReadAll(dir / "envelope.txt"));
            for (std::string s; std::getline(env, s);) l.envelope.push_back(s);
            std::istringstream hdr(ReadAll(dir / "headers.txt"));
            for (std::string s; std::getline(hdr, s);) {
                const auto colon = s.find(": ");
                if (colon != std::string::npos) l.headers[s.substr(0, colon)] = s.substr(colon + 2);
            }
            std::istringstream adr(ReadAll(dir / "addresses.txt"));
            for (std::string s; std::getline(adr, s);) l.addresses.push_back(s);
            l.body = ReadAll(dir / "body.txt");
            l.files = dir / "files";
            out.push_back(std::move(l));
        }
        return out;
    }

private:
    std::string out_;
    pid_t pid_ = -1;
    int input_ = -1;
    int port_ = 0;
};

}  // namespace mailtest
