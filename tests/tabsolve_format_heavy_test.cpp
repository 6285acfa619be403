// tabsolve without a format option reads every shared model into the same
// record as with --mps: from the file, from standard input and gzipped.
// The record is compared through the lossless free MPS writer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "test_support.h"

namespace {

const std::vector<std::string> kWrite = {"--parse-only", "--quiet", "--write-free-mps", "-"};

std::vector<std::string> with(std::vector<std::string> args, const std::string& file) {
  args.push_back(file);
  return args;
}

TEST(TabsolveFormats, SharedModelsReadTheSameWithoutAFormatOption) {
  if (!have_data()) GTEST_SKIP() << "no shared models";
  int compared = 0;
  for (const std::string folder : {"netlib", "miplib3"})
    for (const KnownOptimum& m : known_optima(folder)) {
      std::vector<std::string> named = kWrite;
      named.insert(named.begin(), "--mps");
      const RunResult reference = run_program("tabsolve", "", with(named, m.file));
      ASSERT_EQ(reference.status, 0) << m.name << reference.err;
      const RunResult by_content = run_program("tabsolve", "", with(kWrite, m.file));
      EXPECT_EQ(by_content.status, 0) << m.name;
      EXPECT_EQ(by_content.out, reference.out) << m.name;
      if (m.rows > 2000) continue;  // standard input and gzip on the smaller ones
      const RunResult piped = run_program_on_file("tabsolve", m.file, with(kWrite, "-"));
      EXPECT_EQ(piped.out, reference.out) << m.name << " through standard input";
      const std::string gz = temp_path(".mps.gz");
      ASSERT_EQ(std::system(("gzip -c '" + m.file + "' > '" + gz + "'").c_str()), 0);
      const RunResult gzipped = run_program("tabsolve", "", with(kWrite, gz));
      EXPECT_EQ(gzipped.out, reference.out) << m.name << " gzipped";
      std::remove(gz.c_str());
      compared++;
    }
  EXPECT_GT(compared, 30);
}

}  // namespace
