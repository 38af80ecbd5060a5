// The seven engine singletons, defined in one place so that they are built
// in this order before main and destroyed in reverse order at exit.
#include "board/position.h"
#include "book/book.h"
#include "eval/endgame.h"
#include "search/hash.h"
#include "search/order.h"
#include "tablebases/nalimov.h"
#include "uci/options.h"

cBook theBook;
cEndGame theEndGame;
cMove theMove;
cNalimov theNalimov;
cOptions theOptions;
cOrder theOrder;
cHash theHash;
