#include "search/hash.h"

cHash::~cHash() = default;
