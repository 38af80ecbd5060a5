// Linked into GoogleTest in fully static Linux builds only. glibc warns at
// link time that a static getaddrinfo needs its shared libraries at run
// time; GoogleTest's only caller streams results to a network socket, which
// the tests never ask for. Its calls come here instead (-Wl,--wrap).
#include <netdb.h>

extern "C" int __wrap_getaddrinfo(const char*, const char*, const addrinfo*, addrinfo** result) {
  *result = nullptr;
  return EAI_FAIL;
}
