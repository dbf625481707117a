/* The LAPACK routines of the library, with the Fortran calling convention: every argument by
 * pointer, integers and logicals as 32-bit ints, character options as pointers to one character.
 * Hidden string lengths are neither read nor required. On return `info` is 0 on success, -i when
 * argument i was bad (reported on standard output first), or a positive numerical outcome given
 * with each routine. Complex arrays are pairs of doubles, real part first. Plain C. */
#ifndef QEL_LAPACK_H
#define QEL_LAPACK_H

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
