// What the fuzz targets share: how a broken property stops the run, so that the fuzzer
// keeps the input that broke it, and a scratch folder of the process's own.
//
// A target lets an exception escape only when it is not one the code under test documents:
// an escaping exception ends the process through std::terminate, which the fuzzer reports
// as a crash with the input that caused it.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

// Prints what went wrong and aborts.
[[noreturn]] inline void Fail(const std::string& what) {
    // Written whole: the texts may hold NUL bytes.
    std::fputs("\n*** fuzz property broken: ", stderr);
    std::fwrite(what.data(), 1, what.size(), stderr);
    std::fputs("\n", stderr);
    std::fflush(stderr);
    std::abort();
}

inline void Check(bool condition, const std::string& what) {
    if (!condition) Fail(what);
}

inline std::string_view Text(const unsigned char* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A folder of this process's own under the temporary folder, removed at exit.
inline const std::string& ScratchDir() {
    static const std::string dir = [] {
        std::filesystem::path p = std::filesystem::temp_directory_path() / ("cr-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        static struct TRemove {
            std::filesystem::path Path;
            ~TRemove() {
                std::error_code ec;
                std::filesystem::remove_all(Path, ec);
            }
        } remove{p};
        return p.string() + "/";
    }();
    return dir;
}

}  // namespace fuzz
