// The default handler's messages, the handler slot, the bounded printing and the message module.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "service/error.h"

namespace qel {
namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// The output is returned as one string, with its newline. GoogleTest allows one capture of
// standard output at a time, so `body` must not call `printed` itself.
template <class F>
std::string printed(F body) {
  CaptureStdout();
  body();
  return GetCapturedStdout();
}

// Positive numbers name a parameter and zero or negative ones a condition, shown without its sign,
// while 1000 and 1001 have texts of their own. The name is printed as given, so the blank in
// "DGEMM " stands before the newline.
TEST(DefaultHandler, MessageByPosition) {
  struct Case {
    Int info;
    const char* line;
  };
  // Only the low 32 bits of the number count: 2^32 + 3 reads as parameter 3. INT32_MIN has no
  // positive counterpart in 32 bits, so its minus sign stays in the text.
  const Case cases[] = {
      {3, "QEL ERROR: Parameter 3 was incorrect on entry to DGEMM \n"},
      {-2, "QEL INTERNAL ERROR: Condition 2 detected in function DGEMM \n"},
      {0, "QEL INTERNAL ERROR: Condition 0 detected in function DGEMM \n"},
      {1000, "QEL INTERNAL ERROR: Not enough work memory in function DGEMM \n"},
      {1001, "QEL ERROR: Incompatible optional parameters on entry to DGEMM \n"},
      {(Int{1} << 32) + 3, "QEL ERROR: Parameter 3 was incorrect on entry to DGEMM \n"},
      {INT32_MIN, "QEL INTERNAL ERROR: Condition -2147483648 detected in function DGEMM \n"},
  };
  for (const Case& c : cases) EXPECT_EQ(printed([&] { qel_serv_xerbla_default("DGEMM ", c.info); }), c.line);
  // The name has 25 letters and the line keeps the first 20, A to T.
  EXPECT_EQ(printed([] { qel_serv_xerbla_default("ABCDEFGHIJKLMNOPQRSTUVWXY", 4); }),
            "QEL ERROR: Parameter 4 was incorrect on entry to ABCDEFGHIJKLMNOPQRST\n");
  EXPECT_EQ(printed([] { qel_serv_cblas_xerbla("cblas_dgemm", 1); }),
            "QEL ERROR: Parameter 1 was incorrect on entry to cblas_dgemm\n");
}

std::string g_seen;
// The name arrives as a view that need not outlive the call, so it is copied into a string. The
// number is appended directly, which makes "DPOTRF" with -4 read "DPOTRF-4".
void recording_handler(std::string_view name, Int info) { g_seen = std::string(name) + std::to_string(info); }

TEST(HandlerSlot, InstalledHandlerReplacesTheDefaultUntilCleared) {
  qel_serv_set_xerbla(&recording_handler);
  EXPECT_EQ(printed([] { qel_serv_xerbla("DPOTRF", -4); }), "");
  EXPECT_EQ(g_seen, "DPOTRF-4");
  // A null pointer clears the slot, and the next error prints the default message again.
  qel_serv_set_xerbla(nullptr);
  EXPECT_EQ(printed([] { qel_serv_xerbla("DPOTRF", 4); }),
            "QEL ERROR: Parameter 4 was incorrect on entry to DPOTRF\n");
}

TEST(Print, TextsWithoutArgumentsStandAsTheyAre) {
  EXPECT_EQ(printed([] { qel_serv_print(0); }), "\n");
  // Message 6 has two conversions but gets no arguments here, so the text is printed raw instead
  // of being formatted with values that do not exist.
  EXPECT_EQ(printed([] { qel_serv_print(6); }), "QEL ERROR: Parameter %d was incorrect on entry to %s\n");
  EXPECT_EQ(printed([] { qel_serv_print(9, {"100%d%s"}); }),
            "QEL ERROR: Incompatible optional parameters on entry to 100%d%s\n")
      << "an argument is never used as a format";
}

// Message 9 is 56 characters around its name.
const std::string fits(511 - 56, 'n'), too_long(512 - 56, 'n');

// 455 letters and the 56 fixed characters make a line of 511, and the newline brings the captured
// output to 512.
TEST(Print, LineOf511CharactersFits) {
  const std::string out = printed([] { qel_serv_print(9, {fits.c_str()}); });
  EXPECT_EQ(out.size(), 512U);
}

TEST(PrintDeathTest, LineOf512CharactersEndsTheProcess) {
  // The threadsafe style starts the test binary anew for the child process and runs it up to the
  // death statement, rather than going on from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        dup2(2, 1);  // the overflow lines go to standard output; let the matcher see them
        qel_serv_print(9, {too_long.c_str()});
      },
      testing::ExitedWithCode(8),
      "\nQEL INTERNAL ERROR: message buffer overflow.\n       Message N 9   Lenght: 512   Buffer size: "
      "512\n");
}

