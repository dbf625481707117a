// The frame of the LAPACK exports: temporaries, narrowing and the selection slots.
#include "interface/lapack_frame.h"

#include <algorithm>
#include <limits>

#include "interface/iface.h"
#include "service/error.h"

namespace qel {

constinit thread_local dselect2_fn dgees_user_select = nullptr;
constinit thread_local dselect3_fn dgges_user_selctg = nullptr;
constinit thread_local zselect1_fn zgees_user_select = nullptr;

Int qel_iface_dselect2(const double* wr, const double* wi) {
  const dselect2_fn fn = dgees_user_select;
  return fn != nullptr ? fn(wr, wi) : 0;
}

Int qel_iface_dselect3(const double* alphar, const double* alphai, const double* beta) {
  const dselect3_fn fn = dgges_user_selctg;
  return fn != nullptr ? fn(alphar, alphai, beta) : 0;
}

Int qel_iface_zselect1(const zcomplex* w) {
  const zselect1_fn fn = zgees_user_select;
  return fn != nullptr ? fn(w) : 0;
}

namespace {
constexpr std::int32_t narrow(Int v) { return static_cast<std::int32_t>(v); }
/// A workspace size for a 32-bit caller: one past its range is answered as the largest count it
/// can name, not as the wrapped (possibly negative) low half.
constexpr std::int32_t narrow_size(Int v) {
  return static_cast<std::int32_t>(
      std::clamp<Int>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}
}  // namespace

LapackFrame::LapackFrame(std::string_view name, std::int32_t* info,
                         std::initializer_list<const std::int32_t*> work_sizes)
    : name_(name), info_caller_(info), info_(*info) {
  query_ = std::any_of(work_sizes.begin(), work_sizes.end(), [](const std::int32_t* s) { return *s == -1; });
}

LapackFrame::~LapackFrame() {
  for (int i = 0; i < n_temps_; ++i) qel_iface_free(temps_[i].block);
}

Int& LapackFrame::scalar(std::int32_t* v) {
  if (n_scalars_ == static_cast<int>(scalars_.size())) {
    missing_ = true;
    return spare_;
  }
  Scalar& s = scalars_[n_scalars_++];
  s = {v, *v};
  return s.value;
}

Int* LapackFrame::array(Kind kind, const std::int32_t* from, std::int32_t* to, Int count) {
  // One entry in a query, whatever the count; the bytes are reckoned in 64 bits and checked.
  const Int entries = query_ ? 1 : std::max<Int>(1, count);
  if (n_temps_ == static_cast<int>(temps_.size()) || entries > std::numeric_limits<Int>::max() / 8) {
    missing_ = true;
    return nullptr;
  }
  auto* block = static_cast<Int*>(qel_iface_alloc(static_cast<std::uint64_t>(entries) * 8, 128));
  temps_[n_temps_++] = {kind, to, count, block};
  if (block == nullptr) {
    missing_ = true;
    return nullptr;
  }
  block[0] = 0;
  if (from != nullptr && !query_) std::copy(from, from + std::max<Int>(0, count), block);
  return block;
}

bool LapackFrame::begin() {
  if (missing_) {
    qel_iface_xerbla(name_, info_no_memory);
    *info_caller_ = narrow(-info_no_memory);
    return false;
  }
  qel_serv_set_xerbla(&qel_iface_xerbla);
  return true;
}

void LapackFrame::finish() {
  // Every call stores every integer output, unconditionally: one the body left alone goes back
  // as it came, and testing for that would branch on a value the caller may not have set.
  for (int i = 0; i < n_scalars_; ++i) *scalars_[i].caller = narrow(scalars_[i].value);
  if (info_ >= 0) {
    for (int i = 0; i < n_temps_; ++i) {
      const Temp& t = temps_[i];
      if (t.to == nullptr || t.count < 1) continue;
      switch (t.kind) {
        case Kind::output:
        case Kind::in_out:
          if (!query_) std::transform(t.block, t.block + t.count, t.to, narrow);
          break;
        case Kind::int_work:
          t.to[0] = narrow_size(t.block[0]);
          break;
        case Kind::bool_work:
          if (!query_) t.to[0] = narrow(t.block[0]);
          break;
        case Kind::input:
        case Kind::select:
          break;
      }
    }
  }
  *info_caller_ = narrow(info_);
}

}  // namespace qel
