// The LAPACK export frame, through a test export built with it over a body that records what it
// received and writes its outputs from a script.
#include "interface/lapack_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "interface/iface.h"
#include "service/error.h"
#include "support/heap.h"

namespace qel {
namespace {

using i32 = std::int32_t;
constexpr i32 untouched = 99;

struct Script {
  Int info = 0;
  Int sdim = 2;
  bool change_ifst = false;
  Int iwork0 = 321;
  bool report = false;  // the body reports a bad argument through the installed handler
  // The caller's sdim and ifst, which the body overwrites behind the frame's back when set.
  i32* caller_sdim = nullptr;
  i32* caller_ifst = nullptr;
};

struct Seen {
  bool called = false;
  Int n = 0, lwork = 0, iw0 = -1, bw0 = -1, sdim = 0, ifst = 0;
  bool out_null = false, bw_null = false, sel_null = false;
  std::vector<Int> piv_in, jpvt, select;
  Int first = 0, second = 0;  // the adaptor's answers, before and after the body's other work
};

thread_local Script script;
thread_local Seen seen;

void fake_body(Int n, Int lwork, Int* piv_out, Int* piv_in, Int* jpvt, Int* iwork, Int* bwork, Int* select,
               Int& sdim, Int& ifst, Int (*selfn)(const double*, const double*), Int& info) {
  const double wr = 1.5, wi = -2.0;
  Seen s;
  s.called = true;
  s.n = n;
  s.lwork = lwork;
  s.first = selfn(&wr, &wi);
  s.iw0 = iwork[0];
  s.out_null = piv_out == nullptr;
  s.bw_null = bwork == nullptr;
  s.sel_null = select == nullptr;
  if (bwork != nullptr) s.bw0 = bwork[0];
  s.sdim = sdim;
  s.ifst = ifst;
  if (lwork != -1) {
    for (Int i = 0; i < n; ++i) {
      s.piv_in.push_back(piv_in[i]);
      s.jpvt.push_back(jpvt[i]);
      if (select != nullptr) s.select.push_back(select[i]);
      piv_out[i] = (Int{1} << 32) + 10 * (i + 1);  // only the low 32 bits reach the caller
      jpvt[i] = n - i;
    }
    if (bwork != nullptr) bwork[0] = 7;
    sdim = script.sdim;
    if (script.change_ifst) ifst = ifst + 1;
  }
  iwork[0] = script.iwork0;
  if (script.caller_sdim != nullptr) *script.caller_sdim = 77;
  if (script.caller_ifst != nullptr) *script.caller_ifst = 77;
  if (script.report) qel_serv_xerbla("FAKE  ", 3);
  s.second = selfn(&wr, &wi);
  info = script.info;
  seen = s;
}

// Every kind of temporary, an output, an in-out and a selection function.
void fake_export(const char* sort, const char* howmny, const i32* n, const i32* lwork, i32* piv_out,
                 const i32* piv_in, i32* jpvt, i32* iwork, i32* bwork, const i32* select, i32* sdim,
                 i32* ifst, dselect2_fn selfn, i32* info) {
  SelectionScope scope(dgees_user_select, selfn);
  LapackFrame f("FAKE  ", info, {lwork});
  const Int n_ = f.in(n), lwork_ = f.in(lwork);
  Int* po = f.out_array(piv_out, n_);
  Int* pi = f.in_array(piv_in, n_);
  Int* jp = f.in_out_array(jpvt, n_);
  Int* iw = f.int_workspace(iwork, n_);
  Int* bw = f.bool_workspace(bwork, n_, picks_subset(sort));
  Int* se = f.select_array(select, n_, picks_subset(howmny));
  Int& sd = f.out(sdim);
  Int& fs = f.in_out(ifst);
  f.run([&](Int& inf) { fake_body(n_, lwork_, po, pi, jp, iw, bw, se, sd, fs, &qel_iface_dselect2, inf); });
}

i32 select_one(const double*, const double*) { return 1; }
i32 select_two(const double*, const double*) { return 2; }
i32 select_all_bits(const double*, const double*) { return -1; }

// The caller's side of one call, every array with one entry more than n to show the count.
struct Call {
  const char* sort = "S";
  const char* howmny = "S";
  i32 n = 3, lwork = 9;
  std::array<i32, 4> piv_out{untouched, untouched, untouched, untouched};
  std::array<i32, 4> piv_in{-5, 2, 70000, untouched};
  std::array<i32, 4> jpvt{0, 1, 0, untouched};
  std::array<i32, 4> iwork{untouched, untouched, untouched, untouched};
  std::array<i32, 4> bwork{untouched, untouched, untouched, untouched};
  std::array<i32, 4> select{1, 0, -1, untouched};
  i32 sdim = 42, ifst = 2, info = 12345;
  dselect2_fn fn = &select_one;

