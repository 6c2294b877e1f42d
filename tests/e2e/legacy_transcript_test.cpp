// Every answer a 2024-11-05 host can get today, frozen: the transcript in
// tests/data replays against the server binary byte for byte. Anything new
// the server learns must leave these lines alone. scripts/golden.sh writes
// the transcript from its requests (tests/golden/legacy_transcript.requests).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/golden_world.hpp"

namespace {

TEST(LegacyTranscript, EveryAnswerStaysByteForByte) {
  const std::string path = std::string(ORVANE_TEST_DATA_DIR) + "/legacy_transcript.txt";
  const std::vector<testsupport::Exchange> exchanges = testsupport::ReadTranscript(path);
  ASSERT_GT(exchanges.size(), 50u) << path;

  testsupport::GoldenWorld world(ORVANE_MCP_BINARY);
  testsupport::ServerProcess& server = world.server();
  ASSERT_EQ(world.banner(), "start orvane mcp server !");
  for (const testsupport::Exchange& exchange : exchanges) {
    if (!exchange.answer) {
      server.WriteLine(exchange.request);
      continue;
    }
    EXPECT_EQ(server.Call(exchange.request), exchange.answer)
        << "transcript line " << exchange.line_number << ": " << exchange.request;
  }
  server.CloseStdin();
  EXPECT_EQ(server.Wait(), 0);
  EXPECT_EQ(server.RemainingStdout(), "") << "an answer to a line that must not get one";
}

}  // namespace
