// The tables of the vector-operation dispatchers: one variant per CPU type.
#include "blas/dispatch/level1.h"

namespace qel {

// Defines the dispatch objects through which a vector operation reaches the code for the running
// CPU. Each object holds four function pointers of one signature, placed by position: CPU type 0
// (def), 1 (sse3), 2 (ssse3) and 3 (sse42). The order matters, because the four share a type and a
// swapped pair would still compile. No slot is left empty here, so each operation has real code on
// all four types. `constinit` makes the compiler reject a table that needs run-time
// initialization, so a static initializer in another source file can already call through these.
constinit Dispatcher<dasum_fn> qel_blas_xdasum{&qel_blas_dasum_def, &qel_blas_dasum_sse3,
                                               &qel_blas_dasum_ssse3, &qel_blas_dasum_sse42};
// With n = 3 and incx = -2, element 0 of x lies at (3-1-0)*2 = 4 and element 2 at 0, so x points
// at the lowest address, not at the first element. All four variants must agree on this.
constinit Dispatcher<daxpy_fn> qel_blas_xdaxpy{&qel_blas_daxpy_def, &qel_blas_daxpy_sse3,
                                               &qel_blas_daxpy_ssse3, &qel_blas_daxpy_sse42};
constinit Dispatcher<dcopy_fn> qel_blas_xdcopy{&qel_blas_dcopy_def, &qel_blas_dcopy_sse3,
                                               &qel_blas_dcopy_ssse3, &qel_blas_dcopy_sse42};
// Returns the sum by value, unlike the complex dot products below, which write it through a
// pointer.
constinit Dispatcher<ddot_fn> qel_blas_xddot{&qel_blas_ddot_def, &qel_blas_ddot_sse3, &qel_blas_ddot_ssse3,
                                             &qel_blas_ddot_sse42};
constinit Dispatcher<dnrm2_fn> qel_blas_xdnrm2{&qel_blas_dnrm2_def, &qel_blas_dnrm2_sse3,
                                               &qel_blas_dnrm2_ssse3, &qel_blas_dnrm2_sse42};
constinit Dispatcher<drot_fn> qel_blas_xdrot{&qel_blas_drot_def, &qel_blas_drot_sse3, &qel_blas_drot_ssse3,
                                             &qel_blas_drot_sse42};
// Works on four scalars by reference and has no n, so the early return for n < 1 does not apply to
// it.
constinit Dispatcher<drotg_fn> qel_blas_xdrotg{&qel_blas_drotg_def, &qel_blas_drotg_sse3,
                                               &qel_blas_drotg_ssse3, &qel_blas_drotg_sse42};
constinit Dispatcher<drotm_fn> qel_blas_xdrotm{&qel_blas_drotm_def, &qel_blas_drotm_sse3,
                                               &qel_blas_drotm_ssse3, &qel_blas_drotm_sse42};
// d1, d2 and x1 are updated in place while y1 is only read; the resulting param array has the
// layout that the drotm family takes as const input.
constinit Dispatcher<drotmg_fn> qel_blas_xdrotmg{&qel_blas_drotmg_def, &qel_blas_drotmg_sse3,
                                                 &qel_blas_drotmg_ssse3, &qel_blas_drotmg_sse42};
constinit Dispatcher<dscal_fn> qel_blas_xdscal{&qel_blas_dscal_def, &qel_blas_dscal_sse3,
                                               &qel_blas_dscal_ssse3, &qel_blas_dscal_sse42};
constinit Dispatcher<dswap_fn> qel_blas_xdswap{&qel_blas_dswap_def, &qel_blas_dswap_sse3,
                                               &qel_blas_dswap_ssse3, &qel_blas_dswap_sse42};
constinit Dispatcher<dzasum_fn> qel_blas_xdzasum{&qel_blas_dzasum_def, &qel_blas_dzasum_sse3,
                                                 &qel_blas_dzasum_ssse3, &qel_blas_dzasum_sse42};
constinit Dispatcher<dznrm2_fn> qel_blas_xdznrm2{&qel_blas_dznrm2_def, &qel_blas_dznrm2_sse3,
                                                 &qel_blas_dznrm2_ssse3, &qel_blas_dznrm2_sse42};
// Positions are 1-based, so 0 is free to mean that nothing was searched; a caller subtracts 1 only
// after testing for 0.
constinit Dispatcher<idamax_fn> qel_blas_xidamax{&qel_blas_idamax_def, &qel_blas_idamax_sse3,
                                                 &qel_blas_idamax_ssse3, &qel_blas_idamax_sse42};
// Shares its function type with the search above, so a max variant placed here by mistake would
// compile and give wrong positions.
constinit Dispatcher<idamax_fn> qel_blas_xidamin{&qel_blas_idamin_def, &qel_blas_idamin_sse3,
                                                 &qel_blas_idamin_ssse3, &qel_blas_idamin_sse42};
constinit Dispatcher<izamax_fn> qel_blas_xizamax{&qel_blas_izamax_def, &qel_blas_izamax_sse3,
                                                 &qel_blas_izamax_ssse3, &qel_blas_izamax_sse42};
constinit Dispatcher<izamax_fn> qel_blas_xizamin{&qel_blas_izamin_def, &qel_blas_izamin_sse3,
                                                 &qel_blas_izamin_ssse3, &qel_blas_izamin_sse42};
constinit Dispatcher<zaxpy_fn> qel_blas_xzaxpy{&qel_blas_zaxpy_def, &qel_blas_zaxpy_sse3,
                                               &qel_blas_zaxpy_ssse3, &qel_blas_zaxpy_sse42};
constinit Dispatcher<zcopy_fn> qel_blas_xzcopy{&qel_blas_zcopy_def, &qel_blas_zcopy_sse3,
                                               &qel_blas_zcopy_ssse3, &qel_blas_zcopy_sse42};
// The conjugated and unconjugated products have one signature, zdot_fn; only the variant names
// keep this table and the next apart.
constinit Dispatcher<zdot_fn> qel_blas_xzdotc{&qel_blas_zdotc_def, &qel_blas_zdotc_sse3,
                                              &qel_blas_zdotc_ssse3, &qel_blas_zdotc_sse42};
constinit Dispatcher<zdot_fn> qel_blas_xzdotu{&qel_blas_zdotu_def, &qel_blas_zdotu_sse3,
                                              &qel_blas_zdotu_ssse3, &qel_blas_zdotu_sse42};
constinit Dispatcher<zdrot_fn> qel_blas_xzdrot{&qel_blas_zdrot_def, &qel_blas_zdrot_sse3,
                                               &qel_blas_zdrot_ssse3, &qel_blas_zdrot_sse42};
// Alpha is a real double here, whereas the zscal family takes a complex one.
constinit Dispatcher<zdscal_fn> qel_blas_xzdscal{&qel_blas_zdscal_def, &qel_blas_zdscal_sse3,
                                                 &qel_blas_zdscal_ssse3, &qel_blas_zdscal_sse42};
// Only ca, c and s can carry results back; cb is passed by value.
constinit Dispatcher<zrotg_fn> qel_blas_xzrotg{&qel_blas_zrotg_def, &qel_blas_zrotg_sse3,
                                               &qel_blas_zrotg_ssse3, &qel_blas_zrotg_sse42};
constinit Dispatcher<zscal_fn> qel_blas_xzscal{&qel_blas_zscal_def, &qel_blas_zscal_sse3,
                                               &qel_blas_zscal_ssse3, &qel_blas_zscal_sse42};
constinit Dispatcher<zswap_fn> qel_blas_xzswap{&qel_blas_zswap_def, &qel_blas_zswap_sse3,
                                               &qel_blas_zswap_ssse3, &qel_blas_zswap_sse42};

}  // namespace qel
