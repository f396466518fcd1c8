// The log written from several threads at once: every entry one whole line,
// none lost, each thread's entries in the order it wrote them.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/log.h"
#include "support/temp_dir.h"

namespace {

TEST(LogThreadsTest, EntriesFromManyThreadsArriveWholeAndInOrder) {
  TempDir dir;
  CLog log;
  log.SetFilePath(dir.File("state/veldra.log"));
  constexpr int kThreads = 8;
  constexpr int kEntries = 400;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&log, t] {
      // Long enough that a torn write would show.
      const std::string filler(300, static_cast<char>('a' + t));
      for (int i = 0; i < kEntries; ++i)
        log.Bug(("worker " + std::to_string(t) + " entry " + std::to_string(i) + " " + filler).c_str(),
                "context", "source", i + 1);
    });
  // Readers meanwhile: they see whole lines only.
  for (int r = 0; r < 20; ++r) {
    std::istringstream rows(log.GetLastRows(30));
    for (std::string line; std::getline(rows, line);)
      EXPECT_NE(line.find("\tcontext\tsource:"), std::string::npos) << line.substr(0, 80);
  }
  for (std::thread& th : threads) th.join();

  std::istringstream rows(log.GetLastRows(kThreads * kEntries + 10));
  std::map<int, int> next;
  int lines = 0;
  for (std::string line; std::getline(rows, line); ++lines) {
    int t = -1, i = -1;
    const size_t at = line.find("\tworker ");
    ASSERT_NE(at, std::string::npos) << line.substr(0, 80);
    ASSERT_EQ(std::sscanf(line.c_str() + at, "\tworker %d entry %d", &t, &i), 2);
    ASSERT_GE(t, 0);
    ASSERT_LT(t, kThreads);
    EXPECT_EQ(i, next[t]) << "worker " << t;
    next[t] = i + 1;
    EXPECT_EQ(line.substr(line.size() - std::to_string(i + 1).size() - 1), ":" + std::to_string(i + 1));
    EXPECT_NE(line.find(std::string(300, static_cast<char>('a' + t)) + "\tcontext\tsource:"),
              std::string::npos);
  }
  EXPECT_EQ(lines, kThreads * kEntries);
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kEntries) << "worker " << t;
}

// Where the file cannot be written the entries are kept in memory: many
// threads at once keep whole entries there too, the newest 1,000 of them.
TEST(LogThreadsTest, EntriesKeptInMemoryFromManyThreadsStayWhole) {
  TempDir dir;
  ASSERT_TRUE(WriteFile(dir.File("blocker"), "a file, not a folder"));
  CLog log;
  log.SetFilePath(dir.File("blocker/veldra.log"));
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&log, t] {
      for (int i = 0; i < 400; ++i)
        log.Bug(("worker " + std::to_string(t) + " entry " + std::to_string(i)).c_str(), "kept");
    });
  for (std::thread& th : threads) th.join();
  std::istringstream rows(log.GetLastRows(5000));
  std::map<int, int> last;
  int lines = 0;
  for (std::string line; std::getline(rows, line); ++lines) {
    int t = -1, i = -1;
    const size_t at = line.find("\tworker ");
    ASSERT_NE(at, std::string::npos) << line;
    ASSERT_EQ(std::sscanf(line.c_str() + at, "\tworker %d entry %d\tkept", &t, &i), 2) << line;
    EXPECT_GT(i, last.count(t) ? last[t] : -1) << "worker " << t;
    last[t] = i;
  }
  EXPECT_EQ(lines, 1000);
}

}  // namespace