  void run() {
    fake_export(sort, howmny, &n, &lwork, piv_out.data(), piv_in.data(), jpvt.data(), iwork.data(),
                bwork.data(), select.data(), &sdim, &ifst, fn, &info);
  }
};

class LapackFrameTest : public testing::Test {
 protected:
  void SetUp() override {
    script = Script{};
    seen = Seen{};
  }
  void TearDown() override { qel_serv_set_xerbla(nullptr); }
};

TEST_F(LapackFrameTest, WidensCallsAndNarrowsEveryKind) {
  Call c;
  c.run();
  ASSERT_TRUE(seen.called);
  EXPECT_EQ(seen.n, 3);
  EXPECT_EQ(seen.lwork, 9);
  EXPECT_EQ(seen.piv_in, (std::vector<Int>{-5, 2, 70000}));  // sign-extended
  EXPECT_EQ(seen.jpvt, (std::vector<Int>{0, 1, 0}));
  EXPECT_EQ(seen.select, (std::vector<Int>{1, 0, -1}));
  EXPECT_EQ(seen.iw0, 0);  // a workspace's entry 0 starts as 0
  EXPECT_EQ(seen.bw0, 0);
  EXPECT_EQ(seen.sdim, 42);  // an output starts from the caller's value
  EXPECT_EQ(seen.ifst, 2);
  EXPECT_EQ(c.piv_out, (std::array<i32, 4>{10, 20, 30, untouched}));
  EXPECT_EQ(c.piv_in, (std::array<i32, 4>{-5, 2, 70000, untouched}));
  EXPECT_EQ(c.jpvt, (std::array<i32, 4>{3, 2, 1, untouched}));
  EXPECT_EQ(c.iwork, (std::array<i32, 4>{321, untouched, untouched, untouched}));
  EXPECT_EQ(c.bwork, (std::array<i32, 4>{7, untouched, untouched, untouched}));
  EXPECT_EQ(c.select, (std::array<i32, 4>{1, 0, -1, untouched}));
  EXPECT_EQ(c.sdim, 2);
  EXPECT_EQ(c.ifst, 2);
  EXPECT_EQ(c.info, 0);
}

TEST_F(LapackFrameTest, NegativeSizeIsSignExtendedAndCopiesNothing) {
  Call c;
  c.n = -1;
  fake_export("S", "S", &c.n, &c.lwork, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &c.sdim,
              &c.ifst, &select_one, &c.info);
  ASSERT_TRUE(seen.called);
  EXPECT_EQ(seen.n, -1);
  EXPECT_EQ(c.info, 0);
}

TEST_F(LapackFrameTest, EmptyArraysAreNeitherReadNorWritten) {
  // n = 0: one-entry temporaries; the caller's arrays may be null, so any access would fault.
  Call c;
  c.n = 0;
  fake_export("S", "S", &c.n, &c.lwork, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &c.sdim,
              &c.ifst, &select_one, &c.info);
  ASSERT_TRUE(seen.called);
  EXPECT_FALSE(seen.bw_null);
  EXPECT_FALSE(seen.sel_null);
  EXPECT_EQ(c.info, 0);
  EXPECT_EQ(c.sdim, 2);
}

TEST_F(LapackFrameTest, ConditionalTemporariesOnlyForSubsets) {
  struct Row {
    const char* sort;
    const char* howmny;
    bool bwork_made, select_made;
  };
  for (const Row& r :
       {Row{"S", "S", true, true}, Row{"s", "s", true, true}, Row{"N", "A", false, false},
        Row{"n", "B", false, false}, Row{"X", "T", false, false}, Row{"N", "s", false, true}}) {
    Call c;
    c.sort = r.sort;
    c.howmny = r.howmny;
    c.run();
    ASSERT_TRUE(seen.called) << r.sort << r.howmny;
    EXPECT_EQ(seen.bw_null, !r.bwork_made) << r.sort;
    EXPECT_EQ(seen.sel_null, !r.select_made) << r.howmny;
    EXPECT_EQ(c.bwork[0], r.bwork_made ? 7 : untouched) << r.sort;
    EXPECT_EQ(seen.select.size(), r.select_made ? 3U : 0U) << r.howmny;
  }
}

TEST_F(LapackFrameTest, NegativeInfoCopiesNoArrayBack) {
  Call c;
  script.info = -4;
  c.run();
  ASSERT_TRUE(seen.called);
  EXPECT_EQ(c.info, -4);
  EXPECT_EQ(c.piv_out, (std::array<i32, 4>{untouched, untouched, untouched, untouched}));
  EXPECT_EQ(c.jpvt, (std::array<i32, 4>{0, 1, 0, untouched}));
  EXPECT_EQ(c.iwork[0], untouched);
  EXPECT_EQ(c.bwork[0], untouched);
}

TEST_F(LapackFrameTest, PositiveInfoCopiesBack) {
  Call c;
  script.info = 2;
  c.run();
  EXPECT_EQ(c.info, 2);
  EXPECT_EQ(c.piv_out[2], 30);
  EXPECT_EQ(c.jpvt[0], 3);
  EXPECT_EQ(c.iwork[0], 321);
}

TEST_F(LapackFrameTest, QueryUsesOneEntryAndCarriesOnlyTheAnswer) {
  // With n = 2^30 a full temporary would take 8 GiB; in a query it has one entry. The caller's
  // arrays other than iwork are null: a query must not touch them.
  i32 n = 1 << 30, lwork = -1, iwork = untouched, sdim = 42, ifst = 2, info = 7;
  script.iwork0 = 555;
  fake_export("S", "S", &n, &lwork, nullptr, nullptr, nullptr, &iwork, nullptr, nullptr, &sdim, &ifst,
              &select_one, &info);
  ASSERT_TRUE(seen.called);
  EXPECT_EQ(seen.lwork, -1);
  EXPECT_EQ(seen.n, 1 << 30);
  EXPECT_EQ(seen.iw0, 0);
  EXPECT_EQ(iwork, 555);
  EXPECT_EQ(sdim, 42);
  EXPECT_EQ(info, 0);
}

TEST_F(LapackFrameTest, AnIntegerWorkspaceAnswerBeyondTheRangeIsItsEnd) {
  // A 64-bit answer past what the caller's 32 bits hold comes back as the largest count, not as
  // its low half (which 2^32 + 5 would make 5, and 3 * 2^31 negative).
  for (const Int answer : {Int{1} << 31, (Int{1} << 32) + 5, 3 * (Int{1} << 31), Int{1} << 62}) {
    i32 n = 3, lwork = -1, iwork = untouched, sdim = 42, ifst = 2, info = 7;
    script.iwork0 = answer;
    fake_export("S", "S", &n, &lwork, nullptr, nullptr, nullptr, &iwork, nullptr, nullptr, &sdim, &ifst,
                &select_one, &info);
    EXPECT_EQ(iwork, std::numeric_limits<i32>::max()) << answer;
    EXPECT_EQ(info, 0);
  }
}

TEST_F(LapackFrameTest, ScalarOutputsAreStoredInEveryCall) {
  // sdim and ifst go back also when the body left them as they came (a query, a bad argument, a
  // body that stores the same value): no test of a value that the caller may not have set decides
  // the store. Seen through a body that changes the caller's words behind the frame's back.
  struct Row {
    i32 lwork;
    Int info;
  };
  for (const Row& r : {Row{-1, 0}, Row{9, -4}, Row{9, 0}}) {
    Call c;
    c.lwork = r.lwork;
    script.info = r.info;
    script.sdim = c.sdim;
    script.caller_sdim = &c.sdim;
    script.caller_ifst = &c.ifst;
    c.run();
    ASSERT_TRUE(seen.called);
    EXPECT_EQ(c.sdim, 42) << r.lwork << " " << r.info;
    EXPECT_EQ(c.ifst, 2) << r.lwork << " " << r.info;
    EXPECT_EQ(c.info, r.info);
  }
  script.caller_sdim = script.caller_ifst = nullptr;  // the rows' calls have ended
  Call d;
  script.change_ifst = true;
  d.run();
  EXPECT_EQ(d.ifst, 3);  // a changed in-out value is stored
}

TEST_F(LapackFrameTest, HeapFailureReportsAndTouchesNothing) {
  // On a fresh thread, so that no block cached by an earlier call can stand in for the heap.
  bool failed_once = false;
  for (long grants = 0; grants < 8; ++grants) {
    std::thread([&] {
      script = Script{};
      seen = Seen{};
      Call c;
      std::string out;
      {
        test::HeapFailure heap(grants);
        testing::internal::CaptureStdout();
        c.run();
        out = testing::internal::GetCapturedStdout();
      }
      if (seen.called) {
        EXPECT_EQ(c.info, 0) << grants;
        EXPECT_EQ(out, "") << grants;
        return;
      }
      failed_once = true;
      EXPECT_EQ(out, "QEL INTERNAL ERROR: Not enough work memory in function FAKE  \n") << grants;
      EXPECT_EQ(c.info, -1000) << grants;
      EXPECT_EQ(c.piv_out, (std::array<i32, 4>{untouched, untouched, untouched, untouched}));
      EXPECT_EQ(c.jpvt, (std::array<i32, 4>{0, 1, 0, untouched}));
      EXPECT_EQ(c.iwork[0], untouched);
      EXPECT_EQ(c.bwork[0], untouched);
      EXPECT_EQ(c.sdim, 42);
      EXPECT_EQ(c.ifst, 2);
    }).join();
  }
  EXPECT_TRUE(failed_once);
}

TEST_F(LapackFrameTest, InstallsTheInterfaceHandler) {
  static int host_calls = 0;
  host_calls = 0;
  qel_serv_set_xerbla([](std::string_view, Int) { ++host_calls; });
  script.report = true;
  script.info = -3;
  Call c;
  testing::internal::CaptureStdout();
  c.run();
  qel_serv_xerbla("LATER ", 2);  // the slot keeps the interface handler after the call
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(host_calls, 0);
  EXPECT_EQ(out,
            "QEL ERROR: Parameter 3 was incorrect on entry to FAKE  \n"
            "QEL ERROR: Parameter 2 was incorrect on entry to LATER \n");
  EXPECT_EQ(c.info, -3);
}

TEST_F(LapackFrameTest, AdaptorReturnsTheCallersResult) {
  for (auto [fn, want] : {std::pair{&select_one, Int{1}}, std::pair{&select_two, Int{2}},
                          std::pair{&select_all_bits, Int{-1}}}) {
    Call c;
    c.fn = fn;
    c.run();
    EXPECT_EQ(seen.first, want);  // bit 0 decides: 2 does not select, 1 and -1 do
  }
  Call none;
  none.fn = nullptr;
  none.run();
  EXPECT_EQ(seen.first, 0);
}

i32 select_and_reenter(const double*, const double*) {
  static thread_local int depth = 0;
  if (depth++ == 0) {
    const Seen outer = seen;
    Call inner;
    inner.fn = &select_two;
    inner.run();
    seen = outer;
  }
  --depth;
  return 1;
}

TEST_F(LapackFrameTest, SelectionSlotIsSavedRestoredAndPerThread) {
  SelectionScope outer(dgees_user_select, &select_two);
  Call c;
  c.fn = &select_and_reenter;
  c.run();
  EXPECT_EQ(seen.first, 1);
  EXPECT_EQ(seen.second, 1);  // the nested call restored the slot
  EXPECT_EQ(dgees_user_select, &select_two);

  const double x = 0.0;
  Int other = -7;
  std::thread([&] { other = qel_iface_dselect2(&x, &x); }).join();
  EXPECT_EQ(other, 0);  // another thread's slot is empty
}

TEST_F(LapackFrameTest, OtherAdaptorsPassTheirPointers) {
  static const double* got[3];
  {
    SelectionScope s(
        dgges_user_selctg, +[](const double* a, const double* b, const double* c) -> i32 {
          got[0] = a, got[1] = b, got[2] = c;
          return 3;
        });
    const double a = 1, b = 2, c = 3;
    EXPECT_EQ(qel_iface_dselect3(&a, &b, &c), 3);
    EXPECT_EQ(got[0], &a);
    EXPECT_EQ(got[1], &b);
    EXPECT_EQ(got[2], &c);
  }
  EXPECT_EQ(dgges_user_selctg, nullptr);
  static const zcomplex* zgot = nullptr;
  SelectionScope s(
      zgees_user_select, +[](const void* p) -> i32 {
        const auto* w = static_cast<const zcomplex*>(p);
        zgot = w;
        return w->re > 0 ? 1 : 0;
      });
  const zcomplex w{2.0, -1.0};
  EXPECT_EQ(qel_iface_zselect1(&w), 1);
  EXPECT_EQ(zgot, &w);
}

}  // namespace
}  // namespace qel

namespace qel {
namespace {

TEST(IfaceIlaenv, AnswersTheSmallestSubproblemAndInstallsTheHandler) {
  static int host_calls = 0;
  qel_serv_set_xerbla([](std::string_view, Int) { ++host_calls; });
  EXPECT_EQ(qel_iface_ilaenv(9, "DGELSD", " ", 0, 0, 0, 0), 25);
  testing::internal::CaptureStdout();
  qel_serv_xerbla("DGELSD", 4);
  const std::string out = testing::internal::GetCapturedStdout();
  qel_serv_set_xerbla(nullptr);
  EXPECT_EQ(host_calls, 0);
  EXPECT_EQ(out, "QEL ERROR: Parameter 4 was incorrect on entry to DGELSD\n");
}

}  // namespace
}  // namespace qel
