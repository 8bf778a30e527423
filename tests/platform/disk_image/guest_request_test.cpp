// What the front end hands the guest and what the guest hands back.
#include "platform/disk_image/guest_request.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <optional>
#include <string>

#include "support/case_names.h"

namespace ombrelix::platform::disk_image {
namespace {

TEST(GuestRequestTest, ComesBackAsItWasSentWithBlanksAndNewlinesInItsFields) {
  GuestRequest request;
  request.image_name = "my disks/win98 (old).vdi";
  request.disk = "/dev/vda";
  request.mount_point = "/tmp/ombrelix-image-x/c";
  request.program = "/opt/ombrelix/bin/ombrelix";
  // An empty argument and one with a newline would be lost or split by a format that parts its
  // fields by blanks or lines.
  request.arguments = {"--batch", "", kDriveArgument, "two\nlines"};
  request.environment = {"TERM=xterm", "EMPTY=", "OMBRELIX_DRIVE_C=/tmp/ombrelix-image-x/c"};
  request.working_folder = "/home/user/with blank";
  request.outcome_file = "/tmp/ombrelix-image-x/outcome";
  // stdout_is_terminal stays false between two that are true, so a mix-up of the three flags would
  // show in the checks below.
  request.stdin_is_terminal = true;
  request.stderr_is_terminal = true;
  request.rows = 25;
  request.columns = 132;
  const std::optional<GuestRequest> back = decode_request(encode_request(request));
  // Stops the test here when nothing came back, because the checks below read through the
  // optional.
  ASSERT_TRUE(back);
  EXPECT_EQ(back->image_name, request.image_name);
  EXPECT_EQ(back->disk, request.disk);
  EXPECT_EQ(back->mount_point, request.mount_point);
  EXPECT_EQ(back->program, request.program);
  EXPECT_EQ(back->arguments, request.arguments);
  EXPECT_EQ(back->environment, request.environment);
  EXPECT_EQ(back->working_folder, request.working_folder);
  EXPECT_EQ(back->outcome_file, request.outcome_file);
  EXPECT_TRUE(back->stdin_is_terminal);
  EXPECT_FALSE(back->stdout_is_terminal);
  EXPECT_TRUE(back->stderr_is_terminal);
  EXPECT_EQ(back->rows, 25);
  EXPECT_EQ(back->columns, 132);
}

TEST(GuestRequestTest, RefusesBytesThatAreNoWholeRequest) {
  const std::string bytes = encode_request(GuestRequest{});
  EXPECT_FALSE(decode_request(""));
  EXPECT_FALSE(decode_request("something else"));
  // One byte short or a few too many are both refused: the request must fill the bytes exactly.
  EXPECT_FALSE(decode_request(bytes.substr(0, bytes.size() - 1)));
  EXPECT_FALSE(decode_request(bytes + "more"));
  std::string too_many_arguments = bytes;
  // Finds the first field that is only "0" and makes it "9", keeping the length the same. The
  // literals are split because "\00" would be read as one octal escape, and the length 3 is given
  // because a plain C string would end at its first NUL.
  too_many_arguments.replace(too_many_arguments.find(std::string("\0"
                                                                 "0\0",
                                                                 3)),
                             3,
                             std::string("\0"
                                         "9\0",
                                         3));
  EXPECT_FALSE(decode_request(too_many_arguments));
}

// An exit_status of nullopt means that the text must be refused; signal is then not compared.
struct OutcomeCase {
  std::string name;
  std::string text;
  std::optional<int> exit_status;
  int signal;
};

class GuestOutcomeTest : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(GuestOutcomeTest, GivesTheStatusToEndWith) {
  const std::optional<GuestOutcome> outcome = parse_outcome(GetParam().text);
  // With this equal, an outcome that is present also means an expected status is present, so both
  // can be read below.
  ASSERT_EQ(outcome.has_value(), GetParam().exit_status.has_value());
  if (outcome) {
    EXPECT_EQ(outcome->exit_status, *GetParam().exit_status);
    EXPECT_EQ(outcome->signal, GetParam().signal);
  }
}

// A signal gives 128 plus its number as the status: 128 + 2 = 130 and 128 + 15 = 143. The closing
// newline proves that the line was written in full, so "exit 0" without it is refused. 256 is one
// more than an exit status can hold.
INSTANTIATE_TEST_SUITE_P(Outcomes, GuestOutcomeTest,
                         ::testing::Values(OutcomeCase{"NoChange", "exit 0\n", 0, 0},
                                           OutcomeCase{"Changes", "exit 1\n", 1, 0},
                                           OutcomeCase{"Trouble", "exit 2\n", 2, 0},
                                           OutcomeCase{"CtrlC", "signal 2\n", 130, 2},
                                           OutcomeCase{"Terminated", "signal 15\n", 143, 15},
                                           OutcomeCase{"Nothing", "", std::nullopt, 0},
                                           OutcomeCase{"CutOff", "exit ", std::nullopt, 0},
                                           OutcomeCase{"NoLineEnd", "exit 0", std::nullopt, 0},
                                           OutcomeCase{"TooLarge", "exit 256\n", std::nullopt, 0},
                                           OutcomeCase{"SignalZero", "signal 0\n", std::nullopt, 0},
                                           OutcomeCase{"Other", "exit 1x\n", std::nullopt, 0}),
                         testing::NameOfCase());

TEST(GuestOutcomeTest, WrittenAsItIsRead) {
  // The argument is a status as wait() gives it, with the exit code in the second byte: 3 << 8 is
  // an exit with 3. The bare signal number in the low bits, as in the last check, means ended by
  // that signal.
  EXPECT_EQ(outcome_text(3 << 8), "exit 3\n");
  EXPECT_EQ(parse_outcome(outcome_text(3 << 8))->exit_status, 3);
  EXPECT_EQ(outcome_text(SIGTERM), "signal 15\n");
}

}  // namespace
}  // namespace ombrelix::platform::disk_image
