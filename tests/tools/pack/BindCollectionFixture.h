// The fixture of the tests that run ssaver-pack over photo collections: a
// scratch folder to work in, the tool run as a user runs it, and the bound
// show read back with list and extract.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/Files.h"
#include "tests/support/Process.h"

namespace ssaver {

using Outcome = testing::RunResult;

class BindCollectionTest : public ::testing::Test {
 protected:
  // Runs program (found in PATH unless it has a slash) with args in the
  // scratch folder, input on standard input.
  Outcome Run(std::vector<std::string> args, const std::string& input = {}) {
    const std::string program = args.front();
    args.erase(args.begin());
    return testing::RunProgram(program, std::move(args), io_.Path(), input, folder_.Path());
  }

  Outcome Pack(std::vector<std::string> args, const std::string& input = {}) {
    args.insert(args.begin(), SSAVER_PACK_PATH);
    return Run(std::move(args), input);
  }

  // Binds args (after "bind --output show.scr --base base") and expects success.
  Outcome Bind(std::vector<std::string> args, const std::string& input = {}) {
    args.insert(args.begin(), {"bind", "--output", "show.scr", "--base", "base"});
    Outcome bound = Pack(args, input);
    EXPECT_EQ(bound.status, 0) << bound.err;
    return bound;
  }

  std::vector<std::string> Names(const std::string& show = "show.scr") {
    const Outcome listed = Pack({"list", show});
    EXPECT_EQ(listed.status, 0) << listed.err;
    std::vector<std::string> names;
    std::istringstream lines(listed.out);
    for (std::string name; std::getline(lines, name);) names.push_back(name);
    return names;
  }

  // The entry's bytes as the reader extracts them.
  std::string Entry(const std::string& name, const std::string& show = "show.scr",
                    std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"extract", show, name};
    args.insert(args.end(), more.begin(), more.end());
    const Outcome extracted = Pack(args);
    EXPECT_EQ(extracted.status, 0) << name << ": " << extracted.err;
    return extracted.out;
  }

  // "FLAGS" column of list --long for each entry.
  std::vector<std::string> Flags(const std::string& show = "show.scr") {
    const Outcome listed = Pack({"list", "--long", show});
    EXPECT_EQ(listed.status, 0) << listed.err;
    std::vector<std::string> flags;
    std::istringstream lines(listed.out);
    std::string line;
    std::getline(lines, line);  // heading
    while (std::getline(lines, line)) flags.push_back(line.substr(0, line.find(' ')));
    return flags;
  }

  std::string Write(const std::string& name, std::string_view bytes) {
    std::filesystem::create_directories((folder_.Path() / name).parent_path());
    return folder_.Write(name, bytes);
  }
  std::string Read(const std::string& name) {
    return testing::ReadWholeFile(folder_.Path() / name);
  }

  void SetUp() override {
    Write("base",
          "\x7F"
          "ELF not really");
  }

  testing::ScratchFolder folder_;
  testing::ScratchFolder io_;
};

}  // namespace ssaver
