// The three exported service functions.
#include <cstdint>

#include "interface/export.h"
#include "qel/service.h"
#include "service/memory.h"
#include "service/threads.h"

extern "C" {

// Each exported C function hands its arguments unchanged to its counterpart in namespace qel,
// adding no check or state of its own.
QEL_EXPORT void* QEL_malloc(size_t size, int align) { return qel::qel_serv_malloc(size, align); }

QEL_EXPORT void QEL_free(void* p) { qel::qel_serv_free(p); }

QEL_EXPORT void QEL_Set_Num_Threads(int n) { qel::qel_serv_set_num_threads(n); }

}  // extern "C"
