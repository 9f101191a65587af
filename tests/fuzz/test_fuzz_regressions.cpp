// Runs every saved crash input (regressions/<target>/) and every seed
// (corpus/<target>/) through the body of its fuzz target.

#include "fuzz_bodies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Body = void (*)(const std::uint8_t*, std::size_t);

struct Target {
    const char* name;
    Body body;
};
const Target kTargets[] = {
    {"fuzz_receiver", fuzz_receiver},
    {"fuzz_csv_reader", fuzz_csv_reader},
    {"fuzz_konfig_load", fuzz_konfig_load},
};

struct Input {
    std::string test_name;
    fs::path path;
    Body body;
};

// Builds the test names: googletest accepts only letters, digits and underscores there, so
// "crash-1a.bin" becomes "crash_1a_bin". The loop variable is unsigned char because std::isalnum
// is undefined for negative values. Names within the suite must be unique, so two files in one
// directory must differ in more than punctuation.
std::string identifier(const std::string& text) {
    std::string out;
    for (unsigned char c : text) out += std::isalnum(c) ? static_cast<char>(c) : '_';
    return out;
}

std::vector<Input> all_inputs() {
    std::vector<Input> inputs;
    for (const char* kind : {"regressions", "corpus"}) {
        for (const Target& target : kTargets) {
            const fs::path dir = fs::path(ZK3_FUZZ_DIR) / kind / target.name;
            // Iterating over a directory that does not exist would throw, so a target without
            // saved crashes just adds no inputs.
            if (!fs::is_directory(dir)) continue;
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(dir))
                if (entry.is_regular_file() && entry.path().filename() != ".gitkeep")
                    files.push_back(entry.path());
            // The iteration order of a directory is unspecified; sorting keeps the order of the
            // tests stable.
            std::sort(files.begin(), files.end());
            for (const fs::path& file : files)
                inputs.push_back({identifier(std::string(kind) + "_" + target.name + "_" +
                                             file.filename().string()),
                                  file, target.body});
        }
    }
    return inputs;
}

void PrintTo(const Input& input, std::ostream* os) {
    *os << input.path;
}

// Throwing instead of aborting lets one broken input fail its own test while the remaining inputs
// still run.
void throw_failure(const std::string& what) {
    throw std::runtime_error(what);
}

class FuzzReplay : public testing::TestWithParam<Input> {};

TEST_P(FuzzReplay, HoldsEveryInvariant) {
    set_fuzz_failure_handler(throw_failure);
    std::ifstream in(GetParam().path, std::ios::binary);
    ASSERT_TRUE(in) << GetParam().path;
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    try {
        GetParam().body(bytes.data(), bytes.size());
    } catch (const std::runtime_error& e) {
        FAIL() << GetParam().path << ": " << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzReplay, testing::ValuesIn(all_inputs()),
                         [](const testing::TestParamInfo<Input>& param_info) {
                             return param_info.param.test_name;
                         });

// all_inputs passes over a missing directory in silence; here is_empty throws on one, so a target
// without a corpus directory fails.
TEST(FuzzReplay, EveryTargetHasSeeds) {
    for (const Target& target : kTargets)
        EXPECT_FALSE(fs::is_empty(fs::path(ZK3_FUZZ_DIR) / "corpus" / target.name)) << target.name;
}

}  // namespace
