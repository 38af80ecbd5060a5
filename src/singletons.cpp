// The engine singletons, defined in one place so that they are built in
// this order before main and destroyed in reverse order at exit.
#include "book/book.h"
#include "search/hash.h"
#include "tablebases/nalimov.h"
#include "uci/options.h"

cBook theBook;
cNalimov theNalimov;
cOptions theOptions;
cHash theHash;
