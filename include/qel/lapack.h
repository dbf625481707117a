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

/* Applies the real plane rotation (c, s) to two complex vectors, the real and the imaginary parts
 * alike: cx := c*cx + s*cy, cy := c*cy - s*cx. Negative increments walk from the far end. */
void zdrot(const int* n, void* cx, const int* incx, void* cy, const int* incy, const double* c,
           const double* s);
/* Constructs the rotation with real c and complex s that zeroes cb against ca; ca := the rotated
 * first component. cb is only read. */
void zrotg_(void* ca, const void* cb, double* c, void* s);

#ifdef __cplusplus
}
#endif

#endif