// The conversions must agree in kind, order and number, with no width or length modifier added.
// "%%" is no conversion and may appear anywhere, but a lone "%" at the end spoils the text. "%n"
// must be refused because printf would write through an argument that is not a pointer.
TEST(ModuleTexts, ConversionsMustMatchTheBuiltInOnes) {
  struct Case {
    const char* text;
    const char* builtin;
    bool match;
  };
  const Case cases[] = {
      {"a %d b %s", "%d %s", true},
      {"100%% %d then %s", "%d %s", true},
      {"%s %d", "%d %s", false},
      {"%d%n %s", "%d %s", false},
      {"%d %s %s", "%d %s", false},
      {"%5d %s", "%d %s", false},
      {"%ld %s", "%d %s", false},
      {"%d %s %", "%d %s", false},
      {"%d", "%d %s", false},
      {"plain", "", true},
      {"%x", "", false},
      {"%%", "", true},
  };
  for (const Case& c : cases) EXPECT_EQ(qel_serv_msg_conversions_match(c.text, c.builtin), c.match) << c.text;
}

// Run in a directory that holds 1033/qel_msg.txt (tests/service/messages).
TEST(MessageModule, UsableTextsReplaceTheBuiltInOnes) {
  // Without the variable there is no module to expect, and the built-in texts would fail the
  // checks below.
  if (std::getenv("QEL_TEST_MESSAGE_MODULE") == nullptr) GTEST_SKIP();
  EXPECT_EQ(printed([] { qel_serv_print(1); }), "QEL MODULE: one\n");
  EXPECT_EQ(printed([] { qel_serv_xerbla_default("DGEMM ", 3); }),
            "QEL MODULE: parameter 3 bad on entry to DGEMM \n");
  EXPECT_EQ(printed([] { qel_serv_print(2); }), "\n") << "a text above 511 characters";
  EXPECT_EQ(printed([] { qel_serv_print(3, {5}); }), "\n") << "a conversion the built-in text lacks";
  EXPECT_EQ(printed([] { qel_serv_xerbla_default("DGEMM ", -2); }),
            "QEL INTERNAL ERROR: Condition 2 detected in function DGEMM \n")
      << "%n";
  EXPECT_EQ(printed([] { qel_serv_xerbla_default("DGEMM ", 1000); }),
            "QEL INTERNAL ERROR: Not enough work memory in function DGEMM \n")
      << "only another language";
  // The module's line is 12 + 470 + 1 characters before the name. With "DGEMM " it comes to 489
  // and is used; with the 32-character name below it would be 515, above the limit of 511, so the
  // built-in text is printed.
  const std::string x(470, 'x');
  EXPECT_EQ(printed([] { qel_serv_xerbla_default("DGEMM ", 1001); }), "QEL MODULE: " + x + " DGEMM \n");
  EXPECT_EQ(printed([] { qel_serv_print(9, {"a name of thirty-two characters."}); }),
            "QEL ERROR: Incompatible optional parameters on entry to a name of thirty-two characters.\n")
      << "the module's line would not fit";
}

}  // namespace
}  // namespace qel
