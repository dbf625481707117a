/* The library's service functions: aligned memory for the host and the thread count.
 * Plain C; the module TN100000_BLASLAPACK exports these names. */
#ifndef QEL_SERVICE_H
#define QEL_SERVICE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Returns a block of at least `size` bytes straight from the heap, or NULL (size 0, or the heap
 * refuses, or size is so large that the block's bookkeeping would overflow). The block is aligned
 * to `align` when that is a power of two of at least 8; to 32 for every other value from 3 up and
 * for negative values; to 8 for 0, 1, 2 and 4. Give it back with QEL_free; blocks are not cached. */
void* QEL_malloc(size_t size, int align);

/* Frees a block that QEL_malloc returned; NULL does nothing. */
void QEL_free(void* p);

/* A value above 0 becomes the thread count of every later call, in place of QEL_NUM_THREADS and
 * of any earlier value; 0 and negative values are ignored, and a value above 1024 counts as 1024,
 * as every other count does. A BLAS count set by QEL_BLAS in QEL_DOMAIN_NUM_THREADS still rules
 * the BLAS routines and the multiplies inside the LAPACK routines. In dynamic mode (the default,
 * turned off by QEL_DYNAMIC=false) a call still uses at most one thread per core, and one thread
 * when the process's affinity is narrowed or when it is made from an active parallel region (of two
 * or more threads) of the library's OpenMP runtime (the Windows module carries its own, so a host's
 * regions do not count there). Cores are the physical ones on processors whose CPUID vendor string
 * is GenuineKerbo; on any other processor each logical processor counts as a core. */
void QEL_Set_Num_Threads(int n);

#ifdef __cplusplus
}
#endif

#endif
