/*
 * Stub bodies of cBook: Open always fails, GetBookMove always answers 0, CloseFiles does nothing.
 */
#include "book/book.h"

cBook::~cBook() = default;
bool cBook::Open(const char*) { return false; }
MoveCode cBook::GetBookMove() { return 0; }
void cBook::CloseFiles() {}
